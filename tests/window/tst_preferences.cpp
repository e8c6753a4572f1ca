// The Preferences dialog and the clock format it chooses, in the window and its entry dialogs;
// and AM and PM from the keyboard.

#include "windowtest.h"

#include "app/core/preferences.h"
#include "app/core/settings.h"
#include "display/clocktexts.h"
#include "model/tideformat.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

using namespace windowtest;

namespace
{

const QByteArray kReference = "[Ondavel]\nLocation=Harbour\nDate=3/4/94\nTime=5:07\nAMPM=0\n";
const QByteArray kTwentyFourHour = "[Preferences]\nClock=24\n";

// The clock's texts as the window draws them: the target's date and time.
QString TargetShown()
{
    const ClockTextList texts = ClockTexts(theTideClock);
    return QString::fromStdString(texts[kTargetDate].text + ' ' + texts[kTargetTime].text);
}

QRadioButton* ChoiceIn(QWidget* dialog, const QString& startsWith)
{
    for (QRadioButton* radio : dialog->findChildren<QRadioButton*>()) {
        if (radio->text().startsWith(startsWith)) {
            return radio;
        }
    }
    return nullptr;
}

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pmByKeyboardInPredict();
    void chosenInTheDialog_data();
    void chosenInTheDialog();
    void twentyFourHourEntries();
    void refusedTwentyFourHourEntryComesBack();
    void anotherCopyChangesThePreference();
    void eachChangeIsReadOnce();

private:
    Session m_session;
    std::unique_ptr<ModalAnswers> m_modals;
};

void TestPreferences::initTestCase()
{
    // Day, month and year in German order, so that the 24-hour format shows.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
}

void TestPreferences::init()
{
    m_session.Begin(m_modals);
}

void TestPreferences::cleanup()
{
    Session::End(m_modals);
    Session::ExpectNoWindowShown();
    SetClockFormat({});
    SetSettingsFileReader(nullptr);
}

// Tab goes Date, Time, AM, PM in Predict, and Space chooses the one with the focus.
void TestPreferences::pmByKeyboardInPredict()
{
    Session::Start();
    Frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Frame()));
    QList<int> visited;
    m_modals->Expect([&visited](QWidget* dialog) {
        QTest::keyClicks(dialog->focusWidget(), "1/1/95");
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(dialog->focusWidget(), "6:00");
        for (int step = 0; step < 2; ++step) {
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
            visited << dialog->focusWidget()->property("controlId").toInt();
        }
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Space);
        QVERIFY(Button(dialog, IDC_PM)->isChecked());
        QVERIFY(!Button(dialog, IDC_AM)->isChecked());
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    });
    QTest::keyClick(Frame(), Qt::Key_P, Qt::AltModifier);
    QTRY_COMPARE(MenuBarTexts(), kPredictionMenu);
    QCOMPARE(visited, (QList<int>{IDC_AM, IDC_PM}));
    QCOMPARE(theTideClock.m_timeTarget.GetTime(), LocalTime(1995, 1, 1, 18, 0));
}

void TestPreferences::chosenInTheDialog_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("shown");

    // The other groups' keys are stored with the clock's, as they were.
    const QByteArray otherGroups =
        "RemindHigh=0\nRemindLow=0\nRemindMinutes=30\nKeepInStatusArea=0\n";
    QTest::newRow("24-hour, OK") << kReference << "&24-hour" << int(QDialogButtonBox::Ok)
                                 << kReference + kTwentyFourHour + otherGroups
                                 << "01.01.1995 18:00";
    QTest::newRow("24-hour, Cancel") << kReference << "&24-hour" << int(QDialogButtonBox::Cancel)
                                     << kReference << "1-1-1995 6:00 PM";
    // On the 24-hour clock the prediction's 6:00 is in the morning.
    QTest::newRow("back to 12-hour, OK")
        << kReference + kTwentyFourHour << "&12-hour" << int(QDialogButtonBox::Ok)
        << kReference + "[Preferences]\nClock=12\n" + otherGroups << "1-1-1995 6:00 AM";
}

// Reached from the menu bar in prediction mode, the dialog's choice is stored in its own
// section and shown at once, the prediction kept.
void TestPreferences::chosenInTheDialog()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, choice);
    QFETCH(int, button);
    QFETCH(QByteArray, after);
    QFETCH(QString, shown);

    m_session.WriteSettings(before);
    Session::Start();
    EnterMode(*m_modals, Mode::Prediction);
    QStringList groups;
    m_modals->Expect([&](QWidget* dialog) {
        for (const QGroupBox* group : dialog->findChildren<QGroupBox*>()) {
            groups << group->title();
        }
        QRadioButton* radio = ChoiceIn(dialog, choice);
        QVERIFY(radio);
        QVERIFY(!radio->isChecked());
        QTest::mouseClick(radio, Qt::LeftButton);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QTest::mouseClick(buttons->button(QDialogButtonBox::StandardButton(button)),
                          Qt::LeftButton);
    });
    QVERIFY(Choose("Pre&ferences..."));
    QCOMPARE(groups, QStringList({"Clock", "Alerts", "Status area"}));
    QCOMPARE(m_session.ReadSettings(), after);
    QCOMPARE(MenuBarTexts(), kPredictionMenu);
    QCOMPARE(TargetShown(), shown);
}

// On the 24-hour clock the entry dialogs show and read the locale's order and hours 0 to 23,
// without AM and PM; the settings file keeps month/day/year, the 12-hour clock and AMPM.
void TestPreferences::twentyFourHourEntries()
{
    m_session.WriteSettings(kReference + kTwentyFourHour);
    Session::Start();

    EntryShown offered;
    bool halvesHidden = false;
    m_modals->Expect([&](QWidget* dialog) {
        offered = ShownIn(dialog);
        halvesHidden = Button(dialog, IDC_AM)->isHidden() && Button(dialog, IDC_PM)->isHidden();
        TypeEntry(dialog, "20.05.95", "17:05", false);
        Click(dialog, IDOK);
    });
    QVERIFY(Choose("Set     "));
    QCOMPARE(offered.date, QString("4.3.94"));
    QCOMPARE(offered.time, QString("05:07"));
    QVERIFY(halvesHidden);
    QCOMPARE(m_session.ReadSettings(),
             "[Ondavel]\nLocation=HARBOUR\nDate=05/20/95\nTime=5:05\nAMPM=1\n" + kTwentyFourHour);
    QCOMPARE(theTideClock.m_timeHigh.GetTime(), LocalTime(1995, 5, 20, 17, 5));

    m_modals->Expect([](QWidget* dialog) {
        QVERIFY(Button(dialog, IDC_PM)->isHidden());
        TypeEntry(dialog, "1.6.95", "0:30", true);
        Click(dialog, IDOK);
    });
    QVERIFY(Choose("&Predict"));
    QCOMPARE(theTideClock.m_timeTarget.GetTime(), LocalTime(1995, 6, 1, 0, 30));
    QCOMPARE(TargetShown(), QString("01.06.1995 00:30"));
    QCOMPARE(QString::fromStdString(ClockTexts(theTideClock)[kHighTideTime].text).size(), 5);

    // The next Predict offers the entry in the same form.
    EntryShown again;
    m_modals->Expect([&again](QWidget* dialog) {
        again = ShownIn(dialog);
        Click(dialog, IDCANCEL);
    });
    QVERIFY(Choose("&Predict"));
    QCOMPARE(again.date, QString("1.6.95"));
    QCOMPARE(again.time, QString("00:30"));
}

void TestPreferences::refusedTwentyFourHourEntryComesBack()
{
    m_session.WriteSettings(kReference + kTwentyFourHour);
    Session::Start();
    QString text;
    QString caption;
    m_modals->Expect([](QWidget* dialog) {
        TypeEntry(dialog, "1.6.95", "24:00", false);
        Click(dialog, IDOK);
    });
    m_modals->ExpectBox(&caption, &text);
    EntryShown again;
    int selected = 0;
    ExpectReopened(*m_modals, &again, &selected);
    QVERIFY(Choose("&Predict"));
    QCOMPARE(text, kInvalidNotice);
    QCOMPARE(again.date, QString("1.6.95"));
    QCOMPARE(again.time, QString("24:00"));
    QCOMPARE(selected, IDC_TIME);
}

// Another copy that stores the preference changes the texts and keeps the prediction.
void TestPreferences::anotherCopyChangesThePreference()
{
    m_session.WriteSettings(kReference);
    Session::Start();
    EnterMode(*m_modals, Mode::Prediction);
    QCOMPARE(TargetShown(), QString("1-1-1995 6:00 PM"));
    m_session.WriteSettings(kReference + kTwentyFourHour);
    QTRY_COMPARE(TargetShown(), QString("01.01.1995 18:00"));
    QCOMPARE(MenuBarTexts(), kPredictionMenu);
}

// Start-up and each change of the file read it once: with two reads, another copy's store in
// between would give the place of one version and the clock of the next.
void TestPreferences::eachChangeIsReadOnce()
{
    int reads = 0;
    QByteArray storedMeanwhile;
    SetSettingsFileReader([&](const CProfile& profile, QString* problem) {
        ++reads;
        CProfile::CSnapshot file = profile.Load(problem);
        if (!storedMeanwhile.isEmpty()) {
            m_session.WriteSettings(storedMeanwhile);
        }
        return file;
    });
    m_session.WriteSettings(kReference);
    Session::Start();
    QCOMPARE(reads, 1);

    const QByteArray cove = "[Ondavel]\nLocation=Cove\nDate=3/4/94\nTime=5:07\nAMPM=0\n";
    const struct {
        QByteArray file;
        const char* place;
        bool twentyFourHour;
    } versions[] = {
        {cove + kTwentyFourHour, "COVE", true}, // a new tide, loaded again
        {cove, "COVE", false},                  // the preferences alone
    };
    for (const auto& version : versions) {
        m_session.WriteSettings(version.file);
        storedMeanwhile = kReference + kTwentyFourHour;
        const int before = reads;
        theApp.OnSettingsChanged();
        storedMeanwhile.clear();
        QCOMPARE(reads, before + 1);
        QCOMPARE(theTideClock.m_strPlace, version.place);
        QCOMPARE(CurrentClockFormat().twentyFourHour, version.twentyFourHour);
    }
}

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
