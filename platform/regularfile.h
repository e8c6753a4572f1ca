#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The one rule for every file the program reads or replaces: only regular files. A directory,
// FIFO, device or socket is refused without being read from or written to, so nothing blocks
// on it and nothing replaces it. Problems are short phrases naming the cause, for messages
// such as "cannot write FILE: <problem>".

struct RegularFileRead {
    enum class Status { Read, Missing, Refused };
    Status status = Status::Missing;
    QByteArray data;
    QString problem; // why the file was refused
};

// The whole file, read once; a file larger than `maxBytes` is refused without being read.
RegularFileRead ReadRegularFile(const QString& path, qint64 maxBytes);

// The end of a chain of symbolic links, which need not exist; nothing for a loop.
std::optional<QString> ResolveSymbolicLinks(const QString& path);

// The old rule: a regular file marked read-only (no write permission for anyone) is not
// replaced, even by the administrator. The mode bits tell, not what this process may do.
bool IsMarkedReadOnly(const QString& path);

// Why what `path` names, its links followed, is not a regular file; nothing for a regular
// file or for nothing there. Asked before anything is made beside it (a lock, a new file).
std::optional<QString> NotRegularFileProblem(const QString& path);

// Where a file to be replaced lies: the end of `path`'s symbolic links, each followed only
// where the kernel's protection of shared directories would follow it (the link belongs to
// this user or to its directory's owner, or the directory is not both sticky and
// world-writable), and never to a file that does not exist; nothing, with `problem`, when a
// link may not be followed or its end is not a regular file, so that nothing is made beside
// a device, a pipe or a directory before it is refused.
std::optional<QString> ResolveOutputPath(const QString& path, QString* problem);

// Replaces the file at the end of `path`'s symbolic links, followed as ResolveOutputPath
// follows them, or creates it: `contents` go into a new file beside it, which gets the old
// file's permissions, owner and group, is synced and then takes the old one's name, all
// through the directory as it was opened, so nothing swapped in meanwhile is written through.
// On any failure the old file is left whole, no new file is left behind and `problem` says
// why. SIGTERM, SIGHUP or SIGINT during a store remove its new file; this user's new files
// older than a minute, which a killed store left, are removed by the next store. A file
// marked read-only, or whose owner or group this process cannot give the new file, is
// refused rather than taken over.
bool ReplaceRegularFile(const QString& path, QByteArrayView contents, QString* problem);

// While it lives, SIGTERM, SIGHUP and SIGINT remove the file `name` in `directory` (a
// directory descriptor, or AT_FDCWD for an absolute name), then end the process as they would
// have: for the files of a store in progress, which nobody else removes. Not for use from
// several threads at once.
class RemovedOnTermination
{
public:
    RemovedOnTermination(int directory, const QByteArray& name);
    ~RemovedOnTermination();
    RemovedOnTermination(const RemovedOnTermination&) = delete;
    RemovedOnTermination& operator=(const RemovedOnTermination&) = delete;

private:
    int m_slot = -1;
};

// Standard input, output or error that the process was started without are opened on
// /dev/null the wrong way round, so that no file the program opens takes their number and
// every write to a closed output still fails.
void ReserveStandardDescriptors();
