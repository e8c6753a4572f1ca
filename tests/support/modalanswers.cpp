#include "modalanswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <algorithm>

namespace
{

// How long an answered window may stay open before it counts as left open.
constexpr int kPatienceMs = 3000;

} // namespace

ModalAnswers::ModalAnswers()
{
    connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
    m_timer.start(5);
}

void ModalAnswers::Expect(Answer answer)
{
    m_answers.push_back(std::move(answer));
}

void ModalAnswers::ExpectBox(std::function<void(const ShownBox&)> seen, BoxAnswer how)
{
    Expect([seen = std::move(seen), how](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (!box) {
            ShownBox notABox;
            notABox.text = QStringLiteral("not a message box: ") + Describe(window);
            seen(notABox);
            QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection);
            return;
        }
        seen({box->windowTitle(), box->text(), box->icon(), box->buttons().size(),
              box->button(QMessageBox::Ok) != nullptr, box->parentWidget(),
              box->palette().color(QPalette::Window)});
        if (how == BoxAnswer::ReturnKey) {
            QTest::keyClick(box, Qt::Key_Return);
        } else if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->reject();
        }
    });
}

void ModalAnswers::ExpectBox(QString* caption, QString* text)
{
    ExpectBox([caption, text](const ShownBox& shown) {
        *caption = shown.caption;
        *text = shown.text;
    });
}

void ModalAnswers::Poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) {
        return;
    }
    m_answered.removeIf(
        [](const auto& answered) { return !answered.first || !answered.first->isVisible(); });
    const auto answered = std::find_if(m_answered.begin(), m_answered.end(),
                                       [modal](const auto& entry) { return entry.first == modal; });
    if (answered != m_answered.end()) {
        // An answer that did not close its window would leave the test hanging.
        if (answered->second.elapsed() > kPatienceMs) {
            m_unexpected << QStringLiteral("left open: ") + Describe(modal);
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
            answered->second.restart();
        }
        return;
    }
    QElapsedTimer since;
    since.start();
    m_answered.append({modal, since});
    if (m_answers.empty()) {
        m_unexpected << Describe(modal);
        QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
        return;
    }
    // Run from the event loop rather than from here, so that an answer that opens a modal
    // window of its own does not hold up the polling for it.
    QTimer::singleShot(0, this, [answer = std::move(m_answers.front()), window = QPointer(modal)] {
        if (window) {
            answer(window);
        }
    });
    m_answers.pop_front();
}

void FinishAnswers(std::unique_ptr<ModalAnswers>& answers)
{
    const QStringList unexpected = answers->Unexpected();
    const qsizetype pending = answers->Pending();
    answers.reset();
    QCOMPARE(unexpected, QStringList());
    QCOMPARE(pending, qsizetype(0));
}

QString ModalAnswers::Describe(QWidget* modal)
{
    auto* box = qobject_cast<QMessageBox*>(modal);
    return box ? box->text() : modal->windowTitle() + QStringLiteral(" (dialog)");
}
