/*
 * Checks the in-memory record of one logger's trip, and the free functions that fit its sample
 * count, order its markers, mark readings that are not numbers and judge its times. Most tests set
 * the public fields directly, call one method per table row and compare the result, so no file or
 * device is read. Two fill functions put a used and a new logger's contents into a data set for
 * the clearing and refilling tests. Samples and channels count from 1, the comment list and the
 * indices in statistics records from 0, and times and periods are in days. Locale and time zone
 * are held by scoped objects where a result depends on them.
 */
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6LoggerDeclarations.h"

#include "foundation/ScopedTimeZone.h"
#include "foundation/TimezoneUtilities.h"
#include "support/ScopedLocale.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace kvw {
namespace {

// Sets the title alone, so the other fields of the entry keep their defaults.
TKV6CommentEntry Comment(const char* title)
{
    TKV6CommentEntry entry;
    entry.Title = QString::fromLatin1(title);
    return entry;
}

// Everything an earlier logger or file may have left behind.
void FillAsPreviousLogger(TKV6LoggerDataSet& ds)
{
    // A value here helps the refill test only if it differs from the default, as 55 pixels per day
    // does from 1024; an equal one would hide a missed reset. A field added to the data set needs
    // its line here too, or nothing notices when it goes stale.
    ds.DataSource = KV6DataSetSource::Logger;
    ds.Digest = QStringLiteral("ABCDEF");
    ds.DigestValue.fill(7);
    ds.DigestStatus = 9;
    ds.GraphPixelsPerDay = 55;
    ds.StartSample = 3;
    ds.FirmwareVersion = {3, 12, 0, 0};
    ds.MetaData = QStringLiteral("packed image");
    ds.LegacyHeaderCRC = 0x1234;
    ds.AppendComment(Comment("old"));
    // Raised by hand because AppendComment leaves the flag as it was, which
    // CommentsAndModifiedFlags relies on.
    ds.CommentsModified = true;
    ds.SerialNumber = 0x60001234;
    ds.UserData = QStringLiteral("line1,line2");
    ds.LoggerDescription = QStringLiteral("Old logger");
    ds.Colour = 0x0000FF;
    ds.TSN = 12345678;
    ds.OwnerName = QStringLiteral("Owner");
    ds.Locked = true;
    // Agrees with the four samples each channel gets below, so the old contents form a consistent
    // trip.
    ds.SamplesLogged = 4;
    ds.SamplePeriod = 1.0 / 1440;
    ds.LowBatteryExternalAlarm = true;
    ds.Resolution = 0.5;
    for (int c = 1; c <= kChannelCount; ++c) {
        TKV6LoggerChannel& channel = ds.Channel(c);
        channel.LoggedParameter = 1;
        channel.Samples = {1, 2, 3, 4};
        channel.UpperLimit = 8;
        channel.DisplayLowerLimit = -2;
        // A new record starts at 1, so 0 gives both Clear and the reset something to undo.
        channel.Statistics[ChannelStatistics::AllSamples].Status = 0;
        TKV6LoggerDataSet::AddCalibrationPointValues(channel.CalibrationPoints, 0x11, 20.0, 0.5);
        channel.InternalError = true;
    }
    ds.Markers = {{2, 1}};
}

// A filler that owns only some fields: a later read of another logger.
void FillAsNextLogger(TKV6LoggerDataSet& ds)
{
    // Colour, comments, markers, calibration points and the samples of the other channels are left
    // unwritten on purpose: after this call they hold whatever the reset left there.
    ds.DataSource = KV6DataSetSource::Logger;
    ds.SerialNumber = 0x60000001;
    ds.LoggerDescription = QStringLiteral("New logger");
    ds.SamplesLogged = 2;
    ds.Channel(1).Samples = {5, 6};
}

// These defaults are what a reset has to bring back, apart from the graph's size in pixels. The
// two scales must not start at 0, since the graph's time range is found by dividing by pixels per
// day.
TEST(LoggerDataSet, NewDataSetIsEmptyWithTheGraphScales)
{
    const TKV6LoggerDataSet ds;
    EXPECT_EQ(ds.GraphPixelsPerDay, 1024.0);
    EXPECT_EQ(ds.GraphPixelsPerLoggedValue, 76.8);
    EXPECT_EQ(ds.DataSource, 0);
    EXPECT_EQ(ds.SerialNumber, 0);
    EXPECT_EQ(ds.SamplePeriod, 0.0);
    EXPECT_EQ(ds.LDSDateOfFirstSample, 0.0);
    EXPECT_EQ(ds.Colour, 0);
    EXPECT_EQ(ds.FirmwareVersion, TVersionNumber{});
    EXPECT_TRUE(ds.UserData.isEmpty());
    EXPECT_TRUE(ds.Digest.isEmpty());
    EXPECT_TRUE(ds.Comments.empty());
    EXPECT_TRUE(ds.Markers.empty());
    EXPECT_FALSE(ds.CommentsModified);
    for (const TKV6LoggerChannel& channel : ds.Channels) {
        EXPECT_TRUE(channel.Samples.empty());
        EXPECT_TRUE(channel.CalibrationPoints.empty());
        EXPECT_EQ(channel.UpperLimit, 0.0);
        // Status starts at 1, not 0, so a record filled with zeros is not the same as a new one.
        for (const TStatisticsRecord2& record : channel.Statistics)
            EXPECT_EQ(record.Status, 1);
    }
}

// Clear is the weaker of the two ways to empty a data set: serial number, user data, description,
// colour and channel limits stay. Code about to load another logger needs ResetForNewContents
// instead, or these would pass to the new trip.
TEST(LoggerDataSet, ClearKeepsIdentityButDropsSamplesMarkersCommentsAndTheFile)
{
    TKV6LoggerDataSet ds;
    FillAsPreviousLogger(ds);
    ds.DataFileID = QStringLiteral("/data/_0004001.kvx");
    ds.DataWebFileID = QStringLiteral("trips/_0004001.kvx");
    ds.DataFileStamp.Exists = true;
    ds.Clear();
    EXPECT_EQ(ds.DataSource, KV6DataSetSource::None);
    EXPECT_TRUE(ds.DataFileID.isEmpty());
    EXPECT_TRUE(ds.DataWebFileID.isEmpty());
    EXPECT_FALSE(ds.DataFileStamp.Exists);
    EXPECT_EQ(ds.SerialNumber, 0x60001234);
    EXPECT_EQ(ds.UserData, QStringLiteral("line1,line2"));
    EXPECT_EQ(ds.LoggerDescription, QStringLiteral("Old logger"));
    EXPECT_EQ(ds.Colour, 0x0000FF);
    EXPECT_TRUE(ds.Comments.empty());
    EXPECT_TRUE(ds.Markers.empty());
    for (const TKV6LoggerChannel& channel : ds.Channels) {
        EXPECT_TRUE(channel.Samples.empty());
        EXPECT_EQ(channel.Statistics[ChannelStatistics::AllSamples].Status, 1);
        // The limit of 8 from the filler survives, while the statistics go back to 1 because the
        // samples they described are gone.
        EXPECT_EQ(channel.UpperLimit, 8.0);
    }
}

// Fills one data set from new and another after use and reset, then expects them equal. The proof
// reaches only the fields that FillAsPreviousLogger changes and that operator== compares.
TEST(LoggerDataSet, RefillingAUsedDataSetLeavesNoStaleField)
{
    TKV6LoggerDataSet fresh;
    fresh.GraphWidthPixels = 640;
    fresh.GraphHeightPixels = 480;
    FillAsNextLogger(fresh);

    TKV6LoggerDataSet used;
    FillAsPreviousLogger(used);
    used.GraphWidthPixels = 640;  // the window's graph size is the window's, not the contents'
    used.GraphHeightPixels = 480;
    // Has to stand between the two fills: without it the old logger's fields remain, and after the
    // second fill it would wipe the new ones.
    used.ResetForNewContents();
    FillAsNextLogger(used);

    // Compares the whole sets; the checks below name single fields, so a failure points to the
    // part that was kept or lost.
    EXPECT_TRUE(used == fresh);
    EXPECT_EQ(used.Colour, 0);
    EXPECT_TRUE(used.Channel(3).Samples.empty());
    EXPECT_TRUE(used.Channel(1).CalibrationPoints.empty());
    EXPECT_EQ(used.GraphPixelsPerDay, 1024.0);
    EXPECT_EQ(used.GraphWidthPixels, 640);
}

// Sample n stands n - 1 periods after the first, so sample 61 at one-minute periods is 60 minutes
// on. The start and end times use the same rule on StartSample and EndSample.
TEST(LoggerDataSet, SampleTimesAndDurations)
{
    TKV6LoggerDataSet ds;
    ds.LDSDateOfFirstSample = 45000.0;
    ds.SamplePeriod = 1.0 / 1440;
    ds.SamplesLogged = 100;
    ds.StartSample = 11;
    ds.EndSample = 21;
    EXPECT_DOUBLE_EQ(ds.SampleTime(1), 45000.0);
    EXPECT_DOUBLE_EQ(ds.SampleTime(61), 45000.0 + 60.0 / 1440);
    EXPECT_DOUBLE_EQ(ds.FirstSampleTime(), 45000.0);
    EXPECT_DOUBLE_EQ(ds.LastSampleTime(), 45000.0 + 99.0 / 1440);
    EXPECT_DOUBLE_EQ(ds.StartSampleTime(), 45000.0 + 10.0 / 1440);
    EXPECT_DOUBLE_EQ(ds.EndSampleTime(), 45000.0 + 20.0 / 1440);
    // A range counts both its ends and may be given in either order: samples 10 to 1 are ten
    // samples, hence ten periods, not nine.
    EXPECT_DOUBLE_EQ(ds.SampleRangeDuration(10, 1), 10.0 / 1440);
    EXPECT_DOUBLE_EQ(ds.SampleRangeDuration(1, 10), 10.0 / 1440);
    EXPECT_EQ(ds.SampleRangeDurationText(1, 90), QStringLiteral("1h 30m 0s"));
    // From -2147483648 to 0 is a distance of 2147483648, and one more for the inclusive end. The
    // distance alone is too big for 32 bits, so it must be taken in a wider type.
    EXPECT_DOUBLE_EQ(ds.SampleRangeDuration(std::numeric_limits<std::int32_t>::min(), 0), 2147483649.0 / 1440);
}

// The position is 1 + (time - first) / period, held between 1 and the sample count, or 0 when
// there are no samples. With 1.5 periods it is 2.5: the nearest sample is 2, as halves go to the
// even neighbour, and the start index is 2, as 2.5 + 0.1 is cut to 2.
TEST(LoggerDataSet, SamplePositionsClampToTheSamples)
{
    constexpr double kPeriod = 1.0 / 1024;  // exact in binary, so halves are exact
    struct Case { double period; int logged; double time; double position; int nearest; int forStart; };
    const Case cases[] = {
        {kPeriod, 10, 1.5 * kPeriod, 2.5, 2, 2},       // half: to the even neighbour
        {kPeriod, 10, 2.5 * kPeriod, 3.5, 4, 3},
        {kPeriod, 10, 1.95 * kPeriod, 2.95, 3, 3},     // 2.95 + 0.1 truncates to 3
        {kPeriod, 10, -5.0, 1.0, 1, 1},                // before the first sample
        {kPeriod, 10, 5.0, 10.0, 10, 10},              // after the last
        {kPeriod, 0, 0.5, 0.0, 0, 0},                  // no samples at all
        {0.0, 1000, 5.0 / 86400000.0, 6.0, 6, 6},      // period 0 counts as 1 ms
        {kPeriod, 10, std::nan(""), 1.0, 1, 1},
    };
    for (const Case& c : cases) {
        TKV6LoggerDataSet ds;
        ds.LDSDateOfFirstSample = 0.0;
        ds.SamplePeriod = c.period;
        ds.SamplesLogged = c.logged;
        // A tolerance is needed for the row with period 0, where five milliseconds as a fraction
        // of a day is not exact in binary.
        EXPECT_NEAR(ds.SamplePositionAtTime(c.time), c.position, 1e-6) << c.time;
        EXPECT_EQ(ds.NearestSampleAtTime(c.time), c.nearest) << c.time;
        EXPECT_EQ(ds.SampleIndexAtTimeForStart(c.time), c.forStart) << c.time;
        // The end of a range is found by the same rule as its start, so both share one expected
        // column.
        EXPECT_EQ(ds.SampleIndexAtTimeForEnd(c.time), c.forStart) << c.time;
    }

    TKV6LoggerDataSet ds;
    ds.SamplesLogged = 50;
    // Rounding comes with the clamp: 0.4 would round to 0 but gives 1. Huge and infinite positions
    // must be limited before conversion to int, which is undefined for values out of its range,
    // and a NaN gives the first sample.
    const std::pair<double, int> clamped[] = {{0.4, 1}, {2.5, 2}, {3.5, 4}, {1e20, 50}, {-1e20, 1},
                                              {std::nan(""), 1}, {std::numeric_limits<double>::infinity(), 50}};
    for (const auto& [position, index] : clamped)
        EXPECT_EQ(ds.ClampedSampleIndex(position), index) << position;
}

// Lookups outside the data give 0 and do not fail, whether the channel number, the sample number
// or an empty channel is the cause.
TEST(LoggerDataSet, SampleValuesMarkersAndExtremes)
{
    TKV6LoggerDataSet ds;
    ds.SamplesLogged = 3;
    ds.Channel(2).Samples = {1.5, 2.5, 3.5};
    ds.Markers = {{5, 1}, {9, 2}};
    // Channel 2 holds three samples, so samples 0 and 4 lie just outside. Channel 1 exists but is
    // empty, while channels 0, 9 and -3 do not exist.
    const std::tuple<int, int, double> values[] = {{2, 1, 1.5}, {2, 3, 3.5}, {2, 0, 0.0}, {2, 4, 0.0},
                                                   {1, 1, 0.0}, {0, 1, 0.0}, {9, 1, 0.0}, {-3, 2, 0.0}};
    for (const auto& [channel, sample, value] : values)
        EXPECT_EQ(ds.GetSampleValue(channel, sample), value) << channel << "/" << sample;
    // Markers are pairs of sample number and count; samples between, before and beyond the listed
    // ones count 0.
    const std::pair<int, int> markers[] = {{9, 2}, {5, 1}, {7, 0}, {12, 0}, {0, 0}};
    for (const auto& [sample, count] : markers)
        EXPECT_EQ(ds.MarkerCountAtSample(sample), count) << sample;

    // The statistics keep indices from 0 while the methods answer with sample numbers from 1, so
    // index 2 comes back as sample 3. An answer of 0 is therefore free to mean that there is no
    // such channel.
    ds.Channel(2).Statistics[ChannelStatistics::StartToEnd].MaximumIndex = 2;
    ds.Channel(2).Statistics[ChannelStatistics::StartToEnd].MinimumIndex = 0;
    EXPECT_EQ(ds.MaximumSampleInRange(2), 3);
    EXPECT_EQ(ds.MinimumSampleInRange(2), 1);
    EXPECT_EQ(ds.MaximumSampleInRange(0), 0);
}

// Appending does not mark the comments as modified, while a deletion that succeeds does. A refused
// index leaves both the list and the flag alone.
TEST(LoggerDataSet, CommentsAndModifiedFlags)
{
    TKV6LoggerDataSet ds;
    const TKV6CommentEntry fresh;
    EXPECT_EQ(fresh.Index, -1);
    EXPECT_FALSE(fresh.Locked);
    EXPECT_TRUE(fresh.DateTimeEnable);
    EXPECT_TRUE(fresh.ValueEnable);

    for (const char* title : {"a", "b", "c"})
        ds.AppendComment(Comment(title));
    EXPECT_FALSE(ds.CommentsModified);
    EXPECT_FALSE(ds.DeleteComment(3));  // outside the list: nothing changes
    EXPECT_FALSE(ds.DeleteComment(-1));
    EXPECT_EQ(ds.Comments.size(), 3u);
    EXPECT_FALSE(ds.CommentsModified);
    EXPECT_TRUE(ds.DeleteComment(2));   // the last entry
    ASSERT_EQ(ds.Comments.size(), 2u);
    EXPECT_EQ(ds.Comments[1].Title, QStringLiteral("b"));
    EXPECT_TRUE(ds.CommentsModified);
    // The indices move up after a deletion: with c gone, removing entry 0 takes a and leaves b in
    // its place.
    EXPECT_TRUE(ds.DeleteComment(0));
    ASSERT_EQ(ds.Comments.size(), 1u);
    EXPECT_EQ(ds.Comments[0].Title, QStringLiteral("b"));

    // Both flags are up at this point, one from the deletions and one from this call, so a single
    // clear has to lower the two.
    ds.SetDisplayLimitsModified();
    ds.ClearModifiedFlags();
    EXPECT_FALSE(ds.CommentsModified);
    EXPECT_FALSE(ds.DisplayLimitsModified);
}

// A point can be stored when its value and its correction both lie within 327.67 either side of
// zero. The limits are symmetric, so -327.68 is refused, as is 327.675, which is only half a
// hundredth too far; a NaN fails too.
TEST(LoggerDataSet, CalibrationPointStorableCheck)
{
    struct Case { double value, correction; bool storable; };
    const Case cases[] = {{327.67, 0.0, true},   {0.0, -327.68, false}, {-327.67, 327.67, true},
                          {327.675, 0.0, false}, {20.0, 0.5, true},     {std::nan(""), 0.0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(TKV6LoggerDataSet::IsCalibrationPointStorable({0, c.value, c.correction}), c.storable) << c.value;

    TKV6CalibrationPoints points;
    TKV6LoggerDataSet::AddCalibrationPointValues(points, 0xAB, 1.0, 2.0);
    TKV6LoggerDataSet::AddCalibrationPoint(points, {0xCD, 3.0, 4.0});
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], (TKV6CalibrationPoint{0xAB, 1.0, 2.0}));
    EXPECT_EQ(points[1].Correction, 4.0);
}

// The logger type decides which channels have a caption. Type 2 has its two temperatures on
// channels 1 and 3, so channel 3 is called the second and channel 2 has none. Unknown types and
// channel numbers out of range give two dashes.
TEST(LoggerDataSet, CaptionsByLoggerType)
{
    TKV6LoggerDataSet ds;
    // Only the captions of type 2 name the sensor's place, so these two settings must not show in
    // the rows of types 0 and 1.
    ds.Channel(1).SensorLocation = KV6SensorLocation::Internal;
    ds.Channel(3).SensorLocation = KV6SensorLocation::External;
    struct Case { std::uint8_t type; int channel; const char* caption; const char* lower; };
    const Case cases[] = {
        {0, 1, "Temperature", "temperature"},
        {0, 2, "--", "--"},
        {1, 1, "Temperature", "temperature"},
        {1, 2, "Humidity", "humidity"},
        {1, 3, "--", "--"},
        {2, 1, "Temperature (1st Ch. Int.)", "first temperature (Internal)"},
        {2, 3, "Temperature (2nd Ch. Ext.)", "second temperature (External)"},
        {2, 2, "--", "--"},
        {3, 1, "--", "--"},
        {10, 1, "--", "--"},
        {2, 9, "--", "--"},
    };
    for (const Case& c : cases) {
        ds.LoggerType = c.type;
        EXPECT_EQ(ds.ChannelCaption(c.channel), QLatin1String(c.caption)) << int(c.type) << "/" << c.channel;
        EXPECT_EQ(ds.ChannelCaptionLowerCase(c.channel), QLatin1String(c.lower)) << int(c.type) << "/" << c.channel;
    }
    EXPECT_EQ(ds.ChannelSensorLocationName(3), QStringLiteral("External"));
    EXPECT_EQ(ds.ChannelSensorLocationName(12), QStringLiteral("Invalid"));
    ds.Channel(3).SensorLocation = 77;  // a code from a damaged file
    EXPECT_EQ(ds.ChannelSensorLocationName(3), QStringLiteral("Invalid"));
}

TEST(LoggerDataSet, ValueAndVersionTexts)
{
    // Fixes the decimal separator, as the expected texts have a point and the computer's own
    // locale might write a comma.
    const test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    TKV6LoggerDataSet ds;
    ds.FirmwareVersion = {3, 12, 0, 0};
    ds.FirmwareBuildNumber = 1234;
    EXPECT_EQ(ds.GetFirmwareVersionText(), QStringLiteral("3.12.0.0"));
    EXPECT_EQ(ds.GetFirmwareVersionAndBuildText(), QStringLiteral("3.12.0.0.1234"));
    ds.UnitsFahrenheit = true;
    EXPECT_EQ(ds.GetTemperatureUnitName(), QStringLiteral("\u00B0F"));

    // The value passed in is Celsius: mode 4 with Fahrenheit gives 21.5 * 1.8 + 32 = 70.70. Modes
    // 0 and 6 have no unit and give an empty text.
    const std::tuple<int, bool, const char*> modes[] = {
        {1, false, "21.50 \u00B0C"}, {4, true, "70.70 \u00B0F"}, {5, false, "21.50 \u00B0C"},
        {2, false, "21.50 %RH"},     {3, false, "21.50 \u00B0C/%RH"}, {3, true, "21.50 \u00B0F/%RH"},
        {0, false, ""},              {6, false, ""}};
    for (const auto& [mode, fahrenheit, text] : modes) {
        ds.LoggingMode = static_cast<std::uint8_t>(mode);
        EXPECT_EQ(ds.FormatValueWithUnits(fahrenheit, 21.5), QString::fromUtf8(text)) << mode;
    }
    ds.UserData = QStringLiteral("first,\"second line\",,,\"Set A\"");
    EXPECT_EQ(ds.GetUserDataLine(2), QStringLiteral("second line"));
    EXPECT_EQ(ds.GetUserDataLine(5), QStringLiteral("Set A"));
    EXPECT_EQ(ds.GetUserDataLine(6), QString());
}

// The left edge lies 10 periods after the first sample, so sample 11 is the first visible. 512
// pixels at 1024 a day are half a day, or 512 periods, which puts the right edge on sample 523.
// The bottom is 30 - 200 / 10 = 10.
TEST(LoggerDataSet, GraphGeometryAndMarkers)
{
    TKV6LoggerDataSet ds;
    ds.LDSDateOfFirstSample = 100.0;
    ds.SamplePeriod = 1.0 / 1024;
    ds.SamplesLogged = 2000;
    ds.GraphLDSDateTimeAtLeft = 100.0 + 10.0 / 1024;
    ds.GraphPixelsPerDay = 1024.0;
    ds.GraphWidthPixels = 512;
    ds.GraphLoggedValueAtTop = 30.0;
    ds.GraphPixelsPerLoggedValue = 10.0;
    ds.GraphHeightPixels = 200;
    EXPECT_DOUBLE_EQ(ds.GraphRightEdgeTime(), 100.0 + 522.0 / 1024);
    EXPECT_DOUBLE_EQ(ds.GraphBottomValue(), 10.0);
    EXPECT_EQ(ds.GraphFirstVisibleSample(), 11);
    EXPECT_EQ(ds.GraphLastVisibleSample(), 523);

    ds.GraphWidthPixels = 0;
    ds.GraphPixelsPerDay = 0.0;  // 0 / 0: no visible range, yet no fault
    EXPECT_EQ(ds.GraphLastVisibleSample(), 1);

    // Each row gives the count, the markers before and the markers after. They are put in order
    // and held within 1 and the count: 30 and 10 become 10 and 30, and 0 and 5000 become 1 and
    // 2000. Without samples both are 0.
    const std::tuple<int, int, int, int, int> markers[] = {
        {2000, 0, 5000, 1, 2000}, {2000, 30, 10, 10, 30}, {0, 5, 9, 0, 0}, {10, -4, 3, 1, 3}};
    for (const auto& [logged, start, end, newStart, newEnd] : markers) {
        ds.SamplesLogged = logged;
        ds.StartSample = start;
        ds.EndSample = end;
        NormaliseDataSetMarkers(ds);
        EXPECT_EQ(ds.StartSample, newStart) << logged << " " << start << " " << end;
        EXPECT_EQ(ds.EndSample, newEnd) << logged << " " << start << " " << end;
    }
}

// A stored offset can be a real one or a marker. 2 hours is applied as it stands, -22 hours means
// the computer's own offset, and -24, -23 and 20 hours leave the time unshifted.
TEST(LoggerDataSet, TimeBasesFollowTheStoredOffsetClass)
{
    test::ScopedTimeZone zone("Asia/Kolkata");
    // Must be read after the zone is set, or it would give the offset of the computer running the
    // test. India's 5.5 hours differ from the 2 hours stored in the first row, so the two
    // conversions cannot be confused.
    const double here = CurrentUTCOffsetDays();
    const double utc = 45000.25;
    struct Case { double storedOffset; double toDataSet; double toCurrent; };
    const Case cases[] = {
        {2.0 / 24, utc + 2.0 / 24, utc + here},   // a real offset
        {-22.0 / 24, utc + here, utc + here},     // local time marker
        {-24.0 / 24, utc, utc},                   // relative time base
        {-23.0 / 24, utc, utc},                   // marker
        {20.0 / 24, utc, utc},                    // invalid
    };
    for (const Case& c : cases) {
        TKV6LoggerDataSet ds;
        ds.TimeZoneOffsetSamplesRead = c.storedOffset;
        EXPECT_NEAR(ds.UTCToDataSetLocalTime(utc), c.toDataSet, 1e-9) << c.storedOffset * 24;
        // Going to local time and back has to return the same instant for each kind of offset, so
        // both directions must treat the markers alike.
        EXPECT_NEAR(ds.DataSetLocalTimeToUTC(ds.UTCToDataSetLocalTime(utc)), utc, 1e-9) << c.storedOffset * 24;
        EXPECT_NEAR(ds.UTCToCurrentLocalTime(utc), c.toCurrent, 1e-9) << c.storedOffset * 24;
    }
    TKV6LoggerDataSet ds;
    ds.TimeZoneOffsetSamplesRead = 0.0;
    EXPECT_EQ(ds.TimeFromNowText(-1.0), QStringLiteral("Never"));
    EXPECT_EQ(ds.TimeFromNowText(1000.0), QStringLiteral("Now"));
    EXPECT_TRUE(ds.RelativeToNowText(1000.0).endsWith(QLatin1String(" ago")));
}

// A file's count of samples is only a claim: a count past the samples held (or below 0) comes down
// to them, with the markers and cursor inside it; a channel holding fewer is filled up with missing
// values; a count below the samples held stays the trip's.
TEST(LoggerDataSet, CountOfSamplesComesDownToTheSamplesHeld)
{
    constexpr double M = kMissingSampleValue;
    struct Case {
        const char* name;
        std::int32_t stated;
        std::vector<double> first, second;
        std::optional<std::int32_t> told;
        std::int32_t count;
        std::vector<double> secondAfter;
    };
    // The longest channel sets the upper limit. A stated 9 with channels of 3 and 2 samples comes
    // down to 3, the shorter channel gets one missing value, and 9 is returned as the count that
    // was wrong. An empty channel is not filled.
    const Case cases[] = {
        {"agrees", 4, {1, 2, 3, 4}, {}, std::nullopt, 4, {}},
        {"trip shorter than a channel", 3, {1, 2, 3, 4}, {}, std::nullopt, 3, {}},
        {"count past the samples", 20, {1, 2, 3, 4}, {}, 20, 4, {}},
        {"largest count", std::numeric_limits<std::int32_t>::max(), {1, 2, 3, 4}, {}, 2147483647, 4, {}},
        {"negative count", -5, {1, 2}, {}, -5, 0, {}},
        {"no samples at all", 7, {}, {}, 7, 0, {}},
        {"a shorter channel is filled up", 3, {1, 2, 3}, {5}, std::nullopt, 3, {5, M, M}},
        {"filled up to the longest", 9, {1, 2, 3}, {5, 6}, 9, 3, {5, 6, M}},
    };
    for (const Case& c : cases) {
        TKV6LoggerDataSet d;
        d.SamplesLogged = c.stated;
        d.StartSample = 2;
        d.EndSample = c.stated;
        d.CursorSample = c.stated;
        d.Channel(1).Samples = c.first;
        d.Channel(2).Samples = c.second;
        // The result is empty when the stated count could stand, even if a channel was filled up,
        // so it tells about the count and not about changes to the samples.
        EXPECT_EQ(FitSamplesLoggedToSamples(d), c.told) << c.name;
        EXPECT_EQ(d.SamplesLogged, c.count) << c.name;
        EXPECT_EQ(d.Channel(2).Samples, c.secondAfter) << c.name;
        if (c.told) {
            EXPECT_LE(d.EndSample, c.count) << c.name;
            EXPECT_LE(d.StartSample, d.EndSample) << c.name;
            // The cursor stood on the false count, so it lands on the last sample held, or on 0
            // when there is none.
            EXPECT_EQ(d.CursorSample, c.count) << c.name;
        }
    }
}

// Samples that are not numbers are no readings; times that are not numbers, or a period that runs
// backwards, leave no trip to show and are told.
TEST(LoggerDataSet, ValuesThatAreNotNumbers)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    TKV6LoggerDataSet d;
    d.SamplePeriod = 1.0 / 24;
    d.LDSDateOfFirstSample = 45000;
    d.Channel(1).Samples = {1, kNaN, kInf, -kInf, 5};
    // Extreme but finite readings: neither the huge nor the tiniest value may be taken for a
    // missing one.
    d.Channel(3).Samples = {1e20, std::numeric_limits<double>::denorm_min()};
    // The three are the NaN and both infinities of channel 1. The comparison below also needs the
    // missing value to be an ordinary number, since a NaN never equals itself.
    EXPECT_EQ(MarkNonNumericSamplesMissing(d), 3U);
    EXPECT_EQ(d.Channel(1).Samples, (std::vector<double>{1, kMissingSampleValue, kMissingSampleValue,
                                                         kMissingSampleValue, 5}));
    EXPECT_EQ(d.Channel(3).Samples, (std::vector<double>{1e20, std::numeric_limits<double>::denorm_min()}));
    EXPECT_EQ(TripTimesFault(d), QString());

    // Periods no samples can be apart by (none, or longer than the calendar) and first samples
    // before the days count forwards.
    const std::pair<double, double> faults[] = {{kNaN, 45000},     {kInf, 45000},      {-1.0 / 24, 45000},
                                                {1.0 / 24, kNaN},  {1.0 / 24, -kInf},  {0, 45000},
                                                {1e300, 45000},    {2958467, 45000},   {1.0 / 24, -1.5},
                                                {1.0 / 24, -1e-9}, {1.0 / 24, -1e308}};
    // Each row breaks one of the two times and leaves the other valid, so neither check can hide
    // behind the other. Samples are still held here, which is why a period of 0 is a fault.
    for (const auto& [period, first] : faults) {
        d.SamplePeriod = period;
        d.LDSDateOfFirstSample = first;
        EXPECT_FALSE(TripTimesFault(d).isEmpty()) << period << " " << first;
    }
    d.SamplePeriod = 2958466;  // the calendar's span: a second sample is still a date
    d.LDSDateOfFirstSample = 0;
    EXPECT_EQ(TripTimesFault(d), QString());
    // Channels 1 and 3 are the only ones filled, so no samples remain. The same period of 0 that
    // was a fault above now passes, and even a first date of 1e20 is not judged.
    d.Channel(1).Samples.clear();
    d.Channel(3).Samples.clear();
    d.SamplePeriod = 0;  // a trip that never sampled
    d.LDSDateOfFirstSample = 1e20;
    EXPECT_EQ(TripTimesFault(d), QString());
}

}  // namespace
}  // namespace kvw
