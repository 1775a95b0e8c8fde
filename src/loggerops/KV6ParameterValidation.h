#pragma once

// The rules the parameters dialog applies before it writes a logger, and the texts it shows while
// the user edits: the checks of each logger family, the pass-phrase status line and the warning
// panel. Pure functions of a plain record of the dialog's values, so that the dialog only gathers
// the values and shows the outcome.

#include "foundation/DateTimeType.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace kvw {

namespace ParameterHelp {
inline constexpr int SamplePeriod = 50170;
inline constexpr int StartDate = 50290;
inline constexpr int UpperLimit = 907804;
inline constexpr int LowerLimit = 907805;
inline constexpr int NotVerified = 50250;
inline constexpr int PassphraseInvalid = 50240;
inline constexpr int ConfirmInvalid = 50010;
inline constexpr int PassphraseDifferent = 50230;
}  // namespace ParameterHelp

// The controls a check or a warning points at.
enum class TParameterControl {
    None,
    SamplePeriod,
    StartDelay,
    StartDate,
    Passphrase,
    Confirm,
    UpperLimit1,
    LowerLimit1,
    UpperLimit2,
    LowerLimit2,
    UpperLimit3,
    LowerLimit3,
    UpperLimit4,
    LowerLimit4,
    AlarmDelay1,
};
// The upper or lower limit control of channel 1 to 4.
TParameterControl LimitControl(int channel, bool upper);
// 0 the "Logging" page, 1 the "Limits" page.
int ParameterControlPage(TParameterControl control);

// Period ranges of the families, in seconds.
struct TPeriodRange {
    double Minimum = 0;
    double Maximum = 0;
};
TPeriodRange SamplePeriodRange(TKV6LoggerClass loggerClass);
TPeriodRange StartDelayRange(TKV6LoggerClass loggerClass);
bool SamplePeriodValidForClass(TKV6LoggerClass loggerClass, double seconds);

// What the checks read of the dialog. Temperatures are degrees Celsius; index 0 is channel 1.
struct TParameterValues {
    TKV6LoggerClass LoggerClass = KV6LoggerClass::NoLogger;
    int LoggingMode = 1;
    double SamplePeriodSeconds = 60;
    double StartDelaySeconds = 60;
    bool StartAtDateTime = false;
    TDateTime StartLocal = 0;  // the start date and time as the pickers show it
    // The start, now and the recalibration expiry as instants on the logger clock: the checks and
    // warnings about the start compare these, which a wall-clock hour repeated in autumn cannot
    // reorder.
    TDateTime StartUTC = 0;
    TDateTime NowUTC = 0;
    std::uint8_t RecalStatus = 0;
    TDateTime RecalExpiryUTC = 0;
    QString Passphrase;
    QString Confirm;
    bool Fahrenheit = false;
    std::array<double, 4> Upper{};
    std::array<double, 4> Lower{};
    std::array<double, 4> SensorMaximum{};
    std::array<double, 4> SensorMinimum{};
    double YoltMinimum = 0;
    double YoltMaximum = 0;
    // For the warning panel only.
    bool Locked = false;
    bool DesignatedUse = false;
    std::uint8_t DesignatedUseMode = 0;
    QString Owner;
    int FirmwareMajor = 0;
    int FirmwareRelease = 0;
};

struct TValidationFailure {
    QString Text;
    int HelpContext = 0;
    TParameterControl Control = TParameterControl::None;
};

// Every check of the logger's family in order; the dialog shows the first failure only.
std::vector<TValidationFailure> ValidateParameters(const TParameterValues& values);
// The pass phrase a valid pair asks for: the sanitised text, or empty for "leave it".
QString PendingPassPhraseOf(const QString& passphrase, const QString& confirm);

struct TPassphraseStatus {
    QString Label;
    QString Hint;
};
TPassphraseStatus PassphraseStatusFor(const QString& passphrase, const QString& confirm);

struct TParameterWarning {
    QString Text;  // empty: the panel is hidden
    TParameterControl Asterisk = TParameterControl::None;
};
TParameterWarning ParameterWarningFor(const TParameterValues& values);

// The one range a channel's limits may take on the connected logger, in degrees Celsius or percent:
// the warning, the entry's clamp and the check before writing all use it. Temperature channels of
// Jov and Orvo loggers keep 5 degrees inside the sensor's range (closer to its end the logger
// cannot tell a limit from the end); a Pavo logger's is its Yolt range; humidity is 0 to 100.
struct TLimitRange {
    double Minimum = 0;
    double Maximum = 0;
};
TLimitRange ChannelLimitRange(const TParameterValues& values, int channel);
// A channel's name as the limit groups caption it ("Temperature [1]").
QString LimitChannelName(int channel);
// A limit of the channel with its unit.
QString LimitValueText(int channel, double value, bool fahrenheit);
// What the warning panel and the check before writing tell of a limit the entry clamped.
QString LimitClampedText(const TParameterValues& values, int channel, bool upper, double typed, double limited);

// One line for each channel the logging mode programs (1 to 3) whose limits would make every sample
// of the trip alarm: equal limits, or a lower limit above the upper one.
QStringList AlarmingLimitLines(int loggingMode, const std::array<double, 4>& upper,
                               const std::array<double, 4>& lower, bool fahrenheit);
// Asks whether to program such limits anyway (No is the default); false when nobody can answer.
// `note`, when given, goes before the question.
bool ConfirmAlarmingLimits(const QString& caller, const QStringList& lines, const QString& note = {});
// Asks `question` after what `told` says; No, which leaves the logger as it was, is the default,
// and the answer without a display.
bool ConfirmProgramming(const QString& caller, const QString& told, const QString& question);
// Whether a logging mode (1 to 5) logs channel 1 to 3: 1 temperature, 2 humidity, 3 both, 4 the
// second temperature, 5 both temperatures.
bool LoggingModeLogsChannel(int mode, int channel);

// A temperature in the dialog's units with its unit, as the messages show it.
QString ParameterTemperatureText(double celsius, bool fahrenheit);

// The Yolt range: 254 steps of the resolution from the minimum (the steps counted in the unit
// shown). The resolution is in that unit too.
double YoltMaximumTemperature(double minimumCelsius, double resolution, bool fahrenheit);
QStringList YoltResolutionTexts(bool fahrenheit);
// 0.2 when the text is no number.
double YoltResolutionFromText(const QString& text);

// "%s samples in %s", or "???" for a period the family cannot log at.
QString RecordDurationText(TKV6LoggerClass loggerClass, int capacity, double periodSeconds);

}  // namespace kvw
