#pragma once

// A trace with more samples than pixel columns is drawn from one entry per column: the column's
// first and last present sample and the smallest and largest value in it. Missing values
// (-123456.78) leave a gap: the line does not run through them. The block index keeps per-block
// extremes so that a column spanning many samples costs a few block reads, not a sample scan.

#include "datawindow/graph/GraphGeometry.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kvw {

class TTraceBlockIndex {
public:
    static constexpr std::size_t kBlockSize = 16;

    TTraceBlockIndex() = default;
    explicit TTraceBlockIndex(std::span<const double> samples);

    // Built over exactly these samples (the same storage and count).
    bool Covers(std::span<const double> samples) const;
    // Extremes of the present values of samples first..last (0-based, inclusive). Without an index
    // for these samples the range is scanned.
    struct TExtremes {
        double Minimum = 0;
        double Maximum = 0;
        bool Found = false;
    };
    TExtremes Extremes(std::span<const double> samples, std::size_t first, std::size_t last) const;

private:
    std::vector<double> minima_;
    std::vector<double> maxima_;
    const double* data_ = nullptr;
    std::size_t size_ = 0;
};

struct TTraceColumn {
    int X = 0;
    std::int32_t FirstSample = 0;  // first and last present sample of the column, 1-based
    std::int32_t LastSample = 0;
    double First = 0, Minimum = 0, Maximum = 0, Last = 0;
    bool StartsLine = false;  // no line from the previous column: the first one drawn, or after a gap
    bool Marker = false;      // point marker at the first sample
    bool LastMarker = false;  // point marker at the last sample (the channel's last, in a dense column)

    bool operator==(const TTraceColumn&) const = default;
};

struct TTraceSamples {
    std::span<const double> Values;  // sample 1 first
    TDateTime FirstTime = 0;
    double Period = 0;
};

// Columns of samples first..last (1-based, within the values) in order of x. A sample gets a
// marker when it is sample 1, starts a line after a gap, stands 20 pixels or more from the last
// drawn point, or is the channel's last sample.
std::vector<TTraceColumn> DecimateTrace(const TGraphView& view, const TTraceSamples& samples, std::int32_t first,
                                        std::int32_t last, const TTraceBlockIndex& index);

}  // namespace kvw
