// ebbmark-import-stations: writes the tide and current stations of the world database into one
// harmonics file the program reads. Node.js reads the database through its own JavaScript API; the
// file is written with libtcd.

#include "app/import/stationimport.h"
#include "tides/filetables.h"
#include "tides/harmonics.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <variant>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const QString kDatabase = QStringLiteral("@neaps/tide-database");
const QString kPredictor = QStringLiteral("@neaps/tide-predictor");
// The versions the import is checked with, and the lockfile that pins them and their
// dependencies with their hashes.
const QString kPinnedManifest = QStringLiteral(":/import/npm/package.json");
const QString kPinnedLock = QStringLiteral(":/import/npm/package-lock.json");

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

// With --progress, a line "progress PERCENT STAGE" on standard output as each stage begins,
// for a window to show: starting, installing, reading, writing, done.
bool progressLines = false;

void progress(int percent, const char* stage)
{
    if (progressLines) {
        QTextStream(stdout) << "progress " << percent << ' ' << stage << Qt::endl;
    }
}

QJsonObject manifestOf(const QString& directory)
{
    QFile manifest(directory + QStringLiteral("/package.json"));
    if (!manifest.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(manifest.readAll()).object();
}

bool isPackage(const QString& directory, const QString& name)
{
    return manifestOf(directory).value(u"name").toString() == name;
}

QString pinnedVersion(const QString& package)
{
    return manifestOf(QStringLiteral(":/import/npm"))
        .value(u"dependencies")
        .toObject()
        .value(package)
        .toString();
}

// Where the reader takes its modules from, and from nowhere else: the copy's own tree.
struct Copy {
    QString root; // its node_modules holds the database and what the database imports
    QString database;
    QString predictor; // empty when the copy has none
};

Copy copyIn(const QString& root, const QString& database)
{
    const QString predictor = root + QStringLiteral("/node_modules/") + kPredictor;
    return {root, database, isPackage(predictor, kPredictor) ? predictor : QString()};
}

// The copy a user gives: a directory whose node_modules holds the database, or the
// database's own directory (whose dependencies npm installs beside it, in the node_modules
// that holds it).
std::optional<Copy> givenCopy(const QString& given)
{
    const QString path = QFileInfo(given).canonicalFilePath();
    const QString installed = path + QStringLiteral("/node_modules/") + kDatabase;
    if (!path.isEmpty() && isPackage(installed, kDatabase)) {
        return copyIn(path, installed);
    }
    if (path.isEmpty() || !isPackage(path, kDatabase)) {
        return std::nullopt;
    }
    const QString tail = QStringLiteral("/node_modules/") + kDatabase;
    return copyIn(path.endsWith(tail) ? path.chopped(tail.size()) : path, path);
}

// A directory of the user's own that no one else can write: what is installed there runs.
bool makePrivate(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {
    };
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        err() << "ebbmark-import-stations: cannot make " << path << '\n';
        return false;
    }
    if (::lstat(name.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        err() << "ebbmark-import-stations: " << path
              << " is not a directory of your own that only you can write: not using it\n";
        return false;
    }
    return true;
}

// The program's cache, of the user's own: the importer's records wait there while it runs.
std::optional<QString> privateRoot()
{
    const QString ebbmark = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                            QStringLiteral("/ebbmark");
    if (!QDir().mkpath(QFileInfo(ebbmark).path()) || !makePrivate(ebbmark)) {
        return std::nullopt;
    }
    return ebbmark;
}

// The importer's cache for a version of the database: the pinned one, or another asked for.
std::optional<QString> privateCache(const QString& version)
{
    const std::optional<QString> ebbmark = privateRoot();
    const QString cache =
        ebbmark.value_or(QString()) +
        (version.isEmpty() ? QStringLiteral("/npm") : QStringLiteral("/npm-") + version);
    if (!ebbmark || !makePrivate(cache)) {
        return std::nullopt;
    }
    return cache;
}

// Runs a program with the user's terminal for its messages; each line of its standard output
// goes to take as it comes, and a false from take ends the program.
bool run(const QString& program, const QStringList& arguments, const QString& directory,
         const QByteArray& input, const std::function<bool(const QByteArray&)>& take)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setWorkingDirectory(directory);
    process.start(program, arguments);
    if (!process.waitForStarted(-1)) {
        err() << "ebbmark-import-stations: cannot start " << program << ": "
              << process.errorString() << '\n';
        return false;
    }
    process.write(input);
    process.closeWriteChannel();
    bool taken = true;
    const auto takeLines = [&] {
        while (taken && process.canReadLine()) {
            taken = take(process.readLine().chopped(1));
        }
    };
    while (taken && process.waitForReadyRead(-1)) {
        takeLines();
    }
    if (!taken) {
        process.kill();
    }
    process.waitForFinished(-1);
    takeLines();
    // A last line without its line break: the program stopped in the middle of it.
    if (taken && process.bytesAvailable() > 0) {
        taken = take(process.readAll());
    }
    if (taken && (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)) {
        err() << "ebbmark-import-stations: " << QFileInfo(program).fileName() << " failed\n";
        return false;
    }
    return taken;
}

QString versionsOf(const QString& databaseVersion)
{
    return QStringLiteral("%1 %2 and %3 %4")
        .arg(kDatabase, databaseVersion, kPredictor, pinnedVersion(kPredictor));
}

// Installs the database (the pinned version, or the one asked for) and the pinned predictor
// into the cache, with no install scripts: the pinned ones through npm ci from the lockfile
// the importer carries, which checks each package against its hash; another version through
// npm install, which checks each against the registry's hash. Nothing is run when the cache
// holds them already.
std::optional<Copy> installed(const QString& cache, const QString& askedVersion)
{
    const QString version = askedVersion.isEmpty() ? pinnedVersion(kDatabase) : askedVersion;
    Copy copy = copyIn(cache, cache + QStringLiteral("/node_modules/") + kDatabase);
    if (manifestOf(copy.database).value(u"version").toString() == version &&
        manifestOf(copy.predictor).value(u"version").toString() == pinnedVersion(kPredictor)) {
        return copy;
    }
    const QString npm = QStandardPaths::findExecutable(QStringLiteral("npm"));
    if (npm.isEmpty()) {
        err() << "ebbmark-import-stations: npm is needed to install " << kDatabase << " and "
              << kPredictor << " (Debian package npm), or give an installed copy as DIRECTORY\n";
        return std::nullopt;
    }
    progress(10, "installing");
    QTextStream(stdout) << "Installing " << versionsOf(version)
                        << " with npm (no install scripts) into " << cache << '\n';
    QJsonObject manifest = manifestOf(QStringLiteral(":/import/npm"));
    QFile::remove(cache + QStringLiteral("/package-lock.json"));
    QStringList arguments = {QStringLiteral("ci")};
    if (askedVersion.isEmpty()) {
        const QString lock = cache + QStringLiteral("/package-lock.json");
        QFile::copy(kPinnedLock, lock);
        QFile::setPermissions(lock, QFile::ReadOwner | QFile::WriteOwner);
    } else {
        QJsonObject dependencies = manifest.value(u"dependencies").toObject();
        dependencies[kDatabase] = askedVersion;
        manifest[QStringLiteral("dependencies")] = dependencies;
        arguments = {QStringLiteral("install"), QStringLiteral("--save-exact")};
    }
    QSaveFile file(cache + QStringLiteral("/package.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(manifest).toJson()) < 0 ||
        !file.commit()) {
        err() << "ebbmark-import-stations: cannot write into " << cache << '\n';
        return std::nullopt;
    }
    arguments << QStringLiteral("--ignore-scripts") << QStringLiteral("--prefix") << cache
              << QStringLiteral("--no-audit") << QStringLiteral("--no-fund")
              << QStringLiteral("--loglevel=error");
    if (!run(npm, arguments, cache, {}, [](const QByteArray&) { return true; })) {
        return std::nullopt;
    }
    copy = copyIn(cache, copy.database);
    if (manifestOf(copy.database).value(u"version").toString() != version ||
        copy.predictor.isEmpty()) {
        err() << "ebbmark-import-stations: npm installed no copy of " << versionsOf(version)
              << " in " << cache << '\n';
        return std::nullopt;
    }
    return copy;
}

// Reads the database through Node.js into the importer, a line at a time. The reader loads
// modules only from the copy's tree and from the predictor's.
std::optional<StationImport> readDatabase(const QString& node, const Copy& copy,
                                          const QString& predictorRoot, bool freeOnly,
                                          const QString& scratch)
{
    QFile script(QStringLiteral(":/import/readstations.mjs"));
    if (!script.open(QIODevice::ReadOnly)) {
        err() << "ebbmark-import-stations: the reader script is missing\n";
        return std::nullopt;
    }
    progress(40, "reading");
    QTextStream(stdout) << "Reading " << kDatabase << ' '
                        << printable(manifestOf(copy.database).value(u"version").toString()) << " ("
                        << printable(copy.database) << ") with " << kPredictor << ' '
                        << printable(manifestOf(copy.predictor).value(u"version").toString())
                        << '\n';
    // NOAA's stations keep the names Debian's file gives them, which users follow them by.
    KnownNames known;
    try {
        known = namesOfHarmonicsFile(std::string(tides::Harmonics::kDefaultPath));
    } catch (const tides::HarmonicsError&) {
        // Without Debian's file, the database's own names.
    }
    StationImporter importer(freeOnly, std::move(known), scratch);
    try {
        importer.useNoaaTables(tides::readFileTables(std::string(tides::Harmonics::kDefaultPath)));
    } catch (const tides::HarmonicsError& error) {
        err() << "ebbmark-import-stations: NOAA's stations take the predictor's tables, as "
              << tides::Harmonics::kDefaultPath.data() << " cannot be read (" << error.what()
              << ")\n";
    }
    QString problem;
    const bool read = run(node,
                          {QStringLiteral("--input-type=module"), QStringLiteral("-"),
                           copy.database, copy.predictor, copy.root, predictorRoot},
                          copy.root, script.readAll(),
                          [&](const QByteArray& line) { return importer.take(line, &problem); });
    std::optional<StationImport> content = read ? importer.finish(&problem) : std::nullopt;
    if (!content && !problem.isEmpty()) {
        err() << "ebbmark-import-stations: cannot read " << copy.database << ": " << problem
              << '\n';
    }
    return content;
}

// Writes through a temporary name beside the file, so a failure leaves the old file whole.
bool writeHarmonics(const StationImport& content, const QString& path)
{
    const QString partial = path + QStringLiteral(".part");
    const std::string problem = tides::writeTcd(partial.toStdString(), content.firstYear,
                                                content.constituents, content.nextRecord());
    if (!problem.empty()) {
        err() << "ebbmark-import-stations: cannot write " << path << ": "
              << QString::fromStdString(problem) << '\n';
        return false;
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) !=
        0) {
        err() << "ebbmark-import-stations: cannot write " << path << '\n';
        QFile::remove(partial);
        return false;
    }
    return true;
}

// The file and its report in the data directory; the file is read back as the program reads
// it and must give every station written.
bool writeFiles(const StationImport& content)
{
    const QString directory =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/ebbmark/harmonics");
    if (!QDir().mkpath(directory)) {
        err() << "ebbmark-import-stations: cannot make " << directory << '\n';
        return false;
    }
    const QString path = directory + u'/' + content.fileName();
    progress(80, "writing");
    if (!writeHarmonics(content, path)) {
        return false;
    }
    const std::size_t written = content.records.size();
    std::size_t readBack = 0;
    try {
        // Its tide and current stations counted, not copied.
        const tides::Harmonics file(path.toStdString());
        readBack = file.records().size();
    } catch (const tides::HarmonicsError& error) {
        err() << "ebbmark-import-stations: " << error.what() << '\n';
    }
    if (readBack != written) {
        err() << "ebbmark-import-stations: " << path << " gives " << readBack << " stations of "
              << written << '\n';
        QFile::remove(path);
        return false;
    }
    const QString reportPath = directory + u'/' + content.reportFileName();
    const std::optional<QString> reportText = content.reportText();
    QSaveFile report(reportPath);
    if (!reportText || !report.open(QIODevice::WriteOnly) ||
        report.write(reportText->toUtf8()) < 0 || !report.commit()) {
        err() << "ebbmark-import-stations: cannot write " << reportPath << '\n';
        return false;
    }
    // The program's next start finds the merged station index made for the files it reads.
    tides::Catalogue().prepareIndex();
    QTextStream out(stdout);
    out << "Wrote " << path << '\n' << content.report.summary();
    out << "Every station and every one left out: " << reportPath << '\n';
    return out.status() == QTextStream::Ok;
}

struct Options {
    bool freeOnly = false;
    bool progress = false;
    QString directory;
    QString databaseVersion;
};

// The options, or the status to end with at once.
std::variant<Options, int> parseOptions()
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the tide and current stations of %1 (npm) into one harmonics "
                       "file in $XDG_DATA_HOME/ebbmark/harmonics/, named after the database's "
                       "version.")
            .arg(kDatabase));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption freeOnly(
        QStringLiteral("free-only"),
        QStringLiteral("Leave out the stations whose licence forbids commercial use."));
    const QCommandLineOption databaseVersion(
        QStringLiteral("database-version"),
        QStringLiteral("Install this version of %1 in place of %2, the one the import is "
                       "checked with.")
            .arg(kDatabase, pinnedVersion(kDatabase)),
        QStringLiteral("VERSION"));
    const QCommandLineOption progressOption(
        QStringLiteral("progress"),
        QStringLiteral("Tell each stage on standard output as a line \"progress PERCENT "
                       "STAGE\": starting, installing, reading, writing, done."));
    parser.addOption(freeOnly);
    parser.addOption(databaseVersion);
    parser.addOption(progressOption);
    parser.addPositionalArgument(
        QStringLiteral("DIRECTORY"),
        QStringLiteral("An installed copy of %1 (its directory, or one whose node_modules holds "
                       "it). Without it, npm installs %2, with no install scripts, into a "
                       "cache of its own.")
            .arg(kDatabase, versionsOf(pinnedVersion(kDatabase))),
        QStringLiteral("[DIRECTORY]"));
    if (!parser.parse(QCoreApplication::arguments())) {
        err() << "ebbmark-import-stations: " << parser.errorText() << '\n';
        return kExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return kExitDone;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        QTextStream(stdout) << "ebbmark-import-stations " << EBBMARK_VERSION << '\n';
        return kExitDone;
    }
    const QStringList positional = parser.positionalArguments();
    // An exact version only: npm takes anything else as a range, a tag or a place.
    static const QRegularExpression kExactVersion(
        QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+(-[0-9A-Za-z.-]+)?$"));
    if (positional.size() > 1 || (!positional.isEmpty() && parser.isSet(databaseVersion))) {
        err() << "ebbmark-import-stations: give at most one DIRECTORY, or --database-version\n";
        return kExitUsage;
    }
    if (parser.isSet(databaseVersion) &&
        !kExactVersion.match(parser.value(databaseVersion)).hasMatch()) {
        err() << "ebbmark-import-stations: --database-version takes a version such as "
              << pinnedVersion(kDatabase) << '\n';
        return kExitUsage;
    }
    return Options{parser.isSet(freeOnly), parser.isSet(progressOption), positional.value(0),
                   parser.value(databaseVersion)};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ebbmark-import-stations"));
    QCoreApplication::setApplicationVersion(QStringLiteral(EBBMARK_VERSION));
    const std::variant<Options, int> parsed = parseOptions();
    if (const int* status = std::get_if<int>(&parsed)) {
        return *status;
    }
    const Options& options = std::get<Options>(parsed);
    progressLines = options.progress;
    progress(0, "starting");
    std::optional<Copy> copy;
    if (!options.directory.isEmpty()) {
        copy = givenCopy(options.directory);
        if (!copy) {
            err() << "ebbmark-import-stations: no copy of " << kDatabase << " in "
                  << options.directory << '\n';
            return kExitFailed;
        }
    }
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        err() << "ebbmark-import-stations: Node.js is needed to read the database (Debian "
                 "package nodejs)\n";
        return kExitFailed;
    }
    // The astronomy of the constituent tables comes from the predictor: the copy's own, else
    // the pinned one of the cache.
    Copy predictor = copy.value_or(Copy{});
    if (!copy || copy->predictor.isEmpty()) {
        const std::optional<QString> cache = privateCache(options.databaseVersion);
        const std::optional<Copy> cached =
            cache ? installed(*cache, options.databaseVersion) : std::nullopt;
        if (!cached) {
            return kExitFailed;
        }
        predictor = *cached;
        if (!copy) {
            copy = cached;
        }
        copy->predictor = cached->predictor;
    }
    // Without a cache of the user's own, the records wait in the system's temporary folder,
    // in a file that has no name there.
    std::optional<StationImport> content = readDatabase(
        node, *copy, predictor.root, options.freeOnly, privateRoot().value_or(QString()));
    if (!content || !writeFiles(*content)) {
        return kExitFailed;
    }
    // Only once the file is written and read back whole.
    progress(100, "done");
    return kExitDone;
}
