/*
 * Builds the table of growing steps once and turns a sample byte into a signed count difference by
 * looking it up.
 */
#include "loggercomms/jov/logtable.h"

#include "foundation/Rounding.h"

#include <cmath>

namespace kvw {

TLogEncodingTable BuildLogEncodingTable()
{
    TLogEncodingTable table{};
    const double ratio = std::exp(std::log(125.0) / 127.0);
    for (int i = 0; i + 1 < kLogEncodingTableSize; ++i) {
        const std::uint16_t v = table[i];
        const std::int64_t next = Round(v * ratio);
        // Rounding alone would stick at small values, since 12 * 1.03875 rounds back to 12; adding
        // one instead keeps the table strictly rising.
        table[i + 1] = static_cast<std::uint16_t>(next > v ? next : v + 1);
    }
    return table;
}

const TLogEncodingTable& LogEncodingTable()
{
    static const TLogEncodingTable table = BuildLogEncodingTable();
    return table;
}

int JovDifferenceOfByte(std::uint8_t value)
{
    if (value < kJovMarkerByte)
        return LogEncodingTable()[value];
    if (value == kJovMarkerByte)
        return 0;
    return -static_cast<int>(LogEncodingTable()[value - kJovMarkerByte]);
}

} // namespace kvw
