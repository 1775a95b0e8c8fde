// Identity and battery values of the Pavo copy.

#include "loggercomms/pavo/KV6PavoLoggerMemoryImage.h"

#include "foundation/UTCDateAndTimeUtilities.h"
#include "loggercomms/KV6BatteryTypes.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggermodel/KV6ValueEncodings.h"

namespace kvw {

namespace {

// Offset of a four-byte counter in the parameter block, just before TotalSamples.
constexpr int kActivityCount = 35;
// The battery estimate: charge in ampere-seconds x 1e6, of which three quarters are usable.
constexpr double kUsable = 0.75;
// Converts ampere-hours to the estimate's unit; the costs below are in that unit, so a year of age
// (31,536,000 s) takes about 0.0055 AH.
constexpr double kMicroAmpSecondsPerAH = 1e6 * 3600;
constexpr double kAgeCostPerSecond = 0.63;
constexpr double kActivityCost = 9.0;
constexpr double kSampleCost = 1300;
constexpr double kTripCost = 2 * 3.5 * 2900;
constexpr double kNoCapacity = 0.000001;

}  // namespace

QString TKV6PavoLoggerMemoryImage::GetSerialNumberText() const { return LoggerSerialNumberText(GetSerialNumber()); }

TDateTime TKV6PavoLoggerMemoryImage::GetUTCDateOfBuild() const {
    return Seconds2000ToDateTime(ParamValue(PavoParam::BuildDate, 4));
}

TDateTime TKV6PavoLoggerMemoryImage::GetManufactureUTCDate() const {
    return Seconds2000ToDateTime(ParamValue(PavoParam::ManufactureDate, 4));
}

double TKV6PavoLoggerMemoryImage::GetBatteryCapacityAH() const { return BatteryTypeCapacityAH(GetBatteryType()); }

// Starts from the usable charge and subtracts the cost of age, activity, samples and trips. The
// result turns negative once the estimated use exceeds that charge.
double TKV6PavoLoggerMemoryImage::GetBatteryRemainingAH() const {
    const TDateTime now = UTCNow();
    const double age = now - GetManufactureUTCDate();
    const double used = age * 86400 * kAgeCostPerSecond + ParamValue(kActivityCount, 4) * kActivityCost +
                        (double(GetSamplesLogged()) + ParamValue(PavoParam::TotalSamples, 4)) * kSampleCost +
                        ParamValue(PavoParam::TotalTrips, 4) * kTripCost;
    return (GetBatteryCapacityAH() * kUsable * kMicroAmpSecondsPerAH - used) / (kMicroAmpSecondsPerAH);
}

double TKV6PavoLoggerMemoryImage::GetBatteryRemainingPercent() const {
    const double capacity = GetBatteryCapacityAH();
    // Avoids dividing by a capacity of practically zero.
    if (capacity < kNoCapacity)
        return 0;
    // Measured against the usable three quarters, so an unused battery shows 100: with 1 AH
    // capacity, 0.6 AH left is 80 percent.
    return GetBatteryRemainingAH() / (capacity * kUsable) * 100;
}

// Both bounds come from the configured range, not from the extremes found in Samples.
double TKV6PavoLoggerMemoryImage::GetMinLoggedValue(int channel) const {
    return channel == 1 ? GetMinimumTemperature() : 0.0;
}

double TKV6PavoLoggerMemoryImage::GetMaxLoggedValue(int channel) const {
    return channel == 1 ? GetMaximumTemperature() : 0.0;
}

}  // namespace kvw
