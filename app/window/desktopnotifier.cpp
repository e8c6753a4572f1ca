#include "app/window/desktopnotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace
{

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// Clicking the notification itself invokes the action of this key.
const QString kDefaultAction = QStringLiteral("default");
// The expiry that never expires.
constexpr qint32 kUntilDismissed = 0;

} // namespace

DesktopNotifier::DesktopNotifier(Fallback fallback, QObject* parent)
    : QObject(parent), m_fallback(std::move(fallback))
{
}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::Notify(const QString& summary, const QString& body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (m_fallback) {
            m_fallback(summary, body);
        }
        return;
    }
    if (!m_listening) {
        bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                    SLOT(OnActionInvoked(uint, QString)));
        bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                    SLOT(OnNotificationClosed(uint, uint)));
        m_listening = true;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // A reminder stays until the user dismisses it: servers that time notifications out
    // (Plasma, dunst, mako, xfce4-notifyd) keep it for an expiry of 0; GNOME Shell, which
    // ignores the expiry, keeps it in its list for the resident hint, also after its action.
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QStringLiteral("org.ebbmark.Ebbmark")},
        {QStringLiteral("category"), QStringLiteral("x-ebbmark.tide")},
        {QStringLiteral("resident"), true}};
    call << QStringLiteral("EBBMARK") << m_shownId << QStringLiteral("org.ebbmark.Ebbmark")
         << summary << body << QStringList{kDefaultAction, QStringLiteral("Show the clock")}
         << hints << kUntilDismissed;
    // Asynchronous: a service that hangs never holds up the window. A service that is not
    // running but can be started is started by the bus; one that is not there answers with
    // an error at once.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, summary, body](QDBusPendingCallWatcher* finished) {
                OnReply(finished, summary, body);
            });
}

void DesktopNotifier::OnReply(QDBusPendingCallWatcher* watcher, const QString& summary,
                              const QString& body)
{
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError()) {
        if (m_fallback) {
            m_fallback(summary, body);
        }
        return;
    }
    m_shownId = reply.value();
}

void DesktopNotifier::OnActionInvoked(uint id, const QString& action)
{
    // Other programs' notifications come from the same service.
    if (id != 0 && id == m_shownId && !action.isEmpty()) {
        emit windowWanted();
    }
}

void DesktopNotifier::OnNotificationClosed(uint id, uint)
{
    if (id == m_shownId) {
        m_shownId = 0;
    }
}
