/*
 * Paints the Values tab as a grid of samples and moves through it by keys, wheel and scroll bar.
 * When samples are loaded, PaintChildValues makes a TValuesPainter, which measures the columns,
 * hands the column and row counts to the window and writes from the window's first sample until
 * the data or the height runs out. Keys and scroll bar use those counts to work out a new first
 * sample, then repaint. The arithmetic for layout, paging and scrolling sits in functions that
 * take plain numbers and need no window. Sample numbers start at 1.
 */
#include "datawindow/views/KV6ValuesView.h"

#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/views/KV6TabPages.h"
#include "datawindow/views/KV6ViewCommon.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/ProgramFolders.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "settings/ProgramSettings.h"

#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace kvw {

namespace {

constexpr int kHumidityChannel = 2;
constexpr int kMargin = 4;
constexpr double kMarkerFontFactor = 0.8;
constexpr TDateTime kDateWidthDay = 44826; // 22 September 2022
const QColor kHighlightBackground(0x80, 0x80, 0x80);

// What decorates the values of the shown channels.
struct TDecorations {
    QString Degree;
    QString Unit;
    QString Percent;
    QString Open;
    QString Close;
    QString Comma;
};

// A part stays empty when its setting is off or the parameter has no use for it, so cells can join
// the parts without further tests. Parameters 3 and 5 show pairs, and those alone get parentheses
// and a comma.
TDecorations Decorations(const ValuesDisplaySettings& s, std::uint8_t parameter)
{
    TDecorations d;
    if (parameter == 1 || parameter == 3 || parameter == 4 || parameter == 5) {
        d.Degree = s.ValuesShowDegrees ? QStringLiteral("\u00B0") : QString();
        d.Unit = s.ValuesShowUnits ? QString(TemperatureUnitLetter()) : QString();
    }
    if (parameter == 2 || parameter == 3)
        d.Percent = s.ValuesShowUnits ? QStringLiteral("%") : QString();
    if (parameter == 3 || parameter == 5) {
        d.Open = s.ValuesShowParentheses ? QStringLiteral("(") : QString();
        d.Close = s.ValuesShowParentheses ? QStringLiteral(")") : QString();
        d.Comma = s.ValuesShowComma ? ValuePairSeparator() : QString();
    }
    return d;
}

// The text whose width becomes the column width. Values are right-aligned, so the room for the
// leading blank and the star ends up as a gap at the cell's left, where the previous sample's
// marker star is drawn.
QString ColumnSample(const TDecorations& d, std::uint8_t parameter)
{
    const QString temperature = QStringLiteral("-000.00") + d.Degree + d.Unit;
    switch (parameter) {
    case 1:
    case 4: return QLatin1Char(' ') + temperature + QLatin1Char('*');
    case 2: return QStringLiteral(" 000.00") + d.Percent + QLatin1Char('*');
    case 3:
        return QLatin1Char(' ') + d.Open + temperature + d.Comma + QLatin1Char(' ') + QStringLiteral("000.00") +
               d.Percent + d.Close + QLatin1Char('*');
    case 5:
        return QLatin1Char(' ') + d.Open + temperature + d.Comma + QLatin1Char(' ') + temperature + d.Close +
               QLatin1Char('*');
    default: return QStringLiteral("(-000.00 C, -000.00 C) ");
    }
}

// The channels a displayed parameter shows, first and second.
std::pair<int, int> ShownChannels(std::uint8_t parameter)
{
    // A second channel of 0 means one value per cell; 0 in both places leaves the cell empty.
    switch (parameter) {
    case 1: return {1, 0};
    case 2: return {2, 0};
    case 3: return {1, 2};
    case 4: return {3, 0};
    case 5: return {1, 3};
    default: return {0, 0};
    }
}

// One paint of the page: the settings and metrics it needs, and the writing of cells.
class TValuesPainter {
public:
    // Members are initialised in the order of their declaration, and some need earlier ones:
    // decorations_ uses settings_ and parameter_, separator_ uses decorations_, severalZones_ uses
    // d_. Keep that order when moving fields.
    TValuesPainter(TKV6MDIChildDataForm& window, TChildFormPaintBox& surface)
        : window_(window), d_(window.DataSet()), s_(surface), settings_(GlobalSettings().ValuesDisplay),
          parameter_(window.GetChildDisplayedParameter()), decorations_(Decorations(settings_, parameter_)),
          separator_(decorations_.Comma + QLatin1Char(' ')),
          dateTimeColour_(WinColourToQColor(settings_.DateTimeColor)), severalZones_(DataSetShowsSeveralZones(d_))
    {
    }

    void Paint();

private:
    void Layout();
    void LineBreak() { s_.NewLineBy(lineStep_); }
    void RightAligned(const QString& text, int cell, const QColor& colour);
    void WriteTimeCells(TDateTime time);
    void WriteSample(std::int32_t i);
    QString ValueText(int channel, std::int32_t i) const;
    QColor ChannelColour(int channel, std::int32_t i) const;

    TKV6MDIChildDataForm& window_;
    const TKV6LoggerDataSet& d_;
    TChildFormPaintBox& s_;
    const ValuesDisplaySettings& settings_;
    std::uint8_t parameter_;
    TDecorations decorations_;
    QString separator_; // between the two values of a cell
    QColor dateTimeColour_;
    bool severalZones_;
    // Value texts of this paint by the value's bits (NaN included).
    mutable std::unordered_map<std::uint64_t, QString> temperatureTexts_;
    mutable std::unordered_map<std::uint64_t, QString> humidityTexts_;
    // Pixels between lines, set by Layout. A 10 point font is 10 * 96 / 72 = 13.3 pixels, rounded
    // to 13, which gives a step of 14.
    int lineStep_ = 1;
    int columnWidth_ = 1; // W
    int timeWidth_ = 0;   // T
    int dateWidth_ = 0;   // D
    // Samples that fit in the width. This may be less than columns_, the samples counted per line;
    // the surplus is passed over behind an ellipsis.
    int fit_ = 1;         // C
    int columns_ = 1;     // L
};

// Needs the page's font already assigned, since the widths are measured with it.
void TValuesPainter::Layout()
{
    columnWidth_ = std::max(s_.TextWidth(ColumnSample(decorations_, parameter_)), 1);
    // A trip across a change of offset names each time's zone: room for the wider of its ends' names.
    int zone = 0;
    for (const TDateTime end : {d_.SampleTime(1), d_.SampleTime(d_.SamplesLogged)})
        zone = std::max(zone, s_.TextWidth(DataSetZoneIfChangesText(d_, end)));
    timeWidth_ = s_.TextWidth(DisplayLongTimeText(0.5) + QLatin1Char(' ')) + zone;
    dateWidth_ = s_.TextWidth(DisplayShortDateText(kDateWidthDay) + QLatin1Char(' '));
    int available = s_.width() - kMargin;
    // With day transitions shown, the date stands on a line of its own and a row needs room for
    // the time alone.
    if (settings_.ShowDateTime)
        available -= settings_.ShowDayTransitions ? timeWidth_ : dateWidth_ + timeWidth_;
    const TValuesLayout layout = ValuesColumnLayout(available, columnWidth_, settings_.AutoWrapColumns,
                                                    settings_.Columns);
    fit_ = layout.Fit;
    columns_ = layout.Columns;
    const int rows = (s_.height() - kMargin) / std::max(s_.TextHeight(QStringLiteral("0")), 1);
    // Paging and the scroll bar read the counts back from the window, so they follow the layout of
    // the latest paint.
    window_.SetValuesLayout(columns_, rows);
    // A line is the font's pixel size and one more, as the settings' point size gives it.
    lineStep_ = 1 + static_cast<int>(std::lround(s_.Font().pointSizeF() * 96.0 / 72.0));
}

// Leaves the cursor at the cell's right edge whatever the text's width, so columns stay in line:
// from 100 with a cell of 60, a 45 pixel text starts at 115 and the cursor ends at 160.
void TValuesPainter::RightAligned(const QString& text, int cell, const QColor& colour)
{
    const int start = s_.CursorX;
    s_.SetFontColour(colour);
    s_.CursorX = start + cell - s_.TextWidth(text);
    s_.WriteText(text);
    s_.CursorX = start + cell;
}

void TValuesPainter::WriteTimeCells(TDateTime time)
{
    // The last sample written may have left the highlight colour in the brush.
    s_.SetBrushColour(TooltipBackgroundColour());
    if (!settings_.ShowDayTransitions)
        RightAligned(DataSetDisplayShortDateText(d_, time) + QLatin1Char(' '), dateWidth_, dateTimeColour_);
    // Asked of each time only where the trip's times pass a change of offset: most trips pass none.
    const QString zone = severalZones_ ? DataSetZoneIfChangesText(d_, time) : QString();
    RightAligned(DataSetDisplayLongTimeText(d_, time) + zone + QLatin1Char(' '), timeWidth_, dateTimeColour_);
}

QString TValuesPainter::ValueText(int channel, std::int32_t i) const
{
    const double v = d_.GetSampleValue(channel, i);
    // A page shows the same readings many times over; each is formatted once per paint.
    const bool humidity = channel == kHumidityChannel;
    auto& texts = humidity ? humidityTexts_ : temperatureTexts_;
    // Keyed by bits because a NaN does not equal itself: as a double key it would not be found
    // again and would add an entry for each missing sample.
    const auto [at, added] = texts.try_emplace(std::bit_cast<std::uint64_t>(v));
    // A missing reading shows as an empty cell in either channel, never as the marker's number.
    if (added && IsPresentValue(v))
        at->second = humidity ? HumidityValueText(v) + decorations_.Percent
                              : DisplayTemperatureText(v) + decorations_.Degree + decorations_.Unit;
    return at->second;
}

QColor TValuesPainter::ChannelColour(int channel, std::int32_t i) const
{
    // A marker's colour wins over the limit colours, for humidity and temperature alike.
    if (d_.MarkerCountAtSample(i) > 0)
        return WinColourToQColor(settings_.MarkerSampleColor);
    // Humidity is judged by its display limits alone, even while temperatures are coloured by TTV
    // periods. A value on a limit is in range.
    if (channel == kHumidityChannel) {
        const TKV6LoggerChannel& c = d_.Channel(channel);
        const double v = d_.GetSampleValue(channel, i);
        if (GlobalSettings().View.ShowLimits && v < c.DisplayLowerLimit)
            return WinColourToQColor(settings_.HBelowLimitColor);
        if (GlobalSettings().View.ShowLimits && v > c.DisplayUpperLimit)
            return WinColourToQColor(settings_.HAboveLimitColor);
        return WinColourToQColor(settings_.HInRangeColor);
    }
    const bool first = channel == 1;
    const TValuesColours colours{WinColourToQColor(first ? settings_.T1AboveLimitColor : settings_.T2AboveLimitColor),
                                 WinColourToQColor(first ? settings_.T1InRangeColor : settings_.T2InRangeColor),
                                 WinColourToQColor(first ? settings_.T1BelowLimitColor : settings_.T2BelowLimitColor)};
    return TemperatureSampleColour(d_, channel, i, colours);
}

void TValuesPainter::WriteSample(std::int32_t i)
{
    s_.SetBrushColour(i == window_.HighlightedSample() ? kHighlightBackground : TooltipBackgroundColour());
    const auto [a, b] = ShownChannels(parameter_);
    if (b == 0) {
        // A logging mode that names no channel leaves the cell empty.
        RightAligned(a == 0 ? QString() : ValueText(a, i), columnWidth_, a == 0 ? dateTimeColour_ : ChannelColour(a, i));
    } else {
        const QString first = ValueText(a, i);
        const QString second = ValueText(b, i);
        // The parts are written one by one for their colours but measured as a whole, to find
        // where the right-aligned text starts.
        const QString whole = decorations_.Open + first + separator_ + second + decorations_.Close;
        // Fixed before the cursor moves: the next cell starts here even if the widths of the parts
        // do not add up to that of the whole.
        const int end = s_.CursorX + columnWidth_;
        s_.CursorX += columnWidth_ - s_.TextWidth(whole);
        s_.SetFontColour(dateTimeColour_);
        s_.WriteRepeatedText(decorations_.Open);
        s_.SetFontColour(ChannelColour(a, i));
        s_.WriteText(first);
        s_.SetFontColour(dateTimeColour_);
        s_.WriteRepeatedText(separator_);
        s_.SetFontColour(ChannelColour(b, i));
        s_.WriteText(second);
        s_.SetFontColour(dateTimeColour_);
        s_.WriteRepeatedText(decorations_.Close);
        s_.CursorX = end;
    }
    const std::int32_t marks = d_.MarkerCountAtSample(i);
    if (marks > 0) {
        const QFont font = s_.Font();
        // The mark goes past the cell's end into the gap of the next one. Putting font and cursor
        // back keeps the next cell where it would be without a mark. Three markers give *3.
        const int at = s_.CursorX;
        s_.SetBrushColour(TooltipBackgroundColour());
        s_.SetFontSize(static_cast<int>(std::lround(font.pointSizeF() * kMarkerFontFactor)));
        s_.SetFontColour(WinColourToQColor(settings_.MarkerSampleColor));
        s_.WriteText(marks > 1 ? QStringLiteral("*%1").arg(marks) : QStringLiteral("*"));
        s_.AssignFont(font, s_.FontColour());
        s_.CursorX = at;
    }
}

void TValuesPainter::Paint()
{
    PaintChannelFaultNotes(window_, s_);
    s_.AssignFont(SettingsQFont(settings_.Text), WinColourToQColor(settings_.Text.Color));
    Layout();
    s_.SetFontColour(dateTimeColour_);
    s_.WriteText(QStringLiteral("Dates and times are shown in %1").arg(DataSetDisplayTimeZoneDescription(d_)));
    LineBreak();
    s_.NewLineBy(lineStep_ / 2);
    const int bottom = s_.height();
    int k = 0;
    // Starting at day zero makes the first sample shown count as a new day, so the page opens with
    // its date.
    TDateTime previous = 0;
    // The loop ends after the last sample or below the bottom edge. With no samples the clamp
    // still gives 1, which is past 0, so it ends at once.
    for (std::int32_t i = ValuesClampFirstSample(window_.ValuesFirstSample(), d_.SamplesLogged);; ++i) {
        if (i > d_.SamplesLogged) {
            if (k > 0)
                LineBreak();
            s_.EndLine();
            break;
        }
        if (k >= columns_) {
            LineBreak();
            k = 0;
        }
        if (s_.CursorY > bottom)
            break;
        const TDateTime time = d_.SampleTime(i);
        // Days are compared in display time, so the break falls at midnight as shown and not as
        // stored.
        if (settings_.ShowDateTime && settings_.ShowDayTransitions &&
            std::floor(DataSetToDisplayTime(d_, time)) != std::floor(DataSetToDisplayTime(d_, previous))) {
            if (k > 0) {
                LineBreak();
                s_.NewLineBy(lineStep_ / 2);
            }
            s_.SetBrushColour(TooltipBackgroundColour());
            s_.SetFontColour(dateTimeColour_);
            s_.WriteText(DataSetDisplayLongDateText(d_, time));
            LineBreak();
            // The sample after a date line opens a new line and so gets its own time cell.
            k = 0;
            if (s_.CursorY > bottom)
                break;
        }
        if (k == 0 && settings_.ShowDateTime)
            WriteTimeCells(time);
        ++k;
        // Samples beyond the width are still counted: with 6 columns and room for 4, four are
        // drawn, an ellipsis follows, and the fifth and sixth are passed over before the line
        // breaks.
        if (k <= fit_)
            WriteSample(i);
        if (k == fit_ && fit_ < columns_) {
            s_.SetBrushColour(TooltipBackgroundColour());
            s_.SetFontColour(dateTimeColour_);
            s_.WriteText(QStringLiteral(" ..."));
        }
        previous = time;
    }
    LineBreak();
}

}  // namespace

// 500 pixels and columns of 120 give a Fit of 4. Columns is then 4 with automatic wrapping, or the
// setting, say 6, without it. Fit can be 0 in a narrow window, but Columns is at least 1, so
// paging by lines still moves.
TValuesLayout ValuesColumnLayout(int availableWidth, int columnWidth, bool autoWrap, int columnsSetting)
{
    TValuesLayout layout;
    layout.Fit = columnWidth > 0 ? std::max(availableWidth, 0) / columnWidth : 0;
    layout.Columns = std::max(autoWrap ? layout.Fit : columnsSetting, 1);
    return layout;
}

// With 500 samples, 900 gives 500 and -3 gives 1. An empty data set gives 1 too, so compare with
// the sample count before reading that sample.
std::int32_t ValuesClampFirstSample(std::int32_t n, std::int32_t samplesLogged)
{
    return std::min(std::max(n, 1), std::max(samplesLogged, 1));
}

// Ctrl makes the arrow keys step by one sample in place of a line and does not affect paging. From
// sample 101 with 5 columns and 20 rows, Page Down goes to 201, Down to 106 and Ctrl+Down to 102.
std::int32_t ValuesFirstSampleAfterKey(std::int32_t first, TValuesKey key, bool ctrl, int columns, int rows,
                                       std::int32_t samplesLogged)
{
    const std::int32_t page = static_cast<std::int32_t>(rows) * columns;
    const std::int32_t line = ctrl ? 1 : columns;
    switch (key) {
    case TValuesKey::PageUp: first -= page; break;
    case TValuesKey::PageDown: first += page; break;
    case TValuesKey::Up: first -= line; break;
    case TValuesKey::Down: first += line; break;
    }
    return ValuesClampFirstSample(first, samplesLogged);
}

TValuesScrollMetrics ValuesScrollMetrics(std::int32_t samplesLogged, int columns, int rows, int previousLargeChange)
{
    constexpr std::int64_t kScrollLimit = 32767;
    TValuesScrollMetrics m;
    // Trips under 100 samples still get a range of 100, so a bar position is not a sample number
    // and has to be converted.
    m.Maximum = std::max(samplesLogged, 100);
    m.SmallChange = std::max(columns, 1);
    // Multiplied in 64 bits so that it cannot overflow. 5 columns by 20 rows give a step of 100;
    // 200 by 200 would be 40000, above the limit, and the previous step is kept.
    const std::int64_t large = std::max<std::int64_t>(static_cast<std::int64_t>(columns) * rows, 1);
    m.LargeChange = large > kScrollLimit ? previousLargeChange : static_cast<int>(large);
    return m;
}

// Sample 30 of 60 on a bar with maximum 100 gives position 50.
int ValuesScrollPosition(std::int32_t firstSample, std::int32_t samplesLogged, int maximum)
{
    const double position = std::round(static_cast<double>(firstSample) / std::max(samplesLogged, 1) * maximum);
    return static_cast<int>(std::clamp(position, 0.0, static_cast<double>(maximum)));
}

// Moves by whole lines from the current first sample, so samples keep their columns. Position 508
// of 1000 with 1000 samples aims at sample 508; from 101 with 5 columns, 407 / 5 is 81 steps,
// giving 506. A move of less than a line changes nothing.
std::int32_t ValuesFirstSampleAtPosition(int position, int maximum, std::int32_t samplesLogged,
                                         std::int32_t firstSample, int columns)
{
    const auto s = static_cast<std::int32_t>(std::round(static_cast<double>(position) / std::max(maximum, 1) *
                                                        samplesLogged));
    const int step = std::max(columns, 1);
    // Integer division truncates toward zero, as the grid step does in both directions.
    return ValuesClampFirstSample(firstSample + step * ((s - firstSample) / step), samplesLogged);
}

QColor TemperatureSampleColour(const TKV6LoggerDataSet& d, int channel, std::int32_t sample,
                               const TValuesColours& colours)
{
    const TKV6LoggerChannel& c = d.Channel(channel);
    const double v = d.GetSampleValue(channel, sample);
    const ProgramSettings& settings = GlobalSettings();
    // While TTV statistics are shown they decide alone; the display limits further down are not
    // reached.
    if (settings.StatisticsDisplay.ShowTTVStatistics) {
        const TTTVStatistics& ttv = c.ColdChain.TTVStatistics;
        // A length of 0 would divide by zero below, so anything under 1 is turned away first.
        const std::int32_t length = ttv.SamplesPerPeriod;
        // Samples before the start marker belong to no period.
        if (length < 1 || sample < d.StartSample)
            return colours.InRange;
        // With start sample 11 and 20 samples per period, samples 11 to 30 belong to period 1 and
        // 31 opens period 2.
        const std::int32_t period = (sample - d.StartSample) / length + 1;
        if (period < 1 || period > ttv.PeriodCount || period > kTTVPeriodCount)
            return colours.InRange;
        const auto index = static_cast<std::size_t>(period - 1);
        if (v > settings.StatisticsDisplay.TTVUpper.at(index))
            return colours.Above;
        if (v < settings.StatisticsDisplay.TTVLower.at(index))
            return colours.Below;
        return colours.InRange;
    }
    if (settings.View.ShowLimits) {
        if (v < c.DisplayLowerLimit)
            return colours.Below;
        if (v > c.DisplayUpperLimit)
            return colours.Above;
    }
    return colours.InRange;
}

void PaintChildValues(TKV6MDIChildDataForm& window)
{
    TKV6TextTabPage& page = *window.ValuesPage();
    TChildFormPaintBox& s = *page.PaintBox();
    try {
        s.BeginPaint(TooltipBackgroundColour(), kMargin, kMargin);
        const std::uint8_t source = window.DataSet().DataSource;
        // Kernel data gives this page no samples to list, so it gets the same message as no data.
        if (source == KV6DataSetSource::None || source == KV6DataSetSource::Kernel) {
            s.InformationBox(s.CursorX, s.CursorY,
                             QStringLiteral("You cannot view the logged sample values because there is no data "
                                            "currently loaded.") +
                                 QStringLiteral("\r\r") +
                                 QStringLiteral("Use the File/Read Logger function to read data from the logger."),
                             s.RuleRight - s.CursorX);
            s.NewLine();
        } else {
            TValuesPainter(window, s).Paint();
        }
        // Both bars are adjusted after the text is written, as their metrics rest on what this
        // paint measured.
        s.RecalculateTextXScrollbarMetrics(*page.XScrollbar());
        RecalculateValuesYScrollbarMetrics(window);
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("PaintChildValues"), QString::fromLocal8Bit(e.what()));
    }
}

void RecalculateValuesYScrollbarMetrics(TKV6MDIChildDataForm& window)
{
    QScrollBar& bar = *window.ValuesPage()->YScrollbar();
    // Lowering the maximum can change the bar's value, and the signal for that would scroll and
    // repaint in the middle of a paint.
    const QSignalBlocker quiet(bar);
    const TValuesScrollMetrics m = ValuesScrollMetrics(window.DataSet().SamplesLogged, window.ValuesColumns(),
                                                       window.ValuesRows(), bar.pageStep());
    bar.setMaximum(m.Maximum);
    bar.setSingleStep(m.SmallChange);
    bar.setPageStep(m.LargeChange);
}

void AdjustValuesYScrollbarPosition(TKV6MDIChildDataForm& window)
{
    QScrollBar& bar = *window.ValuesPage()->YScrollbar();
    // Without the blocker the new value would come back through the page's scroll handler and
    // could shift the first sample by the rounding of the position.
    const QSignalBlocker quiet(bar);
    bar.setValue(ValuesScrollPosition(window.ValuesFirstSample(), window.DataSet().SamplesLogged, bar.maximum()));
}

void DoValuesPaintboxYScrollbarChange(TKV6MDIChildDataForm& window, int position)
{
    try {
        const QScrollBar& bar = *window.ValuesPage()->YScrollbar();
        window.ValuesSetFirstSample(ValuesFirstSampleAtPosition(position, bar.maximum(), window.DataSet().SamplesLogged,
                                                                window.ValuesFirstSample(), window.ValuesColumns()));
        window.ValuesPage()->PaintBox()->repaint();
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("DoValuesPaintboxYScrollbarChange"), QString::fromLocal8Bit(e.what()));
    }
}

// Returns true for a key that moved through the samples and false for one it does not know. Left
// and Right go to the text surface, whose answer is passed on.
bool DoValuesKeyDown(TKV6MDIChildDataForm& window, int key, bool ctrl)
{
    TValuesKey valuesKey{};
    switch (key) {
    case Qt::Key_PageUp: valuesKey = TValuesKey::PageUp; break;
    case Qt::Key_PageDown: valuesKey = TValuesKey::PageDown; break;
    case Qt::Key_Up: valuesKey = TValuesKey::Up; break;
    case Qt::Key_Down: valuesKey = TValuesKey::Down; break;
    case Qt::Key_Left:
    case Qt::Key_Right: return window.ValuesPage()->PaintBox()->DoChildPaintBoxKeyDown(key);
    default: return false;
    }
    window.ValuesSetFirstSample(ValuesFirstSampleAfterKey(window.ValuesFirstSample(), valuesKey, ctrl,
                                                          window.ValuesColumns(), window.ValuesRows(),
                                                          window.DataSet().SamplesLogged));
    window.ValuesPage()->PaintBox()->repaint();
    return true;
}

// One step per wheel event whatever the size of delta: a line, or one sample with Ctrl. A delta of
// 0 does nothing.
void DoValuesMouseWheel(TKV6MDIChildDataForm& window, bool ctrl, int delta)
{
    if (delta < 0)
        DoValuesKeyDown(window, Qt::Key_Down, ctrl);
    else if (delta > 0)
        DoValuesKeyDown(window, Qt::Key_Up, ctrl);
}

}  // namespace kvw
