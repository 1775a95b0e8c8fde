#include "orvo/OrvoLinkFixture.h"
#include "support/VirtualLineClock.h"

#include "loggersim/PavoSimLoggerModel.h"

#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "loggercomms/pavo/KV6LoggerInterfacePavoEngine.h"
#include "loggercomms/KV6PassPhraseRoutines.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerNumberEncodings.h"

namespace kvw::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::TPacketSimFault;
using sim::TPacketSimFaultKind;

constexpr std::size_t kParams = sim::kPavoSimParameters;

class PavoTest : public PacketLinkTest<TKV6PavoLoggerEngine> {
protected:
    std::unique_ptr<TKV6PavoLoggerEngine> MakeEngine() override {
        TPavoLinkServices services = DefaultPavoLinkServices();
        services.nowMs = [this] { return EngineNowMs(); };
        services.randomByte = [this] { return randomByte.load(); };
        services.loggerDelay = [this](std::uint16_t ms) { delays.push_back(ms); };
        auto pavo = std::make_unique<TKV6PavoLoggerEngine>(services);
        pavo->Clock().Set([this] { return utcNow; });
        return pavo;
    }
    void ConnectPavo() {
        Connect(sim::PavoSimConfig());
        // A stopped logger whose sample bytes are half degrees from -40.
        Firmware([](sim::TPacketSimFirmware& f) {
            sim::TPavoSimIdentity identity;
            identity.minimumOffset = 0;
            identity.resolution = 50;
            sim::PavoSimProgramIdentity(f, identity);
            f.SetMode(3);
        });
        ASSERT_EQ(engine->CheckForPavoLoggerClassEx(), KV6LoggerClass::Pavo);
        engine->ReadKernelInformation();
        ASSERT_EQ(engine->Result(), 0) << engine->ResultTextValue().toStdString();
        ClearCommands();
    }
    void SampleMemory(const Bytes& bytes, std::size_t at = 0x0DB6) {
        Firmware([&](sim::TPacketSimFirmware& f) { std::copy(bytes.begin(), bytes.end(), f.Area(0).begin() + at); });
    }
    TDateTime utcNow = 46000.0;
    std::vector<std::uint16_t> delays;
};

TEST_F(PavoTest, DetectsAndReadsTheCopy) {
    ConnectPavo();
    EXPECT_EQ(engine->GetSerialNumber(), sim::TPavoSimIdentity{}.serialNumber);
    EXPECT_EQ(engine->GetLoggerMode(), KV6LoggerMode::Stopped);
    EXPECT_EQ(engine->KeyState(), 0x2468ACE1u);
    EXPECT_EQ(engine->CheckForPavoLoggerClass(), KV6LoggerClass::Pavo);

    Firmware([](sim::TPacketSimFirmware& f) { f.Config().firmware = {4, 6, 2, 0}; });
    EXPECT_EQ(engine->CheckForPavoLoggerClassEx(), KV6LoggerClass::NotIdentified);
    EXPECT_EQ(engine->Result(), 38);
}

TEST_F(PavoTest, ChunksRetriesAndLengths) {
    ConnectPavo();
    Bytes read(250);
    engine->PavoReadMemory(0, 0x1000, 250, read);
    ASSERT_EQ(engine->Result(), 0);
    std::vector<int> counts;
    for (const auto& c : Commands())
        counts.push_back(c.payload[0]);
    EXPECT_EQ(counts, (std::vector<int>{100, 100, 50}));

    struct Case {
        std::vector<TPacketSimFault> faults;
        TKV6InterfaceResult result;
        std::size_t sent;
    };
    const Case cases[] = {
        {{{TPacketSimFaultKind::BadCRC}, {TPacketSimFaultKind::CommandCRC}}, 0, 3},
        {std::vector<TPacketSimFault>(6, {TPacketSimFaultKind::BadCRC}), 25, 6},
        {{{TPacketSimFaultKind::ShortData}}, 0, 2},
        {std::vector<TPacketSimFault>(6, {TPacketSimFaultKind::ShortData}), 31, 6},
        {{{TPacketSimFaultKind::Silent}}, KV6Result::NoResponse, 1},
    };
    for (const Case& c : cases) {
        ClearCommands();
        Faults(c.faults);
        Bytes two(2);
        engine->PavoReadMemory(1, 0x37, 2, two);
        EXPECT_EQ(engine->Result(), c.result) << engine->ResultTextValue().toStdString();
        EXPECT_EQ(Commands().size(), c.sent);
    }
}

// The end byte of an answer turned into another by the line: the answer runs into the character
// time-out, is asked again, and the read takes the answer asked again; cut on every attempt, the
// read fails after the family's six.
TEST_F(PavoTest, AnAnswerWhoseEndByteTheLineChangedIsAskedAgain) {
    ConnectPavo();
    Bytes two(2);
    const std::size_t answer = AnswerLength([&] { engine->PavoReadMemory(1, 0x37, 2, two); });
    ASSERT_EQ(engine->Result(), 0);
    Bytes expected(2);
    Firmware([&](sim::TPacketSimFirmware& f) { expected.assign(f.Area(1).begin() + 0x37, f.Area(1).begin() + 0x39); });
    for (const int cut : {1, 6}) {
        SCOPED_TRACE(cut);
        ClearCommands();
        for (int attempt = 0; attempt < cut; ++attempt)
            simulator->Pump().InjectByteFault({sim::TByteFaultKind::Corrupt, int(answer) * (attempt + 1), 0, 0x01});
        two.assign(2, 0);
        engine->PavoReadMemory(1, 0x37, 2, two);
        if (cut < TKV6PavoLoggerEngine::kAttempts) {
            EXPECT_EQ(engine->Result(), 0) << engine->ResultTextValue().toStdString();
            EXPECT_EQ(two, expected);
        } else {
            EXPECT_EQ(engine->Result(), KV6Result::PartResponse);
        }
        EXPECT_EQ(Commands().size(), std::size_t(std::min(cut + 1, TKV6PavoLoggerEngine::kAttempts)));
    }
}

// A start whose answer comes after the first byte's time-out (a crowded machine held the logger's
// side back): no response, and it is not sent again; its answer, arriving during the next
// command's wait, ahead of that command's own, is no answer to it: of another length, it is
// dropped with what follows it and the command asked again.
TEST_F(PavoTest, AnAnswerLaterThanItsTimeOutIsNotTakenForTheNextCommands) {
    ConnectPavo();
    Faults({{TPacketSimFaultKind::Late, 150}});  // 1.5 s after the command
    engine->StartLogger();
    EXPECT_EQ(engine->Result(), KV6Result::NoResponse);
    Bytes two(2);
    engine->PavoReadMemory(1, 0x37, 2, two);
    EXPECT_EQ(engine->Result(), 0) << engine->ResultTextValue().toStdString();
    Firmware([&](sim::TPacketSimFirmware& f) { EXPECT_EQ(two, Bytes(f.Area(1).begin() + 0x37, f.Area(1).begin() + 0x39)); });
    EXPECT_EQ(Commands().size(), 3u) << "the read asked again once";
}

// An answer held up mid-way past the character time-out is cut off and asked again; its tail,
// arriving later, is not taken for the head of the answer asked again, nor of the next command's.
// An answer that came in time is taken however late the reading thread looks at it in its middle:
// held up past the gap's time-out, within the packet's.
TEST_F(PavoTest, AnAnswerInTimeIsTakenWhenTheReaderLooksLate) {
    ConnectPavo();
    HoldUpTheReader(3, 600);
    Bytes read(50);
    engine->PavoReadMemory(0, 0x1000, 50, read);
    EXPECT_EQ(engine->Result(), 0) << engine->ResultTextValue().toStdString();
    EXPECT_GE(looksWithAByte, 3) << "the reader was held up";
    EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(PavoTest, ALateTailIsNotTakenForTheNextAnswer) {
    ExpectTheGapSeen([&] {
        ConnectPavo();
        const std::uint32_t gaps = GapsSeen();
        HoldByte(3);
        Bytes two(2);
        engine->PavoReadMemory(1, 0x37, 2, two);
        const bool seen = GapsSeen() > gaps;
        EXPECT_EQ(engine->Result(), 0) << engine->ResultTextValue().toStdString();
        EXPECT_EQ(Commands().size(), seen ? 2u : 1u) << "a cut answer asked again once";
        Firmware([&](sim::TPacketSimFirmware& f) { EXPECT_EQ(two, Bytes(f.Area(1).begin() + 0x37, f.Area(1).begin() + 0x39)); });
        two.assign(2, 0);
        ClearCommands();
        engine->PavoReadMemory(1, 0x37, 2, two);
        EXPECT_EQ(engine->Result(), 0) << engine->ResultTextValue().toStdString();
        Firmware([&](sim::TPacketSimFirmware& f) { EXPECT_EQ(two, Bytes(f.Area(1).begin() + 0x37, f.Area(1).begin() + 0x39)); });
        EXPECT_EQ(Commands().size(), 1u);
        return seen;
    });
}

// A status answer held up mid-way, for each routine that reads one (`LateStatusTailAttempt`).
TEST_F(PavoTest, ALateStatusTailIsNotTakenForTheNextWakeupsAnswer) {
    struct Case {
        const char* name;
        std::function<bool(TKV6PavoLoggerEngine&)> identified;
        bool retried;
    };
    const Case cases[] = {
        {"ReadPavoLoggerStatus",
         [](TKV6PavoLoggerEngine& e) {
             e.ReadPavoLoggerStatus();
             return e.Result() == 0;
         },
         false},
        {"CheckForPavoLoggerClass", [](TKV6PavoLoggerEngine& e) { return e.CheckForPavoLoggerClass() == KV6LoggerClass::Pavo; },
         true},
        {"CheckForPavoLoggerClassEx",
         [](TKV6PavoLoggerEngine& e) { return e.CheckForPavoLoggerClassEx() == KV6LoggerClass::Pavo; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectTheGapSeen([&] {
            Connect(sim::PavoSimConfig());
            const auto status = [&] {
                engine->ReadPavoLoggerStatus();
                EXPECT_EQ(engine->Result(), 0) << engine->ResultTextValue().toStdString();
            };
            return LateStatusTailAttempt(status, c.identified, c.retried, PavoCommand::Wakeup);
        });
    }
}

// One fault on the line in the status answer to the class probe: a byte held up past the character
// time-out (its tail coming before or after the quiet the computer waits for), a flipped bit, or a
// stall of a second and a half. The probe drains the line, asks again and finds the Pavo. Another
// family's answer, whole or cut, is taken as it came: one wake-up, and no Pavo.
TEST_F(PavoTest, TheClassProbeReadsThroughOneFaultInTheStatusAnswer) {
    using K = sim::TByteFaultKind;
    struct Case {
        const char* name;
        sim::TByteFault fault;
        bool pavo;
        TKV6LoggerClass found;
        bool askedAgain;  // whatever the reader saw of the gap
    };
    const Case cases[] = {
        {"a byte 450 ms late", {K::Delay, 3, 450}, true, KV6LoggerClass::Pavo, false},
        {"a byte 700 ms late", {K::Delay, 3, 700}, true, KV6LoggerClass::Pavo, false},
        {"a flipped bit", {K::Corrupt, 10, 0, 0x10}, true, KV6LoggerClass::Pavo, true},
        {"a stall of 1.5 s", {K::Delay, 3, 1500}, true, KV6LoggerClass::Pavo, true},
        {"an Orvo's whole answer", {K::Delay, 1, 0}, false, KV6LoggerClass::NotIdentified, false},
        {"an Orvo's cut answer", {K::Delay, 5, 1500}, false, KV6LoggerClass::NotIdentified, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::TPacketSimConfig config = sim::PavoSimConfig();
        if (!c.pavo)
            config.firmware = {4, 6, 2, 0};
        Connect(config);
        simulator->Pump().InjectByteFault(c.fault);
        EXPECT_EQ(engine->CheckForPavoLoggerClassEx(), c.found) << engine->ResultTextValue().toStdString();
        if (c.pavo) {
            EXPECT_EQ(engine->Result(), 0);
            EXPECT_GE(Wakeups(), c.askedAgain ? 2 : 1);
        } else {
            EXPECT_EQ(Wakeups(), 1) << "not asked again";
        }
        TearDown();
    }
}

// The counters are dated by the moment their answer began, whatever the rest of the read takes:
// with the four answers of the parameter block late, the date stays within the time a first answer
// may take after the read began (the one-second time-out), on the clock the test reads too.
TEST_F(PavoTest, LateAnswersAfterTheCountersDoNotMoveTheirDate) {
    ConnectPavo();
    TKV6PavoLoggerEngine fresh;  // no activation kept from an earlier read
    fresh.SetPort(port.get());
    fresh.Clock().Set([this] { return LineClockUTC(*clock); });  // the time of day moves with the line
    Faults({{TPacketSimFaultKind::None}, {TPacketSimFaultKind::Late, 70}, {TPacketSimFaultKind::Late, 70},
            {TPacketSimFaultKind::Late, 70}, {TPacketSimFaultKind::Late, 70}});
    const TDateTime before = LineClockUTC(*clock);
    fresh.ReadKernelInformation();
    ASSERT_EQ(fresh.Result(), 0) << fresh.ResultTextValue().toStdString();
    const TDateTime countersRead = fresh.CountersReadUTC;
    constexpr double kSecond = 1.0 / 86400;
    // Held to the logger's whole-second count: up to one second before the answer began.
    EXPECT_GE(countersRead, before - kSecond);
    EXPECT_LT(countersRead - before, 1.5 * kSecond);
    EXPECT_GT(fresh.KernelReadUTC - countersRead, 2.5 * kSecond) << "the answers after the counters' came late";
}

// A memory-read answer with one byte or one bit wrong in either byte of its CRC, or in the data
// the CRC covers, is refused and asked again, and the data kept is the logger's; wrong at every
// attempt, the read fails as a CRC error.
TEST_F(PavoTest, EveryByteOfAnAnswersCRCIsChecked) {
    ConnectPavo();
    Bytes logger(100);
    engine->PavoReadMemory(0, 0x1000, 100, logger);
    ASSERT_EQ(engine->Result(), 0) << engine->ResultTextValue().toStdString();
    using D = sim::TSimAnswerDamage;
    for (const D damage : {D::CRCLowByte, D::CRCHighByte, D::CRCLowBit, D::CRCHighBit, D::DataByte, D::DataBit}) {
        SCOPED_TRACE(int(damage));
        ClearCommands();
        Firmware([damage](sim::TPacketSimFirmware& f) { f.QueueReadDamage({damage}); });
        Bytes read(100);
        engine->PavoReadMemory(0, 0x1000, 100, read);
        EXPECT_EQ(engine->Result(), 0) << engine->ResultTextValue().toStdString();
        EXPECT_EQ(read, logger);
        EXPECT_EQ(Commands().size(), 2u) << "the damaged answer asked again";

        ClearCommands();
        Firmware([damage](sim::TPacketSimFirmware& f) { f.QueueReadDamage(std::vector<D>(8, damage)); });
        engine->PavoReadMemory(0, 0x1000, 100, read);
        EXPECT_EQ(engine->Result(), KV6Result::BadCRCInResponse) << engine->ResultTextValue().toStdString();
        EXPECT_EQ(Commands().size(), 6u);
        Firmware([](sim::TPacketSimFirmware& f) { f.ClearReadDamage(); });
    }
}

TEST_F(PavoTest, SecuredWritesInChunksStopAtFirstFailure) {
    ConnectPavo();
    Bytes data(20, 0x42);
    engine->PavoWriteMemory(0, 0x1800, 20, data);
    ASSERT_EQ(engine->Result(), 0);
    auto commands = Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].payload[0], 18);
    EXPECT_EQ(commands[1].payload[0], 2);
    ClearCommands();
    Faults({{TPacketSimFaultKind::Result, KV6Result::AccessDenied}});
    engine->PavoWriteMemory(0, 0x1800, 20, data);
    EXPECT_EQ(engine->Result(), KV6Result::AccessDenied);
    EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(PavoTest, SampleMemoryOrderAndSentinels) {
    struct Case {
        Bytes bytes;
        std::size_t at;
        TKV6InterfaceResult result;
        Bytes expected;
    };
    Bytes wrapped(0x2000 - 0x0DB6, 0x10);
    wrapped[0] = 0x11, wrapped[1] = 0x22, wrapped[2] = 0xFF, wrapped[3] = 0x33, wrapped[4] = 0x44;
    Bytes wrappedOrder(wrapped.begin() + 3, wrapped.end());
    wrappedOrder.insert(wrappedOrder.end(), {0x11, 0x22});
    const Case cases[] = {
        {{0x10, 0x20, 0xFE}, 0x0DB6, 0, {0x10, 0x20}},
        {{0x30, 0xFF, 0x40, 0x50, 0xFE}, 0x0DB6, KV6Result::BadData, {}},
        {wrapped, 0x0DB6, 0, wrappedOrder},
        {{0x00, 0xFD, 0xFE}, 0x0DB6, 0, {0x00, 0xFD}},
    };
    ConnectPavo();
    for (const Case& c : cases) {
        SampleMemory(Bytes(0x2000 - 0x0DB6, 0x10));
        SampleMemory(c.bytes, c.at);
        engine->ReadLoggerSamples({}, nullptr);
        ASSERT_EQ(engine->Result(), c.result) << engine->ResultTextValue().toStdString();
        if (c.result != 0)
            continue;
        ASSERT_EQ(engine->Samples.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            ASSERT_NEAR(engine->Samples[i], c.expected[i] * 0.5 - 40.0, 1e-9) << i;
        EXPECT_EQ(engine->SampleBlock()[0], c.bytes[0]);
    }
    EXPECT_TRUE(engine->GetMinimumSaturation(1));
    EXPECT_TRUE(engine->GetMaximumSaturation(1));
}

TEST_F(PavoTest, PassPhrasesPaddedThenDigest) {
    ConnectPavo();
    std::uint8_t digest[PassPhraseDigest16Size]{};
    ASSERT_TRUE(PassPhraseDigest16(QStringLiteral("door"), digest));
    struct Case {
        Bytes stored;
        std::size_t submits;
    };
    const QByteArray padded = PadTextWithNuls16(QStringLiteral("door"));
    const Case cases[] = {{Bytes(padded.begin(), padded.end()), 1}, {Bytes(digest, digest + 16), 2}};
    for (const Case& c : cases) {
        Firmware([&](sim::TPacketSimFirmware& f) { std::copy(c.stored.begin(), c.stored.end(), f.Area(0).begin() + kParams); });
        ClearCommands();
        EXPECT_TRUE(engine->SubmitPassPhrase(QStringLiteral("door")));
        EXPECT_EQ(Commands().size(), c.submits);
    }
    // A new phrase of 20 characters is cut to 16.
    engine->ChangePassPhrase(QStringLiteral("door"), QStringLiteral("abcdefghijklmnopqrst"));
    ASSERT_EQ(engine->Result(), 0) << engine->ResultTextValue().toStdString();
    Firmware([&](sim::TPacketSimFirmware& f) {
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(f.Area(0).data() + kParams), 16), QByteArray("abcdefghijklmnop"));
    });
}

TEST_F(PavoTest, ModeCommandsWaitAndConversionsTime) {
    ConnectPavo();
    engine->StartLogger();
    engine->StopLogger();
    EXPECT_EQ(delays, (std::vector<std::uint16_t>{2000, 2000}));
    engine->RequestConversion(1);
    utcNow += 1.5 / 86400;
    engine->ReadConversionStatus(1);
    EXPECT_EQ(engine->Result(), KV6Result::ConversionInProgress);
    utcNow += 1.0 / 86400;
    engine->ReadConversionStatus(1);
    EXPECT_EQ(engine->Result(), KV6Result::ConversionCompleted);
    engine->ReadConversionStatus(2);
    EXPECT_EQ(engine->Result(), KV6Result::ConversionUnavailable);
}

// The logger settles after a command it took whether its answer arrived or not: a start whose
// answer the line lost or damaged is waited after as one answered; one the logger refused is not.
TEST_F(PavoTest, AModeCommandIsWaitedAfterUnlessTheLoggerRefusedIt) {
    const struct {
        const char* name;
        std::vector<TPacketSimFault> faults;
        bool waited;
    } cases[] = {
        {"answered", {}, true},
        {"its answer lost", {{TPacketSimFaultKind::Silent, 0}}, true},
        {"its answer damaged", {{TPacketSimFaultKind::BadCRC, 0}}, true},
        {"refused", {{TPacketSimFaultKind::Result, 1}}, false},
        {"damaged on its way to the logger", {{TPacketSimFaultKind::CommandCRC, 0}}, false},
    };
    ConnectPavo();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delays.clear();
        Faults(c.faults);
        engine->StartLogger();
        EXPECT_EQ(delays, c.waited ? std::vector<std::uint16_t>{2000} : std::vector<std::uint16_t>{});
    }
}

TEST(PavoImage, ValuesFromTheCopy) {
    TKV6PavoLoggerEngine image;
    image.PutParamValue(PavoParam::SensorMinimum, 2, std::uint16_t(-4000));
    image.PutParamValue(PavoParam::Resolution, 2, 50);
    EXPECT_NEAR(image.GetMaximumTemperature(), 86.5, 1e-9);
    image.SetUnitsFahrenheit(true);
    image.PutParamValue(PavoParam::LowerLimit, 2, 7200);
    EXPECT_NEAR(image.GetLowerLimit(1), 0.0, 1e-9);
    image.PutParamValue(PavoParam::LowerLimit, 2, 0);
    image.SetLowerLimit(1, 0.0);
    EXPECT_EQ(image.ParamValue(PavoParam::LowerLimit, 2), 7200u);
    image.SetUnitsFahrenheit(false);
    image.SetUpperLimit(1, 660.0);
    EXPECT_EQ(image.ParamValue(PavoParam::UpperLimit, 2), 0xFFFFu);
    EXPECT_FALSE(image.SetStartDelay(0));
    EXPECT_EQ(image.Result(), 83);
    EXPECT_TRUE(image.SetSamplePeriod(60.0 / 86400));
    EXPECT_NEAR(image.GetSamplePeriod() * 86400, 60.0, 1e-6);
    image.PutParamValue(PavoParam::BatteryType, 1, 200);
    EXPECT_EQ(image.GetBatteryType(), 1);
    image.SetUserData(QStringLiteral("\"line one\",\"line, two\""));
    EXPECT_EQ(image.GetUserData(), QStringLiteral("\"line one\",\"line, two\""));
    EXPECT_EQ(image.ParamValue(PavoParam::UserData, 1), 18u);  // "line one" CR "line, two"

    image.RAM()[0x37 - 0x20] = 7;
    EXPECT_EQ(image.GetLoggerMode(), KV6LoggerMode::Unknown);
    const QString text = image.GetMetaData();
    EXPECT_EQ(UnpackPavoImagesFromText(text), image.Image);
    const TPavoImageBlock shortBlock = UnpackPavoImagesFromText(PackMemoryImageToText(QByteArray(10, '\x07')));
    EXPECT_EQ(shortBlock[9], 7);
    EXPECT_EQ(shortBlock[10], 0);
    const QStringList lines = FormatPavoImagesHexDump(image.Image).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("0020  ")));
    EXPECT_EQ(lines[3].right(12), QStringLiteral("00          "));  // 5Dh..5Fh are blank
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("0c40  ")));
}

TEST(PavoImage, TripDatesByMode) {
    constexpr double kSecond = 1.0 / 86400;
    const TDateTime now = 45500.5;
    TKV6PavoLoggerEngine image;
    image.Clock().Set([now] { return now; });
    auto put = [&image](int address, std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i)
            image.RAM()[std::size_t(address - 0x20 + i)] = std::uint8_t(value >> (8 * i));
    };
    ASSERT_TRUE(image.SetSamplePeriod(60 * kSecond));
    ASSERT_TRUE(image.SetStartDelay(300 * kSecond));
    image.PutParamValue(PavoParam::SampleStart, 2, 0x0DB6);
    put(0x37, 2, 1);                            // Logging
    put(0x3C, NegateBytes32(3900), 4);          // activated 3900 s ago
    put(0x40, NegateBytes32(3780), 4);          // last sample 3780 s after that
    put(0x46, 0x0DB6 + 60, 2);                  // 60 samples
    EXPECT_NEAR(image.GetLDSDateOfLastSample(), now - 120 * kSecond, 1e-9);
    EXPECT_NEAR(image.GetLDSDateOfFirstSample(), now - 3660 * kSecond, 1e-9);
    EXPECT_NEAR(image.GetLDSDateStarted(), now - 3960 * kSecond, 1e-9);
    EXPECT_NEAR(image.GetLDSDateOfInitialSample(), now - 3660 * kSecond, 1e-9);
    EXPECT_EQ(image.GetAllSamplesLogged(), 60);
    put(0x37, 0, 1);                            // Ready: every sample date is 0
    EXPECT_EQ(image.GetLDSDateOfLastSample(), 0.0);
    EXPECT_EQ(image.GetSamplesLogged(), 0);
    EXPECT_NEAR(image.GetStartDelayRemaining(), 300 * kSecond, 1e-9);
}

}  // namespace
}  // namespace kvw::test
