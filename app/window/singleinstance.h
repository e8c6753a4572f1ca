#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <map>

class QSocketNotifier;

// One window program per settings file: a second start with the same file brings the running
// window to the front and ends; a start with another settings file is a program of its own.
// The running program listens on a socket in the user's runtime directory named after the
// settings file. Plain POSIX sockets under Qt Core's notifiers: Qt Network would cost every
// start a dozen more libraries for this one line.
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
    void Accept();
    void Read(int caller);
    void Close(int caller);

    QString m_path;
    int m_server = -1;
    QSocketNotifier* m_pAccepting = nullptr;
    // Each caller's socket, its notifier and what it has written so far.
    struct Caller {
        QSocketNotifier* notifier;
        QByteArray line;
    };
    std::map<int, Caller> m_callers;
    std::function<void()> m_raise;
};
