#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

// One window program per settings file: a second start with the same file brings the running
// window to the front and ends; a start with another settings file is a program of its own.
// The running program listens on a socket in the user's runtime directory named after the
// settings file.
class CSingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit CSingleInstance(const QString& settingsPath, QObject* parent = nullptr);
    ~CSingleInstance() override;

    // The socket of the window program that uses `settingsPath`.
    static QString SocketPath(const QString& settingsPath);

    // True when a running program with the same settings file was asked to come to the front.
    bool RaiseRunning() const;
    // From now on each later start calls `raise`. False when the socket cannot be had (then
    // later starts open windows of their own).
    bool Listen(std::function<void()> raise);

private:
    QString m_path;
    QLocalServer* m_pServer = nullptr;
    std::function<void()> m_raise;
};
