#include "platform/profile.h"
#include "platform/regularfile.h"
#include "support/creationwatch.h"
#include "support/unusablefile.h"
#include "support/wholefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

constexpr char kVictim[] = "# the victim's own file\n";
constexpr char kWritten[] = "new contents\n";
// The owner of what another user would make.
constexpr uid_t kOtherUser = 65534;

QStringList DirectoryEntries(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                QDir::System);
}

bool IsRoot()
{
    return ::geteuid() == 0;
}

QByteArray Name(const QString& path)
{
    return QFile::encodeName(path);
}

// A second running copy's store, slowed down in every fsync so that it can be caught in the
// middle.
void StartSlowStore(QProcess& store, const QString& file, const QString& key, const QString& value)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LD_PRELOAD"_s, QStringLiteral(SLOW_FSYNC));
    // The sanitizers' runtime wants to come first; the preloaded wait needs none of it.
    environment.insert(u"ASAN_OPTIONS"_s,
                       environment.value(u"ASAN_OPTIONS"_s) + u":verify_asan_link_order=0"_s);
    store.setProcessEnvironment(environment);
    // As from a terminal, whatever this test was started from.
    store.setChildProcessModifier([] { std::signal(SIGHUP, SIG_DFL); });
    store.start(QStringLiteral(STORE_HELPER), {file, key, value, u"1"_s});
}

// The first file in `directory` whose name holds `part`, waited for up to five seconds.
bool AppearsIn(const QString& directory, const QString& part)
{
    return QTest::qWaitFor(
        [&] {
            const QStringList entries = DirectoryEntries(directory);
            return std::any_of(entries.begin(), entries.end(),
                               [&](const QString& entry) { return entry.contains(part); });
        },
        5000);
}

} // namespace

// Where and how files are replaced: never through a link the kernel would not follow, never
// leaving a new file behind, never losing a store that reported success.
class tst_OutputFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void linksAtTheEnd_data();
    void linksAtTheEnd();
    void unusableTargetRefusedBeforeAnythingIsMade_data();
    void unusableTargetRefusedBeforeAnythingIsMade();
    void settingsFileBehindAnotherUsersLink();
    void staleNewFilesRemoved();
    void newFileRemovedOnTermination_data();
    void newFileRemovedOnTermination();
    void liveHolderWithoutNativeLockNotTakenOver();
    void storeDuringAnotherStoreIsKept();

private:
    std::optional<QTemporaryDir> m_dir;
};

void tst_OutputFiles::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

void tst_OutputFiles::linksAtTheEnd_data()
{
    QTest::addColumn<bool>("shared");     // the link's directory is sticky and world-writable
    QTest::addColumn<bool>("othersLink"); // the link belongs to another user
    QTest::addColumn<bool>("dangling");
    QTest::addColumn<QString>("problem"); // empty: written through the link
    QTest::newRow("own link in a shared directory") << true << false << false << QString();
    QTest::newRow("another user's link in a shared directory")
        << true << true << false << u"a symbolic link of another user in a shared directory"_s;
    QTest::newRow("another user's link in a private directory")
        << false << true << false << QString();
    QTest::newRow("own dangling link")
        << false << false << true << u"a symbolic link to a file that does not exist"_s;
    QTest::newRow("another user's dangling link in a shared directory")
        << true << true << true << u"a symbolic link of another user in a shared directory"_s;
}

void tst_OutputFiles::linksAtTheEnd()
{
    QFETCH(bool, shared);
    QFETCH(bool, othersLink);
    QFETCH(bool, dangling);
    QFETCH(QString, problem);
    if (othersLink && !IsRoot())
        QSKIP("only root can give a link to another user");
    const QString home = m_dir->filePath(u"home"_s);
    const QString spool = m_dir->filePath(u"tmp"_s);
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(spool));
    QCOMPARE(::chmod(Name(spool).constData(), shared ? 01777 : 0755), 0);
    const QString victim = home + u"/.bashrc"_s;
    if (!dangling)
        WriteWholeFile(victim, kVictim);
    const QString link = spool + u"/tides.ics"_s;
    QCOMPARE(::symlink(Name(victim).constData(), Name(link).constData()), 0);
    if (othersLink)
        QCOMPARE(::lchown(Name(link).constData(), kOtherUser, kOtherUser), 0);

    QString why;
    const bool written = ReplaceRegularFile(link, kWritten, &why);
    QCOMPARE(written, problem.isEmpty());
    QCOMPARE(why, problem);
    QVERIFY(QFileInfo(link).isSymLink());
    if (written) {
        QCOMPARE(ReadWholeFile(victim), QByteArray(kWritten));
    } else {
        QCOMPARE(QFileInfo::exists(victim), !dangling);
        if (!dangling)
            QCOMPARE(ReadWholeFile(victim), QByteArray(kVictim));
    }
    QCOMPARE(DirectoryEntries(spool), QStringList{u"tides.ics"_s});
    QCOMPARE(DirectoryEntries(home), dangling ? QStringList() : QStringList{u".bashrc"_s});
}

void tst_OutputFiles::unusableTargetRefusedBeforeAnythingIsMade_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("named pipe") << u"fifo"_s << u"not a regular file but a named pipe"_s;
    QTest::newRow("device behind a symbolic link")
        << u"device"_s << u"not a regular file but a character device"_s;
    QTest::newRow("directory") << u"directory"_s << u"not a regular file but a directory"_s;
}

// A picture, a calendar or the settings file over what is not a regular file is refused
// with what it is, before a new file or a lock is made beside it or beside the end of its
// link (/dev), as root too.
void tst_OutputFiles::unusableTargetRefusedBeforeAnythingIsMade()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    const QString path = m_dir->filePath(u"out"_s);
    QVERIFY(MakeUnusableFile(path, kind));
    const QStringList folders{m_dir->path(),
                              QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath()};
    CreationWatch watch(folders);
    QVERIFY(watch.watchesAll(folders));

    QString why;
    QVERIFY(!ReplaceRegularFile(path, kWritten, &why));
    QCOMPARE(why, problem);
    QVERIFY(!ResolveOutputPath(path, &why));
    QCOMPARE(why, problem);
    CProfile profile(path);
    QVERIFY(!profile.WriteProfileString("Ondavel", "Location", "Harbour"));
    QCOMPARE(profile.errorString(), problem);
    QCOMPARE(watch.created(), QStringList());
    QCOMPARE(DirectoryEntries(m_dir->path()), QStringList{u"out"_s});
}

void tst_OutputFiles::settingsFileBehindAnotherUsersLink()
{
    if (!IsRoot())
        QSKIP("only root can give a link to another user");
    const QString victim = m_dir->filePath(u"victim.conf"_s);
    WriteWholeFile(victim, kVictim);
    QCOMPARE(::chmod(Name(m_dir->path()).constData(), 01777), 0);
    const QString settings = m_dir->filePath(u"ebbmark.INI"_s);
    QCOMPARE(::symlink(Name(victim).constData(), Name(settings).constData()), 0);
    QCOMPARE(::lchown(Name(settings).constData(), kOtherUser, kOtherUser), 0);
    QCOMPARE(::chown(Name(m_dir->path()).constData(), kOtherUser, kOtherUser), 0);
    // A link of the directory's owner is followed, as the kernel follows it.
    CProfile profile(settings);
    QVERIFY2(profile.WriteProfileString("Ondavel", "Location", "Harbour"),
             qPrintable(profile.errorString()));
    QCOMPARE(ReadWholeFile(victim),
             QByteArray("# the victim's own file\n[Ondavel]\nLocation=Harbour\n"));

    QCOMPARE(::chown(Name(m_dir->path()).constData(), 0, 0), 0);
    WriteWholeFile(victim, kVictim);
    QVERIFY(!profile.WriteProfileString("Ondavel", "Location", "Harbour"));
    QCOMPARE(profile.errorString(), u"a symbolic link of another user in a shared directory"_s);
    QCOMPARE(ReadWholeFile(victim), QByteArray(kVictim));
}

void tst_OutputFiles::staleNewFilesRemoved()
{
    const QString target = m_dir->filePath(u"picture.png"_s);
    WriteWholeFile(target, kVictim);
    // Left by stores killed outright: an old one, a recent one (a store still running), and
    // files of the user's own that merely look alike.
    const QStringList names{u"picture.png.ebbmark-1x2y3z"_s, u"picture.png.ebbmark-recent"_s,
                            u"picture.png.old"_s, u"picture.png.ebbmark-"_s,
                            u"other.png.ebbmark-1x2y3z"_s};
    for (const QString& name : names) {
        WriteWholeFile(m_dir->filePath(name), "left\n");
        if (name != u"picture.png.ebbmark-recent"_s) {
            const timeval old[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
            QCOMPARE(::utimes(Name(m_dir->filePath(name)).constData(), old), 0);
        }
    }
    QString problem;
    QVERIFY2(ReplaceRegularFile(target, kWritten, &problem), qPrintable(problem));
    QCOMPARE(ReadWholeFile(target), QByteArray(kWritten));
    QStringList expected{u"other.png.ebbmark-1x2y3z"_s, u"picture.png"_s, u"picture.png.ebbmark-"_s,
                         u"picture.png.ebbmark-recent"_s, u"picture.png.old"_s};
    QCOMPARE(DirectoryEntries(m_dir->path()), expected);
}

void tst_OutputFiles::newFileRemovedOnTermination_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void tst_OutputFiles::newFileRemovedOnTermination()
{
    QFETCH(int, signal);
    const QString settings = m_dir->filePath(u"ebbmark.INI"_s);
    WriteWholeFile(settings, "[Ondavel]\nLocation=Cove\n");
    QProcess store;
    StartSlowStore(store, settings, u"Location"_s, u"Harbour"_s);
    QVERIFY(store.waitForStarted());
    QVERIFY(AppearsIn(m_dir->path(), u".ebbmark-"_s));
    QCOMPARE(::kill(static_cast<pid_t>(store.processId()), signal), 0);
    QVERIFY(store.waitForFinished(10000));
    QCOMPARE(ReadWholeFile(settings), QByteArray("[Ondavel]\nLocation=Cove\n"));
    QCOMPARE(DirectoryEntries(m_dir->path()), QStringList{u"ebbmark.INI"_s});
}

void tst_OutputFiles::liveHolderWithoutNativeLockNotTakenOver()
{
    // A copy whose native lock failed (a reader held its file at that moment) and that has
    // been storing for longer than any stale time: it still runs, so it still holds the lock.
    const QString settings = m_dir->filePath(u"ebbmark.INI"_s);
    WriteWholeFile(settings, "[Ondavel]\nLocation=Cove\n");
    const QString lock = settings + u".lock"_s;
    WriteWholeFile(lock, QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                             QCoreApplication::applicationName().toUtf8() + '\n');
    const timeval old[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    QCOMPARE(::utimes(Name(lock).constData(), old), 0);

    CProfile profile(settings);
    QVERIFY(!profile.WriteProfileString("Ondavel", "Location", "Harbour"));
    QCOMPARE(profile.errorString(),
             u"locked by process %1 (%2)"_s.arg(QCoreApplication::applicationPid())
                 .arg(QCoreApplication::applicationName()));
    QCOMPARE(ReadWholeFile(settings), QByteArray("[Ondavel]\nLocation=Cove\n"));
    QVERIFY(QFile::exists(lock));
}

void tst_OutputFiles::storeDuringAnotherStoreIsKept()
{
    const QString settings = m_dir->filePath(u"ebbmark.INI"_s);
    WriteWholeFile(settings, "[Ondavel]\nLocation=Cove\n");
    QProcess slow;
    StartSlowStore(slow, settings, u"Date"_s, u"first"_s);
    QVERIFY(slow.waitForStarted());
    QVERIFY(AppearsIn(m_dir->path(), u".ebbmark-"_s));
    // Readers at the same time, as a window and a status bar would read.
    for (int i = 0; i < 3; ++i)
        CProfile(settings).GetProfileString("Ondavel", "Location", "");
    QProcess second;
    second.start(QStringLiteral(STORE_HELPER), {settings, u"Time"_s, u"second"_s, u"1"_s});
    QVERIFY(second.waitForFinished(10000));
    QVERIFY(slow.waitForFinished(10000));
    QCOMPARE(slow.exitCode(), 0);
    // The second store waited for the first, or said it could not: never one lost.
    const QByteArray file = ReadWholeFile(settings);
    QVERIFY(file.contains("Date=first0"));
    QCOMPARE(file.contains("Time=second0"), second.exitCode() == 0);
}

QTEST_GUILESS_MAIN(tst_OutputFiles)
#include "tst_outputfiles.moc"
