#include "platform/profiletext.h"
#include "platform/utf8.h"

#include <algorithm>
#include <array>

namespace profiletext
{

namespace
{

// The old system read a value into a buffer of 260 characters.
constexpr qsizetype kMaxValueCharacters = 259;
// Far above any real profile; a larger file is not taken into memory.
constexpr qint64 kMaxFileBytes = 1 << 20;

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

// The first `maxCharacters` characters, never cutting a character in two; a byte that is not
// UTF-8 counts as one character.
QByteArrayView LeadingCharacters(QByteArrayView text, qsizetype maxCharacters)
{
    const std::string_view bytes(text.data(), std::size_t(text.size()));
    std::size_t pos = 0;
    for (qsizetype count = 0; count < maxCharacters && pos < bytes.size(); ++count) {
        pos += std::max<std::size_t>(1, Utf8SequenceLength(bytes, pos));
    }
    return text.first(qsizetype(pos));
}

bool IsAscii(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A section or key name as it is looked for, compared with the names in the file.
class NameMatcher
{
public:
    explicit NameMatcher(QByteArrayView name)
        : m_name(name), m_bAscii(IsAscii(name)), m_bUtf8(name.isValidUtf8()),
          m_folded(m_bUtf8 ? QString::fromUtf8(name).toCaseFolded() : QString())
    {
    }

    bool Matches(QByteArrayView candidate) const
    {
        if (m_bAscii && IsAscii(candidate)) {
            return candidate.compare(m_name, Qt::CaseInsensitive) == 0;
        }
        // Names that are not UTF-8 have no letter case to ignore.
        if (!m_bUtf8 || !candidate.isValidUtf8()) {
            return candidate == m_name;
        }
        return QString::fromUtf8(candidate).toCaseFolded() == m_folded;
    }

private:
    QByteArrayView m_name;
    bool m_bAscii;
    bool m_bUtf8;
    QString m_folded;
};

SParsedLine ParseLine(QByteArrayView text)
{
    const QByteArrayView trimmed = Trimmed(text);
    if (trimmed.empty()) {
        return {};
    }
    if (trimmed.front() == ';') {
        return {LineKind::Comment, {}, {}, 0};
    }
    if (trimmed.front() == '[') {
        const qsizetype close = trimmed.lastIndexOf(']');
        if (close > 0) {
            return {LineKind::Section, Trimmed(trimmed.sliced(1, close - 1)), {}, 0};
        }
    }
    const qsizetype equals = text.indexOf('=');
    if (equals < 0) {
        return {};
    }
    qsizetype valueBegin = equals + 1;
    while (valueBegin < text.size() && IsBlank(text[valueBegin])) {
        ++valueBegin;
    }
    return {LineKind::Entry, Trimmed(text.first(equals)), Trimmed(text.sliced(valueBegin)),
            valueBegin};
}

} // namespace

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

QByteArrayView Trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

bool IsQuoted(QByteArrayView text)
{
    return text.size() >= 2 && IsQuote(text.front()) && text.front() == text.back();
}

QByteArrayView Unquoted(QByteArrayView value)
{
    return IsQuoted(value) ? value.sliced(1, value.size() - 2) : value;
}

// Lines end at LF, CR LF or a CR alone, whichever the file uses, even mixed.
std::vector<SLine> SplitLines(QByteArrayView data)
{
    std::vector<SLine> lines;
    // Editors on other systems may start a UTF-8 file with a byte order mark; it is no text.
    qsizetype begin = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (begin < data.size()) {
        SLine line;
        line.begin = begin;
        qsizetype pos = begin;
        while (pos < data.size() && !IsLineBreak(data[pos])) {
            ++pos;
        }
        line.textEnd = pos;
        if (pos < data.size()) {
            const bool crlf = data[pos] == '\r' && pos + 1 < data.size() && data[pos + 1] == '\n';
            pos += crlf ? 2 : 1;
        }
        line.end = pos;
        lines.push_back(line);
        begin = line.end;
    }
    return lines;
}

// The file's own line break: the one most of its lines end with (the first of them on a tie),
// so that stray bytes of another kind do not decide; LF for a file without any.
QByteArray LineBreakOf(QByteArrayView data)
{
    const std::array<QByteArrayView, 3> kinds = {"\n", "\r\n", "\r"};
    std::array<qsizetype, 3> counts{};
    std::array<qsizetype, 3> firstSeen{};
    firstSeen.fill(data.size());
    for (const SLine& line : SplitLines(data)) {
        const QByteArrayView lineBreak = data.sliced(line.textEnd, line.end - line.textEnd);
        for (size_t kind = 0; kind < kinds.size(); ++kind) {
            if (lineBreak == kinds[kind]) {
                ++counts[kind];
                firstSeen[kind] = std::min(firstSeen[kind], line.textEnd);
            }
        }
    }
    size_t best = 0;
    for (size_t kind = 1; kind < kinds.size(); ++kind) {
        if (counts[kind] > counts[best] ||
            (counts[kind] == counts[best] && firstSeen[kind] < firstSeen[best])) {
            best = kind;
        }
    }
    return kinds[best].toByteArray();
}

std::vector<QByteArrayView> LineTexts(QByteArrayView data)
{
    std::vector<QByteArrayView> texts;
    for (const SLine& line : SplitLines(data)) {
        texts.push_back(data.sliced(line.begin, line.textEnd - line.begin));
    }
    return texts;
}

SKeyPlace FindKey(const std::vector<QByteArrayView>& texts, QByteArrayView section,
                  QByteArrayView key)
{
    const NameMatcher sectionMatcher(section);
    const NameMatcher keyMatcher(key);
    SKeyPlace place;
    for (size_t i = 0; i < texts.size(); ++i) {
        const SParsedLine parsed = ParseLine(texts[i]);
        if (parsed.kind == LineKind::Section) {
            if (place.sectionLine) {
                break; // only the first copy of a section counts
            }
            if (sectionMatcher.Matches(parsed.name)) {
                place.sectionLine = place.lastEntryLine = i;
            }
        } else if (parsed.kind == LineKind::Entry && place.sectionLine) {
            place.lastEntryLine = i;
            if (!place.keyLine && keyMatcher.Matches(parsed.name)) {
                place.keyLine = i;
                place.entry = parsed;
            }
        }
    }
    return place;
}

std::optional<QByteArray> ValueIn(QByteArrayView data, std::string_view section,
                                  std::string_view key)
{
    const SKeyPlace place = FindKey(LineTexts(data), section, key);
    if (!place.keyLine) {
        return std::nullopt;
    }
    return LeadingCharacters(Unquoted(place.entry.value), kMaxValueCharacters).toByteArray();
}

// The file as the profile rules can read it, or why it cannot be: besides what every file
// read refuses, a text in UTF-16, whose lines these rules would not find.
RegularFileRead ReadProfileFile(const QString& path)
{
    RegularFileRead read = ReadRegularFile(path, kMaxFileBytes);
    if (read.status == RegularFileRead::Status::Read &&
        (read.data.startsWith("\xFF\xFE") || read.data.startsWith("\xFE\xFF"))) {
        return {RegularFileRead::Status::Refused,
                {},
                QStringLiteral("written in UTF-16 (it starts with a UTF-16 byte order mark)")};
    }
    return read;
}

} // namespace profiletext
