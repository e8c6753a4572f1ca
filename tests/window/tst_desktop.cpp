#include "windowtest.h"

#include "display/tidepicture.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace windowtest;

namespace
{

constexpr char kScreenSize[] = "1024x768x24";

// An X server of the test's own, started before the application object so that the whole
// program runs on it. Xvfb picks a free display number and tells it through -displayfd, so
// tests running at the same moment never share a display. It ends with the test, even when
// the test is killed.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", kScreenSize,
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        if (m_pid > 0) {
            m_display = ReadDisplayNumber(ready[0]);
        }
        close(ready[0]);
        if (m_display.isEmpty()) {
            Stop();
            return;
        }
        qputenv("DISPLAY", m_display.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        // The status area under test is the X11 one, not a desktop bus that may be running.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }

    ~VirtualDisplay() { Stop(); }

    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool Running() const { return !m_display.isEmpty(); }

private:
    static QString ReadDisplayNumber(int fd)
    {
        std::string number;
        pollfd wait = {fd, POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 10000) == 1 && read(fd, &c, 1) == 1 && c != '\n') {
            number += c;
        }
        return c == '\n' && !number.empty() ? QStringLiteral(":") + QString::fromStdString(number)
                                            : QString();
    }

    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

    pid_t m_pid = -1;
    QString m_display;
};

// Runs an X tool to its end; false when it cannot run or fails.
bool Run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return false;
    }
    if (output) {
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    }
    return true;
}

QString Output(const QString& program, const QStringList& arguments)
{
    QString output;
    Run(program, arguments, &output);
    return output;
}

// The four numbers after `key` in an X tool's output, as "left, right, top, bottom" or
// "x y width height" come.
QList<int> NumbersAfter(const QString& text, const QString& key)
{
    QList<int> numbers;
    const qsizetype at = text.indexOf(key);
    if (at < 0) {
        return numbers;
    }
    static const QRegularExpression number(QStringLiteral("-?\\d+"));
    auto match = number.globalMatch(text.mid(at + key.size()));
    while (match.hasNext() && numbers.size() < 4) {
        numbers << match.next().captured().toInt();
    }
    return numbers;
}

// The whole window as the X server and the window manager see it: the client window's
// place and size, grown by the extents the window manager put on it.
QRect OuterGeometryFromX(WId window)
{
    const QString id = QString::number(window);
    const QString info = Output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const QString extents = Output(
        QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    const QList<int> x = NumbersAfter(info, QStringLiteral("Absolute upper-left X:"));
    const QList<int> y = NumbersAfter(info, QStringLiteral("Absolute upper-left Y:"));
    const QList<int> width = NumbersAfter(info, QStringLiteral("Width:"));
    const QList<int> height = NumbersAfter(info, QStringLiteral("Height:"));
    const QList<int> frame = NumbersAfter(extents, QStringLiteral("="));
    if (x.isEmpty() || y.isEmpty() || width.isEmpty() || height.isEmpty() || frame.size() != 4) {
        return {};
    }
    const QRect client(x.first(), y.first(), width.first(), height.first());
    return client.marginsAdded(QMargins(frame[0], frame[2], frame[1], frame[3]));
}

// The widget Qt docks into the status area for an indicator.
QWidget* DockedIndicator()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("QSystemTrayIconSys") && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace

// The window on a real X server: framed by a window manager, and minimised beside a status
// area. Each test skips when what it needs cannot be started.
class TestDesktop : public QObject
{
    Q_OBJECT

public:
    explicit TestDesktop(bool onXServer) : m_onXServer(onXServer) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clientAreaWithoutWindowManager();
    void wholeWindowInsideTheWindowManagersFrame();
    void indicatorInTheStatusArea();
    void indicatorBringsBackTheOpenDialog();
    void indicatorMenuKeptInTheStatusArea();
    void windowIconAtEverySize();

private:
    // Starts a helper on the test's display; false when it does not come up.
    bool StartHelper(const QString& program, const QStringList& arguments,
                     const std::function<bool()>& ready);
    bool StartWindowManager();
    bool StartStatusArea();

    bool m_onXServer;
    Session m_session;
    std::unique_ptr<ModalAnswers> m_modals;
    std::vector<std::unique_ptr<QProcess>> m_helpers;
};

void TestDesktop::initTestCase()
{
    if (!m_onXServer || QGuiApplication::platformName() != QLatin1String("xcb")) {
        QSKIP("no X server could be started (Xvfb)");
    }
}

void TestDesktop::init()
{
    m_session.Begin(m_modals);
    m_session.WriteSettings("[Ondavel]\nLocation=Harbour\nDate=6/1/95\nTime=6:00\nAMPM=0\n");
}

void TestDesktop::cleanup()
{
    Session::End(m_modals);
    for (const auto& helper : m_helpers) {
        helper->terminate();
        if (!helper->waitForFinished(3000)) {
            helper->kill();
            helper->waitForFinished(3000);
        }
    }
    m_helpers.clear();
}

bool TestDesktop::StartHelper(const QString& program, const QStringList& arguments,
                              const std::function<bool()>& ready)
{
    auto helper = std::make_unique<QProcess>();
    helper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper->start(program, arguments);
    if (!helper->waitForStarted(5000)) {
        return false;
    }
    m_helpers.push_back(std::move(helper));
    QElapsedTimer waited;
    waited.start();
    while (!ready()) {
        if (waited.elapsed() > 10000 || m_helpers.back()->state() != QProcess::Running) {
            return false;
        }
        QTest::qWait(50);
    }
    return true;
}

bool TestDesktop::StartWindowManager()
{
    // Openbox claims the screen before it is ready to frame windows; the command it runs once
    // started tells when it is.
    const QTemporaryDir scratch;
    const QString started = scratch.filePath(QStringLiteral("started"));
    return StartHelper(QStringLiteral("openbox"),
                       {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                        QStringLiteral("touch '%1'").arg(started)},
                       [started] { return QFile::exists(started); });
}

bool TestDesktop::StartStatusArea()
{
    return StartHelper(QStringLiteral("trayer"),
                       {QStringLiteral("--edge"), QStringLiteral("bottom"),
                        QStringLiteral("--align"), QStringLiteral("right"),
                        QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                        QStringLiteral("--width"), QStringLiteral("120"),
                        QStringLiteral("--height"), QStringLiteral("32")},
                       [] { return QSystemTrayIcon::isSystemTrayAvailable(); });
}

void TestDesktop::clientAreaWithoutWindowManager()
{
    Session::Start();
    const QRect expected = CMainFrame::FrameGeometry(Frame()->screen()->size());
    // Nothing frames the window, so nothing makes it smaller, not even a little later.
    QTest::qWait(200);
    QCOMPARE(Frame()->windowHandle()->frameMargins(), QMargins());
    QCOMPARE(Frame()->geometry(), expected);
}

void TestDesktop::wholeWindowInsideTheWindowManagersFrame()
{
    if (!StartWindowManager()) {
        QSKIP("no window manager could be started (openbox)");
    }
    Session::Start();
    const QSize screen = Frame()->screen()->size();
    QCOMPARE(screen, QSize(1024, 768));
    const QRect expected = CMainFrame::FrameGeometry(screen);

    // The frame comes after the window is mapped; the client area then shrinks by it.
    QTRY_VERIFY(!Frame()->windowHandle()->frameMargins().isNull());
    const QMargins extents = Frame()->windowHandle()->frameMargins();
    QTRY_COMPARE(OuterGeometryFromX(Frame()->winId()), expected);
    QCOMPARE(Frame()->frameGeometry(), expected);
    QCOMPARE(Frame()->geometry(), CMainFrame::ClientGeometry(screen, extents));
}

void TestDesktop::indicatorInTheStatusArea()
{
    StartWindowManager(); // minimising needs none, but a desktop has one
    if (!StartStatusArea()) {
        QSKIP("no status area could be started (trayer)");
    }
    Session::Start();
    QVERIFY(!DockedIndicator());

    Frame()->showMinimized();
    QTRY_VERIFY(DockedIndicator());
    QWidget* docked = DockedIndicator();
    // What the status area shows is the live picture, square in the middle of the slot.
    auto shown = [docked] {
        const int side = std::min(docked->width(), docked->height());
        const QPoint corner = docked->mapToGlobal(
            QPoint((docked->width() - side) / 2, (docked->height() - side) / 2));
        const QImage screenImage = docked->screen()->grabWindow(0).toImage();
        return screenImage.copy(QRect(corner, QSize(side, side)))
            .convertToFormat(QImage::Format_RGB32);
    };
    auto picture = [docked] {
        const int side = std::min(docked->width(), docked->height());
        return RenderMinimisedPicture(theTideClock, QSize(side, side))
            .convertToFormat(QImage::Format_RGB32);
    };
    QTRY_COMPARE(shown(), picture());

    // Half an hour on, the tick of the view moves the water in the status area too.
    const QImage before = shown();
    m_session.Clock().Advance(30 * 60);
    TimerTick(Frame()->GetActiveView());
    QTRY_COMPARE(shown(), picture());
    QVERIFY(shown() != before);

    // A click on the indicator, as the X server delivers it, restores the window.
    const QPoint centre = docked->mapToGlobal(docked->rect().center());
    QVERIFY(Run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(centre.x()),
                 QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_VERIFY(!Frame()->isMinimized());
    QTRY_VERIFY(!DockedIndicator());
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("Riva Zezev"));
}

void TestDesktop::indicatorBringsBackTheOpenDialog()
{
    if (!StartWindowManager()) {
        QSKIP("no window manager could be started (openbox)");
    }
    if (!StartStatusArea()) {
        QSKIP("no status area could be started (trayer)");
    }
    Session::Start();
    QTRY_VERIFY(!Frame()->windowHandle()->frameMargins().isNull());
    bool answered = false;
    m_modals->Expect([&](QWidget* dialog) {
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        // Minimised with the dialog open, both go; a click on the indicator brings both back,
        // the dialog in front with the keyboard.
        Frame()->showMinimized();
        QTRY_VERIFY(DockedIndicator());
        QTRY_VERIFY(!dialog->windowHandle()->isExposed());
        QWidget* docked = DockedIndicator();
        // Docked once the status area shows it.
        QTRY_VERIFY(docked->windowHandle()->isExposed());
        QTest::qWait(300);
        const QPoint centre = docked->mapToGlobal(docked->rect().center());
        QVERIFY(Run(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QString::number(centre.x()),
                     QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY(!Frame()->isMinimized());
        QTRY_VERIFY(dialog->windowHandle()->isExposed());
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        answered = true;
        Click(dialog, IDCANCEL);
    });
    Frame()->OnCommand(ID_SET_HIGH_TIDE);
    QVERIFY(answered);
}

// Right-click on the docked indicator opens its menu; a click on "Hide the clock" hides the
// window there, a click on the indicator brings it back.
void TestDesktop::indicatorMenuKeptInTheStatusArea()
{
    StartWindowManager();
    if (!StartStatusArea()) {
        QSKIP("no status area could be started (trayer)");
    }
    m_session.WriteSettings("[Ondavel]\nLocation=Harbour\nDate=6/1/95\nTime=6:00\nAMPM=0\n"
                            "[Preferences]\nKeepInStatusArea=1\n");
    Session::Start();
    // Kept there, the indicator shows while the window is open.
    QTRY_VERIFY(DockedIndicator());
    QWidget* docked = DockedIndicator();
    QTRY_VERIFY(docked->windowHandle()->isExposed());
    QTest::qWait(300);
    const auto clickAt = [](QPoint point, int button) {
        return Run(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QString::number(point.x()),
                    QString::number(point.y()), QStringLiteral("click"), QString::number(button)});
    };
    QVERIFY(clickAt(docked->mapToGlobal(docked->rect().center()), 3));
    QMenu* menu = Frame()->StatusMenu();
    QTRY_VERIFY(menu->isVisible());
    QAction* hide = menu->actions().first();
    QCOMPARE(hide->text(), QStringLiteral("Hide the clock"));
    QVERIFY(clickAt(menu->mapToGlobal(menu->actionGeometry(hide).center()), 1));
    QTRY_VERIFY(Frame()->isHidden());
    QVERIFY(DockedIndicator());

    QVERIFY(clickAt(docked->mapToGlobal(docked->rect().center()), 1));
    QTRY_VERIFY(Frame()->isVisible());
    QTRY_VERIFY(Frame()->windowHandle()->isExposed());
}

// The sizes of the icon the window offers the desktop, as xprop lists them; read whole, past
// xprop's own limit, which would cut off the largest.
QList<int> IconSizesFromX(WId window)
{
    const QString icons =
        Output(QStringLiteral("xprop"),
               {QStringLiteral("-len"), QStringLiteral("10000000"), QStringLiteral("-id"),
                QString::number(window), QStringLiteral("_NET_WM_ICON")});
    QList<int> sizes;
    static const QRegularExpression size(QStringLiteral(R"(Icon \((\d+) x (\d+)\))"));
    auto match = size.globalMatch(icons);
    while (match.hasNext()) {
        const QRegularExpressionMatch icon = match.next();
        if (icon.captured(1) == icon.captured(2)) {
            sizes << icon.captured(1).toInt();
        }
    }
    return sizes;
}

void TestDesktop::windowIconAtEverySize()
{
    StartWindowManager();
    Session::Start();
    const QList<int> everySize = {16, 22, 24, 32, 48, 64, 96, 128, 256};
    QTRY_COMPARE(IconSizesFromX(Frame()->winId()).size(), everySize.size());
    QCOMPARE(IconSizesFromX(Frame()->winId()), everySize);
    Frame()->showMinimized();
    QTRY_VERIFY(Frame()->isMinimized());
    QTRY_COMPARE(IconSizesFromX(Frame()->winId()), everySize);
}

int main(int argc, char* argv[])
{
    VirtualDisplay display;
    QApplication application(argc, argv);
    TestDesktop test(display.Running());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop.moc"
