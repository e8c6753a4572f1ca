#include "app/window/singleinstance.h"

#include "tides/privatedirectory.h"
#include "tides/stationcache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace
{

constexpr std::chrono::milliseconds kAnswerTime{1000};
constexpr int kIdleMilliseconds = 2000;
constexpr std::size_t kMostCallers = 8;
constexpr char kRaise[] = "raise\n";
constexpr char kRaised[] = "raised\n";
constexpr qsizetype kLongestLine = 64;

void Say(const QString& text)
{
    std::fprintf(stderr, "ebbmark: %s\n", text.toLocal8Bit().constData());
}

// None when the name is empty or leaves no room in sun_path for a terminating zero; both callers
// then give up as if no socket could be made. The zeroed structure supplies that zero.
std::optional<sockaddr_un> addressOf(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    return address;
}

int streamSocket(int flags = 0)
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
}

// Connects `socket` to `address`; false with errno set when nobody listens there.
bool Connected(int socket, const sockaddr_un& address)
{
    return ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// A folder for the socket that only the user can reach, or empty: the runtime directory when
// it is the user's own and closed to others, else one made for it in the user's cache.
QString SocketDirectory()
{
    std::string why;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/')) {
        const int directory =
            tides::openOwnDirectory(runtime.toStdString(), false, tides::kOpenToOthers, why);
        if (directory >= 0) {
            ::close(directory);
            return QFile::decodeName(runtime);
        }
        Say(QStringLiteral("not using the runtime directory %1: %2")
                .arg(QFile::decodeName(runtime),
                     QString::fromStdString(why.empty() ? "it cannot be opened" : why)));
    }
    const std::string cache = tides::StationCache::defaultDirectory();
    if (cache.empty()) {
        Say(QStringLiteral("no runtime directory nor cache folder for the window's socket; each "
                           "start opens a window"));
        return {};
    }
    const std::string sockets = cache + "/sockets";
    for (const auto& [path, refused] :
         {std::pair{cache, tides::kWritableByOthers}, std::pair{sockets, tides::kOpenToOthers}}) {
        const int directory = tides::openOwnDirectory(path, true, refused, why);
        if (directory < 0) {
            Say(QStringLiteral("no folder of the user's own for the window's socket (%1: %2); "
                               "each start opens a window")
                    .arg(QFile::decodeName(QByteArray::fromStdString(path)),
                         QString::fromStdString(why.empty() ? "it cannot be made" : why)));
            return {};
        }
        ::close(directory);
    }
    return QFile::decodeName(QByteArray::fromStdString(sockets));
}

} // namespace

SingleInstance::SingleInstance(const QString& settingsPath, QObject* parent)
    : QObject(parent), m_path(SocketPath(settingsPath))
{
}

SingleInstance::~SingleInstance()
{
    while (!m_callers.empty()) {
        Close(m_callers.begin()->first);
    }
    if (m_server >= 0) {
        ::close(m_server);
        // A later program may have replaced a socket it found nobody answering on.
        const QByteArray path = QFile::encodeName(m_path);
        struct stat status {
        };
        if (::lstat(path.constData(), &status) == 0 && status.st_dev == m_device &&
            status.st_ino == m_inode) {
            ::unlink(path.constData());
        }
    }
}

QString SingleInstance::SocketPath(const QString& settingsPath)
{
    const QString directory = SocketDirectory();
    if (directory.isEmpty()) {
        return {};
    }
    // The same file reached by another spelling of its path is the same program.
    const QFileInfo file(settingsPath);
    const QString canonicalDir = QFileInfo(file.absolutePath()).canonicalFilePath();
    const QString key =
        (canonicalDir.isEmpty() ? file.absolutePath() : canonicalDir) + u'/' + file.fileName();
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString path = QDir(directory).filePath(
        QStringLiteral("ebbmark-%1.socket").arg(QString::fromLatin1(hash)));
    if (!addressOf(path)) {
        Say(QStringLiteral("the window's socket %1 would be too long a name; each start opens a "
                           "window")
                .arg(path));
        return {};
    }
    return path;
}

bool SingleInstance::RaiseRunning() const
{
    const std::optional<sockaddr_un> address = addressOf(m_path);
    const int socket = address ? streamSocket(SOCK_NONBLOCK) : -1;
    if (socket < 0) {
        return false;
    }
    const auto closed = qScopeGuard([socket] { ::close(socket); });
    if (!Connected(socket, *address)) {
        // Nobody listens: this is the first window. A full queue is one that stopped reading.
        if (errno == EAGAIN) {
            Say(QStringLiteral("the running window does not answer; opening another one"));
        }
        return false;
    }
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        peer.uid != ::geteuid()) {
        Say(QStringLiteral("%1 is another user's socket; opening a window of its own").arg(m_path));
        return false;
    }
    QByteArray answer;
    if (::send(socket, kRaise, sizeof kRaise - 1, MSG_NOSIGNAL) ==
        static_cast<ssize_t>(sizeof kRaise - 1)) {
        const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
        while (!answer.contains('\n') && answer.size() <= kLongestLine) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd readable{socket, POLLIN, 0};
            const int ready = left.count() > 0 ? ::poll(&readable, 1, int(left.count())) : 0;
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            char bytes[kLongestLine];
            const ssize_t got = ready > 0 ? ::recv(socket, bytes, sizeof bytes, 0) : 0;
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            answer.append(bytes, got);
        }
    }
    if (answer == kRaised) {
        return true;
    }
    Say(QStringLiteral("the running window did not answer within a second; opening another one"));
    return false;
}

bool SingleInstance::Listen(std::function<void()> raise)
{
    m_raise = std::move(raise);
    const std::optional<sockaddr_un> address = addressOf(m_path);
    m_server = address ? streamSocket(SOCK_NONBLOCK) : -1;
    if (m_server < 0) {
        return false;
    }
    const auto bound = [&] {
        return ::bind(m_server, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    };
    const QByteArray path = QFile::encodeName(m_path);
    // A socket left by a program that ended without removing it, which nobody answers on, is
    // replaced; one a program still listens on, even one that has stopped, is left to it.
    const auto abandoned = [&] {
        const int probe = streamSocket(SOCK_NONBLOCK);
        const bool refused = probe >= 0 && !Connected(probe, *address) && errno == ECONNREFUSED;
        if (probe >= 0) {
            ::close(probe);
        }
        return refused;
    };
    bool listening = bound() || (errno == EADDRINUSE && abandoned() &&
                                 ::unlink(path.constData()) == 0 && bound());
    struct stat status {
    };
    listening = listening && ::lstat(path.constData(), &status) == 0 &&
                ::chmod(path.constData(), S_IRUSR | S_IWUSR) == 0 &&
                ::listen(m_server, static_cast<int>(kMostCallers)) == 0;
    if (!listening) {
        ::close(m_server);
        m_server = -1;
        return false;
    }
    m_device = status.st_dev;
    m_inode = status.st_ino;
    m_accepting = new QSocketNotifier(m_server, QSocketNotifier::Read, this);
    connect(m_accepting, &QSocketNotifier::activated, this, &SingleInstance::Accept);
    return true;
}

void SingleInstance::Accept()
{
    for (;;) {
        const int caller = ::accept4(m_server, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (caller < 0) {
            return;
        }
        // A few callers at a time, each for a short while: one that hangs is dropped.
        if (m_callers.size() >= kMostCallers) {
            ::close(caller);
            continue;
        }
        auto* notifier = new QSocketNotifier(caller, QSocketNotifier::Read, this);
        auto* idle = new QTimer(this);
        idle->setSingleShot(true);
        m_callers[caller] = Caller{notifier, idle, {}};
        connect(notifier, &QSocketNotifier::activated, this, [this, caller] { Read(caller); });
        connect(idle, &QTimer::timeout, this, [this, caller] { Close(caller); });
        idle->start(kIdleMilliseconds);
    }
}

void SingleInstance::Read(int caller)
{
    const auto found = m_callers.find(caller);
    if (found == m_callers.end()) {
        return;
    }
    char bytes[kLongestLine];
    const ssize_t size = ::recv(caller, bytes, sizeof bytes, 0);
    if (size < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    QByteArray& line = found->second.line;
    if (size > 0) {
        line.append(bytes, size);
    }
    const bool whole = line.contains('\n');
    // One line is all a caller says; anything longer or cut short is not ours.
    if (whole || size <= 0 || line.size() > kLongestLine) {
        const bool raising = line == kRaise;
        if (raising && m_raise) {
            m_raise();
            ::send(caller, kRaised, sizeof kRaised - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        Close(caller);
    }
}

void SingleInstance::Close(int caller)
{
    const auto found = m_callers.find(caller);
    if (found == m_callers.end()) {
        return;
    }
    // Its notifier or timer may be the one whose signal is being handled.
    found->second.notifier->setEnabled(false);
    found->second.notifier->deleteLater();
    found->second.idle->stop();
    found->second.idle->deleteLater();
    m_callers.erase(found);
    ::close(caller);
}
