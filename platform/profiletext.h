#pragma once

// The line rules of a settings file, shared by its reading and its storing: where lines end,
// what a line is, where a key stands, what a value reads as.

#include "platform/regularfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace profiletext
{

// One line of the file: its text without the line break, and where the next line starts.
struct SLine {
    qsizetype begin = 0;
    qsizetype textEnd = 0;
    qsizetype end = 0;
};

enum class LineKind { Other, Comment, Section, Entry };

struct SParsedLine {
    LineKind kind = LineKind::Other;
    QByteArrayView name;  // section or key name, trimmed
    QByteArrayView value; // an entry's value as written, trimmed
    qsizetype valueBegin = 0;
};

// Where a key stands in the file, or where it would go.
struct SKeyPlace {
    std::optional<size_t> sectionLine; // the header of the section's first copy
    std::optional<size_t> keyLine;     // the first entry with the key
    size_t lastEntryLine = 0;          // the section's last entry, or its header
    SParsedLine entry;
};

bool IsBlank(char c);

bool IsLineBreak(char c);

QByteArrayView Trimmed(QByteArrayView text);

bool IsQuoted(QByteArrayView text);

QByteArrayView Unquoted(QByteArrayView value);

// Lines end at LF, CR LF or a CR alone, whichever the file uses, even mixed.
std::vector<SLine> SplitLines(QByteArrayView data);

// The file's own line break: the one most of its lines end with (the first of them on a tie),
// so that stray bytes of another kind do not decide; LF for a file without any.
QByteArray LineBreakOf(QByteArrayView data);

std::vector<QByteArrayView> LineTexts(QByteArrayView data);

SKeyPlace FindKey(const std::vector<QByteArrayView>& texts, QByteArrayView section,
                  QByteArrayView key);

std::optional<QByteArray> ValueIn(QByteArrayView data, std::string_view section,
                                  std::string_view key);

// The file as the profile rules can read it, or why it cannot be: besides what every file
// read refuses, a text in UTF-16, whose lines these rules would not find.
RegularFileRead ReadProfileFile(const QString& path);

} // namespace profiletext
