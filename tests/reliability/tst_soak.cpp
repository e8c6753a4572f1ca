#include "reliabilitytest.h"

#include "display/tidepicture.h"
#include "platform/gdi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>

#include <malloc.h>

using namespace reliabilitytest;

namespace
{

// A week of the view's timer, one paint a tick.
constexpr int kTicks = 7 * 24 * 60;
// Ticks before the memory baseline is taken, so that fonts, glyphs and the backing store are
// all in place by then.
constexpr int kWarmUpTicks = 600;
// Every hour of ticks the frame is minimised for this many, then restored.
constexpr int kTicksPerHour = 60;
constexpr int kMinimisedTicks = 5;
// Allocator noise; one leaked icon per minimised tick alone would be some 30 MiB a week.
constexpr qint64 kMemorySlackKiB = 2 * 1024;
// The heap in use is sharper than resident memory: this much is some 26 bytes a tick.
constexpr qint64 kHeapSlackKiB = 256;

// AddressSanitizer keeps freed memory in quarantine and its heap out of malloc's books, so in
// that build these figures say nothing; LeakSanitizer watches for leaks there instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryFiguresTell = false;
#else
constexpr bool kMemoryFiguresTell = true;
#endif

// 2024-06-03 00:00:00 UTC, a Monday.
constexpr std::int64_t kStart = 1717372800;

// Resident memory of this process, in KiB; -1 when /proc cannot tell.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    static const QRegularExpression line(QStringLiteral("^VmRSS:\\s*(\\d+) kB$"),
                                         QRegularExpression::MultilineOption);
    const auto match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// Bytes the allocator has handed out and not yet had back, in KiB.
qint64 heapInUseKiB()
{
    return qint64(mallinfo2().uordblks / 1024);
}

// What a desktop does with a window's new icon: it takes every size the icon offers.
void showIconOnDesktop(const QIcon& icon)
{
    for (const QSize& size : icon.availableSizes()) {
        QPixmap shown = icon.pixmap(size);
        Q_UNUSED(shown);
    }
}

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aWeekOfTicks();

private:
    QTemporaryDir m_config;
    const ZoneGuard m_zone{"UTC"};
};

void TestSoak::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

void TestSoak::cleanupTestCase()
{
    theApp.ExitInstance();
}

void TestSoak::aWeekOfTicks()
{
    FakeClock fakeClock(kStart);
    const int baseline = LiveGdiObjectCount();
    theApp.InitInstance();
    CMainFrame* frame = theApp.m_pMainWnd;
    QVERIFY(frame);
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    CEbbmarkView* view = frame->GetActiveView();
    PaintCounter paints;
    view->installEventFilter(&paints);

    QElapsedTimer elapsed;
    elapsed.start();
    qint64 warmKiB = -1;
    qint64 warmHeapKiB = 0;
    qsizetype warmWidgets = 0;
    qsizetype warmChildren = 0;
    qint64 lastIconKey = 0;
    for (int tickNo = 0; tickNo < kTicks; ++tickNo) {
        if (tickNo == kWarmUpTicks) {
            warmKiB = residentKiB();
            warmHeapKiB = heapInUseKiB();
            warmWidgets = QApplication::allWidgets().size();
            warmChildren = frame->findChildren<QObject*>().size();
        }
        if (tickNo % kTicksPerHour == 0) {
            frame->showMinimized();
            showIconOnDesktop(frame->windowIcon());
        } else if (tickNo % kTicksPerHour == kMinimisedTicks) {
            frame->showNormal();
        }

        fakeClock.Advance(kTickSeconds);
        const int paintsBefore = paints.paints;
        TimerTick(view);
        if (paints.paints != paintsBefore + 1) {
            QFAIL(qPrintable(QStringLiteral("tick %1 painted %2 times")
                                 .arg(tickNo)
                                 .arg(paints.paints - paintsBefore)));
        }
        if (LiveGdiObjectCount() != baseline) {
            QFAIL(qPrintable(QStringLiteral("tick %1 left %2 pens and brushes, not %3")
                                 .arg(tickNo)
                                 .arg(LiveGdiObjectCount())
                                 .arg(baseline)));
        }
        if (frame->isMinimized()) {
            // The icon is drawn afresh at every tick while minimised, at every size once.
            const QIcon icon = frame->windowIcon();
            if (icon.cacheKey() == lastIconKey || icon.availableSizes().size() != 9) {
                QFAIL(qPrintable(
                    QStringLiteral("tick %1 kept an old icon or added sizes").arg(tickNo)));
            }
            lastIconKey = icon.cacheKey();
            if (tickNo == kWarmUpTicks) {
                QCOMPARE(
                    icon.pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                    RenderMinimisedPicture(theTideClock, QSize(32, 32)));
            }
            showIconOnDesktop(icon);
        }
    }
    const qint64 endKiB = residentKiB();
    const qint64 endHeapKiB = heapInUseKiB();
    qInfo("%d ticks in %lld ms; resident memory %lld KiB after warm-up, %lld KiB at the end; "
          "heap in use %lld KiB, then %lld KiB",
          kTicks, elapsed.elapsed(), warmKiB, endKiB, warmHeapKiB, endHeapKiB);

    QCOMPARE(theTideClock.m_timeTarget.GetTime(), kStart + kTicks * kTickSeconds);
    QVERIFY(warmKiB > 0 && endKiB > 0);
    if (kMemoryFiguresTell) {
        QVERIFY2(endKiB - warmKiB <= kMemorySlackKiB,
                 qPrintable(QStringLiteral("grew by %1 KiB").arg(endKiB - warmKiB)));
        QVERIFY2(endHeapKiB - warmHeapKiB <= kHeapSlackKiB,
                 qPrintable(QStringLiteral("heap grew by %1 KiB").arg(endHeapKiB - warmHeapKiB)));
    }
    QCOMPARE(QApplication::allWidgets().size(), warmWidgets);
    QCOMPARE(frame->findChildren<QObject*>().size(), warmChildren);
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
