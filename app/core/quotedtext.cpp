#include "app/core/quotedtext.h"

#include <QList>

#include <algorithm>

namespace
{

bool IsEscaped(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

QString Escaped(char32_t c)
{
    if (c == U'\n') {
        return QStringLiteral("\\n");
    }
    if (c == U'\r') {
        return QStringLiteral("\\r");
    }
    if (c == U'\t') {
        return QStringLiteral("\\t");
    }
    if (IsEscaped(c)) {
        return QString::asprintf("\\x{%X}", static_cast<unsigned>(c));
    }
    return QString::fromUcs4(&c, 1);
}

QString EscapedUpTo(const QString& text, qsizetype shown)
{
    QString escaped;
    qsizetype characters = 0;
    for (const char32_t c : text.toUcs4()) {
        if (++characters > shown) {
            escaped += QStringLiteral("...");
            break;
        }
        escaped += Escaped(c);
    }
    return escaped;
}

} // namespace

QString EscapedText(const QString& text)
{
    return EscapedUpTo(text, text.size());
}

QString QuotedText(const QString& text)
{
    constexpr qsizetype kShown = 60;
    return u'\'' + EscapedUpTo(text, kShown) + u'\'';
}

QString ListedText(const QString& text)
{
    // Most texts need nothing, and a listing holds thousands.
    const bool plain =
        std::none_of(text.begin(), text.end(), [](QChar c) { return IsEscaped(c.unicode()); });
    const QString escaped = plain ? text : EscapedText(text);
    static constexpr QStringView kFormulaStarts = u"=+-@";
    if (!escaped.isEmpty() && kFormulaStarts.contains(escaped.front())) {
        return u'\'' + escaped;
    }
    return escaped;
}
