#include "support/dialogcontrols.h"
#include "support/modalanswers.h"

#include "app/core/stationkind.h"
#include "app/dialogs/aboutdlg.h"
#include "app/dialogs/dialog.h"
#include "app/dialogs/dialogbuilder.h"
#include "app/dialogs/messagebox.h"
#include "app/dialogs/predictdlg.h"
#include "app/dialogs/sethightidedlg.h"
#include "app/window/mainframe.h"
#include "display/ebbmarkview.h"
#include "res/dialogs.h"
#include "res/resource.h"
#include "tides/harmonics.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace
{

// Gives 0 for no widget, as when nothing has the focus, and also for a widget without the
// property, because an invalid QVariant converts to 0. A lost focus then shows up as a 0 in a
// compared list instead of a crash.
int ControlId(QWidget* widget)
{
    return widget ? widget->property("controlId").toInt() : 0;
}

// Two ways to accept an entry dialog, OK and Enter, and two ways to dismiss it, Cancel and Escape.
enum class Ending { OkButton, CancelButton, Escape, Enter };

// The keys go to the dialog's own focusWidget(), not to the application's, because the latter is
// null while the window is not active. Callers that only need the dialog to end therefore don't
// have to wait for activation.
void End(QWidget* dialog, Ending ending)
{
    switch (ending) {
    case Ending::OkButton:
        QTest::mouseClick(Button(dialog, IDOK), Qt::LeftButton);
        break;
    case Ending::CancelButton:
        QTest::mouseClick(Button(dialog, IDCANCEL), Qt::LeftButton);
        break;
    case Ending::Escape:
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
        break;
    case Ending::Enter:
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        break;
    }
}

// Which radio buttons are checked, as "AM", "PM", "" or "AM+PM".
QString CheckedPair(QWidget* dialog)
{
    // AM is listed first whatever was clicked last, so two checked buttons give "AM+PM". No
    // expected value in the tests has that form, so a pair that has stopped being exclusive fails
    // the comparison.
    QStringList checked;
    if (Button(dialog, IDC_AM)->isChecked()) {
        checked << "AM";
    }
    if (Button(dialog, IDC_PM)->isChecked()) {
        checked << "PM";
    }
    return checked.join('+');
}

// Answers the next entry dialog: notes what its edit fields and the AM/PM pair show, types
// each field's new text over it and ends the dialog as `ending` says.
void ExpectEntry(ModalAnswers& modals, const QList<std::pair<int, QString>>& typed, Ending ending,
                 QStringList* shown)
{
    // Captured by copy, because the callback runs inside a later DoModal, when this function has
    // already returned. `shown` is copied as a pointer only, so the list it points to must live
    // until the dialog has ended.
    modals.Expect([=](QWidget* window) {
        // All the fields are read before the first one is overwritten, so the list holds the
        // opening state in the order of `typed`, with the radio pair last: "3-7-1993", "9:45",
        // "AM" for Predict.
        for (const auto& [id, text] : typed) {
            *shown << Edit(window, id)->text();
        }
        *shown << CheckedPair(window);
        for (const auto& [id, text] : typed) {
            Edit(window, id)->setText(text);
        }
        End(window, ending);
    });
}

// Every id other than IDD_SET_HIGH_TIDE gives the Predict dialog, so a test that also covers the
// About box has to make that one itself. The result is typed as the common base, which has the
// date, time and AM/PM members; the place needs a cast to CSetHighTideDlg.
std::unique_ptr<CEntryDlg> MakeEntryDialog(int templateId, std::int16_t amPm)
{
    std::unique_ptr<CEntryDlg> dialog;
    if (templateId == IDD_SET_HIGH_TIDE) {
        dialog = std::make_unique<CSetHighTideDlg>();
    } else {
        dialog = std::make_unique<CPredictDlg>();
    }
    dialog->m_nAmPm = amPm;
    return dialog;
}

} // namespace

// Needed before the enum can be a column type for addColumn and QFETCH. It stands outside the
// unnamed namespace because the macro specialises a Qt template and has to be used at global
// scope.
Q_DECLARE_METATYPE(Ending)

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once, and init and cleanup around each data row. A slot ending in
    // _data fills the table for the slot of the same name without the suffix, so the two names
    // must stay in step.
    void initTestCase();
    void init();
    void cleanup();

    void entryExchange_data();
    void entryExchange();
    void placeLength_data();
    void placeLength();
    void amPm_data();
    void amPm();
    void tabOrder_data();
    void tabOrder();
    void altLetterTypesNothing_data();
    void altLetterTypesNothing();
    void arrowKeysKeepFocusOnAmPm_data();
    void arrowKeysKeepFocusOnAmPm();
    void aboutBox_data();
    void aboutBox();
    void aboutBoxCreditsEverySourceInUse();
    void placedOnOwnersClientArea_data();
    void placedOnOwnersClientArea();
    void colours();
    void buttonsGreyOnDarkDesktop();
    void missingTemplate();
    void radioGroupsFollowGroupStyle();

private:
    // Replaced in init, so an answer queued by one row cannot be used up by a window of the next.
    std::unique_ptr<ModalAnswers> m_modals;
};

void TestDialogs::initTestCase()
{
    // Set once for the whole run, ahead of the first dialog. The colour tests compare against this
    // same grey and black, so a change here must be made there too.
    SetDialogBkColor(QColor(192, 192, 192), QColor(0, 0, 0));
}

void TestDialogs::init()
{
    m_modals = std::make_unique<ModalAnswers>();
}

void TestDialogs::cleanup()
{
    FinishAnswers(m_modals);
    SetDialogOwner(nullptr);
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Each of the four endings runs on both templates, which makes eight rows. addRow formats the row
// name, giving for example "Set: Escape is Cancel".
void TestDialogs::entryExchange_data()
{
    QTest::addColumn<int>("templateId");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<bool>("readBack");
    struct Row {
        const char* name;
        Ending ending;
        bool readBack;
    };
    const Row rows[] = {
        {"OK reads the fields back", Ending::OkButton, true},
        {"Enter in a field is OK", Ending::Enter, true},
        {"Cancel leaves the members", Ending::CancelButton, false},
        {"Escape is Cancel", Ending::Escape, false},
    };
    for (const int templateId : {IDD_SET_HIGH_TIDE, IDD_PREDICT}) {
        for (const Row& row : rows) {
            QTest::addRow("%s: %s", templateId == IDD_SET_HIGH_TIDE ? "Set" : "Predict", row.name)
                << templateId << row.ending << row.readBack;
        }
    }
}

// Members fill the fields on opening, and fields go back to the members only when the dialog is
// accepted. Each row opens with one set of texts and types another over it; afterwards the members
// must hold the typed set after OK or Enter, and the opening set after Cancel or Escape.
void TestDialogs::entryExchange()
{
    QFETCH(int, templateId);
    QFETCH(Ending, ending);
    QFETCH(bool, readBack);

    // The members on opening, and the texts typed over them; Predict has no place.
    const bool set = templateId == IDD_SET_HIGH_TIDE;
    // Set opens on PM and Predict on AM, so both values make the trip. Nobody clicks the pair in
    // this test, so the member must come back as it went in.
    auto dialog = MakeEntryDialog(templateId, set ? 1 : 0);
    // Pairs each control id with a pointer to the member behind it, so one list serves to fill the
    // members, to build the typing and to check the outcome. Its order must match `opening` and
    // `typed`, which is why the place is inserted at the front.
    std::vector<std::pair<int, std::string*>> fields = {{IDC_DATE, &dialog->m_strDate},
                                                        {IDC_TIME, &dialog->m_strTime}};
    if (set) {
        fields.insert(fields.begin(),
                      {IDC_PLACE, &static_cast<CSetHighTideDlg&>(*dialog).m_strPlace});
    }
    const QStringList opening =
        set ? QStringList{"Deep Run", "12/12/92", "12:21"} : QStringList{"3-7-1993", "9:45"};
    // The dialog hands text on without judging it: 2/30/95 is no calendar date and must still come
    // back as typed. "Øresund" covers a letter outside ASCII, which takes two bytes in the UTF-8
    // std::string.
    const QStringList typed =
        set ? QStringList{"Øresund", "3/4/94", "5:07"} : QStringList{"2/30/95", "11:59"};
    QList<std::pair<int, QString>> typing;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        *fields[i].second = opening[qsizetype(i)].toStdString();
        typing.append({fields[i].first, typed[qsizetype(i)]});
    }
    QStringList shown;
    ExpectEntry(*m_modals, typing, ending, &shown);

    QCOMPARE(dialog->DoModal(), readBack ? IDOK : IDCANCEL);
    QCOMPARE(shown, opening + QStringList{set ? "PM" : "AM"});
    for (std::size_t i = 0; i < fields.size(); ++i) {
        QCOMPARE(QString::fromStdString(*fields[i].second),
                 (readBack ? typed : opening)[qsizetype(i)]);
    }
    QCOMPARE(dialog->m_nAmPm, std::int16_t(set ? 1 : 0));
}

// The limit of 23 counts code points, neither bytes nor UTF-16 units. 23 waves are 46 units and 92
// bytes and still pass, so a check on QString::size() or on the std::string's length would refuse
// them.
void TestDialogs::placeLength_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("notice"); // empty when the place is accepted
    const QString tooLong = QStringLiteral("Please enter no more than 23 characters.");
    const QString oneLine = QStringLiteral("Please enter a single line of text.");
    QTest::newRow("23 letters pass") << QString(23, 'x') << QString();
    QTest::newRow("24 letters refused") << QString(24, 'x') << tooLong;
    QTest::newRow("23 accented letters (46 bytes) pass") << QString(23, QChar(0xE9)) << QString();
    QTest::newRow("24 accented letters refused") << QString(24, QChar(0xE9)) << tooLong;
    const QString wave = QString::fromUcs4(U"\U0001F30A"); // two UTF-16 units, four bytes
    QTest::newRow("23 characters beyond the BMP pass") << wave.repeated(23) << QString();
    QTest::newRow("24 characters beyond the BMP refused") << wave.repeated(24) << tooLong;
    // As a pasted text may hold them; the settings file would take them for new lines.
    QTest::newRow("line feed refused") << QStringLiteral("Harbour\nQuay") << oneLine;
    QTest::newRow("carriage return refused") << QStringLiteral("Harbour\r") << oneLine;
    // Breaks both rules at once, with 24 characters that are all line feeds, and so fixes which of
    // the two notices wins.
    QTest::newRow("line break in a long place: the line first")
        << QStringLiteral("\n").repeated(24) << oneLine;
}

// A refusal and its correction happen within one DoModal. The first OK click raises the box, which
// the second expectation answers while the click is still being handled, so `refusal` is filled by
// the time mouseClick returns. The callback then notes the state the dialog was left in, types a
// valid place and clicks OK again. With an accepted place the first click ends the dialog and
// `refusal` stays empty.
void TestDialogs::placeLength()
{
    QFETCH(QString, place);
    QFETCH(QString, notice);
    const bool accepted = notice.isEmpty();

    CSetHighTideDlg dialog;
    dialog.m_strTime = "5:07";
    // The longest place that passes. The second OK needs an acceptable text, or the dialog would
    // be refused again and stay open.
    const QString corrected(23, 'y');
    struct Refusal {
        ShownBox box;
        bool dialogOpen = false;
        bool placeFocused = false;
        QString selected;
        QString time;
    };
    std::optional<Refusal> refusal;
    // Capturing by reference works here, unlike in ExpectEntry, because DoModal below blocks in
    // this same function, so the locals outlive the callback.
    m_modals->Expect([&](QWidget* window) {
        Edit(window, IDC_PLACE)->setText(place);
        Edit(window, IDC_TIME)->setText(QStringLiteral("6:00"));
        // Takes the focus away from the place, so finding it there after the box has closed shows
        // that the refusal moved it.
        Edit(window, IDC_TIME)->setFocus();
        QTest::mouseClick(Button(window, IDOK), Qt::LeftButton);
        if (refusal) {
            QLineEdit* placeEdit = Edit(window, IDC_PLACE);
            refusal->dialogOpen = window->isVisible();
            refusal->placeFocused = window->focusWidget() == placeEdit;
            refusal->selected = placeEdit->selectedText();
            refusal->time = Edit(window, IDC_TIME)->text();
            placeEdit->setText(corrected);
            QTest::mouseClick(Button(window, IDOK), Qt::LeftButton);
        }
    });
    // A place wrongly refused shows a box nobody expects, which fails the test.
    if (!accepted) {
        // Queued after the dialog's own answer, since the box is the second modal window to
        // appear.
        m_modals->ExpectBox([&](const ShownBox& box) {
            refusal.emplace();
            refusal->box = box;
        });
    }

    QCOMPARE(dialog.DoModal(), IDOK);
    // Has to precede the uses of `refusal->` below: a failing QCOMPARE returns from the test, so
    // an empty optional is never dereferenced.
    QCOMPARE(refusal.has_value(), !accepted);
    if (accepted) {
        QCOMPARE(QString::fromStdString(dialog.m_strPlace), place);
        return;
    }
    QCOMPARE(refusal->box.text, notice);
    QCOMPARE(refusal->box.caption, QStringLiteral("Ondavel"));
    QCOMPARE(refusal->box.icon, QMessageBox::Warning);
    QCOMPARE(refusal->box.buttons, qsizetype(1));
    QVERIFY(refusal->dialogOpen);
    QVERIFY(refusal->placeFocused);
    // The refused text stays in the field, selected from end to end, so typing replaces it. The
    // time entered beside it is kept as well.
    QCOMPARE(refusal->selected, place);
    QCOMPARE(refusal->time, QStringLiteral("6:00"));
    QCOMPARE(QString::fromStdString(dialog.m_strPlace), corrected);
    QCOMPARE(dialog.m_strTime, std::string("6:00"));
}

// 0 stands for AM, 1 for PM, and 2 checks neither. `checked` has one entry more than `clicks`,
// because the pair is also noted on opening: starting at 0 and clicking PM, then AM, gives "AM",
// "PM", "AM" and the result 0.
void TestDialogs::amPm_data()
{
    QTest::addColumn<int>("templateId");
    QTest::addColumn<int>("initial");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("checked"); // on opening, then after each click
    QTest::addColumn<int>("result");
    for (int templateId : {IDD_SET_HIGH_TIDE, IDD_PREDICT}) {
        const QByteArray name = templateId == IDD_SET_HIGH_TIDE ? "Set: " : "Predict: ";
        QTest::newRow(name + "AM") << templateId << 0 << QList<int>{} << QStringList{"AM"} << 0;
        QTest::newRow(name + "PM") << templateId << 1 << QList<int>{} << QStringList{"PM"} << 1;
        QTest::newRow(name + "2 checks neither and stays 2")
            << templateId << 2 << QList<int>{} << QStringList{""} << 2;
        QTest::newRow(name + "PM, then AM")
            << templateId << 0 << QList<int>{IDC_PM, IDC_AM} << QStringList{"AM", "PM", "AM"} << 0;
        QTest::newRow(name + "PM clicked again stays PM")
            << templateId << 1 << QList<int>{IDC_PM} << QStringList{"PM", "PM"} << 1;
        QTest::newRow(name + "a click from neither")
            << templateId << 2 << QList<int>{IDC_AM} << QStringList{"", "AM"} << 0;
    }
}

// The member decides what is checked on opening, and OK turns the checked button back into a
// number. With neither checked there is nothing to convert, so a 2 must survive OK, while a click
// on AM from that state makes it 0.
void TestDialogs::amPm()
{
    QFETCH(int, templateId);
    QFETCH(int, initial);
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, checked);
    QFETCH(int, result);

    auto dialog = MakeEntryDialog(templateId, std::int16_t(initial));
    QStringList seen;
    m_modals->Expect([&](QWidget* window) {
        seen << CheckedPair(window);
        for (int id : clicks) {
            QTest::mouseClick(Button(window, id), Qt::LeftButton);
            seen << CheckedPair(window);
        }
        End(window, Ending::OkButton);
    });

    QCOMPARE(dialog->DoModal(), IDOK);
    QCOMPARE(seen, checked);
    QCOMPARE(int(dialog->m_nAmPm), result);
}

// AM and PM are listed as separate stops: Tab has to visit both, although they exclude each other
// and only AM is checked when the dialog opens.
void TestDialogs::tabOrder_data()
{
    QTest::addColumn<int>("templateId");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("Set High Tide")
        << IDD_SET_HIGH_TIDE
        << QList<int>{IDC_PLACE, IDC_DATE, IDC_TIME, IDC_AM, IDC_PM, IDOK, IDCANCEL};
    QTest::newRow("Predict Tide") << IDD_PREDICT
                                  << QList<int>{IDC_DATE, IDC_TIME, IDC_AM, IDC_PM, IDOK, IDCANCEL};
    QTest::newRow("About") << IDD_ABOUTBOX << QList<int>{IDOK};
}

void TestDialogs::tabOrder()
{
    QFETCH(int, templateId);
    QFETCH(QList<int>, order);

    std::unique_ptr<CDialog> dialog;
    if (templateId == IDD_ABOUTBOX) {
        dialog = std::make_unique<CAboutDlg>();
    } else {
        dialog = MakeEntryDialog(templateId, 0);
    }
    QList<int> visited;
    bool okIsDefault = false;
    m_modals->Expect([&](QWidget* window) {
        // Read before Tab moves the focus, because in a QDialog an auto-default button that gains
        // the focus takes over as the default.
        okIsDefault = qobject_cast<QPushButton*>(Button(window, IDOK))->isDefault();
        // Without an active window QApplication::focusWidget() is null and there would be nothing
        // to send the Tab key to. Closing the window lets DoModal return, and the empty `visited`
        // then fails the test.
        if (!QTest::qWaitForWindowActive(window)) {
            window->close();
            return;
        }
        // Once round the whole chain and back to the first control.
        for (int i = 0; i <= order.size(); ++i) {
            // The focus is noted before each key press, so the first entry is the control focused
            // on opening. Set has 7 stops and gives 8 entries, ending on the place again; About,
            // with its single button, gives OK twice.
            visited << ControlId(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        End(window, Ending::Escape);
    });

    QCOMPARE(dialog->DoModal(), IDCANCEL);
    QVERIFY(okIsDefault);
    QCOMPARE(visited, order + QList<int>{order.first()});
}

// Alt, alone or with Shift, must keep letters out of the field, whereas Ctrl added to Alt must let
// them in.
void TestDialogs::altLetterTypesNothing_data()
{
    QTest::addColumn<int>("templateId");
    QTest::addColumn<int>("field");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("types");
    const auto alt = Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Set: Alt on the place") << IDD_SET_HIGH_TIDE << IDC_PLACE << alt << false;
    QTest::newRow("Set: Alt+Shift on the date")
        << IDD_SET_HIGH_TIDE << IDC_DATE << (alt | Qt::ShiftModifier) << false;
    QTest::newRow("Predict: Alt on the date") << IDD_PREDICT << IDC_DATE << alt << false;
    QTest::newRow("Predict: Alt on the time") << IDD_PREDICT << IDC_TIME << alt << false;
    // Some keyboard layouts type letters with Ctrl+Alt (AltGr).
    QTest::newRow("Predict: Ctrl+Alt still types")
        << IDD_PREDICT << IDC_TIME << (alt | Qt::ControlModifier) << true;
}

// Each letter sent with Alt has to be swallowed with one beep, so the seven letters give seven
// beeps and an unchanged field. Letters that do type give no beep. A counter takes the place of
// the real beeper to measure this.
void TestDialogs::altLetterTypesNothing()
{
    QFETCH(int, templateId);
    QFETCH(int, field);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, types);

    int beeps = 0;
    const MessageBeeper previous = SetMessageBeeper([&beeps](unsigned) { ++beeps; });
    auto dialog = MakeEntryDialog(templateId, 0);
    QString before;
    QString after;
    m_modals->Expect([&](QWidget* window) {
        QLineEdit* edit = Edit(window, field);
        edit->setText(QStringLiteral("12:21"));
        edit->setFocus();
        // With the whole text selected, the first letter that gets through replaces "12:21", so a
        // single leak is enough to make `after` differ from `before`.
        edit->selectAll();
        before = edit->text();
        // The letters of the dialogs' texts (OK, Cancel, AM, PM, Place, Date, Time) and
        // one that matches none.
        for (const char letter : {'p', 'x', 'o', 'c', 'a', 'd', 't'}) {
            QTest::keyClick(edit, letter, modifiers);
        }
        after = edit->text();
        End(window, Ending::Escape);
    });

    QCOMPARE(dialog->DoModal(), IDCANCEL);
    SetMessageBeeper(previous);
    QCOMPARE(after != before, types);
    QCOMPARE(beeps, types ? 0 : 7);
}

void TestDialogs::arrowKeysKeepFocusOnAmPm_data()
{
    QTest::addColumn<int>("templateId");
    QTest::addColumn<int>("button");
    for (int templateId : {IDD_SET_HIGH_TIDE, IDD_PREDICT}) {
        const QByteArray name = templateId == IDD_SET_HIGH_TIDE ? "Set: " : "Predict: ";
        QTest::newRow(name + "AM") << templateId << IDC_AM;
        QTest::newRow(name + "PM") << templateId << IDC_PM;
    }
}

// Qt by default lets the arrow keys move the focus between neighbouring buttons, and this test
// expects the dialogs to suppress that. AM is checked throughout, so the PM rows also show that an
// arrow on an unchecked button does not check it.
void TestDialogs::arrowKeysKeepFocusOnAmPm()
{
    QFETCH(int, templateId);
    QFETCH(int, button);

    auto dialog = MakeEntryDialog(templateId, 0);
    QList<int> focused;
    QStringList checked;
    m_modals->Expect([&](QWidget* window) {
        if (!QTest::qWaitForWindowActive(window)) {
            window->close();
            return;
        }
        Button(window, button)->setFocus();
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left}) {
            // Sent to whichever widget has the focus at that moment, so if one arrow did move it,
            // the later keys would follow and the list would show the path.
            QTest::keyClick(QApplication::focusWidget(), key);
            focused << ControlId(QApplication::focusWidget());
            checked << CheckedPair(window);
        }
        End(window, Ending::Escape);
    });

    QCOMPARE(dialog->DoModal(), IDCANCEL);
    QCOMPARE(focused, QList<int>(4, button));
    QCOMPARE(checked, QStringList(4, "AM"));
}

// There is no row for a Cancel button, since OK is the box's only tab stop; Escape must give
// IDCANCEL all the same.
void TestDialogs::aboutBox_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << Ending::OkButton << IDOK;
    QTest::newRow("Enter") << Ending::Enter << IDOK;
    QTest::newRow("Escape") << Ending::Escape << IDCANCEL;
}

void TestDialogs::aboutBox()
{
    QFETCH(Ending, ending);
    QFETCH(int, result);

    CAboutDlg dialog;
    QString caption;
    QStringList texts;
    QSize iconSize;
    QPoint iconPos;
    QPoint expectedIconPos;
    bool titled = false;
    bool licenceShownWhole = false;
    m_modals->Expect([&](QWidget* window) {
        caption = window->windowTitle();
        // Below the template's controls, whole, in a box grown to hold it.
        if (const auto* licence = window->findChild<QLabel*>(QStringLiteral("licenceAndSources"))) {
            // The label must lie inside the window, start below the button's lower edge and be at
            // least as high as its wrapped text needs at its present width. If no label has that
            // name, the flag stays false and the test fails.
            licenceShownWhole =
                window->rect().contains(licence->geometry()) &&
                licence->y() > window->findChild<QAbstractButton*>()->geometry().bottom() &&
                licence->height() >= licence->heightForWidth(licence->width());
        }
        titled = !(window->windowFlags() & Qt::FramelessWindowHint);
        // A label with a pixmap is the icon and the others are texts. Children come in the order
        // they were added, so the version line precedes the licence in `texts`.
        for (auto* label : window->findChildren<QLabel*>()) {
            if (label->pixmap().isNull()) {
                texts << label->text();
            } else {
                iconSize = label->pixmap().size();
                iconPos = label->pos();
            }
        }
        // Template rectangles are in dialog units, whose size in pixels depends on the font, so
        // the expected corner is worked out from this window's own font and not written as a pixel
        // value.
        const DialogBaseUnits units = BaseUnitsOf(window->font());
        expectedIconPos = units.ToPixels({11, 17, 18, 20}).topLeft();
        End(window, ending);
    });

    QCOMPARE(dialog.DoModal(), result);
    QCOMPARE(caption, QStringLiteral("About Ondavel"));
    QVERIFY(titled);
    QCOMPARE(texts, QStringList({"Ondavel Version 1.5", CAboutDlg::kLicenceAndSources}));
    QVERIFY(licenceShownWhole);
    QCOMPARE(iconSize, QSize(32, 32));
    QCOMPARE(iconPos, expectedIconPos);
}

// After an import, the box credits each source of the stations in use as their records ask,
// once each; Debian's file keeps its own paragraph.
void TestDialogs::aboutBoxCreditsEverySourceInUse()
{
    const auto station = [](const char* file, const char* agency, const char* licence,
                            const char* attribution) {
        tides::StationInfo info;
        info.file = file;
        info.agency = agency;
        info.restriction = licence;
        // As the index keeps the importer's notes: their lines apart by semicolons.
        info.notes = std::string("Source: somewhere, station 1; Attribution: ") + attribution +
                     "; Imported from @neaps/tide-database 0.10.20260924 (station 1).";
        return info;
    };
    const char* imported = "/home/you/.local/share/ebbmark/harmonics/tide-database.tcd";
    const QStringList credits = SourceCredits({
        station(std::string(tides::Harmonics::kDefaultPath).c_str(), "NOS", "Public domain",
                "not shown"),
        station(imported, "NOS", "Public domain", "Neaps tide database"),
        station(imported, "TICON-4", "CC BY 4.0", "TICON-4, SEANOE"),
        station(imported, "TICON-4", "CC BY 4.0", "TICON-4, SEANOE"),
        station(imported, "TICON-4", "CC BY-NC 4.0, non-commercial", "TICON-4, SEANOE"),
    });
    QCOMPARE(credits, QStringList({"NOAA (Public domain): Neaps tide database",
                                   "TICON-4 (CC BY 4.0): TICON-4, SEANOE",
                                   "TICON-4 (CC BY-NC 4.0, non-commercial): TICON-4, SEANOE"}));

    CAboutDlg dialog(credits);
    QString shown;
    m_modals->Expect([&](QWidget* window) {
        if (const auto* text = window->findChild<QLabel*>(QStringLiteral("licenceAndSources"))) {
            shown = text->text();
        }
        End(window, Ending::OkButton);
    });
    dialog.DoModal();
    QCOMPARE(shown, QString::fromUtf8(CAboutDlg::kLicenceAndSources) +
                        "\n\nStations imported from other sources:\n" + credits.join(u'\n'));
}

void TestDialogs::placedOnOwnersClientArea_data()
{
    QTest::addColumn<int>("templateId");
    QTest::addColumn<int>("unitsDown");
    QTest::addColumn<bool>("frameless");
    QTest::newRow("Set High Tide at the corner") << IDD_SET_HIGH_TIDE << 0 << true;
    QTest::newRow("Predict Tide at the corner") << IDD_PREDICT << 0 << true;
    QTest::newRow("About 15 units lower") << IDD_ABOUTBOX << 15 << false;
}

void TestDialogs::placedOnOwnersClientArea()
{
    QFETCH(int, templateId);
    QFETCH(int, unitsDown);
    QFETCH(bool, frameless);

    // The client area is the view, below the menu bar.
    auto frame = std::make_unique<CMainFrame>();
    QVERIFY(frame->Create());
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    SetDialogOwner(frame->GetActiveView());
    QWidget* clientArea = frame->GetActiveView();
    QVERIFY(clientArea->mapTo(frame.get(), QPoint(0, 0)).y() > 0);

    std::unique_ptr<CDialog> dialog;
    if (templateId == IDD_ABOUTBOX) {
        dialog = std::make_unique<CAboutDlg>();
    } else {
        dialog = MakeEntryDialog(templateId, 0);
    }
    QPoint position;
    QPoint expected;
    QWidget* owner = nullptr;
    bool isFrameless = false;
    m_modals->Expect([&](QWidget* window) {
        position = window->pos();
        owner = window->parentWidget();
        isFrameless = window->windowFlags().testFlag(Qt::FramelessWindowHint);
        expected = clientArea->mapToGlobal(QPoint(0, 0)) +
                   QPoint(0, (unitsDown * BaseUnitsOf(window->font()).cy + 4) / 8);
        End(window, Ending::Escape);
    });

    QCOMPARE(dialog->DoModal(), IDCANCEL);
    QCOMPARE(position, expected);
    QCOMPARE(owner, frame.get());
    QCOMPARE(isFrameless, frameless);
}

// Colours are read from the live children, since each may carry a palette of its own. Labels and
// radio buttons must follow the dialog colours, while the edit fields keep the application's base
// colour.
void TestDialogs::colours()
{
    CSetHighTideDlg dialog;
    QColor background;
    QColor label;
    QColor radio;
    QColor base;
    m_modals->Expect([&](QWidget* window) {
        background = window->palette().color(QPalette::Window);
        label = window->findChild<QLabel*>()->palette().color(QPalette::WindowText);
        radio = Button(window, IDC_AM)->palette().color(QPalette::WindowText);
        base = Edit(window, IDC_PLACE)->palette().color(QPalette::Base);
        End(window, Ending::Escape);
    });

    QCOMPARE(dialog.DoModal(), IDCANCEL);
    QCOMPARE(background, QColor(192, 192, 192));
    QCOMPARE(label, QColor(0, 0, 0));
    QCOMPARE(radio, QColor(0, 0, 0));
    QCOMPARE(base, QApplication::palette().color(QPalette::Base));
}

void TestDialogs::buttonsGreyOnDarkDesktop()
{
    // A dark desktop's palette: dark buttons with light texts.
    const QPalette desktop = QApplication::palette();
    // This constructor derives the other shades from the one button colour. The palette is
    // installed before the dialog is built, so the buttons would pick it up if nothing overrode
    // it.
    QPalette dark(QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dark);

    CPredictDlg dialog;
    dialog.m_nAmPm = 0;
    QList<QPalette> buttons;
    // The middle of each radio button's round indicator, as drawn: AM checked, PM not.
    QColor amMiddle;
    QColor pmMiddle;
    m_modals->Expect([&](QWidget* window) {
        for (int id : {IDOK, IDCANCEL, IDC_AM, IDC_PM}) {
            buttons << Button(window, id)->palette();
        }
        // A palette does not prove what the style paints, so the button is rendered into an image
        // and the pixel in the middle of its indicator is sampled.
        const auto indicatorMiddle = [window](int id) {
            QAbstractButton* radio = Button(window, id);
            QStyleOptionButton option;
            option.initFrom(radio);
            const QRect indicator =
                radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
            return radio->grab().toImage().pixelColor(indicator.center());
        };
        amMiddle = indicatorMiddle(IDC_AM);
        pmMiddle = indicatorMiddle(IDC_PM);
        End(window, Ending::Escape);
    });

    QCOMPARE(dialog.DoModal(), IDCANCEL);
    QApplication::setPalette(desktop);
    // A dark dot in a light disc for the checked one, the light disc alone for the other.
    QVERIFY2(amMiddle.lightness() < 128, qPrintable(amMiddle.name()));
    QVERIFY2(pmMiddle.lightness() > 200, qPrintable(pmMiddle.name()));
    // Deriving a palette from the same grey yields the expected bevel shades, so none of them has
    // to be written out here.
    const QPalette grey(QColor(192, 192, 192));
    for (const QPalette& palette : buttons) {
        QCOMPARE(palette.color(QPalette::ButtonText), QColor(0, 0, 0));
        for (const QPalette::ColorRole role :
             {QPalette::Button, QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark,
              QPalette::Shadow}) {
            QCOMPARE(palette.color(role), grey.color(role));
        }
    }
}

// No dialog template goes by this id, so DoModal must fail with -1 before a window appears; that
// is why no answer is queued.
void TestDialogs::missingTemplate()
{
    CDialog dialog(IDR_PREDICT_MENU);
    QCOMPARE(dialog.DoModal(), -1);
}

// WS_GROUP opens a group that lasts until the next control with that style, so 10 and 11 belong
// together and 12 stands by itself. The window is only built, not run modally, so m_modals has no
// part in this.
void TestDialogs::radioGroupsFollowGroupStyle()
{
    constexpr std::uint32_t radio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | WS_TABSTOP;
    static constexpr DialogControl controls[] = {
        {ControlClass::Button, 10, "one", {0, 0, 30, 10}, radio | WS_GROUP},
        {ControlClass::Button, 11, "two", {0, 10, 30, 10}, radio},
        {ControlClass::Button, 12, "alone", {0, 20, 30, 10}, radio | WS_GROUP},
    };
    constexpr DialogTemplate groups = {WS_POPUP | DS_SETFONT, {0, 0, 40, 40}, {}, {}, 8, controls};
    auto window = BuildDialog(groups, nullptr);
    auto* one = qobject_cast<QRadioButton*>(window->Control(10));
    auto* two = qobject_cast<QRadioButton*>(window->Control(11));
    auto* alone = qobject_cast<QRadioButton*>(window->Control(12));
    // Both groups have a checked button before 11 is checked, so that last step shows at once that
    // 10 is cleared and 12 is not.
    one->setChecked(true);
    alone->setChecked(true);
    two->setChecked(true);
    QVERIFY(!one->isChecked());
    QVERIFY(alone->isChecked());
}

// The class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included after it.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
