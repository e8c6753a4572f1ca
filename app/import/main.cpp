// ebbmark-import-stations: writes the tide stations of the world database into one harmonics
// file the program reads. Node.js reads the database through its own JavaScript API; the
// file is written with libtcd.

#include "app/import/stationimport.h"
#include "tides/harmonics.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>

namespace
{

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const QString kDatabase = QStringLiteral("@neaps/tide-database");
const QString kPredictor = QStringLiteral("@neaps/tide-predictor");

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

QString packageName(const QString& directory)
{
    QFile manifest(directory + QStringLiteral("/package.json"));
    if (!manifest.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(manifest.readAll()).object().value(u"name").toString();
}

// The package's directory as Node.js finds it from a directory: the directory itself, or a
// node_modules in it or above it.
QString findPackage(const QString& name, const QString& from)
{
    for (QDir directory(from);;) {
        if (packageName(directory.path()) == name) {
            return directory.path();
        }
        const QString installed = directory.filePath(QStringLiteral("node_modules/") + name);
        if (packageName(installed) == name) {
            return installed;
        }
        if (!directory.cdUp()) {
            return {};
        }
    }
}

// Runs a program with the user's terminal for its messages; its standard output is returned.
std::optional<QByteArray> run(const QString& program, const QStringList& arguments,
                              const QByteArray& input = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForStarted(-1)) {
        err() << "ebbmark-import-stations: cannot start " << program << ": "
              << process.errorString() << '\n';
        return std::nullopt;
    }
    process.write(input);
    process.closeWriteChannel();
    QByteArray output;
    while (process.waitForReadyRead(-1)) {
        output += process.readAllStandardOutput();
    }
    process.waitForFinished(-1);
    output += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        err() << "ebbmark-import-stations: " << QFileInfo(program).fileName() << " failed\n";
        return std::nullopt;
    }
    return output;
}

bool npmInstall(const QString& cache, const QStringList& packages)
{
    const QString npm = QStandardPaths::findExecutable(QStringLiteral("npm"));
    if (npm.isEmpty()) {
        err() << "ebbmark-import-stations: npm is needed to install " << packages.join(u' ')
              << " (Debian package npm), or give an installed copy as DIRECTORY\n";
        return false;
    }
    QTextStream(stdout) << "Installing " << packages.join(u' ') << " with npm into " << cache
                        << '\n';
    QDir().mkpath(cache);
    QStringList arguments = {QStringLiteral("install"),
                             QStringLiteral("--prefix"),
                             cache,
                             QStringLiteral("--no-audit"),
                             QStringLiteral("--no-fund"),
                             QStringLiteral("--loglevel=error")};
    for (const QString& package : packages) {
        arguments << package + QStringLiteral("@latest");
    }
    return run(npm, arguments).has_value();
}

// Writes through a temporary name beside the file, so a failure leaves the old file whole.
bool writeHarmonics(const StationImport& content, const QString& path)
{
    const QString partial = path + QStringLiteral(".part");
    const std::string problem = tides::writeTcd(partial.toStdString(), content.firstYear,
                                                content.constituents, content.records);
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

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ebbmark-import-stations"));
    QCoreApplication::setApplicationVersion(QStringLiteral(EBBMARK_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the tide stations of %1 (npm) into one harmonics file in "
                       "$XDG_DATA_HOME/ebbmark/harmonics/, named after the database's version.")
            .arg(kDatabase));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption freeOnly(
        QStringLiteral("free-only"),
        QStringLiteral("Leave out the stations whose licence forbids commercial use."));
    parser.addOption(freeOnly);
    parser.addPositionalArgument(
        QStringLiteral("DIRECTORY"),
        QStringLiteral("An installed copy of %1 (its directory, or one whose node_modules holds "
                       "it). Without it, npm installs the newest into a cache of its own.")
            .arg(kDatabase),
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
    if (parser.positionalArguments().size() > 1) {
        err() << "ebbmark-import-stations: give at most one DIRECTORY\n";
        return kExitUsage;
    }

    QString database;
    if (!parser.positionalArguments().isEmpty()) {
        const QString given = parser.positionalArguments().front();
        database = findPackage(kDatabase, QFileInfo(given).absoluteFilePath());
        if (database.isEmpty()) {
            err() << "ebbmark-import-stations: no copy of " << kDatabase << " in " << given << '\n';
            return kExitFailed;
        }
    }
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        err() << "ebbmark-import-stations: Node.js is needed to read the database (Debian "
                 "package nodejs)\n";
        return kExitFailed;
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                          QStringLiteral("/ebbmark/npm");
    QString predictor;
    if (database.isEmpty()) {
        if (!npmInstall(cache, {kDatabase, kPredictor})) {
            return kExitFailed;
        }
        database = findPackage(kDatabase, cache);
        predictor = findPackage(kPredictor, cache);
    } else {
        // The astronomy of the constituent tables comes from the predictor.
        predictor = findPackage(kPredictor, database);
        if (predictor.isEmpty()) {
            predictor = findPackage(kPredictor, cache);
        }
        if (predictor.isEmpty()) {
            if (!npmInstall(cache, {kPredictor})) {
                return kExitFailed;
            }
            predictor = findPackage(kPredictor, cache);
        }
    }
    if (database.isEmpty() || predictor.isEmpty()) {
        err() << "ebbmark-import-stations: npm installed no copy of " << kDatabase << " and "
              << kPredictor << " in " << cache << '\n';
        return kExitFailed;
    }

    QFile script(QStringLiteral(":/import/readstations.mjs"));
    if (!script.open(QIODevice::ReadOnly)) {
        err() << "ebbmark-import-stations: the reader script is missing\n";
        return kExitFailed;
    }
    QTextStream(stdout) << "Reading " << database << '\n';
    const std::optional<QByteArray> read =
        run(node, {QStringLiteral("--input-type=module"), QStringLiteral("-"), database, predictor},
            script.readAll());
    if (!read) {
        return kExitFailed;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(*read, &parseError);
    QString problem = parseError.errorString();
    // NOAA's stations keep the names Debian's file gives them, which users follow them by.
    KnownNames known;
    try {
        known = namesOfHarmonicsFile(std::string(tides::Harmonics::kDefaultPath));
    } catch (const tides::HarmonicsError&) {
        // Without Debian's file, the database's own names.
    }
    const std::optional<StationImport> content =
        document.isObject()
            ? importStations(document.object(), parser.isSet(freeOnly), &problem, known)
            : std::nullopt;
    if (!content) {
        err() << "ebbmark-import-stations: cannot read " << database << ": " << problem << '\n';
        return kExitFailed;
    }

    const QString directory =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/ebbmark/harmonics");
    if (!QDir().mkpath(directory)) {
        err() << "ebbmark-import-stations: cannot make " << directory << '\n';
        return kExitFailed;
    }
    const QString path = directory + u'/' + content->fileName();
    if (!writeHarmonics(*content, path)) {
        return kExitFailed;
    }
    // What the file carries, read back as the program reads it.
    std::size_t readBack = 0;
    try {
        readBack = tides::Harmonics(path.toStdString()).stations().size();
    } catch (const tides::HarmonicsError& error) {
        err() << "ebbmark-import-stations: " << error.what() << '\n';
    }
    if (readBack != content->records.size()) {
        err() << "ebbmark-import-stations: " << path << " gives " << readBack << " stations of "
              << content->records.size() << '\n';
        QFile::remove(path);
        return kExitFailed;
    }
    QString reportPath = path;
    reportPath.replace(QStringLiteral(".tcd"), QStringLiteral("-report.txt"));
    QSaveFile report(reportPath);
    if (!report.open(QIODevice::WriteOnly) || report.write(content->reportText().toUtf8()) < 0 ||
        !report.commit()) {
        err() << "ebbmark-import-stations: cannot write " << reportPath << '\n';
        return kExitFailed;
    }
    QTextStream out(stdout);
    out << "Wrote " << path << '\n' << content->report.summary();
    out << "Every station and every one left out: " << reportPath << '\n';
    return out.status() == QTextStream::Ok ? kExitDone : kExitFailed;
}
