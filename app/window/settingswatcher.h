#pragma once

#include <QDeadlineTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <sys/stat.h>

// Tells when the settings file (or a folder, such as one of harmonics files) changes on disk,
// whoever changed it: another copy of the program, the command line, a timer, an import. A store
// replaces the file, which ends a watch on the file itself, so its directory is watched as well and
// the file's watch renewed after each change; so is the directory of every symbolic link on the
// way, and the way is resolved again after each change. Nothing runs between changes: no polling.
class SettingsWatcher : public QObject
{
    Q_OBJECT

public:
    explicit SettingsWatcher(QString path, QObject* parent = nullptr);

signals:
    // The file was written, replaced, created or removed; emitted once the writing settled.
    void changed();

private:
    // The file as the last look found it: which file the path leads to, and its last write.
    struct FileState {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        bool operator==(const FileState& other) const;
    };

    void OnNotified();
    // One reload for a burst of changes, at most kMaxDelayMs after its first.
    void Settle();
    void OnSettled();
    // Watches the file and the directories it may appear in; `renewFile` watches the file
    // afresh, for after it was replaced.
    void Watch(bool renewFile);
    // Adds a watch on `path`; one that cannot be had is logged, once.
    void AddWatch(const QString& path);
    FileState CurrentState() const;

    QString m_path;
    QFileSystemWatcher m_watcher;
    QSet<QString> m_unwatchable;
    // A store writes, renames and unlocks in quick steps; one reload follows all of them.
    QTimer m_settle;
    QDeadlineTimer m_firstChange;
    FileState m_state;
};
