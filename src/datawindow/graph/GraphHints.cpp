/*
 * Builds the hint for the pointer's place on the graph and the panel texts for one sample. A
 * comment under the pointer is tried first, then each channel of the displayed parameter through
 * TChannelHint, and the axis last. All of them write to one string, and nearly every step holds
 * back once it has content, so the order of the calls sets which hint wins. Lines in the channel
 * and axis hints end in a carriage return. Hit tests place values through the same view and
 * humidity mapping as GraphGeometry.
 */
#include "datawindow/graph/GraphHints.h"

#include "loggermodel/KV6ChannelsOfMode.h"
#include "datawindow/graph/GraphAnnotations.h"
#include "datawindow/graph/GraphComments.h"
#include "datawindow/graph/GraphPaintContext.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "settings/ProgramSettings.h"

#include <cstdlib>

namespace kvw {

namespace {

// In pixels and inclusive, so a level is hit from 10 rows above it to 10 rows below.
constexpr int kNear = 10;
constexpr int kHumidityChannel = 2;

// The hint of one channel, in steps from the range's extremes to the refrigeration index; each
// adds only while nothing was found yet.
class TChannelHint {
public:
    TChannelHint(const TKV6LoggerDataSet& d, const TGraphSettings& s, const TGraphPointer& p, int channel, QString& hint)
        : d_(d), s_(s), p_(p), channel_(channel), hint_(hint), view_(GraphViewOf(d)), ch_(d.Channel(channel)),
          humidity_(channel == kHumidityChannel)
    {
    }

    // The order is the priority. An extreme of the start-to-end range is described as such before
    // it can be taken for one of all samples, and marked levels come before the plain trace. The
    // steps skipped for humidity deal with temperature only.
    void Build()
    {
        RangeExtremesAndMean();
        if (!humidity_)
            TTVPeriods();
        AllSamples();
        if (!humidity_) {
            MeanKinetic();
            ProductIntegrity();
        }
        LimitsOrTrace();
        if (!humidity_)
            RefrigerationIndex();
    }

private:
    QString Quantity() const { return humidity_ ? QStringLiteral("humidity") : QStringLiteral("temperature"); }
    double Graph(double v) const { return humidity_ ? HumidityToGraphValue(v, s_.Fahrenheit) : v; }
    // Takes a value in its own unit; Graph maps humidity to the temperature scale first. Passing
    // an already mapped value would convert it twice.
    int Y(double v) const { return view_.YAtValue(Graph(v)); }
    QString ValueText(double v) const { return humidity_ ? FormatHumidity(v) : DisplayTemperatureWithUnit(v); }
    QString Value3Text(double v) const
    {
        return humidity_ ? Humidity3WithUnitText(v) : DisplayTemperature3WithUnit(v);
    }
    bool NearLevel(double v) const { return std::abs(p_.Y - Y(v)) <= kNear; }
    // Both the sample's time and its value must be near the pointer. The bounds come first because
    // the later terms read the sample.
    bool NearSample(std::int32_t sample) const
    {
        return sample >= 1 && sample <= d_.SamplesLogged &&
               std::abs(p_.X - view_.XAtTime(d_.SampleTime(sample))) <= kNear &&
               NearLevel(d_.GetSampleValue(channel_, sample));
    }
    bool InRange(std::int32_t sample) const { return sample >= d_.StartSample && sample <= d_.EndSample; }

    // Lines of this channel: the caption leads when they are the hint's first content.
    void Add(const QStringList& lines, bool caption = true)
    {
        // Once the hint has content no caption is added, so a later channel's lines would follow
        // without one. Callers whose text already names the channel pass false.
        if (hint_.isEmpty() && caption)
            hint_ += d_.ChannelCaption(channel_) + QLatin1Char('\r');
        for (const QString& line : lines)
            hint_ += Translate(line) + QLatin1Char('\r');
    }
    // The sample must lie in 1 to SamplesLogged; both callers make sure of it before they call.
    QStringList SampleLines(std::int32_t sample) const
    {
        return {SafeFormat(humidity_ ? QStringLiteral("Humidity = %s") : QStringLiteral("Temperature = %s"),
                           {ValueText(d_.GetSampleValue(channel_, sample))}),
                SafeFormat(QStringLiteral("Sample = %s"), {IntToThousandsText(sample)}),
                SafeFormat(QStringLiteral("at %s"), {DataSetLongDateLongTimeZoneText(d_, d_.SampleTime(sample))})};
    }
    QStringList MeanLines(const QString& heading, double mean, std::int32_t a, std::int32_t b) const
    {
        // Both ends count: samples 5 to 8 are 8 - 5 + 1 = 4.
        return {heading, SafeFormat(QStringLiteral("Mean = %s"), {Value3Text(mean)}),
                SafeFormat(QStringLiteral("Samples = %s"), {IntToThousandsText(b - a + 1)}),
                SafeFormat(QStringLiteral("Duration = %s"), {d_.SampleRangeDurationText(a, b)})};
    }

    // Shared by the start-to-end range and all samples, which differ only in the record, the
    // wording and the sample range a to b. The tail lines go between the heading and the sample's
    // own lines.
    void Extremes(const TStatisticsRecord2& record, const QString& minimum, const QString& maximum,
                  const QStringList& tail, const QString& meanHeading, std::int32_t a, std::int32_t b)
    {
        // A range of missing samples only has no extremes and no mean to point at.
        if (!hint_.isEmpty() || record.Count < 1)
            return;
        // The record counts from 0 and samples from 1: index 0 is sample 1.
        const std::int32_t low = record.MinimumIndex + 1;
        const std::int32_t high = record.MaximumIndex + 1;
        // The minimum is tried first, so it wins when both extremes are within reach, as on a flat
        // trace. The mean is a level, not a point, so only the pointer's height matters for it.
        if (s_.ShowMinAndMax && NearSample(low))
            Add(QStringList{minimum} + tail + SampleLines(low));
        else if (s_.ShowMinAndMax && NearSample(high))
            Add(QStringList{maximum} + tail + SampleLines(high));
        else if (s_.ShowMean && NearLevel(record.Mean))
            Add(MeanLines(meanHeading, record.Mean, a, b));
    }

    void RangeExtremesAndMean()
    {
        // A range that covers all the data is left to AllSamples, which words it as such;
        // otherwise the hint would speak of start and end samples that limit nothing.
        const bool whole = d_.StartSample == 1 && d_.EndSample == d_.SamplesLogged;
        if (whole || !InRange(p_.Sample))
            return;
        Extremes(ch_.Statistics.at(ChannelStatistics::StartToEnd),
                 SafeFormat(QStringLiteral("Minimum %s of samples"), {Quantity()}),
                 SafeFormat(QStringLiteral("Maximum %s of samples"), {Quantity()}),
                 {QStringLiteral("between start and end samples.")},
                 SafeFormat(QStringLiteral("Mean %s of samples between start and end samples"), {Quantity()}),
                 d_.StartSample, d_.EndSample);
    }

    void AllSamples()
    {
        // There is no range test, unlike in RangeExtremesAndMean: the mean of all samples answers
        // at any x.
        Extremes(ch_.Statistics.at(ChannelStatistics::AllSamples),
                 SafeFormat(QStringLiteral("Minimum %s of all samples"), {Quantity()}),
                 SafeFormat(QStringLiteral("Maximum %s of all samples"), {Quantity()}), {},
                 SafeFormat(QStringLiteral("Mean %s of all samples"), {Quantity()}), 1, d_.SamplesLogged);
    }

    void TTVPeriods()
    {
        const TTTVStatistics& ttv = ch_.ColdChain.TTVStatistics;
        // A period length below 1 would give periods that end before they begin.
        if (!hint_.isEmpty() || !s_.ShowTTV || ttv.SamplesPerPeriod < 1)
            return;
        const std::int32_t length = ttv.SamplesPerPeriod;
        // Bounded by kGraphTTVPeriods as well as by the count, since the levels in the settings
        // are read for each period.
        for (int p = 1; p <= std::min<int>(ttv.PeriodCount, kGraphTTVPeriods); ++p) {
            // Periods follow each other from the start sample. With start 101 and length 50,
            // period 2 runs from 151 to 200.
            const std::int32_t s = d_.StartSample + (p - 1) * length;
            // The last period may be cut short: with an end sample of 180, that period 2 ends at
            // 180.
            const std::int32_t e = std::min({s + length - 1, d_.SamplesLogged, d_.EndSample});
            const auto k = static_cast<std::size_t>(p - 1);
            // A period's levels count only over its own samples, so the pointer must be inside the
            // period and near its upper or lower level.
            if (p_.Sample < s || p_.Sample > e || !(NearLevel(s_.TTVUpper.at(k)) || NearLevel(s_.TTVLower.at(k))))
                continue;
            Add({SafeFormat(QStringLiteral("TTV period %d (samples %s to %s)"),
                            {p, IntToThousandsText(s), IntToThousandsText(e)}),
                 SafeFormat(QStringLiteral("Duration of period %d = %s"), {p, HoursMinutesSecondsText(d_.SampleRangeDuration(s, e))}),
                 SafeFormat(QStringLiteral("Time above period %d = %s"), {p, HoursMinutesSecondsText(ttv.PeriodTimeAbove.at(k))}),
                 SafeFormat(QStringLiteral("Time below period %d = %s"), {p, HoursMinutesSecondsText(ttv.PeriodTimeBelow.at(k))}),
                 SafeFormat(QStringLiteral("Upper temperature = %s"), {DisplayTemperatureWithUnit(s_.TTVUpper.at(k))}),
                 SafeFormat(QStringLiteral("Lower temperature = %s"), {DisplayTemperatureWithUnit(s_.TTVLower.at(k))}),
                 SafeFormat(QStringLiteral("Maximum temperature = %s"), {DisplayTemperatureWithUnit(ttv.PeriodMaximum.at(k))}),
                 SafeFormat(QStringLiteral("Minimum temperature = %s"), {DisplayTemperatureWithUnit(ttv.PeriodMinimum.at(k))}),
                 SafeFormat(QStringLiteral("TTV Mean = %s"), {DisplayTemperatureWithUnit(ttv.PeriodMean.at(k))})});
            // Periods do not overlap, so no later one can hold the pointer's sample.
            return;
        }
    }

    // The one channel step that may add to a hint already begun: its level can lie so close to
    // another, such as the mean, that both are under the pointer.
    void MeanKinetic()
    {
        const double mkt = ch_.ColdChain.MKT;
        // The count is tested because a range without readings gives no mean kinetic temperature
        // to point at.
        if (!s_.ShowMKT || ch_.Statistics.at(ChannelStatistics::StartToEnd).Count < 1 || !InRange(p_.Sample) ||
            !NearLevel(mkt))
            return;
        const QString line =
            SafeFormat(QStringLiteral("Mean Kinetic %s = %s"), {d_.ChannelCaption(channel_), DisplayTemperature3WithUnit(mkt)});
        // After other content only the value's line is added; the sample count and duration are
        // given when this is the first content.
        if (!hint_.isEmpty()) {
            hint_ += line + QLatin1Char('\r');
            return;
        }
        Add({line, SafeFormat(QStringLiteral("Samples = %s"), {IntToThousandsText(d_.EndSample - d_.StartSample + 1)}),
             SafeFormat(QStringLiteral("Duration = %s"), {d_.SampleRangeDurationText(d_.StartSample, d_.EndSample)})});
    }

    void ProductIntegrity()
    {
        const TPIPStatisticsRecord& pip = ch_.ColdChain.PIPStatistics;
        // The mean answers only between the entry and exit samples, both included, and not along
        // the whole width.
        if (!hint_.isEmpty() || !s_.ShowProductIntegrity || !NearLevel(pip.MeanTemperature) ||
            p_.Sample < pip.CoolZoneEntrySample || p_.Sample > pip.AmbientExitSample)
            return;
        Add({SafeFormat(QStringLiteral("Mean %s of samples"), {d_.ChannelCaption(channel_)}),
             SafeFormat(QStringLiteral("between entry to cool zone and exit from cool zone = %s"),
                        {DisplayTemperatureWithUnit(pip.MeanTemperature)})});
    }

    // Limits go before the trace, so where the trace runs along a limit the limit is named. They
    // are levels across the whole graph and need no sample under the pointer.
    void LimitsOrTrace()
    {
        if (!hint_.isEmpty())
            return;
        const QString caption = humidity_ ? QStringLiteral("Humidity") : d_.ChannelCaption(channel_);
        if (s_.ShowLimits && NearLevel(ch_.DisplayUpperLimit)) {
            Add({SafeFormat(QStringLiteral("%s display upper limit = %s"), {caption, ValueText(ch_.DisplayUpperLimit)})},
                false);
        } else if (s_.ShowLimits && NearLevel(ch_.DisplayLowerLimit)) {
            Add({SafeFormat(QStringLiteral("%s display lower limit = %s"), {caption, ValueText(ch_.DisplayLowerLimit)})},
                false);
        } else if (p_.Sample >= 1 && p_.Sample <= d_.SamplesLogged) {
            const std::int32_t under = GetGraphSampleAtX(d_, p_.X);
            // Presence is tested before distance, because the marker of a missing sample is no
            // reading and must not be compared as a height.
            if (IsPresentValue(d_.GetSampleValue(channel_, under)) && NearLevel(d_.GetSampleValue(channel_, under)))
                Add(SampleLines(p_.Sample));
        }
    }

    void RefrigerationIndex()
    {
        if (!hint_.isEmpty() || !s_.ShowRI)
            return;
        const TRIStatisticsRecord& own = ch_.ColdChain.RIStatistics;
        // The curve's height is measured on channel 1's chart range whichever channel this is, so
        // the values of two channels are read against the same axis.
        const TRIStatisticsRecord& scale = d_.Channel(1).ColdChain.RIStatistics;
        // Index 0 of RIValues belongs to the start sample. With a start of 101, sample 103 gives n
        // = 2, shown as RI sample 3; a pointer before the start gives a negative n, which the next
        // test turns away.
        const std::int32_t n = GetGraphSampleAtX(d_, p_.X) - d_.StartSample;
        const auto count = static_cast<std::int32_t>(own.RIValues.size());
        if (n >= 0 && n < count) {
            const double value = own.RIValues[static_cast<std::size_t>(n)];
            const int y = RIAxisY(value, scale.RIChartMaximum, scale.RIChartMinimum, view_.Height);
            if (std::abs(p_.Y - y) <= kNear) {
                const std::int32_t sample = n + d_.StartSample;
                Add({SafeFormat(QStringLiteral("RI value at this sample = %s"), {RefrigerationIndexText(value)}),
                     SafeFormat(QStringLiteral("RI Sample = %s"), {IntToThousandsText(n + 1)}),
                     SafeFormat(QStringLiteral("Final RI value = %s"), {RefrigerationIndexText(own.RIFinal)}),
                     SafeFormat(QStringLiteral("%s = %s"), {d_.ChannelCaption(channel_),
                                                           DisplayTemperatureWithUnit(d_.GetSampleValue(channel_, sample))}),
                     SafeFormat(QStringLiteral("Sample = %s"), {IntToThousandsText(sample)}),
                     DataSetLongDateLongTimeZoneText(d_, d_.SampleTime(sample))});
                return;
            }
        }
        // With no curve value near, a strip 17 to 28 pixels from the right edge explains the index
        // axis instead.
        const int fromRight = view_.Width - p_.X;
        if (fromRight > 16 && fromRight < 29)
            Add({QStringLiteral("Refrigeration Index values are"), QStringLiteral("shown on this vertical axis")}, false);
    }

    // The inputs are held by reference, so they must outlive the object. BuildGraphHint uses it as
    // a temporary within one statement, which meets that.
    const TKV6LoggerDataSet& d_;
    const TGraphSettings& s_;
    const TGraphPointer& p_;
    int channel_;
    // The caller's string, shared by all channels: what one channel adds here is what makes the
    // next hold back.
    QString& hint_;
    // A copy taken at construction, so each test of one hint uses the same scale.
    TGraphView view_;
    const TKV6LoggerChannel& ch_;
    bool humidity_;
};

void AxisHint(const TGraphPointer& p, int parameter, QString& hint)
{
    // Comes last, so it speaks only in the leftmost pixels and only when no comment or channel had
    // anything to say there.
    if (!hint.isEmpty() || p.X > kNear)
        return;
    const QString unit = TemperatureUnitText();
    QStringList lines;
    switch (parameter) {
    case 2: lines = {QStringLiteral("Humidity values in %RH"), QStringLiteral("are shown on the vertical axis")}; break;
    case 3:
        // The line with the percent sign stays outside SafeFormat, where a percent sign begins a
        // format field.
        lines = {SafeFormat(QStringLiteral("Temperature values in %s"), {unit}), QStringLiteral("and humidity values in %RH"),
                 QStringLiteral("are both shown on the vertical axis")};
        break;
    case 5:
        lines = {SafeFormat(QStringLiteral("Both temperature channel values in %s"), {unit}),
                 QStringLiteral("are both shown on the vertical axis")};
        break;
    default:
        lines = {SafeFormat(QStringLiteral("Temperature values in %s"), {unit}), QStringLiteral("are shown on the vertical axis")};
        break;
    }
    for (const QString& line : lines)
        hint += line + QLatin1Char('\r');
}

}  // namespace

TGraphHintOptions CurrentGraphHintOptions()
{
    // Read from the settings at each call, so a changed setting takes effect with the next hint.
    // BuildGraphHint takes the result as an argument and does not look up these two switches
    // itself.
    const GraphDisplaySettings& g = GlobalSettings().GraphDisplay;
    return {g.AllowHinting, g.AllowHintingOnComments};
}

QString BuildGraphHint(const TKV6LoggerDataSet& d, const TGraphSettings& settings, const TGraphHintOptions& options,
                       int displayedParameter, const TGraphPointer& pointer)
{
    QString hint;
    const auto comments = static_cast<int>(d.Comments.size());
    // The comment index counts from 0, and a negative one means no comment. The upper test keeps
    // an index left from a longer list from reading past the end.
    if (options.AllowHintingOnComments && d.ShowGraphComments && pointer.Comment >= 0 && pointer.Comment < comments)
        hint = BuildCommentHintText(d, d.Comments[static_cast<std::size_t>(pointer.Comment)]);
    // A comment's text stands alone, without channel or axis lines. It can appear even when
    // general hinting is off, since its own option has already been tested.
    if (!hint.isEmpty() || !options.AllowHinting)
        return hint;
    std::vector<int> channels = ChannelsOfMode(displayedParameter);
    // Where the traces of two channels cross, the channel listed first gives the hint, as the next
    // one finds the string filled.
    for (int channel : channels)
        TChannelHint(d, settings, pointer, channel, hint).Build();
    // Must follow the channels: run earlier, it would fill the hint near the left edge and silence
    // them.
    AxisHint(pointer, displayedParameter, hint);
    return hint;
}

TGraphPointerPanels GraphPointerPanels(const TKV6LoggerDataSet& d, int displayedParameter, std::int32_t sample)
{
    // Guards the sample reads below. Outside 1 to SamplesLogged all panels come back empty, which
    // also covers a data set without samples.
    if (d.SamplesLogged < 1 || sample < 1 || sample > d.SamplesLogged)
        return {};
    // Reads the channel only when called, so just the channels of the chosen case are formatted as
    // temperatures.
    const auto temperature = [&](int channel) { return DisplayTemperatureWithUnit(d.GetSampleValue(channel, sample)); };
    const QString humidity = FormatHumidity(d.GetSampleValue(2, sample));
    TGraphPointerPanels panels;
    panels.Sample = SafeFormat(QStringLiteral("Sample %s"), {IntToThousandsText(sample)});
    panels.DateTime = DataSetLongDateLongTimeZoneText(d, d.SampleTime(sample));
    switch (displayedParameter) {
    case 1: panels.ValueA = temperature(1); break;
    case 2: panels.ValueA = humidity; break;
    case 3: panels.ValueA = temperature(1), panels.ValueB = humidity; break;
    case 4: panels.ValueA = temperature(3); break;
    case 5: panels.ValueA = temperature(1), panels.ValueB = temperature(3); break;
    // An unknown parameter still gets its sample number and time; only the value texts stay empty.
    default: break;
    }
    return panels;
}

}  // namespace kvw
