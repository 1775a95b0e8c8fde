#pragma once

// Checks before a logger is started, re-used or programmed: its battery and its calibration.
// Each check returns false when the operation must not go on, having told the user why. The
// values come from the logger interface, which has just read the logger's kernel information.

#include "loggercomms/facade/KV6LoggerIdentityCheck.h"

#include <QString>

#include <cstdint>

namespace kvw {

class TKV6LoggerInterface;

namespace RecalExpiry {
inline constexpr std::uint8_t Expired = 4;
inline constexpr std::uint8_t Warning = 5;
inline constexpr std::uint8_t InPeriod = 6;
inline constexpr std::uint8_t InGracePeriod = 7;
}  // namespace RecalExpiry

inline constexpr int kCalibrationPeriodExpired = 89;
inline constexpr double kBatteryErrorLimitPercent = -2.5;
inline constexpr double kBatteryWarningLimitPercent = 5.0;

namespace CheckHelp {
inline constexpr int BatteryExhausted = 907801;
inline constexpr int BatteryLow = 907802;
inline constexpr int RecalExpired = 50800;
inline constexpr int RecalWarningOnStart = 50801;
}  // namespace CheckHelp

// The alert a remaining battery calls for: below -2.5 % exhausted, below 5 % low.
enum class TBatteryAlert { None, Low, Exhausted };
TBatteryAlert BatteryAlertFor(double percent);

bool CheckLoggerBatteryOK(const TKV6LoggerInterface& facade);

// The adjustment after the calibration's warning writes only to `logger`, the logger identified.
bool CheckForRecalExpiryOnStartLogger(const QString& caller, TKV6LoggerInterface& facade,
                                      const TLoggerIdentity& logger);
bool CheckForRecalExpiryOnProgramParameters(const QString& caller, TKV6LoggerInterface& facade);
bool CheckForRecalExpiryOnReuseLogger(const QString& caller, TKV6LoggerInterface& facade);
bool CheckForRecalExpiryOnProgramParametersOrReuse(const QString& caller, TKV6LoggerInterface& facade);

// The interface's recalibration adjustment, when the logger supports expiry and has a period set; it
// writes to the logger, so only when `logger` (the one the operation identified) answers.
void CheckForRecalibrationAdjustmentOnStart(const QString& caller, TKV6LoggerInterface& facade,
                                            const TLoggerIdentity& logger);
void CheckForRecalibrationAdjustmentOnSummaryRead(const QString& caller, TKV6LoggerInterface& facade,
                                                  const TLoggerIdentity& logger);

}  // namespace kvw
