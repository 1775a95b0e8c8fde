// Copy of everything the current engine knows into a data set. The fields are filled on a staged
// copy and the data set takes it over only when all of them were read, so a failure part-way never
// leaves one data set holding identity fields of one logger beside data of another.

#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/StoredSamplePrecision.h"

#include <exception>

namespace kvw {

// Fills the fields about the file and the program that makes it, not about the logger's trip. The
// created and last-saved fields get the same values, since a data set copied from a logger is a
// new record that has not been saved since.
void TKV6LoggerInterface::CopyFileFacts(TKV6LoggerDataSet& d)
{
    d.FirmwareVersion = GetFirmwareVersion();
    d.FirmwareBuildNumber = GetFirmwareBuildNumber();
    d.SoftwareVersionCreated = GetProgramVersion();
    // Copied from the field above, not asked for again, so the two versions agree; the saved date,
    // offset and zone name below follow their created partners the same way.
    d.SoftwareVersionSaved = d.SoftwareVersionCreated;
    d.OriginalFileFormatRevision = kDataFileFormatRevision;
    d.FileFormatRevision = kDataFileFormatRevision;
    // The staged set starts as a copy of the caller's, so an ID left from earlier contents would
    // be carried over unless it is cleared here.
    d.OriginalFileID.clear();
    d.UserName = services_.userName();
    d.Computer = services_.computerName();
    d.Workgroup = services_.workgroup();
    d.Organization = services_.organization();
    // The clock is read once: two reads could differ by a moment and make a new file look as if it
    // had been saved again after its creation.
    d.UTCDateTimeFileCreated = clock_->NowUTC();
    d.UTCDateTimeFileLastSaved = d.UTCDateTimeFileCreated;
    d.TimezoneOffsetFileCreated = services_.utcOffsetDays();
    d.TimezoneOffsetFileLastSaved = d.TimezoneOffsetFileCreated;
    d.TimezoneNameFileCreated = services_.timezoneName();
    d.TimezoneNameFileLastSaved = d.TimezoneNameFileCreated;
    // Must come before the dump below, which shows the image this call packs.
    d.MetaData = GetMetaData();
    // The dump shows what the text holds: the image just packed, not the text unpacked again
    // (a second pass through the cipher and the inflater for the same bytes). A failed pack
    // leaves an empty text, whose dump is that of an empty image.
    const bool packed = !d.MetaData.isEmpty();
    // The engine in use picks the branch. The Jov branch formats a default image block itself when
    // nothing was packed, the Orvo and Pavo ones pass an empty text to their engine, and with no
    // family's engine the dump is an empty string.
    d.MetaDataDump = Ask<QString>(TEngineOverloads{
        [packed](const TKV6Jov1Jov3LoggerInterface& e) {
            if (packed)
                return e.GetMetaDataDump();
            QString dump;
            FormatJov1Jov3ImagesHexDump(TJovImageBlock{}, dump);
            return dump;
        },
        [packed](const TKV6OrvoLoggerInterface& e) { return packed ? e.GetMetaDataDump() : e.MetaDataDumpFromText({}); },
        [packed](const TKV6PavoLoggerInterface& e) { return packed ? e.GetMetaDataDump() : e.MetaDataDumpFromText({}); },
        [](const TKV6LoggerInterfaceDefaults&) { return QString(); }});
}

// Fills what tells which logger this is and what state its memory and trip are in. It only asks
// the engine's getters, so the values are as fresh as the last reads made before the copy.
void TKV6LoggerInterface::CopyIdentity(TKV6LoggerDataSet& d) const
{
    // The data set holds the number signed. One above 2147483647 turns negative here, for example
    // 4294967295 becomes -1, and casting back to unsigned gives the same number again; the text
    // form on the next line is taken separately.
    d.SerialNumber = static_cast<std::int32_t>(GetSerialNumber());
    d.FormattedSerialNumber = GetSerialNumberText();
    d.BatteryType = GetBatteryType();
    d.BatteryCapacityAH = GetBatteryCapacityAH();
    d.BatteryRemainingAvailable = GetBatteryRemainingAvailable();
    d.BatteryRemainingAH = GetBatteryRemainingAH();
    d.BatteryRemainingPercent = GetBatteryRemainingPercent();
    d.UTCDateOfBuild = GetUTCDateOfBuild();
    d.LDSDateOfActivation = GetLDSDateOfActivation();
    d.LoggerDescription = GetLoggerDescription();
    d.LoggerType = GetSensorConfiguration();
    d.LoggerClass = GetLoggerClass();
    d.FactoryConfigOK = LoggerIsConfigured();
    d.FactoryResetNeeded = GetDesignatedUseMode();
    d.LoggedSamplesRecoverable = LoggerHoldsRecordedData();
    d.MemorySize = GetMemorySize();
    d.LoggerCapacity = GetLoggerCapacity();
    d.SampleCapacity = GetSampleCapacity();
    d.SamplesLogged = GetSamplesLogged();
    d.AllSamplesLogged = GetAllSamplesLogged();
    d.LoggerMode = GetLoggerMode();
    d.TotalSamples = static_cast<std::int32_t>(GetTotalSamples());
    d.TotalTrips = GetTotalTrips();
    d.Full = GetFull();
    d.Overwriting = GetOverwriting();
    d.LDSDateTimeSamplesRead = GetLDSDateTimeSamplesRead();
    d.TimeZoneOffsetSamplesRead = GetTimeZoneOffsetSamplesRead();
    d.TimeZoneNameSamplesRead = GetTimeZoneNameSamplesRead();
    d.TimeZoneOffsetStarted = GetTimeZoneOffsetStarted();
    // Held in one byte: a value outside 0 to 255 would lose its upper bits.
    d.TimeZoneIDStarted = static_cast<std::uint8_t>(GetTimeZoneIDStarted());
    d.LDSDateStarted = GetLDSDateStarted();
    d.LDSDateOfInitialSample = GetLDSDateOfInitialSample();
    d.LDSDateOfFirstSample = GetLDSDateOfFirstSample();
    d.LDSDateOfLastSample = GetLDSDateOfLastSample();
    d.TSN = GetTSN();
    d.RecalExpiryEnable = GetRecalExpiryEnable();
    d.RecalExpirySupported = RecalExpirySupported();
    d.GracePeriod = GetGracePeriod();
    d.RecalExpiryPeriod = GetRecalExpiryPeriod();
    // The expiry date to display and the one programmed come from separate getters and may differ,
    // so neither may stand in for the other.
    d.DisplayedRecalExpiryUTCDate = GetRecalExpiryDate();
    d.ProgrammedRecalExpiryUTCDate = GetProgrammedRecalExpiryUTCDate();
    d.ManufactureUTCDate = GetManufactureUTCDate();
    d.RecalExpiryStatus = GetRecalExpiryStatus();
    d.RefurbishCount = GetRefurbishCount();
    d.CaseAppearance = static_cast<std::uint8_t>(GetCaseAppearance());
    d.OwnerName = GetOwner();
    d.Locked = GetLoggerLocked();
}

// Fills the settings that belong to the logger as a whole; limits, alarms and delays of a single
// channel are left to CopyChannel.
void TKV6LoggerInterface::CopyProgramming(TKV6LoggerDataSet& d) const
{
    // Cleared explicitly because the staged copy may bring a true over from the caller's earlier
    // contents, though the settings below are now known.
    d.ProgrammingNotKnown = false;
    d.LoggingMode = GetLoggingMode();
    d.UserData = GetUserData();
    d.SamplePeriod = GetSamplePeriod();
    d.TimeTillNextSample = GetTimeTillNextSample();
    d.StartDelay = GetStartDelay();
    d.StartDelayRemaining = GetStartDelayRemaining();
    d.StartDelayAvailable = GetStartDelayAvailable();
    d.LoopOverwrite = GetLoopOverwrite();
    d.StartWithButton = GetStartWithButton();
    d.StopWithButton = GetStopWithButton();
    d.MarkWithButton = GetMarkWithButton();
    d.MarkWithEvent = GetMarkWithEvent();
    d.EnableLED = GetEnableLED();
    d.ReuseWithButton = GetReuseWithButton();
    d.LowerLimitExternalAlarm = GetLowerLimitExternalAlarm();
    d.UpperLimitExternalAlarm = GetUpperLimitExternalAlarm();
    d.SREExternalAlarm = GetSREExternalAlarm();
    d.LowBatteryExternalAlarm = GetLowBatteryExternalAlarm();
    d.StartOnDateTimeAvailable = GetStartOnDateTimeAvailable();
    d.StartOnDateTimeEnable = GetStartOnDateTimeEnable();
    d.StartOnUTCDateTime = GetStartOnUTCDateTime();
    d.UnitsFahrenheit = GetUnitsFahrenheit();
    d.MinimumTemperature = GetMinimumTemperature();
    d.MaximumTemperature = GetMaximumTemperature();
    d.Resolution = GetResolution();
}

// Fills one channel of the staged set in place. The channel number is passed to the getters as it
// is and counts from 1.
void TKV6LoggerInterface::CopyChannel(int channel, TKV6LoggerChannel& c) const
{
    c.LoggedParameter = GetLoggedParameter(channel);
    c.TemperatureSensor = GetTemperatureSensor(channel);
    c.HumiditySensor = GetHumiditySensor(channel);
    c.SensorLocation = GetSensorLocation(channel);
    GetCalibrationPoints(channel, c.CalibrationPoints);
    c.UpperLimit = GetUpperLimit(channel);
    c.LowerLimit = GetLowerLimit(channel);
    // The display limits start equal to the logger's own, so these two lines must stay below the
    // ones that read the limits.
    c.DisplayUpperLimit = c.UpperLimit;
    c.DisplayLowerLimit = c.LowerLimit;
    c.AlarmDelay = GetAlarmDelay(channel);
    c.SREDelay = GetSREDelay(channel);
    c.SRELimit = GetSRELimit(channel);
    c.SREEnable = GetSREEnable(channel);
    c.UpperLimitExceeded = GetUpperLimitExceeded(channel);
    c.LowerLimitExceeded = GetLowerLimitExceeded(channel);
    c.SafeRangeStatus = GetSafeRangeStatus(channel);
    c.LoggedSamplesMean = GetLoggedSamplesMean(channel);
    c.LoggedSamplesMinimum = GetLoggedSamplesMinimum(channel);
    c.LoggedSamplesMaximum = GetLoggedSamplesMaximum(channel);
    c.Samples = GetSamples(channel);
    // Brings the samples to the precision they are stored with, so the set in memory matches one
    // read back from a file. The mean, minimum and maximum above are the engine's own figures and
    // are not worked out again from the adjusted samples.
    HoldAtStoredSamplePrecision(c.Samples);
    c.InternalError = GetInternalError(channel);
    c.MaximumSaturation = GetMaximumSaturation(channel);
    c.MinimumSaturation = GetMinimumSaturation(channel);
    c.MaxLoggedValue = GetMaxLoggedValue(channel);
    c.MinLoggedValue = GetMinLoggedValue(channel);
    c.Resolution = GetChannelResolution(channel);
}

// True when the whole copy was made. On false the caller's set is as it was, and the result code
// and text hold the reason; on success no result is set here.
bool TKV6LoggerInterface::CopyLoggerInformationToDataSet(const QString& caller, TKV6LoggerDataSet& dataSet)
{
    // Starts from the caller's set, not an empty one: a field that none of the steps below assigns
    // keeps the value it had.
    TKV6LoggerDataSet staged = dataSet;
    try {
        CopyFileFacts(staged);
        CopyIdentity(staged);
        CopyProgramming(staged);
        // Channels run from 1 to kChannelCount inclusive, with the same number used for the engine
        // and for the staged set.
        for (int channel = 1; channel <= kChannelCount; ++channel)
            CopyChannel(channel, staged.Channel(channel));
        staged.Markers = GetMarkers();
    } catch (const std::exception& e) {
        // Joins the caller to this step: a caller "Read" gives
        // "Read/CopyLoggerInformationToDataSet", which also opens the message.
        const QString context =
            QStringLiteral("%1/%2").arg(caller, QStringLiteral("CopyLoggerInformationToDataSet"));
        SetLoggerError(context, KV6Result::Exception,
                       QStringLiteral("%1: %2").arg(context, QString::fromLocal8Bit(e.what())));
        LogLine(lastResultText_);
        return false;
    }
    // Reached only when no step threw; the staged set is moved from, so it must not be used after
    // this.
    dataSet = std::move(staged);
    return true;
}

} // namespace kvw
