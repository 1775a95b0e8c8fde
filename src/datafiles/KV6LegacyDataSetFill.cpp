/*
 * Fills a data set from two sources: the values decoded from the logger's memory images and the
 * facts known only from the file. FillDataSetFromLegacyImages runs the file, identity, state and
 * parameter steps, then one step per channel, and clears the modified flags at the end.
 * AppendLegacyUserFieldsComment is a separate, later step. It takes the file creation time, the
 * first sample date, the logging mode and a sample value from the data set, so the set has to be
 * filled before it is called.
 */
#include "datafiles/KV6LegacyDataSetFill.h"

#include "foundation/FileUtilities.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimezoneUtilities.h"
#include "loggercomms/jov/KV6Jov1Jov3LoggerMemoryImages.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

namespace kvw {

namespace {

// These three offsets are markers in days, not time zones: -1.0, about -0.9583 and about -0.9167.
// Real UTC offsets lie between -12 and +14 hours, so -24, -23 and -22 hours cannot be mistaken for
// one.
constexpr double kRelativeTimeBaseOffset = -24.0 / 24.0;
constexpr double kMarkerOffset = -23.0 / 24.0;
constexpr double kLocalTimeOffset = -22.0 / 24.0;
constexpr std::int32_t kCommentLabelOffset = 10;
const QString kUnknownZone = QStringLiteral("Unknown");

// A file time is local wall-clock time; it is kept as UTC by the offset in force now and marked
// as local. Without a time the fallback offset tells why.
void SetFileTime(bool found, TDateTime local, double fallbackOffset, TDateTime& utc, double& offset)
{
    // With an offset in force of +2 hours, a local time of 45000.5 is stored as about 45000.4167.
    // The stored offset is the -22 hour marker and not those 2 hours, so the local time cannot be
    // worked out again from the two fields alone.
    if (found) {
        utc = local - CurrentUTCOffsetDays();
        offset = kLocalTimeOffset;
    } else {
        utc = 0;
        offset = fallbackOffset;
    }
}

void FillFileFields(const TLegacyFileFacts& facts, TKV6LoggerDataSet& d)
{
    d.DataSource = KV6DataSetSource::LegacyFile;
    d.DataFileID = facts.FileName;
    d.OriginalFileID = facts.FileName;
    const TVersionNumber writer{static_cast<std::uint16_t>(facts.WriterVersion / 100),
                                static_cast<std::uint16_t>(facts.WriterVersion % 100), 0, 0};
    d.SoftwareVersionCreated = writer;
    d.SoftwareVersionSaved = writer;
    // The file's own number survives only here; the data set itself takes revision 10, the same
    // value as KVXFileFormatRevision.
    d.OriginalFileFormatRevision = facts.FileVersion;
    d.FileFormatRevision = 10;
    // The facts carry none of these four texts, so they are emptied to keep values of an earlier
    // load out of a reused data set.
    d.UserName.clear();
    d.Computer.clear();
    d.Workgroup.clear();
    d.Organization.clear();
    TDateTime created = 0;
    TDateTime modified = 0;
    SetFileTime(GetFileCreationTime(facts.FileName, &created), created, kRelativeTimeBaseOffset,
                d.UTCDateTimeFileCreated, d.TimezoneOffsetFileCreated);
    SetFileTime(GetFileLastWriteTime(facts.FileName, &modified), modified, kMarkerOffset, d.UTCDateTimeFileLastSaved,
                d.TimezoneOffsetFileLastSaved);
    d.TimezoneNameFileCreated = kUnknownZone;
    d.TimezoneNameFileLastSaved = kUnknownZone;
    d.TimeZoneNameSamplesRead = kUnknownZone;
    // The logger's time is taken over unconverted; the -23 hour marker in the offset fields shows
    // that no real zone goes with it.
    d.LDSDateTimeSamplesRead = facts.LoggerTime;
    d.TimeZoneOffsetSamplesRead = kMarkerOffset;
    d.TimeZoneOffsetStarted = kMarkerOffset;
    d.TimeZoneIDStarted = 0;
}

// The engine's test of a configured logger, made on the images alone.
bool ImagesShowConfiguredLogger(const TKV6Jov1Jov3LoggerMemoryImages& m)
{
    // Both ranges include their ends. The mode test relies on the numeric order of the mode codes,
    // so any code placed between Ready and Stopped counts as configured. A variant of 0 or of 5
    // and above fails.
    const TKV6LoggerMode mode = m.GetLoggerMode();
    const std::uint32_t variant = m.FieldValue(JovField::Variant);
    return mode >= KV6LoggerMode::Ready && mode <= KV6LoggerMode::Stopped && variant >= 1 && variant <= 4;
}

void FillIdentity(const TKV6Jov1Jov3LoggerMemoryImages& m, TKV6LoggerDataSet& d)
{
    d.LoggerClass = m.ClassFromVersionByte();
    d.FirmwareVersion = m.GetFirmwareVersion();
    d.UTCDateOfBuild = m.GetUTCDateOfBuild();
    // Computed from the build date stored just above, so that assignment has to come first.
    d.FirmwareBuildNumber = DateTimeToQuarterHours2010(d.UTCDateOfBuild);
    d.SerialNumber = static_cast<std::int32_t>(m.GetSerialNumber());
    d.FormattedSerialNumber = m.GetSerialNumberText();
    d.FactoryConfigOK = ImagesShowConfiguredLogger(m);
    // Holds the code of the designated use mode as a number, not a yes/no answer.
    d.FactoryResetNeeded = static_cast<std::uint8_t>(m.GetDesignatedUseMode());
    d.LoggedSamplesRecoverable = m.LoggerHoldsRecordedData();
    d.LoggerDescription = m.GetLoggerTypeDescription();
    d.LoggerType = m.GetSensorConfiguration();
    d.MetaData = m.GetMetaData();
    // The dump is made from the metadata text, not from the images directly, so it shows what that
    // text unpacks to. MetaData must therefore be set before this. The block starts
    // value-initialised, so it holds no stray bytes before unpacking.
    TJovImageBlock block{};
    UnpackJov1Jov3ImagesFromText(d.MetaData, block);
    FormatJov1Jov3ImagesHexDump(block, d.MetaDataDump);
    // At most eight characters are kept; a shorter name is unchanged.
    d.OwnerName = m.GetOwner().left(8);
    d.Locked = m.GetLoggerLocked();
    d.DisplayedRecalExpiryUTCDate = m.GetRecalExpiryDate();
    d.TSN = static_cast<std::uint32_t>(m.GetTSN());
    d.ManufactureUTCDate = m.GetManufactureUTCDate();
    d.RefurbishCount = m.GetRefurbishCount();
    d.CaseAppearance = static_cast<std::uint8_t>(m.GetCaseAppearance());
}

void FillState(const TKV6Jov1Jov3LoggerMemoryImages& m, TKV6LoggerDataSet& d)
{
    d.BatteryType = m.GetBatteryType();
    d.BatteryCapacityAH = m.GetBatteryCapacityAH();
    d.BatteryRemainingAvailable = m.GetBatteryRemainingAvailable();
    d.BatteryRemainingAH = m.GetBatteryRemainingAH();
    d.BatteryRemainingPercent = m.GetBatteryRemainingPercent();
    d.LDSDateOfActivation = m.GetLDSDateOfActivation();
    d.MemorySize = m.GetMemorySize();
    d.LoggerCapacity = m.GetLoggerCapacity();
    d.SampleCapacity = m.GetSampleCapacity();
    d.SamplesLogged = m.GetSamplesLogged();
    d.AllSamplesLogged = m.GetAllSamplesLogged();
    d.LoggerMode = m.GetLoggerMode();
    d.TotalSamples = static_cast<std::int32_t>(m.GetTotalSamples());
    d.TotalTrips = m.GetTotalTrips();
    d.Full = m.GetFull();
    d.Overwriting = m.GetOverwriting();
    d.LDSDateStarted = m.GetLDSDateStarted();
    d.LDSDateOfInitialSample = m.GetLDSDateOfInitialSample();
    d.LDSDateOfFirstSample = m.GetLDSDateOfFirstSample();
    d.LDSDateOfLastSample = m.GetLDSDateOfLastSample();
    d.RecalExpiryStatus = m.GetRecalExpiryStatus();
    d.RecalExpiryEnable = m.GetRecalExpiryEnable();
    d.RecalExpirySupported = m.RecalExpirySupported();
    d.GracePeriod = m.GetGracePeriod();
    d.RecalExpiryPeriod = m.GetRecalExpiryPeriod();
    d.ProgrammedRecalExpiryUTCDate = m.GetProgrammedRecalExpiryUTCDate();
    // Sample numbers start at 1, so the selection covers the whole recording. With no samples
    // logged the end is 0, which lies before the start and leaves the selection empty.
    d.StartSample = 1;
    d.CursorSample = 1;
    d.EndSample = m.GetSamplesLogged();
}

void FillParameters(const TKV6Jov1Jov3LoggerMemoryImages& m, TKV6LoggerDataSet& d)
{
    d.LoggingMode = m.GetLoggingMode();
    d.UserData = m.GetUserData();
    d.SamplePeriod = m.GetSamplePeriod();
    d.StartDelay = m.GetStartDelay();
    d.StartDelayRemaining = m.GetStartDelayRemaining();
    d.StartDelayAvailable = m.GetStartDelayAvailable();
    d.LoopOverwrite = m.GetLoopOverwrite();
    d.StartWithButton = m.GetStartWithButton();
    d.StopWithButton = m.GetStopWithButton();
    d.MarkWithButton = m.GetMarkWithButton();
    d.MarkWithEvent = m.GetMarkWithEvent();
    d.EnableLED = m.GetEnableLED();
    d.ReuseWithButton = m.GetReuseWithButton();
    d.StartOnDateTimeAvailable = m.GetStartOnDateTimeAvailable();
    d.StartOnDateTimeEnable = m.GetStartOnDateTimeEnable();
    d.StartOnUTCDateTime = m.GetStartOnUTCDateTime();
    d.UnitsFahrenheit = m.GetUnitsFahrenheit();
    d.MinimumTemperature = m.GetMinimumTemperature();
    d.MaximumTemperature = m.GetMaximumTemperature();
    d.Resolution = m.GetResolution();
    // The external alarm switches are not taken from the images; setting them here stops a reused
    // data set from keeping old ones.
    d.LowerLimitExternalAlarm = false;
    d.UpperLimitExternalAlarm = false;
    d.SREExternalAlarm = false;
    d.LowBatteryExternalAlarm = false;
    d.Markers = m.GetMarkers();
}

void FillChannel(const TKV6Jov1Jov3LoggerMemoryImages& m, int channel, TKV6LoggerChannel& c)
{
    c.LoggedParameter = m.GetLoggedParameter(channel);
    c.TemperatureSensor = m.GetTemperatureSensor(channel);
    c.HumiditySensor = m.GetHumiditySensor(channel);
    c.SensorLocation = m.GetSensorLocation(channel);
    m.GetCalibrationPoints(channel, c.CalibrationPoints);
    c.UpperLimit = m.GetUpperLimit(channel);
    // The display limits start out equal to the limits just read, so each copy has to follow its
    // source.
    c.DisplayUpperLimit = c.UpperLimit;
    c.LowerLimit = m.GetLowerLimit(channel);
    c.DisplayLowerLimit = c.LowerLimit;
    c.AlarmDelay = static_cast<std::uint8_t>(m.GetAlarmDelay(channel));
    c.SREDelay = static_cast<std::uint8_t>(m.GetSREDelay(channel));
    c.SRELimit = static_cast<std::uint8_t>(m.GetSRELimit());
    c.SREEnable = m.GetSREEnable(channel);
    c.UpperLimitExceeded = m.GetUpperLimitExceeded(channel);
    c.LowerLimitExceeded = m.GetLowerLimitExceeded(channel);
    c.SafeRangeStatus = m.GetSafeRangeStatus(channel);
    // These three getters take no channel, so every channel receives the same mean, minimum and
    // maximum, as it does the same SRELimit. The MaxLoggedValue and MinLoggedValue below are read
    // per channel.
    c.LoggedSamplesMean = m.GetLoggedSamplesMean();
    c.LoggedSamplesMinimum = m.GetLoggedSamplesMinimum();
    c.LoggedSamplesMaximum = m.GetLoggedSamplesMaximum();
    c.Samples = m.GetSamples(channel);
    c.MaxLoggedValue = m.GetMaxLoggedValue(channel);
    c.MinLoggedValue = m.GetMinLoggedValue(channel);
    c.Resolution = m.GetChannelResolution(channel);
}

// The channel whose first sample places the comment, by logging mode; 0 for none.
int CommentValueChannel(std::uint8_t loggingMode)
{
    switch (loggingMode) {
    case 1:
    case 3:
    case 5: return 1;
    case 2: return 2;
    case 4: return 3;
    // The caller must treat 0 as "no sample to look up", because channel numbers start at 1.
    default: return 0;
    }
}

}  // namespace

void FillDataSetFromLegacyImages(const TKV6Jov1Jov3LoggerMemoryImages& images, const TLegacyFileFacts& facts,
                                 TKV6LoggerDataSet& dataSet)
{
    FillFileFields(facts, dataSet);
    FillIdentity(images, dataSet);
    FillState(images, dataSet);
    FillParameters(images, dataSet);
    // Channels are numbered from 1 and all are filled whatever the logging mode, so none keeps
    // data from an earlier load.
    for (int channel = 1; channel <= kChannelCount; ++channel)
        FillChannel(images, channel, dataSet.Channel(channel));
    dataSet.ShowGraphComments = true;
    // Has to stay last, so that a freshly filled data set counts as unmodified.
    dataSet.ClearModifiedFlags();
}

QStringList LegacyUserFieldLines(const TLegacyUserFields& fields)
{
    QStringList lines;
    for (const TLegacyUserField& field : fields) {
        // Blankness only decides which form is used; the texts themselves are copied untrimmed.
        const bool label = IsNotBlank(field.Label);
        const bool value = IsNotBlank(field.Value);
        // The "Field" test is case-sensitive and matters only when the value is blank. "Field 3"
        // without a value gives no line, "field 3" without one gives "field 3: ", and "Field 3"
        // with "x" gives "Field 3: x".
        if (!label && value)
            lines << field.Value;
        else if (label && !value && !field.Label.startsWith(QStringLiteral("Field")))
            lines << field.Label + QStringLiteral(": ");
        else if (label && value)
            lines << field.Label + QStringLiteral(": ") + field.Value;
    }
    return lines;
}

void AppendLegacyUserFieldsComment(const TLegacyUserFields& fields, TKV6LoggerDataSet& dataSet)
{
    const QStringList lines = LegacyUserFieldLines(fields);
    // Without this exit first() below would be called on an empty list, and a data set without
    // user fields would gain an empty comment.
    if (lines.isEmpty())
        return;
    TKV6CommentEntry comment;
    // The first line serves as the title and is also repeated in the text, which packs all lines
    // into one string.
    comment.Title = lines.first();
    comment.Text = TCommaTextStringList(lines).CommaText();
    comment.Locked = false;
    comment.DateTimeEnable = false;
    comment.ValueEnable = false;
    comment.XPosition = kCommentLabelOffset;
    comment.YPosition = kCommentLabelOffset;
    // Dated by the file rather than by the moment of loading; an edit time of 0 stands for never
    // edited.
    comment.UTCDateTimeCreated = dataSet.UTCDateTimeFileCreated;
    comment.UTCDateTimeEdited = 0;
    comment.LDSDateTimePosition = dataSet.LDSDateOfFirstSample;
    const int channel = CommentValueChannel(dataSet.LoggingMode);
    // The comment is anchored at sample 1, matching the first sample date used for its position.
    // In logging mode 4 the value comes from channel 3; in a mode outside 1 to 5 the lookup is
    // skipped and 0.0 is used.
    comment.ValuePosition = channel == 0 ? 0.0 : dataSet.GetSampleValue(channel, 1);
    dataSet.AppendComment(comment);
}

}  // namespace kvw
