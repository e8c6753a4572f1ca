#include "windowtest.h"

#include "app/dialogs/messagebox.h"
#include "app/window/commandkeys.h"
#include "res/commands.h"
#include "res/helpcontexts.h"
#include "res/menus.h"
#include "support/logcapture.h"
#include "support/unusablefile.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSystemTrayIcon>

using namespace windowtest;

namespace
{

// A typed Predict or Set High Tide entry.
struct Entry {
    QString date;
    QString time;
    bool pm = false;
};

const Entry kAccepted{"1/1/95", "6:00", true};

const QByteArray kHarbourSettings = "[Ondavel]\nLocation=Harbour\nDate=3/4/94\nTime=5:07\nAMPM=0\n";

} // namespace

Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(EntryShown)

class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUp_data();
    void startUp();
    void commandsStandWhereTheirRowsSay();

    void predictAccepted();
    void predictRefused_data();
    void predictRefused();
    void predictCancelled_data();
    void predictCancelled();
    void reset();
    void predictByKeyboard();

    void setHighTideAccepted();
    void setHighTideTakesTheDrawnPlace();
    void setHighTideNotStored_data();
    void setHighTideNotStored();
    void setHighTideRefused_data();
    void setHighTideRefused();
    void setHighTideCancelled_data();
    void setHighTideCancelled();

private:
    // Answers the next entry dialog: notes what it showed, types `entry` (and the place,
    // for Set High Tide) and ends it with `button`.
    void AnswerEntry(const Entry& entry, int button = IDOK, EntryShown* shown = nullptr,
                     const QString& place = {});
    // Chooses Predict or Set High Tide and answers its dialog.
    EntryShown Predict(const Entry& entry, int button = IDOK);
    EntryShown SetHighTide(const QString& place, const Entry& entry, int button = IDOK);
    void ExpectPresentMode();

    Session m_session;
    std::unique_ptr<ModalAnswers> m_modals;
    QList<unsigned> m_beeps;
};

void TestCommands::initTestCase()
{
    SetMessageBeeper([this](unsigned type) { m_beeps << type; });
}

void TestCommands::init()
{
    m_session.Begin(m_modals);
    m_beeps.clear();
}

void TestCommands::cleanup()
{
    Session::End(m_modals);
    Session::ExpectNoWindowShown();
}

void TestCommands::AnswerEntry(const Entry& entry, int button, EntryShown* shown,
                               const QString& place)
{
    m_modals->Expect([=](QWidget* dialog) {
        if (shown) {
            *shown = ShownIn(dialog);
        }
        if (Edit(dialog, IDC_PLACE)) {
            TypePlace(dialog, place);
        }
        TypeEntry(dialog, entry.date, entry.time, entry.pm);
        Click(dialog, button);
    });
}

EntryShown TestCommands::Predict(const Entry& entry, int button)
{
    EntryShown shown;
    AnswerEntry(entry, button, &shown);
    if (!Choose("&Predict")) {
        qWarning("no Predict item");
    }
    return shown;
}

EntryShown TestCommands::SetHighTide(const QString& place, const Entry& entry, int button)
{
    EntryShown shown;
    AnswerEntry(entry, button, &shown, place);
    if (!Choose("Set     ")) {
        qWarning("no Set item");
    }
    return shown;
}

void TestCommands::ExpectPresentMode()
{
    QCOMPARE(MenuBarTexts(), kPresentMenu);
    QCOMPARE(Frame()->InstalledMenu(), Frame()->m_menuMain);
    QVERIFY(Frame()->m_menuMain->isVisible());
    QVERIFY(!Frame()->m_menuPredict->isVisible());
    QVERIFY(theTideClock.m_bUseNow);
}

void TestCommands::startUp_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("date");
    QTest::addColumn<std::int64_t>("highTide");

    QTest::newRow("no settings file") << QByteArray() << "DEEP RUN"
                                      << "12/12/92" << LocalTime(1992, 12, 12, 12, 21);
    // A date that does not parse leaves the reference at the epoch, without a word.
    QTest::newRow("date 13/1/93") << QByteArray("[Ondavel]\nLocation=Bay\nDate=13/1/93\n") << "BAY"
                                  << "13/1/93" << std::int64_t(0);
    // The clock was set back since: the stored reference stays, predicted from backwards.
    QTest::newRow("reference in the future")
        << QByteArray("[Ondavel]\nLocation=Bay\nDate=1/1/99\nTime=1:00\nAMPM=0\n") << "BAY"
        << "1/1/99" << LocalTime(1999, 1, 1, 1, 0);
}

void TestCommands::startUp()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, place);
    QFETCH(QString, date);
    QFETCH(std::int64_t, highTide);

    if (!settings.isNull()) {
        m_session.WriteSettings(settings);
    }
    const QStringList filesBefore = m_session.FilesInSettingsDirectory();
    Session::Start();
    QCoreApplication::processEvents();

    QVERIFY(Frame()->isVisible());
    QCOMPARE(Frame()->windowTitle(), QString("Riva Zezev"));
    QCOMPARE(QString::fromStdString(theTideClock.m_strPlace), place);
    QCOMPARE(QString::fromStdString(theTideClock.m_strDate), date);
    QCOMPARE(theTideClock.m_timeHigh.GetTime(), highTide);
    ExpectPresentMode();
    QCOMPARE(m_modals->Unexpected(), QStringList());

    Session::Stop();
    QCOMPARE(m_session.FilesInSettingsDirectory(), filesBefore);
    QCOMPARE(m_session.ReadSettings(), settings);
}

namespace
{

// The item of `bar` for command id, and the text of the popup it stands in, empty on the bar.
std::pair<QAction*, QString> ItemOf(QMenuBar* bar, int id)
{
    for (QAction* item : bar->actions()) {
        if (item->data().toInt() == id && !item->menu()) {
            return {item, QString()};
        }
        if (QMenu* popup = item->menu()) {
            for (QAction* entry : popup->actions()) {
                if (entry->data().toInt() == id && !entry->isSeparator()) {
                    return {entry, item->text()};
                }
            }
        }
    }
    return {nullptr, QString()};
}

} // namespace

// Each row of the command table stands on the bars, in the popup, with the key, in the
// indicator's menu and with the help topic it names, and nowhere else.
void TestCommands::commandsStandWhereTheirRowsSay()
{
    const auto restore = qScopeGuard([probe = CMainFrame::SetStatusAreaProbe([] { return true; })] {
        CMainFrame::SetStatusAreaProbe(probe);
    });
    Session::Start();
    Frame()->showMinimized();
    QMenu* statusMenu = Frame()->StatusMenu();
    QVERIFY(statusMenu);
    const std::span<const Accelerator> accelerators = LoadAccelerators(IDR_MAINFRAME);
    for (const Command& command : kCommands) {
        const QByteArray name = QByteArray::number(command.id);
        for (const auto& [bar, flag] : {std::pair{Frame()->m_menuMain, kOnMainBar},
                                        std::pair{Frame()->m_menuPredict, kOnPredictBar}}) {
            const auto [item, popup] = ItemOf(bar, command.id);
            QCOMPARE(item != nullptr, (command.bars & flag) != 0);
            if (!item) {
                continue;
            }
            QCOMPARE(item->text(), QString::fromUtf8(TextOnBar(command, flag)));
            const auto place =
                std::find_if(std::begin(kMenuPopups), std::end(kMenuPopups),
                             [&](const MenuPopup& menu) { return menu.place == command.place; });
            QCOMPARE(popup, place == std::end(kMenuPopups)
                                ? QString()
                                : QString::fromUtf8(place->text).remove(u'\b'));
            QCOMPARE(item->shortcut(),
                     command.key.key ? CommandKeySequence(command.key) : QKeySequence());
            // Every item has a topic of its own for F1 and help mode.
            QVERIFY2(!command.helpAnchor.empty(), name.constData());
        }
        QCOMPARE(HelpAnchor(kHelpContextCommand + command.id),
                 command.helpAnchor.empty() ? kHelpIndexAnchor : command.helpAnchor);
        QAction* status = nullptr;
        for (QAction* entry : statusMenu->actions()) {
            if (!entry->isSeparator() && entry->data().toInt() == command.id) {
                status = entry;
            }
        }
        QCOMPARE(status != nullptr, command.status != StatusMenuUse::None);
        if (status) {
            QCOMPARE(status->text(), QString::fromUtf8(command.statusText));
        }
        const bool keyed =
            std::any_of(accelerators.begin(), accelerators.end(), [&](const Accelerator& key) {
                return key.command == command.id && key.key == command.key.key &&
                       (key.flags & (FSHIFT | FCONTROL | FALT)) == command.key.modifiers;
            });
        QCOMPARE(keyed, command.key.key != 0);
    }
}

void TestCommands::predictAccepted()
{
    Session::Start();
    const EntryShown first = Predict(kAccepted);
    QCOMPARE(first.date, QString());
    QCOMPARE(first.time, QString());
    QVERIFY(first.am);
    QVERIFY(!first.pm);

    QCOMPARE(MenuBarTexts(), kPredictionMenu);
    QCOMPARE(Frame()->InstalledMenu(), Frame()->m_menuPredict);
    QVERIFY(!Frame()->m_menuMain->isVisible());
    QVERIFY(!theTideClock.m_bUseNow);
    QCOMPARE(theTideClock.m_timeTarget.GetTime(), LocalTime(1995, 1, 1, 18, 0));

    // The target is fixed: the once-a-minute repaint shows the same tide however late it is.
    const Prediction predicted = predictionOf(theTideClock);
    const CTime target = theTideClock.m_timeTarget;
    for (int minutes : {1, 90, 200}) {
        m_session.Clock().Advance(minutes * 60);
        TimerTick(Frame()->GetActiveView());
        QVERIFY(predictionOf(theTideClock) == predicted);
        QCOMPARE(theTideClock.m_timeTarget, target);
    }

    // In present mode the same ticks move the tide on.
    QVERIFY(Choose("&Reset"));
    const Prediction present = predictionOf(theTideClock);
    m_session.Clock().Advance(90 * 60);
    theTideClock.m_strPlace = "Deep Run";
    TimerTick(Frame()->GetActiveView());
    QCOMPARE(theTideClock.m_timeTarget.GetTime(), FakeClock::Now());
    QVERIFY(!(predictionOf(theTideClock) == present));
    QCOMPARE(theTideClock.m_strPlace, std::string("DEEP RUN"));
    QVERIFY(!m_session.SettingsExist());
}

void TestCommands::predictRefused_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("fault"); // the field selected when the dialog comes back

    const Entry atReference{"12/12/92", "12:21", true};
    const Entry beforeReference{"1/1/92", "6:00", false};
    const Entry noSuchDay{"2/30/95", "6:00", true};
    const Entry noSuchHour{"1/1/95", "13:00", false};
    for (const auto& [name, mode] :
         {std::pair{"present", Mode::Present}, std::pair{"prediction", Mode::Prediction}}) {
        QTest::addRow("%s mode, target at the reference", name)
            << mode << atReference << kOrderNotice << IDC_DATE;
        QTest::addRow("%s mode, target before the reference", name)
            << mode << beforeReference << kOrderNotice << IDC_DATE;
        QTest::addRow("%s mode, 2/30/95", name) << mode << noSuchDay << kInvalidNotice << IDC_DATE;
        QTest::addRow("%s mode, hour 13", name) << mode << noSuchHour << kInvalidNotice << IDC_TIME;
    }
}

void TestCommands::predictRefused()
{
    QFETCH(Mode, mode);
    QFETCH(Entry, entry);
    QFETCH(QString, notice);
    QFETCH(int, fault);

    Session::Start();
    if (mode == Mode::Prediction) {
        EnterMode(*m_modals, Mode::Prediction);
    }
    const std::int64_t reference = theTideClock.m_timeHigh.GetTime();
    m_beeps.clear();

    QString caption;
    QString text;
    AnswerEntry(entry);
    m_modals->ExpectBox(&caption, &text);
    EntryShown again;
    int selected = 0;
    ExpectReopened(*m_modals, &again, &selected);
    QVERIFY(Choose("&Predict"));
    // The same dialog came back at once with the entry as typed, the field at fault selected.
    QCOMPARE(again.date, entry.date);
    QCOMPARE(again.time, entry.time);
    QCOMPARE(again.pm, entry.pm);
    QCOMPARE(selected, fault);
    QCOMPARE(m_modals->Pending(), qsizetype(0));
    QCOMPARE(caption, QString("Ondavel"));
    QCOMPARE(text, notice);
    QCOMPARE(m_beeps, QList<unsigned>{MB_ICONEXCLAMATION});

    ExpectPresentMode();
    QCOMPARE(theTideClock.m_bOrderError, FALSE);
    QCOMPARE(theTideClock.m_timeHigh.GetTime(), reference);
    // The repaint shows the present moment.
    QTRY_COMPARE(theTideClock.m_timeTarget.GetTime(), FakeClock::Now());

    // The rejected texts come back for correction.
    const EntryShown next = Predict({}, IDCANCEL);
    QCOMPARE(next.date, entry.date);
    QCOMPARE(next.time, entry.time);
    QCOMPARE(next.pm, entry.pm);
    QCOMPARE(next.am, !entry.pm);
    QVERIFY(!m_session.SettingsExist());
}

void TestCommands::predictCancelled_data()
{
    AddModeRows();
}

void TestCommands::predictCancelled()
{
    QFETCH(Mode, mode);

    Session::Start();
    if (mode == Mode::Prediction) {
        EnterMode(*m_modals, Mode::Prediction);
    }
    const QStringList menu = MenuBarTexts();
    const BOOL useNow = theTideClock.m_bUseNow;
    const Prediction before = predictionOf(theTideClock);
    const CTime targetBefore = theTideClock.m_timeTarget;
    PaintCounter counter;
    Frame()->GetActiveView()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.paints = 0;

    // Something else typed, then Cancel: nothing of it is taken.
    Predict({"2/2/95", "3:00", false}, IDCANCEL);
    QCOMPARE(MenuBarTexts(), menu);
    QCOMPARE(theTideClock.m_bUseNow, useNow);
    QVERIFY(predictionOf(theTideClock) == before);
    QCOMPARE(theTideClock.m_timeTarget, targetBefore);
    QCOMPARE(QString::fromStdString(theTideClock.m_strPredictDate),
             mode == Mode::Prediction ? kAccepted.date : QString());
    QTRY_VERIFY(counter.paints > 0);
}

void TestCommands::reset()
{
    Session::Start();
    EnterMode(*m_modals, Mode::Prediction);
    m_session.Clock().Advance(3600);

    QVERIFY(Choose("&Reset"));
    ExpectPresentMode();
    QCOMPARE(theTideClock.m_timeTarget.GetTime(), FakeClock::Now());

    const EntryShown next = Predict({}, IDCANCEL);
    QCOMPARE(next.date, kAccepted.date);
    QCOMPARE(next.time, kAccepted.time);
    QVERIFY(next.pm);
    QVERIFY(!next.am);
    ExpectPresentMode();
}

void TestCommands::predictByKeyboard()
{
    Session::Start();
    Frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Frame()));

    // Alt+P opens Predict; Escape leaves it without a change.
    bool opened = false;
    m_modals->Expect([&](QWidget* dialog) {
        opened = true;
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
    });
    QTest::keyClick(Frame(), Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY(opened);
    QCOMPARE(MenuBarTexts(), kPresentMenu);
    // The offscreen platform hands the activation back to no one when a dialog closes;
    // a window manager gives it back to the main window.
    Frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Frame()));

    // Enter accepts what was typed.
    m_modals->Expect([&](QWidget* dialog) {
        QTest::keyClicks(dialog->focusWidget(), kAccepted.date);
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(dialog->focusWidget(), kAccepted.time);
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    });
    QTest::keyClick(Frame(), Qt::Key_P, Qt::AltModifier);
    QTRY_COMPARE(MenuBarTexts(), kPredictionMenu);
    QCOMPARE(theTideClock.m_timeTarget.GetTime(), LocalTime(1995, 1, 1, 6, 0));
}

void TestCommands::setHighTideAccepted()
{
    Session::Start();
    const EntryShown shown = SetHighTide("Harbour", {"3/4/94", "5:07", false});
    QCOMPARE(shown.place, QString("DEEP RUN"));
    QCOMPARE(shown.date, QString("12/12/92"));
    QCOMPARE(shown.time, QString("12:21"));
    QVERIFY(shown.pm);

    QCOMPARE(QString::fromUtf8(m_session.ReadSettings()).split('\n', Qt::SkipEmptyParts),
             QStringList({"[Ondavel]", "Location=Harbour", "Date=3/4/94", "Time=5:07", "AMPM=0"}));
    QCOMPARE(theTideClock.m_timeHigh.GetTime(), LocalTime(1994, 3, 4, 5, 7));
    QCOMPARE(theTideClock.m_timeTarget.GetTime(), FakeClock::Now());
    // The view shows the new place at once, and draws it in capitals.
    QTRY_COMPARE(QString::fromStdString(theTideClock.m_strPlace), QString("HARBOUR"));
    ExpectPresentMode();
    QCOMPARE(m_modals->Unexpected(), QStringList());
}

void TestCommands::setHighTideTakesTheDrawnPlace()
{
    // The longest place, with letters that have no capital of their own: drawn in capitals it
    // keeps its 23 characters, so the dialog filled from the record takes it back.
    const QString stored = QString(22, u'ß') + u'a';
    const QString drawn = QString(22, u'ß') + u'A';
    m_session.WriteSettings("[Ondavel]\nLocation=" + stored.toUtf8() + "\n");
    Session::Start();
    QTRY_COMPARE(QString::fromStdString(theTideClock.m_strPlace), drawn);

    EntryShown shown;
    m_modals->Expect([&shown](QWidget* dialog) {
        shown = ShownIn(dialog);
        TypeEntry(dialog, "3/4/94", "5:07", false);
        Click(dialog, IDOK);
    });
    QVERIFY(Choose("Set     "));
    QCOMPARE(m_modals->Pending(), qsizetype(0));
    QCOMPARE(shown.place, drawn);
    QVERIFY(m_session.ReadSettings().contains("Location=" + drawn.toUtf8() + '\n'));
}

void TestCommands::setHighTideNotStored_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    // Each fails the store, even for root; none may hang or break start-up or Cancel.
    QTest::newRow("directory") << "directory"
                               << "Not a regular file but a directory.";
    QTest::newRow("named pipe") << "fifo"
                                << "Not a regular file but a named pipe.";
    QTest::newRow("device behind a symbolic link") << "device"
                                                   << "Not a regular file but a character device.";
    QTest::newRow("sparse file of 16 GiB") << "sparse"
                                           << "Larger than 1 MiB.";
}

void TestCommands::setHighTideNotStored()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    const QString path = m_session.SettingsPath();
    QVERIFY(MakeUnusableFile(path, kind));
    const QFileInfo before(path);
    {
        const LogCapture log("ebbmark.settings");
        Session::Start();
        // The start goes on with the defaults, and the log says why in the same words.
        QString phrase = cause;
        phrase[0] = phrase[0].toLower();
        phrase.chop(1);
        QCOMPARE(log.Warnings(),
                 QStringList{QStringLiteral("cannot read the settings file %1: %2; the default "
                                            "reference is used")
                                 .arg(path, phrase)});
    }
    QCOMPARE(theTideClock.m_timeHigh.GetTime(), LocalTime(1992, 12, 12, 12, 21));

    QString caption;
    QString text;
    AnswerEntry({"3/4/94", "5:07", false}, IDOK, nullptr, "Harbour");
    m_modals->ExpectBox(&caption, &text);
    // The entry comes back as typed, while the window shows what the file holds: here the
    // defaults, as the next start would.
    EntryShown reopened;
    std::int64_t shownHigh = 0;
    std::string shownPlace;
    m_modals->Expect([&](QWidget* dialog) {
        reopened = ShownIn(dialog);
        shownHigh = theTideClock.m_timeHigh.GetTime();
        shownPlace = theTideClock.m_strPlace;
        Click(dialog, IDCANCEL);
    });
    QVERIFY(Choose("Set     "));
    QCOMPARE(m_modals->Pending(), qsizetype(0));
    QCOMPARE(caption, QString("Ondavel"));
    // The second line names the cause.
    QCOMPARE(text, QString("An unexpected error occured while writing %1.\n%2").arg(path, cause));
    QCOMPARE(reopened.place, QString("Harbour"));
    QCOMPARE(reopened.date, QString("3/4/94"));
    QCOMPARE(reopened.time, QString("5:07"));
    QVERIFY(reopened.am);
    QCOMPARE(shownHigh, LocalTime(1992, 12, 12, 12, 21));
    QCOMPARE(QString::fromStdString(shownPlace), QString("DEEP RUN"));
    QCOMPARE(theTideClock.m_timeHigh.GetTime(), LocalTime(1992, 12, 12, 12, 21));

    // Cancel goes back to what the file holds: here the defaults.
    SetHighTide("Other", {"1/1/94", "1:00", false}, IDCANCEL);
    QCOMPARE(QString::fromStdString(theTideClock.m_strPlace), QString("DEEP RUN"));
    QCOMPARE(theTideClock.m_timeHigh.GetTime(), LocalTime(1992, 12, 12, 12, 21));
    const QFileInfo after(path);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.size(), before.size());
}

void TestCommands::setHighTideRefused_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("notice");

    QTest::addColumn<int>("fault"); // the field selected when the dialog comes back

    QTest::newRow("later than the present")
        << Entry{"1/1/96", "1:00", true} << kOrderNotice << IDC_DATE;
    QTest::newRow("2/29/93") << Entry{"2/29/93", "1:00", true} << kInvalidNotice << IDC_DATE;
    QTest::newRow("empty date") << Entry{"", "1:00", true} << kInvalidNotice << IDC_DATE;
    QTest::newRow("hour 13") << Entry{"3/4/93", "13:00", false} << kInvalidNotice << IDC_TIME;
}

void TestCommands::setHighTideRefused()
{
    QFETCH(Entry, entry);
    QFETCH(QString, notice);
    QFETCH(int, fault);

    m_session.WriteSettings(kHarbourSettings);
    Session::Start();
    const std::int64_t reference = theTideClock.m_timeHigh.GetTime();
    QCOMPARE(reference, LocalTime(1994, 3, 4, 5, 7));

    QString caption;
    QString text;
    AnswerEntry(entry, IDOK, nullptr, "Elsewhere");
    m_modals->ExpectBox(&caption, &text);
    EntryShown again;
    int selected = 0;
    ExpectReopened(*m_modals, &again, &selected);
    QVERIFY(Choose("Set     "));
    // The same dialog came back at once with everything as typed, the field at fault selected.
    QCOMPARE(again.place, QString("Elsewhere"));
    QCOMPARE(again.date, entry.date);
    QCOMPARE(again.time, entry.time);
    QCOMPARE(again.pm, entry.pm);
    QCOMPARE(selected, fault);
    QCOMPARE(m_modals->Pending(), qsizetype(0));
    QCOMPARE(caption, QString("Ondavel"));
    QCOMPARE(text, notice);
    QCOMPARE(m_beeps, QList<unsigned>{MB_ICONEXCLAMATION});
    QCOMPARE(m_session.ReadSettings(), kHarbourSettings);
    QCOMPARE(theTideClock.m_timeHigh.GetTime(), reference);
    QCOMPARE(theTideClock.m_bOrderError, FALSE);
    ExpectPresentMode();

    // Cancel in the dialog that came back returned to what is stored, the place in capitals
    // once the record is brought up to date.
    const EntryShown next = SetHighTide({}, {}, IDCANCEL);
    QCOMPARE(next.place, QString("HARBOUR"));
    QCOMPARE(next.date, QString("3/4/94"));
    QCOMPARE(next.time, QString("5:07"));
    QVERIFY(next.am);
}

void TestCommands::setHighTideCancelled_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<EntryShown>("fromFile");
    QTest::addColumn<std::int64_t>("reference");

    QTest::newRow("settings file")
        << kHarbourSettings << EntryShown{"Harbour", "3/4/94", "5:07", true, false}
        << LocalTime(1994, 3, 4, 5, 7);
    QTest::newRow("no settings file")
        << QByteArray() << EntryShown{"DEEP RUN", "12/12/92", "12:21", false, true}
        << LocalTime(1992, 12, 12, 12, 21);
}

void TestCommands::setHighTideCancelled()
{
    QFETCH(QByteArray, settings);
    QFETCH(EntryShown, fromFile);
    QFETCH(std::int64_t, reference);

    if (!settings.isNull()) {
        m_session.WriteSettings(settings);
    }
    Session::Start();
    // A refused Set leaves other texts in the record than in the file.
    QString caption;
    QString text;
    AnswerEntry({"2/29/93", "9:30", !fromFile.pm}, IDOK, nullptr, "Elsewhere");
    m_modals->ExpectBox(&caption, &text);
    // Cancel in the dialog that comes back, as later in a dialog of its own, returns to the
    // file.
    QString dateWhileBack;
    m_modals->Expect([&dateWhileBack](QWidget* dialog) {
        dateWhileBack = QString::fromStdString(theTideClock.m_strDate);
        Click(dialog, IDCANCEL);
    });
    QVERIFY(Choose("Set     "));
    QCOMPARE(text, kInvalidNotice);
    QCOMPARE(dateWhileBack, QString("2/29/93"));
    QCOMPARE(QString::fromStdString(theTideClock.m_strDate), fromFile.date);

    PaintCounter counter;
    Frame()->GetActiveView()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.paints = 0;

    SetHighTide("Other", {"1/1/94", "1:00", fromFile.pm}, IDCANCEL);
    // Read back from the file, in capitals once the record is brought up to date.
    QCOMPARE(QString::fromStdString(theTideClock.m_strPlace), fromFile.place.toUpper());
    QCOMPARE(QString::fromStdString(theTideClock.m_strDate), fromFile.date);
    QCOMPARE(QString::fromStdString(theTideClock.m_strTime), fromFile.time);
    QCOMPARE(theTideClock.m_nAmPm, std::int16_t(fromFile.pm ? 1 : 0));
    QCOMPARE(theTideClock.m_timeHigh.GetTime(), reference);
    QTRY_VERIFY(counter.paints > 0);

    const EntryShown next = SetHighTide({}, {}, IDCANCEL);
    QCOMPARE(next.place, fromFile.place.toUpper());
    QCOMPARE(next.date, fromFile.date);
    QCOMPARE(next.time, fromFile.time);
    QCOMPARE(next.pm, fromFile.pm);
    QCOMPARE(m_session.ReadSettings(), settings);
    QCOMPARE(m_session.SettingsExist(), !settings.isNull());
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
