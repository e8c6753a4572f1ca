#include "app/import/stationimport.h"
#include "tides/harmonics.h"
#include "tides/texts.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <complex>
#include <cstring>
#include <deque>
#include <numbers>
#include <set>
#include <string_view>
#include <type_traits>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace
{

constexpr double kRadiansPerDegree = std::numbers::pi / 180;
// NOAA's stations carry the agency name Debian's file gives them, so a program reading both
// files can tell they are the same station.
const QString kNoaaContext = QStringLiteral("NOS");

// Whether the database's name of a source is NOAA's.
bool isNoaa(const QString& sourceName)
{
    return sourceName.contains(QStringLiteral("National Oceanic"));
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString datumName(const QString& abbreviation)
{
    static const std::map<QString, QString> kNames = {
        {QStringLiteral("MLLW"), QStringLiteral("Mean Lower Low Water")},
        {QStringLiteral("LAT"), QStringLiteral("Lowest Astronomical Tide")},
        {QStringLiteral("MSL"), QStringLiteral("Mean Sea Level")},
        {QStringLiteral("MLWS"), QStringLiteral("Mean Low Water Springs")},
        {QStringLiteral("MLW"), QStringLiteral("Mean Low Water")},
        {QStringLiteral("LLWLT"), QStringLiteral("Lower Low Water, Large Tide")},
        {QStringLiteral("NLLW"), QStringLiteral("Nearly Lowest Low Water")},
        {QStringLiteral("CD"), QStringLiteral("Chart Datum")},
        {QStringLiteral("STND"), QStringLiteral("Station Datum")},
    };
    const auto found = kNames.find(abbreviation);
    return found == kNames.end() ? abbreviation : found->second;
}

QString restrictionOf(const QString& licence)
{
    if (licence == u"public domain") {
        return QStringLiteral("Public domain");
    }
    if (licence == u"cc-by-4.0") {
        return QStringLiteral("CC BY 4.0");
    }
    if (licence == u"cc-by-nc-4.0") {
        return QStringLiteral("CC BY-NC 4.0, non-commercial");
    }
    return licence.left(static_cast<qsizetype>(tides::TcdLimits::kRestriction));
}

// A zone whose name fits the file: the zone itself, a zone of the system's zone files with
// the same rules, or, for a zone that keeps one offset from now on, the fixed zone of it.
std::optional<QString> fittingZone(const QString& zone, QString* remark)
{
    const qsizetype longest = static_cast<qsizetype>(tides::TcdLimits::kTimeZone) - 1;
    if (zone.size() <= longest) {
        return zone;
    }
    const QString zoneinfo = QStringLiteral("/usr/share/zoneinfo");
    QFile file(zoneinfo + u'/' + zone);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray rules = file.readAll();
        QDirIterator files(zoneinfo, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString name = path.mid(zoneinfo.size() + 1);
            if (name.size() > longest || QFileInfo(path).size() != rules.size()) {
                continue;
            }
            QFile other(path);
            if (other.open(QIODevice::ReadOnly) && other.readAll() == rules) {
                *remark = QStringLiteral("Times in the zone %1, which has the rules of %2: "
                                         "the file holds no zone name that long.")
                              .arg(name, zone);
                return name;
            }
        }
    }
    const QTimeZone rules(zone.toUtf8());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Qt may give a transition to the same offset (at the end of 32-bit time): no change.
    const QTimeZone::OffsetData next = rules.nextTransition(now);
    if (rules.isValid() &&
        (!next.atUtc.isValid() || next.offsetFromUtc == rules.offsetFromUtc(now))) {
        const int hours = rules.offsetFromUtc(now) / 3600;
        if (rules.offsetFromUtc(now) % 3600 == 0) {
            // Etc/GMT+3 is three hours behind UTC.
            const QString fixed = QStringLiteral("Etc/GMT") + (hours <= 0 ? u'+' : u'-') +
                                  QString::number(std::abs(hours));
            *remark = QStringLiteral("Times in %1, the offset %2 keeps from now on: the file "
                                     "holds no zone name that long.")
                          .arg(fixed, zone);
            return fixed;
        }
    }
    return std::nullopt;
}

// What is held of a station until it is placed in the file, as small as it goes, since every
// station's is held until all are named: its texts in one UTF-8 string, the names of its
// agency and licence shared with other stations'. The rest of its record waits in a RecordFile.
struct Source {
    std::string name; // in the file, once named
    std::string texts;
    std::array<std::uint32_t, 3> ends{}; // of its id, full name and source's id in texts
    const QString* agency = nullptr;     // the database's name of its source
    const QString* licence = nullptr;
    double score = 0;
    std::size_t record = 0; // its record, all but its name and its reference's place
    bool reference = true;
    bool current = false;

    // Its id, full name, source's id, and a subordinate's reference's id.
    void setTexts(const std::array<QString, 4>& parts)
    {
        texts.clear();
        for (std::size_t i = 0; i < parts.size(); ++i) {
            texts += parts[i].toStdString();
            if (i < ends.size()) {
                ends[i] = static_cast<std::uint32_t>(texts.size());
            }
        }
    }
    QString text(std::size_t part) const
    {
        const std::size_t begin = part == 0 ? 0 : ends[part - 1];
        const std::size_t end = part < ends.size() ? ends[part] : texts.size();
        return QString::fromUtf8(texts.data() + begin, static_cast<qsizetype>(end - begin));
    }
    QString id() const { return text(0); }
    QString fullName() const { return text(1); }
    QString sourceId() const { return text(2); }
    QString referenceId() const { return text(3); }
};

bool isCurrent(const QJsonObject& station)
{
    return station.value(u"kind").toString() == u"current";
}

// A current's name says so, as the harmonics files name theirs, and never takes a tide
// station's name at the same place.
QString fullName(const QJsonObject& station)
{
    QStringList parts;
    for (const char* key : {"name", "region", "country"}) {
        const QString part = station.value(QLatin1String(key)).toString().trimmed();
        if (!part.isEmpty()) {
            parts << part;
        }
    }
    if (isCurrent(station) && !parts.isEmpty()) {
        parts.front() += QStringLiteral(" Current");
    }
    return parts.join(QStringLiteral(", "));
}

// The short name of a station's source: "NOAA", "TICON-4", "Kartverket".
QString providerOf(const Source& source)
{
    if (isNoaa(*source.agency)) {
        return QStringLiteral("NOAA");
    }
    return source.agency->section(QStringLiteral(" / "), 0, 0).trimmed();
}

bool isGaugeAnalysis(const Source& source)
{
    return source.agency->startsWith(u"TICON");
}

// Which of several records of one place is shown first: an agency's own harmonic record, then
// one derived from it by offsets, then an analysis of gauge records; then the database's score.
int rankOf(const Source& source)
{
    if (isGaugeAnalysis(source)) {
        return 2;
    }
    return source.reference ? 0 : 1;
}

// What marks a record that shares its name with a better one: "gauge analysis, TICON-4",
// "offsets, NOAA", "NOAA station 9414806".
QString markOf(const Source& source)
{
    const QString provider = providerOf(source);
    if (isGaugeAnalysis(source)) {
        return QStringLiteral("gauge analysis, ") + provider;
    }
    if (!source.reference) {
        return QStringLiteral("offsets, ") + provider;
    }
    return QStringLiteral("%1 station %2").arg(provider, source.sourceId());
}

// Names every station once: a NOAA station the name `known` gives it, else the database's;
// a name several stations share goes to the best ranked, the others marked with their source.
void nameStations(std::vector<Source>& sources, const KnownNames& known)
{
    std::vector<std::size_t> order(sources.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (rankOf(sources[a]) != rankOf(sources[b])) {
            return rankOf(sources[a]) < rankOf(sources[b]);
        }
        return sources[a].score > sources[b].score;
    });
    std::set<QString> taken;
    const qsizetype longest = static_cast<qsizetype>(tides::TcdLimits::kName);
    const auto marked = [&](const QString& full, const QString& mark) {
        const QString suffix = QStringLiteral(" (%1)").arg(mark);
        return full.left(longest - suffix.size()) + suffix;
    };
    for (const std::size_t i : order) {
        QString full = sources[i].fullName();
        if (providerOf(sources[i]) == u"NOAA") {
            const auto name = known.find(sources[i].sourceId());
            if (name != known.end() && !taken.count(name->second.toLower())) {
                full = name->second;
            }
        }
        QString name = full.left(longest);
        if (taken.count(name.toLower())) {
            name = marked(full, markOf(sources[i]));
        }
        for (int copy = 2; taken.count(name.toLower()); ++copy) {
            name = marked(full, QStringLiteral("%1, %2").arg(markOf(sources[i])).arg(copy));
        }
        taken.insert(name.toLower());
        sources[i].name = utf8(name);
    }
}

QString notesOf(const QJsonObject& station, const StationImport& file, const QString& predictor,
                const QStringList& remarks)
{
    const QJsonObject source = station.value(u"source").toObject();
    const QJsonObject licence = station.value(u"license").toObject();
    QStringList lines;
    lines << QStringLiteral("Source: %1, station %2: %3")
                 .arg(source.value(u"name").toString(), source.value(u"id").toString(),
                      source.value(u"url").toString());
    QString licenceLine =
        QStringLiteral("Licence: %1: %2")
            .arg(licence.value(u"type").toString(), licence.value(u"url").toString());
    if (!licence.value(u"commercial_use").toBool(true)) {
        licenceLine += QStringLiteral(" (no commercial use)");
    }
    if (const QString notes = licence.value(u"notes").toString(); !notes.isEmpty()) {
        licenceLine += QStringLiteral(". ") + notes;
    }
    lines << licenceLine;
    if (const QString attribution = station.value(u"attribution").toString();
        !attribution.isEmpty()) {
        lines << QStringLiteral("Attribution: ") + attribution;
    }
    lines << QStringLiteral("Imported from %1 %2 (station %3), with the constituent tables of %4.")
                 .arg(file.database, file.version, station.value(u"id").toString(), predictor);
    lines << remarks;
    return lines.join(u'\n');
}

void leaveOut(ImportReport& report, const QString& id, const QString& fullName,
              const QString& reason)
{
    const QString shown = printable(reason);
    report.leftOut << QStringLiteral("%1 (%2): %3").arg(printable(id), printable(fullName), shown);
    ++report.leftOutCount[shown];
}

void leaveOut(ImportReport& report, const QJsonObject& station, const QString& reason)
{
    leaveOut(report, station.value(u"id").toString(), fullName(station), reason);
}

void leaveOut(ImportReport& report, const Source& source, const QString& reason)
{
    leaveOut(report, source.id(), source.fullName(), reason);
}

tides::ConstituentTable tableOf(const QJsonObject& constituent)
{
    tides::ConstituentTable table;
    table.name = utf8(constituent.value(u"name").toString());
    table.speed = constituent.value(u"speed").toDouble();
    for (const QJsonValue& year : constituent.value(u"equilibrium").toArray()) {
        table.equilibrium.push_back(static_cast<float>(year.toDouble()));
    }
    for (const QJsonValue& year : constituent.value(u"node_factor").toArray()) {
        table.nodeFactor.push_back(static_cast<float>(year.toDouble()));
    }
    return table;
}

// Minutes as the record holds them; beyond its range they stay beyond it, unwrapped.
int minutesOf(double minutes)
{
    const double beyond = tides::TcdLimits::kOffsetMinutes + 1;
    return static_cast<int>(std::clamp(std::round(minutes), -beyond, beyond));
}

// The distinct names of the file's tables, which hold only so many.
struct TableNames {
    std::set<std::string> zones;
    std::set<std::string> countries;
    std::set<std::string> datums;
    std::set<std::string> restrictions;

    bool take(const tides::StationRecord& record)
    {
        const auto fits = [](const std::set<std::string>& names, const std::string& name,
                             std::size_t most) { return names.count(name) || names.size() < most; };
        if (!fits(zones, record.timeZone, tides::TcdLimits::kTimeZones) ||
            !fits(countries, record.country, tides::TcdLimits::kCountries) ||
            !fits(datums, record.datum, tides::TcdLimits::kDatums) ||
            // libtcd's own table holds two.
            !fits(restrictions, record.restriction, tides::TcdLimits::kRestrictions - 2)) {
            return false;
        }
        zones.insert(record.timeZone);
        countries.insert(record.country);
        datums.insert(record.datum);
        restrictions.insert(record.restriction);
        return true;
    }
};

// A record's bytes in a RecordFile: its fields in the order eachField gives them, numbers as
// they are held, texts and constants after their count.
template <typename Number>
requires std::is_trivially_copyable_v<Number>
void put(std::string& bytes, Number number)
{
    bytes.append(reinterpret_cast<const char*>(&number), sizeof number);
}

void put(std::string& bytes, const std::string& text)
{
    put(bytes, static_cast<std::uint64_t>(text.size()));
    bytes += text;
}

void put(std::string& bytes, const std::vector<tides::TableConstant>& constants)
{
    put(bytes, static_cast<std::uint64_t>(constants.size()));
    for (const tides::TableConstant& constant : constants) {
        put(bytes, constant.table);
        put(bytes, constant.amplitude);
        put(bytes, constant.phase);
    }
}

struct RecordBytes {
    std::string_view bytes;
    bool whole = true;

    template <typename Number>
    requires std::is_trivially_copyable_v<Number>
    void get(Number& number)
    {
        whole = whole && bytes.size() >= sizeof number;
        if (whole) {
            std::memcpy(&number, bytes.data(), sizeof number);
            bytes.remove_prefix(sizeof number);
        }
    }

    void get(std::string& text)
    {
        std::uint64_t size = 0;
        get(size);
        whole = whole && bytes.size() >= size;
        if (whole) {
            text.assign(bytes.substr(0, size));
            bytes.remove_prefix(size);
        }
    }

    void get(std::vector<tides::TableConstant>& constants)
    {
        std::uint64_t size = 0;
        get(size);
        whole = whole && bytes.size() / sizeof(tides::TableConstant) >= size;
        for (std::uint64_t i = 0; whole && i < size; ++i) {
            tides::TableConstant constant;
            get(constant.table);
            get(constant.amplitude);
            get(constant.phase);
            constants.push_back(constant);
        }
    }
};

// Every field of a record, for writing it and reading it back alike.
template <typename Record, typename Field> void eachField(Record& record, const Field& field)
{
    field(record.name);
    field(record.latitude);
    field(record.longitude);
    field(record.timeZone);
    field(record.country);
    field(record.source);
    field(record.restriction);
    field(record.stationIdContext);
    field(record.stationId);
    field(record.notes);
    field(record.dateImported);
    field(record.datum);
    field(record.datumOffset);
    field(record.constants);
    field(record.tables);
    field(record.reference);
    field(record.highMinutes);
    field(record.lowMinutes);
    field(record.highMultiply);
    field(record.lowMultiply);
    field(record.highAdd);
    field(record.lowAdd);
    field(record.current);
    field(record.floodDirection);
    field(record.ebbDirection);
    field(record.slackBeforeFloodMinutes);
    field(record.slackBeforeEbbMinutes);
}

QString systemError(const QString& what)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

RecordFile::RecordFile(QString directory) : m_directory(std::move(directory)) {}

RecordFile::~RecordFile()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : m_directory(std::move(other.m_directory)),
      m_descriptor(std::exchange(other.m_descriptor, -1)), m_offsets(std::move(other.m_offsets)),
      m_end(std::exchange(other.m_end, 0)), m_why(std::move(other.m_why))
{
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept
{
    RecordFile moved(std::move(other));
    std::swap(m_directory, moved.m_directory);
    std::swap(m_descriptor, moved.m_descriptor);
    std::swap(m_offsets, moved.m_offsets);
    std::swap(m_end, moved.m_end);
    std::swap(m_why, moved.m_why);
    return *this;
}

bool RecordFile::append(const tides::StationRecord& record)
{
    if (m_descriptor < 0 && m_why.isEmpty()) {
        const QString directory = m_directory.isEmpty() ? QDir::tempPath() : m_directory;
        const QByteArray path = QFile::encodeName(directory);
        m_descriptor = ::open(path.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_descriptor < 0) {
            // A file system without unnamed files: a named one, gone from the folder at once.
            QByteArray name = path + "/records-XXXXXX";
            m_descriptor = ::mkostemp(name.data(), O_CLOEXEC);
            if (m_descriptor >= 0) {
                ::unlink(name.constData());
            }
        }
        if (m_descriptor < 0) {
            m_why = systemError(QStringLiteral("cannot make a temporary file in ") + directory);
        }
    }
    if (m_descriptor < 0) {
        return false;
    }
    std::string bytes;
    eachField(record, [&](const auto& field) { put(bytes, field); });
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::pwrite(m_descriptor, bytes.data() + done, bytes.size() - done,
                                         static_cast<off_t>(m_end + done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            m_why = systemError(QStringLiteral("cannot keep the records in a temporary file"));
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    m_offsets.push_back(m_end);
    m_end += bytes.size();
    return true;
}

std::optional<tides::StationRecord> RecordFile::read(std::size_t index) const
{
    const std::uint64_t end = index + 1 < m_offsets.size() ? m_offsets[index + 1] : m_end;
    std::string bytes(end - m_offsets[index], '\0');
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t read = ::pread(m_descriptor, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(m_offsets[index] + done));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            m_why = systemError(QStringLiteral("cannot read back the records' temporary file"));
            return std::nullopt;
        }
        done += static_cast<std::size_t>(read);
    }
    tides::StationRecord record;
    RecordBytes fields{bytes};
    eachField(record, [&](auto& field) { fields.get(field); });
    if (!fields.whole || !fields.bytes.empty()) {
        m_why = QStringLiteral("the records' temporary file changed");
        return std::nullopt;
    }
    return record;
}

tides::NextRecord StationImport::nextRecord() const
{
    return [this, next = std::size_t{0}](std::string& why) mutable {
        if (next == records.size()) {
            return std::optional<tides::StationRecord>();
        }
        std::optional<tides::StationRecord> record = records.read(next++);
        if (!record) {
            why = records.why().toStdString();
        }
        return record;
    };
}

QString ImportReport::summary() const
{
    QStringList lines;
    lines << QStringLiteral("%1 tide stations: %2 reference, %3 subordinate.")
                 .arg(references + subordinates)
                 .arg(references)
                 .arg(subordinates);
    if (currentReferences + currentSubordinates > 0) {
        lines << QStringLiteral("%1 current stations: %2 reference, %3 subordinate.")
                     .arg(currentReferences + currentSubordinates)
                     .arg(currentReferences)
                     .arg(currentSubordinates);
    }
    QStringList licenceCounts;
    for (const auto& [licence, count] : licences) {
        licenceCounts << QStringLiteral("%1 %2").arg(count).arg(licence);
    }
    lines << QStringLiteral("Licences: ") + licenceCounts.join(QStringLiteral(", ")) + u'.';
    if (!leftOutCount.empty()) {
        lines << QStringLiteral("Left out:");
        for (const auto& [reason, count] : leftOutCount) {
            lines << QStringLiteral("  %1 %2").arg(count).arg(reason);
        }
    }
    for (const QString& remark : remarks) {
        lines << remark;
    }
    return lines.join(u'\n') + u'\n';
}

QString StationImport::fileName() const
{
    return QStringLiteral("tide-database-%1.tcd").arg(version);
}

QString StationImport::reportFileName() const
{
    return QStringLiteral("tide-database-%1-report.txt").arg(version);
}

std::optional<QString> StationImport::reportText() const
{
    QString text = QStringLiteral("%1 %2\n\n").arg(printable(database), version) + report.summary();
    text += QStringLiteral("\nStations (database id, name in the file):\n");
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::optional<tides::StationRecord> record = records.read(i);
        if (!record) {
            return std::nullopt;
        }
        text += printable(ids[static_cast<qsizetype>(i)]) + u'\t' +
                printable(QString::fromStdString(record->name)) + u'\n';
    }
    if (!report.leftOut.isEmpty()) {
        text += QStringLiteral("\nLeft out:\n") + report.leftOut.join(u'\n') + u'\n';
    }
    return text;
}

KnownNames namesOfHarmonicsFile(const std::string& path)
{
    KnownNames names;
    std::map<QString, bool> fromReference;
    for (const tides::StationInfo& station : tides::Harmonics(path).stations()) {
        if (station.agency != "NOS" || station.stationId.empty()) {
            continue;
        }
        // A harmonic record's name before its "(sub)" twin's.
        const QString id = QString::fromStdString(station.stationId);
        if (!names.count(id) || (station.reference && !fromReference[id])) {
            names[id] = QString::fromStdString(station.name);
            fromReference[id] = station.reference;
        }
    }
    return names;
}

struct StationImporter::State {
    bool freeOnly = false;
    KnownNames known;
    bool started = false;
    bool ended = false;
    int stations = 0; // station lines read
    StationImport file;
    QString predictor;
    unsigned dateImported = 0;
    std::map<QString, std::size_t> byName; // constituent name -> table
    std::map<std::size_t, QStringList> aliases; // table -> the predictor's names of it
    std::optional<tides::FileTables> noaa;
    std::map<QString, std::size_t> noaaByName; // constituent name -> table of noaa
    std::map<std::size_t, std::size_t> noaaInFile; // table of noaa -> table of the file
    std::vector<bool> usedTables;                  // by a station taken
    std::vector<std::size_t> tablePlace;           // a used table's place among those kept
    // Grown a block at a time, and freed so as they are moved out: a vector that doubles
    // would hold twice as many stations as there are.
    std::deque<Source> references;
    std::deque<Source> subordinates;
    RecordFile taken;              // the records of the stations taken, in the reader's order
    std::set<QString> sharedNames; // of agencies and licences, which many stations share
    struct ZoneFit {
        bool known = false;
        std::optional<QString> fitting; // the zone the file holds for it
        QString remark;                 // why that differs
    };
    std::map<QString, ZoneFit> zones;
    std::set<QString> unknownConstituents;
    int withUnknown = 0;
    int aboutMeanSeaLevel = 0;

    bool takeHeader(const QJsonObject& header, QString* error);
    void takeStation(const QJsonObject& station);
    bool takeZone(const QJsonObject& station, tides::StationRecord& record, QStringList& remarks);
    bool takeConstants(const QJsonObject& station, tides::StationRecord& record,
                       QStringList& remarks);
    bool takeOffsets(const QJsonObject& station, tides::StationRecord& record,
                     QString& referenceId);
    bool takeCurrent(const QJsonObject& station, tides::StationRecord& record);
    bool takeCurrentOffsets(const QJsonObject& station, tides::StationRecord& record,
                            QString& referenceId);
    std::optional<std::size_t> noaaTable(const QString& name);
    // False when the records cannot be kept or read back.
    bool place(const Source& source, std::map<QString, int>& recordOf, TableNames& tables);
    void keepUsedTables();
    void remark();
};

StationImporter::StationImporter(bool freeOnly, KnownNames known, const QString& scratch)
    : m_state(std::make_unique<State>())
{
    m_state->freeOnly = freeOnly;
    m_state->known = std::move(known);
    m_state->taken = RecordFile(scratch);
    m_state->file.records = RecordFile(scratch);
}

StationImporter::~StationImporter() = default;

void StationImporter::useNoaaTables(tides::FileTables tables)
{
    State& state = *m_state;
    // The predictor's names of three constituents differ from the file's in more than case.
    static const std::map<QString, QString> kPredictorNames = {
        {QStringLiteral("LDA2"), QStringLiteral("LAMBDA2")},
        {QStringLiteral("EPS2"), QStringLiteral("EP2")},
        {QStringLiteral("SIG1"), QStringLiteral("SGM")},
    };
    for (std::size_t i = 0; i < tables.constituents.size(); ++i) {
        const QString name = QString::fromStdString(tables.constituents[i].name);
        state.noaaByName.emplace(name, i);
        if (const auto other = kPredictorNames.find(name); other != kPredictorNames.end()) {
            state.noaaByName.emplace(other->second, i);
        }
    }
    state.noaa = std::move(tables);
}

bool StationImporter::take(const QByteArray& line, QString* error)
{
    State& state = *m_state;
    QJsonParseError parseError{};
    const QJsonObject read = QJsonDocument::fromJson(line, &parseError).object();
    if (!state.started) {
        return state.takeHeader(read, error);
    }
    if (state.ended || read.isEmpty()) {
        *error = parseError.error == QJsonParseError::NoError
                     ? QStringLiteral("the reader gave a line of its own after its end")
                     : parseError.errorString();
        return false;
    }
    if (read.contains(u"constituent")) {
        const QJsonObject constituent = read.value(u"constituent").toObject();
        QStringList& aliases = state.aliases[state.file.constituents.size()];
        for (const QJsonValue& alias : constituent.value(u"aliases").toArray()) {
            state.byName.emplace(alias.toString(), state.file.constituents.size());
            aliases << alias.toString();
        }
        state.file.constituents.push_back(tableOf(constituent));
    } else if (read.contains(u"station")) {
        state.takeStation(read.value(u"station").toObject());
    } else {
        state.ended = true;
    }
    return true;
}

bool StationImporter::State::takeHeader(const QJsonObject& header, QString* error)
{
    file.database = header.value(u"database").toString();
    file.version = header.value(u"version").toString();
    file.firstYear = header.value(u"first_year").toInt();
    predictor = header.value(u"predictor").toString();
    static const QRegularExpression kVersion(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+-]*$"));
    if (file.database.isEmpty() || !kVersion.match(file.version).hasMatch()) {
        *error = QStringLiteral("the reader gave no database and version");
        return false;
    }
    dateImported = importDate(file.version);
    started = true;
    return true;
}

void StationImporter::State::takeStation(const QJsonObject& station)
{
    ++stations;
    ImportReport& report = file.report;
    if (station.contains(u"unreadable")) {
        leaveOut(report, station,
                 QStringLiteral("the database cannot give it (%1)")
                     .arg(station.value(u"unreadable").toString()));
        return;
    }
    if (!station.value(u"accepted").toBool(true)) {
        leaveOut(report, station,
                 QStringLiteral("rejected by the database's quality checks (%1)")
                     .arg(station.value(u"rejected_because").toString()));
        return;
    }
    const QJsonObject licence = station.value(u"license").toObject();
    if (freeOnly && !licence.value(u"commercial_use").toBool(true)) {
        leaveOut(report, station,
                 QStringLiteral("its licence forbids commercial use (--free-only)"));
        return;
    }
    if (station.value(u"id").toString().isEmpty()) {
        leaveOut(report, station, QStringLiteral("it gives no id"));
        return;
    }
    Source source;
    source.reference = station.value(u"type").toString() != u"subordinate";
    source.current = isCurrent(station);
    tides::StationRecord record;
    QStringList remarks;
    QString referenceId;
    if (!takeZone(station, record, remarks) || (source.current && !takeCurrent(station, record))) {
        return;
    }
    record.latitude = station.value(u"latitude").toDouble(std::nan(""));
    record.longitude = station.value(u"longitude").toDouble(std::nan(""));
    if (!(std::abs(record.latitude) <= 90) || !(std::abs(record.longitude) <= 180)) {
        leaveOut(report, station, QStringLiteral("its position is out of range"));
        return;
    }
    record.country = utf8(station.value(u"country")
                              .toString()
                              .left(static_cast<qsizetype>(tides::TcdLimits::kCountry)));
    const QJsonObject origin = station.value(u"source").toObject();
    const QString agency = origin.value(u"name").toString();
    record.source = utf8(QStringLiteral("%1 %2: %3").arg(file.database, file.version, agency));
    record.restriction = utf8(restrictionOf(licence.value(u"type").toString()));
    record.stationIdContext = utf8(isNoaa(agency) ? kNoaaContext : agency);
    record.stationId = utf8(origin.value(u"id").toString());
    record.dateImported = dateImported;
    if (source.reference ? !takeConstants(station, record, remarks)
        : source.current ? !takeCurrentOffsets(station, record, referenceId)
                         : !takeOffsets(station, record, referenceId)) {
        return;
    }
    record.notes = utf8(notesOf(station, file, predictor, remarks)
                            .left(static_cast<qsizetype>(tides::TcdLimits::kNotes)));
    source.record = taken.size();
    if (!taken.append(record)) {
        return;
    }
    source.setTexts({station.value(u"id").toString(), fullName(station),
                     origin.value(u"id").toString(), referenceId});
    source.score = station.value(u"score").toDouble();
    source.agency = &*sharedNames.insert(agency).first;
    source.licence = &*sharedNames.insert(licence.value(u"type").toString()).first;
    (source.reference ? references : subordinates).push_back(std::move(source));
}

bool StationImporter::State::takeZone(const QJsonObject& station, tides::StationRecord& record,
                                      QStringList& remarks)
{
    const QString zone = station.value(u"timezone").toString();
    auto known = zones.find(zone);
    if (known == zones.end()) {
        ZoneFit fit;
        fit.known = tides::isKnownTimeZone(utf8(zone));
        if (fit.known) {
            fit.fitting = fittingZone(zone, &fit.remark);
        }
        known = zones.emplace(zone, fit).first;
    }
    const auto& [isKnown, fitting, remark] = known->second;
    if (!isKnown) {
        leaveOut(file.report, station,
                 QStringLiteral("its time zone (%1) is not one this system knows").arg(zone));
        return false;
    }
    if (!fitting) {
        leaveOut(file.report, station,
                 QStringLiteral("its time zone's name is too long for the file"));
        return false;
    }
    if (!remark.isEmpty()) {
        remarks << remark;
    }
    record.timeZone = utf8(*fitting);
    return true;
}

bool StationImporter::State::takeConstants(const QJsonObject& station, tides::StationRecord& record,
                                           QStringList& remarks)
{
    // NOAA's constants are analysed, and predicted by NOAA, with yearly tables of its own
    // convention; the others' with the predictor's, whose mid-year values the reader gives.
    const bool noaaConvention = noaa && record.stationIdContext == utf8(kNoaaContext);
    record.tables =
        noaaConvention ? tides::NodalTables::Yearly : tides::NodalTables::BetweenMidYears;
    QStringList predictorTables;
    std::map<std::size_t, std::complex<double>> sums;
    QStringList unknown;
    const QJsonArray constituents = station.value(u"harmonic_constituents").toArray();
    for (const QJsonValue& value : constituents) {
        const QJsonObject constituent = value.toObject();
        const QString name = constituent.value(u"name").toString();
        const double amplitude = constituent.value(u"amplitude").toDouble(-1);
        if (!(amplitude >= 0) || !constituent.value(u"phase").isDouble()) {
            leaveOut(file.report, station,
                     QStringLiteral("its harmonic constants are not all amplitudes and phases"));
            return false;
        }
        std::optional<std::size_t> table = noaaConvention ? noaaTable(name) : std::nullopt;
        if (!table) {
            const auto index = byName.find(name);
            if (index == byName.end()) {
                if (amplitude > 0) {
                    unknown << QStringLiteral("%1 (%2 m)").arg(name).arg(amplitude, 0, 'f', 3);
                    unknownConstituents.insert(name);
                }
                continue;
            }
            table = index->second;
            if (noaaConvention && amplitude > 0) {
                predictorTables << name;
            }
        }
        // Two names of one constituent add up, as the predictor sums them.
        sums[*table] +=
            std::polar(amplitude, -constituent.value(u"phase").toDouble() * kRadiansPerDegree);
    }
    if (!predictorTables.isEmpty()) {
        remarks << QStringLiteral("With the predictor's tables, as NOAA's convention has none "
                                  "for them: %1.")
                       .arg(predictorTables.join(QStringLiteral(", ")));
    }
    if (!unknown.isEmpty()) {
        ++withUnknown;
        remarks << QStringLiteral("Left out, as the predictor has no astronomy for them: %1.")
                       .arg(unknown.join(QStringLiteral(", ")));
    }
    if (constituents.isEmpty()) {
        leaveOut(file.report, station, QStringLiteral("it gives no harmonic constituents"));
        return false;
    }
    if (std::none_of(sums.begin(), sums.end(),
                     [](const auto& sum) { return std::abs(sum.second) > 0; })) {
        leaveOut(file.report, station, QStringLiteral("no constituent the predictor knows"));
        return false;
    }
    for (const auto& [table, sum] : sums) {
        if (std::abs(sum) > 0) {
            record.constants.push_back({table, static_cast<float>(std::abs(sum)),
                                        static_cast<float>(-std::arg(sum) / kRadiansPerDegree)});
            usedTables.resize(std::max(usedTables.size(), table + 1));
            usedTables[table] = true;
        }
    }
    if (record.current) {
        return true;
    }
    // The harmonic sum is about mean sea level; the file's levels stand on the chart datum.
    const QJsonObject datums = station.value(u"datums").toObject();
    const QString chart = station.value(u"chart_datum").toString();
    if (!chart.isEmpty() && datums.contains(chart) && datums.contains(u"MSL")) {
        record.datum =
            utf8(datumName(chart).left(static_cast<qsizetype>(tides::TcdLimits::kDatum)));
        record.datumOffset = datums.value(u"MSL").toDouble() - datums.value(chart).toDouble();
    } else {
        ++aboutMeanSeaLevel;
        record.datum = utf8(datumName(QStringLiteral("MSL")));
        remarks << QStringLiteral("Levels about mean sea level: the database gives no chart "
                                  "datum with mean sea level for it.");
    }
    return true;
}

// The file's table of a constituent in NOAA's convention, added to the file when first
// named; nothing when that convention has no such constituent or not for the file's years.
std::optional<std::size_t> StationImporter::State::noaaTable(const QString& name)
{
    // A station's name of a constituent, or another the predictor knows it by ("LAM2" is
    // "lambda2"), in the file's letter case.
    QStringList names{name};
    if (const auto known = byName.find(name); known != byName.end()) {
        names += aliases[known->second];
    }
    auto found = noaaByName.end();
    for (const QString& candidate : names) {
        if (found = noaaByName.find(candidate.toUpper()); found != noaaByName.end()) {
            break;
        }
    }
    if (found == noaaByName.end() || file.constituents.empty()) {
        return std::nullopt;
    }
    if (const auto placed = noaaInFile.find(found->second); placed != noaaInFile.end()) {
        return placed->second;
    }
    const tides::ConstituentTable& table = noaa->constituents[found->second];
    const std::size_t years = file.constituents.front().equilibrium.size();
    const int skipped = file.firstYear - noaa->firstYear;
    if (skipped < 0 || static_cast<std::size_t>(skipped) + years > table.equilibrium.size()) {
        return std::nullopt;
    }
    tides::ConstituentTable own;
    // Named as NOAA's convention names it; the predictor's table of the same constituent may
    // stand beside it under the same name (records name their tables by place, and libtcd
    // holds no longer names).
    own.name = table.name;
    own.speed = table.speed;
    const auto first = static_cast<std::ptrdiff_t>(skipped);
    const auto last = first + static_cast<std::ptrdiff_t>(years);
    own.equilibrium.assign(table.equilibrium.begin() + first, table.equilibrium.begin() + last);
    own.nodeFactor.assign(table.nodeFactor.begin() + first, table.nodeFactor.begin() + last);
    file.constituents.push_back(std::move(own));
    noaaInFile.emplace(found->second, file.constituents.size() - 1);
    return file.constituents.size() - 1;
}

bool StationImporter::State::takeOffsets(const QJsonObject& station, tides::StationRecord& record,
                                         QString& referenceId)
{
    const QJsonObject offsets = station.value(u"offsets").toObject();
    const QJsonObject time = offsets.value(u"time").toObject();
    const QJsonObject height = offsets.value(u"height").toObject();
    for (const QJsonObject* numbers : {&time, &height}) {
        if (!numbers->value(u"high").isDouble() || !numbers->value(u"low").isDouble()) {
            leaveOut(file.report, station, QStringLiteral("its offsets are missing"));
            return false;
        }
    }
    referenceId = offsets.value(u"reference").toString();
    record.highMinutes = minutesOf(time.value(u"high").toDouble());
    record.lowMinutes = minutesOf(time.value(u"low").toDouble());
    const double high = height.value(u"high").toDouble();
    const double low = height.value(u"low").toDouble();
    if (height.value(u"type").toString() == u"fixed") {
        record.highAdd = high;
        record.lowAdd = low;
    } else {
        record.highMultiply = high;
        record.lowMultiply = low;
    }
    return true;
}

// A current's directions and mean flow, which the file holds as its datum offset.
bool StationImporter::State::takeCurrent(const QJsonObject& station, tides::StationRecord& record)
{
    const QJsonObject current = station.value(u"current").toObject();
    if (current.contains(u"derived")) {
        leaveOut(file.report, station,
                 QStringLiteral("its current is given by lags from a tide station's highs and "
                                "lows, which the file cannot hold"));
        return false;
    }
    record.current = true;
    record.datum = "Unknown";
    for (const auto& [key, degrees] : {std::pair{u"flood_direction", &record.floodDirection},
                                       std::pair{u"ebb_direction", &record.ebbDirection}}) {
        const QJsonValue value = current.value(QStringView(key));
        if (value.isUndefined()) {
            continue;
        }
        const double read = value.toDouble(-1);
        if (!(read >= 0 && read <= 360)) {
            leaveOut(file.report, station,
                     QStringLiteral("its flood or ebb direction is out of range"));
            return false;
        }
        *degrees = static_cast<int>(std::lround(read)) % 360;
    }
    record.datumOffset = current.value(u"mean_flow").toDouble(0);
    return true;
}

// A subordinate current's offsets: maximum flood and ebb in the places of high and low water,
// and the slacks', each omitted where the database gives none.
bool StationImporter::State::takeCurrentOffsets(const QJsonObject& station,
                                                tides::StationRecord& record, QString& referenceId)
{
    const QJsonObject offsets = station.value(u"current").toObject().value(u"offsets").toObject();
    for (const char* key : {"flood_time", "ebb_time"}) {
        if (!offsets.value(QLatin1String(key)).isDouble()) {
            leaveOut(file.report, station, QStringLiteral("its offsets are missing"));
            return false;
        }
    }
    referenceId = offsets.value(u"reference").toString();
    record.highMinutes = minutesOf(offsets.value(u"flood_time").toDouble());
    record.lowMinutes = minutesOf(offsets.value(u"ebb_time").toDouble());
    record.highMultiply = offsets.value(u"flood_speed_ratio").toDouble(1);
    record.lowMultiply = offsets.value(u"ebb_speed_ratio").toDouble(1);
    const auto slack = [&](const char* key) -> std::optional<int> {
        const QJsonValue value = offsets.value(QLatin1String(key));
        return value.isDouble() ? std::optional(minutesOf(value.toDouble())) : std::nullopt;
    };
    record.slackBeforeFloodMinutes = slack("slack_before_flood");
    record.slackBeforeEbbMinutes = slack("slack_before_ebb");
    return true;
}

// Gives the station its name, its constants or its reference's place, and its place in the
// file when the file can hold it.
bool StationImporter::State::place(const Source& source, std::map<QString, int>& recordOf,
                                   TableNames& tables)
{
    std::optional<tides::StationRecord> read = taken.read(source.record);
    if (!read) {
        return false;
    }
    tides::StationRecord& record = *read;
    for (tides::TableConstant& constant : record.constants) {
        constant.table = tablePlace[constant.table];
    }
    record.name = source.name;
    if (!tides::latin1FromUtf8(record.name)) {
        leaveOut(file.report, source,
                 QStringLiteral("its name holds characters outside ISO 8859-1"));
        return true;
    }
    if (!source.reference) {
        const auto found = recordOf.find(source.referenceId());
        if (found == recordOf.end()) {
            leaveOut(file.report, source,
                     QStringLiteral("its reference station is not in the file"));
            return true;
        }
        record.reference = found->second;
    }
    if (const std::string why = tides::whyUnwritable(record, file.constituents.size());
        !why.empty()) {
        leaveOut(file.report, source, QString::fromStdString(why));
        return true;
    }
    if (!tables.take(record)) {
        leaveOut(file.report, source,
                 QStringLiteral("the file holds no more time zones, countries, datums or "
                                "licences"));
        return true;
    }
    recordOf[source.id()] = static_cast<int>(file.records.size());
    if (source.current) {
        ++(source.reference ? file.report.currentReferences : file.report.currentSubordinates);
    } else {
        ++(source.reference ? file.report.references : file.report.subordinates);
    }
    ++file.report.licences[printable(*source.licence)];
    file.ids << source.id();
    return file.records.append(record);
}

std::optional<StationImport> StationImporter::finish(QString* error)
{
    State& state = *m_state;
    if (!state.taken.why().isEmpty()) {
        *error = state.taken.why();
        return std::nullopt;
    }
    if (!state.ended || state.file.constituents.empty() || state.stations == 0) {
        *error = state.ended ? QStringLiteral("the reader gave no constituents or stations")
                             : QStringLiteral("the reader stopped before its end");
        return std::nullopt;
    }
    // References first: a subordinate record names its reference by its place in the file.
    std::vector<Source> sources;
    sources.reserve(state.references.size() + state.subordinates.size());
    for (std::deque<Source>* taken : {&state.references, &state.subordinates}) {
        for (; !taken->empty(); taken->pop_front()) {
            sources.push_back(std::move(taken->front()));
        }
    }
    state.keepUsedTables();
    nameStations(sources, state.known);
    std::map<QString, int> recordOf;
    TableNames tables;
    for (Source& source : sources) {
        if (!state.place(source, recordOf, tables)) {
            *error = state.taken.why() + state.file.records.why();
            return std::nullopt;
        }
        // Naming is done: what is left of the station is in its record.
        source = {};
    }
    state.taken = RecordFile();
    state.remark();
    return std::move(state.file);
}

// Only the tables some station uses go into the file: with NOAA's tables beside the
// predictor's, every table the reader gave would not fit the file's 255.
void StationImporter::State::keepUsedTables()
{
    usedTables.resize(file.constituents.size());
    tablePlace.assign(file.constituents.size(), 0);
    std::vector<tides::ConstituentTable> kept;
    for (std::size_t table = 0; table < file.constituents.size(); ++table) {
        tablePlace[table] = kept.size();
        if (usedTables[table]) {
            kept.push_back(std::move(file.constituents[table]));
        }
    }
    if (!kept.empty()) {
        file.constituents = std::move(kept);
    }
}

void StationImporter::State::remark()
{
    ImportReport& report = file.report;
    if (withUnknown > 0) {
        report.remarks << QStringLiteral("%1 stations name constituents the predictor has no "
                                         "astronomy for (%2): left out of their sums, as the "
                                         "predictor leaves them out.")
                              .arg(withUnknown)
                              .arg(printable(QStringList(unknownConstituents.begin(),
                                                         unknownConstituents.end())
                                                 .join(QStringLiteral(", "))));
    }
    if (aboutMeanSeaLevel > 0) {
        report.remarks << QStringLiteral("%1 stations give no chart datum with mean sea level: "
                                         "their levels are about mean sea level.")
                              .arg(aboutMeanSeaLevel);
    }
    report.remarks << QStringLiteral("%1 constituents, with their tables for %2 to %3.")
                          .arg(file.constituents.size())
                          .arg(file.firstYear)
                          .arg(file.firstYear +
                               static_cast<int>(file.constituents.front().equilibrium.size()) - 1);
}

unsigned importDate(const QString& version)
{
    const QString last = version.section(u'.', -1);
    bool number = false;
    const unsigned date = last.toUInt(&number);
    if (number && last.size() == 8 && tides::isTcdDate(date)) {
        return date;
    }
    const QDate today = QDate::currentDate();
    return static_cast<unsigned>(today.year() * 10000 + today.month() * 100 + today.day());
}

QString printable(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
            shown += QStringLiteral("\\x%1").arg(static_cast<int>(code), 2, 16, QLatin1Char('0'));
        } else {
            shown += character;
        }
    }
    return shown;
}
