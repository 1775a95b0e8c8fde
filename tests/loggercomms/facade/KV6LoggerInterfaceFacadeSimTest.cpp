// The facade on the real serial link, over a pseudo-terminal, against the simulated Jov logger.

#include "DebugLines.h"
#include "foundation/DateTimeValue.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggercomms/jov/SENSLIB2.h"
#include "loggermodel/StatisticsLibrary2.h"
#include "loggermodel/StoredSamplePrecision.h"
#include "loggersim/JovSimFirmware.h"
#include "platform/ComPortMapping.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace kvw::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The fixed moment the facade's clocks start from. TDateTime counts days, so tests add hours as n
// / 24 and seconds as n / 86400.
const TDateTime kNow = EncodeDateTime(2024, 5, 6, 7, 8, 9, 0);

// Joins a facade to a simulated Jov logger through a port map entry and a pseudo-terminal. Two
// clocks run side by side: Now() gives milliseconds to the simulator and the link, while utcNow
// dates what the facade reads and stands still until a test moves it. Attach has to run before the
// other helpers, because it creates both the simulator and the facade.
class FacadeSimTest : public ::testing::Test
{
protected:
    // FacadeLines has this number written into the log prefix it looks for, so the two must change
    // together.
    static constexpr std::uint16_t kCOMNumber = 78;

    // Real elapsed time plus a shift. The simulator and the facade's link services both get this
    // function, so the two ends of the line measure their timeouts on one clock.
    std::int64_t Now() const { return sim::SteadyMs() + shiftMs.load(); }

    // The other families' probes are commands the Jov sees cut short: a test that sends them
    // passes the logger's own drop time as commandResetMs.
    void Attach(const sim::TJovSimIdentity& identity = {}, sim::TJovSimConfig config = {},
                std::int64_t commandResetMs = sim::kPatientCommandResetMs)
    {
        SelectSensorTableColumn(2);
        // The argument replaces whatever drop time the caller's config held, so a test that needs
        // another value must pass it as the third argument and not set it in config.
        config.partialCommandResetMs = commandResetMs;
        simulator = std::make_unique<sim::TJovLoggerSimulator>(config, [this] { return Now(); });
        ASSERT_TRUE(simulator->Start());
        // The facade opens a port by COM number, so the number has to lead to the simulator's
        // device before OpenPort below. The path is asked for only once the simulator has started.
        GlobalComPortMap().Assign(kCOMNumber, simulator->DevicePath());
        Firmware([&](sim::TJovSimFirmware& f) { sim::JovSimProgramIdentity(f, identity); });

        TLoggerInterfaceServices services = DefaultLoggerInterfaceServices();
        // Local time is kept two hours ahead of UTC, so a date taken from the wrong one of the two
        // clocks is off by two hours and fails an exact comparison.
        services.localNow = [this] { return utcNow + 2.0 / 24; };
        services.nowUTC = [this] { return utcNow; };
        services.computerName = [] { return QStringLiteral("bench-7"); };
        facade = std::make_unique<TKV6LoggerInterface>(
            services, TJovLinkServices{[this] { return Now(); }, [] { return std::uint16_t(0x1234); }});
        // Replaces the settle delay with one that returns at once, so that the tests spend no time
        // in it. It is set before the port is opened.
        facade->SetSettleDelay([](std::uint32_t) {});
        facade->OpenPort(kCOMNumber);
        ASSERT_EQ(facade->LastResultCode(), 0);
        ASSERT_TRUE(facade->LoggerInterfaceIsOpen());
    }

    // Runs the full identification and insists on a Jov3a, which is what the default simulator
    // config gives. A test that attaches another model has to identify and check for itself.
    void Identify()
    {
        facade->IDLoggerClassTypeVersionSerialNumberLocked();
        ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
        ASSERT_EQ(facade->GetLoggerClass(), KV6LoggerClass::Jov3a);
    }

    // Closes the facade while the simulator still runs, then stops the simulator, then empties the
    // port map, which is global and would otherwise carry the device path into the next test.
    // Either pointer is null if Attach stopped at a failed assertion before creating it.
    void TearDown() override
    {
        if (facade)
            facade->CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        if (simulator)
            simulator->Stop();
        GlobalComPortMap().Load({});
    }

    void Firmware(const std::function<void(sim::TJovSimFirmware&)>& action) { simulator->With(action); }
    // Waits until the simulator has handled its input before taking the bytes, so bytes still on
    // their way are counted and an empty result really means that nothing was sent. Tests clear
    // the wire log first to see one operation's bytes alone.
    Bytes FromComputer() const
    {
        simulator->Pump().WaitForInputHandled();
        return simulator->Pump().BytesFromComputer();
    }

    std::atomic<std::int64_t> shiftMs{0};
    // The service lambdas read this member through the fixture at the moment they are called, so a
    // change made after Attach shows at the facade's next look at its clock.
    TDateTime utcNow = kNow;
    // Members are destroyed in reverse order, so the facade goes before the simulator, and the two
    // clock members above outlive both objects whose callbacks read them.
    std::unique_ptr<sim::TJovLoggerSimulator> simulator;
    std::unique_ptr<TKV6LoggerInterface> facade;
};

// Picks the facade's own log lines for COM78 that contain the given text, and cuts off the prefix
// "LI  (COM78): ", which is 13 characters with its two spaces after LI. Changing the prefix means
// changing the 13 as well.
QStringList FacadeLines(const DebugLines& log, const QString& containing)
{
    QStringList lines;
    for (const QString& line : log.Messages())
        if (line.startsWith(QStringLiteral("LI  (COM78): ")) && line.contains(containing))
            lines << line.mid(13);
    return lines;
}

TEST_F(FacadeSimTest, FastDetectOnAnAnsweringAndOnASilentLine)
{
    Attach();
    DebugLines log;
    facade->SetDebugOptions({{1, 0, 1, 0}, 0});

    // Drops what opening the port may have put on the wire, so that the comparison below sees the
    // bytes of FastDetect alone: a single null is enough when the logger answers it.
    simulator->Pump().ClearWireLog();
    EXPECT_TRUE(facade->FastDetect());
    EXPECT_EQ(facade->LastResultCode(), 0);
    EXPECT_EQ(FromComputer(), (Bytes{0x00}));
    ASSERT_EQ(FacadeLines(log, QStringLiteral("Attempt 1: (Return char from null: 55h after ")).size(), 1);

    Firmware([](sim::TJovSimFirmware& f) { f.SetSilent(true); });
    simulator->Pump().ClearWireLog();
    const std::int64_t start = sim::SteadyMs();
    EXPECT_FALSE(facade->FastDetect());
    // Comes to 4 * 152 + 100 = 708 ms. Two attempts each send a null and a carriage return and
    // wait after both. Only a lower bound is checked, since a busy machine can take longer, and
    // the time comes from the steady clock itself, not from the shiftable Now().
    EXPECT_GE(sim::SteadyMs() - start, 4 * 152 + 100) << "four waits of 3 characters + 150 ms, and the pause";
    EXPECT_EQ(FromComputer(), (Bytes{0x00, 0x0D, 0x00, 0x0D}));
    EXPECT_EQ(facade->LastResultCode(), KV6Result::NoResponse);
    EXPECT_EQ(facade->LastResultText(), "(FastDetect) Attempt 2: Second character timeout after 152 mS)");
    EXPECT_EQ(facade->GetLastErrorCodeText(), "No response");
    EXPECT_EQ(FacadeLines(log, QStringLiteral("(FastDetect) Attempt 1 had no response after ")).size(), 1);
    EXPECT_EQ(
        FacadeLines(log, QStringLiteral("(FastDetect) Max attempts (2) reached.  Returning false")).size(),
        1);

    // An open port is left as it is: no new rate, no new lines.
    facade->Port().SetSerialBaudrateDefaultLines(kBaudIndex2400);
    facade->OpenPort(kCOMNumber);
    EXPECT_EQ(facade->LastResultCode(), 0);
    EXPECT_EQ(facade->Port().GetBaudIndex(), kBaudIndex2400);
}

// Sets a preferred family, identifies, and reads the order of the tries from the debug log. The
// cases show the rule: the preferred family goes first, the others follow in the order Orvo, Pavo,
// Jov3a, Jov1-Jov3, and the preferred one gets a second try if none answered. All cases share one
// facade, so the engines' detection counts add up over them.
TEST_F(FacadeSimTest, IdentificationStartsWithTheFamilyFoundLast)
{
    Attach({}, {}, sim::TJovSimFirmware::kPartialCommandResetMs);
    struct Case
    {
        TKV6LoggerClass preferred;
        bool silent;
        QStringList tries;
        TKV6LoggerClass found;
        TKV6LoggerClass preferredAfter;
        TKV6InterfaceResult code;
    };
    const std::vector<Case> cases = {
        {3, false, {"Pavo", "Orvo", "Jov3a"}, 2, 2, 0},
        {1, false, {"Jov1-Jov3", "Orvo", "Pavo", "Jov3a"}, 2, 2, 0},
        {2, false, {"Jov3a"}, 2, 2, 0},
        // Nothing answers: five tries, the preferred family twice; the class is that of the last try.
        {5, true, {"Orvo", "Pavo", "Jov3a", "Jov1-Jov3", "Orvo"}, 0, 5, KV6Result::NoResponse},
        {2, true, {"Jov3a", "Orvo", "Pavo", "Jov1-Jov3", "Jov3a"}, 0, 2, KV6Result::NoResponse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "preferred " << int(c.preferred) << (c.silent ? " silent" : ""));
        Firmware([&](sim::TJovSimFirmware& f) { f.SetSilent(c.silent); });
        DebugLines log;
        facade->SetDebugOptions({{0, 0, 1, 0}, 0});
        facade->SetPreferredLoggerClass(c.preferred);
        facade->IdentifyLoggerClass();
        QStringList tries;
        // With the prefix gone a line reads "(IdentifyLoggerClass) Trying Jov3a". Split at spaces,
        // section 2 onwards is the family name.
        for (const QString& line : FacadeLines(log, QStringLiteral("(IdentifyLoggerClass) Trying ")))
            tries << line.section(u' ', 2);
        EXPECT_EQ(tries, c.tries);
        EXPECT_EQ(facade->GetLoggerClass(), c.found);
        // A find makes the found family the preferred one, as in the first case, where 3 becomes
        // 2. A failure leaves the preference alone, as in the fourth, where it stays 5.
        EXPECT_EQ(facade->GetPreferredLoggerClass(), c.preferredAfter);
        EXPECT_EQ(facade->LastResultCode(), c.code);
        // The statistics belong to the engine of the class found, so there are none to point at
        // when the class is 0.
        EXPECT_EQ(facade->CommandStats() != nullptr, c.found == 2);
    }
    // Summed over the cases in order, Orvo is tried 1 + 1 + 0 + 2 + 1 = 5 times, the 2 being its
    // first and last try when it is preferred and nothing answers. Pavo comes to 1 + 1 + 0 + 1 + 1
    // = 4. Adding or removing a case changes both sums.
    EXPECT_EQ(facade->OrvoEngine().DetectionCalls(), 5);
    EXPECT_EQ(facade->PavoEngine().DetectionCalls(), 4);

    // The full identification reads type, variant, grade, version, serial number and flags.
    Firmware([](sim::TJovSimFirmware& f) { f.SetSilent(false); });
    facade->IDLoggerClassTypeVersionSerialNumberLocked();
    ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    EXPECT_EQ(facade->GetSerialNumberText(), "R0004660");
    EXPECT_EQ(facade->CurrentFirmwareVersion(), facade->JovEngine().GetFirmwareVersion());
    EXPECT_NE(facade->CurrentFirmwareVersion(), TVersionNumber{});
    ASSERT_NE(facade->CommandStats(), nullptr);
    EXPECT_EQ(facade->CommandStats()->back().Name, "Totals");
    EXPECT_GT(facade->CommandStats()->back().Counter(1), 0u);
    facade->ClearCommandStats();
    // Clearing sets the counters to zero but keeps the list, so its last entry, the totals, can
    // still be read.
    EXPECT_EQ(facade->CommandStats()->back().Counter(1), 0u);

    facade->ReawakenLogger();
    EXPECT_EQ(facade->LastResultCode(), 0);
    EXPECT_EQ(facade->GetLoggerClass(), KV6LoggerClass::Jov3a);
}

TEST_F(FacadeSimTest, AJov3At2400BaudIsFoundAfterTheFamiliesAt19200)
{
    sim::TJovSimConfig config;
    config.model = sim::TJovSimModel::Jov3;
    // The version is given twice, to the simulator's config here and to the programmed identity
    // below, and the two are kept equal.
    config.version = 213;
    sim::TJovSimIdentity identity;
    identity.version = 213;
    Attach(identity, config, sim::TJovSimFirmware::kPartialCommandResetMs);
    facade->IDLoggerClassTypeVersionSerialNumber();
    ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    EXPECT_EQ(facade->GetLoggerClass(), KV6LoggerClass::Jov1Jov3);
    EXPECT_EQ(facade->GetPreferredLoggerClass(), KV6LoggerClass::Jov1Jov3);
    // The port stays at the rate the logger answered at, so that the commands after identification
    // reach it too.
    EXPECT_EQ(facade->Port().GetBaudIndex(), kBaudIndex2400);
    EXPECT_EQ(facade->GetSerialNumberText(), "R0004660");
}

// What Recorder's callback counts during a read. A total of -1 means that the callback was never
// called, so comparing done with total afterwards also proves that progress was reported. An
// abortAfterBlock of 0 lets the read run to its end.
struct TProgress
{
    int starts = 0;
    int blocks = 0;
    int done = 0;
    int total = -1;
    int abortAfterBlock = 0;
};

// The lambda captures nothing and keeps its counts in the TProgress passed as argument, which it
// uses without a null check. Passing nullptr therefore works only where the read is refused before
// it reports progress. Phase 2 counts as a start, other phases as blocks.
TLoggerReadProgressProc Recorder()
{
    return [](void* argument, int phase, int done, int total, bool& abort) {
        auto* p = static_cast<TProgress*>(argument);
        p->done = done;
        p->total = total;
        if (phase == 2) {
            ++p->starts;
            return;
        }
        ++p->blocks;
        // The flag is only ever set here, never cleared. With abortAfterBlock at 1 the first block
        // asks for the abort, and a block count still at 1 afterwards shows that the read stopped
        // there.
        if (p->abortAfterBlock != 0 && p->blocks >= p->abortAfterBlock)
            abort = true;
    };
}

// A sine around centre that starts exactly at centre and repeats about every 56.5 samples (2 * pi
// * 9). Wave(400, 4.0, 3.0) thus runs between 1 and 7 for about seven cycles, which gives the
// statistics a known spread. An n of 0 gives an empty list.
std::vector<double> Wave(int n, double centre, double swing)
{
    std::vector<double> values;
    for (int k = 0; k < n; ++k)
        values.push_back(centre + swing * std::sin(k / 9.0));
    return values;
}

// Records a trip in the simulated logger, reads it through the facade and copies it into a data
// set already filled with other values. The copy is then checked three ways: against the engine's
// own getters, against the markers recorded, and by statistics over the samples read and the
// samples recorded.
TEST_F(FacadeSimTest, TripReadIntoADataSetGivesTheStatisticsOfTheRecordedValues)
{
    sim::TJovSimIdentity identity;
    identity.sensorConfiguration = 1;
    Attach(identity);
    sim::TJovSimTrip trip;
    trip.loggingMode = 3;
    trip.temperatures = Wave(400, 4.0, 3.0);
    trip.humidities = Wave(400, 60.0, 20.0);
    // Sample 50 appears twice on purpose: a sample can carry more than one marker, and the markers
    // are later compared as pairs of sample and count.
    trip.markersBefore = {50, 50, 210};
    trip.loggerMode = 3; // stopped
    sim::TJovSimRecorded recorded;
    Firmware([&](sim::TJovSimFirmware& f) { recorded = sim::JovSimRecordTrip(f, trip); });

    Identify();
    facade->ReadKernelInformation();
    ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    ASSERT_EQ(facade->GetLoggerMode(), KV6LoggerMode::Stopped);

    // The aborted read comes first, so the full read after it also shows that an abort leaves the
    // facade able to read the whole trip from the start.
    TProgress aborted;
    aborted.abortAfterBlock = 1;
    facade->ReadLoggerSamplesNoDump(Recorder(), &aborted);
    EXPECT_EQ(facade->LastResultCode(), KV6Result::Aborted);
    EXPECT_EQ(aborted.blocks, 1);

    TProgress progress;
    facade->ReadLoggerSamplesNoDump(Recorder(), &progress);
    ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    EXPECT_EQ(progress.starts, 2);
    EXPECT_GT(progress.blocks, 1);
    EXPECT_EQ(progress.done, progress.total);

    // A data set that held another logger's trip.
    TKV6LoggerDataSet d;
    d.SerialNumber = 1111;
    d.FormattedSerialNumber = QStringLiteral("R0001111");
    // Puts leftovers in all channels, including those this logger does not have, so that a copy
    // which only overwrites the channels in use is caught.
    for (int ch = 1; ch <= kChannelCount; ++ch)
        d.Channel(ch).Samples = {99.0, 98.0};
    d.Markers = {{1, 1}};
    d.DataSource = KV6DataSetSource::Logger;
    ASSERT_TRUE(facade->CopyLoggerInformationToDataSet(QStringLiteral("test"), d));

    const TKV6Jov1Jov3LoggerInterface& jov = facade->JovEngine();
    EXPECT_EQ(d.DataSource, KV6DataSetSource::Logger);
    EXPECT_EQ(d.LoggerClass, KV6LoggerClass::Jov3a);
    EXPECT_EQ(d.FormattedSerialNumber, "R0004660");
    EXPECT_EQ(std::uint32_t(d.SerialNumber), jov.GetSerialNumber());
    EXPECT_EQ(d.FirmwareVersion, jov.GetFirmwareVersion());
    EXPECT_EQ(d.FirmwareBuildNumber, DateTimeToQuarterHours2010(jov.GetUTCDateOfBuild()));
    EXPECT_EQ(d.LoggerDescription, jov.GetLoggerTypeDescription());
    EXPECT_EQ(d.LoggerType, 1);
    EXPECT_EQ(d.LoggerMode, KV6LoggerMode::Stopped);
    EXPECT_EQ(d.LoggingMode, 3);
    EXPECT_EQ(d.SamplesLogged, jov.GetSamplesLogged());
    EXPECT_EQ(d.AllSamplesLogged, jov.GetAllSamplesLogged());
    EXPECT_EQ(d.SamplePeriod, jov.GetSamplePeriod());
    EXPECT_EQ(d.LDSDateOfFirstSample, jov.GetLDSDateOfFirstSample());
    EXPECT_EQ(d.LDSDateOfLastSample, jov.GetLDSDateOfLastSample());
    // The clock stands still in this test, so the date is exact. It is the UTC moment and not the
    // local one, which would be two hours later.
    EXPECT_EQ(d.LDSDateTimeSamplesRead, kNow);
    EXPECT_EQ(d.OwnerName, jov.GetOwner());
    EXPECT_EQ(d.UserData, jov.GetUserData());
    TJovImageBlock copied{}, held{};
    UnpackJov1Jov3ImagesFromText(d.MetaData, copied);
    UnpackJov1Jov3ImagesFromText(jov.GetMetaData(), held);
    EXPECT_EQ(copied, held);
    // Both blocks start as zeros, so two texts that unpacked to nothing would compare equal above.
    // Byte 33 holds the logger's mode, 3 for the stopped trip recorded here, and rules that out.
    EXPECT_EQ(copied[33], 3) << "the image block holds the kernel read";
    EXPECT_FALSE(d.MetaDataDump.isEmpty());
    QString dumpOfText;
    FormatJov1Jov3ImagesHexDump(copied, dumpOfText);
    EXPECT_EQ(d.MetaDataDump, dumpOfText) << "the dump shows what the text holds";
    EXPECT_EQ(d.Computer, "bench-7");
    EXPECT_EQ(d.FileFormatRevision, 10);
    EXPECT_TRUE(d.FactoryConfigOK);

    // Each copied value against the Jov engine's own reading of its images.
    struct Field
    {
        const char* name;
        double copied;
        double engine;
    };
    // Flags, enumerations and 32-bit counts fit a double exactly, so one table can compare them
    // all with plain equality. Dates and measured values must match to the last bit too, since the
    // copy has nothing to recalculate.
    const std::vector<Field> fields = {
        {"BatteryType", double(d.BatteryType), double(jov.GetBatteryType())},
        {"BatteryCapacityAH", d.BatteryCapacityAH, jov.GetBatteryCapacityAH()},
        {"BatteryRemainingAvailable", double(d.BatteryRemainingAvailable),
         double(jov.GetBatteryRemainingAvailable())},
        {"BatteryRemainingAH", d.BatteryRemainingAH, jov.GetBatteryRemainingAH()},
        {"BatteryRemainingPercent", d.BatteryRemainingPercent, jov.GetBatteryRemainingPercent()},
        {"UTCDateOfBuild", d.UTCDateOfBuild, jov.GetUTCDateOfBuild()},
        {"LDSDateOfActivation", d.LDSDateOfActivation, jov.GetLDSDateOfActivation()},
        {"FactoryResetNeeded", double(d.FactoryResetNeeded), double(jov.GetDesignatedUseMode())},
        {"LoggedSamplesRecoverable", double(d.LoggedSamplesRecoverable),
         double(jov.LoggerHoldsRecordedData())},
        {"MemorySize", double(d.MemorySize), double(jov.GetMemorySize())},
        {"LoggerCapacity", double(d.LoggerCapacity), double(jov.GetLoggerCapacity())},
        {"SampleCapacity", double(d.SampleCapacity), double(jov.GetSampleCapacity())},
        {"TotalSamples", double(d.TotalSamples), double(jov.GetTotalSamples())},
        {"TotalTrips", double(d.TotalTrips), double(jov.GetTotalTrips())},
        {"Full", double(d.Full), double(jov.GetFull())},
        {"Overwriting", double(d.Overwriting), double(jov.GetOverwriting())},
        {"TimeZoneOffsetSamplesRead", d.TimeZoneOffsetSamplesRead, jov.GetTimeZoneOffsetSamplesRead()},
        {"TimeZoneOffsetStarted", d.TimeZoneOffsetStarted, jov.GetTimeZoneOffsetStarted()},
        {"LDSDateStarted", d.LDSDateStarted, jov.GetLDSDateStarted()},
        {"LDSDateOfInitialSample", d.LDSDateOfInitialSample, jov.GetLDSDateOfInitialSample()},
        {"TSN", double(d.TSN), double(std::uint32_t(jov.GetTSN()))},
        {"RecalExpiryEnable", double(d.RecalExpiryEnable), double(jov.GetRecalExpiryEnable())},
        {"RecalExpirySupported", double(d.RecalExpirySupported), double(jov.RecalExpirySupported())},
        {"GracePeriod", d.GracePeriod, double(jov.GetGracePeriod())},
        {"RecalExpiryPeriod", d.RecalExpiryPeriod, double(jov.GetRecalExpiryPeriod())},
        {"DisplayedRecalExpiryUTCDate", d.DisplayedRecalExpiryUTCDate, jov.GetRecalExpiryDate()},
        {"ProgrammedRecalExpiryUTCDate", d.ProgrammedRecalExpiryUTCDate,
         jov.GetProgrammedRecalExpiryUTCDate()},
        {"ManufactureUTCDate", d.ManufactureUTCDate, jov.GetManufactureUTCDate()},
        {"RecalExpiryStatus", double(d.RecalExpiryStatus), double(jov.GetRecalExpiryStatus())},
        {"RefurbishCount", double(d.RefurbishCount), double(jov.GetRefurbishCount())},
        {"CaseAppearance", double(d.CaseAppearance), double(jov.GetCaseAppearance())},
        {"Locked", double(d.Locked), double(jov.GetLoggerLocked())},
        {"TimeTillNextSample", d.TimeTillNextSample, jov.GetTimeTillNextSample()},
        {"StartDelay", d.StartDelay, jov.GetStartDelay()},
        {"StartDelayRemaining", d.StartDelayRemaining, jov.GetStartDelayRemaining()},
        {"StartDelayAvailable", double(d.StartDelayAvailable), double(jov.GetStartDelayAvailable())},
        {"LoopOverwrite", double(d.LoopOverwrite), double(jov.GetLoopOverwrite())},
        {"StartWithButton", double(d.StartWithButton), double(jov.GetStartWithButton())},
        {"StopWithButton", double(d.StopWithButton), double(jov.GetStopWithButton())},
        {"MarkWithButton", double(d.MarkWithButton), double(jov.GetMarkWithButton())},
        {"StartOnDateTimeAvailable", double(d.StartOnDateTimeAvailable),
         double(jov.GetStartOnDateTimeAvailable())},
        {"StartOnDateTimeEnable", double(d.StartOnDateTimeEnable), double(jov.GetStartOnDateTimeEnable())},
        {"StartOnUTCDateTime", d.StartOnUTCDateTime, jov.GetStartOnUTCDateTime()},
        {"Resolution", d.Resolution, jov.GetResolution()},
        {"Channel(1).TemperatureSensor", double(d.Channel(1).TemperatureSensor),
         double(jov.GetTemperatureSensor(1))},
        {"Channel(2).HumiditySensor", double(d.Channel(2).HumiditySensor), double(jov.GetHumiditySensor(2))},
        {"Channel(1).SensorLocation", double(d.Channel(1).SensorLocation), double(jov.GetSensorLocation(1))},
        {"Channel(1).LowerLimit", d.Channel(1).LowerLimit, jov.GetLowerLimit(1)},
        {"Channel(2).UpperLimit", d.Channel(2).UpperLimit, jov.GetUpperLimit(2)},
        {"Channel(1).AlarmDelay", double(d.Channel(1).AlarmDelay), double(jov.GetAlarmDelay(1))},
        {"Channel(1).SREEnable", double(d.Channel(1).SREEnable), double(jov.GetSREEnable(1))},
        {"Channel(1).SafeRangeStatus", double(d.Channel(1).SafeRangeStatus),
         double(jov.GetSafeRangeStatus(1))},
        {"Channel(1).UpperLimitExceeded", double(d.Channel(1).UpperLimitExceeded),
         double(jov.GetUpperLimitExceeded(1))},
        {"Channel(2).MaxLoggedValue", d.Channel(2).MaxLoggedValue, jov.GetMaxLoggedValue(2)},
        {"Channel(1).MinLoggedValue", d.Channel(1).MinLoggedValue, jov.GetMinLoggedValue(1)},
        {"Channel(1).Resolution", d.Channel(1).Resolution, jov.GetChannelResolution(1)},
        {"Channel(1).InternalError", double(d.Channel(1).InternalError), double(jov.GetInternalError(1))},
    };
    for (const Field& f : fields)
        EXPECT_EQ(f.copied, f.engine) << f.name;
    TKV6CalibrationPoints points;
    jov.GetCalibrationPoints(1, points);
    EXPECT_EQ(d.Channel(1).CalibrationPoints, points);
    for (int ch = 1; ch <= 2; ++ch) {
        EXPECT_EQ(d.Channel(ch).UpperLimit, jov.GetUpperLimit(ch)) << ch;
        EXPECT_EQ(d.Channel(ch).DisplayUpperLimit, d.Channel(ch).UpperLimit) << ch;
        EXPECT_EQ(d.Channel(ch).DisplayLowerLimit, d.Channel(ch).LowerLimit) << ch;
        EXPECT_EQ(d.Channel(ch).LoggedParameter, jov.GetLoggedParameter(ch)) << ch;
        // Held at the data file's precision, so that the trip read and its saved file agree.
        TDynamicArrayOfDouble held = jov.GetSamples(ch);
        HoldAtStoredSamplePrecision(held);
        EXPECT_EQ(d.Channel(ch).Samples, held) << ch;
        // Rounding to steps of 0.001 moves a value by at most 0.0005, for example 4.1234 to 4.123,
        // and the 1e-9 allows for floating-point error. This keeps the comparison above from
        // passing on values that the rounding had changed further.
        for (std::size_t i = 0; i < held.size(); ++i)
            ASSERT_NEAR(held[i], jov.GetSamples(ch)[i], 0.0005 + 1e-9) << ch << " sample " << i;
    }
    for (int ch = 3; ch <= kChannelCount; ++ch)
        EXPECT_TRUE(d.Channel(ch).Samples.empty()) << "nothing of the earlier trip stays, channel " << ch;

    TMarkerList markers;
    for (const auto& [sample, count] : recorded.markers)
        markers.push_back({sample, count});
    EXPECT_EQ(d.Markers, markers);

    // The general statistics of the data set equal those of what the logger recorded. The markers
    // fill memory too, but they are no sample more than the logger timed: none is dropped.
    ASSERT_FALSE(jov.FirstSampleRuleApplies());
    const std::vector<std::pair<int, const std::vector<double>*>> channels = {{1, &recorded.temperatures},
                                                                              {2, &recorded.humidities}};
    for (const auto& [ch, values] : channels) {
        const TDynamicArrayOfDouble& samples = d.Channel(ch).Samples;
        // Fatal on purpose: the same index range is used for both lists below, so lists of unequal
        // length would be read past the end of the shorter one.
        ASSERT_EQ(samples.size(), values->size()) << ch;
        TStatisticsRecord2 got, want;
        // The range includes its last index, so 400 values give 0 to 399.
        const auto last = static_cast<std::int32_t>(values->size()) - 1;
        CalculateStatisticsRecord(0, last, got, false, true, true, samples, 1e9, -1e9);
        CalculateStatisticsRecord(0, last, want, false, true, true, *values, 1e9, -1e9);
        ASSERT_EQ(got.Status, 0) << ch;
        EXPECT_EQ(got.Count, want.Count) << ch;
        EXPECT_NEAR(got.Mean, want.Mean, 0.01) << ch;
        EXPECT_NEAR(got.Minimum, want.Minimum, 0.01) << ch;
        EXPECT_NEAR(got.Maximum, want.Maximum, 0.01) << ch;
        EXPECT_NEAR(got.StandardDeviation, want.StandardDeviation, 0.01) << ch;
        EXPECT_NEAR(got.RegressionSlope, want.RegressionSlope, 1e-4) << ch;
    }
}

// Puts a mode straight into the engine's copy of the logger's memory, then asks for an operation
// that this mode forbids. The refusal has to come from that copy alone, because not one byte may
// reach the wire.
TEST_F(FacadeSimTest, RefusedOperationsSendNothing)
{
    Attach();
    Identify();
    facade->ReadKernelInformation();
    ASSERT_EQ(facade->LastResultCode(), 0);
    // An earlier result that none of the cases expects, set before the operation so that a refusal
    // which failed to store its own code would show.
    const TKV6InterfaceResult realError = 25;
    struct Case
    {
        const char* operation;
        TKV6LoggerMode mode;
        std::uint8_t variant;
        TKV6InterfaceResult code;
    };
    const std::vector<Case> cases = {
        {"start", KV6LoggerMode::StartDelay, 1, 93},  {"start", KV6LoggerMode::Logging, 1, 94},
        {"start", KV6LoggerMode::Stopped, 1, 95},     {"stop", KV6LoggerMode::StartDelay, 1, 98},
        {"stop", KV6LoggerMode::Stopped, 1, 99},      {"stop", KV6LoggerMode::Ready, 1, 100},
        {"reuse", KV6LoggerMode::StartDelay, 1, 101}, {"reuse", KV6LoggerMode::Ready, 1, 102},
        {"samples", KV6LoggerMode::Ready, 1, 97},     {"samples", KV6LoggerMode::StartDelay, 1, 97},
        {"samples", KV6LoggerMode::Logging, 0, 85}, // not configured and holding no recorded data
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.operation << " in mode " << int(c.mode));
        // The logger's byte is one less than the facade's mode: Stopped is 4 to the facade and 3
        // in the byte.
        facade->JovEngine().Internal()[33] = std::uint8_t(c.mode - 1);
        facade->JovEngine().Internal()[32] = c.variant;
        ASSERT_EQ(facade->GetLoggerMode(), c.mode);
        facade->SetLoggerResult(realError, {});
        simulator->Pump().ClearWireLog();
        // Made a std::string because comparing two char pointers with == would compare addresses,
        // not text.
        const std::string op = c.operation;
        if (op == "start")
            facade->StartLogger(facade->GetSerialNumber());
        else if (op == "stop")
            facade->StopLogger(facade->GetSerialNumber());
        else if (op == "reuse")
            facade->ReuseLogger(facade->GetSerialNumber());
        else
            facade->ReadLoggerSamplesNoDump(Recorder(), nullptr);
        EXPECT_EQ(facade->LastResultCode(), c.code);
        EXPECT_EQ(facade->LastErrorCode(), c.code);
        EXPECT_TRUE(FromComputer().empty());
    }
}

TEST_F(FacadeSimTest, StartStopAndReuseAreCheckedByTheModeReadAfterwards)
{
    Attach();
    Identify();
    struct Step
    {
        const char* operation;
        int loggerMode; // the logger's own mode byte before the status read; -1 as it is
        int lastRead;   // the mode byte the facade's last status read is made to say; -1 as read
        TKV6InterfaceResult code;
        TKV6LoggerMode modeAfter;
    };
    // The steps build on one another: the first reuse starts from the logger that the step before
    // it stopped. In the last two, the facade's copy is made to disagree with the logger. Start is
    // let through because the copy says ready, the logger stays stopped, and the mode read
    // afterwards gives 104; with a true copy it would have been refused with 95.
    const std::vector<Step> steps = {
        {"start", 0, -1, 0, KV6LoggerMode::StartDelay}, // a logger with a start delay counts it down
        {"stop", 2, -1, 0, KV6LoggerMode::Stopped},
        {"reuse", -1, -1, 0, KV6LoggerMode::Ready},
        {"reuse", 2, -1, 0, KV6LoggerMode::Ready}, // re-use of a logging logger is the caller's choice
        // Commands the logger takes but does not carry out.
        {"start", 3, 0, 104, KV6LoggerMode::Stopped},
        {"stop", 0, 2, 105, KV6LoggerMode::Ready},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.operation << " from " << s.loggerMode << "/" << s.lastRead);
        // The logger's byte is set before the status read, which carries it to the facade, and the
        // facade's copy is changed after it. The other way round, the read would overwrite the
        // changed copy.
        if (s.loggerMode >= 0)
            Firmware([&](sim::TJovSimFirmware& f) { f.Internal()[33] = std::uint8_t(s.loggerMode); });
        facade->ReadKernelInformation();
        ASSERT_EQ(facade->LastResultCode(), 0);
        if (s.lastRead >= 0)
            facade->JovEngine().Internal()[33] = std::uint8_t(s.lastRead);
        const std::string op = s.operation;
        if (op == "start")
            facade->StartLogger(facade->GetSerialNumber());
        else if (op == "stop")
            facade->StopLogger(facade->GetSerialNumber());
        else
            facade->ReuseLogger(facade->GetSerialNumber());
        EXPECT_EQ(facade->LastResultCode(), s.code) << facade->LastResultText().toStdString();
        EXPECT_EQ(facade->GetLoggerMode(), s.modeAfter);
        if (s.modeAfter == KV6LoggerMode::StartDelay) {
            EXPECT_EQ(facade->GetStartDelayRemaining(), facade->JovEngine().GetStartDelayRemaining());
        }
    }
}

// Asks for a temperature conversion and follows its states by moving the facade's clock, without
// waiting. The steps share one facade, so the error text kept from one step is what the next one
// starts with.
TEST_F(FacadeSimTest, ConversionStatesAndTheLastError)
{
    Attach();
    Identify();
    facade->ReadKernelInformation();
    facade->RequestConversion(1);
    ASSERT_EQ(facade->LastResultCode(), 0);
    // The request is dated in local time, two hours ahead of utcNow. The sum is the same as in the
    // localNow service, so exact equality holds.
    EXPECT_EQ(facade->ConversionRequestTime(1), kNow + 2.0 / 24);
    struct Step
    {
        double seconds;
        int kind;
        TKV6InterfaceResult code;
        const char* lastError;
    };
    const std::vector<Step> steps = {
        {1, 1, 140, "Conversion in progress"},
        {3, 1, 143, "Conversion in progress"}, // completed replaces no error
        {3, 2, 142, "Conversion unavailable"}, // no humidity on a temperature logger
    };
    for (const Step& s : steps) {
        // Counted from kNow and not from the previous step, so two steps of 3 seconds look at the
        // same moment. Local time follows, since it is derived from utcNow.
        utcNow = kNow + s.seconds / 86400;
        facade->ReadConversionStatus(s.kind);
        EXPECT_EQ(facade->LastResultCode(), s.code) << s.seconds;
        // The second step returns 143 yet keeps the text of the first, because a completed
        // conversion is a state and not an error. The unavailable one in the third step does
        // replace it.
        EXPECT_EQ(facade->GetLastErrorCodeText(), s.lastError) << s.seconds;
    }
    // Kind 1 still gives its value after kind 2 was reported unavailable, so the two kinds do not
    // disturb each other.
    facade->ReadConversionResult(1);
    ASSERT_EQ(facade->LastResultCode(), 0);
    EXPECT_DOUBLE_EQ(facade->GetConversionValue(1), 25.0);
}

} // namespace
} // namespace kvw::test
