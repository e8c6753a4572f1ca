#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// What the program states about itself as a file. These numbers are independent of the
// "Version 1.5" the About box shows.
struct VersionFixedInfo {
    std::uint32_t fileVersionMS;
    std::uint32_t fileVersionLS;
    std::uint32_t productVersionMS;
    std::uint32_t productVersionLS;
    std::uint32_t fileFlagsMask;
    std::uint32_t fileFlags;
    std::uint32_t fileOS;
    std::uint32_t fileType;
    std::uint32_t fileSubtype;
    std::uint32_t fileDateMS;
    std::uint32_t fileDateLS;
};

struct VersionString {
    std::string_view key;
    std::string_view value;
};

struct VersionInfo {
    VersionFixedInfo fixed;
    std::string_view stringBlock;           // language and code page, as hex digits
    std::span<const VersionString> strings; // in block order
    std::uint16_t language;
    std::uint16_t codePage;
    std::string_view moduleName;
    std::string_view moduleDescription;
};

const VersionInfo& ProgramVersion();

// The whole block as text, one "key: value" line each, then the strings as "key=value". The
// executable carries these very bytes in a section of their own, ".ebbmark.version", where
// `readelf -p .ebbmark.version` and `strings` find them.
std::string_view ProgramVersionText();
