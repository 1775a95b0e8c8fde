#include "ComputerPacket.h"
#include "loggersim/PacketSimFirmware.h"

#include <gtest/gtest.h>

namespace kvw::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

class Collect : public TSimOutput {
public:
    void Send(const Bytes& bytes, int /*lateMs*/) override { sent.insert(sent.end(), bytes.begin(), bytes.end()); }
    Bytes sent;
};

// The answer without its escapes and terminator.
Bytes Plain(const Bytes& wire) {
    Bytes plain;
    for (std::size_t i = 0; i + 1 < wire.size(); ++i) {
        if (wire[i] == 0x1B) {
            plain.push_back(wire[++i] == 0x00 ? 0x1B : 0x0D);
            continue;
        }
        plain.push_back(wire[i]);
    }
    return plain;
}

Bytes Feed(TPacketSimFirmware& firmware, const Bytes& bytes) {
    Collect out;
    for (std::uint8_t b : bytes)
        firmware.OnByte(b, TPacketSimFirmware::kBaud, 0, out);
    return out.sent;
}

TEST(PacketSimFirmware, AnswersStatusAndMemoryWithValidCRC) {
    TPacketSimConfig config;
    config.channelMask = 0x03;
    TPacketSimFirmware firmware(config);
    firmware.Area(1)[0x40] = 0x0D;  // must travel escaped
    const Bytes status = Plain(Feed(firmware, {0x00, 0x55}));
    ASSERT_EQ(status.size(), 1u + 21 + 8 + 2);
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(status[1 + 20], 0x03);
    EXPECT_EQ(PacketSimCRC(Bytes(status.begin(), status.end() - 2)), status[status.size() - 2] | (status.back() << 8));

    const Bytes wire = Feed(firmware, ComputerPacket({2, 2, 0, 1, 0x40, 0, 0, 0}));
    EXPECT_EQ(std::count(wire.begin(), wire.end(), 0x0D), 1);
    const Bytes answer = Plain(wire);
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 3), (Bytes{0, 0x0D, 0}));

    Bytes damaged = ComputerPacket({6});
    damaged[1] ^= 0xFF;
    EXPECT_EQ(Plain(Feed(firmware, damaged))[0], 2);  // "Bad CRC in command"
}

TEST(PacketSimFirmware, WritesNeedTheNextKey) {
    TPacketSimFirmware firmware(TPacketSimConfig{});
    const std::uint32_t next = PacketSimNextKey(firmware.KeyState());
    auto write = [&](std::uint32_t key) {
        Bytes body{3, 1, 0, 0x00, 0x20, 0, 0, 0x77};
        for (int k = 0; k < 4; ++k)
            body.push_back(std::uint8_t(0x77 ^ (key >> (8 * k))));
        body.push_back(0xAB);
        return Plain(Feed(firmware, ComputerPacket(body)))[0];
    };
    EXPECT_EQ(write(next + 1), 5);   // a stale key is refused and not taken
    EXPECT_EQ(write(next), 0);
    EXPECT_EQ(firmware.Area(0)[0x2000], 0xAB);
    EXPECT_EQ(firmware.KeyState(), next);
}

TEST(PacketSimFirmware, RecordsATripInTheRingLayout) {
    TPacketSimFirmware firmware(TPacketSimConfig{});
    const auto recorded = firmware.RecordOrvoTrip({{1000}, {1001}, {1000}});
    const Bytes expected{0xE8, 0x03, 0xE8, 0x03, 0xEE, 0xEE, 0xEE, 0x80, 0x7F, 0x00, 0x01, 0x81, 0x7F};
    EXPECT_EQ(Bytes(firmware.Area(4).begin(), firmware.Area(4).begin() + 13), expected);
    EXPECT_EQ(recorded, (std::vector<std::vector<int>>{{1000}, {1001}, {1000}}));
    EXPECT_EQ(firmware.StorageInfo()[4], 12);
    EXPECT_EQ(firmware.StorageInfo()[8], 0x01);
}

// A looping logger writes on round a ring of 32 bytes: thirty samples, each one count above the
// last, leave the 22 newest behind the end byte FFh at 7, the start record moved on to 8 with the
// count of the last sample given up (1007) and its own end byte at 16; between them lie stale deltas.
TEST(PacketSimFirmware, ALoopingTripWritesOnRoundTheRingOverItsOldestSamples) {
    TPacketSimFirmware firmware(TPacketSimConfig{});
    std::vector<std::vector<int>> trip;
    for (int s = 0; s < 30; ++s)
        trip.push_back({1000 + s});
    const auto recorded = firmware.RecordOrvoTrip(trip, {}, 32, true);
    Bytes expected(32, 0x01);
    expected[7] = 0xFF;
    for (std::size_t at : {8u, 10u}) {
        expected[at] = 0xEF;
        expected[at + 1] = 0x03;
    }
    expected[15] = 0x80;
    expected[16] = 0xFF;
    EXPECT_EQ(Bytes(firmware.Area(4).begin(), firmware.Area(4).begin() + 32), expected);
    ASSERT_EQ(recorded.size(), 22u);
    EXPECT_EQ(recorded.front(), std::vector<int>{1008});
    EXPECT_EQ(recorded.back(), std::vector<int>{1029});
    const Bytes storage(firmware.StorageInfo().begin(), firmware.StorageInfo().end());
    EXPECT_EQ(storage, (Bytes{8, 0, 0, 0, 7, 0, 0, 0, 0x03}));  // tail on the start record, head on the end

    // Without the loop the trip keeps what fits, its end byte the ring's last.
    const auto kept = firmware.RecordOrvoTrip(trip, {}, 32, false);
    EXPECT_EQ(kept.size(), 22u);
    EXPECT_EQ(kept.back(), std::vector<int>{1021});
    EXPECT_EQ(firmware.Area(4)[31], 0x7F);
    EXPECT_EQ(firmware.StorageInfo()[8], 0x01);
}

}  // namespace
}  // namespace kvw::sim
