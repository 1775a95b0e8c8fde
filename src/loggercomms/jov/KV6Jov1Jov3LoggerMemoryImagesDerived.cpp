// Values of a Jov logger that follow from several image fields, the version byte and the clock.

#include "foundation/DateTimeValue.h"
#include "foundation/Rounding.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimezoneUtilities.h"
#include "foundation/TimingUtilities.h"
#include "loggercomms/KV6BatteryTypes.h"
#include "loggercomms/jov/KV6Jov1Jov3LoggerMemoryImages.h"
#include "loggercomms/jov/SENSLIB2.h"
#include "loggermodel/KV6CaseColours.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerNumberEncodings.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggermodel/KV6ValueEncodings.h"

#include <algorithm>
#include <cmath>

namespace kvw {

namespace {

constexpr TDateTime kOneMinute = 1.0 / kMinutesPerDay;
constexpr TDateTime kOneMillisecond = 1.0 / kMillisecondsPerDay;
// Real zone offsets lie between -12 and +14 hours, so -23 hours here and -22 hours below can serve
// as special answers without being mistaken for a real zone.
constexpr double kUnknownZoneOffset = -23.0 / 24.0;
constexpr double kLoggerLocalTimeOffset = -22.0 / 24.0;
// Two ASCII spaces, 8224 as a number: a 16-bit field with this value counts as not filled in. The
// byte below is the same mark for one-byte fields, 32 as a number.
constexpr std::uint16_t kBlankWord = 0x2020;
constexpr std::uint8_t kBlankByte = 0x20;
constexpr int kLongestRecalPeriodDays = 3652;
constexpr int kRecalWarningDays = 21;
constexpr std::uint16_t kStartDelayUnitsInvalidFrom = 65534; // 131068 s and above
// 30 units of two seconds make the 60 seconds of kOneMinute. The two must change together, because
// DatedFromStartDelayUnits has to agree with the default that GetStartDelay returns.
constexpr std::uint16_t kOneMinuteUnits = 30;

TDateTime UTCBuild(int y, int mo, int d, int h, int mi, int s)
{
    return EncodeDateTime(y, mo, d, h, mi, s, 0);
}

// Figures behind the battery estimate. GetBatteryRemainingAH takes the Old factors for version
// bytes below 210 and the New ones from 210 on. The capacity is held divided by 24, and
// GetBatteryCapacityAH multiplies it by 24 again.
struct TBatteryCoefficients
{
    double capacityBasePerDay;
    double volts;
    double k1Old;
    double k1New;
    double k2Old;
    double k2New;
    double k3Old;
    double k3New;
};

constexpr TBatteryCoefficients kBatteryStandard{0.55 / 24, 3.0, 0.000015, 0, 0.0005, 0.001, 0.002, 0.002};
constexpr TBatteryCoefficients kBatteryScientific{1.0 / 24, 3.6,    0.000024, 0,
                                                  0.00075,  0.0012, 0.0025,   0.0025};

} // namespace

// --- firmware ----------------------------------------------------------------------------------

TVersionNumber TKV6Jov1Jov3LoggerMemoryImages::GetFirmwareVersion() const
{
    // The hundreds of the byte are dropped to get the third number, also from 210 on where the
    // first number changes: 205 gives 2, 2, 5 and 212 gives 3, 2, 12. The build byte counts from
    // 214 on; bytes below 100 give an empty version.
    const int v = versionByte_;
    if (v >= 100 && v <= 199)
        return {1, 1, static_cast<std::uint16_t>(v - 100), 0};
    if (v >= 200 && v <= 209)
        return {2, 2, static_cast<std::uint16_t>(v - 200), 0};
    if (v >= 210 && v <= 213)
        return {3, 2, static_cast<std::uint16_t>(v - 200), 0};
    if (v >= 214)
        return {3, 2, static_cast<std::uint16_t>(v - 200), buildByte_};
    return {};
}

// Sorts loggers by version byte for the case and type methods below. The ranges differ from those
// of GetFirmwareVersion: 105 has a firmware version there but is NotIdentified here, as is 231.
std::uint8_t TKV6Jov1Jov3LoggerMemoryImages::ClassFromVersionByte() const
{
    const int v = versionByte_;
    if (v >= 112 && v <= 213)
        return KV6LoggerClass::Jov1Jov3;
    if (v >= 214 && v <= 229)
        return KV6LoggerClass::Jov3a;
    if (v == 230)
        return KV6LoggerClass::Pavo;
    return KV6LoggerClass::NotIdentified;
}

// The first two firmware families share one date each, while 210 to 214 have their own. Any other
// byte, such as 215, gives 0.0, which callers must read as "no date known".
TDateTime TKV6Jov1Jov3LoggerMemoryImages::GetUTCDateOfBuild() const
{
    const int v = versionByte_;
    if (v >= 100 && v <= 199)
        return UTCBuild(1996, 8, 19, 0, 53, 22);
    if (v >= 200 && v <= 209)
        return UTCBuild(1997, 6, 7, 1, 1, 44);
    switch (v) {
    case 210:
        return UTCBuild(2001, 9, 10, 2, 24, 56);
    case 211:
        return UTCBuild(2001, 11, 11, 2, 47, 2);
    case 212:
        return UTCBuild(2002, 4, 22, 22, 58, 38);
    case 213:
        return UTCBuild(2003, 9, 1, 3, 35, 46);
    case 214:
        return UTCBuild(2009, 1, 14, 3, 14, 32);
    default:
        return 0.0;
    }
}

// --- times -------------------------------------------------------------------------------------

bool TKV6Jov1Jov3LoggerMemoryImages::IsRunning() const
{
    // A stopped logger counts as running here, so a finished trip keeps its dates and sample
    // counts. A logger still in its start delay does not count, and the methods guarded by this
    // test then return zero.
    const TKV6LoggerMode mode = GetLoggerMode();
    return mode == KV6LoggerMode::Logging || mode == KV6LoggerMode::Stopped;
}

TDateTime TKV6Jov1Jov3LoggerMemoryImages::GetTimeSinceActivation() const
{
    return ByteNegatedTwoSecondUnits32ToDateTime(FieldValue(JovField::TimeSinceActivation));
}

TDateTime TKV6Jov1Jov3LoggerMemoryImages::GetLDSDateOfActivation() const
{
    // The logger stores times as spans since activation. This date is the base that turns them
    // into calendar dates, so a change to counterReference_ shifts the start and sample dates
    // together.
    return counterReference_ - GetTimeSinceActivation();
}

TDateTime TKV6Jov1Jov3LoggerMemoryImages::GetStartOnUTCDateTime() const
{
    // Reverses SetStartOnUTCDateTimeEx, which stores the date as a span since activation.
    return GetLDSDateOfActivation() +
           ByteNegatedTwoSecondUnits32ToDateTime(FieldValue(JovField::StartOnDateTime));
}

double TKV6Jov1Jov3LoggerMemoryImages::GetTimeZoneOffsetSamplesRead() const
{
    // The current offset says something only about an image that came straight from a logger; for
    // other sources the zone of the reading is not known.
    return imageSource_ == JovImageSource::Logger ? CurrentUTCOffsetDays() : kUnknownZoneOffset;
}

QString TKV6Jov1Jov3LoggerMemoryImages::GetTimeZoneNameSamplesRead() const
{
    return imageSource_ == JovImageSource::Logger ? CurrentTimezoneName() : QStringLiteral("Unknown");
}

double TKV6Jov1Jov3LoggerMemoryImages::GetTimeZoneOffsetStarted() const
{
    return kLoggerLocalTimeOffset;
}

bool TKV6Jov1Jov3LoggerMemoryImages::GetStartDelayAvailable() const
{
    // In Ready mode the StartDelay field itself holds the full delay. In other modes the saved
    // copy is needed, and a blank one means that the delay is not known.
    return GetLoggerMode() == KV6LoggerMode::Ready || FieldValue(JovField::SavedStartDelay) != kBlankWord;
}

TDateTime TKV6Jov1Jov3LoggerMemoryImages::GetStartDelay() const
{
    if (GetLoggerMode() == KV6LoggerMode::Ready)
        return TwoSecondUnits16ToDateTime(static_cast<std::uint16_t>(FieldValue(JovField::StartDelay)));
    // Once the delay is running, the StartDelay field holds what is left of it, as
    // GetStartDelayRemaining shows, so the full length must come from the saved copy.
    if (GetStartDelayAvailable())
        return TwoSecondUnits16ToDateTime(static_cast<std::uint16_t>(FieldValue(JovField::SavedStartDelay)));
    // With no saved copy one minute is assumed. GetStartDelayAvailable tells a caller whether the
    // result is such an assumption.
    return kOneMinute;
}

bool TKV6Jov1Jov3LoggerMemoryImages::DatedFromStartDelayUnits(std::uint16_t units) const
{
    const auto saved = FieldValue(JovField::SavedStartDelay);
    // A blank saved copy matches just the 30 units of the assumed minute, so the answer agrees
    // with GetStartDelay. With 150 saved, only 150 units match.
    return saved == kBlankWord ? units == kOneMinuteUnits : saved == units;
}

TDateTime TKV6Jov1Jov3LoggerMemoryImages::GetStartDelayRemaining() const
{
    const TKV6LoggerMode mode = GetLoggerMode();
    if (mode == KV6LoggerMode::StartDelay) {
        const auto units = static_cast<std::uint16_t>(FieldValue(JovField::StartDelay));
        // The top two values of the 16-bit count are no real remainder and give zero; 65533 units,
        // or 131066 seconds, is the longest remainder accepted.
        return units < kStartDelayUnitsInvalidFrom ? TwoSecondUnits16ToDateTime(units) : 0.0;
    }
    if (mode == KV6LoggerMode::Ready) {
        // Waiting for a set date depends on the clock, so the result shrinks from call to call and
        // stays at zero once the date has passed.
        if (GetStartOnDateTimeEnable())
            return std::max(GetStartOnUTCDateTime() - Now(), 0.0);
        return GetStartDelay();
    }
    return 0.0;
}

TDateTime TKV6Jov1Jov3LoggerMemoryImages::GetLDSDateStarted() const
{
    const TKV6LoggerMode mode = GetLoggerMode();
    if (mode == KV6LoggerMode::StartDelay) {
        // The remaining delay was counted when the kernel was read: the start follows from that
        // moment, so the date stays the same however late it is asked for.
        return counterReference_ - (GetStartDelay() - GetStartDelayRemaining());
    }
    if (!IsRunning())
        return 0.0;
    // A start on a set date has no delay to take off, so the trip starts with its initial sample.
    if (GetStartOnDateTimeEnable())
        return GetLDSDateOfInitialSample();
    const TDateTime start = GetLDSDateOfActivation() +
                            ByteNegatedTwoSecondUnits32ToDateTime(FieldValue(JovField::StartOfLogging));
    // StartOfLogging marks the end of the delay. With logging from 10:05 and a delay of 5 minutes,
    // the logger was started at 10:00.
    return start - GetStartDelay();
}

TDateTime TKV6Jov1Jov3LoggerMemoryImages::GetLDSDateOfLastSample() const
{
    if (!IsRunning())
        return 0.0;
    return GetLDSDateOfActivation() + ByteNegatedTwoSecondUnits32ToDateTime(FieldValue(JovField::LastSample));
}

// Gives the first sample of the whole trip, even if it has since been overwritten: in that case
// the stored start of logging is used, because counting back from the last sample reaches no
// further than the oldest sample still held.
TDateTime TKV6Jov1Jov3LoggerMemoryImages::GetLDSDateOfInitialSample() const
{
    if (!IsRunning())
        return 0.0;
    if (GetOverwriting())
        return GetLDSDateOfActivation() +
               ByteNegatedTwoSecondUnits32ToDateTime(FieldValue(JovField::StartOfLogging));
    return GetLDSDateOfFirstSample();
}

TDateTime TKV6Jov1Jov3LoggerMemoryImages::GetLDSDateOfFirstSample() const
{
    if (!IsRunning())
        return 0.0;
    // Counts back from the last sample over the gaps between samples, one fewer than the samples:
    // 7 samples every 10 minutes with the last at 12:00 put the first at 11:00. The result
    // therefore moves if GetSamplesLogged changes, for instance after decoding.
    return GetLDSDateOfLastSample() - (GetSamplesLogged() - 1) * GetSamplePeriod();
}

// --- sample counts -----------------------------------------------------------------------------

int TKV6Jov1Jov3LoggerMemoryImages::TimeCount() const
{
    const TDateTime period = GetSamplePeriod();
    // A zero or tiny period would make the division below meaningless. Callers treat a count below
    // 1 as "no timing available".
    if (period < kOneMillisecond)
        return 0;
    // Works on the raw fields and not on GetLDSDateOfInitialSample, because that method leads back
    // here through GetOverwriting and GetSamplesLogged and the calls would not end.
    const TDateTime start = ByteNegatedTwoSecondUnits32ToDateTime(FieldValue(JovField::StartOfLogging));
    const TDateTime last = ByteNegatedTwoSecondUnits32ToDateTime(FieldValue(JovField::LastSample));
    // Both ends count as samples: 60 minutes at a period of 10 minutes gives 6 + 1 = 7. Limiting
    // the value before the cast keeps damaged fields from overflowing int; a last sample before
    // the start can still give a negative count.
    const double count = (last - start) / period + 1;
    return static_cast<int>(Round(std::clamp(count, -2.0e9, 2.0e9)));
}

int TKV6Jov1Jov3LoggerMemoryImages::PointerCount() const
{
    const int w = WritePointer();
    // Sample bytes start at 256 and the pointer is taken as the place of the latest one. Mode 3
    // uses two bytes per sample, so a pointer of 266 means 6 samples there and 11 in the other
    // modes.
    return GetLoggingMode() == 3 ? (w - 256) / 2 + 1 : w - 255;
}

int TKV6Jov1Jov3LoggerMemoryImages::GetAllSamplesLogged() const
{
    // This count comes from time alone, so it includes samples that have been overwritten, unlike
    // GetSamplesLogged, which tells how many are held.
    return IsRunning() ? TimeCount() : 0;
}

// The write pointer also counts the bytes of markers, so once the samples are decoded their own
// count tells whether firmware 214 holds one more than it timed; otherwise a trip with markers
// would lose a real sample.
bool TKV6Jov1Jov3LoggerMemoryImages::FirstSampleRuleApplies() const
{
    // Once memory wraps, the pointer no longer tells the length of the trip, so the comparison
    // below would mean nothing.
    if (versionByte_ != 214 || !IsRunning() || GetOverwriting())
        return false;
    const auto decoded = static_cast<int>(std::max(temperatureSamples_.size(), humiditySamples_.size()));
    return TimeCount() < (decoded != 0 ? decoded : PointerCount());
}

int TKV6Jov1Jov3LoggerMemoryImages::GetSamplesLogged() const
{
    if (!IsRunning())
        return 0;
    // When the rule applies, one sample is taken off the count: 101 decoded against 100 timed
    // gives 100. A count of 1 is left alone so that a trip does not become empty.
    const bool rule = FirstSampleRuleApplies();
    int decoded = static_cast<int>(std::max(temperatureSamples_.size(), humiditySamples_.size()));
    if (rule && decoded > 1)
        --decoded;
    // The decoded samples are the best evidence and come first. The estimates below serve only
    // until decoding has filled one of the two lists.
    if (decoded != 0)
        return decoded;
    if (GetFull())
        return GetSampleCapacity();
    int stored = PointerCount();
    if (rule && stored > 1)
        --stored;
    // The write pointer also moves past marker bytes, which hold no sample: until the samples are
    // decoded, the logger's own timing of its trip is the count, so that a query tells the number
    // a read then finds.
    const int timed = TimeCount();
    // With a pointer of 355 in a one-byte mode, 100 samples seem stored; if the timing gives 98,
    // the answer is 98. A timed count below 1 is unusable, so the pointer decides alone.
    return timed >= 1 ? std::min(stored, timed) : stored;
}

bool TKV6Jov1Jov3LoggerMemoryImages::GetOverwriting() const
{
    if (!GetFull())
        return false;
    // In a full memory, a pointer away from the start has already begun another round.
    if (WritePointer() != 256)
        return true;
    // A pointer at exactly 256 fits both a memory just filled and one that has gone round
    // completely, so the timed count decides. With a capacity of 1000 the limit is 1750: 1000
    // samples mean just full, 2000 mean overwritten.
    return GetAllSamplesLogged() > GetLoggerCapacity() * 7 / 4;
}

// --- recalibration -----------------------------------------------------------------------------

int TKV6Jov1Jov3LoggerMemoryImages::GetGracePeriod() const
{
    return static_cast<int>(FieldValue(JovField::GracePeriod));
}

int TKV6Jov1Jov3LoggerMemoryImages::GetRecalExpiryPeriod() const
{
    return static_cast<int>(FieldValue(JovField::RecalPeriod));
}

bool TKV6Jov1Jov3LoggerMemoryImages::GetRecalExpiryEnable() const
{
    const int period = GetRecalExpiryPeriod();
    // Zero and a blank field both mean that no recalibration period is in force.
    return period != 0 && period != kBlankWord;
}

TDateTime TKV6Jov1Jov3LoggerMemoryImages::GetManufactureUTCDate() const
{
    const std::uint32_t minutes = FieldValue(JovField::ManufactureDate);
    // Without a valid manufacture date the activation date stands in for it, so callers get a
    // usable date in both cases.
    return IsValidMinutes2010(minutes) ? Minutes2010ToDateTime(minutes) : GetLDSDateOfActivation();
}

bool TKV6Jov1Jov3LoggerMemoryImages::InGracePeriod() const
{
    // The grace period ends at the first trip or when the logger leaves Ready mode, even if days
    // remain. Dates count in days, so the period is added directly.
    return GetTotalTrips() == 0 && GetLoggerMode() == KV6LoggerMode::Ready &&
           GetManufactureUTCDate() + GetGracePeriod() > Now();
}

TDateTime TKV6Jov1Jov3LoggerMemoryImages::GetGracePeriodExpiryDate() const
{
    return InGracePeriod() ? GetManufactureUTCDate() + GetGracePeriod() : 0.0;
}

TDateTime TKV6Jov1Jov3LoggerMemoryImages::GetProgrammedRecalExpiryUTCDate() const
{
    return Minutes2010ToDateTime(FieldValue(JovField::ProgrammedRecalExpiry));
}

bool TKV6Jov1Jov3LoggerMemoryImages::RecalExpiryNeedsAdjustment() const
{
    return !IsSetMinutes2010(FieldValue(JovField::ProgrammedRecalExpiry));
}

TDateTime TKV6Jov1Jov3LoggerMemoryImages::GetRecalExpiryDate() const
{
    if (!GetRecalExpiryEnable())
        return 0.0;
    // During the grace period the recalibration time has not begun to run, so the expiry moves
    // along with the clock. This must come before the programmed date, which would otherwise win.
    if (InGracePeriod())
        return Now() + GetRecalExpiryPeriod();
    if (IsSetMinutes2010(FieldValue(JovField::ProgrammedRecalExpiry)))
        return GetProgrammedRecalExpiryUTCDate();
    const int period = GetRecalExpiryPeriod();
    const bool unassigned = period == kBlankWord || period > kLongestRecalPeriodDays;
    const bool periodAssigned = GetRecalExpiryEnable() && !unassigned;
    const bool graceAssigned = GetGracePeriod() != kBlankByte;
    const bool manufactureValid = IsValidMinutes2010(FieldValue(JovField::ManufactureDate));
    // The manufacture date serves as base only when it, the period and the grace period are all
    // filled in; one missing value moves the base to activation.
    const TDateTime base = manufactureValid && periodAssigned && graceAssigned ? GetManufactureUTCDate()
                                                                               : GetLDSDateOfActivation();
    // A grace period of 90 days and a period of 365 put the expiry 455 days after the base.
    return GetGracePeriod() + period + base;
}

std::uint8_t TKV6Jov1Jov3LoggerMemoryImages::GetRecalExpiryStatus() const
{
    const int period = GetRecalExpiryPeriod();
    if (versionByte_ <= 213)
        return 1;
    // Must come before the enable test: a blank period also counts as not enabled and would give 3
    // instead of 2.
    if (period == kBlankWord || period > kLongestRecalPeriodDays)
        return 2;
    if (!GetRecalExpiryEnable())
        return 3;
    // Must come before the date comparisons, since in the grace period the expiry is now plus the
    // period and would look like an ordinary date ahead.
    if (InGracePeriod())
        return 7;
    const TDateTime now = Now();
    const TDateTime expiry = GetRecalExpiryDate();
    if (now >= expiry)
        return 4;
    // With 30 days left the status is 6; from 21 days left until expiry it is 5, and from the
    // expiry itself 4.
    if (now < expiry - kRecalWarningDays)
        return 6;
    return 5;
}

// --- battery -----------------------------------------------------------------------------------

std::uint8_t TKV6Jov1Jov3LoggerMemoryImages::GetBatteryType() const
{
    const auto stored = static_cast<std::uint8_t>(FieldValue(JovField::BatteryType));
    // A stored type from 2 to 11 wins. Otherwise the type is worked out from configuration, grade
    // and variant, with 1 as the answer where no combination fits.
    if (stored >= 2 && stored <= 11)
        return stored;
    const std::uint8_t configuration = GetSensorConfiguration();
    const std::uint8_t variant = GetVariant();
    if (configuration == 1)
        return 4;
    if (configuration != 0)
        return 1;
    switch (GetLoggerGrade()) {
    case 0:
        return variant >= 1 && variant <= 3 ? 2 : variant == 4 ? 4 : 1;
    case 1:
        return variant == 3 ? 2 : 1;
    case 2:
        return variant == 1 ? 2 : 1;
    default:
        return 1;
    }
}

namespace {
const TBatteryCoefficients& Coefficients(std::uint8_t variant)
{
    return variant == 4 ? kBatteryScientific : kBatteryStandard;
}
} // namespace

double TKV6Jov1Jov3LoggerMemoryImages::GetBatteryCapacityAH() const
{
    const std::uint8_t type = GetBatteryType();
    // Type 1 has no entry to look up here, so the capacity comes from the variant: 0.55 / 1.25 =
    // 0.44 Ah for the standard figures and 1.0 / 1.25 = 0.8 Ah for variant 4.
    if (type >= 2 && type <= 11)
        return BatteryTypeCapacityAH(type);
    return Coefficients(GetVariant()).capacityBasePerDay / 1.25 * 24;
}

double TKV6Jov1Jov3LoggerMemoryImages::GetBatteryRemainingAH() const
{
    const TBatteryCoefficients& k = Coefficients(GetVariant());
    const double age = GetTimeSinceActivation();
    const double capacity = GetBatteryCapacityAH();
    const double vt = (k.volts - 1.6) * 0.5 / 470;
    // Usage is summed in the unit of capacity / 24, from terms that grow with age and terms that
    // grow with the number of samples.
    double used = 0;
    if (versionByte_ < 210) {
        // Age costs nothing in the first 90 days here, or 270 in the other branch. This branch
        // counts the samples of the current trip, the other the logger's total.
        const double x = std::max(age - 90, 0.0);
        const double n = GetSamplesLogged();
        used = k.k1Old * x + k.k2Old * x * 0.0005 + n * k.k2Old * 8.7962963e-8 + n * vt * 4.8225309e-8 +
               n * k.k3Old * 1.2731481e-5;
    } else {
        const double x = std::max(age - 270, 0.0);
        const double n = GetTotalSamples();
        const double a = versionByte_ < 214 ? 8.7962963e-8 : 3.7037037e-8;
        const double b = versionByte_ < 214 ? 4.8225309e-8 : 6.0281636e-9;
        // k1New is zero in both sets, so age counts through k2New alone. Standard figures at 1270
        // days give x = 1000 and 0.001 used, which the final factor of 24 turns into 0.024 Ah.
        used = k.k1New * x + k.k2New * x * 0.001 + n * k.k2New * a + n * vt * b + n * k.k3New * 1.5046296e-5;
    }
    return (capacity / 24 - used) * 24;
}

double TKV6Jov1Jov3LoggerMemoryImages::GetBatteryRemainingPercent() const
{
    const double capacity = GetBatteryCapacityAH();
    if (capacity == 0.0)
        return 0.0;
    return GetBatteryRemainingAH() * 100 / capacity;
}

// --- case and type -----------------------------------------------------------------------------

int TKV6Jov1Jov3LoggerMemoryImages::GetCaseAppearance() const
{
    const std::uint8_t b = GetCaseID();
    // A blank case ID means the appearance must be worked out from the logger's class,
    // configuration, grade and variant; 0 then means that no known case fits.
    if (b == kBlankByte) {
        const std::uint8_t k = ClassFromVersionByte();
        if (k == KV6LoggerClass::Pavo)
            return 2;
        if (k != KV6LoggerClass::Jov1Jov3 && k != KV6LoggerClass::Jov3a)
            return 0;
        const std::uint8_t configuration = GetSensorConfiguration();
        if (configuration == 1) {
            const std::uint8_t sensor = GetTemperatureSensor(1);
            return sensor == 2 || sensor == 3 ? 25 : 7;
        }
        if (configuration != 0)
            return 0;
        const std::uint8_t variant = GetVariant();
        switch (GetLoggerGrade()) {
        case 0:
            return variant == 1 ? 3 : variant == 2 ? 4 : variant == 3 ? 9 : variant == 4 ? 17 : 0;
        case 1:
            return variant == 3 ? 5 : 0;
        case 2:
            return variant == 1 ? 6 : 0;
        default:
            return 0;
        }
    }
    if (IsByteInFlagSetA(b))
        return b;
    if (IsByteInFlagSetB(b) || b == 2)
        return b;
    // A case ID that is filled in but not recognised gives 255, which keeps it apart from the 0
    // used above.
    return 255;
}

std::uint8_t TKV6Jov1Jov3LoggerMemoryImages::GetSensorLocation(int channel) const
{
    constexpr std::uint8_t kNone = 0;
    constexpr std::uint8_t kInternal = 1;
    constexpr std::uint8_t kExternal = 2;
    const int appearance = GetCaseAppearance();
    if (channel == 1)
        return CaseIDEntry(appearance).ProbePicture == 1 ? kInternal : kExternal;
    // 7 and 25 are the appearances that GetCaseAppearance derives for configuration 1, so a stored
    // case ID of either value gives the same answer as the configuration.
    if (channel == 2)
        return appearance == 7 || appearance == 25 || GetSensorConfiguration() == 1 ? kInternal : kNone;
    return kNone;
}

QString TKV6Jov1Jov3LoggerMemoryImages::GetLoggerTypeDescription() const
{
    const std::uint8_t k = ClassFromVersionByte();
    if (k == KV6LoggerClass::Pavo)
        return QStringLiteral("Yolt");
    if (k != KV6LoggerClass::Jov1Jov3 && k != KV6LoggerClass::Jov3a)
        return QStringLiteral("Unknown");
    const std::uint8_t s = GetTemperatureSensor(1);
    // Both texts go into one arg call, so a percent sign in the sensor's name cannot be taken for
    // the second placeholder.
    const QString sensor = QStringLiteral("(%1 %2 sensor)").arg(SensorTypeName(s), SensorTypeDescription(s));
    const QString unknown = QStringLiteral("Unknown");
    const std::uint8_t configuration = GetSensorConfiguration();
    if (configuration == 1)
        return s == 0   ? QStringLiteral("Humidity")
               : s == 2 ? QStringLiteral("Humidity Dry Ice Probe")
                        : QStringLiteral("Humidity ") + sensor;
    if (configuration != 0)
        return unknown;
    const std::uint8_t variant = GetVariant();
    // Only grade 0 goes on to the variant names below; the other grades are settled here.
    // Configuration 1 was handled earlier, whatever its grade and variant.
    switch (GetLoggerGrade()) {
    case 0:
        break;
    case 1:
        return variant == 3 ? QStringLiteral("Quorvane") : unknown;
    case 2:
        return variant == 1 ? QStringLiteral("Belmarith") : unknown;
    default:
        return unknown;
    }
    switch (variant) {
    case 1:
        return QStringLiteral("Inland");
    case 2:
        return QStringLiteral("Export");
    case 3:
        return s == 0   ? QStringLiteral("Ostrel")
               : s == 1 ? QStringLiteral("Ostrel Probe")
                        : QStringLiteral("Ostrel ") + sensor;
    case 4:
        switch (s) {
        case 0:
            return QStringLiteral("Scientific");
        case 2:
            return QStringLiteral("Scientific Dry Ice");
        case 3:
            return QStringLiteral("Scientific Hi-temp");
        case 8:
            return QStringLiteral("Scientific Cryo Probe");
        case 10:
            return QStringLiteral("Scientific Hi-temp Probe");
        // Sensors without a name of their own are described in brackets after the model, so a new
        // sensor type still gets a readable text.
        default:
            return QStringLiteral("Scientific ") + sensor;
        }
    default:
        return unknown;
    }
}

} // namespace kvw
