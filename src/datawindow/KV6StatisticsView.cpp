/*
 * Lays out the statistics that a data set's channels already hold as lines of a text page; apart
 * from durations and sample counts it calculates nothing, so the channel statistics must be
 * current before the page is built. BuildStatisticsPage picks the channels to show, AddChannel
 * decides which sample ranges of a channel deserve a table, and AddTable writes one table. All of
 * them append to the same page, so the order of the calls is the order in which the user reads the
 * text.
 */
#include "datawindow/KV6StatisticsView.h"

#include "foundation/ProgramFolders.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimingUtilities.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "loggermodel/StatisticsLibrary2.h"

#include <cmath>

namespace kvw {

namespace {

// Channel 2 is the one written in %RH and titled Humidity; the other channels are treated as
// temperatures and go through the display unit.
constexpr int kHumidityChannel = 2;

QString ValueWithUnit(int channel, double value, int decimals)
{
    if (channel == kHumidityChannel)
        return QString::number(value, 'f', decimals) + QStringLiteral(" %RH");
    return DisplayTemperatureDecimalsWithUnit(decimals, value);
}

QString SampleAtText(const TKV6LoggerDataSet& d, int channel, std::int32_t sample)
{
    return QStringLiteral("(%1, %2)").arg(LongDateTimeText(d.SampleTime(sample)),
                                          ValueWithUnit(channel, d.GetSampleValue(channel, sample), 2));
}

// The suffix is added to the percentage label alone; the Above and Below blocks pass a blank,
// Inside and Outside nothing.
void AddLimitBlock(TTextPage& page, const TKV6LoggerDataSet& d, const QString& label, std::int32_t count,
                   double percent, const QString& suffix)
{
    // The sample period is in days: 90 samples at one minute, 1/1440 day, make 0.0625 days and
    // show as 1:30:00.
    AddLabelLine(page, QStringLiteral("Time ") + label, StatisticsDurationText(count * d.SamplePeriod));
    AddLabelLine(page, QStringLiteral("Samples ") + label, IntToThousandsText(count));
    AddLabelLine(page, QStringLiteral("Percentage ") + label + suffix, QString::asprintf("%10.1f", percent));
}

// The range selects one of the channel's statistics records, and the title must name the same
// range, as nothing here ties the two together.
void AddTable(TTextPage& page, const TKV6LoggerDataSet& d, int channel, std::size_t range, const QString& title)
{
    const TKV6LoggerChannel& c = d.Channel(channel);
    const TStatisticsRecord2& r = c.Statistics.at(range);
    const QString kind = channel == kHumidityChannel ? QStringLiteral("Humidity - ") : QStringLiteral("Temperature - ");
    AddTextLine(page, kind + title, QColor(128, 0, 0), true);
    AddTextLine(page, d.ChannelCaption(channel), QColor(128, 0, 0));
    AddLabelLine(page, QStringLiteral("Record starts at sample"), IntToThousandsText(r.FirstIndex),
                 SampleAtText(d, channel, r.FirstIndex));
    AddLabelLine(page, QStringLiteral("and ends at sample"), IntToThousandsText(r.LastIndex),
                 SampleAtText(d, channel, r.LastIndex));
    // Both ends belong to the record, so samples 11 to 20 are 10 samples. The duration counts one
    // period for each sample: at one minute that is 0:10:00, not the nine minutes between the
    // first and the last.
    const std::int32_t samples = r.LastIndex - r.FirstIndex + 1;
    AddLabelLine(page, QStringLiteral("Duration of record"), StatisticsDurationText(samples * d.SamplePeriod),
                 QStringLiteral("(%1)").arg(CountText(QStringLiteral("sample"), samples)));
    AddBlankLine(page);
    AddLabelLine(page, QStringLiteral("Mean"), ValueWithUnit(channel, r.Mean, 3));
    AddLabelLine(page, QStringLiteral("Standard Deviation"), ValueWithUnit(channel, r.StandardDeviation, 3));
    AddLabelLine(page, QStringLiteral("Maximum"), ValueWithUnit(channel, r.Maximum, 2),
                 QStringLiteral("(%1, sample %2)").arg(LongDateTimeText(d.SampleTime(r.MaximumIndex)),
                                                        IntToThousandsText(r.MaximumIndex)));
    AddLabelLine(page, QStringLiteral("Minimum"), ValueWithUnit(channel, r.Minimum, 2),
                 QStringLiteral("(%1, sample %2)").arg(LongDateTimeText(d.SampleTime(r.MinimumIndex)),
                                                        IntToThousandsText(r.MinimumIndex)));
    AddBlankLine(page);
    // Both limits are formatted once, since each is needed again in the "Both Limits" heading
    // below.
    const QString upper = ValueWithUnit(channel, c.DisplayUpperLimit, 2);
    const QString lower = ValueWithUnit(channel, c.DisplayLowerLimit, 2);
    // A label with an empty value serves as the heading of the block that follows.
    AddLabelLine(page, QStringLiteral("Upper Limit (%1)").arg(upper), {});
    AddLimitBlock(page, d, QStringLiteral("Above"), r.CountAbove, r.PercentAbove, QStringLiteral(" "));
    AddBlankLine(page);
    AddLabelLine(page, QStringLiteral("Lower Limit (%1)").arg(lower), {});
    AddLimitBlock(page, d, QStringLiteral("Below"), r.CountBelow, r.PercentBelow, QStringLiteral(" "));
    AddBlankLine(page);
    AddLabelLine(page, QStringLiteral("Both Limits (%1 to %2)").arg(lower, upper), {});
    AddLimitBlock(page, d, QStringLiteral("Inside"), r.CountWithin, r.PercentWithin, {});
    AddLimitBlock(page, d, QStringLiteral("Outside"), r.CountOutside, r.PercentOutside, {});
    AddBlankLine(page);
}

void AddChannel(TTextPage& page, const TKV6LoggerDataSet& d, int channel)
{
    AddTable(page, d, channel, ChannelStatistics::AllSamples, QStringLiteral("Statistics for All Samples"));
    // With the markers on the first and last sample this table would repeat the one above, so it
    // is left out. Samples are numbered from 1, hence the last one equals SamplesLogged.
    if (!(d.StartSample == 1 && d.EndSample == d.SamplesLogged))
        AddTable(page, d, channel, ChannelStatistics::StartToEnd,
                 QStringLiteral("Statistics for Samples Between Start and End Markers"));
    // The comparisons are inequalities because a view reaching past either end of the trip still
    // shows all of it, and its table would again be a repeat.
    if (!(d.GraphFirstVisibleSample() <= 1 && d.GraphLastVisibleSample() >= d.SamplesLogged))
        AddTable(page, d, channel, ChannelStatistics::GraphRange,
                 QStringLiteral("Statistics for Samples in Visible Graph Window"));
    AddSeparatorLine(page);
}

}  // namespace

QString StatisticsDurationText(double days)
{
    // Rounding to whole seconds comes before the split, so a value just under a minute cannot show
    // 60 in the seconds place. Hours are not wrapped at 24: 1.5 days are 129600 seconds and give "
    // 36:00:00". A text longer than ten characters is not cut.
    const auto seconds = static_cast<long long>(std::llround(days * 86400.0));
    return QString::asprintf("%10s", QString::asprintf("%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                                                       seconds % 60).toLatin1().constData());
}

TTextPage BuildStatisticsPage(const TKV6LoggerDataSet& d, std::uint8_t displayedParameter, bool showGeneral)
{
    TTextPage page;
    // A Kernel data set is treated like no data at all, and the page ends with this message,
    // without the "End" line.
    if (d.DataSource == KV6DataSetSource::None || d.DataSource == KV6DataSetSource::Kernel) {
        AddTextLine(page, QStringLiteral("Statistical data cannot be displayed because there is no data currently "
                                         "loaded.\r\rUse the File/Read Logger function to read data from the logger."));
        return page;
    }
    AddTextLine(page, QStringLiteral("Dates and times are shown in %1").arg(GetDisplayTimeZoneDescription()),
                kAnnotationColour);
    // With no samples there are no first and last sample whose times could be looked up, so the
    // tables are skipped and the page holds only the time zone and "End".
    if (showGeneral && d.SamplesLogged > 0) {
        // Channel 1 leads, then humidity or the second temperature.
        for (int channel : {1, 2, 3})
            if (SelectionShowsChannel(displayedParameter, channel))
                AddChannel(page, d, channel);
    }
    AddTextLine(page, QStringLiteral("End"), kAnnotationColour);
    return page;
}

}  // namespace kvw
