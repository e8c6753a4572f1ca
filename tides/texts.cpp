#include "tides/texts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>

namespace tides
{

namespace
{

constexpr char32_t kEscape = 0x1B;
constexpr char32_t kBell = 0x07;
constexpr char32_t kControlSequenceIntroducer = 0x9B;
constexpr char32_t kStringTerminator = 0x9C;
constexpr std::string_view kZoneDirectory = "/usr/share/zoneinfo/";

// The next character of UTF-8 text at i (which it moves past), or none at an invalid sequence.
std::optional<char32_t> nextCharacter(std::string_view text, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    // C0 and C1 are left out because they could only start overlong forms of ASCII, and leads
    // above F4 would pass 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (i + static_cast<std::size_t>(length) > text.size()) {
        return std::nullopt;
    }
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode's end are not UTF-8.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        return std::nullopt;
    }
    i += static_cast<std::size_t>(length);
    return c;
}

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// Line and paragraph ends and tabs, which part words the way a blank does.
bool isBreak(char32_t c)
{
    return (c >= '\t' && c <= '\r') || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Marks that reorder the text around them.
bool isLayoutMark(char32_t c)
{
    return (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x061C;
}

} // namespace

// Does not check for surrogates or values above 0x10FFFF; the caller must pass a valid character.
// Example: 0xE9 becomes C3 A9.
void appendUtf8(std::string& text, char32_t c)
{
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// An empty text passes; a tab or newline does not.
bool isPlainText(std::string_view text)
{
    // Eight bytes at a time: thousands of texts are checked in every run.
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        // Copying avoids an unaligned read, and byte order does not matter because each byte gets
        // the same test.
        std::memcpy(&word, text.data() + i, 8);
        // With no byte of 0x80 or more: a byte below 0x20 borrows into its high bit, and 0x7F
        // carries into it.
        if ((word & kHigh) != 0 || ((word - 0x20 * kOnes) & ~word & kHigh) != 0 ||
            ((word + kOnes) & kHigh) != 0) {
            return false;
        }
    }
    for (; i < text.size(); ++i) {
        // The subtraction wraps, so one comparison checks both ends: 0x7E gives 0x5E and passes,
        // 0x7F gives 0x5F and 0x1F gives 0xFF, and both fail.
        if (static_cast<unsigned char>(text[i] - 0x20) > 0x5E) {
            return false;
        }
    }
    return true;
}

bool isUtf8(std::string_view bytes)
{
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    for (std::size_t i = 0; i < bytes.size();) {
        // Runs of ASCII eight bytes at a time: notes are long, and mostly ASCII.
        std::uint64_t word;
        if (i + 8 <= bytes.size() &&
            (std::memcpy(&word, bytes.data() + i, 8), (word & kHigh) == 0)) {
            i += 8;
        } else if (!nextCharacter(bytes, i)) {
            return false;
        }
    }
    return true;
}

std::string fileTextToUtf8(std::string_view bytes)
{
    if (isUtf8(bytes)) {
        return std::string(bytes);
    }
    std::string utf8;
    // One invalid sequence makes the whole text read as ISO 8859-1, where each byte value is its
    // code point. Without the unsigned cast, a signed char of 0x80 or more would widen to a huge
    // value.
    for (const char byte : bytes) {
        appendUtf8(utf8, static_cast<unsigned char>(byte));
    }
    return utf8;
}

std::string shownText(std::string_view utf8)
{
    if (isPlainText(utf8)) {
        return std::string(utf8);
    }
    std::string shown;
    // A break between two words leaves one blank, none at either end.
    bool brokenHere = false;
    enum class State { Text, Escape, Sequence, String } state = State::Text;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::optional<char32_t> next = nextCharacter(utf8, i);
        if (!next) {
            ++i;
            continue;
        }
        const char32_t c = *next;
        switch (state) {
        case State::Escape:
            // ESC [ starts a control sequence; ESC ] P X ^ _ a string up to its terminator;
            // any other character ends a two-character escape.
            state = c == '['                                                     ? State::Sequence
                    : (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') ? State::String
                                                                                 : State::Text;
            continue;
        case State::Sequence:
            // Parameters and intermediates run up to a final byte from @ to ~.
            if ((c >= 0x40 && c <= 0x7E) || isControl(c) || c > 0x7E) {
                state = State::Text;
            }
            continue;
        case State::String:
            if (c == kBell || c == kStringTerminator) {
                state = State::Text;
            } else if (c == kEscape) {
                state = State::Escape;
            }
            continue;
        case State::Text:
            break;
        }
        if (c == kEscape) {
            state = State::Escape;
        } else if (c == kControlSequenceIntroducer) {
            state = State::Sequence;
        } else if (c == 0x90 || c == 0x9D || c == 0x9E || c == 0x9F || c == 0x98) {
            state = State::String;
        } else if (isBreak(c)) {
            brokenHere = true;
        } else if (!isControl(c) && !isLayoutMark(c)) {
            if (brokenHere && !shown.empty() && shown.back() != ' ' && c != ' ') {
                shown += ' ';
            }
            brokenHere = false;
            appendUtf8(shown, c);
        }
    }
    return shown;
}

std::string foldedText(std::string_view utf8)
{
    std::string folded;
    folded.reserve(utf8.size());
    if (isPlainText(utf8)) {
        folded.resize(utf8.size());
        std::transform(utf8.begin(), utf8.end(), folded.begin(), [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
        });
        return folded;
    }
    for (std::size_t i = 0; i < utf8.size();) {
        const std::optional<char32_t> next = nextCharacter(utf8, i);
        if (!next) {
            // Invalid bytes are kept as they are, so texts that differ only there still compare as
            // different.
            folded += utf8[i++];
            continue;
        }
        char32_t c = *next;
        // Capitals lie 0x20 below their small letters, as in 0xC9 to 0xE9. 0xD7 is the
        // multiplication sign, and 0xDF has no capital in this set.
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
            c += 0x20;
        }
        appendUtf8(folded, c);
    }
    return folded;
}

bool isKnownTimeZone(std::string_view zone)
{
    if (zone.empty() || zone.size() > 64 || zone.front() == '/' || zone.back() == '/') {
        return false;
    }
    // Refusing empty, "." and ".." parts keeps the joined path from climbing out of the zone
    // directory. For "Europe/Paris" end is 6, then 12, and start becomes 13, which ends the loop.
    for (std::size_t start = 0; start <= zone.size();) {
        const std::size_t end = std::min(zone.find('/', start), zone.size());
        const std::string_view part = zone.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    // This also refuses a NUL, which would cut the path short when the system reads it.
    for (const char c : zone) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') || c == '/' || c == '_' || c == '-' ||
                             c == '+' || c == '.';
        if (!allowed) {
            return false;
        }
    }
    // With an error code, a missing file yields false instead of an exception. A directory such as
    // "Europe" is refused as well.
    std::error_code error;
    return std::filesystem::is_regular_file(std::string(kZoneDirectory) + std::string(zone), error);
}

} // namespace tides
