#pragma once

#include "platform/ctime.h"

#include <cstdint>

// While it lives, the present moment for everything that asks CTime is the one it holds,
// moved only by the test; the system clock is back once it is gone. One at a time.
class FakeClock
{
public:
    explicit FakeClock(std::int64_t now = 0)
    {
        s_now = now;
        CTime::SetClock(&FakeClock::Now);
    }
    explicit FakeClock(CTime now) : FakeClock(now.GetTime()) {}
    ~FakeClock() { CTime::SetClock(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Set(std::int64_t now) { s_now = now; }
    void Set(CTime now) { s_now = now.GetTime(); }
    void Advance(std::int64_t seconds) { s_now += seconds; }
    static std::int64_t Now() { return s_now; }

private:
    static inline std::int64_t s_now = 0;
};
