#pragma once

// The reader of the older generation's data files (".kv"): the two memory images of a Jov logger,
// its samples and markers and up to ten user text fields, under a CRC-32. Read only: such a file
// is loaded into a data set and, when the user wishes, saved again as a KVX file.
//
// Layout (little-endian):
//   header 32 bytes: "QZVXPL", version 5..8 (16-bit), logger time (32-bit seconds since 1980),
//                    firmware version byte, writer version word, CRC register, 12 unused, check byte
//   internal image 128, configuration block 256
//   versions 6..8: ten labels (17 bytes each), ten values (65 bytes each), 4096 reserved
//   version 5: one 64-character text
//   markers: count (at most 100) and 100 sample numbers
//   versions 7, 8: temperature count and words, humidity count and words
//   versions 5, 6: the rest of the file as temperature words

#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace kvw {

inline constexpr int kLegacyHeaderSize = 32;
inline constexpr int kLegacyFieldCount = 10;
inline constexpr int kLegacyLabelLength = 16;
inline constexpr int kLegacyValueLength = 64;
inline constexpr int kLegacyReservedSize = 4096;
inline constexpr int kLegacyMaxMarkers = 100;
inline constexpr int kLegacyMaxSamples = 32768;
inline constexpr char kLegacyMagic[] = "QZVXPL";

// The parts of a file the CRC covers, as they stand in the file.
struct TLegacyFileBlocks {
    std::uint16_t Version = 0;
    QByteArray Internal;       // 128 bytes
    QByteArray Configuration;  // 256 bytes
    QByteArray Markers;        // count word and 100 sample numbers
    QByteArray TemperatureCount;  // versions 7, 8: the count word
    QByteArray TemperatureWords;
    QByteArray HumidityCount;
    QByteArray HumidityWords;
};

// The register (from FFFFFFFFh, not inverted) and the 8-bit sum of its low bytes after each run.
struct TLegacyCRC {
    std::uint32_t Register = 0;
    std::uint8_t ByteSum = 0;
};
TLegacyCRC CalculateLegacyFileCRC(const TLegacyFileBlocks& blocks);

// Stores the computed CRC and byte sum with the header's CRC and check byte in the data set.
void CheckLegacyFileCRC(const TLegacyFileBlocks& blocks, std::uint32_t headerCRC, std::uint8_t headerCheckByte,
                        TKV6LoggerDataSet& dataSet);

// Markers as a run of equal sample numbers in file order: 5, 5, 9, 5 gives (5, 2), (9, 1), (5, 1).
TMarkerList GroupLegacyMarkers(const std::vector<std::uint16_t>& sampleNumbers);

// Result 0 on success. The data set is reset first; after a failure it holds what was set so far.
// A CRC mismatch is no failure: the file loads with DigestStatus 2.
void LoadDataSetFromLegacyFile(const QString& fileName, TKV6LoggerDataSet& dataSet, TKV6InterfaceResult& result,
                               QString& resultText);

}  // namespace kvw
