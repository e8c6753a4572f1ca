#include "app/window/settingswatcher.h"

#include "app/core/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace
{

constexpr int kSettleMs = 200;
// However long the changes go on, a reload follows the first of them within this.
constexpr int kMaxDelayMs = 1000;
// Deeper than this a chain of symbolic links is taken as a loop.
constexpr int kMaxLinkDepth = 40;

// The directory a new file at `path` would appear in, or the nearest one above it that
// exists: a first store may create the settings directory itself.
QString NearestDirectory(const QString& path)
{
    QDir directory = QFileInfo(path).absoluteDir();
    while (!directory.exists() && !directory.isRoot()) {
        directory.setPath(QFileInfo(directory.absolutePath()).absolutePath());
    }
    return directory.absolutePath();
}

// Where `path` leads, and every directory in which a change may lead it elsewhere: the
// directory of each symbolic link on the way (a link retargeted or replaced by a real
// directory shows there) and the directory the file itself is in, where a store replaces it.
// Resolved from the root each time, so each directory named holds no link.
QString ResolvedPath(const QString& path, QStringList* directories)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        const QStringList parts = current.split(u'/', Qt::SkipEmptyParts);
        QString prefix;
        bool followed = false;
        for (qsizetype i = 0; i < parts.size() && !followed; ++i) {
            prefix += u'/' + parts[i];
            const QFileInfo info(prefix);
            if (!info.isSymLink()) {
                continue;
            }
            directories->append(NearestDirectory(prefix));
            current = info.symLinkTarget();
            for (qsizetype rest = i + 1; rest < parts.size(); ++rest) {
                current += u'/' + parts[rest];
            }
            followed = true;
        }
        if (!followed) {
            break;
        }
    }
    directories->append(NearestDirectory(current));
    directories->removeDuplicates();
    return current;
}

} // namespace

bool SettingsWatcher::FileState::operator==(const FileState& other) const
{
    return exists == other.exists && device == other.device && inode == other.inode &&
           size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
}

SettingsWatcher::SettingsWatcher(QString path, QObject* parent)
    : QObject(parent), m_path(std::move(path))
{
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &SettingsWatcher::OnSettled);
    // A change of the file itself always counts; elsewhere in its directory only when the
    // path then leads to another file or another write.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SettingsWatcher::Settle);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SettingsWatcher::OnNotified);
    Watch(true);
    m_state = CurrentState();
}

void SettingsWatcher::OnNotified()
{
    // A first store may have made the directory that the file is about to appear in.
    Watch(false);
    if (!(CurrentState() == m_state)) {
        Settle();
    }
}

void SettingsWatcher::Settle()
{
    if (!m_settle.isActive()) {
        m_firstChange.setRemainingTime(kMaxDelayMs);
    }
    m_settle.start(static_cast<int>(std::min<qint64>(kSettleMs, m_firstChange.remainingTime())));
}

void SettingsWatcher::OnSettled()
{
    Watch(true);
    m_state = CurrentState();
    emit changed();
}

void SettingsWatcher::Watch(bool renewFile)
{
    QStringList directories;
    const QString resolved = ResolvedPath(m_path, &directories);
    QStringList files;
    if (QFileInfo::exists(resolved)) {
        files << resolved;
    }

    const QStringList stale = m_watcher.directories();
    for (const QString& directory : stale) {
        if (!directories.contains(directory)) {
            m_watcher.removePath(directory);
        }
    }
    for (const QString& directory : std::as_const(directories)) {
        if (!m_watcher.directories().contains(directory)) {
            AddWatch(directory);
        }
    }
    // A replaced file's watch followed the old file away: watch the path's file afresh.
    if (renewFile && !m_watcher.files().isEmpty()) {
        m_watcher.removePaths(m_watcher.files());
    }
    for (const QString& watched : std::as_const(files)) {
        if (!m_watcher.files().contains(watched)) {
            AddWatch(watched);
        }
    }
}

void SettingsWatcher::AddWatch(const QString& path)
{
    if (m_watcher.addPath(path)) {
        m_unwatchable.remove(path);
        return;
    }
    // Said once for each path, not at every look again; the window goes on without it.
    if (!m_unwatchable.contains(path)) {
        m_unwatchable.insert(path);
        qCWarning(lcSettings).noquote()
            << QStringLiteral("cannot watch %1: changes to %2 are not followed until the "
                              "program starts again")
                   .arg(path, m_path);
    }
}

SettingsWatcher::FileState SettingsWatcher::CurrentState() const
{
    struct stat status {
    };
    if (::stat(QFile::encodeName(m_path).constData(), &status) != 0) {
        return {};
    }
    return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}
