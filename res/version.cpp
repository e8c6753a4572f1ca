/*
 * Keeps the program's version data once as a structure and once as text made from it while
 * compiling. WriteVersionText runs twice over programVersion: first with a TextWriter without a
 * buffer, to learn the length, then into an array of that length plus one. Both forms are
 * constants, so ProgramVersion and ProgramVersionText just hand out static data.
 */
#include "version.h"

#include <array>
#include <cstddef>
#include <utility>

namespace
{

constexpr std::uint32_t VOS_DOS_WINDOWS16 = 0x00010001;
constexpr std::uint32_t VFT_APP = 1;

constexpr VersionString versionStrings[] = {
    {"CompanyName", ""},
    {"FileDescription", "EBBMARK MFC Application"},
    {"FileVersion", "1.0.001"},
    {"InternalName", "EBBMARK"},
    {"LegalCopyright", ""},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "EBBMARK.EXE"},
    {"ProductName", "EBBMARK"},
    {"ProductVersion", "1.0.001"},
};

// The block name "040904E4" spells the language 0x0409 and the code page 0x04E4 stated below it; a
// change to one has to be made in both.
constexpr VersionInfo programVersion = {
    {0x00010000, 0x00000001, 0x00010000, 0x00000001, 0x3F, 0, VOS_DOS_WINDOWS16, VFT_APP, 0, 0, 0},
    "040904E4",
    versionStrings,
    0x0409,
    0x04E4,
    "EBBMARK",
    "EBBMARK Windows Application",
};

// Writes the text form, or with no buffer only counts its characters, so that the text can
// be made while compiling.
class TextWriter
{
public:
    explicit constexpr TextWriter(char* out) : m_out(out) {}

    constexpr void Put(std::string_view text)
    {
        for (const char c : text) {
            if (m_out) {
                m_out[m_size] = c;
            }
            // Advances with or without a buffer, so the counting pass and the writing pass agree
            // to the character.
            ++m_size;
        }
    }
    // Writes exactly digits characters, filled from the right with leading zeros: 0x0409 with 4
    // digits gives "0409". digits may be at most 8, the size of text.
    constexpr void PutHex(std::uint32_t value, int digits)
    {
        char text[8] = {};
        for (int i = digits - 1; i >= 0; --i) {
            text[i] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        }
        Put(std::string_view(text, std::size_t(digits)));
    }
    constexpr void PutDecimal(std::uint32_t value)
    {
        char text[10] = {};
        std::size_t length = 0;
        // The loop runs at least once so that 0 gives "0"; digits come out lowest first and are
        // put in reverse below. Ten places hold the largest 32-bit value, 4294967295.
        do {
            text[length++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0);
        for (std::size_t i = length; i > 0; --i) {
            Put(std::string_view(&text[i - 1], 1));
        }
    }
    // "1.0.0.1" for a pair of version words.
    constexpr void PutVersion(std::uint32_t mostSignificant, std::uint32_t leastSignificant)
    {
        PutDecimal(mostSignificant >> 16);
        Put(".");
        PutDecimal(mostSignificant & 0xFFFF);
        Put(".");
        PutDecimal(leastSignificant >> 16);
        Put(".");
        PutDecimal(leastSignificant & 0xFFFF);
    }
    constexpr std::size_t Size() const { return m_size; }

private:
    char* m_out;
    std::size_t m_size = 0;
};

constexpr void WriteVersionText(TextWriter& out, const VersionInfo& version)
{
    const VersionFixedInfo& fixed = version.fixed;
    out.Put("Module: ");
    out.Put(version.moduleName);
    out.Put("\nDescription: ");
    out.Put(version.moduleDescription);
    out.Put("\nFileVersion: ");
    out.PutVersion(fixed.fileVersionMS, fixed.fileVersionLS);
    out.Put("\nProductVersion: ");
    out.PutVersion(fixed.productVersionMS, fixed.productVersionLS);
    const std::pair<std::string_view, std::uint32_t> words[] = {
        {"FileFlagsMask", fixed.fileFlagsMask},
        {"FileFlags", fixed.fileFlags},
        {"FileOS", fixed.fileOS},
        {"FileType", fixed.fileType},
        {"FileSubtype", fixed.fileSubtype},
        {"FileDateMS", fixed.fileDateMS},
        {"FileDateLS", fixed.fileDateLS},
    };
    for (const auto& [key, value] : words) {
        out.Put("\n");
        out.Put(key);
        out.Put(": 0x");
        out.PutHex(value, 8);
    }
    out.Put("\nTranslation: 0x");
    out.PutHex(version.language, 4);
    out.Put(" 0x");
    out.PutHex(version.codePage, 4);
    out.Put("\nStringFileInfo ");
    out.Put(version.stringBlock);
    for (const VersionString& entry : version.strings) {
        out.Put("\n");
        out.Put(entry.key);
        out.Put("=");
        out.Put(entry.value);
    }
    out.Put("\n");
}

constexpr std::size_t kVersionTextSize = [] {
    TextWriter counter(nullptr);
    WriteVersionText(counter, programVersion);
    return counter.Size();
}();

// Kept by the linker although nothing reads it by name; the trailing NUL ends it for `strings`.
[[gnu::used, gnu::section(".ebbmark.version")]] constexpr std::array<char, kVersionTextSize + 1>
    versionText = [] {
        // Zeroed first, so the extra last element stays the NUL. If writing ran past the array,
        // constant evaluation would fail and the build with it.
        std::array<char, kVersionTextSize + 1> text{};
        TextWriter writer(text.data());
        WriteVersionText(writer, programVersion);
        return text;
    }();

} // namespace

const VersionInfo& ProgramVersion()
{
    return programVersion;
}

std::string_view ProgramVersionText()
{
    // Leaves out the trailing NUL, which is part of the section but not of the text.
    return std::string_view(versionText.data(), kVersionTextSize);
}
