#pragma once

#include <QString>

#include <optional>
#include <span>
#include <string>
#include <string_view>

// A private-profile (INI) file with the old system's rules: the file is kept byte for byte,
// a store changes only the line of its key, and every store replaces the file atomically.
// Texts are UTF-8; other bytes are carried through unchanged.
class CProfile
{
public:
    explicit CProfile(QString path);

    const QString& path() const { return m_path; }

    // The value of `key` in `section`, at most 259 characters; `fallback` when the file,
    // section or key is missing.
    std::string GetProfileString(std::string_view section, std::string_view key,
                                 std::string_view fallback) const;
    // Optional sign and leading digits; no digits reads as 0; `fallback` only when missing.
    int GetProfileInt(std::string_view section, std::string_view key, int fallback) const;

    // False when the file could not be replaced, the value holds a line break, or a name
    // would not read back as given; the previous file is then left whole. A value the reader
    // would trim or unquote is written in double quotes, so it reads back unchanged.
    bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteProfileInt(std::string_view section, std::string_view key, int value);

    struct ProfileEntry {
        std::string_view key;
        // No value removes every line of the key from the section.
        std::optional<std::string_view> value;
    };
    // Stores or removes several keys of one section, in order, as one replacement of the
    // file: all of them or, on failure, none. Removing from a missing file creates none.
    bool WriteProfileEntries(std::string_view section, std::span<const ProfileEntry> entries);

private:
    QString m_path;
};

// $XDG_CONFIG_HOME (or ~/.config) / the executable's name without extension + ".INI".
QString DefaultProfilePath();
