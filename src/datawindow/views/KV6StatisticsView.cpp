/*
 * Draws a page of text tables with the trip statistics of the channels the window displays.
 * PaintChildStatistics checks the data source and builds a TStatisticsPainter for one paint; Paint
 * maps the displayed parameter to channels, GeneralStatistics picks the tables for a channel, and
 * Table writes one record. The methods share one surface whose cursor, font and tab stops carry
 * over between calls, so Heading must come before a table's lines: it leaves the page font and the
 * matching tab stops behind. A record with a non-zero Status gives a heading and one explanatory
 * line instead of figures.
 */
#include "datawindow/views/KV6StatisticsView.h"

#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/views/KV6StatisticsPainter.h"
#include "datawindow/views/KV6TabPages.h"
#include "datawindow/views/KV6ViewCommon.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ProgramFolders.h"
#include "foundation/StringUtilities.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/Kwformat.h"

#include <cmath>

namespace kvw {

namespace {

// The channel with this number is formatted as humidity and any other as temperature, so the
// constant decides units, titles and conversions.
constexpr int kHumidityChannel = 2;
constexpr int kLeftMargin = 20;
constexpr int kTopMargin = 4;
constexpr int kColumnPadding = 16;
constexpr int kHeadingSize = 12;
constexpr int kCaptionSize = 10;
constexpr int kDurationWidth = 10;
constexpr std::uint8_t kOrvoClass = 4;
const QColor kMaroon(128, 0, 0);

// The field is ten characters wide: 12.34 becomes six blanks and 12.3.
QString Percentage(double percent) { return SafeFormat(QStringLiteral("%10.1f"), {percent}); }

}  // namespace

// The two colours are converted from settings_, so settings_ has to be declared before annotation_
// and data_ in the class: members are initialised in the order of declaration, not of this list.
TStatisticsPainter::TStatisticsPainter(TKV6MDIChildDataForm& window, TChildFormPaintBox& surface)
    : window_(window), d_(window.DataSet()), s_(surface), settings_(GlobalSettings().StatisticsDisplay),
      annotation_(WinColourToQColor(settings_.AnnotationColor)), data_(WinColourToQColor(settings_.DataColor))
{
}

QString TStatisticsPainter::ValueWithUnit(int channel, double value, int decimals) const
{
    if (!std::isfinite(value))
        return QStringLiteral("-");  // a limit or a sum that is not a number is no figure
    // The star takes its precision from the first argument, so decimals 2 and value 45.678 give
    // 45.68 before the unit.
    if (channel == kHumidityChannel)
        return SafeFormat(QStringLiteral("%1.*f %s"), {decimals, value, HumidityUnitText()});
    return DisplayTemperatureDecimalsWithUnit(decimals, value);
}

// Formats a standard deviation. On a Fahrenheit display a spread of 1 °C has to read 1.8; the
// conversion for readings would add 32 and give 33.8. Humidity has no such offset and can share
// ValueWithUnit.
QString TStatisticsPainter::SpreadWithUnit(int channel, double value, int decimals) const
{
    if (!std::isfinite(value))
        return QStringLiteral("-");
    if (channel == kHumidityChannel)
        return ValueWithUnit(channel, value, decimals);
    // A spread of temperatures converts as a difference, not as a temperature.
    return SafeFormat(QStringLiteral("%1.*f %s"), {decimals, ToDisplayTemperatureDelta(value), TemperatureUnitText()});
}

// Expects a sample number that counts from 1, as SampleTime and GetSampleValue are called with
// here; a record's index needs 1 added first.
QString TStatisticsPainter::SampleAtText(int channel, std::int32_t sample) const
{
    const QString time = DataSetLongDateLongTimeZoneIfChangesText(d_, d_.SampleTime(sample));
    const double value = d_.GetSampleValue(channel, sample);
    // A missing sample has no value to show, only its time.
    if (!IsPresentValue(value))
        return QStringLiteral("(%1)").arg(time);
    return QStringLiteral("(%1, %2)").arg(time, ValueWithUnit(channel, value, 2));
}

void TStatisticsPainter::PageFont()
{
    s_.AssignFont(SettingsQFont(settings_.Text), annotation_);
}

void TStatisticsPainter::TableFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(std::max(settings_.Text.Size, 1));
    s_.AssignFont(font, data_);
}

// The stops are measured in the font that is current at the call, so the font must be assigned
// first. Clearing the old stops keeps repeated calls from piling up more of them.
void TStatisticsPainter::LabelStops()
{
    s_.ClearTabStops();
    s_.AddTabStop(s_.TextWidth(QStringLiteral("Both Limits (-50.00  C to 100.00  C")) + kColumnPadding, TTabKind::Left);
    // The value column is right aligned, which lines up the last digits of durations, counts and
    // percentages.
    s_.AddTabStop(s_.TextWidth(QStringLiteral("1234:56:56")), TTabKind::Right);
    s_.AddTabStop(s_.TextWidth(QStringLiteral("(Wednesday 12 December 2018 12:34:56, sample 1234)")) + kColumnPadding,
                  TTabKind::Left);
}

// Writes one row of up to three columns, the label in the annotation colour and the rest in the
// data colour.
void TStatisticsPainter::Line(const QString& label, const QString& value, const QString& third)
{
    s_.CursorX = s_.LeftMargin;
    s_.WriteAtNextTabColoured(label, annotation_);
    // An empty value is still written when a third text follows, because that write uses up the
    // value's column; without it the third text would land there.
    if (!value.isEmpty() || !third.isEmpty())
        s_.WriteAtNextTabColoured(value, data_);
    if (!third.isEmpty())
        s_.WriteAtNextTabColoured(third, data_);
    s_.NewLine();
}

// Writes the title and the smaller channel caption.
void TStatisticsPainter::Heading(const QString& title, int channel)
{
    QFont font = SettingsQFont(settings_.Text);
    font.setPointSize(kHeadingSize);
    s_.AssignFont(font, kMaroon);
    s_.WriteLine(title);
    font.setPointSize(kCaptionSize);
    s_.AssignFont(font, kMaroon);
    s_.WriteLine(d_.ChannelCaption(channel));
    // PageFont has to precede LabelStops: measured in the caption font, the stops would not fit
    // the rows that follow.
    PageFont();
    LabelStops();
}

void TStatisticsPainter::Paint()
{
    PaintChannelFaultNotes(window_, s_);
    PageFont();
    s_.WriteLine(QStringLiteral("Dates and times are shown in %1").arg(DataSetDisplayTimeZoneDescription(d_)));
    if (settings_.ShowGeneralStatistics) {
        // The parameter is a choice of channels, not a channel number: 3 stands for channels 1 and
        // 2, 4 for channel 3 alone, and 5 for channels 1 and 3. Other values leave the page with
        // its opening lines.
        switch (window_.GetChildDisplayedParameter()) {
        case 1: GeneralStatistics(1); break;
        case 2: GeneralStatistics(2); break;
        case 3:
            GeneralStatistics(1);
            GeneralStatistics(2);
            break;
        case 4: GeneralStatistics(3); break;
        case 5:
            GeneralStatistics(1);
            GeneralStatistics(3);
            break;
        default: break;
        }
    }
    PageFont();
    s_.EndLine();
}

// Prints the table for all samples, then the marker and graph tables where their range differs
// from the whole record. A channel without samples prints nothing, not even the logger's own
// statistics.
void TStatisticsPainter::GeneralStatistics(int channel)
{
    if (d_.Channel(channel).Samples.empty())
        return;
    const auto& records = d_.Channel(channel).Statistics;
    Table(channel, records.at(ChannelStatistics::AllSamples), QStringLiteral("Statistics for All Samples"));
    // With 500 samples, markers at 1 and 500 would only repeat the first table, so it is left out;
    // markers at 10 and 500 bring it in.
    if (!(d_.StartSample == 1 && d_.EndSample == d_.SamplesLogged))
        Table(channel, records.at(ChannelStatistics::StartToEnd),
              QStringLiteral("Statistics for Samples Between Start and End Markers"));
    // The comparison is not for equality because a graph range may reach past the record: 0 to 510
    // over 500 samples still shows everything and needs no table.
    if (!(d_.GraphFirstVisibleSample() <= 1 && d_.GraphLastVisibleSample() >= d_.SamplesLogged))
        Table(channel, VisibleSamplesStatistics(d_, channel), QStringLiteral("Statistics for Samples in Visible Graph Window"));
    s_.SeparatorLine();
    if (settings_.ShowOrvoLoggerStatistics)
        LoggerStatistics(channel);
    if (channel != kHumidityChannel)
        AncillaryStatistics(channel);
}

// Time is the count multiplied by the sample period and is in the period's unit: 120 samples at a
// period of 60 give 7200. The labels must come in the order time, samples, percentage.
void TStatisticsPainter::LimitBlock(std::int32_t count, double percent, const std::array<QString, 3>& labels)
{
    Line(labels[0], RightAlignedHoursText(kDurationWidth, count * d_.SamplePeriod));
    Line(labels[1], IntToThousandsText(count));
    Line(labels[2], Percentage(percent));
}

void TStatisticsPainter::Table(int channel, const TStatisticsRecord2& r, const QString& title)
{
    const QString kind = channel == kHumidityChannel ? QStringLiteral("Humidity - ") : QStringLiteral("Temperature - ");
    Heading(kind + Translate(title), channel);
    // The return comes before any index is read, so the figures and positions of such a record are
    // never used.
    if (r.Status != 0) {
        Line(StatisticsUnavailableText(r));
        return;
    }
    // The record's indexes count from 0, sample numbers from 1.
    const std::int32_t first = r.FirstIndex + 1;
    // LastIndex 499 is sample 500.
    const std::int32_t last = r.LastIndex + 1;
    Line(Translate(QStringLiteral("Record starts at sample")), IntToThousandsText(first), SampleAtText(channel, first));
    Line(Translate(QStringLiteral("and ends at sample")), IntToThousandsText(last), SampleAtText(channel, last));
    // Both ends belong to the record, hence the 1: indexes 0 to 499 make 500 samples.
    const std::int32_t samples = r.LastIndex - r.FirstIndex + 1;
    Line(Translate(QStringLiteral("Duration of record")), RightAlignedHoursText(kDurationWidth, samples * d_.SamplePeriod),
         QStringLiteral("(%1)").arg(CountText(QStringLiteral("sample"), samples)));
    s_.NewLine();
    Line(TranslateText(QStringLiteral("Mean"), 804), ValueWithUnit(channel, r.Mean, 3));
    Line(Translate(QStringLiteral("Standard Deviation")), SpreadWithUnit(channel, r.StandardDeviation, 3));
    // Takes an index from the record and adds 1 for both the time and the printed number, so index
    // 41 reads as sample 42.
    const auto sampleAt = [this](std::int32_t index) {
        return QStringLiteral("(%1, sample %2)")
            .arg(DataSetLongDateLongTimeZoneIfChangesText(d_, d_.SampleTime(index + 1)), IntToThousandsText(index + 1));
    };
    Line(TranslateText(QStringLiteral("Maximum"), 805), ValueWithUnit(channel, r.Maximum, 2), sampleAt(r.MaximumIndex));
    Line(TranslateText(QStringLiteral("Minimum"), 806), ValueWithUnit(channel, r.Minimum, 2), sampleAt(r.MinimumIndex));
    s_.NewLine();
    const TKV6LoggerChannel& c = d_.Channel(channel);
    // These are the channel's display limits. One that is not finite appears as a dash in the
    // captions below.
    const QString upper = ValueWithUnit(channel, c.DisplayUpperLimit, 2);
    const QString lower = ValueWithUnit(channel, c.DisplayLowerLimit, 2);
    Line(SafeFormat(TranslateText(QStringLiteral("Upper Limit (%s)"), 807), {upper}));
    LimitBlock(r.CountAbove, r.PercentAbove,
               {TranslateText(QStringLiteral("Time Above"), 808), TranslateText(QStringLiteral("Samples Above"), 809),
                TranslateText(QStringLiteral("Percentage Above "), 810)});
    s_.NewLine();
    Line(SafeFormat(TranslateText(QStringLiteral("Lower Limit (%s)"), 811), {lower}));
    LimitBlock(r.CountBelow, r.PercentBelow,
               {TranslateText(QStringLiteral("Time Below"), 812), TranslateText(QStringLiteral("Samples Below"), 813),
                TranslateText(QStringLiteral("Percentage Below "), 814)});
    s_.NewLine();
    Line(SafeFormat(Translate(QStringLiteral("Both Limits (%s to %s)")), {lower, upper}));
    LimitBlock(r.CountWithin, r.PercentWithin,
               {Translate(QStringLiteral("Time Inside")), Translate(QStringLiteral("Samples Inside")),
                Translate(QStringLiteral("Percentage Inside"))});
    LimitBlock(r.CountOutside, r.PercentOutside,
               {TranslateText(QStringLiteral("Time Outside"), 816), TranslateText(QStringLiteral("Samples Outside"), 817),
                TranslateText(QStringLiteral("Percentage Outside"), 818)});
    s_.NewLine();
}

// Prints the mean and extremes the logger accumulated itself, for one logger class only; other
// classes leave no heading either.
void TStatisticsPainter::LoggerStatistics(int channel)
{
    if (d_.LoggerClass != kOrvoClass)
        return;
    // The figures are still printed after the warning. The box spans from the cursor to the right
    // rule, and the page font is set again after it.
    if (!d_.FactoryConfigOK) {
        s_.CautionBox(s_.CursorX, s_.CursorY,
                      QStringLiteral("Logger is unconfigured\r\rThis logger has lost its configuration information "
                                     "and the statistical data that follows (accumulated by the logger) may not be "
                                     "reliable."),
                      s_.RuleRight - s_.CursorX);
        PageFont();
    }
    const bool humidity = channel == kHumidityChannel;
    const TKV6LoggerChannel& c = d_.Channel(channel);
    // The heading names AllSamplesLogged, which can exceed SamplesLogged when old samples were
    // overwritten, so these figures may cover more samples than the tables above.
    Heading(SafeFormat(humidity ? QStringLiteral("Humidity Statistics from Logger (accumulated over entire trip of %s)")
                                : QStringLiteral("Temperature Statistics from Logger (accumulated over entire trip of %s)"),
                       {CountText(QStringLiteral("sample"), d_.AllSamplesLogged)}),
            channel);
    Line(humidity ? QStringLiteral("Mean Humidity") : QStringLiteral("Mean Temperature"),
         ValueWithUnit(channel, c.LoggedSamplesMean, 3));
    Line(humidity ? QStringLiteral("Max. Humidity") : QStringLiteral("Max. Temperature"),
         ValueWithUnit(channel, c.LoggedSamplesMaximum, 2));
    Line(humidity ? QStringLiteral("Min. Humidity") : QStringLiteral("Min. Temperature"),
         ValueWithUnit(channel, c.LoggedSamplesMinimum, 2));
    s_.NewLine();
    s_.SeparatorLine();
}

void PaintChildStatistics(TKV6MDIChildDataForm& window)
{
    PaintTextTab(*window.StatisticsPage(), kLeftMargin, kTopMargin, QStringLiteral("PaintChildStatistics"),
                 [&window](TChildFormPaintBox& s) {
                     // A data set with source Kernel is treated like one with no source: both get
                     // the information box and no painter is built.
                     const std::uint8_t source = window.DataSet().DataSource;
                     if (source != KV6DataSetSource::None && source != KV6DataSetSource::Kernel) {
                         // The painter is a temporary that ends with this statement, so colours
                         // and settings are taken up afresh at each paint.
                         TStatisticsPainter(window, s).Paint();
                         return;
                     }
                     s.InformationBox(s.CursorX, s.CursorY,
                                      Translate(QStringLiteral("Statistical data cannot be displayed because there is "
                                                               "no data currently loaded.")) +
                                          QStringLiteral("\r\r") +
                                          Translate(QStringLiteral("Use the File/Read Logger function to read data from "
                                                                   "the logger.")),
                                      s.RuleRight - s.CursorX);
                     s.NewLine();
                 });
}

}  // namespace kvw
