#include "app/cli/jsontext.h"

#include <charconv>
#include <cstdlib>
#include <ctime>

QString JsonString(const QString& text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') {
            quoted += u'\\';
            quoted += c;
        } else if (c == u'\n') {
            quoted += QStringLiteral("\\n");
        } else if (c == u'\t') {
            quoted += QStringLiteral("\\t");
        } else if (c.unicode() < 0x20) {
            quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        } else {
            quoted += c;
        }
    }
    return quoted + u'"';
}

QString JsonLocalTime(CTime time)
{
    std::tm fields{};
    if (!time.GetLocalTm(&fields)) {
        return QStringLiteral("null");
    }
    const long offset = std::labs(fields.tm_gmtoff);
    QString text = QString::asprintf(
        "\"%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", fields.tm_year + 1900, fields.tm_mon + 1,
        fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec,
        fields.tm_gmtoff < 0 ? '-' : '+', offset / 3600, offset / 60 % 60);
    // Some zones' early offsets are not whole minutes.
    if (offset % 60 != 0) {
        text += QString::asprintf(":%02ld", offset % 60);
    }
    return text + u'"';
}

QString JsonNumber(double value)
{
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return QString::fromLatin1(digits, result.ptr - digits);
}
