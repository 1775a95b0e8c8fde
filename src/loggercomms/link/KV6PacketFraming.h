#pragma once

// Framing shared by the Orvo and Pavo packet protocols (each engine keeps its own receiver,
// constants and command table on top of it):
// - command: code byte, payload, CRC low, CRC high, each escaped; then a raw 0Dh
// - escapes: 0Dh -> 1Bh 01h, 1Bh -> 1Bh 00h, 55h -> 1Bh 02h (a raw 55h is the wake-up byte)
// - CRC-16/CCITT-FALSE (poly 1021h, init FFFFh, no reflection, no final XOR) of the unescaped
//   bytes, sent low byte first
// - receive: a marked 00h is 1Bh, a marked 01h is 0Dh, any other marked byte is dropped with its
//   1Bh (so a 55h sent by the logger is lost and the CRC fails); a raw 0Dh ends the packet

#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace kvw {

class TSerialInterface2;

inline constexpr std::uint8_t kPacketTerminator = 0x0D;
inline constexpr std::uint8_t kPacketEscape = 0x1B;
inline constexpr std::uint8_t kPacketWakeupByte = 0x55;
inline constexpr std::uint16_t kPacketCRCInitial = 0xFFFF;

std::uint16_t UpdatePacketCRC(std::uint16_t crc, std::uint8_t value);
std::uint16_t PacketCRC(std::span<const std::uint8_t> bytes, std::uint16_t crc = kPacketCRCInitial);

void AppendEscapedByte(std::vector<std::uint8_t>& wire, std::uint8_t value);
// The whole command packet as it goes on the wire.
std::vector<std::uint8_t> BuildCommandPacket(std::uint8_t command, std::span<const std::uint8_t> payload);

// Undoes the escapes byte by byte.
class TPacketUnescaper {
public:
    enum class TStep { Store, Drop, End };
    TStep Take(std::uint8_t received, std::uint8_t& stored);
    void Reset() { marked_ = false; }

private:
    bool marked_ = false;
};

// A received packet (unescaped) taken apart: the result byte, the data between it and the CRC, and
// the CRC as received. Returns the CRC calculated over what precedes the received one; a packet
// shorter than three bytes cannot match it.
template <class TResponse>
std::uint16_t SplitResponsePacket(std::span<const std::uint8_t> stored, TResponse& response)
{
    const std::size_t length = stored.size();
    if (length >= 1)
        response.Result = stored[0];
    if (length >= 4) {
        const std::size_t data = std::min(length - 3, response.Data.size());
        response.DataLength = std::uint16_t(data);
        std::copy_n(stored.begin() + 1, data, response.Data.begin());
    }
    if (length >= 2)
        response.ReceivedCRC = std::uint16_t(stored[length - 2] | (stored[length - 1] << 8));
    return PacketCRC(stored.first(length >= 2 ? length - 2 : 0));
}

// An answer has no start marker: the rest of one cut off by a time-out, or refused as damaged or
// too long, would be read as the head of the next answer. After such a result the line is read and
// dropped until it has been quiet for `quietMs` (at most `limitMs`), before anything else is sent.
// Every receive of both families ends with this; true when the result called for it.
bool DropRestOfCutAnswer(TSerialInterface2& port, const QString& caller, TKV6InterfaceResult result,
                         std::uint32_t quietMs, std::uint32_t limitMs);

}  // namespace kvw
