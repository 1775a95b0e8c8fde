/*
 * Holds the behaviour of one logger trip: its samples, markers and comments, the view its graph
 * shows, and the texts made from them. Times and sample numbers convert into each other through
 * LDSDateOfFirstSample, SamplePeriod and SamplesLogged, with samples counted from 1. The graph
 * keeps its left and top edges plus pixel scales, and the right and bottom edges are worked out
 * from the pixel size or, without one, read from the stored span. TimeZoneOffsetSamplesRead
 * decides how UTC becomes local time. The free functions at the end bring counts, markers and
 * sample values into line with each other and report times that cannot be used.
 */
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/Rounding.h"
#include "foundation/TimezoneUtilities.h"
#include "foundation/TimingUtilities.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/MetaStringsRoutines.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvw {

namespace {

// In days, like the times here. It serves as the shortest period to divide by and as the tolerance
// at a graph span's edges.
constexpr double kOneMillisecond = 1.0 / 86400000.0;
constexpr double kGraphPixelsPerDayDefault = 1024.0;
constexpr double kGraphPixelsPerLoggedValueDefault = 76.8;

// The fallback is a text rather than an index, so a table needs no entry for it: "Unknown" is not
// among the seven source names.
template <std::size_t N>
QString NameOf(const std::array<const char*, N>& names, unsigned code, const char* beyond)
{
    return QString::fromUtf8(code < N ? names[code] : beyond);
}

// A stored value of at most 32767 hundredths either way fits a logger's calibration word.
bool FitsInt16Hundredths(double value)
{
    // 327.67 becomes 32767 and fits, 327.68 does not. The range is symmetric, so -32768 is refused
    // too, and a NaN fails the comparisons.
    const double hundredths = std::nearbyint(value * 100.0);
    return hundredths >= -32767.0 && hundredths <= 32767.0;
}

}  // namespace

QString DataSetSourceName(unsigned source)
{
    static constexpr std::array<const char*, 7> kNames = {"None", "Kernel", "Logger", "File", "Legacy File",
                                                          "Web File", "Web Legacy File"};
    return NameOf(kNames, source, "Unknown");
}

QString DigestStatusName(unsigned status)
{
    static constexpr std::array<const char*, 11> kNames = {
        "Unknown", "Error calculating digest", "CRC failed", "CRC Passed", "No digest found",
        "Digest format not supported", "Local passphrase not specified", "File digest does not match",
        "File digest does not match user passphrase", "Digest OK", "Digest not calculated"};
    return NameOf(kNames, status, "Unknown");
}

QString EncodingFormatName(unsigned format)
{
    static constexpr std::array<const char*, 5> kNames = {"Unkn.", "Legacy", "XML", "JSON", "JSON (f)"};
    return NameOf(kNames, format, "Unkn.");
}

TKV6LoggerDataSet::TKV6LoggerDataSet()
{
    Clear();
    // The edge calculations divide by both scales, so they need values other than zero before any
    // view is set.
    GraphPixelsPerDay = kGraphPixelsPerDayDefault;
    GraphPixelsPerLoggedValue = kGraphPixelsPerLoggedValueDefault;
}

// Channels are numbered from 1. A number outside the set makes at() throw; 0 does so as well,
// because -1 turns into a huge unsigned index.
TKV6LoggerChannel& TKV6LoggerDataSet::Channel(int number)
{
    return Channels.at(static_cast<std::size_t>(number - 1));
}

const TKV6LoggerChannel& TKV6LoggerDataSet::Channel(int number) const
{
    return Channels.at(static_cast<std::size_t>(number - 1));
}

// Empties the samples, markers, comments and file identity but leaves fields such as SamplesLogged
// and SamplePeriod alone; ResetForNewContents replaces those too.
void TKV6LoggerDataSet::Clear()
{
    for (TKV6LoggerChannel& channel : Channels)
        channel.Samples.clear();
    Markers.clear();
    Comments.clear();
    DataSource = KV6DataSetSource::None;
    // Whatever fills the set next is no file yet: a name kept here would be taken for its own.
    DataFileID.clear();
    DataWebFileID.clear();
    DataFileStamp = {};
    // The old statistics would otherwise go on describing samples that are gone.
    ResetChannelStatistics();
}

void TKV6LoggerDataSet::ResetChannelStatistics()
{
    for (TKV6LoggerChannel& channel : Channels)
        for (TStatisticsRecord2& record : channel.Statistics)
            ClearStatisticsRecord(record);
}

void TKV6LoggerDataSet::ResetForNewContents()
{
    // Assigning a fresh set below overwrites every member, so the pixel size is saved first and
    // put back afterwards. The new contents are then laid out for the same graph size.
    const std::int32_t width = GraphWidthPixels;
    const std::int32_t height = GraphHeightPixels;
    *this = TKV6LoggerDataSet();
    GraphWidthPixels = width;
    GraphHeightPixels = height;
}

// Leaves CommentsModified untouched, whereas DeleteComment sets it.
void TKV6LoggerDataSet::AppendComment(const TKV6CommentEntry& entry)
{
    Comments.push_back(entry);
}

bool TKV6LoggerDataSet::DeleteComment(int index)
{
    // The index counts from 0, unlike sample and channel numbers. A refused index changes neither
    // the list nor the flag.
    if (index < 0 || static_cast<std::size_t>(index) >= Comments.size())
        return false;
    Comments.erase(Comments.begin() + index);
    CommentsModified = true;
    return true;
}

void TKV6LoggerDataSet::ClearModifiedFlags()
{
    CommentsModified = false;
    DisplayLimitsModified = false;
}

void TKV6LoggerDataSet::AddCalibrationPointValues(TKV6CalibrationPoints& points, double raw, double value,
                                                  double correction)
{
    points.push_back(TKV6CalibrationPoint{raw, value, correction});
}

void TKV6LoggerDataSet::AddCalibrationPoint(TKV6CalibrationPoints& points, const TKV6CalibrationPoint& point)
{
    points.push_back(point);
}

// Checks the two figures held as hundredths and leaves the raw value out. The methods that add
// points do not call it, so a list can hold points that fail here.
bool TKV6LoggerDataSet::IsCalibrationPointStorable(const TKV6CalibrationPoint& point)
{
    return FitsInt16Hundredths(point.Value) && FitsInt16Hundredths(point.Correction);
}

// --- samples and times -----------------------------------------------------------------------

TDateTime TKV6LoggerDataSet::SampleTime(std::int32_t sample) const
{
    // Sample 1 falls on the first date itself: with a period of 0.5 days, sample 3 lies one day
    // later. The number is made a double before the subtraction, so the smallest integer cannot
    // overflow.
    return LDSDateOfFirstSample + (double(sample) - 1.0) * SamplePeriod;
}

TDateTime TKV6LoggerDataSet::FirstSampleTime() const
{
    return SampleTime(1);
}

TDateTime TKV6LoggerDataSet::LastSampleTime() const
{
    // With no samples logged this is one period before the first sample's time.
    return SampleTime(SamplesLogged);
}

TDateTime TKV6LoggerDataSet::StartSampleTime() const
{
    return SampleTime(StartSample);
}

TDateTime TKV6LoggerDataSet::EndSampleTime() const
{
    return SampleTime(EndSample);
}

double TKV6LoggerDataSet::SampleRangeDuration(std::int32_t a, std::int32_t b) const
{
    // Both end samples count with a full period each, in either order: 3 to 5 and 5 to 3 last
    // three periods, and 3 to 3 lasts one.
    return (std::fabs(double(b) - double(a)) + 1.0) * SamplePeriod;
}

QString TKV6LoggerDataSet::SampleRangeDurationText(std::int32_t a, std::int32_t b) const
{
    return CompactDurationText(SampleRangeDuration(a, b));
}

// Inverts SampleTime and keeps the fraction: one and a half periods after the first sample is
// position 2.5. A period of zero is raised to a millisecond so that the division stays defined.
double TKV6LoggerDataSet::SamplePositionAtTime(TDateTime time) const
{
    const double period = std::max(SamplePeriod, kOneMillisecond);
    double position = (time - LDSDateOfFirstSample) / period + 1.0;
    if (!(position >= 1.0))
        position = 1.0;  // also for a time that is not a number
    // The upper limit comes last and wins over the lower one, so an empty trip gives position 0.
    return std::min(position, double(SamplesLogged));
}

std::int32_t TKV6LoggerDataSet::NearestSampleAtTime(TDateTime time) const
{
    return static_cast<std::int32_t>(Round(SamplePositionAtTime(time)));
}

std::int32_t TKV6LoggerDataSet::SampleIndexAtTimeForStart(TDateTime time) const
{
    // A time less than about a tenth of a period before a sample counts as that sample: position
    // 4.95 gives 5, 4.5 gives 4. The position is already capped at SamplesLogged, so the addend
    // cannot reach a sample past the end.
    return static_cast<std::int32_t>(std::trunc(SamplePositionAtTime(time) + 0.1));
}

std::int32_t TKV6LoggerDataSet::SampleIndexAtTimeForEnd(TDateTime time) const
{
    return static_cast<std::int32_t>(std::trunc(SamplePositionAtTime(time) + 0.1));
}

std::int32_t TKV6LoggerDataSet::ClampedSampleIndex(double position) const
{
    // A NaN passes through both limits unchanged, as the comparisons inside them are false, and is
    // caught by the range test below. With no samples logged the result is 0.
    const double limited = std::min(std::max(position, 1.0), double(SamplesLogged));
    const double rounded = std::nearbyint(limited);
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max()))
        return 1;  // not a number, or out of the integer range
    return static_cast<std::int32_t>(rounded);
}

std::int32_t TKV6LoggerDataSet::MarkerCountAtSample(std::int32_t sample) const
{
    for (const TMarkerEntry& marker : Markers) {
        if (marker.SampleNumber == sample)
            return marker.NumberOfMarkers;
        // Stopping here relies on Markers being sorted by ascending sample number; in an unsorted
        // list a later match would be missed.
        if (marker.SampleNumber > sample)
            break;
    }
    return 0;
}

std::int32_t TKV6LoggerDataSet::MaximumSampleInRange(int channel) const
{
    if (!IsChannelNumber(channel))
        return 0;
    // The statistics count samples from 0 and callers from 1. A channel number that is not valid
    // returned 0 above, which is no sample number.
    return Channel(channel).Statistics[ChannelStatistics::StartToEnd].MaximumIndex + 1;
}

std::int32_t TKV6LoggerDataSet::MinimumSampleInRange(int channel) const
{
    if (!IsChannelNumber(channel))
        return 0;
    return Channel(channel).Statistics[ChannelStatistics::StartToEnd].MinimumIndex + 1;
}

// --- graph geometry ----------------------------------------------------------------------------

TDateTime TKV6LoggerDataSet::GraphRightEdgeTime() const
{
    // A pixel width takes precedence over the stored edge. With neither a width nor a usable span,
    // the line below gives the left edge itself when the width is 0.
    if (GraphWidthPixels <= 0 && HasGraphSpan())
        return GraphLDSDateTimeAtRight;
    return GraphLDSDateTimeAtLeft + GraphWidthPixels / GraphPixelsPerDay;
}

double TKV6LoggerDataSet::GraphBottomValue() const
{
    if (GraphHeightPixels <= 0 && HasGraphSpan())
        return GraphLoggedValueAtBottom;
    // Values fall from top to bottom, hence the subtraction: 768 pixels at 76.8 per unit put the
    // bottom 10 units below the top.
    return GraphLoggedValueAtTop - GraphHeightPixels / GraphPixelsPerLoggedValue;
}

bool TKV6LoggerDataSet::HasGraphSpan() const
{
    // A damaged file's edges that are no finite numbers hold no span.
    const bool time = GraphLDSDateTimeAtRight > GraphLDSDateTimeAtLeft && std::isfinite(GraphLDSDateTimeAtRight) &&
                      std::isfinite(GraphLDSDateTimeAtLeft);
    // Both axes must hold a span; a usable time range with equal top and bottom does not count.
    const bool value = GraphLoggedValueAtTop > GraphLoggedValueAtBottom && std::isfinite(GraphLoggedValueAtTop) &&
                       std::isfinite(GraphLoggedValueAtBottom);
    return time && value;
}

namespace {

// How far a view may reach past the trip it shows: ten times the trip's duration and value range,
// and never less than the widest window zoomed out as far as it goes shows (16384 pixels at a year
// per 1024 pixels, or at 500 units per 768 pixels), so that no view a user chose is refused.
constexpr double kViewReachFactor = 10;
constexpr double kWidestViewDays = 16 * 365.0;
constexpr double kWidestViewValues = 8192;
constexpr int kLastDataChannel = 3;

bool IsHumidityChannel(int channel) { return channel == 2; }

}  // namespace

// Accepts a view when its edges are finite and ordered, its width and height stay within reach of
// the trip, and at least one present sample lies inside it. The cheap tests on the edges run
// first; the scan over the samples comes last.
bool TKV6LoggerDataSet::GraphSpanShowsTrip(TDateTime left, TDateTime right, double top, double bottom) const
{
    if (!(std::isfinite(left) && std::isfinite(right) && std::isfinite(top) && std::isfinite(bottom)) ||
        !(right > left && top > bottom) || SamplesLogged < 1)
        return false;
    const double period = std::max(SamplePeriod, kOneMillisecond);
    // A trip of 30 days may be shown up to 5840 days wide, as ten times its duration is less than
    // that; one of 730 days up to 7300.
    if (right - left > std::max(kViewReachFactor * (SampleTime(SamplesLogged) - SampleTime(1)), kWidestViewDays))
        return false;
    // The samples whose times lie within the span; a millisecond's grace for edges stored in days.
    const double firstPosition = std::ceil((left - kOneMillisecond - LDSDateOfFirstSample) / period) + 1;
    // An edge between samples moves inwards. Edges 2.5 and 5.5 periods after the first sample give
    // samples 4 and 6.
    const double lastPosition = std::floor((right + kOneMillisecond - LDSDateOfFirstSample) / period) + 1;
    // The first position exceeds the last when the whole span falls between two neighbouring
    // samples.
    if (firstPosition > SamplesLogged || lastPosition < 1 || firstPosition > lastPosition)
        return false;
    // Cast to integers only after limiting to the trip, since an edge far away can give a position
    // no 32-bit integer holds.
    const auto first = static_cast<std::int32_t>(std::max(firstPosition, 1.0));
    const auto last = static_cast<std::int32_t>(std::min(lastPosition, double(SamplesLogged)));
    // Humidity is drawn against Fahrenheit labels converted: either reading of it counts.
    const auto within = [top, bottom](double v) { return v >= bottom && v <= top; };
    // Starting at opposite infinities lets the first present value set both. If no value is
    // present, holdsSample stays false and the method returns before subtracting them.
    double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
    bool holdsSample = false;
    for (int channel = 1; channel <= kLastDataChannel; ++channel) {
        const TSampleValues values = SampleValues(channel);
        // A channel may hold fewer samples than SamplesLogged states, or none.
        const std::int32_t count = std::min<std::int32_t>(SamplesLogged, std::int32_t(Channel(channel).Samples.size()));
        for (std::int32_t i = 1; i <= count; ++i) {
            const double v = values(i);
            if (!IsPresentValue(v))
                continue;
            // The range is taken over the whole trip, not just the visible part, so the loop runs
            // on after a visible sample has been found.
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
            // A humidity of 50 counts for a view that covers 50 or, read as Fahrenheit and
            // converted, 10.
            if (!holdsSample && i >= first && i <= last)
                holdsSample = within(v) || (IsHumidityChannel(channel) && within((v - 32) * 5 / 9));
        }
    }
    if (!holdsSample)
        return false;
    return top - bottom <= std::max(kViewReachFactor * (highest - lowest), kWidestViewValues);
}

// Judges the stored right and bottom edges, while GraphViewShowsTrip asks GraphRightEdgeTime and
// GraphBottomValue, which prefer the pixel size.
bool TKV6LoggerDataSet::HeldGraphSpanShowsTrip() const
{
    return GraphSpanShowsTrip(GraphLDSDateTimeAtLeft, GraphLDSDateTimeAtRight, GraphLoggedValueAtTop,
                              GraphLoggedValueAtBottom);
}

bool TKV6LoggerDataSet::GraphViewShowsTrip() const
{
    return HasGraphView() &&
           GraphSpanShowsTrip(GraphLDSDateTimeAtLeft, GraphRightEdgeTime(), GraphLoggedValueAtTop, GraphBottomValue());
}

namespace {

// The pixel width and height are left out, so resizing the graph alone does not change what these
// scales compare as.
TKV6LoggerDataSet::TGraphScales CurrentGraphScales(const TKV6LoggerDataSet& d)
{
    return {d.GraphLDSDateTimeAtLeft, d.GraphPixelsPerDay, d.GraphLoggedValueAtTop, d.GraphPixelsPerLoggedValue};
}

}  // namespace

bool TKV6LoggerDataSet::GraphViewIsWholeTrip() const
{
    // False until KeepGraphViewAsWholeTrip has run. After that, a change to either edge or either
    // scale ends the match.
    return GraphWholeTripScales && *GraphWholeTripScales == CurrentGraphScales(*this);
}

void TKV6LoggerDataSet::KeepGraphViewAsWholeTrip()
{
    GraphWholeTripScales = CurrentGraphScales(*this);
}

void TKV6LoggerDataSet::StoreGraphSpan()
{
    // Without a kept size there is nothing to work the edges out from, so those already stored
    // stay.
    if (!GraphSizeKept())
        return;
    if (GraphViewIsWholeTrip()) {
        // Zeros mark the whole trip: with a left edge at or after day 0, a right edge of 0 makes
        // HasGraphSpan false, so no fixed span is read back.
        GraphLDSDateTimeAtRight = 0;
        GraphLoggedValueAtBottom = 0;
        return;
    }
    GraphLDSDateTimeAtRight = GraphRightEdgeTime();
    GraphLoggedValueAtBottom = GraphBottomValue();
}

std::int32_t TKV6LoggerDataSet::GraphFirstVisibleSample() const
{
    return SampleIndexAtTimeForStart(GraphLDSDateTimeAtLeft);
}

std::int32_t TKV6LoggerDataSet::GraphLastVisibleSample() const
{
    return SampleIndexAtTimeForEnd(GraphRightEdgeTime());
}

// --- time bases --------------------------------------------------------------------------------

TDateTime TKV6LoggerDataSet::UTCToCurrentLocalTime(TDateTime utc) const
{
    // The data set's own offset only decides whether to shift; the amount is CurrentUTCOffsetDays
    // in both cases. UTCToDataSetLocalTime differs in using the stored offset when that is valid.
    const std::uint8_t kind = ClassifyUTCOffset(TimeZoneOffsetSamplesRead);
    if (kind == kOffsetLocalTime || kind == kOffsetValid)
        return utc + CurrentUTCOffsetDays();
    return utc;
}

TDateTime TKV6LoggerDataSet::UTCToDataSetLocalTime(TDateTime utc) const
{
    // The offset is in days, like the times: one hour east is 1/24. An offset of any other kind
    // leaves the time in UTC.
    switch (ClassifyUTCOffset(TimeZoneOffsetSamplesRead)) {
    case kOffsetLocalTime: return utc + CurrentUTCOffsetDays();
    case kOffsetValid: return utc + TimeZoneOffsetSamplesRead;
    default: return utc;
    }
}

TDateTime TKV6LoggerDataSet::DataSetLocalTimeToUTC(TDateTime local) const
{
    // Must mirror the cases of UTCToDataSetLocalTime, or a time converted there and back would
    // shift.
    switch (ClassifyUTCOffset(TimeZoneOffsetSamplesRead)) {
    case kOffsetLocalTime: return local - CurrentUTCOffsetDays();
    case kOffsetValid: return local - TimeZoneOffsetSamplesRead;
    default: return local;
    }
}

QString TKV6LoggerDataSet::TimeFromNowText(TDateTime utc) const
{
    return TimeUntilText(UTCToCurrentLocalTime(utc));
}

QString TKV6LoggerDataSet::RelativeToNowText(TDateTime utc) const
{
    // The qualifier is needed because this method hides the free function of the same name;
    // without it the call would look up the method itself.
    return kvw::RelativeToNowText(UTCToCurrentLocalTime(utc));
}

// --- texts -------------------------------------------------------------------------------------

QString TKV6LoggerDataSet::GetFirmwareVersionText() const
{
    return SafeFormat(QStringLiteral("%1d.%1d.%1d.%1d"), {FirmwareVersion.major, FirmwareVersion.minor,
                                                          FirmwareVersion.release, FirmwareVersion.build});
}

QString TKV6LoggerDataSet::GetFirmwareVersionAndBuildText() const
{
    return SafeFormat(QStringLiteral("%s.%d"), {GetFirmwareVersionText(), FirmwareBuildNumber});
}

QString TKV6LoggerDataSet::GetTemperatureUnitName() const
{
    return TemperatureUnitName(UnitsFahrenheit ? 1 : 0);
}

QString TKV6LoggerDataSet::FormatValueWithUnits(bool fahrenheit, double value) const
{
    const unsigned unit = fahrenheit ? 1 : 0;
    // The unit depends on the logging mode of the whole set, not on a channel. An unknown or
    // invalid mode gives an empty text.
    switch (LoggingMode) {
    case KV6LoggingMode::Temperature:
    case KV6LoggingMode::Temperature2:
    case KV6LoggingMode::TemperatureTemperature2: return FormatTemperatureWithUnit(unit, value);
    case KV6LoggingMode::Humidity: return FormatHumidity(value);
    case KV6LoggingMode::TemperatureHumidity:
        return SafeFormat(QStringLiteral("%1.2f %s/%s"), {value, TemperatureUnitName(unit), QStringLiteral("%RH")});
    default: return {};
    }
}

QString TKV6LoggerDataSet::GetUserDataLine(int n) const
{
    return GetCommaTextField(UserData, n);
}

QString TKV6LoggerDataSet::GetUserDataLineDisplayText(int n) const
{
    return EncodedUserDataToDisplayText(GetUserDataLine(n));
}

QString TKV6LoggerDataSet::GetUserDataLineMetaText(int n) const
{
    return EncodedUserDataToMetaText(GetUserDataLine(n));
}

QString TKV6LoggerDataSet::ChannelSensorLocationName(int channel) const
{
    // Tested first because Channel throws on a number outside the set.
    if (!IsChannelNumber(channel))
        return SensorLocationName(KV6SensorLocation::Invalid);
    return SensorLocationName(Channel(channel).SensorLocation);
}

// A pair of logger type and channel without a case gives "--", such as channel 2 of a dual
// temperature logger, whose second temperature is channel 3. The number needs no range check, as
// Channel is called with 1 or 3 alone.
QString TKV6LoggerDataSet::ChannelCaption(int channel) const
{
    const auto shortLocation = [this](int number) { return SensorLocationShortName(Channel(number).SensorLocation); };
    switch (LoggerType) {
    case KV6LoggerType::Temperature:
        if (channel == 1)
            return QStringLiteral("Temperature");
        break;
    case KV6LoggerType::TemperatureHumidity:
        if (channel == 1)
            return QStringLiteral("Temperature");
        if (channel == 2)
            return QStringLiteral("Humidity");
        break;
    case KV6LoggerType::DualTemperature:
        if (channel == 1)
            return SafeFormat(QStringLiteral("Temperature (1st Ch. %s)"), {shortLocation(1)});
        if (channel == 3)
            return SafeFormat(QStringLiteral("Temperature (2nd Ch. %s)"), {shortLocation(3)});
        break;
    default: break;
    }
    return QStringLiteral("--");
}

// Covers the same pairs as ChannelCaption, so a type added to one belongs in the other. The sensor
// location is spelled out here, "Internal" instead of "Int.".
QString TKV6LoggerDataSet::ChannelCaptionLowerCase(int channel) const
{
    const auto location = [this](int number) { return SensorLocationName(Channel(number).SensorLocation); };
    switch (LoggerType) {
    case KV6LoggerType::Temperature:
        if (channel == 1)
            return QStringLiteral("temperature");
        break;
    case KV6LoggerType::TemperatureHumidity:
        if (channel == 1)
            return QStringLiteral("temperature");
        if (channel == 2)
            return QStringLiteral("humidity");
        break;
    case KV6LoggerType::DualTemperature:
        if (channel == 1)
            return SafeFormat(QStringLiteral("first temperature (%s)"), {location(1)});
        if (channel == 3)
            return SafeFormat(QStringLiteral("second temperature (%s)"), {location(3)});
        break;
    default: break;
    }
    return QStringLiteral("--");
}

void NormaliseDataSetMarkers(TKV6LoggerDataSet& dataSet)
{
    // The upper limit is applied last, so an empty trip puts both markers at 0. std::clamp would
    // not do, as its lower bound of 1 would then exceed its upper bound.
    const auto limit = [&dataSet](std::int32_t sample) { return std::min(std::max(sample, 1), dataSet.SamplesLogged); };
    dataSet.StartSample = limit(dataSet.StartSample);
    dataSet.EndSample = limit(dataSet.EndSample);
    // Swapped after limiting: start 50 and end 10 in a trip of 40 samples become 40 and 10, then
    // 10 and 40.
    if (dataSet.EndSample < dataSet.StartSample)
        std::swap(dataSet.StartSample, dataSet.EndSample);
}

std::int32_t HeldSampleCount(const TKV6LoggerDataSet& dataSet)
{
    // The longest channel decides, as channels may differ in length or be empty.
    std::size_t most = 0;
    for (const TKV6LoggerChannel& channel : dataSet.Channels)
        most = std::max(most, channel.Samples.size());
    return static_cast<std::int32_t>(std::min<std::size_t>(most, std::numeric_limits<std::int32_t>::max()));
}

std::optional<std::int32_t> FitSamplesLoggedToSamples(TKV6LoggerDataSet& dataSet)
{
    // Returns the stated count if it had to be changed, otherwise nothing. A stated 100 with
    // channels of 80 and 60 samples becomes 80, the shorter channel is filled up to 80, and 100 is
    // returned.
    const std::int32_t stated = dataSet.SamplesLogged;
    const bool lowered = stated < 0 || stated > HeldSampleCount(dataSet);
    if (lowered)
        dataSet.SamplesLogged = std::clamp(stated, 0, HeldSampleCount(dataSet));
    const auto count = static_cast<std::size_t>(dataSet.SamplesLogged);
    // Runs after the count is corrected, so the size is neither negative nor beyond the longest
    // channel. An empty channel stays empty rather than turning into a column of missing values.
    for (TKV6LoggerChannel& channel : dataSet.Channels)
        if (!channel.Samples.empty() && channel.Samples.size() < count)
            channel.Samples.resize(count, kMissingSampleValue);
    // Filling up a short channel alone is not reported, and the markers then need no new limits.
    if (!lowered)
        return std::nullopt;
    NormaliseDataSetMarkers(dataSet);
    // The lower bound drops to 0 along with an empty trip, which keeps the bounds in the order
    // std::clamp requires.
    dataSet.CursorSample = std::clamp(dataSet.CursorSample, std::min(dataSet.SamplesLogged, 1), dataSet.SamplesLogged);
    return stated;
}

// Replaces NaN and both infinities in place and returns how many were replaced over all channels
// together.
std::size_t MarkNonNumericSamplesMissing(TKV6LoggerDataSet& dataSet)
{
    std::size_t marked = 0;
    for (TKV6LoggerChannel& channel : dataSet.Channels)
        for (double& sample : channel.Samples)
            if (!std::isfinite(sample)) {
                sample = kMissingSampleValue;
                ++marked;
            }
    return marked;
}

namespace {

// Days from 30 December 1899 to the end of year 9999, the dates a trip's times are shown in: a
// longer period puts every sample after the first past them.
constexpr double kLongestSamplePeriod = 2958466.0;

}  // namespace

// Returns an empty text when the times can be used, otherwise a message on the first fault found,
// with the period tested before the date. The figures are written in the C locale, so they look
// the same under any user's settings.
QString TripTimesFault(const TKV6LoggerDataSet& dataSet)
{
    const double period = dataSet.SamplePeriod;
    // A trip that never sampled may state no period; samples without one would all share a time.
    const bool noPeriod = period == 0 && HeldSampleCount(dataSet) > 0;
    if (!std::isfinite(period) || period < 0 || period > kLongestSamplePeriod || noPeriod)
        return QStringLiteral("The sample period (%1 days) is not a time between samples")
            .arg(QLocale::c().toString(period));
    // Must come before the test for a negative date, which a NaN would pass unnoticed.
    if (!std::isfinite(dataSet.LDSDateOfFirstSample))
        return QStringLiteral("The time of the first sample (%1) is not a date")
            .arg(QLocale::c().toString(dataSet.LDSDateOfFirstSample));
    // Days before the epoch count their time of day forwards from the day's start, so the times of
    // a trip there would run out of order.
    if (dataSet.LDSDateOfFirstSample < 0)
        return QStringLiteral("The time of the first sample (%1) lies before 30 December 1899")
            .arg(QLocale::c().toString(dataSet.LDSDateOfFirstSample));
    return {};
}

}  // namespace kvw
