#pragma once

#include <QByteArray>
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
    // The file as one read found it: every key taken from one snapshot comes from the same
    // version of the file, whatever stores run meanwhile.
    class CSnapshot
    {
    public:
        // The value of `key` in `section`, at most 259 characters; `fallback` when the
        // file, section or key is missing.
        std::string GetProfileString(std::string_view section, std::string_view key,
                                     std::string_view fallback) const;
        // Optional sign and leading digits; no digits reads as 0; `fallback` only when
        // missing.
        int GetProfileInt(std::string_view section, std::string_view key, int fallback) const;

    private:
        friend class CProfile;
        QByteArray m_data;
    };

    explicit CProfile(QString path);

    const QString& path() const { return m_path; }

    // Reads the file once, under the lock a store takes (shared with other readers, so a
    // store in progress is waited for, briefly). A missing file reads as empty, and so does
    // one that cannot be used (not a regular file, too large, unreadable, UTF-16), for which
    // `problem` then says why.
    CSnapshot Load(QString* problem = nullptr) const;

    // One key, read as Load() reads.
    std::string GetProfileString(std::string_view section, std::string_view key,
                                 std::string_view fallback) const;
    int GetProfileInt(std::string_view section, std::string_view key, int fallback) const;

    // False when the file could not be replaced, the value holds a line break, or a name
    // would not read back as given; the previous file is then left whole and errorString()
    // says why. A value the reader would trim or unquote is written in double quotes, so it
    // reads back unchanged.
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

    // Why the last failed store failed, naming the cause ("locked by process 4242 (ebbmark)",
    // "marked read-only", "No space left on device", ...).
    const QString& errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
};

// A text a store can write as a value: it holds no line break, so it cannot add lines, keys
// or sections to the file.
bool IsOneLine(std::string_view text);

// $XDG_CONFIG_HOME (or ~/.config) / the executable's name without extension + ".INI".
QString DefaultProfilePath();
