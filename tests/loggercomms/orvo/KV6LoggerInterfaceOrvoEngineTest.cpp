#include "orvo/OrvoLinkFixture.h"
#include "support/VirtualLineClock.h"

#include "DebugLines.h"

#include "loggercomms/orvo/KV6LoggerInterfaceOrvoEngine.h"
#include "loggercomms/KV6PassPhraseRoutines.h"
#include "foundation/UTCDateAndTimeUtilities.h"

#include <QFile>
#include <array>
#include <stdexcept>
#include <QTemporaryDir>

namespace kvw::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::TPacketSimFault;
using sim::TPacketSimFaultKind;

class OrvoEngineTest : public PacketLinkTest<TKV6OrvoLoggerEngine> {
protected:
    std::unique_ptr<TKV6OrvoLoggerEngine> MakeEngine() override {
        return std::make_unique<TKV6OrvoLoggerEngine>(
            TOrvoLinkServices{[this] { return clock->NowMs(); }, [this] { return randomByte.load(); }});
    }
    void ConnectLogger(std::uint8_t channelType = 1, int calibrationPoints = 2) {
        Connect();
        Firmware([&](sim::TPacketSimFirmware& f) { PrepareOrvoLogger(f, channelType, calibrationPoints); });
        ASSERT_EQ(engine->CheckForOrvoLoggerClass(), KV6LoggerClass::Orvo);
    }
    void KernelRead() {
        engine->ReadOrvoKernelInformation();
        ASSERT_EQ(engine->Result(), 0) << engine->GetResultText().toStdString();
        ClearCommands();
    }
};

TEST_F(OrvoEngineTest, KernelReadFillsImageAndSensorTable) {
    ConnectLogger();
    KernelRead();
    EXPECT_EQ(engine->ConfigValue(OrvoConfig::SerialNumber, 4), sim::TOrvoSimIdentity{}.serialNumber);
    EXPECT_EQ(engine->RAMByte(0x34), 2);
    const TOrvoSensorTable& table = engine->SensorTable(1);
    ASSERT_TRUE(table.present);
    EXPECT_EQ(table.scaling.offset, kOffset);
    EXPECT_EQ(table.scaling.scale, 1.0);
    EXPECT_EQ(table.scaling.minSaturation, 100);
    EXPECT_EQ(table.scaling.maxSaturation, 60000);
    EXPECT_EQ(table.maxRawValue, std::uint16_t(kOffset + 100));
    const std::vector<std::pair<std::uint32_t, std::int16_t>> points{{28315, -5}, {29315, -10}};
    EXPECT_EQ(table.calibrationPoints, points);
    EXPECT_FALSE(engine->SensorTable(2).present);
}

// The counters are dated by the moment their answer began, whatever the rest of the read takes:
// with five answers after theirs late, the date stays within the time a first answer may take after
// the read began (the one-second time-out), on the clock the test reads too.
TEST_F(OrvoEngineTest, LateAnswersAfterTheCountersDoNotMoveTheirDate) {
    ConnectLogger();
    KernelRead();
    TKV6OrvoLoggerEngine fresh;  // no activation kept from an earlier read
    fresh.SetPort(port.get());
    fresh.Clock().Set([this] { return LineClockUTC(*clock); });  // the time of day moves with the line
    ASSERT_EQ(fresh.CheckForOrvoLoggerClass(), KV6LoggerClass::Orvo);
    // The first answer carries the counters (the RAM's first 64 bytes).
    Faults({{TPacketSimFaultKind::None}, {TPacketSimFaultKind::Late, 70}, {TPacketSimFaultKind::Late, 70},
            {TPacketSimFaultKind::Late, 70}, {TPacketSimFaultKind::Late, 70}, {TPacketSimFaultKind::Late, 70}});
    const TDateTime before = LineClockUTC(*clock);
    fresh.ReadOrvoKernelInformation();
    ASSERT_EQ(fresh.Result(), 0) << fresh.GetResultText().toStdString();
    const TDateTime countersRead = fresh.CountersReadUTC;
    constexpr double kSecond = 1.0 / 86400;
    // Held to the logger's whole-second count: up to one second before the answer began.
    EXPECT_GE(countersRead, before - kSecond);
    EXPECT_LT(countersRead - before, 1.5 * kSecond);
    EXPECT_GT(fresh.KernelReadUTC - countersRead, 3.0 * kSecond) << "the answers after the counters' came late";
}

TEST_F(OrvoEngineTest, KernelReadStopsOnBadChannelOrTooManyPoints) {
    struct Case {
        std::uint8_t type;
        int points;
        TKV6InterfaceResult result;
    };
    for (const Case& c : {Case{3, 2, 134}, Case{1, 12, 123}}) {
        ConnectLogger(c.type, c.points);
        engine->ReadOrvoKernelInformation();
        EXPECT_EQ(engine->Result(), c.result) << engine->GetResultText().toStdString();
        TearDown();
    }
}

TEST_F(OrvoEngineTest, AnExceptionInTheKernelReadIsAnInternalError) {
    ConnectLogger();
    bool fail = false;
    TOrvoLinkServices failing = DefaultOrvoLinkServices();
    failing.nowMs = [this, &fail] {
        if (fail)
            throw std::runtime_error("clock gone");
        return clock->NowMs();
    };
    TKV6OrvoLoggerEngine other(failing);
    other.SetPort(port.get());
    ASSERT_EQ(other.CheckForOrvoLoggerClass(), KV6LoggerClass::Orvo);
    fail = true;
    other.ReadOrvoKernelInformation();
    EXPECT_EQ(other.Result(), KV6Result::InternalError);
    EXPECT_TRUE(other.ResultTextValue().contains(QStringLiteral("clock gone")));
}

TEST_F(OrvoEngineTest, ReadsRecordedTripEndToEnd) {
    ConnectLogger();
    std::vector<std::vector<int>> trip;
    for (int i = 0; i < 700; ++i)  // crosses two ring pages
        trip.push_back({7000 + (i % 50) * 3 - (i % 7) * 40});
    std::vector<std::vector<int>> recorded;
    Firmware([&](sim::TPacketSimFirmware& f) {
        recorded = f.RecordOrvoTrip(trip, {1, 300});
        // The logger counts in its RAM the samples it holds.
        constexpr std::size_t kSamplesLogged = 0x70;
        for (std::size_t i = 0; i < 3; ++i)
            f.Area(1)[kSamplesLogged + i] = std::uint8_t(recorded.size() >> (8 * i));
    });
    KernelRead();
    int pages = 0;
    int examined = 0;
    engine->ReadOrvoLoggedData([&](void*, int phase, int, int, bool&) { pages += phase == 1; }, nullptr, examined);
    ASSERT_EQ(engine->Result(), 0) << engine->GetResultText().toStdString();
    const TDynamicArrayOfDouble& samples = engine->Decoded().samples[1];
    ASSERT_EQ(samples.size(), recorded.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(samples[i], (recorded[i][0] - 5000) / 100.0, 1e-9) << i;
    const TMarkerList markers{{1, 1}, {300, 1}};
    EXPECT_EQ(engine->Decoded().markers, markers);
    EXPECT_EQ(pages, 3);
    EXPECT_GT(examined, 700);
}

// A logging Orvo whose 4 KB ring wrapped took five samples more (the last before them marked)
// after the header that counts and dates its trip was read: the trip read ends at the sample that
// header's fill position followed, the oldest samples given up for the five gone too. A fill
// position no sample read ends at names a trip other than the one read.
TEST_F(OrvoEngineTest, AWrappedRingReadWhileLoggingEndsWhereTheHeaderLeftIt) {
    constexpr std::size_t kMemory = 4096;
    constexpr int kTaken = 4200;  // past the ring's 4086 samples
    constexpr int kSince = 5;
    ConnectLogger();
    std::vector<std::vector<int>> trip;
    for (int i = 0; i < kTaken; ++i)
        trip.push_back({7000 + (i % 50) * 3 - (i % 7) * 40});
    const std::vector<std::vector<int>> before(trip.begin(), trip.end() - kSince);
    const std::vector<int> markers{kTaken - kSince};
    constexpr std::size_t kStateFlags = kConfig + 293, kFillPosition = 0x63;
    const auto record = [&](const std::vector<std::vector<int>>& samples) {
        std::vector<std::vector<int>> held;
        Firmware([&](sim::TPacketSimFirmware& f) {
            held = f.RecordOrvoTrip(samples, markers, kMemory, true);
            f.Area(0)[kStateFlags] = 0x03;  // holds data, overwritten
            std::copy_n(f.StorageInfo().begin() + 4, 2, f.Area(1).begin() + kFillPosition);
        });
        return held;
    };
    const std::vector<std::vector<int>> atHeader = record(before);
    KernelRead();
    const std::vector<std::vector<int>> now = record(trip);
    int examined = 0;
    engine->ReadOrvoLoggedData({}, nullptr, examined);
    ASSERT_EQ(engine->Result(), 0) << engine->GetResultText().toStdString();
    const TDynamicArrayOfDouble& samples = engine->Decoded().samples[1];
    ASSERT_EQ(samples.size(), now.size() - kSince);
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(samples[i], (now[i][0] - 5000) / 100.0, 1e-9) << i;
    EXPECT_EQ(samples.size(), atHeader.size() - kSince);
    EXPECT_NEAR(samples.back(), (atHeader.back()[0] - 5000) / 100.0, 1e-9);
    const TMarkerList marker{{int(samples.size()), 1}};
    EXPECT_EQ(engine->Decoded().markers, marker);
    EXPECT_TRUE(engine->TripHeaderUnchanged(true));

    // The header's fill position on the start record, where no sample ends.
    Firmware([&](sim::TPacketSimFirmware& f) {
        const std::uint32_t tail = f.StorageInfo()[0] | (f.StorageInfo()[1] << 8);
        f.Area(1)[kFillPosition] = std::uint8_t(tail + 1);
        f.Area(1)[kFillPosition + 1] = std::uint8_t((tail + 1) >> 8);
    });
    KernelRead();
    engine->ReadOrvoLoggedData({}, nullptr, examined);
    ASSERT_EQ(engine->Result(), 0) << engine->GetResultText().toStdString();
    EXPECT_FALSE(engine->TripHeaderUnchanged(true));
}

TEST_F(OrvoEngineTest, DumpsTheEncodedRing) {
    ConnectLogger();
    KernelRead();
    Firmware([](sim::TPacketSimFirmware& f) { f.RecordOrvoTrip({{7000}, {7001}, {7000}}, {1}); });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ring.txt"));
    int examined = 0;
    engine->ReadOrvoLoggedData({}, nullptr, examined, path, true);
    ASSERT_EQ(engine->Result(), 0) << engine->GetResultText().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 20);
    EXPECT_EQ(lines[0], QStringLiteral("Encoded Data Debug Dump"));
    // start count 1B58h twice, three scratch bytes EEh, flag, end, zero delta, marker, +1, -1, end
    EXPECT_TRUE(lines[13].startsWith(QStringLiteral("  0000  + + + + - - - M e 0 M + - e ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Head pointer at start:   000dh")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Start:  T") + QString(25, u' ') + QStringLiteral("H")));  // tail 0, head 13

    engine->ReadOrvoLoggedData({}, nullptr, examined, dir.path(), true);  // a folder cannot be written
    EXPECT_EQ(engine->Result(), KV6Result::Exception);
}

TEST_F(OrvoEngineTest, SampleReadStopsOnEmptyLoggerOrAbort) {
    ConnectLogger();
    KernelRead();
    int examined = 0;
    engine->ReadOrvoLoggedData({}, nullptr, examined);
    EXPECT_EQ(engine->Result(), KV6Result::DataFormatError);
    EXPECT_EQ(engine->ResultTextValue(), QStringLiteral("No data recorded (S0R flag not set)"));
    ASSERT_EQ(Commands().size(), 1u);  // the storage information only

    Firmware([](sim::TPacketSimFirmware& f) { f.RecordOrvoTrip({{7000}, {7001}}); });
    engine->ReadOrvoLoggedData([](void*, int, int, int, bool& abort) { abort = true; }, nullptr, examined);
    EXPECT_EQ(engine->Result(), KV6Result::Aborted);
}

TEST_F(OrvoEngineTest, ModeCommandsAndConversions) {
    ConnectLogger();
    KernelRead();
    engine->StartLogger(12, 45000.5, 1.0 / 24);
    ASSERT_EQ(engine->Result(), 0);
    engine->StopLogger();
    engine->ReuseLogger();
    auto commands = Commands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].command, OrvoCommand::StartLogging);
    ASSERT_EQ(commands[0].payload.size(), 6u);
    EXPECT_EQ(commands[0].payload[4], 4);   // one hour in quarter hours
    EXPECT_EQ(commands[0].payload[5], 12);
    EXPECT_EQ(commands[1].command, OrvoCommand::StopLogging);
    EXPECT_EQ(commands[2].command, OrvoCommand::ReuseLogger);
    EXPECT_EQ(engine->CommandStats()[OrvoCommand::StartLogging].Counter(CommandStat::Successes), 1u);

    ClearCommands();
    engine->RequestConversion(2);  // mode T: nothing for humidity
    EXPECT_EQ(engine->Result(), 0);
    EXPECT_TRUE(Commands().empty());
    engine->RequestConversion(1);
    EXPECT_EQ(Commands().size(), 1u);
    engine->ReadConversionStatus(1);
    EXPECT_EQ(engine->Result(), KV6Result::ConversionCompleted);
}

// A logger on firmware 4.6.1.11 settles after a command it took whether its answer arrived or not:
// a stop whose answer the line lost or damaged is waited after as one answered; one the logger
// refused is not. A later firmware needs no wait.
TEST_F(OrvoEngineTest, AModeCommandIsWaitedAfterOnOldFirmwareUnlessTheLoggerRefusedIt) {
    const struct {
        const char* name;
        std::array<std::uint8_t, 4> firmware;
        std::vector<TPacketSimFault> faults;
        bool waited;
    } cases[] = {
        {"answered", {4, 6, 1, 11}, {}, true},
        {"its answer lost", {4, 6, 1, 11}, {{TPacketSimFaultKind::Silent, 0}}, true},
        {"its answer damaged", {4, 6, 1, 11}, {{TPacketSimFaultKind::BadCRC, 0}}, true},
        {"refused", {4, 6, 1, 11}, {{TPacketSimFaultKind::Result, 1}}, false},
        {"damaged on its way to the logger", {4, 6, 1, 11}, {{TPacketSimFaultKind::CommandCRC, 0}}, false},
        {"answered on 4.6.2.0", {4, 6, 2, 0}, {}, false},
        {"its answer lost on 4.6.2.0", {4, 6, 2, 0}, {{TPacketSimFaultKind::Silent, 0}}, false},
    };
    ConnectLogger();
    std::vector<std::uint32_t> delays;
    engine->SetSettleDelay([&](std::uint32_t ms) { delays.push_back(ms); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Firmware([&](sim::TPacketSimFirmware& f) { f.Config().firmware = c.firmware; });
        ASSERT_EQ(engine->CheckForOrvoLoggerClass(), KV6LoggerClass::Orvo);
        delays.clear();
        Firmware([&](sim::TPacketSimFirmware& f) { f.QueueFaults(c.faults); });
        engine->StopLogger();
        EXPECT_EQ(delays, c.waited ? std::vector<std::uint32_t>{2000} : std::vector<std::uint32_t>{});
    }
}

// In a mode of two kinds the second kind is not asked for again within a second of the last request:
// a second of the logger clock, which a test holds still or moves on at will.
TEST_F(OrvoEngineTest, ConversionRequestsCountTheirSecondOnTheLoggerClock) {
    ConnectLogger();
    KernelRead();
    TDateTime now = 46000.0;
    engine->Clock().Set([&now] { return now; });
    engine->PutConfigValue(OrvoConfig::LoggingMode, 1, 3);
    engine->RequestConversion(1);
    ASSERT_EQ(engine->Result(), 0) << engine->GetResultText().toStdString();
    engine->RequestConversion(2);
    EXPECT_EQ(Commands().size(), 1u) << "within the second";
    now += 1.5 / 86400;
    engine->RequestConversion(2);
    EXPECT_EQ(Commands().size(), 2u) << "a second and a half later";
    engine->Clock().Set({});
}

TEST_F(OrvoEngineTest, LoggingModeTheSensorsCannotServeIsNotWritten) {
    ConnectLogger();
    KernelRead();
    engine->PutConfigValue(OrvoConfig::LoggingMode, 1, 4);
    engine->WriteLoggingMode();
    EXPECT_EQ(engine->Result(), 150);
    EXPECT_EQ(engine->ResultTextValue(), QStringLiteral("WriteLoggingMode (probe temperature not supported)"));
    EXPECT_TRUE(Commands().empty());
}

TEST_F(OrvoEngineTest, FieldWritesNameTheirValuesAndReachTheLogger) {
    ConnectLogger();
    KernelRead();
    ASSERT_TRUE(engine->SubmitPassPhrase(QString()));
    DebugLines log;
    engine->SetDebugOptions({{0, 0, 1, 0}, 0});
    engine->SetUpperLimit(1, 8.0);
    engine->SetLowerLimit(1, -2.5);
    engine->WriteChannelParameters();
    ASSERT_EQ(engine->Result(), 0) << engine->GetResultText().toStdString();
    const QString lines = log.Messages().join(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("WriteUpperLimit [1]: 8.00"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("WriteLowerLimit [1]: -2.50")));

    engine->SetFactoryResetNeeded(2);
    engine->WriteFactoryResetNeeded();
    ASSERT_EQ(engine->Result(), 0);
    Firmware([](sim::TPacketSimFirmware& f) {
        EXPECT_EQ(f.Area(0)[kConfig + OrvoConfig::FactoryResetNeeded], 2);
        f.Area(0)[kConfig + OrvoConfig::FactoryResetNeeded] = 1;
    });
    engine->ReadFactoryResetNeeded();
    ASSERT_EQ(engine->Result(), 0);
    EXPECT_EQ(engine->GetDesignatedUseMode(), 1);

    engine->ReadCalibrationPoint(2, 1);  // a temperature-only logger has no humidity channel
    EXPECT_EQ(engine->Result(), KV6Result::InvalidChannelIndex);
    EXPECT_EQ(engine->ResultTextValue(), QStringLiteral("Channel (2) not valid for this logger (Orvo LCD T)"));
}

TEST_F(OrvoEngineTest, PassPhrasesGuardWrites) {
    ConnectLogger();
    KernelRead();
    // No pass phrase: the blank digest is accepted, then the new digest goes to B.
    engine->ChangePassPhrase(QString(), QStringLiteral("secret one"));
    ASSERT_EQ(engine->Result(), 0) << engine->GetResultText().toStdString();
    std::uint8_t digest[PassPhraseDigest16Size]{};
    ASSERT_TRUE(PassPhraseDigest16(QStringLiteral("secret one"), digest));
    Firmware([&](sim::TPacketSimFirmware& f) {
        EXPECT_EQ(Bytes(f.Area(0).begin() + kB, f.Area(0).begin() + kB + 16), Bytes(digest, digest + 16));
    });
    ASSERT_EQ(engine->CheckForOrvoLoggerClass(), KV6LoggerClass::Orvo);  // a new session locks again
    engine->PutConfigValue(OrvoConfig::SamplePeriod, 2, 0xFFC4);
    engine->WriteSamplePeriod();
    EXPECT_EQ(engine->Result(), KV6Result::AccessDenied);
    EXPECT_FALSE(engine->SubmitPassPhrase(QStringLiteral("wrong")));
    EXPECT_EQ(engine->Result(), KV6Result::PassphraseMismatch);
    EXPECT_TRUE(engine->SubmitPassPhrase(QStringLiteral("secret one")));
    engine->WriteSamplePeriod();
    EXPECT_EQ(engine->Result(), 0);
    Firmware([&](sim::TPacketSimFirmware& f) { EXPECT_EQ(f.Area(0)[kConfig + 34], 0xC4); });
}

}  // namespace
}  // namespace kvw::test
