#include "platform/profile.h"
#include "support/creationwatch.h"
#include "support/unusablefile.h"
#include "support/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

// The text is 36 bytes long, but sizeof gives 37 because it counts the terminating zero; the
// arithmetic in unusableFileRefused allows for that.
constexpr char kBefore[] = "[Ondavel]\nLocation=Cove\nDate=1/2/93\n";

// Hidden and System widen the listing to dot files, pipes and broken links, so a leftover of such
// a kind cannot pass unseen. QDir sorts by name by default, which makes the result fit for
// comparing with a fixed list.
QStringList DirectoryEntries(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                QDir::System);
}

// The file's own permission bits, without what they mean for this process.
QFileDevice::Permissions ModeBits(QFileDevice::Permissions permissions)
{
    // Qt reports the User bits for whoever runs the test, so the same mode gives different values
    // for root and for an ordinary user. Masking them leaves owner, group and others to compare.
    return permissions & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

bool IsRoot()
{
    return ::geteuid() == 0;
}

// The id of a process that has ended.
pid_t EndedProcess()
{
    // Waiting does more than let the child end: until it is reaped, its id still names a zombie,
    // which a check such as kill(pid, 0) would find alive.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

// Runs `body` in a child process, which is killed when it takes longer than `seconds`;
// its exit status, or -1 when it did not finish by itself.
int ExitStatusInChild(const std::function<int()>& body, unsigned seconds)
{
    // The body runs in a copy of the test, so a failed QVERIFY in there would not reach the
    // parent's results. Bodies report through small return values instead, as an exit status keeps
    // only its low eight bits.
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(seconds);
        ::_exit(body());
    }
    int status = 0;
    // A child ended by SIGALRM was signalled and did not exit, so WIFEXITED is false and the
    // time-out comes out as -1, apart from the 0 to 255 that an exit can give.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// The owner of the files that another user's home would hold.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

} // namespace

// Stores that meet a fault: the previous file stays whole and the store reports failure, or
// the new file is whole.
class tst_ProfileFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void directoryCannotBeCreated();
    void directoryNotWritable();
    void fileNotWritable_data();
    void fileNotWritable();
    void fullDisk_data();
    void fullDisk();
    void symbolicLinkWrittenThrough_data();
    void symbolicLinkWrittenThrough();
    void symbolicLinkLoopRefused();
    void symbolicLinkToNothingRefused();
    void fileDeletedBeforeStore();
    void fileReplacedBeforeStore();
    void lockHeldByAnotherStore();
    void lockLeftByACrashedStore();
    void lockTakeoverLeftHalfDone_data();
    void lockTakeoverLeftHalfDone();
    void twoProcessesStoringAlternately();
    void loadsNeverMixTwoReferences();
    void unusableFileRefused_data();
    void unusableFileRefused();
    void ownerAndGroupKept();
    void ownerThatCannotBeKeptRefused();

private:
    // Declared outside the private slots, so Qt Test does not run it as a test of its own.
    void expectStoreWithNoLockLeft();

    // Optional so that init can throw the old directory away and make a new one while the test
    // object lives on.
    std::optional<QTemporaryDir> m_dir;
    QString m_path;
};

// emplace destroys the previous QTemporaryDir, which removes its directory and contents, before it
// makes the next. Only the path is set here; the tests create the file, or leave it out,
// themselves.
void tst_ProfileFaults::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(u"test.INI"_s);
}

// A store over the file kBefore goes through at once, and no lock file is left beside it: the
// lock's own stale times are longer than a store waits.
void tst_ProfileFaults::expectStoreWithNoLockLeft()
{
    CProfile profile(m_path);
    // A failed check here returns from this helper only, though Qt Test still marks the running
    // test as failed. Both callers have it as their last step, so nothing runs on after a failure.
    QVERIFY2(profile.WriteProfileString("Ondavel", "Location", "Harbour"),
             qPrintable(profile.errorString()));
    QCOMPARE(ReadWholeFile(m_path), QByteArray("[Ondavel]\nLocation=Harbour\nDate=1/2/93\n"));
    QCOMPARE(DirectoryEntries(m_dir->path()), QStringList{u"test.INI"_s});
}

void tst_ProfileFaults::directoryCannotBeCreated()
{
    // A regular file where a directory should be: mkdir fails even for root.
    const QString blocker = m_dir->filePath(u"config"_s);
    WriteWholeFile(blocker, "not a directory");
    // The store would have to make config/sub before it could write test.INI. Besides the failure,
    // the checks below make sure that the blocking file was neither replaced nor changed.
    CProfile profile(blocker + u"/sub/test.INI"_s);
    QVERIFY(!profile.WriteProfileString("Ondavel", "Location", "Harbour"));
    QCOMPARE(ReadWholeFile(blocker), QByteArray("not a directory"));
    QCOMPARE(DirectoryEntries(m_dir->path()), QStringList{u"config"_s});
}

void tst_ProfileFaults::directoryNotWritable()
{
    if (IsRoot())
        QSKIP("root writes into directories without write permission");
    WriteWholeFile(m_path, kBefore);
    // Mode 0500 still lets the file be found and read; what fails is making a new entry, such as a
    // lock, beside it.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    CProfile profile(m_path);
    // The result is kept and not checked at once: a failing QVERIFY returns immediately and would
    // leave the directory read-only, so that its contents could not be removed. Write permission
    // comes back first, then the checks run.
    const bool stored = profile.WriteProfileString("Ondavel", "Location", "Harbour");
    QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner));
    QVERIFY(!stored);
    QCOMPARE(ReadWholeFile(m_path), QByteArray(kBefore));
    QCOMPARE(DirectoryEntries(m_dir->path()), QStringList{u"test.INI"_s});
}

void tst_ProfileFaults::fileNotWritable_data()
{
    QTest::addColumn<QFileDevice::Permissions>("permissions");
    // True where root's rights defeat the fault itself, so the row is skipped for root. The
    // read-only row runs for root as well and expects the refusal there too.
    QTest::addColumn<bool>("rootIgnores");
    QTest::newRow("read-only") << (QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                   QFileDevice::ReadGroup | QFileDevice::ReadOther)
                               << false;
    QTest::newRow("unreadable, so never replaced")
        << (QFileDevice::WriteOwner | QFileDevice::WriteUser) << true;
}

void tst_ProfileFaults::fileNotWritable()
{
    QFETCH(QFileDevice::Permissions, permissions);
    QFETCH(bool, rootIgnores);
    if (rootIgnores && IsRoot())
        QSKIP("root reads files without read permission");
    WriteWholeFile(m_path, kBefore);
    QVERIFY(QFile::setPermissions(m_path, permissions));
    CProfile profile(m_path);
    QVERIFY(!profile.WriteProfileString("Ondavel", "Location", "Harbour"));
    // The first store would change an existing line, this one would add a key that kBefore lacks;
    // both must be refused.
    QVERIFY(!profile.WriteProfileString("Ondavel", "AMPM", "0"));
    // The mode is compared before the next line loosens it. That loosening is needed in the
    // unreadable row, where the contents could not be read back otherwise.
    QCOMPARE(ModeBits(QFileInfo(m_path).permissions()), ModeBits(permissions));
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(ReadWholeFile(m_path), QByteArray(kBefore));
    QCOMPARE(DirectoryEntries(m_dir->path()), QStringList{u"test.INI"_s});
}

void tst_ProfileFaults::fullDisk_data()
{
    QTest::addColumn<rlim_t>("fileSizeLimit");
    QTest::addColumn<bool>("stored");
    // The file is 65575 bytes: 2 for the comment mark and its space, 65536 equals signs, a line
    // end and the 36 of kBefore. The first limit, 1048576 bytes, has room for it; the second,
    // 16384, does not.
    QTest::newRow("room for the file") << rlim_t(1 << 20) << true;
    QTest::newRow("no room for the file") << rlim_t(16 << 10) << false;
}

void tst_ProfileFaults::fullDisk()
{
    QFETCH(rlim_t, fileSizeLimit);
    QFETCH(bool, stored);
    // Large enough that the new file cannot be written under the smaller limit.
    const QByteArray before = "; " + QByteArray(64 << 10, '=') + "\n" + kBefore;
    WriteWholeFile(m_path, before);

    QProcess helper;
    // The modifier runs in the child between fork and exec, so the limit binds the helper and not
    // the test. Both the ignored signal and the resource limit survive exec.
    helper.setChildProcessModifier([fileSizeLimit] {
        // Writes past the limit fail with EFBIG instead of killing the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    // The arguments are the file, the key, a value prefix and the number of stores. The helper
    // appends a counter that starts at 0, which is why one store of Harbour is expected as
    // Harbour0.
    helper.start(QStringLiteral(STORE_HELPER), {m_path, u"Location"_s, u"Harbour"_s, u"1"_s});
    QVERIFY(helper.waitForFinished());
    // Checked apart from the code below, which means nothing for a helper that was killed by a
    // signal.
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), stored ? 0 : 1);

    QByteArray expected = before;
    if (stored)
        expected.replace("Location=Cove", "Location=Harbour0");
    QCOMPARE(ReadWholeFile(m_path), expected);
    QCOMPARE(DirectoryEntries(m_dir->path()), QStringList{u"test.INI"_s});
}

void tst_ProfileFaults::symbolicLinkWrittenThrough_data()
{
    // Qt Test fills this table before init has made the row's directory, so %1 holds the place of
    // its path until the test puts it in.
    QTest::addColumn<QString>("linkTarget");
    QTest::addColumn<QString>("realFile");
    QTest::newRow("absolute") << u"%1/real/test.INI"_s << u"real/test.INI"_s;
    QTest::newRow("relative") << u"real/test.INI"_s << u"real/test.INI"_s;
    // m_path leads to hop.INI, itself a link to real/test.INI, so the store has to follow two
    // links.
    QTest::newRow("chain") << u"%1/hop.INI"_s << u"real/test.INI"_s;
}

void tst_ProfileFaults::symbolicLinkWrittenThrough()
{
    QFETCH(QString, linkTarget);
    QFETCH(QString, realFile);
    const QString base = m_dir->path();
    QVERIFY(QDir(base).mkdir(u"real"_s));
    QVERIFY(QFile::link(base + u"/real/test.INI"_s, base + u"/hop.INI"_s));
    WriteWholeFile(base + u'/' + realFile, kBefore);
    const QString target = linkTarget.contains(u"%1"_s) ? linkTarget.arg(base) : linkTarget;
    // symlink stores the target text as given. In the relative row the link therefore holds
    // real/test.INI, which is resolved from the link's directory and not from the working
    // directory.
    QCOMPARE(
        ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(m_path).constData()), 0);

    const QString linkedTo = QFile::symLinkTarget(m_path);

    CProfile profile(m_path);
    QVERIFY(profile.WriteProfileString("Ondavel", "Location", "Harbour"));
    // Renaming a new file over m_path would replace the link and leave the real file old. The link
    // must remain and point where it did, and the new text must be in the file at its end.
    QVERIFY(QFileInfo(m_path).isSymLink());
    QCOMPARE(QFile::symLinkTarget(m_path), linkedTo);
    QVERIFY(!QFileInfo(base + u'/' + realFile).isSymLink());
    QCOMPARE(ReadWholeFile(base + u'/' + realFile),
             QByteArray("[Ondavel]\nLocation=Harbour\nDate=1/2/93\n"));
    QCOMPARE(profile.GetProfileString("Ondavel", "Location", ""), "Harbour");
}

void tst_ProfileFaults::symbolicLinkLoopRefused()
{
    const QString other = m_dir->filePath(u"other.INI"_s);
    // Each link names the other, so following them never reaches a file. The first is created
    // while its target is still missing, which a symbolic link allows.
    QVERIFY(QFile::link(other, m_path));
    QVERIFY(QFile::link(m_path, other));
    CProfile profile(m_path);
    QVERIFY(!profile.WriteProfileString("Ondavel", "Location", "Harbour"));
    QVERIFY(QFileInfo(m_path).isSymLink());
    QVERIFY(QFileInfo(other).isSymLink());
}

// A link to nothing is never followed: it could name any file the user may create.
void tst_ProfileFaults::symbolicLinkToNothingRefused()
{
    // The target's directory does exist, so a store that followed the link could create new.INI;
    // the refusal is not down to a missing directory.
    const QString target = m_dir->filePath(u"real/new.INI"_s);
    QVERIFY(QDir(m_dir->path()).mkdir(u"real"_s));
    QVERIFY(QFile::link(target, m_path));
    CProfile profile(m_path);
    QVERIFY(!profile.WriteProfileString("Ondavel", "Location", "Harbour"));
    QCOMPARE(profile.errorString(), u"a symbolic link to a file that does not exist"_s);
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(DirectoryEntries(m_dir->filePath(u"real"_s)), QStringList());
}

void tst_ProfileFaults::fileDeletedBeforeStore()
{
    WriteWholeFile(m_path, kBefore);
    CProfile profile(m_path);
    QCOMPARE(profile.GetProfileString("Ondavel", "Location", ""), "Cove");
    QVERIFY(QFile::remove(m_path));
    QVERIFY(profile.WriteProfileString("Ondavel", "Date", "3/4/94"));
    // Location=Cove was read earlier but must not come back: the store starts from what is on disk
    // now, here nothing, and writes only the section and the key it was given.
    QCOMPARE(ReadWholeFile(m_path), QByteArray("[Ondavel]\nDate=3/4/94\n"));
}

void tst_ProfileFaults::fileReplacedBeforeStore()
{
    WriteWholeFile(m_path, kBefore);
    CProfile profile(m_path);
    QCOMPARE(profile.GetProfileString("Ondavel", "Location", ""), "Cove");
    const QString replacement = m_dir->filePath(u"replacement"_s);
    WriteWholeFile(replacement, "[Ondavel]\r\nTime=9:30\r\nDate=5/6/95\r\n");
    // rename puts a different file under the same name, with other keys and CRLF line ends. The
    // store must work on that one: Time and the line ends stay, Date changes, and the Location
    // read before does not reappear.
    QVERIFY(::rename(QFile::encodeName(replacement).constData(),
                     QFile::encodeName(m_path).constData()) == 0);
    QVERIFY(profile.WriteProfileString("Ondavel", "Date", "3/4/94"));
    QCOMPARE(ReadWholeFile(m_path), QByteArray("[Ondavel]\r\nTime=9:30\r\nDate=3/4/94\r\n"));
}

void tst_ProfileFaults::lockHeldByAnotherStore()
{
    WriteWholeFile(m_path, kBefore);
    QLockFile other(m_path + u".lock"_s);
    // A second QLockFile on the same path is refused even within one process, so no child is
    // needed to hold the lock. The owner named in the expected message is thus the test itself.
    QVERIFY(other.tryLock(0));
    CProfile profile(m_path);
    QVERIFY(!profile.WriteProfileString("Ondavel", "Location", "Harbour"));
    QCOMPARE(profile.errorString(),
             u"locked by process %1 (%2)"_s.arg(QCoreApplication::applicationPid())
                 .arg(QCoreApplication::applicationName()));
    QCOMPARE(ReadWholeFile(m_path), QByteArray(kBefore));
    // The same CProfile object is used again: one refused store must not stop later ones once the
    // lock is free.
    other.unlock();
    QVERIFY(profile.WriteProfileString("Ondavel", "Location", "Harbour"));
}

void tst_ProfileFaults::lockLeftByACrashedStore()
{
    WriteWholeFile(m_path, kBefore);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // _exit ends the child without running destructors, so the QLockFile does not remove its file.
    // The exit status tells the parent whether the lock was really taken.
    if (child == 0) {
        QLockFile lock(m_path + u".lock"_s);
        ::_exit(lock.tryLock(0) ? 0 : 1); // dies holding the lock
    }
    int status = 0;
    // Reaping the child before the store matters: as a zombie, the owner named in the lock file
    // would still count as a running process.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY(QFile::exists(m_path + u".lock"_s));

    expectStoreWithNoLockLeft();
}

void tst_ProfileFaults::twoProcessesStoringAlternately()
{
    // Each process changes its own key of the same section this many times. Reading, changing and
    // replacing the file must happen under one lock, or one process would write back an old value
    // of the other's key.
    constexpr int kStores = 200;
    WriteWholeFile(m_path, "[Ondavel]\nLocation=Cove\n[Other]\nKept=yes\n");
    QProcess first;
    QProcess second;
    first.start(QStringLiteral(STORE_HELPER),
                {m_path, u"Date"_s, u"first-"_s, QString::number(kStores)});
    second.start(QStringLiteral(STORE_HELPER),
                 {m_path, u"Time"_s, u"second-"_s, QString::number(kStores)});
    QVERIFY(first.waitForStarted());
    QVERIFY(second.waitForStarted());

    // Every state of the file seen meanwhile is whole: only whole lines of either store.
    const QRegularExpression wholeLine(
        u"^(\\[Ondavel\\]|Location=Cove|Date=first-\\d+|Time=second-\\d+|\\[Other\\]|Kept=yes)$"_s);
    int looks = 0;
    while (first.state() != QProcess::NotRunning || second.state() != QProcess::NotRunning) {
        const QByteArray contents = ReadWholeFile(m_path);
        QVERIFY(contents.endsWith('\n'));
        // The last line end is cut off first; otherwise split would give an empty piece after it,
        // which wholeLine does not match.
        for (const QByteArray& line : contents.chopped(1).split('\n'))
            QVERIFY2(wholeLine.match(QString::fromUtf8(line)).hasMatch(), line.constData());
        QVERIFY(contents.contains("[Other]\nKept=yes\n"));
        ++looks;
        // No event loop runs here, so these calls are also what brings state() up to date; without
        // them the loop would not see the processes end. Each waits for a millisecond at most.
        first.waitForFinished(1);
        second.waitForFinished(1);
    }
    QVERIFY(looks > 0);
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);

    // No store was lost: each process's last value is there.
    const CProfile profile(m_path);
    // The helper counts from 0, so the last of 200 stores writes first-199.
    QCOMPARE(profile.GetProfileString("Ondavel", "Date", ""),
             "first-" + std::to_string(kStores - 1));
    QCOMPARE(profile.GetProfileString("Ondavel", "Time", ""),
             "second-" + std::to_string(kStores - 1));
    QCOMPARE(profile.GetProfileString("Ondavel", "Location", ""), "Cove");
    QCOMPARE(profile.GetProfileString("Other", "Kept", ""), "yes");
    QCOMPARE(DirectoryEntries(m_dir->path()), QStringList{u"test.INI"_s});
}

void tst_ProfileFaults::lockTakeoverLeftHalfDone_data()
{
    // What a store killed while it took the lock, or took over a stale one, leaves behind.
    QTest::addColumn<QByteArray>("lock");
    QTest::addColumn<QByteArray>("takeover"); // the ".rmlock" beside it
    // The lines follow QLockFile's own format: process id, application name, host name. The host
    // must be this machine's, as a process id can be checked only there.
    const QByteArray dead = QByteArray::number(EndedProcess()) + "\nebbmark\n" +
                            QSysInfo::machineHostName().toUtf8() + '\n';
    // A null array means no such file, an empty one a file of zero bytes; the test tells them
    // apart with isNull.
    const QByteArray none;
    QTest::newRow("empty takeover beside a dead owner's lock") << dead << QByteArray("");
    QTest::newRow("empty takeover alone") << none << QByteArray("");
    QTest::newRow("empty lock") << QByteArray("") << none;
    QTest::newRow("takeover and lock of dead owners") << dead << dead;
}

void tst_ProfileFaults::lockTakeoverLeftHalfDone()
{
    QFETCH(QByteArray, lock);
    QFETCH(QByteArray, takeover);
    WriteWholeFile(m_path, kBefore);
    if (!lock.isNull())
        WriteWholeFile(m_path + u".lock"_s, lock);
    if (!takeover.isNull())
        WriteWholeFile(m_path + u".lock.rmlock"_s, takeover);

    expectStoreWithNoLockLeft();
}

void tst_ProfileFaults::loadsNeverMixTwoReferences()
{
    constexpr int kStores = 300;
    WriteWholeFile(m_path, "[Ondavel]\nLocation=r\nDate=r\nTime=r\nAMPM=-1\n");
    QProcess storer;
    // The key * makes the helper store all four keys at once: Location, Date and Time get r0, r1
    // and so on, AMPM the bare number. The file written above starts as plain r with -1, the state
    // before the first store.
    storer.start(QStringLiteral(STORE_HELPER), {m_path, u"*"_s, u"r"_s, QString::number(kStores)});
    QVERIFY(storer.waitForStarted());

    // Each load takes the four keys of one reference: the place, date and time of one store
    // and its AM/PM flag, never some of one store and the rest of another.
    const CProfile profile(m_path);
    QSet<std::string> seen;
    while (storer.state() != QProcess::NotRunning) {
        // One snapshot serves all four reads, so the values compared come from a single load.
        const CProfile::CSnapshot file = profile.Load();
        const std::string place = file.GetProfileString("Ondavel", "Location", "");
        QCOMPARE(file.GetProfileString("Ondavel", "Date", ""), place);
        QCOMPARE(file.GetProfileString("Ondavel", "Time", ""), place);
        const int amPm = file.GetProfileInt("Ondavel", "AMPM", -2);
        // A flag of 7 calls for the place r7; the starting -1, like the -2 given for a missing
        // key, calls for plain r.
        QCOMPARE(place, amPm < 0 ? std::string("r") : "r" + std::to_string(amPm));
        seen.insert(place);
        // A wait of 0 ms brings the process state up to date without slowing the loads.
        storer.waitForFinished(0);
    }
    QCOMPARE(storer.exitCode(), 0);
    // With a single value seen, the loads might all have fallen before or after the stores and
    // shown nothing about mixing.
    QVERIFY(seen.size() > 1);
}

void tst_ProfileFaults::unusableFileRefused_data()
{
    // MakeUnusableFile makes the kinds fifo, device, directory and sparse; the test itself writes
    // the others.
    QTest::addColumn<QString>("kind");
    // The start that the reported reason must have; the rest of the message is left open.
    QTest::addColumn<QString>("problem");
    QTest::newRow("named pipe") << u"fifo"_s << u"not a regular file but a named pipe"_s;
    QTest::newRow("device behind a symbolic link")
        << u"device"_s << u"not a regular file but a character device"_s;
    QTest::newRow("directory") << u"directory"_s << u"not a regular file but a directory"_s;
    QTest::newRow("sparse file of 16 GiB") << u"sparse"_s << u"larger than 1 MiB"_s;
    QTest::newRow("one byte over 1 MiB") << u"over"_s << u"larger than 1 MiB"_s;
    QTest::newRow("UTF-16, little-endian") << u"utf16le"_s << u"written in UTF-16"_s;
    QTest::newRow("UTF-16, big-endian") << u"utf16be"_s << u"written in UTF-16"_s;
    QTest::newRow("unreadable") << u"unreadable"_s << u"Permission denied"_s;
}

void tst_ProfileFaults::unusableFileRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    if (kind == u"over"_s) {
        WriteWholeFile(m_path, kBefore + QByteArray((1 << 20) + 1 - int(sizeof kBefore) + 1, ';'));
    } else if (kind == u"utf16le"_s) {
        WriteWholeFile(m_path, QByteArray("\xFF\xFE[\0O\0]\0\n\0", 10));
    } else if (kind == u"utf16be"_s) {
        WriteWholeFile(m_path, QByteArray("\xFE\xFF\0[\0O\0]\0\n", 10));
    } else if (kind == u"unreadable"_s) {
        if (IsRoot())
            QSKIP("root reads files without read permission");
        WriteWholeFile(m_path, kBefore);
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::WriteOwner));
    } else {
        QVERIFY(MakeUnusableFile(m_path, kind));
    }
    const QFileInfo before(m_path);
    const QStringList entries = DirectoryEntries(m_dir->path());
    // Nothing is made beside what is not a regular file, nor beside the end of its link
    // (/dev), also by root.
    const QStringList folders{m_dir->path(),
                              QFileInfo(QFileInfo(m_path).canonicalFilePath()).absolutePath()};
    CreationWatch watch(folders);
    QVERIFY(watch.watchesAll(folders));

    // First where a hang would be cut short, then here, where the results can be looked at.
    const int status = ExitStatusInChild(
        [this] {
            CProfile profile(m_path);
            profile.Load();
            return profile.WriteProfileString("Ondavel", "Location", "Harbour") ? 1 : 0;
        },
        20);
    QCOMPARE(status, 0);

    CProfile profile(m_path);
    QString why;
    const CProfile::CSnapshot file = profile.Load(&why);
    QCOMPARE(file.GetProfileString("Ondavel", "Location", "default"), "default");
    QVERIFY2(why.startsWith(problem), qPrintable(why));
    QVERIFY(!profile.WriteProfileString("Ondavel", "Location", "Harbour"));
    QVERIFY2(profile.errorString().startsWith(problem), qPrintable(profile.errorString()));

    const QFileInfo after(m_path);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isFile(), before.isFile());
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.lastModified(), before.lastModified());
    QCOMPARE(DirectoryEntries(m_dir->path()), entries);
    if (!before.isFile())
        QCOMPARE(watch.created(), QStringList());
}

void tst_ProfileFaults::ownerAndGroupKept()
{
    if (!IsRoot())
        QSKIP("only root can give a file to another user");
    WriteWholeFile(m_path, kBefore);
    const QByteArray name = QFile::encodeName(m_path);
    // A new file made by root would belong to root, so a store that replaces this one has to hand
    // the new file over. Owner, group and mode are each checked for that.
    QCOMPARE(::chown(name.constData(), kOtherUser, kOtherGroup), 0);
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup));

    CProfile profile(m_path);
    QVERIFY2(profile.WriteProfileString("Ondavel", "Location", "Harbour"),
             qPrintable(profile.errorString()));
    struct stat info {
    };
    QCOMPARE(::stat(name.constData(), &info), 0);
    QCOMPARE(info.st_uid, kOtherUser);
    QCOMPARE(info.st_gid, kOtherGroup);
    // The mask drops the file type bits that st_mode also holds; 0640 is the read and write for
    // the owner and read for the group set above.
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
    QCOMPARE(ReadWholeFile(m_path), QByteArray("[Ondavel]\nLocation=Harbour\nDate=1/2/93\n"));
}

void tst_ProfileFaults::ownerThatCannotBeKeptRefused()
{
    if (!IsRoot())
        QSKIP("only root can make a file that another user may write but not own");
    // Root's file, which everyone may write, in a directory everyone may write: another user
    // could replace it, but it would then be theirs.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::Permissions(0x7777)));
    WriteWholeFile(m_path, kBefore);
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::Permissions(0x6666)));

    const int status = ExitStatusInChild(
        [this] {
            // The group goes first, since after setuid the process no longer has the right to
            // change it. Root cannot be regained afterwards, hence the child. Status 3 means that
            // the ids were not changed, 1 that the store went through, 2 that it failed for
            // another reason.
            if (::setgid(kOtherGroup) != 0 || ::setuid(kOtherUser) != 0)
                return 3;
            CProfile profile(m_path);
            if (profile.WriteProfileString("Ondavel", "Location", "Harbour"))
                return 1;
            return profile.errorString().startsWith(u"cannot keep its owner and group"_s) ? 0 : 2;
        },
        20);
    QCOMPARE(status, 0);
    QCOMPARE(QFileInfo(m_path).ownerId(), uint(0));
    QCOMPARE(ReadWholeFile(m_path), QByteArray(kBefore));
    QCOMPARE(DirectoryEntries(m_dir->path()), QStringList{u"test.INI"_s});
}

QTEST_GUILESS_MAIN(tst_ProfileFaults)
#include "tst_profile_faults.moc"
