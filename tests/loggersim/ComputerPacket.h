#pragma once

#include "loggersim/PacketSimFirmware.h"

#include <cstdint>
#include <vector>

namespace kvw::sim {

// A command packet as the computer sends it, written here from the wire rules rather than taken from
// the program's encoder: body and CRC escaped (1Bh 00h/01h/02h for 1Bh, 0Dh, 55h), then the end byte.
inline std::vector<std::uint8_t> ComputerPacket(const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> plain = body;
    const std::uint16_t crc = PacketSimCRC(body);
    plain.push_back(std::uint8_t(crc));
    plain.push_back(std::uint8_t(crc >> 8));
    std::vector<std::uint8_t> wire;
    for (std::uint8_t b : plain) {
        if (b == 0x0D || b == 0x1B || b == 0x55)
            wire.insert(wire.end(), {0x1B, std::uint8_t(b == 0x1B ? 0x00 : b == 0x0D ? 0x01 : 0x02)});
        else
            wire.push_back(b);
    }
    wire.push_back(0x0D);
    return wire;
}

}  // namespace kvw::sim
