#include "support/commandrun.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{

const QString kSanFrancisco = QStringLiteral("San Francisco, San Francisco Bay, California");
const QByteArray kSettings = "[Ondavel]\nLocation=Deep Run\nDate=12/12/92\nTime=12:21\nAMPM=1\n";

QStringList atNoon(QStringList arguments)
{
    return arguments << "--date"
                     << "12/21/2026"
                     << "--time"
                     << "12:00"
                     << "--ampm"
                     << "PM";
}

} // namespace

// --plot and --table --csv run as scripts run them, without a display.
class TestTidePlot : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void plotWritesAPictureOfTheAskedSize_data();
    void plotWritesAPictureOfTheAskedSize();
    void refusals_data();
    void refusals();
    void csvTableOfTheStationsDays();
    void csvTableOfTheSimpleModel();

private:
    CommandRun run(const QStringList& arguments, bool picture = false) const
    {
        return runCommand(QStringLiteral(EBBMARK_EXECUTABLE), arguments, m_config->path(),
                          m_runtime.path(), QStringLiteral("Europe/Paris"), picture);
    }
    QString file(const QString& name) const { return m_config->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_config;
    QTemporaryDir m_runtime;
};

void TestTidePlot::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    QFile settings(file("ebbmark.INI"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(kSettings);
}

void TestTidePlot::plotWritesAPictureOfTheAskedSize_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QSize>("size");
    QTest::newRow("station, default size")
        << QStringList{"--station", kSanFrancisco} << QSize(1000, 400);
    QTest::newRow("station, a week, asked size")
        << QStringList{"--station", kSanFrancisco, "--days", "7", "--size", "640x300"}
        << QSize(640, 300);
    QTest::newRow("simple model, three days")
        << QStringList{"--days", "3", "--size", "1200x500"} << QSize(1200, 500);
    QTest::newRow("too small to draw the chart in")
        << QStringList{"--size", "20x10"} << QSize(20, 10);
}

void TestTidePlot::plotWritesAPictureOfTheAskedSize()
{
    QFETCH(QStringList, options);
    QFETCH(QSize, size);
    const CommandRun result = run(atNoon(QStringList{"--plot", file("tide.png")} + options), true);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    QImage picture;
    QVERIFY(picture.load(file("tide.png"), "PNG"));
    QCOMPARE(picture.size(), size);
    if (size.width() >= 640) {
        // Not one blank colour: the curve and its texts are on it.
        QVERIFY(picture.pixel(0, 0) != picture.pixel(size.width() / 2, size.height() * 3 / 4) ||
                picture.pixel(size.width() / 3, size.height() / 2) != picture.pixel(0, 0));
    }
}

void TestTidePlot::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("eight days") << QStringList{"--plot", "x.png", "--days", "8"}
                                << "--days must be a whole number from 1 to 7, not '8'";
    QTest::newRow("bad size") << QStringList{"--plot", "x.png", "--size", "0x300"} << "--size";
    QTest::newRow("csv with print")
        << QStringList{"--print", "--csv"} << "--csv goes only with --table";
    QTest::newRow("csv with json")
        << QStringList{"--table", "--csv", "--json"} << "--csv and --json cannot be used together";
    QTest::newRow("plot and render")
        << QStringList{"--plot", "x.png", "--render", "y.png"} << "cannot be used together";
    QTest::newRow("icon with plot")
        << QStringList{"--plot", "x.png", "--icon"} << "--icon goes only with --render";
}

void TestTidePlot::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const CommandRun result = run(arguments, true);
    QCOMPARE(result.status, 2);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QVERIFY(!QFileInfo::exists(file("x.png")));
}

void TestTidePlot::csvTableOfTheStationsDays()
{
    // The station's own days and times, whatever the user's zone, from the moment's midnight.
    const CommandRun result =
        run(atNoon({"--table", "--csv", "--days", "2", "--station", kSanFrancisco}));
    QCOMPARE(result.status, 0);
    const QStringList lines = result.out.split("\r\n");
    QCOMPARE(lines.first(), QString("Day,Time,Tide,Height,UTC offset"));
    QCOMPARE(lines.last(), QString());
    QCOMPARE(lines[1], QString("Mon 12-21-2026,1:48 AM,Low,0.87 m,-08:00"));
    QVERIFY(lines[lines.size() - 2].startsWith("Tue 12-22-2026,"));
    QVERIFY(!result.out.contains(QRegularExpression("[^\r]\n")));
}

void TestTidePlot::csvTableOfTheSimpleModel()
{
    const CommandRun result = run(atNoon({"--table", "--csv", "--days", "1"}));
    QCOMPARE(result.status, 0);
    const QStringList lines = result.out.split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QString("Day,Time,Tide,Level,UTC offset"));
    QCOMPARE(lines.size(), 5);
    for (const QString& line : lines.mid(1)) {
        QVERIFY2(line.contains(QRegularExpression(",(High,1|Low,0),[-+]\\d\\d:\\d\\d$")),
                 qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(TestTidePlot)
#include "tst_tideplot.moc"
