#include "app/window/singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <utility>

namespace
{

constexpr int kAnswerMs = 2000;
constexpr char kRaise[] = "raise\n";

} // namespace

CSingleInstance::CSingleInstance(const QString& settingsPath, QObject* parent)
    : QObject(parent), m_path(SocketPath(settingsPath))
{
}

CSingleInstance::~CSingleInstance() = default;

QString CSingleInstance::SocketPath(const QString& settingsPath)
{
    // The same file reached by another spelling of its path is the same program.
    const QFileInfo file(settingsPath);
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
    QLocalSocket socket;
    socket.connectToServer(m_path, QIODevice::WriteOnly);
    if (!socket.waitForConnected(kAnswerMs)) {
        return false;
    }
    socket.write(kRaise);
    socket.waitForBytesWritten(kAnswerMs);
    socket.disconnectFromServer();
    return true;
}

bool CSingleInstance::Listen(std::function<void()> raise)
{
    m_raise = std::move(raise);
    m_pServer = new QLocalServer(this);
    // The runtime directory is the user's own; the socket is too.
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_pServer->listen(m_path)) {
        // A socket left by a program that ended without closing it: nobody answered on it.
        if (m_pServer->serverError() != QAbstractSocket::AddressInUseError ||
            !QLocalServer::removeServer(m_path) || !m_pServer->listen(m_path)) {
            return false;
        }
    }
    connect(m_pServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* caller = m_pServer->nextPendingConnection()) {
            connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
            const auto answer = [this, caller] {
                if (caller->canReadLine() && caller->readLine() == kRaise && m_raise) {
                    m_raise();
                }
            };
            connect(caller, &QLocalSocket::readyRead, this, answer);
            answer();
        }
    });
    return true;
}
