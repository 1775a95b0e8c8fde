#pragma once

#include "foundation/DateTimeType.h"
#include "foundation/FormatArg.h"
#include "foundation/HiResTimers.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

namespace kvw {

// The debug log: one whole line per call to standard error, off unless the start-up switches
// turn it on. When off, a line costs one flag test.

// Where lines go; the default writes each line with its line feed in one write to standard error.
using ODSSink = std::function<void(const QString& line)>;

// The clocks of the time field: the calibrated date-time and the raw counter in days.
struct ODSClock {
    std::function<TDateTime()> hiResNow;
    std::function<double()> counterDays;
};

void ODSInit(const QString& tag, bool datestamp, bool hiRes, bool enabled);
bool ODSEnabled();

void ODSLogNamedText(const QString& name, const QString& message);
void ODSLogText(const QString& message);
// Formats under the log's own locale settings; a faulty format sends, with no name,
// "Exception <message> in format string '<format>'" instead.
void ODSLogNamed(const QString& name, const QString& format, const FormatArgs& args);
void ODSLog(const QString& format, const FormatArgs& args);
void ODSLogInfo(const QString& format, const FormatArgs& args);  // under the name "INFO"

// Replace the sink or the clock (tests, or the shell choosing another output). Setting a clock
// also starts the time since the previous line afresh from that clock's present time.
void ODSSetSink(ODSSink sink);  // an empty sink restores standard error
void ODSSetClock(ODSClock clock);  // empty members restore the high-resolution clock
THiResTimer& ODSTimer();
// The separators of numbers and times in lines; the user's locale is taken at the first use.
void ODSTakeLocaleSettings(const QLocale& locale);           // "Output Debug String": the cost of each sent line

// Early command-line switches: "-name" or "/name" in any case, scanned from the first argument
// after the program name. The arguments come from ODSSetCommandLine, else from the application.
void ODSSetCommandLine(const QStringList& arguments);  // arguments[0] is the program
void ODSSetCommandLine(int argc, const char* const* argv);  // before the application object exists
bool ODSEarlyOption(const QString& name);
bool ODSEarlyOptionValue(const QString& name, QString& value);

// The serial-data channel, switched from the Help menu.
void SetSerialDataDebugFlag(bool on);
bool GetSerialDataDebugFlag();
void SerialDataDebugLog(const QString& message);

// The named-parameter-set channel; the shell copies its "DebugNPS" setting here at start-up and
// whenever the check box changes.
void SetNPSDebugFlag(bool on);
bool GetNPSDebugFlag();
void NPSDebugLog(const QString& message);
void NPSDebugLogFmt(const QString& format, const FormatArgs& args);

}  // namespace kvw
