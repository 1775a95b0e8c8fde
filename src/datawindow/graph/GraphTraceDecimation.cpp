/*
 * Reduces a trace to at most one entry per pixel column, so that drawing cost follows the width of
 * the view and not the length of the record. DecimateTrace walks the visible samples column by
 * column: TColumnWalk finds where a column ends, and TTraceBlockIndex supplies the lowest and
 * highest value in it from precomputed blocks. Missing values never enter the extremes, and a gap
 * between columns breaks the line. Sample numbers count from 1, while the index works on positions
 * from 0.
 */
#include "datawindow/graph/GraphTraceDecimation.h"

#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"

#include <algorithm>

namespace kvw {

namespace {

constexpr int kMarkerGap = 20;

void Widen(TTraceBlockIndex::TExtremes& e, double value)
{
    if (!IsPresentValue(value))
        return;
    if (!e.Found) {
        e = {value, value, true};
        return;
    }
    e.Minimum = std::min(e.Minimum, value);
    e.Maximum = std::max(e.Maximum, value);
}

void WidenBy(TTraceBlockIndex::TExtremes& e, const TTraceBlockIndex::TExtremes& other)
{
    if (!other.Found)
        return;
    Widen(e, other.Minimum);
    Widen(e, other.Maximum);
}

}  // namespace

TTraceBlockIndex::TTraceBlockIndex(std::span<const double> samples) : data_(samples.data()), size_(samples.size())
{
    // Rounded up, so a partly filled last block gets an entry too. A block without a present value
    // keeps the missing value in both arrays, which is how Extremes recognises it.
    const std::size_t blocks = (samples.size() + kBlockSize - 1) / kBlockSize;
    minima_.assign(blocks, kMissingSampleValue);
    maxima_.assign(blocks, kMissingSampleValue);
    for (std::size_t b = 0; b < blocks; ++b) {
        TExtremes e;
        const std::size_t end = std::min(samples.size(), (b + 1) * kBlockSize);
        for (std::size_t i = b * kBlockSize; i < end; ++i)
            Widen(e, samples[i]);
        if (e.Found) {
            minima_[b] = e.Minimum;
            maxima_[b] = e.Maximum;
        }
    }
}

bool TTraceBlockIndex::Covers(std::span<const double> samples) const
{
    // Compares only address and length, not contents: samples changed in place need a new index.
    return data_ == samples.data() && size_ == samples.size();
}

TTraceBlockIndex::TExtremes TTraceBlockIndex::Extremes(std::span<const double> samples, std::size_t first,
                                                       std::size_t last) const
{
    TExtremes e;
    // For an empty span size() - 1 wraps to the largest value; the empty test that follows returns
    // before it matters.
    last = std::min(last, samples.size() - 1);
    if (samples.empty() || first > last)
        return e;
    std::size_t i = first;
    if (Covers(samples)) {
        // Whole blocks inside the range come from the index; the ragged ends are scanned.
        for (; i <= last && i % kBlockSize != 0; ++i)
            Widen(e, samples[i]);
        // If blocks held 4 samples, the range 2..9 would scan 2 and 3, take 4..7 from block 1 and
        // scan 8 and 9. Without a matching index, the final loop scans the whole range, slower but
        // with the same result.
        for (; i + kBlockSize - 1 <= last; i += kBlockSize) {
            const std::size_t b = i / kBlockSize;
            WidenBy(e, {minima_[b], maxima_[b], IsPresentValue(minima_[b])});
        }
    }
    for (; i <= last; ++i)
        Widen(e, samples[i]);
    return e;
}

namespace {

// Keeps references to the view and the samples, so both must outlive it.
class TColumnWalk {
public:
    TColumnWalk(const TGraphView& view, const TTraceSamples& samples, std::int32_t last)
        : view_(view), samples_(samples), last_(last)
    {
    }

    int XOf(std::int32_t sample) const
    {
        return view_.XAtTime(samples_.FirstTime + (double(sample) - 1.0) * samples_.Period);
    }

    // The last sample sharing the pixel column of this one.
    std::int32_t ColumnEnd(std::int32_t sample) const
    {
        if (!(samples_.Period > 0))
            return last_;  // no time passes between samples: one column
        const int x = XOf(sample);
        std::int32_t low = sample;
        std::int32_t high = last_;
        // A binary search that relies on the x position never falling as the sample number rises.
        // The middle is rounded up so that low = middle always advances; rounded down, low 4 and
        // high 5 would repeat for ever. If samples 1 to 3 share a column and the last is 8, the
        // middles are 5, 3 and 4, and the result is 3.
        while (low < high) {
            const std::int32_t middle = low + (high - low + 1) / 2;
            if (XOf(middle) <= x)
                low = middle;
            else
                high = middle - 1;
        }
        return low;
    }

    double Value(std::int32_t sample) const { return samples_.Values[static_cast<std::size_t>(sample - 1)]; }
    bool Present(std::int32_t sample) const { return IsPresentValue(Value(sample)); }

private:
    const TGraphView& view_;
    const TTraceSamples& samples_;
    std::int32_t last_;
};

}  // namespace

std::vector<TTraceColumn> DecimateTrace(const TGraphView& view, const TTraceSamples& samples, std::int32_t first,
                                        std::int32_t last, const TTraceBlockIndex& index)
{
    std::vector<TTraceColumn> columns;
    const auto count = static_cast<std::int32_t>(samples.Values.size());
    first = std::max(first, 1);
    last = std::min(last, count);
    const TColumnWalk walk(view, samples, last);
    std::int32_t previousLast = 0;
    int previousX = 0;
    for (std::int32_t start = first; start <= last;) {
        const std::int32_t end = walk.ColumnEnd(start);
        std::int32_t a = start;
        while (a <= end && !walk.Present(a))
            ++a;
        if (a > end) {
            start = end + 1;
            continue;  // nothing present in this column
        }
        std::int32_t b = end;
        // Needs no lower bound, since sample a is present and stops it.
        while (!walk.Present(b))
            --b;
        const auto extremes = index.Extremes(samples.Values, static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - 1));
        TTraceColumn c;
        c.X = walk.XOf(a);
        c.FirstSample = a;
        c.LastSample = b;
        c.First = walk.Value(a);
        c.Last = walk.Value(b);
        c.Minimum = extremes.Minimum;
        c.Maximum = extremes.Maximum;
        // If the previous column ended at sample 10 and this one begins at 12, sample 11 is
        // missing and the line breaks. A gap inside a single column does not break it.
        const bool afterGap = previousLast > 0 && a > previousLast + 1;
        c.StartsLine = previousLast == 0 || afterGap;
        // A point is marked at sample 1, after a gap, at least 20 pixels right of the previous
        // column (120 after 100, but not 119), or when the record's last sample stands alone in
        // its column.
        c.Marker = a == 1 || afterGap || (!c.StartsLine && c.X - previousX >= kMarkerGap) || (a == b && a == count);
        // The record's last sample gets its own mark only when it is not also the column's first,
        // which Marker deals with.
        c.LastMarker = b == count && b != a;
        columns.push_back(c);
        previousLast = b;
        previousX = c.X;
        // ColumnEnd never returns less than start, so each pass moves on by at least one sample.
        start = end + 1;
    }
    return columns;
}

}  // namespace kvw
