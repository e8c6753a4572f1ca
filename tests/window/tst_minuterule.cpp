#include "app/cli/tidedayschart.h"
#include "app/core/alertsettings.h"
#include "app/core/reminders.h"
#include "app/core/stationsource.h"
#include "app/core/tidedays.h"
#include "app/core/tideevents.h"
#include "app/dialogs/stationdialog.h"
#include "app/window/mainframe.h"
#include "app/window/tidealerts.h"
#include "display/clocktexts.h"
#include "model/tideclock.h"
#include "support/commandrun.h"
#include "support/fakeclock.h"
#include "support/zoneguard.h"
#include "tides/harmonics.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cstdlib>
#include <optional>
#include <vector>

namespace
{

const QString kSanFrancisco = QStringLiteral("San Francisco, San Francisco Bay, California");
constexpr const char* kZone = "America/Los_Angeles";
constexpr int kMinutesPerDay = 24 * 60;

enum class Output {
    Print,
    Json,
    Table,
    TableJson,
    Csv,
    Calendar,
    StoredReference,
    Clock,
    ToolTip,
    TideWindowTable,
    TideWindowCurve,
    Preview,
    Reminder,
};

const tides::Catalogue& catalogue()
{
    static const tides::Catalogue harmonics;
    return harmonics;
}

tides::Station sanFrancisco()
{
    const tides::StationLookup lookup = catalogue().find(kSanFrancisco.toStdString());
    if (lookup.outcome != tides::StationLookup::Outcome::Found) {
        qFatal("no station %s", qPrintable(kSanFrancisco));
    }
    return catalogue().station(lookup.station);
}

// The first high water of 2026 whose instant falls on `second` seconds: in the past, as a
// stored reference must be.
CTime highAtSecond(const tides::Station& station, int second)
{
    const CTime from(
        QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone(kZone)).toSecsSinceEpoch());
    for (const tides::Extreme& extreme :
         station.extremes(ToInstant(from), ToInstant(from + CTimeSpan(365, 0, 0, 0)))) {
        const CTime time = ToCTime(extreme.time);
        if (extreme.high && time.GetTime() % 60 == second) {
            return time;
        }
    }
    qFatal("no high water at :%d", second);
}

QDateTime local(CTime time)
{
    return QDateTime::fromSecsSinceEpoch(time.GetTime(), QTimeZone(kZone));
}

int minuteOfDay(QTime time)
{
    return time.hour() * 60 + time.minute();
}

// "8:10 AM" and the like, wherever they stand in a text, as minutes of the day.
std::vector<int> clockTimesIn(const QString& text, const QString& before = {})
{
    static const QRegularExpression time(QStringLiteral(R"((\d{1,2}:\d\d [AP]M))"));
    std::vector<int> minutes;
    for (const QString& line : text.split(u'\n')) {
        if (!before.isEmpty() && !line.contains(before)) {
            continue;
        }
        auto matches = time.globalMatch(line);
        while (matches.hasNext()) {
            minutes.push_back(minuteOfDay(
                QTime::fromString(matches.next().captured(1), QStringLiteral("h:mm AP"))));
        }
    }
    return minutes;
}

int isoMinute(const QString& text)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    // Written to the minute: no seconds left over.
    if (time.time().second() != 0) {
        return -1;
    }
    return minuteOfDay(time.toTimeZone(QTimeZone(kZone)).time());
}

// The date, time and AM or PM of a moment as the command line takes them.
QStringList targetAt(CTime time)
{
    const QDateTime moment = local(time);
    const QString time12 = moment.toString(QStringLiteral("h:mm AP"));
    return {"--date", moment.toString(QStringLiteral("M/d/yyyy")),
            "--time", time12.section(u' ', 0, 0),
            "--ampm", time12.section(u' ', 1, 1)};
}

} // namespace

Q_DECLARE_METATYPE(Output)

// The minute rule over every output: one high water at San Francisco, whose instant falls on
// :30 or :29 seconds, goes through each view, file and message, and all give the same minute,
// the nearest (:30 goes up, :29 down). Each output is asked from two hours before the high (a
// reference from just after it), in the station's zone.
class TestMinuteRule : public QObject
{
    Q_OBJECT

private slots:
    void everyOutputGivesTheSameMinute_data();
    void everyOutputGivesTheSameMinute();

private:
    // The minutes of the day at which `output` shows high waters around `high`.
    std::vector<int> highsShown(Output output, CTime high);
    // A run that fails says why, and shows nothing.
    CommandRun run(const QStringList& arguments) const
    {
        CommandRun result =
            runCommand(QStringLiteral(EBBMARK_EXECUTABLE), arguments, m_config.path(),
                       m_runtime.path(), QString::fromLatin1(kZone));
        if (result.status != 0) {
            qWarning().noquote() << arguments.join(u' ') << "ended with" << result.status
                                 << result.err;
            result.out.clear();
        }
        return result;
    }

    const ZoneGuard m_zone{kZone};
    QTemporaryDir m_config;
    QTemporaryDir m_runtime;
};

void TestMinuteRule::everyOutputGivesTheSameMinute_data()
{
    QTest::addColumn<Output>("output");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("roundedBy"); // seconds from the instant to the minute shown
    const std::pair<const char*, Output> outputs[] = {
        {"--print", Output::Print},
        {"--json", Output::Json},
        {"--table", Output::Table},
        {"--table --json", Output::TableJson},
        {"--table --csv", Output::Csv},
        {"--ical", Output::Calendar},
        {"--set-high-tide --station", Output::StoredReference},
        {"clock", Output::Clock},
        {"status indicator's tooltip", Output::ToolTip},
        {"tide window's table", Output::TideWindowTable},
        {"tide window's curve", Output::TideWindowCurve},
        {"Station dialog's preview", Output::Preview},
        {"reminder", Output::Reminder},
    };
    for (const auto& [name, output] : outputs) {
        QTest::addRow("%s, high at :30", name) << output << 30 << 30;
        QTest::addRow("%s, high at :29", name) << output << 29 << -29;
    }
}

void TestMinuteRule::everyOutputGivesTheSameMinute()
{
    QFETCH(Output, output);
    QFETCH(int, second);
    QFETCH(int, roundedBy);
    const CTime high = highAtSecond(sanFrancisco(), second);
    const int expected = minuteOfDay(local(high + CTimeSpan(roundedBy)).time());

    const std::vector<int> shown = highsShown(output, high);
    QVERIFY(!shown.empty());
    // The one nearest the instant is this high water's.
    const int exact = minuteOfDay(local(high).time());
    const auto apart = [exact](int minute) {
        const int distance = std::abs(minute - exact);
        return std::min(distance, kMinutesPerDay - distance);
    };
    int nearest = shown.front();
    for (const int minute : shown) {
        if (apart(minute) < apart(nearest)) {
            nearest = minute;
        }
    }
    QCOMPARE(QTime(0, 0).addSecs(nearest * 60), QTime(0, 0).addSecs(expected * 60));
}

std::vector<int> TestMinuteRule::highsShown(Output output, CTime high)
{
    const CTime before = high + CTimeSpan(0, -2, 0, 0);
    const QStringList station{"--station", kSanFrancisco};
    switch (output) {
    case Output::Print:
        return clockTimesIn(run(station + QStringList{"--print"} + targetAt(before)).out,
                            QStringLiteral("High Tide:"));
    case Output::Json: {
        const QJsonObject tide =
            QJsonDocument::fromJson(
                run(station + QStringList{"--json"} + targetAt(before)).out.toUtf8())
                .object();
        return {isoMinute(tide.value("next_high").toString())};
    }
    case Output::Table:
        return clockTimesIn(
            run(station + QStringList{"--table", "--days", "1"} + targetAt(before)).out,
            QStringLiteral("High"));
    case Output::TableJson: {
        std::vector<int> minutes;
        const QJsonArray events =
            QJsonDocument::fromJson(
                run(station + QStringList{"--table", "--json", "--days", "1"} + targetAt(before))
                    .out.toUtf8())
                .object()
                .value("events")
                .toArray();
        for (const QJsonValue& event : events) {
            if (event.toObject().value("type").toString() == "high") {
                minutes.push_back(isoMinute(event.toObject().value("time").toString()));
            }
        }
        return minutes;
    }
    case Output::Csv:
        return clockTimesIn(
            run(station + QStringList{"--table", "--csv", "--days", "2"} + targetAt(before)).out,
            QStringLiteral(",High,"));
    case Output::Calendar: {
        const QString path = m_config.filePath(QStringLiteral("tides.ics"));
        run(station + QStringList{"--ical", path, "--days", "1"} + targetAt(before));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        std::vector<int> minutes;
        static const QRegularExpression start(QStringLiteral(R"(^DTSTART:(\d{8}T\d{6}Z)\r?$)"),
                                              QRegularExpression::MultilineOption);
        const QString text = QString::fromUtf8(file.readAll());
        auto matches = start.globalMatch(text);
        while (matches.hasNext()) {
            const QString stamp = matches.next().captured(1);
            const qsizetype end = text.indexOf(QStringLiteral("END:VEVENT"), text.indexOf(stamp));
            if (text.mid(text.indexOf(stamp), end - text.indexOf(stamp)).contains("High water")) {
                QDateTime time = QDateTime::fromString(stamp, QStringLiteral("yyyyMMddTHHmmssZ"));
                time.setTimeZone(QTimeZone::utc());
                minutes.push_back(isoMinute(time.toString(Qt::ISODate)));
            }
        }
        return minutes;
    }
    case Output::StoredReference: {
        QFile file(m_config.filePath(QStringLiteral("ebbmark.INI")));
        file.remove();
        run(QStringList{"--set-high-tide"} + station + targetAt(high + CTimeSpan(0, 0, 5, 0)));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QString settings = QString::fromUtf8(file.readAll());
        static const QRegularExpression stored(QStringLiteral(R"(Time=(\d+:\d\d)\nAMPM=([01]))"));
        const QRegularExpressionMatch match = stored.match(settings);
        if (!match.hasMatch()) {
            return {};
        }
        return clockTimesIn(match.captured(1) + (match.captured(2) == "1" ? " PM" : " AM"));
    }
    case Output::Clock:
    case Output::ToolTip: {
        StationTideSource source(sanFrancisco());
        CTideClock clock;
        clock.m_strPlace = "San Francisco";
        clock.m_pSource = &source;
        clock.m_bUseNow = FALSE;
        clock.m_timeTarget = before;
        clock.Update();
        clock.m_pSource = nullptr;
        return output == Output::Clock
                   ? clockTimesIn(QString::fromStdString(ClockTexts(clock)[kHighTideTime].text))
                   : clockTimesIn(CMainFrame::TideSummary(clock), QStringLiteral("High Tide:"));
    }
    case Output::TideWindowTable:
    case Output::TideWindowCurve: {
        const tides::Station station = sanFrancisco();
        const TideDays days =
            ComputeTideDays(CTideClock(), &station, local(before).date(), 2, HeightUnits::Metres);
        std::vector<int> minutes;
        if (output == Output::TideWindowTable) {
            for (const TideTableRow& row : TideTableRows(days)) {
                if (row.kind == "High") {
                    const std::vector<int> times = clockTimesIn(row.time);
                    minutes.insert(minutes.end(), times.begin(), times.end());
                }
            }
        } else {
            for (const TideChart::Mark& mark : MakeTideChart(days, std::nullopt, {}).marks) {
                if (mark.high) {
                    const std::vector<int> times = clockTimesIn(mark.time);
                    minutes.insert(minutes.end(), times.begin(), times.end());
                }
            }
        }
        return minutes;
    }
    case Output::Preview: {
        const FakeClock clock(before);
        const StationDialog dialog(catalogue(), kSanFrancisco.toStdString(), HeightUnits::Metres);
        return clockTimesIn(dialog.previewText(), QStringLiteral("Next high water:"));
    }
    case Output::Reminder: {
        AlertSettings settings;
        settings.beforeHigh = true;
        settings.minutes = 30;
        const std::optional<::Reminder> reminder = NextReminder(
            TideEvents(sanFrancisco(), before, before + ReminderLookAhead()), settings, before, {});
        if (!reminder) {
            return {};
        }
        return clockTimesIn(ReminderSummary(*reminder, QStringLiteral("San Francisco")));
    }
    }
    return {};
}

QTEST_MAIN(TestMinuteRule)
#include "tst_minuterule.moc"
