#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

// What a message box showed.
struct ShownBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    qsizetype buttons = 0;
    bool okButton = false;
    QWidget* owner = nullptr;
    QColor background;
};

// Answers the program's modal windows in the order the test expects them, one answer each;
// an answer may itself open and expect the next. A modal window that nobody expects is noted
// and closed, so a stray box fails the test instead of hanging it; so is one its answer left
// open. An expected one that never came is left in Pending(). Make one per test and check
// both in cleanup().
class ModalAnswers : public QObject
{
public:
    using Answer = std::function<void(QWidget*)>;
    enum class BoxAnswer { OkButton, ReturnKey };

    ModalAnswers();

    void Expect(Answer answer);
    // A message box, answered with OK after `seen` has been told what it shows; any other
    // window is closed and told as not one.
    void ExpectBox(std::function<void(const ShownBox&)> seen, BoxAnswer how = BoxAnswer::OkButton);
    void ExpectBox(QString* caption, QString* text);

    qsizetype Pending() const { return qsizetype(m_answers.size()); }
    const QStringList& Unexpected() const { return m_unexpected; }

private:
    static QString Describe(QWidget* modal);
    void Poll();

    QTimer m_timer;
    std::deque<Answer> m_answers;
    // The windows answered so far, each with the time it was answered.
    QList<std::pair<QPointer<QWidget>, QElapsedTimer>> m_answered;
    QStringList m_unexpected;
};

// For cleanup(): every window the test expected came and no other did; the answerer goes.
void FinishAnswers(std::unique_ptr<ModalAnswers>& answers);
