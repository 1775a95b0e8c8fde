#pragma once

// Everything known about one trip of one logger: source, identity and state, programmed parameters,
// eight channels of samples with limits, calibration and statistics, markers, graph comments, file
// metadata and the graph view. A plain container with public fields named as in the data files;
// its own operations are small derived values. Fields marked "not stored" live only in memory.

#include "foundation/DateTimeType.h"
#include "foundation/FileStamp.h"
#include "foundation/VersionUtilities.h"
#include "loggermodel/ColdChainStatisticsRecords.h"
#include "loggermodel/MissingSample.h"
#include "loggermodel/StatisticsLibrary2.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kvw {

// Where the contents came from.
namespace KV6DataSetSource {
inline constexpr std::uint8_t None = 0;
inline constexpr std::uint8_t Kernel = 1;
inline constexpr std::uint8_t Logger = 2;
inline constexpr std::uint8_t File = 3;
inline constexpr std::uint8_t LegacyFile = 4;
inline constexpr std::uint8_t WebFile = 5;
inline constexpr std::uint8_t WebLegacyFile = 6;
}  // namespace KV6DataSetSource

QString DataSetSourceName(unsigned source);  // "None" .. "Web Legacy File"; "Unknown" past the table
QString DigestStatusName(unsigned status);   // "Unknown" .. "Digest not calculated"
QString EncodingFormatName(unsigned format); // "Unkn." .. "JSON (f)"

inline constexpr int kChannelCount = 8;

struct TKV6CommentEntry {
    // Working state of the data window, not stored.
    std::uint8_t State = 0;
    std::int32_t Value = 0;
    std::int32_t Index = -1;
    std::int32_t LabelLeft = 0, LabelTop = 0, LabelRight = 0, LabelBottom = 0;
    std::int32_t XPosition = 0;  // label offset in pixels
    std::int32_t YPosition = 0;
    std::int32_t WorkingA = 0, WorkingB = 0;  // not stored
    bool Locked = false;
    bool DateTimeEnable = true;
    bool ValueEnable = true;
    TDateTime UTCDateTimeCreated = 0;
    TDateTime UTCDateTimeEdited = 0;
    TDateTime LDSDateTimePosition = 0;
    double ValuePosition = 0;
    QString Author, Editor, Title, Text;

    bool operator==(const TKV6CommentEntry&) const = default;
};

struct TKV6CalibrationPoint {
    double Raw = 0;  // the point as the family engine keeps it; not stored in files
    double Value = 0;
    double Correction = 0;

    bool operator==(const TKV6CalibrationPoint&) const = default;
};
using TKV6CalibrationPoints = std::vector<TKV6CalibrationPoint>;

struct TMarkerEntry {
    std::int32_t SampleNumber = 0;  // 1-based
    std::int32_t NumberOfMarkers = 0;

    bool operator==(const TMarkerEntry&) const = default;
};
using TMarkerList = std::vector<TMarkerEntry>;  // sorted by SampleNumber

// The three general statistics records of a channel.
namespace ChannelStatistics {
inline constexpr std::size_t AllSamples = 0;
inline constexpr std::size_t StartToEnd = 1;
inline constexpr std::size_t GraphRange = 2;
}  // namespace ChannelStatistics

// The samples of one channel by 1-based sample number, read as GetSampleValue reads them (0 for a
// number outside the array) but without looking up the channel again: for loops over many samples.
class TSampleValues {
public:
    TSampleValues() = default;
    explicit TSampleValues(const TDynamicArrayOfDouble& samples) : m_Data(samples.data()), m_Count(samples.size()) {}

    double operator()(std::int64_t sample) const
    {
        return sample >= 1 && static_cast<std::uint64_t>(sample) <= m_Count ? m_Data[sample - 1] : 0.0;
    }

private:
    const double* m_Data = nullptr;
    std::size_t m_Count = 0;
};

struct TKV6LoggerChannel {
    std::uint8_t LoggedParameter = 0;
    std::uint8_t TemperatureSensor = 0;
    std::uint8_t HumiditySensor = 0;
    std::uint8_t SensorLocation = 0;
    TKV6CalibrationPoints CalibrationPoints;
    double UpperLimit = 0;
    double LowerLimit = 0;
    std::uint8_t AlarmDelay = 0;
    std::uint8_t SREDelay = 0;
    std::uint8_t SRELimit = 0;
    bool SREEnable = false;
    bool UpperLimitExceeded = false;
    bool LowerLimitExceeded = false;
    std::uint8_t SafeRangeStatus = 0;
    double LoggedSamplesMean = 0;
    double LoggedSamplesMinimum = 0;
    double LoggedSamplesMaximum = 0;
    TDynamicArrayOfDouble Samples;
    double DisplayUpperLimit = 0;
    double DisplayLowerLimit = 0;
    std::array<TStatisticsRecord2, 3> Statistics;  // not stored
    TColdChainStatistics ColdChain;                // not stored
    bool InternalError = false;
    bool MaximumSaturation = false;
    bool MinimumSaturation = false;
    double MaxLoggedValue = 0;
    double MinLoggedValue = 0;
    double Resolution = 0;

    bool operator==(const TKV6LoggerChannel&) const = default;
};

class TKV6LoggerDataSet {
public:
    TKV6LoggerDataSet();

    bool operator==(const TKV6LoggerDataSet&) const = default;

    std::uint8_t DataSource = KV6DataSetSource::None;
    QString Digest;
    std::array<std::uint8_t, 64> DigestValue{};  // not stored: 0..31 read or written, 32..63 computed
    std::uint8_t DigestStatus = 0;
    std::uint8_t EncodingFormat = 0;
    std::uint8_t HashFormat = 0;
    std::uint8_t CompressionFormat = 0;
    std::uint8_t EncryptionFormat = 0;
    TDateTime GraphLDSDateTimeAtLeft = 0;
    double GraphPixelsPerDay = 0;
    std::int32_t GraphWidthPixels = 0;  // not stored; kept by the data window
    double GraphLoggedValueAtTop = 0;
    double GraphPixelsPerLoggedValue = 0;
    std::int32_t GraphHeightPixels = 0;  // not stored; kept by the data window
    // The span the graph showed, whatever the width and height of the window that showed it: the
    // scales above hold only at that window's size. A right time not after the left one (0 in a
    // new data set and in files that predate it) means the data set holds no such span.
    TDateTime GraphLDSDateTimeAtRight = 0;
    double GraphLoggedValueAtBottom = 0;
    // Not stored; kept by the data window: the scales it set when it zoomed to the whole trip. While
    // the view keeps them the user has not moved it, and it stands for the whole trip at any size.
    struct TGraphScales {
        TDateTime Left = 0;
        double PixelsPerDay = 0;
        double Top = 0;
        double PixelsPerValue = 0;
        bool operator==(const TGraphScales&) const = default;
    };
    std::optional<TGraphScales> GraphWholeTripScales;
    std::int32_t StartSample = 0;
    std::int32_t EndSample = 0;
    std::int32_t CursorSample = 0;
    TVersionNumber FirmwareVersion;
    std::uint16_t FirmwareBuildNumber = 0;  // quarter hours since 2010
    TVersionNumber SoftwareVersionCreated;
    TVersionNumber SoftwareVersionSaved;
    std::int32_t OriginalFileFormatRevision = 0;
    std::int32_t FileFormatRevision = 0;
    QString OriginalFileID;
    QString UserName;
    QString Computer;
    QString Workgroup;
    QString Organization;
    QString MetaData;
    QString MetaDataDump;  // not stored
    QString DataFileID;
    QString DataWebFileID;
    TFileStamp DataFileStamp;  // not stored: DataFileID as this set last read or wrote it
    std::uint32_t LegacyHeaderCRC = 0;      // not stored
    std::uint32_t LegacyCalculatedCRC = 0;  // not stored
    std::array<std::uint8_t, 2> LegacyCheckBytes{};  // not stored
    TDateTime UTCDateTimeFileCreated = 0;
    double TimezoneOffsetFileCreated = 0;
    QString TimezoneNameFileCreated;
    TDateTime UTCDateTimeFileLastSaved = 0;
    double TimezoneOffsetFileLastSaved = 0;
    QString TimezoneNameFileLastSaved;
    std::vector<TKV6CommentEntry> Comments;
    bool CommentsModified = false;  // not stored
    bool ShowGraphComments = false;
    bool DisplayLimitsModified = false;  // not stored
    std::int32_t SerialNumber = 0;
    QString FormattedSerialNumber;
    bool FactoryConfigOK = false;
    std::uint8_t FactoryResetNeeded = 0;
    bool LoggedSamplesRecoverable = false;
    std::uint8_t BatteryType = 0;
    double BatteryCapacityAH = 0;
    bool BatteryRemainingAvailable = false;
    double BatteryRemainingAH = 0;
    double BatteryRemainingPercent = 0;
    TDateTime UTCDateOfBuild = 0;
    TDateTime LDSDateOfActivation = 0;
    QString LoggerDescription;
    std::uint8_t LoggerType = 0;
    std::uint8_t LoggerClass = 0;
    std::int32_t MemorySize = 0;
    std::int32_t LoggerCapacity = 0;
    std::int32_t SampleCapacity = 0;
    std::int32_t SamplesLogged = 0;
    std::int32_t AllSamplesLogged = 0;
    std::uint8_t LoggerMode = 0;
    // Not stored: a write of the logger's parameters since they were last read was not read back,
    // so the programming shown is no longer known to be the logger's.
    bool ProgrammingNotKnown = false;
    std::int32_t TotalSamples = 0;
    std::int32_t TotalTrips = 0;
    bool Full = false;
    bool Overwriting = false;
    double TimeZoneOffsetSamplesRead = 0;
    QString TimeZoneNameSamplesRead;
    TDateTime LDSDateTimeSamplesRead = 0;
    double TimeZoneOffsetStarted = 0;
    std::uint8_t TimeZoneIDStarted = 0;
    TDateTime LDSDateStarted = 0;
    TDateTime LDSDateOfInitialSample = 0;
    TDateTime LDSDateOfFirstSample = 0;
    TDateTime LDSDateOfLastSample = 0;
    std::uint32_t TSN = 0;
    bool RecalExpiryEnable = false;
    bool RecalExpirySupported = false;
    double GracePeriod = 0;
    double RecalExpiryPeriod = 0;
    TDateTime DisplayedRecalExpiryUTCDate = 0;
    TDateTime ProgrammedRecalExpiryUTCDate = 0;
    TDateTime ManufactureUTCDate = 0;
    std::uint8_t RecalExpiryStatus = 0;
    std::int32_t RefurbishCount = 0;
    std::uint8_t CaseAppearance = 0;
    QString OwnerName;  // at most 8 characters
    bool Locked = false;
    QString UserData;   // comma text of lines
    std::uint8_t LoggingMode = 0;
    std::int32_t Colour = 0;
    double SamplePeriod = 0;
    double TimeTillNextSample = 0;
    double StartDelay = 0;
    double StartDelayRemaining = 0;
    bool StartDelayAvailable = false;
    bool LoopOverwrite = false;
    bool StartWithButton = false;
    bool StopWithButton = false;
    bool MarkWithButton = false;
    bool MarkWithEvent = false;
    bool EnableLED = false;
    bool ReuseWithButton = false;
    bool StartOnDateTimeAvailable = false;
    bool StartOnDateTimeEnable = false;
    TDateTime StartOnUTCDateTime = 0;
    bool UnitsFahrenheit = false;
    bool LowerLimitExternalAlarm = false;
    bool UpperLimitExternalAlarm = false;
    bool SREExternalAlarm = false;
    bool LowBatteryExternalAlarm = false;
    double MinimumTemperature = 0;
    double MaximumTemperature = 0;
    double Resolution = 0;
    std::array<TKV6LoggerChannel, kChannelCount> Channels;
    TMarkerList Markers;

    // Channels are numbered 1..8; any other number is out of range.
    TKV6LoggerChannel& Channel(int number);
    const TKV6LoggerChannel& Channel(int number) const;
    static bool IsChannelNumber(int number) { return number >= 1 && number <= kChannelCount; }

    // Empties samples, markers and comments, sets the source to None and resets the statistics.
    // Identity, parameters, file metadata and graph view keep their values.
    void Clear();
    void ResetChannelStatistics();
    // Every field back to a new data set's value, but the graph size the window keeps. A filler
    // calls it first, so that nothing of an earlier logger or file survives a refill.
    void ResetForNewContents();

    void AppendComment(const TKV6CommentEntry& entry);
    bool DeleteComment(int index);  // 0-based; false (and no change) when outside the list
    void SetModified() { CommentsModified = true; }
    void SetDisplayLimitsModified() { DisplayLimitsModified = true; }
    void ClearCommentsModified() { CommentsModified = false; }
    void ClearDisplayLimitsModified() { DisplayLimitsModified = false; }
    void ClearModifiedFlags();

    static void AddCalibrationPointValues(TKV6CalibrationPoints& points, double raw, double value,
                                          double correction);
    static void AddCalibrationPoint(TKV6CalibrationPoints& points, const TKV6CalibrationPoint& point);
    static bool IsCalibrationPointStorable(const TKV6CalibrationPoint& point);

    // Sample numbers are 1-based.
    TDateTime SampleTime(std::int32_t sample) const;
    TDateTime FirstSampleTime() const;
    TDateTime LastSampleTime() const;
    TDateTime StartSampleTime() const;
    TDateTime EndSampleTime() const;
    double SampleRangeDuration(std::int32_t a, std::int32_t b) const;
    QString SampleRangeDurationText(std::int32_t a, std::int32_t b) const;
    double SamplePositionAtTime(TDateTime time) const;  // 1..SamplesLogged; 0 without samples
    std::int32_t NearestSampleAtTime(TDateTime time) const;
    std::int32_t SampleIndexAtTimeForStart(TDateTime time) const;
    std::int32_t SampleIndexAtTimeForEnd(TDateTime time) const;
    std::int32_t ClampedSampleIndex(double position) const;
    double GetSampleValue(int channel, std::int32_t sample) const { return SampleValues(channel)(sample); }
    // All 0 for a channel outside 1..8.
    TSampleValues SampleValues(int channel) const
    {
        return IsChannelNumber(channel) ? TSampleValues(Channels[static_cast<std::size_t>(channel - 1)].Samples)
                                        : TSampleValues();
    }
    std::int32_t MarkerCountAtSample(std::int32_t sample) const;
    std::int32_t MaximumSampleInRange(int channel) const;
    std::int32_t MinimumSampleInRange(int channel) const;

    // At the size the data window keeps; where no window keeps one, at the held span's edges.
    TDateTime GraphRightEdgeTime() const;
    double GraphBottomValue() const;
    bool GraphSizeKept() const { return GraphWidthPixels > 0 && GraphHeightPixels > 0; }
    bool HasGraphSpan() const;
    // A view to report on: one a window keeps the size of, or a held span.
    bool HasGraphView() const { return GraphSizeKept() || HasGraphSpan(); }
    // A span fit to show the trip: finite, holding at least one sample, and not spanning far more
    // time or values than the trip. Any other view is taken as the whole trip.
    bool GraphSpanShowsTrip(TDateTime left, TDateTime right, double top, double bottom) const;
    bool HeldGraphSpanShowsTrip() const;
    bool GraphViewShowsTrip() const;
    // The span takes the edges of the view shown, where a window keeps its size.
    // The view the window zoomed to the whole trip, not moved since (GraphWholeTripScales).
    bool GraphViewIsWholeTrip() const;
    void KeepGraphViewAsWholeTrip();
    // The span takes the edges of the view shown, where a window keeps its size; a whole-trip view
    // keeps none, so that it opens on the whole trip again at any size.
    void StoreGraphSpan();
    std::int32_t GraphFirstVisibleSample() const;
    std::int32_t GraphLastVisibleSample() const;

    // Time bases follow the class of TimeZoneOffsetSamplesRead.
    TDateTime UTCToCurrentLocalTime(TDateTime utc) const;
    TDateTime UTCToDataSetLocalTime(TDateTime utc) const;
    TDateTime DataSetLocalTimeToUTC(TDateTime local) const;
    QString TimeFromNowText(TDateTime utc) const;
    QString RelativeToNowText(TDateTime utc) const;

    QString GetFirmwareVersionText() const;
    QString GetFirmwareVersionAndBuildText() const;
    QString GetTemperatureUnitName() const;
    QString FormatValueWithUnits(bool fahrenheit, double value) const;
    QString GetUserDataLine(int n) const;  // comma-text item n, from 1
    // The line with its encoded meta strings shown as their values, or turned back into "%NAME%".
    QString GetUserDataLineDisplayText(int n) const;
    QString GetUserDataLineMetaText(int n) const;
    QString ChannelSensorLocationName(int channel) const;
    QString ChannelCaption(int channel) const;
    QString ChannelCaptionLowerCase(int channel) const;
};

// StartSample and EndSample within 1..SamplesLogged and in order (0 when there are no samples).
void NormaliseDataSetMarkers(TKV6LoggerDataSet& dataSet);

// The samples a data set holds: as many as its longest channel.
std::int32_t HeldSampleCount(const TKV6LoggerDataSet& dataSet);

// A file's count of samples is only a claim: every consumer loops to SamplesLogged, and a count past
// the samples held would read invented zeros. A count above the samples held (or below 0) is lowered
// to them, a channel holding fewer is filled up with missing values, and the markers are put within
// the count. Gives the count the data set stated when it was lowered.
std::optional<std::int32_t> FitSamplesLoggedToSamples(TKV6LoggerDataSet& dataSet);

// Samples that are not numbers (NaN, infinite) are no readings: they become missing values. The count.
std::size_t MarkNonNumericSamplesMissing(TKV6LoggerDataSet& dataSet);

// Why the trip's times cannot be worked out (a first sample or period that is not a number, a
// negative period), or empty.
QString TripTimesFault(const TKV6LoggerDataSet& dataSet);

}  // namespace kvw
