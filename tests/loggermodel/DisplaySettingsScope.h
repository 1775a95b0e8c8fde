#pragma once

#include "foundation/ProgramFolders.h"
#include "support/ScopedLocale.h"
#include "settings/ProgramSettings.h"

namespace kvw::test {

// Runs a test with its own display settings and a British English locale (24-hour times, day before month);
// restores both afterwards.
class DisplaySettingsScope
{
public:
    DisplaySettingsScope()
        : locale_(QLocale(QLocale::English, QLocale::UnitedKingdom)),
          options_(GlobalSettings().GeneralOptions), folders_(ProgramFolderOptions())
    {
    }
    ~DisplaySettingsScope()
    {
        GlobalSettings().GeneralOptions = options_;
        ProgramFolderOptions() = folders_;
    }
    DisplaySettingsScope(const DisplaySettingsScope&) = delete;
    DisplaySettingsScope& operator=(const DisplaySettingsScope&) = delete;

    static void SetFahrenheit(bool on) { GlobalSettings().GeneralOptions.Units = on ? 1 : 0; }
    static void SetDisplayZone(int mode, int index)
    {
        ProgramFolderOptions().DisplayTimeZoneMode = mode;
        ProgramFolderOptions().DisplayTimeZoneIndex = index;
    }

private:
    ScopedLocale locale_;
    GeneralOptionsSettings options_;
    TProgramFolderOptions folders_;
};

} // namespace kvw::test
