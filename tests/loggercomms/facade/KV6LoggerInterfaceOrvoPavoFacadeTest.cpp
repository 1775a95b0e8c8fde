// The facade on the real serial link against the simulated Orvo and Pavo loggers.

#include "orvo/OrvoLinkFixture.h"

#include "loggercomms/facade/KV6LoggerInterface.h"

namespace kvw::test {
namespace {

// Runs the logger facade over a serial device path served by a simulated packet logger. Attach
// starts the simulator, lets the test fill its memory, maps a COM number to its device and opens
// the facade on that number. The tests then identify the logger, read its kernel information and
// read its samples, in that order, and compare the results with the raw numbers they placed in
// simulator memory. The COM port map is global, so TearDown clears it besides closing the facade
// and stopping the simulator.
class OrvoPavoFacadeTest : public ::testing::Test {
protected:
    static constexpr std::uint16_t kCOMNumber = 79;

    void Attach(const sim::TPacketSimConfig& config, const std::function<void(sim::TPacketSimFirmware&)>& prepare) {
        simulator = std::make_unique<sim::TPacketLoggerSimulator>(config);
        ASSERT_TRUE(simulator->Start());
        // Memory is filled before the port opens, so the facade meets a complete logger from its
        // first exchange.
        simulator->With(prepare);
        GlobalComPortMap().Assign(kCOMNumber, simulator->DevicePath());
        facade = std::make_unique<TKV6LoggerInterface>();
        facade->OpenPort(kCOMNumber);
        ASSERT_EQ(facade->LastResultCode(), 0);
    }
    void TearDown() override {
        // Closed while the simulator still runs. The pointer is tested because a failed assertion
        // in Attach can return before the facade exists.
        if (facade)
            facade->CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        if (simulator)
            simulator->Stop();
        GlobalComPortMap().Load({});
    }

    std::unique_ptr<sim::TPacketLoggerSimulator> simulator;
    std::unique_ptr<TKV6LoggerInterface> facade;
};

TEST_F(OrvoPavoFacadeTest, FindsAnOrvoLoggerAndReadsItsTrip) {
    std::vector<std::vector<int>> recorded;
    Attach({}, [&](sim::TPacketSimFirmware& f) {
        PrepareOrvoLogger(f);
        // Raw counts are hundredths with an offset of 5000: 7000 reads as (7000 - 5000) / 100 =
        // 20.0 and 7005 as 20.05.
        recorded = f.RecordOrvoTrip({{7000}, {7010}, {7005}, {7020}});
    });
    facade->SetPreferredLoggerClass(KV6LoggerClass::Orvo);
    facade->IdentifyLoggerClass();
    ASSERT_EQ(facade->GetLoggerClass(), KV6LoggerClass::Orvo) << facade->LastResultText().toStdString();
    facade->ReadKernelInformation();
    ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    EXPECT_EQ(facade->GetSerialNumber(), 1234567u);
    facade->ReadLoggerSamplesNoDump({}, nullptr);
    ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    const TDynamicArrayOfDouble samples = facade->GetSamples(1);
    ASSERT_EQ(samples.size(), recorded.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_NEAR(samples[i], (recorded[i][0] - 5000) / 100.0, 1e-9);

    // A pending sample period goes back to the logger.
    TKV6OrvoLoggerInterface& orvo = facade->OrvoEngine();
    // Periods are fractions of a day, so 30 seconds is 30 / 86400.
    ASSERT_TRUE(orvo.SetSamplePeriod(30.0 / 86400));
    orvo.InitialiseMemoryWriteInterface();
    ASSERT_EQ(orvo.ResultCode(), 0);
    orvo.WriteSamplePeriod();
    ASSERT_EQ(orvo.ResultCode(), 0) << orvo.ResultText().toStdString();
    simulator->With([](sim::TPacketSimFirmware& f) {
        // In 16 bits -30 is FFE2h; negating E2h gives 1Eh and negating FFh gives 01h, stored low
        // byte first.
        EXPECT_EQ(f.Area(0)[kConfig + 34] | (f.Area(0)[kConfig + 35] << 8), 0x011E);  // -30 with each byte negated
    });
}

TEST_F(OrvoPavoFacadeTest, FindsAPavoLoggerAndReadsItsSamples) {
    sim::TPacketSimConfig config;
    config.family = sim::TPacketSimFamily::Pavo;
    config.firmware = {4, 3, 2, 0};
    config.configAddress = 0x0C4A;
    Attach(config, [](sim::TPacketSimFirmware& f) {
        auto& code = f.Area(0);
        // The parameter base must equal config.configAddress, and SampleStart must point at the
        // bytes written below.
        Put(code, 0x0C4A + PavoParam::SampleStart, 0x0DB6, 2);
        Put(code, 0x0C4A + PavoParam::SampleEnd, 0x1FFF, 2);
        Put(code, 0x0C4A + PavoParam::Resolution, 10, 2);
        code[0x0DB6] = 100;
        code[0x0DB7] = 150;
        code[0x0DB8] = 0xFE;
        f.Area(1)[0x37] = 2;
    });
    facade->SetPreferredLoggerClass(KV6LoggerClass::Pavo);
    facade->IdentifyLoggerClass();
    ASSERT_EQ(facade->GetLoggerClass(), KV6LoggerClass::Pavo) << facade->LastResultText().toStdString();
    facade->ReadKernelInformation();
    ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    facade->ReadLoggerSamplesNoDump({}, nullptr);
    ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
    // With a resolution of 10 hundredths, 100 gives 100 * 10 / 100 = 10.0 and 150 gives 15.0; the
    // FEh byte after them ends the list and yields no sample.
    EXPECT_EQ(facade->GetSamples(1), (TDynamicArrayOfDouble{10.0, 15.0}));
}

}  // namespace
}  // namespace kvw::test
