#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

// Writes `contents` as the whole file at `path`; a failed write fails the test.
inline void WriteWholeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
}

// The whole file at `path`; empty when it cannot be read.
inline QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
