#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// While it lives, local time is that of `zone` (a TZ value); the zone before it is back once
// it is gone, so a failing test leaves no zone behind for the next.
class ZoneGuard
{
public:
    explicit ZoneGuard(const char* zone)
    {
        if (const char* previous = std::getenv("TZ")) {
            m_previous = previous;
        }
        Set(zone);
    }
    ~ZoneGuard()
    {
        if (m_previous) {
            Set(m_previous->c_str());
        } else {
            unsetenv("TZ");
            tzset();
        }
    }
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

    static void Set(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    std::optional<std::string> m_previous;
};
