/*
 * Turns one byte of the sample stream into a signed count change, using a single table of
 * magnitudes for both signs.
 */
#include "loggercomms/orvo/KV6LoggerInterfaceOrvoLogEncodingTable.h"

namespace kvw {

const std::array<int, 127> OrvoLogEncodingTable{
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,
    22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  41,  43,  45,  47,
    49,  51,  53,  55,  57,  59,  61,  63,  65,  68,  71,  74,  77,  80,  83,  86,  89,  92,  96,  100, 104, 108,
    112, 116, 120, 125, 130, 135, 140, 145, 151, 157, 163, 169, 176, 183, 190, 197, 205, 213, 221, 230, 239, 248,
    258, 268, 278, 289, 300, 312, 324, 337, 350, 364, 378, 393, 408, 424, 440, 457, 475, 493, 512, 532, 553, 574,
    596, 619, 643, 668, 694, 721, 749, 778, 808, 839, 872, 906, 941, 977, 1015, 1054, 1095};

int DecodeOrvoLogByte(std::uint8_t value) {
    // These codes must leave first: 7Fh and FFh would both index entry 127, one past the table's
    // end.
    if (value == kOrvoLogEnd || value == kOrvoLogMarker || value == kOrvoLogEndOverwritten)
        return 0;
    // 28h is index 40 and gives +41.
    if (value < kOrvoLogMarker)
        return OrvoLogEncodingTable[value];
    // A8h is 168, less 128 is index 40, so -41.
    return -OrvoLogEncodingTable[value - kOrvoLogMarker];
}

}  // namespace kvw
