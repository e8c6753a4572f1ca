#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

// Puts at `path` what no file of the program may be read from or replaced by: "fifo" a named
// pipe, "device" a symbolic link to /dev/zero, "directory", "sparse" a sparse file of 16 GiB.
// False for another kind, or when it cannot be made.
inline bool MakeUnusableFile(const QString& path, const QString& kind)
{
    if (kind == u"fifo") {
        return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    }
    if (kind == u"device") {
        return QFile::link(QStringLiteral("/dev/zero"), path);
    }
    if (kind == u"directory") {
        return ::mkdir(QFile::encodeName(path).constData(), 0755) == 0;
    }
    if (kind == u"sparse") {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(qint64(16) << 30);
    }
    return false;
}
