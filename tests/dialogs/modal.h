#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers a modal window from inside the test: once a modal window other than `current` is
// showing, `action` runs on it. A watch over a `current` window ends quietly when that
// window goes away. After about five seconds without a window it gives up, marks
// `*timedOut` and closes what is modal, so a missing window fails the test instead of
// hanging it.
inline void OnNextModal(std::function<void(QWidget*)> action, QWidget* current = nullptr,
                        bool* timedOut = nullptr)
{
    struct Watch {
        std::function<void(QWidget*)> action;
        QPointer<QWidget> current;
        bool overWindow;
        bool* timedOut;
        int triesLeft;
    };
    auto poll = [](auto& self, Watch watch) -> void {
        QTimer::singleShot(10, [self, watch]() mutable {
            if (watch.overWindow && !watch.current) {
                return;
            }
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != watch.current && modal->isVisible()) {
                watch.action(modal);
                return;
            }
            if (--watch.triesLeft == 0) {
                if (watch.timedOut) {
                    *watch.timedOut = true;
                }
                if (modal) {
                    QMetaObject::invokeMethod(modal, "reject");
                }
                return;
            }
            self(self, watch);
        });
    };
    poll(poll, Watch{std::move(action), current, current != nullptr, timedOut, 500});
}
