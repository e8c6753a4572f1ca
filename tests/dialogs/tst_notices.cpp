#include "support/fakeclock.h"
#include "support/modalanswers.h"
#include "support/zoneguard.h"

#include "app/dialogs/dialog.h"
#include "app/dialogs/dialogbuilder.h"
#include "app/dialogs/ebbmarkdoc.h"
#include "app/dialogs/messagebox.h"
#include "app/window/mainframe.h"
#include "display/ebbmarkview.h"
#include "model/tideclock.h"
#include "platform/ctime.h"
#include "res/resource.h"

#include <QMessageBox>
#include <QTest>

#include <cstdint>
#include <ctime>
#include <memory>

namespace
{

// A notice's beep, with whether a box was already showing when it sounded.
struct Beep {
    // The MB_ICON value handed to the beeper, which selects the sound.
    unsigned type;
    bool boxShowing;
};

} // namespace

class TestNotices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void notices_data();
    void notices();
    void senderRule_data();
    void senderRule();
    void flagDescribesTheLatestRefusal();
    void frameworkMessages_data();
    void frameworkMessages();
    void ownerIsTheOpenDialogOrTheMainWindow();
    void documentHandlesOnlyItsNotices();

private:
    // Answers the next box with Enter and records what it showed.
    void ExpectBox();

    // Declared first, so it is constructed before the other members and destroyed after them.
    const ZoneGuard m_zone{"UTC"};
    FakeClock m_clock;
    std::unique_ptr<ModalAnswers> m_modals;
    QList<ShownBox> m_boxes;
    QList<Beep> m_beeps;
};

// One call answers one box. Results are appended, so a test that raises two boxes calls this twice
// and finds them in order of appearance.
void TestNotices::ExpectBox()
{
    m_modals->ExpectBox([this](const ShownBox& shown) { m_boxes << shown; },
                        ModalAnswers::BoxAnswer::ReturnKey);
}

void TestNotices::initTestCase()
{
    // Noon on 4 March 1994 is the present for the whole run; the dates in
    // flagDescribesTheLatestRefusal are chosen around it.
    m_clock.Set(CTime(1994, 3, 4, 12, 0, 0));
    SetDialogBkColor(QColor(192, 192, 192), QColor(0, 0, 0));
    // Records the beep instead of sounding it. A modal window active at this moment would mean
    // that the box came up before its beep.
    SetMessageBeeper([this](unsigned type) {
        m_beeps << Beep{type, QApplication::activeModalWidget() != nullptr};
    });
}

void TestNotices::init()
{
    m_modals = std::make_unique<ModalAnswers>();
    m_boxes.clear();
    m_beeps.clear();
}

void TestNotices::cleanup()
{
    FinishAnswers(m_modals);
    SetDialogOwner(nullptr);
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestNotices::notices_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("text");
    // The text is compared exactly, including the double space and the space before the line
    // break.
    QTest::newRow("order notice, two lines")
        << ID_NOTIFY_ORDER
        << QStringLiteral("The high tide date & time that are set  must be earlier \n"
                          "than the present and predicted date & time.");
    QTest::newRow("invalid notice") << ID_NOTIFY_INVALID << QStringLiteral("Invalid date or time.");
}

void TestNotices::notices()
{
    QFETCH(int, command);
    QFETCH(QString, text);

    CEbbmarkDoc doc;
    ExpectBox();
    // True means the command was handled. The call returns only after the queued answer has closed
    // the box.
    QVERIFY(doc.OnCmdMsg(command));

    QVERIFY(!QApplication::activeModalWidget()); // closed before the sender goes on
    QCOMPARE(m_beeps.size(), 1);
    QCOMPARE(m_beeps[0].type, MB_ICONEXCLAMATION);
    QVERIFY(!m_beeps[0].boxShowing); // the beep comes first
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].text, text);
    QCOMPARE(m_boxes[0].caption, QStringLiteral("Ondavel"));
    // The sound and the icon differ: the beep is the exclamation one, while the box shows the stop
    // sign.
    QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(m_boxes[0].buttons, 1);
    QVERIFY(m_boxes[0].okButton);
    QCOMPARE(m_boxes[0].background, QColor(192, 192, 192));
}

void TestNotices::senderRule_data()
{
    QTest::addColumn<int>("orderError");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flagAfter");
    const QString order =
        QStringLiteral("The high tide date & time that are set  must be earlier \n"
                       "than the present and predicted date & time.");
    const QString invalid = QStringLiteral("Invalid date or time.");
    QTest::newRow("flag 1: order notice, flag cleared") << 1 << order << 0;
    QTest::newRow("flag 0: invalid notice, flag kept") << 0 << invalid << 0;
    QTest::newRow("only 1 means order: 2 is kept") << 2 << invalid << 2;
}

// A BOOL is an int and can hold 2. That value must bring the invalid notice and still be 2
// afterwards, which a plain test for nonzero would get wrong.
void TestNotices::senderRule()
{
    QFETCH(int, orderError);
    QFETCH(QString, text);
    QFETCH(int, flagAfter);

    CEbbmarkDoc doc;
    auto clock = std::make_unique<CTideClock>();
    clock->m_bOrderError = BOOL(orderError);
    ExpectBox();
    SendErrorNotice(doc, *clock);

    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].text, text);
    QCOMPARE(int(clock->m_bOrderError), flagAfter);
    QCOMPARE(m_beeps.size(), 1);
}

// A reference in the future is refused by the order rule; an unparsable entry after it is
// reported as invalid, since every SetTimes starts with a clear flag.
void TestNotices::flagDescribesTheLatestRefusal()
{
    CEbbmarkDoc doc;
    auto clock = std::make_unique<CTideClock>();
    // 1:00 AM on 5 March is 13 hours after the fixed present, so the entry parses but breaks the
    // order rule.
    clock->m_strDate = "3/5/94";
    clock->m_strTime = "1:00";
    clock->m_nAmPm = 0;
    QVERIFY(!clock->SetTimes(FALSE));
    ExpectBox();
    SendErrorNotice(doc, *clock);

    // 1993 was not a leap year, so this day does not exist. The flag was cleared by the first
    // notice and must not be set again by this refusal.
    clock->m_strDate = "2/29/93";
    QVERIFY(!clock->SetTimes(FALSE));
    ExpectBox();
    SendErrorNotice(doc, *clock);

    QCOMPARE(m_boxes.size(), 2);
    QVERIFY(m_boxes[0].text.startsWith("The high tide"));
    QCOMPARE(m_boxes[1].text, QStringLiteral("Invalid date or time."));
}

void TestNotices::frameworkMessages_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<unsigned>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::newRow("help cannot be launched")
        << AFX_IDP_FAILED_TO_LAUNCH_HELP << MB_ICONEXCLAMATION
        << QStringLiteral("Failed to launch help.") << QMessageBox::Warning;
    QTest::newRow("no document") << AFX_IDP_FAILED_TO_CREATE_DOC << MB_ICONEXCLAMATION
                                 << QStringLiteral("Failed to create empty document.")
                                 << QMessageBox::Warning;
    QTest::newRow("command failed") << AFX_IDP_COMMAND_FAILURE << MB_ICONSTOP
                                    << QStringLiteral("Command failed.") << QMessageBox::Critical;
}

// Here AfxMessageBox gets a string id, and the type decides the icon: MB_ICONEXCLAMATION shows
// Warning and MB_ICONSTOP shows Critical. Enter presses the only button, hence IDOK.
void TestNotices::frameworkMessages()
{
    QFETCH(int, id);
    QFETCH(unsigned, type);
    QFETCH(QString, text);
    QFETCH(QMessageBox::Icon, icon);

    ExpectBox();
    QCOMPARE(AfxMessageBox(id, type), IDOK);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].text, text);
    QCOMPARE(m_boxes[0].caption, QStringLiteral("Ondavel"));
    QCOMPARE(m_boxes[0].icon, icon);
    QCOMPARE(m_boxes[0].buttons, 1);
    QVERIFY(m_beeps.isEmpty()); // only the notices beep
}

void TestNotices::ownerIsTheOpenDialogOrTheMainWindow()
{
    auto frame = std::make_unique<CMainFrame>();
    QVERIFY(frame->Create());
    frame->show();
    SetDialogOwner(frame->GetActiveView());
    ExpectBox();
    AfxMessageBox("first");

    QDialog dialog(frame.get());
    m_modals->Expect([&](QWidget* window) {
        ExpectBox();
        AfxMessageBox("second");
        window->close();
    });
    dialog.exec();

    QCOMPARE(m_boxes.size(), 2);
    QCOMPARE(m_boxes[0].owner, frame.get());
    QCOMPARE(m_boxes[1].owner, &dialog);
}

// A command that is not one of its notices must come back unhandled and without a beep.
void TestNotices::documentHandlesOnlyItsNotices()
{
    CEbbmarkDoc doc;
    QVERIFY(doc.OnNewDocument());
    QVERIFY(!doc.OnCmdMsg(ID_PREDICT));
    QVERIFY(m_beeps.isEmpty());
}

QTEST_MAIN(TestNotices)
#include "tst_notices.moc"
