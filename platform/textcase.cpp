#include "textcase.h"

#include "utf8.h"

#include <QChar>

std::string UpperCasePlace(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, at);
        if (length == 0) {
            result += text[at++];
            continue;
        }
        // One character at a time, so the text keeps its length: a letter without a capital
        // of its own, such as "ß", stays as it is.
        AppendUtf8(result, QChar::toUpper(DecodeUtf8(text, at, length)));
        at += length;
    }
    return result;
}
