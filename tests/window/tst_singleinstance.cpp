#include "app/window/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

// What `use` writes on standard error.
QByteArray SaidBy(const std::function<void()>& use)
{
    QTemporaryFile file;
    if (!file.open()) {
        return "no file for standard error";
    }
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    use();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    file.seek(0);
    return file.readAll();
}

sockaddr_un AddressOf(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    return address;
}

// A socket bound at `path` and listening, which never takes a call.
int Listening(const QString& path)
{
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = AddressOf(path);
    if (server < 0 ||
        ::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(server, 8) != 0) {
        return -1;
    }
    return server;
}

// A caller's end of a connection that says nothing; -1 when no connection was made.
int IdleCaller(const QString& path)
{
    const int caller = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const sockaddr_un address = AddressOf(path);
    if (::connect(caller, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(caller);
        return -1;
    }
    return caller;
}

// Whether the program at the other end hung up.
bool HungUp(int caller)
{
    char byte;
    return ::recv(caller, &byte, 1, MSG_DONTWAIT) == 0;
}

} // namespace

// One window per settings file: where its socket lies, who a start believes, and how the
// running program keeps its callers in bounds.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void socketLivesInAFolderOfTheUsersOwn_data();
    void socketLivesInAFolderOfTheUsersOwn();
    void startBelievesOnlyItsOwnProgramsAnswer_data();
    void startBelievesOnlyItsOwnProgramsAnswer();
    void listenerKeepsItsCallersInBounds();

private:
    QString Settings() const { return QDir(m_config->path()).filePath("ebbmark.INI"); }

    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<QTemporaryDir> m_config;
    QString m_runtime;
    QString m_cache;
};

void TestSingleInstance::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    m_config = std::make_unique<QTemporaryDir>();
    m_runtime = m_work->filePath("runtime");
    m_cache = m_work->filePath("cache");
    QVERIFY(QDir().mkpath(m_runtime));
    QCOMPARE(::chmod(QFile::encodeName(m_runtime).constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
}

void TestSingleInstance::cleanup()
{
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_CACHE_HOME");
    qunsetenv("XDG_CONFIG_HOME");
}

void TestSingleInstance::socketLivesInAFolderOfTheUsersOwn_data()
{
    QTest::addColumn<QString>("runtime"); // unset, relative, missing, open, another user's
    QTest::addColumn<QString>("cache");   // fine, or open to others
    QTest::addColumn<QString>("where");   // runtime, cache, or none
    QTest::addColumn<QString>("said");
    QTest::newRow("the runtime directory") << "fine"
                                           << "fine"
                                           << "runtime"
                                           << "";
    QTest::newRow("no runtime directory") << "unset"
                                          << "fine"
                                          << "cache"
                                          << "";
    QTest::newRow("a relative one") << "relative"
                                    << "fine"
                                    << "cache"
                                    << "";
    QTest::newRow("a missing one") << "missing"
                                   << "fine"
                                   << "cache"
                                   << "cannot be opened";
    QTest::newRow("one others can read") << "open"
                                         << "fine"
                                         << "cache"
                                         << "open to other users";
    QTest::newRow("another user's") << "another user's"
                                    << "fine"
                                    << "cache"
                                    << "owned by another user";
    QTest::newRow("nor a cache of the user's own") << "unset"
                                                   << "open"
                                                   << "none"
                                                   << "writable by other users";
}

// Never the working directory, nor a folder another user could place a socket in: the
// runtime directory when it is the user's own and closed to others, else a folder made for it
// in the user's cache; else none, and each start opens a window.
void TestSingleInstance::socketLivesInAFolderOfTheUsersOwn()
{
    QFETCH(QString, runtime);
    QFETCH(QString, cache);
    QFETCH(QString, where);
    QFETCH(QString, said);
    if (runtime == "another user's" && ::geteuid() != 0) {
        QSKIP("only root can give a folder to another user");
    }
    const QByteArray runtimePath = QFile::encodeName(m_runtime);
    if (runtime == "unset") {
        qunsetenv("XDG_RUNTIME_DIR");
    } else if (runtime == "relative") {
        qputenv("XDG_RUNTIME_DIR", "runtime");
        QVERIFY(QDir::setCurrent(m_work->path()));
    } else if (runtime == "missing") {
        qputenv("XDG_RUNTIME_DIR", runtimePath + "/gone");
    } else if (runtime == "open") {
        QCOMPARE(::chmod(runtimePath.constData(), 0755), 0);
    } else if (runtime == "another user's") {
        QCOMPARE(::chown(runtimePath.constData(), 65534, 65534), 0);
    }
    if (cache == "open") {
        QVERIFY(QDir().mkpath(m_cache + "/ebbmark"));
        QCOMPARE(::chmod(QFile::encodeName(m_cache + "/ebbmark").constData(), 0777), 0);
    }
    QString path;
    const QByteArray words = SaidBy([&] { path = SingleInstance::SocketPath(Settings()); });
    QVERIFY2(said.isEmpty() ? words.isEmpty() : words.contains(said.toUtf8()), words.constData());
    const QString sockets = m_cache + "/ebbmark/sockets";
    if (where == "none") {
        QCOMPARE(path, QString());
        SingleInstance instance(Settings());
        QVERIFY(!instance.Listen([] {}));
        QVERIFY(!instance.RaiseRunning());
        return;
    }
    QCOMPARE(QFileInfo(path).absolutePath(), where == "runtime" ? m_runtime : sockets);
    if (where == "cache") {
        struct stat status {
        };
        QCOMPARE(::stat(QFile::encodeName(sockets).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, mode_t{0700});
    }
    SingleInstance instance(Settings());
    QVERIFY(instance.Listen([] {}));
    QVERIFY(QFileInfo(path).exists());
    QVERIFY(QDir(m_work->path()).entryList({"*.socket"}, QDir::System).isEmpty());
}

void TestSingleInstance::startBelievesOnlyItsOwnProgramsAnswer_data()
{
    QTest::addColumn<QString>("listener");
    QTest::addColumn<bool>("raised");
    QTest::addColumn<QString>("said");
    QTest::newRow("a running window") << "window" << true << "";
    QTest::newRow("none: a socket left behind") << "left" << false << "";
    QTest::newRow("a stopped window") << "stopped window" << false << "did not answer";
    QTest::newRow("a listener that never answers") << "silent" << false << "did not answer";
    QTest::newRow("another user's, answering")
        << "another user's" << false << "another user's socket";
}

// A start counts as raised only when a program of the user's own answered so, within a
// second; else it says so and opens a window of its own.
void TestSingleInstance::startBelievesOnlyItsOwnProgramsAnswer()
{
    QFETCH(QString, listener);
    QFETCH(bool, raised);
    QFETCH(QString, said);
    if (listener == "another user's" && ::geteuid() != 0) {
        QSKIP("only root can listen as another user");
    }
    const QString path = SingleInstance::SocketPath(Settings());
    QVERIFY(!path.isEmpty());
    QProcess window;
    pid_t child = -1;
    int server = -1;
    const auto ended = qScopeGuard([&] {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        if (window.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(window.processId()), SIGCONT);
            window.kill();
            window.waitForFinished(5000);
        }
        if (server >= 0) {
            ::close(server);
        }
    });
    if (listener.endsWith("window")) {
        window.setProgram(QStringLiteral(EBBMARK_EXECUTABLE));
        window.start();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 10000);
        if (listener == "stopped window") {
            QCOMPARE(::kill(static_cast<pid_t>(window.processId()), SIGSTOP), 0);
        }
    } else if (listener == "left") {
        server = Listening(path);
        QVERIFY(server >= 0);
        ::close(server);
        server = -1;
    } else if (listener == "silent") {
        server = Listening(path);
        QVERIFY(server >= 0);
    } else {
        // Bound where the user's program would be, listening as nobody, and answering as the
        // program would.
        server = Listening(path);
        QVERIFY(server >= 0);
        ::close(server);
        QVERIFY(QFile::remove(path));
        server = -1;
        child = ::fork();
        if (child == 0) {
            const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const sockaddr_un address = AddressOf(path);
            if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                ::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(socket, 8) != 0) {
                ::_exit(1);
            }
            for (;;) {
                const int caller = ::accept(socket, nullptr, nullptr);
                char line[16];
                if (caller >= 0 && ::read(caller, line, sizeof line) > 0) {
                    ::send(caller, "raised\n", 7, MSG_NOSIGNAL);
                }
                ::close(caller);
            }
        }
        QTRY_VERIFY(QFileInfo::exists(path));
        QTest::qWait(100);
    }
    const SingleInstance start(Settings());
    bool answered = false;
    const auto began = std::chrono::steady_clock::now();
    const QByteArray words = SaidBy([&] { answered = start.RaiseRunning(); });
    const auto took = std::chrono::steady_clock::now() - began;
    QCOMPARE(answered, raised);
    QVERIFY2(said.isEmpty() ? words.isEmpty() : words.contains(said.toUtf8()), words.constData());
    QVERIFY(took < std::chrono::milliseconds(1800));
    if (listener == "left") {
        // Nobody answered on it: the next window takes the name over.
        SingleInstance next(Settings());
        QVERIFY(next.Listen([] {}));
    } else if (listener == "stopped window") {
        // A window still holds it: left to it, even stopped.
        SingleInstance next(Settings());
        QVERIFY(!next.Listen([] {}));
        QVERIFY(QFileInfo::exists(path));
    }
}

// A running program takes a few callers at a time and hangs up on one that says nothing for
// a while or says something else; a start after them is answered.
void TestSingleInstance::listenerKeepsItsCallersInBounds()
{
    SingleInstance running(Settings());
    int raises = 0;
    QVERIFY(running.Listen([&raises] { ++raises; }));
    const QString path = SingleInstance::SocketPath(Settings());
    std::vector<int> idle;
    for (int i = 0; i < 12; ++i) {
        idle.push_back(IdleCaller(path));
        QVERIFY(idle.back() >= 0);
        QTest::qWait(10);
    }
    const auto hungUp = [&] {
        return std::count_if(idle.begin(), idle.end(), [](int caller) { return HungUp(caller); });
    };
    // Beyond eight at a time, hung up on at once; the eight after a while.
    QTRY_COMPARE_WITH_TIMEOUT(hungUp(), 4, 1000);
    QCOMPARE(hungUp(), 4);
    QTRY_COMPARE_WITH_TIMEOUT(hungUp(), 12, 5000);
    for (const int caller : idle) {
        ::close(caller);
    }
    const int other = IdleCaller(path);
    QVERIFY(other >= 0);
    QCOMPARE(::send(other, "hello\n", 6, MSG_NOSIGNAL), 6);
    QTRY_VERIFY_WITH_TIMEOUT(HungUp(other), 1000);
    ::close(other);
    QCOMPARE(raises, 0);

    std::atomic<int> answered{-1};
    std::thread start([&] { answered = SingleInstance(Settings()).RaiseRunning() ? 1 : 0; });
    QTRY_VERIFY_WITH_TIMEOUT(answered != -1, 3000);
    start.join();
    QCOMPARE(answered.load(), 1);
    QCOMPARE(raises, 1);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
