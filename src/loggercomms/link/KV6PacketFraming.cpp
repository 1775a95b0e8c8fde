/*
 * Builds outgoing command packets and undoes the escapes of incoming ones. The checksum runs over
 * unescaped bytes in both directions, so escaping changes only what travels on the wire. The
 * unescaper keeps its state between calls, and a separate step clears the line after a broken
 * answer.
 */
#include "loggercomms/link/KV6PacketFraming.h"

#include "loggercomms/link/SerialInterface2.h"

#include <array>

namespace kvw {

namespace {

// Entry i is the CRC effect of top byte i after eight shifts: for 1, the bit reaches the top after
// seven, and the eighth gives 1021h.
constexpr std::array<std::uint16_t, 256> MakeCRCTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t crc = std::uint16_t(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = std::uint16_t((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kCRCTable = MakeCRCTable();

}  // namespace

std::uint16_t UpdatePacketCRC(std::uint16_t crc, std::uint8_t value) {
    return std::uint16_t((crc << 8) ^ kCRCTable[((crc >> 8) ^ value) & 0xFF]);
}

std::uint16_t PacketCRC(std::span<const std::uint8_t> bytes, std::uint16_t crc) {
    for (std::uint8_t b : bytes)
        crc = UpdatePacketCRC(crc, b);
    return crc;
}

void AppendEscapedByte(std::vector<std::uint8_t>& wire, std::uint8_t value) {
    switch (value) {
    case kPacketTerminator:
        wire.insert(wire.end(), {kPacketEscape, 0x01});
        break;
    case kPacketEscape:
        wire.insert(wire.end(), {kPacketEscape, 0x00});
        break;
    case kPacketWakeupByte:
        wire.insert(wire.end(), {kPacketEscape, 0x02});
        break;
    default:
        wire.push_back(value);
    }
}

std::vector<std::uint8_t> BuildCommandPacket(std::uint8_t command, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> wire;
    std::uint16_t crc = UpdatePacketCRC(kPacketCRCInitial, command);
    AppendEscapedByte(wire, command);
    for (std::uint8_t b : payload) {
        AppendEscapedByte(wire, b);
        crc = UpdatePacketCRC(crc, b);
    }
    // The CRC bytes are escaped too, as a raw 0Dh among them would end the packet early.
    AppendEscapedByte(wire, std::uint8_t(crc & 0xFF));
    AppendEscapedByte(wire, std::uint8_t(crc >> 8));
    wire.push_back(kPacketTerminator);
    return wire;
}

// An escape byte is remembered until the next call, so a pair may be split between two reads. The
// byte after it is judged as marked first, so even a 0Dh there is dropped and does not end the
// packet. The output is written only when Store is returned.
TPacketUnescaper::TStep TPacketUnescaper::Take(std::uint8_t received, std::uint8_t& stored) {
    if (marked_) {
        marked_ = false;
        if (received == 0x00) {
            stored = kPacketEscape;
            return TStep::Store;
        }
        if (received == 0x01) {
            stored = kPacketTerminator;
            return TStep::Store;
        }
        return TStep::Drop;
    }
    if (received == kPacketEscape) {
        marked_ = true;
        return TStep::Drop;
    }
    if (received == kPacketTerminator)
        return TStep::End;
    stored = received;
    return TStep::Store;
}

// Other results return false at once and leave the line unread.
bool DropRestOfCutAnswer(TSerialInterface2& port, const QString& caller, TKV6InterfaceResult result,
                         std::uint32_t quietMs, std::uint32_t limitMs) {
    if (result != KV6Result::BadCRCInResponse && result != KV6Result::PartResponse &&
        result != KV6Result::OverflowResponse)
        return false;
    port.DiscardUntilQuiet(caller, quietMs, limitMs);
    return true;
}

}  // namespace kvw
