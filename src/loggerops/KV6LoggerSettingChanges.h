#pragma once

// The settings a parameter write can change on a logger, as texts to compare: taken from the logger
// interface before and after a write, they name each setting the write changed, with its old and
// new value, so that nothing written goes untold.

#include <QString>
#include <QStringList>

#include <vector>

namespace kvw {

class TKV6LoggerInterface;

struct TLoggerSetting {
    QString Name;
    QString Value;
    bool Lines = false;  // a comma text of lines, told line by line (a set's user data)
    bool operator==(const TLoggerSetting&) const = default;
};
using TLoggerSettings = std::vector<TLoggerSetting>;

// Every setting the interface holds for the logger, in a fixed order, temperatures in the display
// unit; those of a channel only while the logger logs that channel.
TLoggerSettings LoggerSettingsOf(const TKV6LoggerInterface& facade);
// "LED from on to off" for each setting whose value differs, "user data line 5 from "" to "x""
// for each line of the user data that differs; both lists come from LoggerSettingsOf.
QStringList ChangedSettingTexts(const TLoggerSettings& before, const TLoggerSettings& after);

}  // namespace kvw
