/*
 * Maps time, logged values and the refrigeration index onto a rectangle of the page, and draws the
 * grid, axis labels, flags, arrows and texts there. SetUpGeometry must run first, since the
 * conversions, steps and drawing read the geometry it fills in g_. Choosing the value steps,
 * fitting their labels and choosing the time steps follow in that order, because fitting can
 * narrow the plot and change the time scale. Positions are in millimetres with Y growing
 * downwards. PlotLine and PlotLineR cut their own output while clipping is on; the other
 * primitives rely on the writer's clip.
 */
#include "reports/KV6ReportGraphPlotting.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Rounding.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "reports/KV6ReportFonts.h"
#include "settings/ProgramSettings.h"

#include <algorithm>
#include <cmath>

namespace kvw {

namespace {

// A TDateTime counts days, so one second is 1/86400.
constexpr double kOneSecond = 1.0 / 86400;
// Upper bound for the grid loops, so that a tiny step cannot fill the page with lines.
constexpr int kMostGridLines = 5000;
constexpr double kMajorGridPen = 0.05;
constexpr double kMinorGridPen = 0.02;
constexpr double kRingRadius = 0.6;
constexpr double kPoleWidth = 0.21;
constexpr double kPoleHeight = 3.6;
constexpr double kFlagPanelOutline = 0.004;
constexpr double kLabelGap = 1.5;

// These two measure a font without selecting it in the writer, so the layout can be worked out
// before anything is printed.
double LineHeightOf(TReportFont font) { return ReportFontMetrics(ReportFontDef(font)).LineHeight(); }
double WidthIn(TReportFont font, const QString& text) { return ReportFontMetrics(ReportFontDef(font)).TextWidth(text); }

QRgb GridColour()
{
    const ProgramSettings& s = GlobalSettings();
    return ReportColour(s.Printing.GraticuleColour, s.GraphDisplay.GraticuleColor);
}

// Region code of the four-bit clipping method.
int RegionCode(const QRectF& r, const QPointF& p)
{
    int code = 0;
    if (p.x() < r.left())
        code |= 1;
    else if (p.x() > r.right())
        code |= 2;
    if (p.y() < r.top())
        code |= 4;
    else if (p.y() > r.bottom())
        code |= 8;
    return code;
}

// 0001-01-01 up to 9999-12-31, the dates a TDateTime stands for; a NaN reads as the base date.
TDateTime ValidDateTime(TDateTime value)
{
    constexpr TDateTime kFirst = -693593.0;
    constexpr TDateTime kLast = 2958465.0;
    // The NaN test has to come first: comparisons with NaN are false, so std::clamp would hand it
    // back unchanged.
    return std::isnan(value) ? 0.0 : std::clamp(value, kFirst, kLast);
}

} // namespace

// Adds 2.5 percent of the range above and below, so that extreme values keep off the frame. From
// 10 to 30, ValueTop becomes 30.5 and the span 21, which puts the bottom at 9.5.
void SetGraphValueRange(TReportGraphGeometry& g, double top, double bottom)
{
    g.ValueTop = top + 0.025 * (top - bottom);
    g.ValueSpan = 1.05 * (top - bottom);
    // Written as a negation so that an empty, reversed or NaN range also gets the minimum span,
    // which is later divided by.
    if (!(g.ValueSpan > 0.1))
        g.ValueSpan = 0.1;
}

// Cohen-Sutherland clipping: each round moves one outside end onto a border it violates. Both ends
// are changed in place, and may have been moved even when the result is false. Within a square
// from 0 to 10, the segment (-5, 5) to (5, 5) has codes 1 and 0; its first end moves to (0, 5) and
// the segment is accepted.
bool ClipSegment(const QRectF& clip, QPointF& a, QPointF& b)
{
    int codeA = RegionCode(clip, a);
    int codeB = RegionCode(clip, b);
    // The round limit ends the loop even if rounding keeps an end just outside the border.
    for (int round = 0; round < 8; ++round) {
        if ((codeA | codeB) == 0)
            return true;
        // Both ends lie beyond the same side, so no part can be visible. Past this test the ends
        // differ on the side being cut, so the divisions below do not meet a zero dx or dy.
        if ((codeA & codeB) != 0)
            return false;
        const int out = codeA != 0 ? codeA : codeB;
        QPointF p;
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        if (out & 8)
            p = {a.x() + dx * (clip.bottom() - a.y()) / dy, clip.bottom()};
        else if (out & 4)
            p = {a.x() + dx * (clip.top() - a.y()) / dy, clip.top()};
        else if (out & 2)
            p = {clip.right(), a.y() + dy * (clip.right() - a.x()) / dx};
        else
            p = {clip.left(), a.y() + dy * (clip.left() - a.x()) / dx};
        if (out == codeA) {
            a = p;
            codeA = RegionCode(clip, a);
        } else {
            b = p;
            codeB = RegionCode(clip, b);
        }
    }
    return false;
}

TReportGraphPlotter::TReportGraphPlotter(TKV6Report& report, const TKV6LoggerDataSet& dataSet)
    : report_(report), dataSet_(dataSet)
{
}

// Takes the space for titles and labels off the frame, and derives the scales from what is left.
// The frame's size, the time range and the value range all enter here, so a change to one of them
// means calling it again.
void TReportGraphPlotter::SetUpGeometry(const QRectF& box, TDateTime start, TDateTime end, double top,
                                        double bottom, bool indexAxisReserve)
{
    using F = TReportFont;
    g_.Box = box;
    const double labels = LineHeightOf(F::AxisLabels);
    // A provisional left side, wide enough for a label such as -20.00; FitValueLabels widens it
    // once the real labels are known.
    g_.PlotLeft = box.left() + 1 + labels + 2 + WidthIn(F::LargerAxisValues, QStringLiteral("-20.00")) + 0.6;
    // The index axis needs its 2.5 mm distance, 0.6 mm tick, seven digits' width for the values
    // and a rotated title, in keeping with the positions in PlotRIAxis.
    double reserve = 2;
    if (indexAxisReserve)
        reserve += 1 + labels + 1 + 7 * WidthIn(F::AxisValues, QStringLiteral("0")) + 2.5 + 0.6;
    g_.PlotRight = box.right() - reserve;
    g_.PlotTop = box.top() + 1;
    // From the frame upwards: the axis title, the row of dates, the row of times and 0.6 mm of air
    // under the plot.
    g_.PlotBottom =
        box.bottom() - (1 + labels + 2 + LineHeightOf(F::AxisValues) + LineHeightOf(F::LargerAxisValues) + 0.6);
    // A damaged date in the file must not overflow the time grid's arithmetic.
    start = ValidDateTime(start);
    end = ValidDateTime(end);
    // A one-sample record or an empty range would divide by zero: it gets one sample period.
    if (!(end > start))
        end = start + std::max(dataSet_.SamplePeriod, kOneSecond);
    g_.StartTime = start;
    g_.EndTime = end;
    // Must come before the vertical scale, which divides by the span set here.
    SetGraphValueRange(g_, top, bottom);
    g_.MillimetresPerDay = g_.PlotWidth() / (end - start);
    g_.MillimetresPerValue = g_.PlotHeight() / g_.ValueSpan;
    g_.FirstSample = dataSet_.SampleIndexAtTimeForStart(start);
    g_.LastSample = dataSet_.SampleIndexAtTimeForEnd(end);
    // At least 2, even when one sample or none falls into the range.
    g_.VisibleSamples = std::max(2, g_.LastSample - g_.FirstSample + 1);
    g_.FirstPlottedSample = dataSet_.NearestSampleAtTime(start);
    // Goes one sample past the one nearest to the end, but not beyond the last logged sample.
    g_.LastPlottedSample = std::min(dataSet_.NearestSampleAtTime(end) + 1, dataSet_.SamplesLogged);
}

// With one day across 240 mm, a time six hours after the start lies 60 mm right of PlotLeft.
double TReportGraphPlotter::PlotGraphXAtLDSDateTime(TDateTime t) const
{
    return (t - g_.StartTime) * g_.MillimetresPerDay + g_.PlotLeft;
}

// Higher values get a smaller Y. With ValueTop 30.5 and 5 mm per unit, the value 20.5 lies 50 mm
// below PlotTop.
double TReportGraphPlotter::PlotGraphYAtLoggedValue(double v) const
{
    return (g_.ValueTop - v) * g_.MillimetresPerValue + g_.PlotTop;
}

double TReportGraphPlotter::PlotGraphXAtSample(std::int32_t i) const
{
    const double x = PlotGraphXAtLDSDateTime(dataSet_.SampleTime(i));
    return std::isfinite(x) ? x : 0.0;
}

// A result that is not finite becomes 0 so that callers can compute with it. The 0 does not mark a
// missing reading; a caller that must leave a gap has to test the sample's value itself.
double TReportGraphPlotter::PlotGraphYAtSample(int channel, std::int32_t i) const
{
    const double y = PlotGraphYAtLoggedValue(dataSet_.GetSampleValue(channel, i));
    return std::isfinite(y) ? y : 0.0;
}

// The inverse of PlotGraphXAtLDSDateTime, rounded to a sample. Without a usable time scale it
// answers with the first sample.
std::int32_t TReportGraphPlotter::PlotGraphSampleAtX(double x) const
{
    if (!(g_.MillimetresPerDay > 0))
        return 1;
    return dataSet_.NearestSampleAtTime((x - g_.PlotLeft) / g_.MillimetresPerDay + g_.StartTime);
}

double TReportGraphPlotter::PlotGraphYValueAtRI(int channel, double index) const
{
    // The index axis scale is kept in channel 1's record.
    (void)channel;
    const TRIStatisticsRecord& ri = dataSet_.Channel(1).ColdChain.RIStatistics;
    const double top = ri.RIChartMaximum, bottom = ri.RIChartMinimum;
    // A flat scale would divide by zero.
    if (top == bottom)
        return g_.PlotTop;
    // The scale keeps 5 mm clear at the top and the bottom. In a plot 110 mm high with a range
    // from 0 to 1, the index 0.5 lies 5 + 50 = 55 mm below PlotTop.
    return (top - (index + 0.000000001)) * (g_.PlotHeight() - 10) / (top - bottom) + g_.PlotTop + 5;
}

// Chooses in two passes, because the label's width limits the step while the step decides the kind
// of label. The first pass assumes short times; if its minor step calls for times with seconds or
// for dates, the choice is repeated with that wider text.
void TReportGraphPlotter::ChooseTimeSteps()
{
    const TDateTime labelTime = DataSetToDisplayTime(dataSet_, g_.StartTime);
    const double shortTime = WidthIn(TReportFont::AxisValues, DisplayShortTimeText(labelTime));
    g_.TimeSteps = ChooseTimeStepsForWidth(shortTime, g_.MillimetresPerDay);
    switch (SecondTimeStepChoice(g_.TimeSteps.Minor())) {
    case TTimeLabelKind::LongTime:
        g_.TimeSteps = ChooseTimeStepsForWidth(WidthIn(TReportFont::AxisValues, DisplayLongTimeText(labelTime)),
                                               g_.MillimetresPerDay);
        break;
    case TTimeLabelKind::ShortDate:
        // Every line may start a day whose date is printed under it: the dates need their gap.
        g_.TimeSteps = ChooseTimeStepsForWidth(
            WidthIn(TReportFont::LargerAxisValues, DisplayShortDateText(labelTime)) + kLabelGap, g_.MillimetresPerDay);
        break;
    case TTimeLabelKind::ShortTime: break;
    }
}

// Steps are chosen in display units, so that the labels are round numbers there, and stored in
// logged units like the rest of the geometry.
void TReportGraphPlotter::ChooseValueSteps()
{
    // The qualification is needed: inside the class the plain name finds this member, which takes
    // no argument.
    const TValueSteps display = kvw::ChooseValueSteps(ToDisplayTemperatureDelta(g_.ValueSpan));
    g_.ValueSteps = {FromDisplayTemperatureDelta(display.Minor), FromDisplayTemperatureDelta(display.Major)};
}

QString TReportGraphPlotter::DateLabelText(const TTimeAxisDate& date) const
{
    return date.Relative ? SafeFormat(QStringLiteral("Day %d"), {date.Day}) : DisplayShortDateText(date.LabelTime);
}

void TReportGraphPlotter::DrawTimeLabels(const std::vector<TTimeAxisLine>& lines)
{
    // 59 rather than 60 seconds, so that a one-minute step, which is not exact as a fraction of a
    // day, still counts as minutes.
    const bool seconds = g_.TimeSteps.Minor() < 59 * kOneSecond;
    // A day's first line names the zone its times are read in, and so does the first line after
    // the zone changes (or the next that has room, where that one has none). The steps are chosen
    // for the bare time: a plain time that would run into a label is left out.
    const auto text = [seconds](const TTimeAxisLine& line, bool zone) {
        const QString time = seconds ? HHMMSSText(line.LabelTime) : HHMMText(line.LabelTime);
        return zone ? time + QLatin1Char(' ') + line.Zone : time;
    };
    // Selected before TimeAxisLabels runs, because the width function measures in the writer's
    // current font.
    report_.SelectFont(TReportFont::AxisValues);
    const auto width = [this](const QString& label) { return Writer().TextWidth(label); };
    for (const TTimeAxisLabel& label : TimeAxisLabels(lines, text, width, kLabelGap))
        if (label.Drawn)
            PlotTextCentred(label.Text, label.X, g_.PlotBottom + 0.6);
}

void TReportGraphPlotter::DrawDateLabels(const std::vector<TTimeAxisDate>& dates)
{
    report_.SelectFont(TReportFont::LargerAxisValues);
    std::vector<QString> texts;
    std::vector<double> widths;
    for (const TTimeAxisDate& date : dates) {
        texts.push_back(DateLabelText(date));
        widths.push_back(Writer().TextWidth(texts.back()));
    }
    // One entry per date, empty where the date has no room; such a date is not printed.
    const std::vector<std::optional<double>> centres =
        TimeAxisDateCentres(dates, widths, kLabelGap, g_.PlotLeft, g_.Box.right() - 1);
    // The dates form a second row directly under the times.
    const double top = g_.PlotBottom + 0.6 + LineHeightOf(TReportFont::AxisValues);
    for (std::size_t i = 0; i < dates.size(); ++i)
        if (centres[i])
            PlotTextCentred(texts[i], *centres[i], top);
}

// Lines, times and dates all come from one list of axis lines, so a label always belongs to a grid
// line that was drawn.
void TReportGraphPlotter::DrawTimeGrid()
{
    TTimeAxisRange range;
    range.Start = g_.StartTime;
    range.End = g_.EndTime;
    range.MinorStep = g_.TimeSteps.Minor();
    range.MajorStep = g_.TimeSteps.Major();
    range.PlotLeft = g_.PlotLeft;
    range.PlotRight = g_.PlotRight;
    range.MillimetresPerDay = g_.MillimetresPerDay;
    range.DataStart = dataSet_.FirstSampleTime();
    const TTimeAxisZones zones{[this](TDateTime t) { return dataSet_.UTCToDataSetLocalTime(t); },
                               [this](TDateTime t) { return dataSet_.DataSetLocalTimeToUTC(t); },
                               [this](TDateTime t) { return DataSetToDisplayTime(dataSet_, t); },
                               [this](TDateTime t) { return DataSetDisplayZoneAt(dataSet_, t); }};
    const std::vector<TTimeAxisLine> lines = TimeAxisLines(range, zones, kMostGridLines);
    const QRgb colour = GridColour();
    for (const TTimeAxisLine& line : lines) {
        if (line.Major)
            PlotDashedVertical(colour, kMajorGridPen, g_.PlotBottom, g_.PlotTop, line.X, 0.1, 1);
        else
            PlotDashedVertical(colour, kMinorGridPen, g_.PlotBottom, g_.PlotTop, line.X, 0.5, 0.5);
    }
    DrawTimeLabels(lines);
    DrawDateLabels(TimeAxisDates(lines, range, zones));
}

// Lists the value lines in view from the bottom up, in display units. FitValueLabels and
// DrawValueGrid both use it, so the texts measured are the texts printed. Only the vertical scale
// enters, so the list stays right when PlotLeft moves.
std::vector<TReportGraphPlotter::TValueLabel> TReportGraphPlotter::ValueLabels(const QString& unit) const
{
    std::vector<TValueLabel> labels;
    const double minor = ToDisplayTemperatureDelta(g_.ValueSteps.Minor);
    const double major = ToDisplayTemperatureDelta(g_.ValueSteps.Major);
    if (!(minor > 0))
        return labels;
    const int decimals = ValueStepDecimals(minor);
    const double bottom = ToDisplayTemperature(g_.ValueTop - g_.ValueSpan);
    const double top = ToDisplayTemperature(g_.ValueTop);
    // Starts on the multiple of the step at or below the bottom: with bottom 9.5 and step 2 that
    // is 8, which the range test in the loop skips, so the first label is 10.
    const double first = std::floor(bottom / minor) * minor;
    for (int n = 0; n < kMostGridLines; ++n) {
        // Multiplied rather than summed up, so rounding errors do not grow from line to line.
        const double v = first + n * minor;
        if (v > top + minor * 1e-6)
            break;
        const double y = PlotGraphYAtLoggedValue(FromDisplayTemperature(v));
        if (y < g_.PlotTop - 1e-6 || y > g_.PlotBottom + 1e-6)
            continue;
        // Rounding can leave a tiny remainder where zero is meant, which could print as a negative
        // zero.
        const double shown = std::fabs(v) < minor * 1e-6 ? 0.0 : v;
        labels.push_back(
            {v, IsMajorGridPosition(v, major), SafeFormat(QStringLiteral("%1.*f %s"), {decimals, shown, unit})});
    }
    return labels;
}

// Moves the plot's left side to suit the widest label. It only ever moves it to the right, and
// leaves it alone if the plot would have no width left.
void TReportGraphPlotter::FitValueLabels(const QString& unit)
{
    double widest = 0;
    for (const TValueLabel& label : ValueLabels(unit)) {
        const TReportFont font = label.Major ? TReportFont::LargerAxisValues : TReportFont::AxisValues;
        widest = std::max(widest, WidthIn(font, label.Text));
    }
    const double needed = g_.Box.left() + 1 + LineHeightOf(TReportFont::AxisLabels) + 2 + widest + 0.6;
    if (!(needed > g_.PlotLeft) || !(needed < g_.PlotRight))
        return;
    g_.PlotLeft = needed;
    // The same time range now spans a narrower plot, so the scale has to follow; ChooseTimeSteps
    // must run after this.
    g_.MillimetresPerDay = g_.PlotWidth() / (g_.EndTime - g_.StartTime);
}

// The labels stand left of the plot, right-aligned 2 mm from it, so this has to run with clipping
// off.
void TReportGraphPlotter::DrawValueGrid(const QString& unit)
{
    const QRgb colour = GridColour();
    for (const TValueLabel& label : ValueLabels(unit)) {
        const double y = PlotGraphYAtLoggedValue(FromDisplayTemperature(label.Value));
        if (label.Major)
            PlotDashedHorizontal(colour, kMajorGridPen, g_.PlotLeft, g_.PlotRight, y, 0.1, 1);
        else
            PlotDashedHorizontal(colour, kMinorGridPen, g_.PlotLeft, g_.PlotRight, y, 0.5, 0.5);
        report_.SelectFont(label.Major ? TReportFont::LargerAxisValues : TReportFont::AxisValues);
        PlotTextRight(label.Text, g_.PlotLeft - 2, y - 0.7 * Writer().LineHeight());
    }
}

// Sets both levels at once: the flag makes PlotLine and PlotLineR drop what is outside, while the
// writer's clip catches what is drawn directly.
void TReportGraphPlotter::SetClipping(bool on)
{
    clipping_ = on;
    if (on)
        Writer().ClipTo(g_.PlotRect());
    else
        Writer().ClipOff();
}

bool TReportGraphPlotter::InsideClip(double x, double y) const
{
    return x >= g_.PlotLeft && x <= g_.PlotRight && y >= g_.PlotTop && y <= g_.PlotBottom;
}

void TReportGraphPlotter::PlotLine(QRgb colour, double width, double x1, double y1, double x2, double y2)
{
    QPointF a(x1, y1), b(x2, y2);
    if (clipping_ && !ClipSegment(g_.PlotRect(), a, b))
        return;
    Writer().DrawLine(colour, width, a.x(), a.y(), b.x(), b.y());
}

void TReportGraphPlotter::PlotLineR(QRgb colour, double width, double x1, double y1, double x2, double y2)
{
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
        RecordException(SafeFormat(QStringLiteral("PlotLineR (%1.3f, %1.3f, %1.3f, %1.3f, %1.3f)"),
                                   {width, x1, y1, x2, y2}),
                        QStringLiteral("Invalid floating point operation"));
        return;
    }
    const double dx = x2 - x1, dy = y2 - y1;
    const double length = std::hypot(dx, dy);
    const double half = width / 2;
    double ux = 0.001, uy = 0.001;
    // Guards the division for two points that coincide.
    if (length >= 0.001) {
        ux = dx / length * half;
        uy = dy / length * half;
    }
    // A segment no longer than its width is covered by the discs alone.
    if (width < length)
        PlotLine(colour, width, x1 + ux, y1 + uy, x2 - ux, y2 - uy);
    for (const QPointF& end : {QPointF(x1, y1), QPointF(x2, y2)}) {
        if (clipping_ && !InsideClip(end.x(), end.y()))
            continue;
        // A trace's segments meet end to start: the same disc twice would only grow the page.
        const TDisc disc{end, width, colour};
        if (disc == lastDisc_)
            continue;
        Writer().DrawEllipse(QRectF(end.x() - half, end.y() - half, width, width), colour, 0.001, true, true, colour);
        lastDisc_ = disc;
    }
}

// Draws only from left to right; with `to` at or before `from` nothing appears. The last dash is
// cut at the end: from 0 to 2.5 with dash 1 and gap 0.1 gives 0 to 1, 1.1 to 2.1 and 2.2 to 2.5.
void TReportGraphPlotter::PlotDashedHorizontal(QRgb colour, double width, double from, double to, double y,
                                               double gap, double dash)
{
    const double step = dash + gap;
    if (!(step > 0) || !(to > from))
        return;
    for (double x = from; x < to; x += step)
        Writer().DrawLine(colour, width, x, y, std::min(x + dash, to), y);
}

// Unlike the horizontal version it works in both directions, and the dashes are counted from
// `from`.
void TReportGraphPlotter::PlotDashedVertical(QRgb colour, double width, double from, double to, double x,
                                             double gap, double dash)
{
    const double step = dash + gap;
    if (!(step > 0))
        return;
    const double sign = to >= from ? 1 : -1;
    const double length = std::fabs(to - from);
    for (double d = 0; d < length; d += step)
        Writer().DrawLine(colour, width, x, from + sign * d, x, from + sign * std::min(d + dash, length));
}

// A ring that would touch or cross the frame is left out whole rather than cut.
void TReportGraphPlotter::PlotSamplePoint(double x, double y)
{
    if (x < g_.PlotLeft + kRingRadius || x > g_.PlotRight - kRingRadius || y < g_.PlotTop + kRingRadius ||
        y > g_.PlotBottom - kRingRadius)
        return;
    Writer().DrawEllipse(QRectF(x - kRingRadius, y - kRingRadius, 2 * kRingRadius, 2 * kRingRadius),
                         qRgb(128, 128, 128), 0.05, true, true, qRgb(255, 255, 255));
}

void TReportGraphPlotter::PlotFlagPanel(QRgb colour, const QRectF& panel)
{
    Writer().DrawRectangle(panel, qRgb(0, 0, 0), kFlagPanelOutline, true, true, colour);
}

// The pole's foot stands on the sample. The pole may be cut at the plot's edge, but the panels are
// drawn only if the whole flag fits: the right limit is the panel's end at 0.78 + 1.68 = 2.46 plus
// half the pole's width, 2.565.
void TReportGraphPlotter::PlotFlag(double x, double y, QRgb panel, TFlagGlyph glyph, QRgb glyphColour)
{
    PlotLine(qRgb(128, 64, 64), kPoleWidth, x, y - kPoleHeight, x, y);
    if (!InsideClip(x - 0.105, y - kPoleHeight) || !InsideClip(x + 2.565, y))
        return;
    PlotFlagPanel(panel, QRectF(x + 0.06, y - kPoleHeight, 0.72, 2.16));
    const QRectF main(x + 0.78, y - kPoleHeight + 0.2592, 1.68, 2.16);
    PlotFlagPanel(panel, main);
    DrawGlyph(main, glyph, glyphColour);
}

// The arrows are centred by placing the tip half a length from the panel's centre. The droplet
// keeps its own red whatever colour is passed.
void TReportGraphPlotter::DrawGlyph(const QRectF& panel, TFlagGlyph glyph, QRgb colour)
{
    const QPointF c = panel.center();
    constexpr double h = 0.414; // half the arrow's base
    constexpr double l = 0.828;
    switch (glyph) {
    case TFlagGlyph::North: PlotArrowHead(colour, {c.x(), c.y() - l / 2}, {0, -1}, 2 * h, l); return;
    case TFlagGlyph::South: PlotArrowHead(colour, {c.x(), c.y() + l / 2}, {0, 1}, 2 * h, l); return;
    case TFlagGlyph::West: PlotArrowHead(colour, {c.x() - l / 2, c.y()}, {-1, 0}, 2 * h, l); return;
    case TFlagGlyph::East: PlotArrowHead(colour, {c.x() + l / 2, c.y()}, {1, 0}, 2 * h, l); return;
    case TFlagGlyph::Droplet: PlotDrawDroplet(qRgb(191, 0, 0), c, 0.5376); return;
    default: break;
    }
    // Indexed by the glyph's integer value, so the entries must follow the order of TFlagGlyph.
    static const char* const texts[] = {"", "", "", "", "!!", "1", "2", "3", "4", "5", "S", "E", ""};
    const QString text = QString::fromLatin1(texts[static_cast<int>(glyph)]);
    // 1.512 mm is 4.29 points, rounded to 4; the text is then placed 0.51 mm below the centre.
    const double points = std::round(1.512 / 25.4 * 72);
    Writer().SetFont({QStringLiteral("Tahoma"), points, ReportFontStyle::Bold}, colour);
    // Capitals centred: their height is about 0.72 of the em.
    Writer().PrintAt(text, c.x(), c.y() + 0.36 * points * 25.4 / 72, TReportTextAlign::Center);
}

// The direction must have length 1, since it is scaled by the length and the half base. Tip (10,
// 5), direction (1, 0), base 2 and length 1.5 give the other corners (8.5, 6) and (8.5, 4).
void TReportGraphPlotter::PlotArrowHead(QRgb colour, QPointF tip, QPointF direction, double baseWidth, double length)
{
    const QPointF base = tip - direction * length;
    const QPointF across(-direction.y() * baseWidth / 2, direction.x() * baseWidth / 2);
    Writer().DrawPolygon({tip, base + across, base - across}, colour, 0.001, true, colour);
}

void TReportGraphPlotter::PlotMKTEastArrowHead(QRgb colour, double x, double y)
{
    PlotArrowHead(colour, {x, y}, {1, 0}, 2, 1.5);
}

// The head is followed by 1.5 mm of solid shaft, so the arrow ends 3 mm right of the tip.
void TReportGraphPlotter::PlotMKTWestArrow(QRgb colour, double x, double y)
{
    PlotArrowHead(colour, {x, y}, {-1, 0}, 2, 1.5);
    Writer().DrawLine(colour, 0.1, x + 1.5, y, x + 3, y);
}

// A disc with a triangle on top. The triangle's lower corners lie almost exactly on the circle, as
// 0.92 and 0.4 squared add up to about 1, so the outline has no step.
void TReportGraphPlotter::PlotDrawDroplet(QRgb colour, QPointF centre, double size)
{
    const QPointF bulb(centre.x(), centre.y() + size * 0.4);
    Writer().DrawEllipse(QRectF(bulb.x() - size, bulb.y() - size, 2 * size, 2 * size), colour, 0.001, true, true,
                         colour);
    Writer().DrawPolygon({{centre.x(), bulb.y() - 2.2 * size}, {bulb.x() + size * 0.92, bulb.y() - size * 0.4},
                          {bulb.x() - size * 0.92, bulb.y() - size * 0.4}},
                         colour, 0.001, true, colour);
}

void TReportGraphPlotter::PlotGraphBoundingRectangle()
{
    // Moved out by half the pen's width, so that the line lies around the plot and not over its
    // edge.
    const QRectF r = g_.PlotRect().adjusted(-0.005, -0.005, 0.005, 0.005);
    Writer().DrawRectangle(r, qRgb(0, 0, 0), 0.01, true, false, 0);
}

// The text functions take the top of the line and add the line height of the current font, so the
// font must be selected before the call.
void TReportGraphPlotter::PlotTextCentred(const QString& text, double x, double top)
{
    Writer().PrintAt(text, x, top + Writer().LineHeight(), TReportTextAlign::Center);
}

void TReportGraphPlotter::PlotTextRight(const QString& text, double x, double top)
{
    Writer().PrintAt(text, x, top + Writer().LineHeight(), TReportTextAlign::Right);
}

void TReportGraphPlotter::PlotTextLeft(const QString& text, double x, double top)
{
    Writer().PrintAt(text, x, top + Writer().LineHeight(), TReportTextAlign::Left);
}

void TReportGraphPlotter::PlotTextRotated(const QString& text, double x, double centreY)
{
    Writer().PrintRotated(text, x + Writer().LineHeight(), centreY, TReportTextAlign::Center);
}

} // namespace kvw
