#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

constexpr char kBefore[] = "[Ondavel]\nLocation=Cove\nDate=1/2/93\n";

QStringList DirectoryEntries(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                QDir::System);
}

// The file's own permission bits, without what they mean for this process.
QFileDevice::Permissions ModeBits(QFileDevice::Permissions permissions)
{
    return permissions & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

bool IsRoot()
{
    return ::geteuid() == 0;
}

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
    void fileDeletedBeforeStore();
    void fileReplacedBeforeStore();
    void lockHeldByAnotherStore();
    void lockLeftByACrashedStore();
    void twoProcessesStoringAlternately();

private:
    void writeFile(const QString& path, const QByteArray& contents);
    static QByteArray readFile(const QString& path);

    std::optional<QTemporaryDir> m_dir;
    QString m_path;
};

void tst_ProfileFaults::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(u"test.INI"_s);
}

void tst_ProfileFaults::writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
}

QByteArray tst_ProfileFaults::readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_ProfileFaults::directoryCannotBeCreated()
{
    // A regular file where a directory should be: mkdir fails even for root.
    const QString blocker = m_dir->filePath(u"config"_s);
    writeFile(blocker, "not a directory");
    CProfile profile(blocker + u"/sub/test.INI"_s);
    QVERIFY(!profile.WriteProfileString("Ondavel", "Location", "Harbour"));
    QCOMPARE(readFile(blocker), QByteArray("not a directory"));
    QCOMPARE(DirectoryEntries(m_dir->path()), QStringList{u"config"_s});
}

void tst_ProfileFaults::directoryNotWritable()
{
    if (IsRoot())
        QSKIP("root writes into directories without write permission");
    writeFile(m_path, kBefore);
    QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    CProfile profile(m_path);
    const bool stored = profile.WriteProfileString("Ondavel", "Location", "Harbour");
    QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner));
    QVERIFY(!stored);
    QCOMPARE(readFile(m_path), QByteArray(kBefore));
    QCOMPARE(DirectoryEntries(m_dir->path()), QStringList{u"test.INI"_s});
}

void tst_ProfileFaults::fileNotWritable_data()
{
    QTest::addColumn<QFileDevice::Permissions>("permissions");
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
    writeFile(m_path, kBefore);
    QVERIFY(QFile::setPermissions(m_path, permissions));
    CProfile profile(m_path);
    QVERIFY(!profile.WriteProfileString("Ondavel", "Location", "Harbour"));
    QVERIFY(!profile.WriteProfileString("Ondavel", "AMPM", "0"));
    QCOMPARE(ModeBits(QFileInfo(m_path).permissions()), ModeBits(permissions));
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(readFile(m_path), QByteArray(kBefore));
    QCOMPARE(DirectoryEntries(m_dir->path()), QStringList{u"test.INI"_s});
}

void tst_ProfileFaults::fullDisk_data()
{
    QTest::addColumn<rlim_t>("fileSizeLimit");
    QTest::addColumn<bool>("stored");
    QTest::newRow("room for the file") << rlim_t(1 << 20) << true;
    QTest::newRow("no room for the file") << rlim_t(16 << 10) << false;
}

void tst_ProfileFaults::fullDisk()
{
    QFETCH(rlim_t, fileSizeLimit);
    QFETCH(bool, stored);
    // Large enough that the new file cannot be written under the smaller limit.
    const QByteArray before = "; " + QByteArray(64 << 10, '=') + "\n" + kBefore;
    writeFile(m_path, before);

    QProcess helper;
    helper.setChildProcessModifier([fileSizeLimit] {
        // Writes past the limit fail with EFBIG instead of killing the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    helper.start(QStringLiteral(STORE_HELPER), {m_path, u"Location"_s, u"Harbour"_s, u"1"_s});
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), stored ? 0 : 1);

    QByteArray expected = before;
    if (stored)
        expected.replace("Location=Cove", "Location=Harbour0");
    QCOMPARE(readFile(m_path), expected);
    QCOMPARE(DirectoryEntries(m_dir->path()), QStringList{u"test.INI"_s});
}

void tst_ProfileFaults::symbolicLinkWrittenThrough_data()
{
    QTest::addColumn<QString>("linkTarget");
    QTest::addColumn<QString>("realFile");
    QTest::addColumn<bool>("exists");
    QTest::newRow("absolute") << u"%1/real/test.INI"_s << u"real/test.INI"_s << true;
    QTest::newRow("relative") << u"real/test.INI"_s << u"real/test.INI"_s << true;
    QTest::newRow("chain") << u"%1/hop.INI"_s << u"real/test.INI"_s << true;
    QTest::newRow("target missing") << u"%1/real/new.INI"_s << u"real/new.INI"_s << false;
}

void tst_ProfileFaults::symbolicLinkWrittenThrough()
{
    QFETCH(QString, linkTarget);
    QFETCH(QString, realFile);
    QFETCH(bool, exists);
    const QString base = m_dir->path();
    QVERIFY(QDir(base).mkdir(u"real"_s));
    QVERIFY(QFile::link(base + u"/real/test.INI"_s, base + u"/hop.INI"_s));
    if (exists)
        writeFile(base + u'/' + realFile, kBefore);
    const QString target = linkTarget.contains(u"%1"_s) ? linkTarget.arg(base) : linkTarget;
    QCOMPARE(
        ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(m_path).constData()), 0);

    const QString linkedTo = QFile::symLinkTarget(m_path);

    CProfile profile(m_path);
    QVERIFY(profile.WriteProfileString("Ondavel", "Location", "Harbour"));
    QVERIFY(QFileInfo(m_path).isSymLink());
    QCOMPARE(QFile::symLinkTarget(m_path), linkedTo);
    QVERIFY(!QFileInfo(base + u'/' + realFile).isSymLink());
    QCOMPARE(readFile(base + u'/' + realFile),
             exists ? QByteArray("[Ondavel]\nLocation=Harbour\nDate=1/2/93\n")
                    : QByteArray("[Ondavel]\nLocation=Harbour\n"));
    QCOMPARE(profile.GetProfileString("Ondavel", "Location", ""), "Harbour");
}

void tst_ProfileFaults::symbolicLinkLoopRefused()
{
    const QString other = m_dir->filePath(u"other.INI"_s);
    QVERIFY(QFile::link(other, m_path));
    QVERIFY(QFile::link(m_path, other));
    CProfile profile(m_path);
    QVERIFY(!profile.WriteProfileString("Ondavel", "Location", "Harbour"));
    QVERIFY(QFileInfo(m_path).isSymLink());
    QVERIFY(QFileInfo(other).isSymLink());
}

void tst_ProfileFaults::fileDeletedBeforeStore()
{
    writeFile(m_path, kBefore);
    CProfile profile(m_path);
    QCOMPARE(profile.GetProfileString("Ondavel", "Location", ""), "Cove");
    QVERIFY(QFile::remove(m_path));
    QVERIFY(profile.WriteProfileString("Ondavel", "Date", "3/4/94"));
    QCOMPARE(readFile(m_path), QByteArray("[Ondavel]\nDate=3/4/94\n"));
}

void tst_ProfileFaults::fileReplacedBeforeStore()
{
    writeFile(m_path, kBefore);
    CProfile profile(m_path);
    QCOMPARE(profile.GetProfileString("Ondavel", "Location", ""), "Cove");
    const QString replacement = m_dir->filePath(u"replacement"_s);
    writeFile(replacement, "[Ondavel]\r\nTime=9:30\r\nDate=5/6/95\r\n");
    QVERIFY(::rename(QFile::encodeName(replacement).constData(),
                     QFile::encodeName(m_path).constData()) == 0);
    QVERIFY(profile.WriteProfileString("Ondavel", "Date", "3/4/94"));
    QCOMPARE(readFile(m_path), QByteArray("[Ondavel]\r\nTime=9:30\r\nDate=3/4/94\r\n"));
}

void tst_ProfileFaults::lockHeldByAnotherStore()
{
    writeFile(m_path, kBefore);
    QLockFile other(m_path + u".lock"_s);
    QVERIFY(other.tryLock(0));
    CProfile profile(m_path);
    QVERIFY(!profile.WriteProfileString("Ondavel", "Location", "Harbour"));
    QCOMPARE(readFile(m_path), QByteArray(kBefore));
    other.unlock();
    QVERIFY(profile.WriteProfileString("Ondavel", "Location", "Harbour"));
}

void tst_ProfileFaults::lockLeftByACrashedStore()
{
    writeFile(m_path, kBefore);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        QLockFile lock(m_path + u".lock"_s);
        ::_exit(lock.tryLock(0) ? 0 : 1); // dies holding the lock
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY(QFile::exists(m_path + u".lock"_s));

    CProfile profile(m_path);
    QVERIFY(profile.WriteProfileString("Ondavel", "Location", "Harbour"));
    QCOMPARE(readFile(m_path), QByteArray("[Ondavel]\nLocation=Harbour\nDate=1/2/93\n"));
    QCOMPARE(DirectoryEntries(m_dir->path()), QStringList{u"test.INI"_s});
}

void tst_ProfileFaults::twoProcessesStoringAlternately()
{
    constexpr int kStores = 200;
    writeFile(m_path, "[Ondavel]\nLocation=Cove\n[Other]\nKept=yes\n");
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
        const QByteArray contents = readFile(m_path);
        QVERIFY(contents.endsWith('\n'));
        for (const QByteArray& line : contents.chopped(1).split('\n'))
            QVERIFY2(wholeLine.match(QString::fromUtf8(line)).hasMatch(), line.constData());
        QVERIFY(contents.contains("[Other]\nKept=yes\n"));
        ++looks;
        first.waitForFinished(1);
        second.waitForFinished(1);
    }
    QVERIFY(looks > 0);
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);

    // No store was lost: each process's last value is there.
    const CProfile profile(m_path);
    QCOMPARE(profile.GetProfileString("Ondavel", "Date", ""),
             "first-" + std::to_string(kStores - 1));
    QCOMPARE(profile.GetProfileString("Ondavel", "Time", ""),
             "second-" + std::to_string(kStores - 1));
    QCOMPARE(profile.GetProfileString("Ondavel", "Location", ""), "Cove");
    QCOMPARE(profile.GetProfileString("Other", "Kept", ""), "yes");
    QCOMPARE(DirectoryEntries(m_dir->path()), QStringList{u"test.INI"_s});
}

QTEST_GUILESS_MAIN(tst_ProfileFaults)
#include "tst_profile_faults.moc"
