#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <sys/types.h>

class QSocketNotifier;
class QTimer;

// One window program per settings file: a second start with the same file brings the running
// window to the front and ends; a start with another settings file is a program of its own.
// The running program listens on a socket named after the settings file, in a folder only the
// user can reach: the user's runtime directory, or without one a folder of the program's own
// in the user's cache. A start believes only an answer of the user's own program: another
// user's socket, a window that has stopped or one that does not answer within a second is
// said on standard error, and the start opens a window of its own. Plain POSIX sockets under
// Qt Core's notifiers: Qt Network would cost every start a dozen more libraries for this.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString& settingsPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket of the window program that uses `settingsPath`; empty when there is no
    // folder of the user's own to hold it.
    static QString SocketPath(const QString& settingsPath);

    // True when a running program with the same settings file answered that it came to the
    // front.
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
    // The socket file made, removed at the end only while it is still this one.
    dev_t m_device = 0;
    ino_t m_inode = 0;
    QSocketNotifier* m_accepting = nullptr;
    // Each caller's socket, its notifier, the timer that drops it when idle and what it has
    // written so far.
    struct Caller {
        QSocketNotifier* notifier;
        QTimer* idle;
        QByteArray line;
    };
    std::map<int, Caller> m_callers;
    std::function<void()> m_raise;
};
