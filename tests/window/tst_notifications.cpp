// Runs on a private session bus of its own (dbus-run-session), where it plays the desktop's
// notification service itself, on a second connection, as a separate program would.

#include "app/window/desktopnotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

namespace
{

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

struct Shown {
    QString app;
    uint replaces = 0;
    QString summary;
    QString body;
    QStringList actions;
    QString desktopEntry;
    bool resident = false;
    int timeout = -1;
};

class FakeNotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QList<Shown> shown;
    bool refuse = false;

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout)
    {
        Q_UNUSED(icon);
        qInfo("fake notification server: Notify(%s, %u, %s, %s, [%s])", qPrintable(app), replaces,
              qPrintable(summary), qPrintable(body), qPrintable(actions.join(u',')));
        if (refuse) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("do not disturb"));
            return 0;
        }
        shown.append({app, replaces, summary, body, actions,
                      hints.value(QStringLiteral("desktop-entry")).toString(),
                      hints.value(QStringLiteral("resident")).toBool(), timeout});
        return static_cast<uint>(shown.size()) + 40;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    void CloseNotification(uint) {}

signals:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);
};

} // namespace

class TestNotifications : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutServiceTheFallbackShows();
    void shownWithAnActionThatOpensTheWindow();
    void refusedShowsTheFallback();

private:
    FakeNotificationServer m_server;
    QDBusConnection m_serverBus{QString()};
};

void TestNotifications::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    m_serverBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-server"));
    QVERIFY(m_serverBus.isConnected());
    QVERIFY(m_serverBus.registerObject(
        kPath, &m_server, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
}

void TestNotifications::withoutServiceTheFallbackShows()
{
    QStringList fallback;
    DesktopNotifier notifier(
        [&](const QString& summary, const QString& body) { fallback << summary << body; });
    notifier.Notify(QStringLiteral("DEEP RUN: high water at 3:15 PM"),
                    QStringLiteral("In 30 minutes."));
    QTRY_COMPARE(fallback, QStringList({"DEEP RUN: high water at 3:15 PM", "In 30 minutes."}));
    QVERIFY(m_server.shown.isEmpty());
}

void TestNotifications::shownWithAnActionThatOpensTheWindow()
{
    QVERIFY(m_serverBus.registerService(kService));
    int fallbacks = 0;
    DesktopNotifier notifier([&](const QString&, const QString&) { ++fallbacks; });
    QSignalSpy wanted(&notifier, &DesktopNotifier::windowWanted);
    notifier.Notify(QStringLiteral("DEEP RUN: high water at 3:15 PM"),
                    QStringLiteral("In 30 minutes, 2.31 m."));
    QTRY_COMPARE(m_server.shown.size(), 1);
    const Shown& first = m_server.shown[0];
    QCOMPARE(first.app, QStringLiteral("EBBMARK"));
    QCOMPARE(first.replaces, 0u);
    QCOMPARE(first.summary, QStringLiteral("DEEP RUN: high water at 3:15 PM"));
    QCOMPARE(first.body, QStringLiteral("In 30 minutes, 2.31 m."));
    QCOMPARE(first.actions, QStringList({"default", "Show the clock"}));
    QCOMPARE(first.desktopEntry, QStringLiteral("org.ebbmark.Ebbmark"));
    // Until dismissed: no expiry, and kept by servers that ignore the expiry.
    QCOMPARE(first.timeout, 0);
    QVERIFY(first.resident);

    // Another program's notification chosen: not ours.
    emit m_server.ActionInvoked(7, QStringLiteral("default"));
    // Ours: the window is wanted.
    emit m_server.ActionInvoked(41, QStringLiteral("default"));
    QTRY_COMPARE(wanted.count(), 1);
    QTest::qWait(100);
    QCOMPARE(wanted.count(), 1);

    // The next reminder replaces this one while it is on show; once it is closed, no longer.
    notifier.Notify(QStringLiteral("DEEP RUN: low water at 9:27 PM"),
                    QStringLiteral("In 30 minutes."));
    QTRY_COMPARE(m_server.shown.size(), 2);
    QCOMPARE(m_server.shown[1].replaces, 41u);
    emit m_server.NotificationClosed(42, 2);
    QTest::qWait(100);
    notifier.Notify(QStringLiteral("DEEP RUN: high water at 3:40 AM"),
                    QStringLiteral("In 30 minutes."));
    QTRY_COMPARE(m_server.shown.size(), 3);
    QCOMPARE(m_server.shown[2].replaces, 0u);
    QCOMPARE(fallbacks, 0);
}

void TestNotifications::refusedShowsTheFallback()
{
    m_server.refuse = true;
    QStringList fallback;
    DesktopNotifier notifier([&](const QString& summary, const QString&) { fallback << summary; });
    notifier.Notify(QStringLiteral("DEEP RUN: high water at 3:15 PM"),
                    QStringLiteral("In 30 minutes."));
    QTRY_COMPARE(fallback, QStringList({"DEEP RUN: high water at 3:15 PM"}));
    m_server.refuse = false;
}

QTEST_GUILESS_MAIN(TestNotifications)
#include "tst_notifications.moc"
