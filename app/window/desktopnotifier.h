#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QDBusPendingCallWatcher;

// Shows a notification through the desktop's notification service (org.freedesktop.
// Notifications on the session bus) with an action that asks for the window. Without the
// service, or when it refuses, the fallback shows the texts (or nothing), and no error.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    using Fallback = std::function<void(const QString& summary, const QString& body)>;

    explicit DesktopNotifier(Fallback fallback, QObject* parent = nullptr);
    ~DesktopNotifier() override;

    void Notify(const QString& summary, const QString& body);

signals:
    // The user chose the notification's action or clicked the notification.
    void windowWanted();

private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnNotificationClosed(uint id, uint reason);

private:
    void OnReply(QDBusPendingCallWatcher* watcher, const QString& summary, const QString& body);

    Fallback m_fallback;
    bool m_listening = false;
    uint m_shownId = 0; // the service's id of the notification on show, 0 for none
};
