#include "windowtest.h"

#include "app/window/helpviewer.h"
#include "res/commands.h"
#include "res/helpcontexts.h"
#include "res/menus.h"
#include "res/strings.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextTable>
#include <QToolButton>
#include <QUrl>
#include <QWhatsThis>
#include <QWindow>

#include <algorithm>
#include <cmath>

using namespace windowtest;

namespace
{

// How help is asked for.
enum class HelpAsked {
    // Each value needs its case in the switch of entryPoints() and a row in the table there.
    // Without a case nothing would ask for help, and the check for a viewer would fail.
    IndexItem,
    UsingHelpItem,
    F1InWindow,
    F1InWindowAfterKeyboardCommand,
    F1InPredict,
    F1InSetHighTide,
    F1InAbout,
    F1InInvalidNotice,
    F1InOrderNotice,
    F1InPlaceLimitBox,
    F1InOneLineBox,
    F1InOpenMenu,
    F1OnHighlightedBarItem,
    F1InViewer,
    // From here on Shift+F1 comes first and puts the program in help mode; what is chosen next is
    // explained.
    HelpModeThenBarItem,
    HelpModeThenBarClick,
    HelpModeThenPopupClick,
    HelpModeThenPopupEnter,
    HelpModeThenViewClick,
};

// Two ways for the page to be unreadable: nothing at its path, or something that exists there but
// cannot be read as a file.
enum class PageFault { Removed, Directory };

// Built from the directory of the executable, so it does not depend on the directory the test is
// run from.
QString PagePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ebbmark.html"));
}

// Anchors and resource strings are UTF-8 views, while Qt's comparisons want a QString.
QString Text(std::string_view text)
{
    return QString::fromUtf8(text);
}

// The page as the viewer reads it.
std::unique_ptr<QTextDocument> LoadPage()
{
    // A page that cannot be opened gives a null pointer, which callers must check before they use
    // the result.
    QFile file(PagePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    auto page = std::make_unique<QTextDocument>();
    page->setHtml(QString::fromUtf8(file.readAll()));
    return page;
}

// Qt keeps an anchor as a property of the character format, not as an element of its own, so the
// walk looks at each fragment of each block. A fragment can carry several names; the set drops
// repeated ones.
QSet<QString> AnchorsOf(const QTextDocument& page)
{
    QSet<QString> anchors;
    for (QTextBlock block = page.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            for (const QString& name : fragment.fragment().charFormat().anchorNames()) {
                anchors << name;
            }
        }
    }
    return anchors;
}

// Null while no viewer is open, so its closing can be observed through this. Don't hold on to the
// result across a step that may close the viewer.
HelpViewer* Viewer()
{
    return theApp.HelpWindow();
}

// The window system makes a window active a moment after it is asked to.
bool ViewerActive()
{
    // Handles events until the condition holds or the time-out passes, then returns whether it
    // held. The first half of the condition matters: with no viewer and no active window, both
    // sides of the comparison would be null and equal.
    return QTest::qWaitFor([] { return Viewer() && QApplication::activeWindow() == Viewer(); });
}

QLineEdit* FindField()
{
    // Needs an open viewer. A hidden field is found as well, so a result does not mean that the
    // find bar is showing.
    return Viewer()->findChild<QLineEdit*>();
}

// Looks for the label by its text and then asks whether it is visible. That covers both ways of
// taking the notice away, by hiding the label or by changing its text.
bool NotFoundShown()
{
    for (const QLabel* label : Viewer()->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Not found")) {
            return label->isVisible();
        }
    }
    return false;
}

// Where the page's link to `target` shows in the viewer.
QPoint LinkPosition(const QTextBrowser* page, const QString& target)
{
    for (QTextBlock block = page->document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            // The first fragment with this target counts; a target that has no link gives the
            // point 0, 0.
            if (fragment.fragment().charFormat().anchorHref() == target) {
                QTextCursor link(page->document());
                // One position into the link, so that the cursor stands behind its first character
                // and not on the border with the text before it. cursorRect() answers in the
                // coordinates of the viewport, so the click has to go there, and only while the
                // link is scrolled into view.
                link.setPosition(fragment.fragment().position() + 1);
                return page->cursorRect(link).center();
            }
        }
    }
    return {};
}

// Buttons are told apart by their visible text. If none matches, the failure is recorded with that
// text, but the test that called goes on.
void ClickToolButton(const QString& text)
{
    for (QToolButton* button : Viewer()->findChildren<QToolButton*>()) {
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    QFAIL(qPrintable(text));
}

// The contrast of two colours as the web's accessibility guidelines measure it, 1 to 21.
double Contrast(const QColor& one, const QColor& other)
{
    // The three weights add up to 1, so white has luminance 1 and black 0. That gives (1 + 0.05) /
    // (0 + 0.05) = 21 for black on white and 1 for two equal colours.
    auto luminance = [](const QColor& colour) {
        auto linear = [](double c) {
            // Undoes the sRGB encoding of one channel, given from 0 to 1: a straight line near
            // black, a power curve above it.
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double first = luminance(one);
    const double second = luminance(other);
    // Sorting makes the order of the arguments irrelevant. std::minmax() returns references to
    // what it is given, so both values need names of their own; temporaries would be gone by the
    // next line.
    const auto [darker, lighter] = std::minmax(first, second);
    return (lighter + 0.05) / (darker + 0.05);
}

// Gives the colours that a window with text, buttons and links needs. Roles that are not listed
// keep the values of a default palette.
QPalette DarkPalette()
{
    QPalette dark;
    for (const auto& [role, colour] : std::initializer_list<std::pair<QPalette::ColorRole, QColor>>{
             {QPalette::Window, QColor(0x32, 0x32, 0x32)},
             {QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0)},
             {QPalette::Base, QColor(0x24, 0x24, 0x24)},
             {QPalette::AlternateBase, QColor(0x2b, 0x2b, 0x2b)},
             {QPalette::Text, QColor(0xf0, 0xf0, 0xf0)},
             {QPalette::Button, QColor(0x32, 0x32, 0x32)},
             {QPalette::ButtonText, QColor(0xf0, 0xf0, 0xf0)},
             {QPalette::Link, QColor(0x8a, 0xb4, 0xf8)}}) {
        // Without a colour group, the colour applies to the active, inactive and disabled states
        // alike.
        dark.setColor(role, colour);
    }
    return dark;
}

// Stands in for the desktop's browser: notes every page handed to it.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // In the order of arrival. The catcher lives as long as the test object, so init() empties the
    // list for each row.
    QList<QUrl> opened;

public slots:
    // Has to remain a slot with this name and one QUrl parameter, since QDesktopServices calls it
    // by name.
    void open(const QUrl& url) { opened << url; }
};

// Notes whether a window is blocked by a modal window, as the window system is told.
class BlockWatch : public QObject
{
public:
    // The state after the latest event, and false until the first one. Install the filter before
    // the modal window opens, or its event is missed.
    bool blocked = false;

    // Only listens: the base class lets the event through, so the watched window still gets it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowBlocked) {
            blocked = true;
        } else if (event->type() == QEvent::WindowUnblocked) {
            blocked = false;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Moves the page out of the program's way, or puts a directory in its place, until the
// guard goes.
class PageFaultGuard
{
public:
    // Puts back a page that a run stopped half-way left aside.
    static void Restore()
    {
        // The file left aside is the sign that there is something to put back; without it this
        // does nothing. The directory goes first, because rename() does not replace what is
        // already at the target path. When there is no directory, rmdir() merely fails and the
        // page comes back all the same.
        if (QFile::exists(PagePath() + QStringLiteral(".away"))) {
            QDir().rmdir(PagePath());
            QFile::rename(PagePath() + QStringLiteral(".away"), PagePath());
        }
    }

    explicit PageFaultGuard(PageFault fault)
    {
        // The page is renamed, not deleted, so its content survives. A check that fails here only
        // returns from the constructor; the object counts as built, and its destructor still puts
        // back what was moved.
        QVERIFY(QFile::rename(PagePath(), PagePath() + QStringLiteral(".away")));
        if (fault == PageFault::Directory) {
            QVERIFY(QDir().mkdir(PagePath()));
        }
    }
    ~PageFaultGuard() { Restore(); }
    // A copy would put the page back when it goes, while the other guard still means it to be
    // away.
    PageFaultGuard(const PageFaultGuard&) = delete;
    PageFaultGuard& operator=(const PageFaultGuard&) = delete;
};

} // namespace

Q_DECLARE_METATYPE(HelpAsked)
Q_DECLARE_METATYPE(PageFault)

class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // This first group needs only the page and the program's tables; no window is opened.
    void everyTopicIsOnThePage();
    void everyContextHasATopic_data();
    void everyContextHasATopic();
    void pageQuotesTheMessages_data();
    void pageQuotesTheMessages();
    void pageShowsItsPicturesAndRunsNoScripts();

    // From here on the program runs and the viewer is looked at on the screen.
    void entryPoints_data();
    void entryPoints();
    void secondRequestReusesTheViewer();
    void navigation();
    void links();
    void findInPage();
    void pageReadsOnEveryTheme_data();
    void pageReadsOnEveryTheme();
    void escapeClosesAndNothingIsStored();
    void usableOverADialog();
    void closesWithTheWindow();
    void pageThatCannotBeRead_data();
    void pageThatCannotBeRead();

    // The placing is worked out from rectangles alone; sizeAndPlace() then checks a real viewer.
    void placeBeside_data();
    void placeBeside();
    void sizeAndPlace();

private:
    Session m_session;
    std::unique_ptr<ModalAnswers> m_modals;
    // A member, so that it exists for as long as it may be registered as the handler.
    UrlCatcher m_browser;
};

// Runs before any test reads the page, in case an earlier run was stopped while a guard had it
// moved.
void TestHelp::initTestCase()
{
    PageFaultGuard::Restore();
}

void TestHelp::init()
{
    m_session.Begin(m_modals);
    m_browser.opened.clear();
    // Handlers are set for the whole process and by scheme, so this one sees https links and no
    // others.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "open");
}

void TestHelp::cleanup()
{
    // Help mode belongs to the whole application. A test that failed in the middle of it would
    // otherwise pass it on to the next one.
    if (QWhatsThis::inWhatsThisMode()) {
        QWhatsThis::leaveWhatsThisMode();
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    Session::End(m_modals);
    Session::ExpectNoWindowShown();
}

void TestHelp::everyTopicIsOnThePage()
{
    const auto page = LoadPage();
    QVERIFY(page);
    const QSet<QString> anchors = AnchorsOf(*page);
    // The index is checked separately, by its own constant, and the other anchors come from the
    // list of topics.
    QVERIFY(anchors.contains(Text(kHelpIndexAnchor)));
    for (const HelpTopic& topic : HelpTopics()) {
        QVERIFY2(anchors.contains(Text(topic.anchor)), topic.anchor.data());
    }
}

void TestHelp::everyContextHasATopic_data()
{
    QTest::addColumn<int>("context");

    // Every menu item, on either bar or in a popup.
    QSet<int> commands;
    for (const int menu : {IDR_MAINFRAME, IDR_PREDICT_MENU}) {
        for (const ::MenuItem& item : LoadMenu(menu)) {
            if (item.kind == MenuItemKind::Command) {
                commands << item.command;
            }
            for (const ::MenuItem& entry : item.items) {
                if (entry.kind == MenuItemKind::Command) {
                    commands << entry.command;
                }
            }
        }
    }
    QCOMPARE(commands.size(), 10);
    for (const int command : commands) {
        QTest::addRow("command %d", command) << kHelpContextCommand + command;
    }
    for (const int resource : {IDR_MAINFRAME, IDD_ABOUTBOX, IDD_SET_HIGH_TIDE, IDD_PREDICT,
                               IDD_STATION, IDD_PREFERENCES, IDD_TIDES}) {
        QTest::addRow("window %d", resource) << kHelpContextResource + resource;
    }
    // Every string the program shows in a message box.
    for (const int prompt : {IDS_ORDER_ERROR, IDS_INVALID_DATE, AFX_IDP_PARSE_STRING_SIZE,
                             IDS_ONE_LINE, AFX_IDP_FAILED_TO_LAUNCH_HELP,
                             AFX_IDP_FAILED_TO_CREATE_DOC, AFX_IDP_FAILED_TO_WRITE_FILE}) {
        QTest::addRow("message box %d", prompt) << kHelpContextPrompt + prompt;
    }
}

void TestHelp::everyContextHasATopic()
{
    QFETCH(int, context);
    const auto topics = HelpTopics();
    // The list is searched directly, so the test does not rest on what HelpAnchor() returns for a
    // context that is not in it.
    const bool listed = std::any_of(topics.begin(), topics.end(),
                                    [context](const HelpTopic& t) { return t.context == context; });
    QVERIFY(listed);
    const auto page = LoadPage();
    QVERIFY(page);
    QVERIFY(AnchorsOf(*page).contains(Text(HelpAnchor(context))));
}

void TestHelp::pageQuotesTheMessages_data()
{
    QTest::addColumn<QString>("message");

    QTest::newRow("order notice, with its line break") << Text(LoadString(IDS_ORDER_ERROR));
    QTest::newRow("invalid notice") << Text(LoadString(IDS_INVALID_DATE));
    // The limit is filled in as a number, since the page has to show the finished message and not
    // its placeholder.
    QTest::newRow("23-character box") << Text(FormatString1(AFX_IDP_PARSE_STRING_SIZE, "23"));
    QTest::newRow("line break refused") << Text(LoadString(IDS_ONE_LINE));
    QTest::newRow("help cannot be launched") << Text(LoadString(AFX_IDP_FAILED_TO_LAUNCH_HELP));
    QTest::newRow("no window") << Text(LoadString(AFX_IDP_FAILED_TO_CREATE_DOC));
    // What replaces %1 varies, so only the text in front of it can be looked for: section() with 0
    // and 0 keeps the part before the first %1.
    QTest::newRow("settings not written")
        << Text(LoadString(AFX_IDP_FAILED_TO_WRITE_FILE)).section(QStringLiteral("%1"), 0, 0);
}

void TestHelp::pageQuotesTheMessages()
{
    QFETCH(QString, message);
    const auto page = LoadPage();
    QVERIFY(page);
    // Compares with the text as displayed, free of tags and character entities. Line breaks appear
    // in it as newlines, so a message of two lines is found only if the page breaks it at the same
    // place.
    QVERIFY2(page->toPlainText().contains(message), qPrintable(message));
}

void TestHelp::pageShowsItsPicturesAndRunsNoScripts()
{
    QFile file(PagePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());

    // Searched in the raw HTML, because a QTextDocument would not show a script. The last part of
    // the pattern finds event attributes: a space followed by onclick= matches, while content=
    // does not, as its "on" does not follow white space.
    const QRegularExpression script(QStringLiteral("<script|javascript:|\\son[a-z]+\\s*="),
                                    QRegularExpression::CaseInsensitiveOption);
    QVERIFY(!html.contains(script));

    // The window, the minimised picture and the dialogs, each installed beside the page.
    const QRegularExpression image(QStringLiteral("<img\\s[^>]*src=\"([^\"]+)\""));
    QStringList pictures;
    for (const QRegularExpressionMatch& match : image.globalMatch(html)) {
        pictures << match.captured(1);
        // Picture paths are relative to the page, so they are resolved against its directory.
        const QString path = QFileInfo(PagePath()).dir().filePath(match.captured(1));
        // An image that is absent or cannot be decoded is null either way.
        QVERIFY2(!QImage(path).isNull(), qPrintable(path));
    }
    // Two pictures are asked for by name, so a page in which the pattern found nothing cannot
    // pass.
    QVERIFY(pictures.contains(QStringLiteral("pictures/window.png")));
    QVERIFY(pictures.contains(QStringLiteral("pictures/icon-32.png")));
}

void TestHelp::entryPoints_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<HelpAsked>("asked");
    QTest::addColumn<QString>("anchor");

    QTest::newRow("Help > Index") << Mode::Present << HelpAsked::IndexItem << "index";
    QTest::newRow("Help > Index, prediction menu")
        << Mode::Prediction << HelpAsked::IndexItem << "index";
    QTest::newRow("Help > Using Help") << Mode::Present << HelpAsked::UsingHelpItem << "using-help";
    QTest::newRow("F1 in the window") << Mode::Present << HelpAsked::F1InWindow << "window";
    QTest::newRow("F1 in the window, prediction mode")
        << Mode::Prediction << HelpAsked::F1InWindow << "window";
    QTest::newRow("F1 in the window after Alt+P and Cancel")
        << Mode::Present << HelpAsked::F1InWindowAfterKeyboardCommand << "window";
    QTest::newRow("F1 in Predict") << Mode::Present << HelpAsked::F1InPredict << "predict";
    QTest::newRow("F1 in Set High Tide")
        << Mode::Present << HelpAsked::F1InSetHighTide << "set-high-tide";
    QTest::newRow("F1 in About") << Mode::Present << HelpAsked::F1InAbout << "about";
    QTest::newRow("F1 in the invalid notice")
        << Mode::Present << HelpAsked::F1InInvalidNotice << "invalid-notice";
    QTest::newRow("F1 in the order notice")
        << Mode::Present << HelpAsked::F1InOrderNotice << "order-notice";
    QTest::newRow("F1 in the 23-character box")
        << Mode::Present << HelpAsked::F1InPlaceLimitBox << "place-limit";
    QTest::newRow("F1 in the one-line box")
        << Mode::Present << HelpAsked::F1InOneLineBox << "one-line";
    QTest::newRow("F1 on About in the open Help menu")
        << Mode::Prediction << HelpAsked::F1InOpenMenu << "about";
    QTest::newRow("F1 on Predict highlighted on the bar")
        << Mode::Present << HelpAsked::F1OnHighlightedBarItem << "predict";
    QTest::newRow("F1 in the viewer") << Mode::Present << HelpAsked::F1InViewer << "using-help";
    QTest::newRow("Shift+F1, then Set")
        << Mode::Present << HelpAsked::HelpModeThenBarItem << "set-high-tide";
    QTest::newRow("Shift+F1, then Reset")
        << Mode::Prediction << HelpAsked::HelpModeThenBarItem << "reset";
    QTest::newRow("Shift+F1, then a click on Predict")
        << Mode::Present << HelpAsked::HelpModeThenBarClick << "predict";
    QTest::newRow("Shift+F1, then a click on Reset")
        << Mode::Prediction << HelpAsked::HelpModeThenBarClick << "reset";
    QTest::newRow("Shift+F1, then a click on Index")
        << Mode::Present << HelpAsked::HelpModeThenPopupClick << "index";
    QTest::newRow("Shift+F1, then a click on Using Help")
        << Mode::Prediction << HelpAsked::HelpModeThenPopupClick << "using-help";
    QTest::newRow("Shift+F1, then a click on About")
        << Mode::Present << HelpAsked::HelpModeThenPopupClick << "about";
    QTest::newRow("Shift+F1, then Enter on About")
        << Mode::Prediction << HelpAsked::HelpModeThenPopupEnter << "about";
    QTest::newRow("Shift+F1, then a click on Clock > Station...")
        << Mode::Present << HelpAsked::HelpModeThenPopupClick << "station-dialog";
    QTest::newRow("Shift+F1, then a click on Clock > Tides...")
        << Mode::Prediction << HelpAsked::HelpModeThenPopupClick << "tides";
    QTest::newRow("Shift+F1, then a click on Clock > Preferences...")
        << Mode::Present << HelpAsked::HelpModeThenPopupClick << "preferences";
    QTest::newRow("Shift+F1, then a click on Clock > Quit")
        << Mode::Prediction << HelpAsked::HelpModeThenPopupClick << "quit";
    QTest::newRow("Shift+F1, then Enter on Clock > Quit")
        << Mode::Present << HelpAsked::HelpModeThenPopupEnter << "quit";
    QTest::newRow("Shift+F1, then a click on the clock")
        << Mode::Present << HelpAsked::HelpModeThenViewClick << "window";
    QTest::newRow("Shift+F1, then a click on the clock, prediction mode")
        << Mode::Prediction << HelpAsked::HelpModeThenViewClick << "window";
}

void TestHelp::entryPoints()
{
    QFETCH(Mode, mode);
    QFETCH(HelpAsked, asked);
    QFETCH(QString, anchor);

    Session::Start();
    EnterMode(*m_modals, mode);
    const QString firstItem = MenuBarTexts().front();

    // F1 in a modal window, which then closes as `closeWith` does.
    auto f1Then = [](int closeWith) {
        return [closeWith](QWidget* window) {
            QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_F1);
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                box->button(QMessageBox::Ok)->click();
            } else {
                Click(window, closeWith);
            }
        };
    };
    // The popup item `anchor` explains, picked out of the open Help menu.
    // The popup item `anchor` explains, by its row of the command table, in its open popup.
    auto openHelpMenu = [&]() -> std::pair<QMenu*, QAction*> {
        const unsigned bar = mode == Mode::Present ? kOnMainBar : kOnPredictBar;
        const auto* row =
            std::find_if(std::begin(kCommands), std::end(kCommands), [&](const Command& command) {
                return (command.bars & bar) && command.place != MenuPlace::Bar &&
                       QString::fromUtf8(command.helpAnchor) == anchor;
            });
        QAction* item = row == std::end(kCommands)
                            ? nullptr
                            : windowtest::MenuItem(QString::fromUtf8(TextOnBar(*row, bar)));
        auto* popup = item ? qobject_cast<QMenu*>(item->parent()) : nullptr;
        if (!popup) {
            return {};
        }
        popup->popup(Frame()->mapToGlobal(QPoint(0, 0)));
        if (!QTest::qWaitForWindowExposed(popup)) {
            return {};
        }
        return {popup, item};
    };

    switch (asked) {
    case HelpAsked::IndexItem:
        QVERIFY(Choose("&Index"));
        break;
    case HelpAsked::UsingHelpItem:
        QVERIFY(Choose("&Using Help"));
        break;
    case HelpAsked::F1InWindow:
        QTest::keyClick(Frame(), Qt::Key_F1);
        break;
    case HelpAsked::F1InWindowAfterKeyboardCommand:
        m_modals->Expect([](QWidget* dialog) { Click(dialog, IDCANCEL); });
        QTest::keyClick(Frame()->GetActiveView(), Qt::Key_P, Qt::AltModifier);
        QCOMPARE(m_modals->Pending(), qsizetype(0));
        QTest::keyClick(Frame(), Qt::Key_F1);
        break;
    case HelpAsked::F1InPredict:
        m_modals->Expect(f1Then(IDCANCEL));
        QVERIFY(Choose("&Predict"));
        break;
    case HelpAsked::F1InSetHighTide:
        m_modals->Expect(f1Then(IDCANCEL));
        QVERIFY(Choose("Set     "));
        break;
    case HelpAsked::F1InAbout:
        m_modals->Expect(f1Then(IDOK));
        QVERIFY(Choose("&About Ondavel.."));
        break;
    case HelpAsked::F1InInvalidNotice:
    case HelpAsked::F1InOrderNotice:
        m_modals->Expect([asked](QWidget* dialog) {
            TypeEntry(dialog, asked == HelpAsked::F1InInvalidNotice ? "2/30/95" : "1/1/80", "6:00",
                      false);
            Click(dialog, IDOK);
        });
        m_modals->Expect(f1Then(IDOK));
        // The dialog comes back after the notice.
        m_modals->Expect([](QWidget* dialog) { Click(dialog, IDCANCEL); });
        if (asked == HelpAsked::F1InInvalidNotice) {
            QVERIFY(Choose("&Predict"));
        } else {
            // From the keyboard, which leaves Predict highlighted on the bar behind the box.
            QTest::keyClick(Frame()->GetActiveView(), Qt::Key_P, Qt::AltModifier);
        }
        break;
    case HelpAsked::F1InPlaceLimitBox:
    case HelpAsked::F1InOneLineBox:
        m_modals->Expect([this, f1Then, asked](QWidget* dialog) {
            Edit(dialog, IDC_PLACE)
                ->setText(asked == HelpAsked::F1InOneLineBox ? QStringLiteral("Har\nbour")
                                                             : QString(24, 'x'));
            // The box comes while OK is handled, and the dialog stays open after it.
            m_modals->Expect(f1Then(IDOK));
            Click(dialog, IDOK);
            Click(dialog, IDCANCEL);
        });
        QVERIFY(Choose("Set     "));
        break;
    case HelpAsked::F1InOpenMenu: {
        const auto [help, about] = openHelpMenu();
        QVERIFY(help && about);
        help->setActiveAction(about);
        QTest::keyClick(help, Qt::Key_F1);
        QTRY_VERIFY(!help->isVisible());
        break;
    }
    case HelpAsked::F1OnHighlightedBarItem: {
        // Alt highlights the bar's first item, Right the next.
        QMenuBar* bar = Frame()->InstalledMenu();
        QTest::keyClick(Frame()->GetActiveView(), Qt::Key_Alt, Qt::AltModifier);
        QTRY_VERIFY(bar->hasFocus());
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(bar->activeAction(), windowtest::MenuItem("&Predict"));
        QTest::keyClick(bar, Qt::Key_F1);
        break;
    }
    case HelpAsked::F1InViewer:
        QVERIFY(Choose("&Index"));
        QVERIFY(ViewerActive());
        QTest::keyClick(Viewer()->Browser(), Qt::Key_F1);
        break;
    case HelpAsked::HelpModeThenBarItem:
        // The command chosen in help mode is explained, not carried out.
        QTest::keyClick(Frame(), Qt::Key_F1, Qt::ShiftModifier);
        QVERIFY(QWhatsThis::inWhatsThisMode());
        QVERIFY(Choose(firstItem));
        break;
    case HelpAsked::HelpModeThenBarClick: {
        QTest::keyClick(Frame(), Qt::Key_F1, Qt::ShiftModifier);
        QVERIFY(QWhatsThis::inWhatsThisMode());
        QMenuBar* bar = Frame()->InstalledMenu();
        QAction* item = windowtest::MenuItem(anchor == "predict" ? "&Predict" : "&Reset");
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(item).center());
        break;
    }
    case HelpAsked::HelpModeThenPopupClick:
    case HelpAsked::HelpModeThenPopupEnter: {
        QTest::keyClick(Frame(), Qt::Key_F1, Qt::ShiftModifier);
        QVERIFY(QWhatsThis::inWhatsThisMode());
        const auto [help, item] = openHelpMenu();
        QVERIFY(help && item);
        if (asked == HelpAsked::HelpModeThenPopupClick) {
            QTest::mouseClick(help, Qt::LeftButton, {}, help->actionGeometry(item).center());
        } else {
            help->setActiveAction(item);
            QTest::keyClick(help, Qt::Key_Return);
        }
        QTRY_VERIFY(!help->isVisible());
        break;
    }
    case HelpAsked::HelpModeThenViewClick:
        QTest::keyClick(Frame(), Qt::Key_F1, Qt::ShiftModifier);
        QVERIFY(QWhatsThis::inWhatsThisMode());
        QTest::mouseClick(Frame()->GetActiveView(), Qt::LeftButton);
        break;
    }

    QCOMPARE(m_modals->Pending(), qsizetype(0));
    QVERIFY(!QWhatsThis::inWhatsThisMode());
    QVERIFY(Viewer());
    QVERIFY(Viewer()->isVisible());
    QCOMPARE(Viewer()->Topic(), anchor);
    const QUrl shown = Viewer()->Browser()->source();
    QVERIFY(shown.isLocalFile());
    QCOMPARE(QFileInfo(shown.toLocalFile()).canonicalFilePath(),
             QFileInfo(PagePath()).canonicalFilePath());
    // The page is there, scrolled to its topic.
    QVERIFY(Viewer()->Browser()->document()->characterCount() > 1000);
    // Help mode carries nothing out: the mode and the menu are as they were.
    QCOMPARE(theTideClock.m_bUseNow, mode == Mode::Present ? TRUE : FALSE);
    QCOMPARE(MenuBarTexts(), mode == Mode::Present ? kPresentMenu : kPredictionMenu);
}

void TestHelp::secondRequestReusesTheViewer()
{
    Session::Start();
    QVERIFY(Choose("&Index"));
    // Becomes null if this viewer is deleted. A plain pointer could equal that of a new viewer
    // made at the same address.
    const QPointer<HelpViewer> first = Viewer();
    QVERIFY(first);

    // The second request comes from inside a dialog, while the viewer is already open behind it.
    m_modals->Expect([](QWidget* dialog) {
        QTest::keyClick(dialog->focusWidget(), Qt::Key_F1);
        Click(dialog, IDCANCEL);
    });
    QVERIFY(Choose("&Predict"));
    QCOMPARE(Viewer(), first.data());
    QCOMPARE(Viewer()->Topic(), QString("predict"));
    int viewers = 0;
    // Counts the visible viewers among the top-level windows, which would also reveal one that
    // HelpWindow() does not return.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        viewers += qobject_cast<HelpViewer*>(window) && window->isVisible() ? 1 : 0;
    }
    QCOMPARE(viewers, 1);

    // The same topic again keeps one step of history.
    QTest::keyClick(Frame(), Qt::Key_F1);
    QTest::keyClick(Frame(), Qt::Key_F1);
    QCOMPARE(Viewer()->Topic(), QString("window"));
    // Two F1 presses led to the window topic. If both had been recorded, one step back would still
    // show it; instead it leads to predict.
    Viewer()->Browser()->backward();
    QCOMPARE(Viewer()->Topic(), QString("predict"));
}

void TestHelp::navigation()
{
    Session::Start();
    // Starts on a topic other than the index, so that Home and the first topic shown can be told
    // apart.
    QVERIFY(Choose("&Using Help"));
    QTest::keyClick(Frame(), Qt::Key_F1);
    QCOMPARE(Viewer()->Topic(), QString("window"));
    QVERIFY(ViewerActive());
    QWidget* page = Viewer()->Browser();

    QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(Viewer()->Topic(), QString("using-help"));
    QTest::keyClick(page, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(Viewer()->Topic(), QString("window"));
    // Home is the index, not the first topic the viewer showed.
    QTest::keyClick(page, Qt::Key_Home, Qt::AltModifier);
    QCOMPARE(Viewer()->Topic(), QString("index"));
    // Going Home is itself a step in the history, so Back returns to the window topic.
    QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(Viewer()->Topic(), QString("window"));

    // A link clicked in the contents, then back and forward, by keys and by the buttons: the
    // topic comes back where it was, though the contents' link has kept the focus.
    QTest::keyClick(page, Qt::Key_Home, Qt::AltModifier);
    QTextBrowser* browser = Viewer()->Browser();
    // Kept to check later that Back restores the scroll position as well as the topic.
    const int contentsTop = browser->verticalScrollBar()->value();
    const QPoint link = LinkPosition(browser, QStringLiteral("#set-high-tide"));
    // The click is given as a point in the viewport, so the link has to be visible at this scroll
    // position.
    QVERIFY(browser->viewport()->rect().contains(link));
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, link);
    QCOMPARE(Viewer()->Topic(), QString("set-high-tide"));
    const int topicTop = browser->verticalScrollBar()->value();
    // The topic must lie below the top of the page, or a position that was lost and reset to zero
    // would look right.
    QVERIFY(topicTop > 0);
    auto move = [page](bool byButton, const QString& button, Qt::Key key) {
        if (byButton) {
            ClickToolButton(button);
        } else {
            QTest::keyClick(page, key, Qt::AltModifier);
        }
    };
    // Each round ends on the topic it started from, so the round with the buttons begins where the
    // one with the keys did.
    for (const bool byButtons : {false, true}) {
        move(byButtons, QStringLiteral("Back"), Qt::Key_Left);
        QCOMPARE(Viewer()->Topic(), QString("index"));
        QCOMPARE(browser->verticalScrollBar()->value(), contentsTop);
        move(byButtons, QStringLiteral("Forward"), Qt::Key_Right);
        QCOMPARE(Viewer()->Topic(), QString("set-high-tide"));
        QCOMPARE(browser->verticalScrollBar()->value(), topicTop);
    }
}

void TestHelp::links()
{
    Session::Start();
    QVERIFY(Choose("&Index"));
    QTextBrowser* page = Viewer()->Browser();

    // The signal is emitted in place of a click, so the link need not be visible. A bare fragment
    // stays within the page.
    emit page->anchorClicked(QUrl(QStringLiteral("#limits")));
    QCOMPARE(Viewer()->Topic(), QString("limits"));
    QVERIFY(m_browser.opened.isEmpty());

    // Another site goes to the desktop's browser; the viewer stays where it was.
    const QUrl outside(QStringLiteral("https://tidesandcurrents.noaa.gov/tide_predictions.html"));
    emit page->anchorClicked(outside);
    // Comparing the whole list shows that the address was handed on once and unchanged.
    QCOMPARE(m_browser.opened, QList<QUrl>{outside});
    QCOMPARE(Viewer()->Topic(), QString("limits"));
    QVERIFY(page->source().isLocalFile());
}

void TestHelp::findInPage()
{
    Session::Start();
    QVERIFY(Choose("&Index"));
    QVERIFY(ViewerActive());
    QTextBrowser* page = Viewer()->Browser();

    QTest::keyClick(page, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(FindField()->hasFocus());
    // The search runs while the word is typed; the match is read from the selection without
    // pressing Enter.
    QTest::keyClicks(FindField(), "twelfths");
    QCOMPARE(page->textCursor().selectedText(), QString("twelfths"));
    QVERIFY(!NotFoundShown());
    const int first = page->textCursor().selectionStart();

    QTest::keyClick(FindField(), Qt::Key_Return);
    QCOMPARE(page->textCursor().selectedText(), QString("twelfths"));
    const int second = page->textCursor().selectionStart();
    // Enter goes on to the next match, so the page has to contain the word at least twice;
    // Shift+F3 goes back to the first.
    QVERIFY(second > first);
    QTest::keyClick(FindField(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(page->textCursor().selectionStart(), first);

    // Nothing found, typed or with Enter: the page stays where it was, and the last match is
    // no longer marked.
    const int scrolled = page->verticalScrollBar()->value();
    // Away from the top, so that a page thrown back to its start would be noticed.
    QVERIFY(scrolled > 0);
    // The letters are added to what is already in the field, so the search is for "twelfthszzq".
    QTest::keyClicks(FindField(), "zzq");
    QVERIFY(NotFoundShown());
    QVERIFY(!page->textCursor().hasSelection());
    QTest::keyClick(FindField(), Qt::Key_Return);
    QVERIFY(NotFoundShown());
    QVERIFY(!page->textCursor().hasSelection());
    QCOMPARE(page->verticalScrollBar()->value(), scrolled);
    FindField()->clear();
    QTest::keyClicks(FindField(), "Ondavel");
    QVERIFY(!NotFoundShown());

    // Esc in the find field closes the find bar, not the viewer; Ctrl+F brings it back, and
    // Esc in the page then closes the viewer.
    QTest::keyClick(FindField(), Qt::Key_Escape);
    // Esc was pressed in the field, so only the find bar may have gone and the page takes the
    // focus back.
    QVERIFY(ViewerActive());
    QVERIFY(!FindField()->isVisible());
    QVERIFY(page->hasFocus());
    QTest::keyClick(page, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(FindField()->isVisible());
    QVERIFY(FindField()->hasFocus());
    QTest::keyClick(FindField(), Qt::Key_Escape);
    QTest::keyClick(page, Qt::Key_Escape);
    // The viewer is gone only some time after the key has been handled, so the test waits for it.
    QTRY_VERIFY(!Viewer());
}

void TestHelp::pageReadsOnEveryTheme_data()
{
    QTest::addColumn<QPalette>("theme");

    // The palette the run starts with; the dark one is made up for the second row.
    QTest::newRow("light") << QApplication::palette();
    QTest::newRow("dark") << DarkPalette();
}

void TestHelp::pageReadsOnEveryTheme()
{
    QFETCH(QPalette, theme);
    const QPalette desktop = QApplication::palette();
    QApplication::setPalette(theme);
    // The palette applies to the whole application, and a failing check leaves the function early.
    // The guard puts the old one back in either case.
    auto restore = qScopeGuard([&desktop] { QApplication::setPalette(desktop); });

    Session::Start();
    QVERIFY(Choose("&Index"));
    const QTextBrowser* browser = Viewer()->Browser();
    const QPalette colours = browser->palette();
    // Every text on its own background, or on the table cell's, or on the page's.
    int texts = 0;
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        // Null for a block outside a table; the cell's brush then stays empty and the choice below
        // passes over it.
        const QTextTable* table = QTextCursor(block).currentTable();
        const QBrush cell =
            table ? table->cellAt(block.position()).format().background() : QBrush();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment text = it.fragment();
            const QTextCharFormat format = text.charFormat();
            // White space and pictures have no letters to read, so their colours do not count.
            if (text.text().trimmed().isEmpty() || format.isImageFormat()) {
                continue;
            }
            // An empty brush means that the page sets no colour for this text, and the viewer's
            // palette supplies it.
            const QColor ink = format.foreground().style() != Qt::NoBrush
                                   ? format.foreground().color()
                                   : colours.color(QPalette::Text);
            // The nearest background wins: the text's own, then that of its table cell, then the
            // base colour of the palette.
            const QColor paper = format.background().style() != Qt::NoBrush
                                     ? format.background().color()
                                 : cell.style() != Qt::NoBrush ? cell.color()
                                                               : colours.color(QPalette::Base);
            // 4.5 to 1 is the least contrast the guidelines ask for text of normal size. The
            // message names the text and both colours.
            QVERIFY2(
                Contrast(ink, paper) >= 4.5,
                qPrintable(
                    QStringLiteral("%1: %2 on %3").arg(text.text(), ink.name(), paper.name())));
            ++texts;
        }
    }
    // Without this, a page that failed to load would pass, as there would be nothing to measure.
    QVERIFY(texts > 100);
}

void TestHelp::escapeClosesAndNothingIsStored()
{
    Session::Start();
    QVERIFY(Choose("&Index"));
    QVERIFY(ViewerActive());
    // Moves in the page before closing, so that the viewer has something it might have remembered.
    QTest::keyClick(Viewer()->Browser(), Qt::Key_Down);
    QTest::keyClick(Viewer()->Browser(), Qt::Key_Escape);
    QTRY_VERIFY(!Viewer());
    QVERIFY(Frame()->isVisible());
    // The settings directory is still empty: the viewer has written neither its place nor its
    // position in the page.
    QCOMPARE(m_session.FilesInSettingsDirectory(), QStringList());

    // Opened again, the viewer starts afresh.
    QTest::keyClick(Frame(), Qt::Key_F1);
    QCOMPARE(Viewer()->Topic(), QString("window"));
    // No way back, so the history of the closed viewer did not carry over.
    QVERIFY(!Viewer()->Browser()->isBackwardAvailable());
}

void TestHelp::usableOverADialog()
{
    Session::Start();
    QVERIFY(Choose("&Index"));
    BlockWatch watch;
    // Installed on the window handle, which is what receives the block events. The viewer is on
    // the screen by now, so the handle exists.
    Viewer()->windowHandle()->installEventFilter(&watch);

    // The callback only notes what it sees, and the checks follow once the dialog is closed. A
    // check that failed inside would return before the dialog was cancelled.
    bool blockedByTheDialog = false;
    bool usableAfterF1 = false;
    QString typed;
    m_modals->Expect([&](QWidget* dialog) {
        // The dialog is open and blocks the viewer that was there before it. Asking for help from
        // the dialog has to lift that block.
        blockedByTheDialog = watch.blocked;
        QTest::keyClick(dialog->focusWidget(), Qt::Key_F1);
        usableAfterF1 = !watch.blocked;
        // Keys through the window system, which holds back input from a blocked window.
        QWindow* viewer = Viewer()->windowHandle();
        QTest::keyClick(viewer, Qt::Key_F, Qt::ControlModifier);
        for (const char letter : {'t', 'i', 'd', 'e'}) {
            QTest::keyClick(viewer, letter);
        }
        // Read from the find field, so the letters count only if both Ctrl+F and the typing got
        // through to the viewer.
        typed = FindField()->text();
        Click(dialog, IDCANCEL);
    });
    QVERIFY(Choose("Set     "));
    QVERIFY(blockedByTheDialog);
    QVERIFY(usableAfterF1);
    QCOMPARE(typed, QString("tide"));
    QCOMPARE(Viewer()->Topic(), QString("set-high-tide"));
    QVERIFY(!watch.blocked);
}

void TestHelp::closesWithTheWindow()
{
    Session::Start();
    QVERIFY(Choose("&Index"));
    // Watches for the deletion. An open viewer must neither keep the event loop running nor
    // outlive the exit.
    const QPointer<HelpViewer> viewer = Viewer();

    // Closing the window ends the program's event loop, as in main(), though help is open.
    QVERIFY(CloseAndRunToTheEnd());
    theApp.ExitInstance();
    QVERIFY(!viewer);
}

void TestHelp::pageThatCannotBeRead_data()
{
    QTest::addColumn<PageFault>("fault");
    QTest::addColumn<bool>("viewerOpen");

    // Two rows begin without a viewer; the third has one open, which the failed request must leave
    // alone.
    QTest::newRow("page removed") << PageFault::Removed << false;
    QTest::newRow("a directory in its place") << PageFault::Directory << false;
    QTest::newRow("page removed while the viewer is open") << PageFault::Removed << true;
}

void TestHelp::pageThatCannotBeRead()
{
    QFETCH(PageFault, fault);
    QFETCH(bool, viewerOpen);

    Session::Start();
    if (viewerOpen) {
        QVERIFY(Choose("&Using Help"));
    }
    // Set after the viewer has opened, which needs the page to be readable. The page comes back
    // when the function ends, also after a failed check.
    PageFaultGuard guard(fault);
    // Help is asked for twice, by menu and by key, so the notice has to come each time and not
    // just on the first failure.
    for (const QString& item : {QStringLiteral("&Index"), QStringLiteral("F1")}) {
        QString caption;
        QString text;
        m_modals->ExpectBox(&caption, &text);
        if (item == "F1") {
            QTest::keyClick(Frame(), Qt::Key_F1);
        } else {
            QVERIFY(Choose(item));
        }
        QCOMPARE(m_modals->Pending(), qsizetype(0));
        QCOMPARE(caption, QString("Ondavel"));
        QCOMPARE(text, QString("Failed to launch help."));
    }
    // Nothing else happens: no viewer, or the open one as it was.
    if (viewerOpen) {
        // The viewer still shows the topic it had, although its page is gone from the disk.
        QCOMPARE(Viewer()->Topic(), QString("using-help"));
    } else {
        QVERIFY(!Viewer());
    }
    QVERIFY(Frame()->isVisible());
    // The page must not be passed to the desktop's browser as a way out.
    QVERIFY(m_browser.opened.isEmpty());
}

void TestHelp::placeBeside_data()
{
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("place");

    const QRect fullHd(0, 0, 1920, 1080);
    // The owner ends at 640 + 576 = 1216, which leaves 1920 - 1216 = 704 on the right. That is
    // enough for 520, so the viewer starts right there, level with the owner's top.
    QTest::newRow("room on the right")
        << QRect(640, 270, 576, 540) << fullHd << QRect(1216, 270, 520, 640);
    // Only 1920 - 1900 = 20 is left on the right, so the viewer goes to the left and ends where
    // the owner begins: 1300 - 520 = 780.
    QTest::newRow("room on the left only")
        << QRect(1300, 100, 600, 500) << fullHd << QRect(780, 100, 520, 640);
    // The right side has 1024 - 648 = 376 and the left 341. Neither holds 520, but 376 is the
    // wider and above the smallest width of 340, so the viewer narrows to it. It moves up to 768 -
    // 640 = 128 to fit the height.
    QTest::newRow("short room: narrower, on the wider side")
        << QRect(341, 192, 307, 406) << QRect(0, 0, 1024, 768) << QRect(648, 128, 376, 640);
    // With 293 on the right and 266 on the left, both sides are below 340. The viewer keeps its
    // width, ends at the screen's right edge, 800 - 520 = 280, and its height is cut to 600.
    QTest::newRow("too little room: over the owner's edge, within the screen")
        << QRect(266, 150, 241, 321) << QRect(0, 0, 800, 600) << QRect(280, 0, 520, 600);
    // The owner's top at 10 lies under the panel, so the viewer starts at 32, where the free area
    // begins.
    QTest::newRow("a panel at the top")
        << QRect(100, 10, 300, 300) << QRect(0, 32, 1920, 1048) << QRect(400, 32, 520, 640);
}

void TestHelp::placeBeside()
{
    QFETCH(QRect, owner);
    QFETCH(QRect, area);
    QFETCH(QRect, place);
    // 520 by 640 is the size wished for, and 340 the least width to which the viewer may shrink
    // beside its owner.
    QCOMPARE(HelpViewer::PlaceBeside(owner, area, QSize(520, 640), 340), place);
}

void TestHelp::sizeAndPlace()
{
    Session::Start();
    QVERIFY(Choose("&Index"));
    const QRect screen = Frame()->screen()->availableGeometry();
    QVERIFY(screen.contains(Viewer()->frameGeometry()));
    // Readable at the desktop's font: the page is written in it, with lines of some length.
    QCOMPARE(Viewer()->Browser()->font(), QApplication::font());
    const int averageChar = Viewer()->Browser()->fontMetrics().averageCharWidth();
    // Room for about 40 average characters; on a screen too small for that, half its width is
    // enough. The height follows the same rule with 20 lines.
    QVERIFY(Viewer()->Browser()->viewport()->width() >=
            std::min(40 * averageChar, screen.width() / 2));
    QVERIFY(Viewer()->Browser()->viewport()->height() >=
            std::min(20 * Viewer()->Browser()->fontMetrics().lineSpacing(), screen.height() / 2));
    // Nothing of the page, its examples and pictures, is wider than the viewer.
    QCOMPARE(Viewer()->Browser()->horizontalScrollBar()->maximum(), 0);
}

// The included moc output belongs to both Q_OBJECT classes defined above, UrlCatcher and TestHelp.
QTEST_MAIN(TestHelp)
#include "tst_help.moc"
