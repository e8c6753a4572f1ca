#include "app/core/quotedtext.h"

#include <QList>

QString QuotedText(const QString& text)
{
    constexpr qsizetype kShown = 60;
    QString shown;
    qsizetype characters = 0;
    for (const char32_t c : text.toUcs4()) {
        if (++characters > kShown) {
            shown += QStringLiteral("...");
            break;
        }
        if (c == U'\n') {
            shown += QStringLiteral("\\n");
        } else if (c == U'\r') {
            shown += QStringLiteral("\\r");
        } else if (c == U'\t') {
            shown += QStringLiteral("\\t");
        } else if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029) {
            shown += QString::asprintf("\\x{%X}", static_cast<unsigned>(c));
        } else {
            shown += QString::fromUcs4(&c, 1);
        }
    }
    return u'\'' + shown + u'\'';
}
