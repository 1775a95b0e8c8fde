#include "loggersim/PavoSimLoggerModel.h"
#include "loggersim/SimLogger.h"

#include "platform/ComPort.h"

#include <gtest/gtest.h>

namespace kvw::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

TSimLoggerSetup LoggerOf(TSimModel model, int samples = 0, bool stopped = false) {
    TSimLoggerSetup setup;
    setup.model = model;
    setup.trip = SimWaveTrip(samples, false);
    setup.trip.stopped = stopped;
    return setup;
}

// Writes the bytes and collects the answer up to its end byte (packet families) or its first byte.
Bytes Exchange(ComPort& port, const Bytes& request, bool packet) {
    for (std::uint8_t b : request)
        EXPECT_TRUE(port.WriteByte(b));
    Bytes answer;
    std::uint8_t b = 0;
    while (port.ReadByte(b)) {
        answer.push_back(b);
        if (!packet || b == 0x0D)
            break;
    }
    return answer;
}

TEST(SimLine, PresentsEachLoggerOfTheListInTurn) {
    TSimLine line({LoggerOf(TSimModel::Jov3a), LoggerOf(TSimModel::None), LoggerOf(TSimModel::Orvo, 30),
                   LoggerOf(TSimModel::Pavo, 30, true)});
    ASSERT_TRUE(line.Start()) << line.Pump().LastError().toStdString();
    ComPort port;
    ASSERT_TRUE(port.SetBaudIndex(8));
    ASSERT_TRUE(port.OpenDevice(line.DevicePath()));
    port.SetReadTimeoutMs(200);

    EXPECT_EQ(line.Presented(), 0);
    EXPECT_EQ(Exchange(port, {0x00}, false), Bytes{0x55});
    EXPECT_EQ(line.Next(), 1);
    EXPECT_TRUE(Exchange(port, {0x00, 0x55}, true).empty());
    EXPECT_EQ(line.Next(), 2);
    const Bytes orvo = Exchange(port, {0x00, 0x55}, true);
    ASSERT_GT(orvo.size(), 3u);
    EXPECT_EQ(Bytes(orvo.begin(), orvo.begin() + 3), (Bytes{0, 4, 6}));  // result, firmware 4, variant 6
    line.Next();
    const Bytes pavo = Exchange(port, {0x00, 0x55}, true);
    ASSERT_GT(pavo.size(), 3u);
    EXPECT_EQ(Bytes(pavo.begin(), pavo.begin() + 3), (Bytes{0, 4, 3}));
    EXPECT_EQ(line.Next(), 0);  // round again

    EXPECT_EQ(line.Mode(0), 0);   // a new logger is Ready
    EXPECT_EQ(line.Mode(1), -1);
    EXPECT_EQ(line.Mode(2), 2);   // logging
    EXPECT_EQ(line.Mode(3), 3);   // stopped

    line.Present(2);
    line.SetFaults({.drop = 1.0});
    EXPECT_TRUE(Exchange(port, {0x00, 0x55}, true).empty());
    port.Close();
    line.Stop();
}

TEST(SimLine, PavoKeepsTheNewestSamplesWhenItLoggedOverTheOldest) {
    TSimLoggerSetup setup = LoggerOf(TSimModel::Pavo, 5000, true);
    setup.trip.loopOverwrite = true;
    const TSimLoggerUnit unit = MakeSimLogger(setup);
    const TPavoSimIdentity identity;
    ASSERT_EQ(unit.recorded.temperatures.size(), 4681u);
    EXPECT_EQ(unit.recorded.temperatures.front(),
              PavoSimByteToValue(identity, PavoSimValueToByte(identity, setup.trip.temperatures[5000 - 4681])));
    EXPECT_EQ(unit.recorded.temperatures.back(),
              PavoSimByteToValue(identity, PavoSimValueToByte(identity, setup.trip.temperatures.back())));
}

}  // namespace
}  // namespace kvw::sim
