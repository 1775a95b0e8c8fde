#pragma once

// Damage to one memory-read answer of a logger, as a noisy line or a failing logger gives it:
// one byte or one bit of the CRC, of the data, or of the answer's length. The smallest damage
// each check has to catch: a check of only one CRC byte, or of whole bytes, lets some of it pass.

#include <cstdint>
#include <vector>

namespace kvw::sim {

enum class TSimAnswerDamage {
    CRCLowByte,   // every bit of the CRC's low byte flipped
    CRCHighByte,  // every bit of the CRC's high byte flipped
    CRCLowBit,    // the lowest bit of the CRC flipped
    CRCHighBit,   // the highest bit of the CRC flipped
    DataByte,     // the first data byte turned over after the CRC was taken
    DataBit,      // one bit of the last data byte flipped after the CRC was taken
    MissingByte,  // the last data byte lost after the CRC was taken: the answer is one short
    ExtraByte,    // a byte more after the data: the answer is one long
    EchoBit,      // Jov: one bit of the echoed address's last byte flipped
};

// Applies the damage to an answer's data (what the CRC covers) and CRC; the echo is the family's
// own business. Returns false for a damage that is not about the data or the CRC.
inline bool DamageAnswer(TSimAnswerDamage damage, std::vector<std::uint8_t>& data, std::uint16_t& crc)
{
    switch (damage) {
    case TSimAnswerDamage::CRCLowByte: crc ^= 0x00FF; return true;
    case TSimAnswerDamage::CRCHighByte: crc ^= 0xFF00; return true;
    case TSimAnswerDamage::CRCLowBit: crc ^= 0x0001; return true;
    case TSimAnswerDamage::CRCHighBit: crc ^= 0x8000; return true;
    case TSimAnswerDamage::DataByte:
        if (!data.empty())
            data.front() = std::uint8_t(~data.front());
        return true;
    case TSimAnswerDamage::DataBit:
        if (!data.empty())
            data.back() ^= 0x10;
        return true;
    case TSimAnswerDamage::MissingByte:
        if (!data.empty())
            data.pop_back();
        return true;
    case TSimAnswerDamage::ExtraByte: data.push_back(0x5A); return true;
    case TSimAnswerDamage::EchoBit: return false;
    }
    return false;
}

}  // namespace kvw::sim
