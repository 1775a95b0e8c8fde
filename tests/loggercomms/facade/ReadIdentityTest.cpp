// A sample read asks the logger for its serial number between blocks, whatever the family: a
// logger put in the reader in place of the one read ends the read, saying so and naming both,
// before its blocks can make a trip of two loggers; the logger left in place is read whole.

#include "facade/SimLineFixture.h"
#include "loggercomms/facade/KV6LoggerIdentityCheck.h"
#include "support/QStringPrinter.h"

namespace kvw::test {
namespace {

constexpr std::uint32_t kReadFirst = 5100101;
constexpr std::uint32_t kReadSecond = 5100102;
constexpr int kReadSamples = 4000;  // a few seconds of the line at the loggers' own pace

sim::TSimLoggerSetup StoppedWithLongTrip(sim::TSimModel model, std::uint32_t serial)
{
    sim::TSimLoggerSetup setup;
    setup.model = model;
    setup.serialNumber = serial;
    setup.trip = sim::SimWaveTrip(kReadSamples, false, setup.serialNumber);
    setup.trip.stopped = true;
    return setup;
}

class ReadIdentityTest : public SimLineTest {
protected:
    int SerialNumberReads(int unit)
    {
        int reads = 0;
        line->WithJov(unit, [&reads](sim::TJovSimFirmware& f) { reads = f.SerialNumberReads(); });
        line->WithPacket(unit, [&reads](sim::TPacketSimFirmware& f) { reads = f.SerialNumberReads(); });
        return reads;
    }
};

TEST_F(ReadIdentityTest, AnotherLoggerPutInDuringTheReadEndsItAndTheSameLoggerIsReadWhole)
{
    const struct {
        sim::TSimModel model;
        TKV6LoggerClass loggerClass;
    } families[] = {{sim::TSimModel::Jov3a, KV6LoggerClass::Jov3a},
                    {sim::TSimModel::Orvo, KV6LoggerClass::Orvo},
                    {sim::TSimModel::Pavo, KV6LoggerClass::Pavo}};
    for (const auto& family : families) {
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(sim::SimModelName(family.model).toStdString() + (swapped ? " swapped" : ""));
            Attach({StoppedWithLongTrip(family.model, kReadFirst), StoppedWithLongTrip(family.model, kReadSecond)});
            line->SetPacing(true);
            facade->SetPreferredLoggerClass(family.loggerClass);
            facade->SetLoggerClass(KV6LoggerClass::NotIdentified);
            facade->IDLoggerClassTypeVersionSerialNumberLocked();
            facade->ReadKernelInformation();
            ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
            const int checksBefore = SerialNumberReads(0);
            int blocks = 0;
            facade->ReadLoggerSamplesNoDump(
                [&](void*, int phase, int, int, bool&) {
                    if (swapped && phase == 1 && ++blocks == 3)
                        line->Present(1);
                },
                nullptr);
            if (swapped) {
                EXPECT_EQ(facade->LastResultCode(), kNotTheLoggerRead);
                EXPECT_EQ(facade->LastResultText(),
                          LoggerChangedDuringReadText() + QStringLiteral(" (logger ?5100101 read, logger ?5100102 in the reader)"));
                EXPECT_GT(SerialNumberReads(1), 0);
            } else {
                ASSERT_EQ(facade->LastResultCode(), 0) << facade->LastResultText().toStdString();
                EXPECT_EQ(facade->GetSamplesLogged(), kReadSamples);
                EXPECT_EQ(facade->GetSamples(1).size(), std::size_t(kReadSamples));
                EXPECT_GT(SerialNumberReads(0), checksBefore) << "asked at least once a second";
            }
            TearDown();
        }
    }
}

}  // namespace
}  // namespace kvw::test
