#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers a modal window from inside the test: once a modal window other than `current` is
// showing, `action` runs on it. After about five seconds without one it gives up, marks
// `*timedOut` and closes what is modal, so a missing window fails the test instead of
// hanging it.
inline void OnNextModal(std::function<void(QWidget*)> action, QWidget* current = nullptr,
                        bool* timedOut = nullptr, int triesLeft = 500)
{
    QTimer::singleShot(10, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != current && modal->isVisible()) {
            action(modal);
            return;
        }
        if (triesLeft == 0) {
            if (timedOut) {
                *timedOut = true;
            }
            if (modal) {
                QMetaObject::invokeMethod(modal, "reject");
            }
            return;
        }
        OnNextModal(action, current, timedOut, triesLeft - 1);
    });
}
