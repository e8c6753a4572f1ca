/*
 * Lets two starts with one settings file find each other through a Unix socket whose name both
 * derive from the file's path. The later start connects and sends one line; in the running program
 * the event loop's notifiers lead from Accept() to Read(), which gathers the line in m_callers and
 * calls m_raise. RaiseRunning() has to be tried before Listen(), because Listen() removes a socket
 * file that is in its way.
 */
#include "app/window/singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace
{

constexpr int kAnswerSeconds = 2;
constexpr char kRaise[] = "raise\n";
constexpr qsizetype kLongestLine = 64;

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

} // namespace

CSingleInstance::CSingleInstance(const QString& settingsPath, QObject* parent)
    : QObject(parent), m_path(SocketPath(settingsPath))
{
}

CSingleInstance::~CSingleInstance()
{
    while (!m_callers.empty()) {
        Close(m_callers.begin()->first);
    }
    // Only a successful Listen() leaves m_server set, so an instance that merely raised the
    // running program does not unlink that program's socket.
    if (m_server >= 0) {
        ::close(m_server);
        ::unlink(QFile::encodeName(m_path).constData());
    }
}

QString CSingleInstance::SocketPath(const QString& settingsPath)
{
    // The same file reached by another spelling of its path is the same program.
    const QFileInfo file(settingsPath);
    // Empty when the directory does not exist; the absolute path then serves. Only the directory
    // is resolved, so the settings file itself need not exist.
    const QString canonicalDir = QFileInfo(file.absolutePath()).canonicalFilePath();
    const QString key =
        (canonicalDir.isEmpty() ? file.absolutePath() : canonicalDir) + u'/' + file.fileName();
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(QStringLiteral("ebbmark-%1.socket").arg(QString::fromLatin1(hash)));
}

bool CSingleInstance::RaiseRunning() const
{
    const std::optional<sockaddr_un> address = addressOf(m_path);
    const int socket = address ? streamSocket() : -1;
    if (socket < 0) {
        return false;
    }
    // A program that has stopped answering is not waited for long.
    const timeval patience{kAnswerSeconds, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    bool raised = false;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
        // The terminating zero is not sent: sizeof kRaise is 7, and 6 bytes go out. MSG_NOSIGNAL
        // turns a closed peer into an error instead of a SIGPIPE.
        raised = ::send(socket, kRaise, sizeof kRaise - 1, MSG_NOSIGNAL) ==
                 static_cast<ssize_t>(sizeof kRaise - 1);
    }
    ::close(socket);
    return raised;
}

bool CSingleInstance::Listen(std::function<void()> raise)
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
    // The order below matters: connections are refused until listen(), so nobody can connect
    // before chmod() has narrowed the permissions.
    const QByteArray path = QFile::encodeName(m_path);
    // A socket left by a program that ended without closing it: nobody answered on it.
    bool listening = bound() || (errno == EADDRINUSE && ::unlink(path.constData()) == 0 && bound());
    // The runtime directory is the user's own; the socket is too.
    listening = listening && ::chmod(path.constData(), S_IRUSR | S_IWUSR) == 0 &&
                ::listen(m_server, SOMAXCONN) == 0;
    if (!listening) {
        ::close(m_server);
        m_server = -1;
        return false;
    }
    m_pAccepting = new QSocketNotifier(m_server, QSocketNotifier::Read, this);
    connect(m_pAccepting, &QSocketNotifier::activated, this, &CSingleInstance::Accept);
    return true;
}

void CSingleInstance::Accept()
{
    for (;;) {
        // The listening socket does not block, so the loop ends with an error once the queue is
        // empty. The caller's socket does not inherit that and gets its own flag.
        const int caller = ::accept4(m_server, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (caller < 0) {
            return;
        }
        auto* notifier = new QSocketNotifier(caller, QSocketNotifier::Read, this);
        m_callers[caller] = Caller{notifier, {}};
        connect(notifier, &QSocketNotifier::activated, this, [this, caller] { Read(caller); });
    }
}

void CSingleInstance::Read(int caller)
{
    char bytes[kLongestLine];
    const ssize_t size = ::recv(caller, bytes, sizeof bytes, 0);
    if (size < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    // A line may come in pieces, "rai" and then "se\n"; they are joined here until one of the
    // conditions below ends the exchange.
    QByteArray& line = m_callers[caller].line;
    if (size > 0) {
        line.append(bytes, size);
    }
    const bool whole = line.contains('\n');
    // One line is all a caller says; anything longer or cut short is not ours.
    if (whole || size <= 0 || line.size() > kLongestLine) {
        // Compared before Close(), which destroys the entry `line` refers to. The whole text must
        // match: "raise\nraise\n" raises nothing.
        const bool raising = line == kRaise;
        Close(caller);
        if (raising && m_raise) {
            m_raise();
        }
    }
}

void CSingleInstance::Close(int caller)
{
    const auto found = m_callers.find(caller);
    if (found == m_callers.end()) {
        return;
    }
    // Its notifier may be the one whose signal is being handled.
    found->second.notifier->setEnabled(false);
    found->second.notifier->deleteLater();
    m_callers.erase(found);
    ::close(caller);
}
