#pragma once

#include "foundation/UTCDateAndTimeUtilities.h"

#include <QByteArray>

#include <cstdlib>
#include <ctime>

namespace kvw::test {

// Runs a test under a given TZ and rebuilds the daylight table for it; restores both afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ"))
    {
        Apply(zone);
    }
    ~ScopedTimeZone()
    {
        if (had_)
            Apply(old_.constData());
        else {
            unsetenv("TZ");
            tzset();
            BuildDaylightSavingTable();
        }
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    static void Apply(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
        BuildDaylightSavingTable();
    }

    bool had_;
    QByteArray old_;
};

inline constexpr const char* kTestZones[] = {"Europe/London", "Australia/Sydney", "America/New_York", "Asia/Kolkata"};

}  // namespace kvw::test
