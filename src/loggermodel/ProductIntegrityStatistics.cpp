/*
 * Sorts a channel's marked range into one of five end states by its course against the display
 * limits, measures how long the stages lasted and picks a sentence for the outcome.
 * CalculateProductIntegrityStatistics clears the record, enters the range and the minimum's place,
 * and only then runs TIntegrityWalk, which reads some of those fields back while it writes entry
 * samples, exit samples and times into the same record. The stages only move forward, at most one
 * per sample, and the walk stops at Warmed. End state, start zone and the range's minimum then
 * select a row of kResultRows.
 */
#include "loggermodel/ProductIntegrityStatistics.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/KVWTranslationRoutines.h"
#include "loggermodel/ColdChainStatistics.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"

#include <array>
#include <exception>
#include <optional>

namespace kvw {

namespace {

using namespace PIPState;

// Warmed is reached from CoolZone as well as from BackInCoolZone, so the end state alone does not
// tell whether the product went below the cool zone on the way; the range's minimum settles it.
enum class MinimumRule
{
    Any,
    AtOrAbove,
    Below
};

struct TResultRow
{
    std::uint8_t EndState;
    std::uint8_t StartZone; // 0: any
    MinimumRule Minimum;
    const char* Text;
};

const char* const kUnknownResult = "Unknown result for product integrity profile";

// No two rows overlap, so their order does not matter. A walk that starts in Below can return only
// to BackInCoolZone, never to CoolZone, and its minimum lies under the lower limit from the start:
// hence the unknown text for CoolZone from Below, and no AtOrAbove row for Warmed from Below.
constexpr std::array<TResultRow, 15> kResultRows{{
    {Ambient, 0, MinimumRule::Any, "Product did not reach cool zone"},
    {CoolZone, CoolZone, MinimumRule::Any, "Product started in cool zone and remained there"},
    {CoolZone, Ambient, MinimumRule::Any,
     "Product started in ambient, cooled to cool zone and remained there"},
    {CoolZone, Below, MinimumRule::Any, "Unknown result for product integrity profile"},
    {Below, Ambient, MinimumRule::Any,
     "Product started in ambient and cooled below cool zone and remained there"},
    {Below, CoolZone, MinimumRule::Any, "Product started in cool zone and cooled to below cool zone"},
    {Below, Below, MinimumRule::Any, "Product started below cool zone and remained there"},
    {BackInCoolZone, Ambient, MinimumRule::Any,
     "Product started in ambient, finished in cool zone, and cooled below cool zone for a time"},
    {BackInCoolZone, CoolZone, MinimumRule::Any,
     "Product started in cool zone and cooled below cool zone for a time"},
    {BackInCoolZone, Below, MinimumRule::Any, "Product started below cool zone and finished in cool zone"},
    {Warmed, Ambient, MinimumRule::AtOrAbove,
     "Product started in ambient, finished in ambient, and entered cool zone for a time"},
    {Warmed, CoolZone, MinimumRule::AtOrAbove, "Product started in cool zone and finished in ambient"},
    {Warmed, Ambient, MinimumRule::Below,
     "Product started in ambient, finished in ambient, and cooled below cool zone for a time"},
    {Warmed, CoolZone, MinimumRule::Below,
     "Product started in cool zone, finished in ambient, and cooled below cool zone for a time"},
    {Warmed, Below, MinimumRule::Below, "Product started below cool zone and finished in ambient"},
}};

// The state machine's walk over the marked range.
class TIntegrityWalk
{
public:
    TIntegrityWalk(const TKV6LoggerDataSet& dataSet, int channel, const TStatisticsRecord2& marked,
                   TPIPStatisticsRecord& record)
        : m_DataSet(dataSet), m_Values(dataSet.SampleValues(channel)),
          m_Upper(dataSet.Channel(channel).DisplayUpperLimit), m_Lower(dataSet.Channel(channel).DisplayLowerLimit),
          m_Marked(marked), m_R(record)
    {
    }

    std::uint8_t Run();

private:
    // Both end samples count: 5 to 8 is four periods. Adjoining stages share the sample at which
    // one turns into the other, so their times can add up to more than the total. The 64-bit
    // parameters keep the subtraction from overflowing.
    double Span(std::int64_t from, std::int64_t to) const
    {
        return static_cast<double>(to - from + 1) * m_DataSet.SamplePeriod;
    }
    double Value(std::int32_t sample) const { return m_Values(sample); }
    double FirstValue() const;
    std::uint8_t StartState();
    std::uint8_t Step(std::uint8_t state, std::int32_t i, double average);
    void Finish(std::uint8_t state);
    void ExitMeasures();
    double MarkedMean();

    const TKV6LoggerDataSet& m_DataSet;
    TSampleValues m_Values;
    double m_Upper;
    double m_Lower;
    const TStatisticsRecord2& m_Marked;
    TPIPStatisticsRecord& m_R;
    std::optional<double> m_MarkedMean;
};

// The first present value of the marked range; the missing marker when there is none.
double TIntegrityWalk::FirstValue() const
{
    for (std::int32_t i = m_DataSet.StartSample; i <= m_DataSet.EndSample; ++i)
        if (IsPresentValue(Value(i)))
            return Value(i);
    return kMissingSampleValue;
}

// Judges the first present value itself, not an average; a value equal to either limit is in the
// cool zone. A start below also sets the cool zone entry, but CoolZoneTimeFirst then stays 0, as
// only the CoolZone state writes it.
std::uint8_t TIntegrityWalk::StartState()
{
    const double d = FirstValue();
    if (d > m_Upper)
        return Ambient;
    m_R.CoolZoneEntrySample = m_DataSet.StartSample;
    if (d < m_Lower) {
        m_R.BelowEntrySample = m_DataSet.StartSample;
        return Below;
    }
    return CoolZone;
}

// Both earlier values begin as the first present one, so the first average is that value. With an
// upper limit of 5, a lower limit of 0 and samples 8, 6, 3, 2 the averages are 8, 7.33, 5.67 and
// 3.67: the cool zone is entered at the fourth sample, though the third already reads 3.
std::uint8_t TIntegrityWalk::Run()
{
    std::uint8_t state = StartState();
    m_R.StartZone = state;
    double previous = FirstValue();
    double beforePrevious = previous;
    // Warmed is final: the rest of the range cannot change the result. Missing samples are passed
    // over: the average runs over the last three present ones.
    for (std::int32_t i = m_DataSet.StartSample; i <= m_DataSet.EndSample && state != Warmed; ++i) {
        const double v = Value(i);
        if (!IsPresentValue(v))
            continue;
        state = Step(state, i, (v + previous + beforePrevious) / 3);
        beforePrevious = previous;
        previous = v;
    }
    Finish(state);
    return state;
}

// Makes at most one transition and records the sample and the time of the stage it closes. The
// comparisons are strict, so an average equal to a limit changes nothing. A jump from below to
// above the upper limit still passes through BackInCoolZone and needs another present sample to
// reach Warmed; a second drop below the cool zone leaves BackInCoolZone as it is.
std::uint8_t TIntegrityWalk::Step(std::uint8_t state, std::int32_t i, double average)
{
    switch (state) {
    case Ambient:
        if (average < m_Upper) {
            m_R.CoolZoneEntrySample = i;
            m_R.AmbientTimeBefore = Span(m_DataSet.StartSample, i);
            return CoolZone;
        }
        break;
    case CoolZone:
        if (average < m_Lower) {
            m_R.BelowEntrySample = i;
            m_R.CoolZoneTimeFirst = Span(m_R.CoolZoneEntrySample, i);
            return Below;
        }
        if (average > m_Upper) {
            m_R.AmbientExitSample = i;
            m_R.CoolZoneTimeFirst = Span(m_R.CoolZoneEntrySample, i);
            // AmbientExitSample has to be set by now, as ExitMeasures reads it.
            ExitMeasures();
            return Warmed;
        }
        break;
    case Below:
        if (average > m_Lower) {
            m_R.CoolZoneReentrySample = i;
            m_R.BelowTime = Span(m_R.BelowEntrySample, i);
            return BackInCoolZone;
        }
        break;
    case BackInCoolZone:
        if (average > m_Upper) {
            m_R.AmbientExitSample = i;
            m_R.CoolZoneTimeSecond = Span(m_R.CoolZoneReentrySample, i);
            ExitMeasures();
            return Warmed;
        }
        break;
    default:
        break;
    }
    return state;
}

// Closes the stage still open when the samples ran out. In the two cool zone states the end of the
// range stands in for the exit to ambient.
void TIntegrityWalk::Finish(std::uint8_t state)
{
    const std::int32_t end = m_DataSet.EndSample;
    switch (state) {
    case Warmed:
        m_R.AmbientTimeAfter = Span(m_R.AmbientExitSample, end);
        ExitMeasures();
        break;
    case CoolZone:
        m_R.MinimumToExitTime = Span(m_R.MinimumSample, end);
        m_R.CoolZoneTimeFirst = Span(m_R.CoolZoneEntrySample, end);
        m_R.CoolZoneTimeSecond = 0;
        m_R.AmbientExitSample = end;
        m_R.MeanTemperature = MarkedMean();
        break;
    case BackInCoolZone:
        m_R.MinimumToExitTime = Span(m_R.MinimumSample, end);
        m_R.CoolZoneTimeSecond = Span(m_R.CoolZoneReentrySample, end);
        m_R.AmbientExitSample = end;
        m_R.MeanTemperature = MarkedMean();
        break;
    default:
        break; // ambient throughout, or still below: the mean stays 0
    }
}

// The minimum and the mean are those of the whole marked range, including samples after the exit.
void TIntegrityWalk::ExitMeasures()
{
    m_R.MinimumToExitTime = Span(m_R.MinimumSample, m_R.AmbientExitSample);
    m_R.MeanTemperature = MarkedMean();
}

// Summed once, however often the walk asks. The marked record, when it was calculated, holds the
// same sum of the same samples in the same order.
double TIntegrityWalk::MarkedMean()
{
    if (m_MarkedMean)
        return *m_MarkedMean;
    const std::int32_t start = m_DataSet.StartSample;
    const std::int32_t end = m_DataSet.EndSample;
    double sum = 0;
    std::int64_t count = 0;
    // The record counts samples from 0, the data set from 1: a range of 11 to 50 matches only
    // indexes 10 and 49. A record of any other range is passed over and the sum made here.
    if (m_Marked.Status == 0 && m_Marked.FirstIndex == start - 1 && m_Marked.LastIndex == end - 1) {
        sum = m_Marked.Total;
        count = m_Marked.Count;
    } else {
        for (std::int32_t i = start; i <= end; ++i)
            if (IsPresentValue(Value(i))) {
                sum += Value(i);
                ++count;
            }
    }
    m_MarkedMean = DivideOrZeroBy(static_cast<double>(count), sum);
    return *m_MarkedMean;
}

} // namespace

// Returns the first row that fits. For Warmed from Ambient with the minimum below, the AtOrAbove
// row compares false with true and is skipped, and the Below row matches. A combination without a
// row gives the unknown text.
QString ProductIntegrityResultText(std::uint8_t endState, std::uint8_t startZone, bool minimumBelow)
{
    for (const TResultRow& row : kResultRows) {
        if (row.EndState != endState || (row.StartZone != 0 && row.StartZone != startZone))
            continue;
        if (row.Minimum == MinimumRule::Any || (row.Minimum == MinimumRule::Below) == minimumBelow)
            return QString::fromUtf8(row.Text);
    }
    return QString::fromUtf8(kUnknownResult);
}

// An exception is recorded and goes no further; fields written before it keep their values.
void CalculateProductIntegrityStatistics(IDataWindowView& window, int channel)
{
    TKV6LoggerDataSet& dataSet = window.DataSet();
    TKV6LoggerChannel& data = dataSet.Channel(channel);
    TPIPStatisticsRecord& record = data.ColdChain.PIPStatistics;
    try {
        // Lives until the sentence is chosen, as the marked record may refer to it.
        TStatisticsRecord2 scratch;
        const TStatisticsRecord2& marked = MarkedRangeRecord(dataSet, data, scratch);
        record = {};
        record.FirstSample = dataSet.StartSample;
        // The exit starts out as the end of the range, which is what a walk ending in Ambient or
        // Below leaves in place.
        record.LastSample = record.AmbientExitSample = dataSet.EndSample;
        // Must come before the walk, which measures the time from the minimum to the exit; the
        // index counts from 0, samples from 1.
        record.MinimumSample = marked.MinimumIndex + 1;
        record.EndState = TIntegrityWalk(dataSet, channel, marked, record).Run();
        record.TimeToMinimum =
            static_cast<double>(static_cast<std::int64_t>(record.MinimumSample) - dataSet.StartSample + 1) *
            dataSet.SamplePeriod;
        record.CoolZoneTime = record.CoolZoneTimeFirst + record.CoolZoneTimeSecond;
        record.TotalTime =
            static_cast<double>(static_cast<std::int64_t>(dataSet.EndSample) - dataSet.StartSample + 1) *
            dataSet.SamplePeriod;
        // The minimum is a single reading while the states follow averages: one brief dip under
        // the lower limit can select a "cooled below" sentence though the walk never entered
        // Below.
        record.ResultText = Translate(ProductIntegrityResultText(record.EndState, record.StartZone,
                                                                 marked.Minimum < data.DisplayLowerLimit));
    } catch (const std::exception& error) {
        RecordException(QStringLiteral("CalculateProductIntegrityStatistics"),
                        QString::fromUtf8(error.what()));
    }
}

} // namespace kvw
