#include "version.h"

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

constexpr VersionInfo programVersion = {
    {0x00010000, 0x00000001, 0x00010000, 0x00000001, 0x3F, 0, VOS_DOS_WINDOWS16, VFT_APP, 0, 0, 0},
    "040904E4",
    versionStrings,
    0x0409,
    0x04E4,
    "EBBMARK",
    "EBBMARK Windows Application",
};

} // namespace

const VersionInfo& ProgramVersion()
{
    return programVersion;
}
