#include "app/window/settingswatcher.h"

#include "app/core/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <utility>

namespace
{

constexpr int kSettleMs = 200;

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

} // namespace

bool CSettingsWatcher::FileState::operator==(const FileState& other) const
{
    return exists == other.exists && device == other.device && inode == other.inode &&
           size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
}

CSettingsWatcher::CSettingsWatcher(QString path, QObject* parent)
    : QObject(parent), m_path(std::move(path))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &CSettingsWatcher::OnSettled);
    // A change of the file itself always counts; elsewhere in its directory only when the
    // path then leads to another file or another write.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_settle.start(); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &CSettingsWatcher::OnNotified);
    Watch(true);
    m_state = CurrentState();
}

void CSettingsWatcher::OnNotified()
{
    // A first store may have made the directory that the file is about to appear in.
    Watch(false);
    if (!(CurrentState() == m_state)) {
        m_settle.start();
    }
}

void CSettingsWatcher::OnSettled()
{
    Watch(true);
    m_state = CurrentState();
    emit changed();
}

void CSettingsWatcher::Watch(bool renewFile)
{
    QStringList directories{NearestDirectory(m_path)};
    QStringList files;
    const QFileInfo file(m_path);
    if (file.exists()) {
        files << file.absoluteFilePath();
    }
    // A store replaces the file at the end of the link, in that file's own directory.
    if (file.isSymLink()) {
        const QString target = file.canonicalFilePath();
        directories << NearestDirectory(target.isEmpty() ? file.symLinkTarget() : target);
        if (!target.isEmpty()) {
            files << target;
        }
    }
    directories.removeDuplicates();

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

void CSettingsWatcher::AddWatch(const QString& path)
{
    if (m_watcher.addPath(path)) {
        m_unwatchable.remove(path);
        return;
    }
    // Said once for each path, not at every look again; the window goes on without it.
    if (!m_unwatchable.contains(path)) {
        m_unwatchable.insert(path);
        qCWarning(lcSettings).noquote()
            << QStringLiteral("cannot watch %1: changes to the settings file %2 are not "
                              "followed until the program starts again")
                   .arg(path, m_path);
    }
}

CSettingsWatcher::FileState CSettingsWatcher::CurrentState() const
{
    struct stat status {
    };
    if (::stat(QFile::encodeName(m_path).constData(), &status) != 0) {
        return {};
    }
    return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}
