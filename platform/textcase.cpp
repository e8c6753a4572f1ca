#include "textcase.h"

#include <QString>

namespace
{

// The length of the well-formed UTF-8 sequence that starts at `at`, or 0 when the byte there
// does not start one (no overlong forms, no surrogates, nothing above U+10FFFF).
std::size_t sequenceLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const unsigned lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned secondLow = 0x80;
    unsigned secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            secondLow = 0xA0;
        } else if (lead == 0xED) {
            secondHigh = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            secondLow = 0x90;
        } else if (lead == 0xF4) {
            secondHigh = 0x8F;
        }
    } else {
        return 0;
    }
    if (byte(1) < secondLow || byte(1) > secondHigh) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

void appendUpperCase(std::string& result, std::string_view validText)
{
    if (!validText.empty()) {
        result += QString::fromUtf8(validText.data(), static_cast<qsizetype>(validText.size()))
                      .toUpper()
                      .toStdString();
    }
}

} // namespace

std::string UpperCasePlace(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    std::size_t runStart = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = sequenceLength(text, at);
        if (length > 0) {
            at += length;
            continue;
        }
        appendUpperCase(result, text.substr(runStart, at - runStart));
        result += text[at];
        runStart = ++at;
    }
    appendUpperCase(result, text.substr(runStart));
    return result;
}
