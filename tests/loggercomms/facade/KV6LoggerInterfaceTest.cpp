/*
 * Checks what the logger facade does with no logger on the line: how it keeps results and errors,
 * which defaults its getters give, which services it reads, and how it fills a data set. No test
 * here opens a port, so each answer comes from the facade's own tables, its engines' empty state
 * or the hooks passed in. The last result stays in the facade from one call to the next, so tests
 * set a known result before a call whose result they judge. Hooks are given to the constructor or
 * replaced later through SetServices.
 */
#include "foundation/DateTimeValue.h"
#include "loggercomms/facade/KV6LoggerInterface.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace kvw::test {
namespace {

// The facade keeps two records: the last result, which each operation replaces, and the last
// error, which moves only for a real failure. A fresh facade starts with 21 as its result, hence
// "Unknown error", while the text for its last error code is empty.
TEST(LoggerInterfaceResults, RealErrorsAreKeptApartFromOKUnknownAndConversionCompleted)
{
    TKV6LoggerInterface facade;
    EXPECT_EQ(facade.GetLoggerClass(), 0);
    EXPECT_EQ(facade.GetPreferredLoggerClass(), 5);
    EXPECT_EQ(facade.GetResultCodeText(), "Unknown error");
    EXPECT_EQ(facade.GetLastErrorCodeText(), "");

    // The first two fields go into SetLoggerError; the other three are what the last-error getters
    // must give afterwards.
    struct Step
    {
        TKV6InterfaceResult code;
        const char* text;
        TKV6InterfaceResult lastError;
        const char* lastErrorCodeText;
        const char* lastErrorText;
    };
    // The rows build on each other, so their order matters. 143 leaves the initial last error of
    // 21 alone; 22 replaces it; 0, 21 and 143 then change the last result but keep 22 and "no
    // answer"; 141 and 140 each take over as the new error. The last row also shows that an error
    // with an empty text clears the older error's text.
    const std::vector<Step> steps = {
        {143, "done", 21, "", ""},
        {22, "no answer", 22, "No response", "no answer"},
        {0, "", 22, "No response", "no answer"},
        {21, "", 22, "No response", "no answer"},
        {143, "", 22, "No response", "no answer"},
        {141, "late", 141, "Conversion timed out", "late"},
        {140, "", 140, "Conversion in progress", ""},
    };
    for (const Step& s : steps) {
        facade.SetLoggerError(QStringLiteral("test"), s.code, QString::fromLatin1(s.text));
        EXPECT_EQ(facade.LastResultCode(), s.code);
        EXPECT_EQ(facade.LastResultText(), s.text);
        EXPECT_EQ(facade.LastErrorCode(), s.lastError) << int(s.code);
        EXPECT_EQ(facade.GetLastErrorCodeText(), s.lastErrorCodeText) << int(s.code);
        EXPECT_EQ(facade.GetLastErrorText(), s.lastErrorText) << int(s.code);
    }

    // "Unknown error" leaves the text of the operation before it.
    facade.SetLoggerResult(25, QStringLiteral("crc"));
    facade.SetResultUnknown();
    EXPECT_EQ(facade.LastResultCode(), 21);
    EXPECT_EQ(facade.LastResultText(), "crc");

    // A failed check gives 158 and its own text only because the result is OK at this point.
    // Below, the same call finds 22 already set and must leave it, so the first cause of a failure
    // survives.
    facade.SetLoggerResultOK();
    facade.CheckWriteVerified(QStringLiteral("test"), false, QStringLiteral("Owner"));
    EXPECT_EQ(facade.LastResultCode(), 158);
    EXPECT_EQ(facade.LastResultText(), "Could not verify \"Owner\" after writing to logger");
    facade.SetLoggerResult(22, {});
    facade.CheckWriteVerified(QStringLiteral("test"), false, QStringLiteral("Owner"));
    EXPECT_EQ(facade.LastResultCode(), 22) << "an earlier failure is not hidden by the verify text";
}

// An operation without a logger must neither keep an earlier OK nor claim a specific failure: most
// rows end in 21. The rows with 97 and 30 are turned down by a check of the facade's own.
TEST(LoggerInterfaceResults, OperationsWithoutALoggerSendNothingAndEndUnknown)
{
    TKV6LoggerInterface facade;
    struct Case
    {
        const char* name;
        std::function<void()> run;
        TKV6InterfaceResult code;
    };
    // The lambdas hold the facade by reference, so all rows run on the one object and could see
    // what an earlier row left behind.
    const std::vector<Case> cases = {
        {"ReadKernelInformation", [&] { facade.ReadKernelInformation(); }, 21},
        {"ReadLoggerMode", [&] { facade.ReadLoggerMode(); }, 21},
        {"StartLogger", [&] { facade.StartLogger(0); }, 21},
        {"StopLogger", [&] { facade.StopLogger(0); }, 21},
        {"ReuseLogger", [&] { facade.ReuseLogger(0); }, 21},
        {"ChangePassPhrase", [&] { facade.ChangePassPhrase({}, QStringLiteral("x")); }, 21},
        {"RequestConversion", [&] { facade.RequestConversion(1); }, 21},
        {"SetSamplePeriod", [&] { EXPECT_FALSE(facade.SetSamplePeriod(kOneMinute)); }, 21},
        {"SetStartDelay", [&] { EXPECT_FALSE(facade.SetStartDelay(kOneMinute)); }, 21},
        // The sample read checks the state first: the no-class table says configured and mode 0.
        {"ReadLoggerSamplesNoDump", [&] { facade.ReadLoggerSamplesNoDump({}, nullptr); }, 97},
        // A kind outside the request-time table is refused.
        {"RequestConversion(0)", [&] { facade.RequestConversion(0); }, 30},
        {"RequestConversion(9)", [&] { facade.RequestConversion(9); }, 30},
    };
    for (const Case& c : cases) {
        // Starting from OK proves that the code comes from this call. Without it, the 21 of the
        // row before would let a call that sets nothing pass.
        facade.SetLoggerResultOK();
        c.run();
        EXPECT_EQ(facade.LastResultCode(), c.code) << c.name;
    }
    // A kind outside the table gives a time of 0 instead of an error, so the caller must check the
    // kind itself.
    EXPECT_EQ(facade.ConversionRequestTime(9), 0.0);
    EXPECT_EQ(facade.GetLoggerClass(), 0);

    // 22 is a value neither pass-phrase check would plausibly set, so any write to the result by
    // them would show.
    facade.SetLoggerResult(22, {});
    EXPECT_FALSE(facade.SubmitPassPhrase(QStringLiteral("1234")));
    EXPECT_FALSE(facade.LoggerHasNoPassPhrase());
    EXPECT_EQ(facade.LastResultCode(), 22) << "pass-phrase checks leave the result alone";

    facade.ReawakenLogger(); // no family found before: nothing is tried
    // The class goes from 0 to 5, the preferred class that a fresh facade reports.
    EXPECT_EQ(facade.GetLoggerClass(), 5);
    // The pointer can be null, so callers have to test it before use.
    EXPECT_EQ(facade.CommandStats(), nullptr);
}

TEST(LoggerInterfaceAccess, NoLoggerGivesTheDefaultTable)
{
    TKV6LoggerInterface facade;
    struct Case
    {
        const char* name;
        double value;
        double expected;
    };
    // Numbers, flags and enum values are all turned into double so that one table can hold them.
    // The getters run while the table is built, before the first comparison. Times are in days:
    // 1.0 / 1440 is one minute.
    const std::vector<Case> cases = {
        {"GetSamplePeriod", facade.GetSamplePeriod(), 1.0 / 1440},
        {"GetTimeTillNextSample", facade.GetTimeTillNextSample(), 1.0 / 1440},
        {"GetStartDelay", facade.GetStartDelay(), 1.0 / 1440},
        {"GetSerialNumber", double(facade.GetSerialNumber()), 9999999},
        {"GetResolution", facade.GetResolution(), 0.1},
        {"GetMinimumTemperature", facade.GetMinimumTemperature(), 0.1},
        {"GetChannelResolution", facade.GetChannelResolution(3), 0.1},
        {"GetTemperatureSensor", double(facade.GetTemperatureSensor(1)), 13},
        {"GetHumiditySensor", double(facade.GetHumiditySensor(2)), 4},
        {"GetSensorConfiguration", double(facade.GetSensorConfiguration()), 10},
        {"GetLoggingMode", double(facade.GetLoggingMode()), 1},
        {"GetBatteryType", double(facade.GetBatteryType()), 1},
        {"GetDesignatedUseMode", double(facade.GetDesignatedUseMode()), 3},
        {"LoggerIsConfigured", double(facade.LoggerIsConfigured()), 1},
        {"LoggerHoldsRecordedData", double(facade.LoggerHoldsRecordedData()), 1},
        {"GetLoggerMode", double(facade.GetLoggerMode()), 0},
        {"GetStartDelayAvailable", double(facade.GetStartDelayAvailable()), 0},
        {"GetUpperLimit", facade.GetUpperLimit(1), 0},
        {"GetConversionValue", facade.GetConversionValue(1), 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.value, c.expected) << c.name;
    EXPECT_EQ(facade.GetSerialNumberText(), "unknown");
    // The default owner is eight spaces, not an empty string, so a plain test for empty does not
    // detect a missing logger.
    EXPECT_EQ(facade.GetOwner(), "        ");
    EXPECT_EQ(facade.GetTimeZoneNameSamplesRead(), "unknown");
    EXPECT_EQ(facade.GetMetaData(), "");
    EXPECT_TRUE(facade.GetSamples(1).empty());
    // With no logger to ask, both firmware getters answer with the program's own version.
    EXPECT_EQ(facade.GetFirmwareVersion(), GetProgramVersion());
    EXPECT_EQ(facade.CurrentFirmwareVersion(), GetProgramVersion());
    EXPECT_EQ(facade.GetChannelCaption(1), "??"); // configuration 10
}

TEST(LoggerInterfaceAccess, PavoAndOrvoAnswersTheFacadeGivesItself)
{
    TLoggerInterfaceServices services = DefaultLoggerInterfaceServices();
    // Offsets are fractions of a day: -5.0 / 24 is five hours behind UTC.
    services.utcOffsetDays = [] { return -5.0 / 24; };
    services.timezoneName = [] { return QStringLiteral("Eastern Daylight Time"); };
    TKV6LoggerInterface facade(services);
    struct Case
    {
        TKV6LoggerClass loggerClass;
        double offset;
        const char* zone;
        bool startDelayAvailable;
        int designatedUseMode;
    };
    // Pavo and Orvo take offset and zone name from the hooks. With no class the hooks are ignored
    // and the defaults 0 and "unknown" come back, although the same facade is used. NotIdentified
    // has to stay last for the check after the loop.
    const std::vector<Case> cases = {
        {KV6LoggerClass::Pavo, -5.0 / 24, "Eastern Daylight Time", true, 0},
        {KV6LoggerClass::Orvo, -5.0 / 24, "Eastern Daylight Time", true, 0}, // the empty image's byte
        {KV6LoggerClass::NotIdentified, 0, "unknown", false, 3},
    };
    for (const Case& c : cases) {
        facade.SetLoggerClass(c.loggerClass);
        EXPECT_EQ(facade.GetTimeZoneOffsetSamplesRead(), c.offset) << int(c.loggerClass);
        EXPECT_EQ(facade.GetTimeZoneNameSamplesRead(), c.zone) << int(c.loggerClass);
        EXPECT_EQ(facade.GetStartDelayAvailable(), c.startDelayAvailable) << int(c.loggerClass);
        EXPECT_EQ(facade.GetDesignatedUseMode(), c.designatedUseMode) << int(c.loggerClass);
        facade.SetLoggerResultOK();
        facade.ReadKernelInformation(); // no port open: a family engine fails, no class does nothing
        if (c.loggerClass == KV6LoggerClass::NotIdentified)
            EXPECT_EQ(facade.LastResultCode(), KV6Result::UnknownError);
        else
            EXPECT_NE(facade.LastResultCode(), KV6Result::OK) << int(c.loggerClass);
    }
    // The loop ended on NotIdentified, yet Orvo is still preferred: setting "no class" does not
    // replace the preferred class.
    EXPECT_EQ(facade.GetPreferredLoggerClass(), KV6LoggerClass::Orvo)
        << "a class set by hand becomes the preferred one";
}

// The facade and every family's engine read one clock: set once through the services, or again
// later, every engine follows; an empty hook leaves it as it is.
TEST(LoggerInterfaceServices, TheClockGivenIsEveryEnginesClock)
{
    TLoggerInterfaceServices held = DefaultLoggerInterfaceServices();
    held.nowUTC = [] { return EncodeDateTime(2024, 5, 6, 7, 8, 9, 0); };
    TKV6LoggerInterface facade(held);
    // Reads the three engines' clocks anew at each call, so the same lambda serves before and
    // after a change of services.
    const auto every = [&facade] {
        return std::vector<TDateTime>{facade.JovEngine().Now(), facade.PavoEngine().Engine().UTCNow(),
                                      facade.OrvoEngine().Engine().UTCNow()};
    };
    EXPECT_EQ(every(), std::vector<TDateTime>(3, EncodeDateTime(2024, 5, 6, 7, 8, 9, 0)));

    // Only nowUTC is filled in here; the facade must pass it on to engines that already exist.
    TLoggerInterfaceServices later;
    later.nowUTC = [] { return EncodeDateTime(2025, 1, 2, 3, 4, 5, 0); };
    facade.SetServices(later);
    EXPECT_EQ(every(), std::vector<TDateTime>(3, EncodeDateTime(2025, 1, 2, 3, 4, 5, 0)));
    // With every hook empty the 2025 clock stays; it falls back neither to the 2024 one nor to the
    // system's.
    facade.SetServices({});
    EXPECT_EQ(every(), std::vector<TDateTime>(3, EncodeDateTime(2025, 1, 2, 3, 4, 5, 0)));
}

// Starts from the default services and pins the hooks a copy reads, each to a different value, so
// that two swapped fields would show. The offset of 2.0 / 24 is two hours ahead of UTC.
TLoggerInterfaceServices FixedServices()
{
    TLoggerInterfaceServices s = DefaultLoggerInterfaceServices();
    s.nowUTC = [] { return EncodeDateTime(2024, 5, 6, 7, 8, 9, 0); };
    s.utcOffsetDays = [] { return 2.0 / 24; };
    s.timezoneName = [] { return QStringLiteral("W. Europe Daylight Time"); };
    s.userName = [] { return QStringLiteral("alice"); };
    s.computerName = [] { return QStringLiteral("bench-7"); };
    s.workgroup = [] { return QStringLiteral("LAB"); };
    s.organization = [] { return QStringLiteral("Example Ltd"); };
    return s;
}

// The fields set first fall into two groups: source, colour, scale and comments must survive the
// copy, while the dump, the samples and the limit of channel 2 are stale logger data that it must
// replace.
TEST(LoggerInterfaceCopy, NoLoggerFillsTheDefaultsAndLeavesSourceCommentsAndViewAlone)
{
    TKV6LoggerInterface facade(FixedServices());
    TKV6LoggerDataSet d;
    d.DataSource = KV6DataSetSource::Logger;
    d.Colour = 7;
    d.GraphPixelsPerDay = 12.5;
    d.Comments.push_back({});
    d.MetaDataDump = QStringLiteral("old dump");
    d.Channel(2).Samples = {1, 2, 3};
    d.Channel(2).UpperLimit = 44;

    ASSERT_TRUE(facade.CopyLoggerInformationToDataSet(QStringLiteral("test"), d));
    EXPECT_EQ(d.DataSource, KV6DataSetSource::Logger);
    EXPECT_EQ(d.Colour, 7);
    EXPECT_EQ(d.GraphPixelsPerDay, 12.5);
    EXPECT_EQ(d.Comments.size(), 1u);
    EXPECT_EQ(d.MetaDataDump, "");
    EXPECT_EQ(d.FileFormatRevision, 10);
    EXPECT_EQ(d.OriginalFileFormatRevision, 10);
    // Compares the two versions with each other, not with a fixed text, so a new program version
    // does not break the test.
    EXPECT_EQ(d.SoftwareVersionCreated, d.SoftwareVersionSaved);
    EXPECT_EQ(d.FirmwareVersion, GetProgramVersion());
    EXPECT_EQ(d.UserName, "alice");
    EXPECT_EQ(d.Computer, "bench-7");
    EXPECT_EQ(d.Workgroup, "LAB");
    EXPECT_EQ(d.Organization, "Example Ltd");
    EXPECT_EQ(d.UTCDateTimeFileCreated, EncodeDateTime(2024, 5, 6, 7, 8, 9, 0));
    EXPECT_EQ(d.TimezoneNameFileLastSaved, "W. Europe Daylight Time");
    EXPECT_EQ(d.SerialNumber, 9999999);
    EXPECT_EQ(d.FormattedSerialNumber, "unknown");
    EXPECT_EQ(d.LoggerType, 10);
    EXPECT_EQ(d.SamplePeriod, 1.0 / 1440);
    EXPECT_EQ(d.OwnerName, "        ");
    EXPECT_TRUE(d.FactoryConfigOK);
    // Channels count from 1. Channel 2 matters most here, since its three old samples have to be
    // gone.
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        EXPECT_EQ(d.Channel(ch).TemperatureSensor, 13) << ch;
        EXPECT_EQ(d.Channel(ch).HumiditySensor, 4) << ch;
        EXPECT_TRUE(d.Channel(ch).Samples.empty()) << ch;
        EXPECT_EQ(d.Channel(ch).DisplayUpperLimit, d.Channel(ch).UpperLimit) << ch;
    }
}

// The copy is all or nothing: a hook that throws halfway must not leave a mix of old and new
// fields.
TEST(LoggerInterfaceCopy, AFailingFieldIsReportedAndLeavesTheDataSetAsItWas)
{
    TLoggerInterfaceServices services = FixedServices();
    // The return type has to be written out: a lambda that only throws would be deduced as void
    // and would not fit a hook that returns a QString.
    services.computerName = []() -> QString { throw std::runtime_error("host name lookup failed"); };
    TKV6LoggerInterface facade(services);
    TKV6LoggerDataSet d;
    // These values differ from what a copy would bring, such as 9999999, "unknown" and "alice", so
    // even one field that got through would break the comparison with the snapshot.
    d.FormattedSerialNumber = QStringLiteral("R0001111");
    d.SerialNumber = 1111;
    d.UserName = QStringLiteral("bob");
    d.Channel(1).Samples = {4.5, 4.6};
    const TKV6LoggerDataSet before = d;
    facade.SetLoggerResultOK();

    EXPECT_FALSE(facade.CopyLoggerInformationToDataSet(QStringLiteral("ReadLoggerDataIntoChild"), d));
    EXPECT_TRUE(d == before) << "no field of the failed copy may reach the data set";
    // The exception does not reach the caller. It becomes a false return, a result code that also
    // counts as the last error, and a text that starts with the caller's name and carries the
    // exception's message.
    EXPECT_EQ(facade.LastResultCode(), KV6Result::Exception);
    EXPECT_EQ(facade.LastErrorCode(), KV6Result::Exception);
    EXPECT_TRUE(facade.LastResultText().contains(QStringLiteral("host name lookup failed")));
    EXPECT_TRUE(facade.LastResultText().startsWith(
        QStringLiteral("ReadLoggerDataIntoChild/CopyLoggerInformationToDataSet")));
}

} // namespace
} // namespace kvw::test
