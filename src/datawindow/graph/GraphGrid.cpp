/*
 * Turns a view into grid lines and axis labels, as plain data to be drawn elsewhere. A pair of
 * major interval and step is picked from a table by scale, the first line is aligned to a multiple
 * of the step, and the line and label functions then walk by whole steps to the right or bottom
 * edge. Lines and labels work out their positions from the same TGraphGrid with the same formula,
 * which keeps a label on its line. Text widths, display time and zone come in through the caller's
 * functions.
 */
#include "datawindow/graph/GraphGrid.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/Rounding.h"
#include "foundation/StringUtilities.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "loggermodel/TimeAxisDays.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace kvw {

namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kMinute = 60 * kSecond;
constexpr double kHour = 60 * kMinute;

// In days, ordered by rising step because FirstPair returns the first match; an entry out of order
// would hide finer ones behind it.
constexpr std::array<TGraphGridPair, 25> kTimeGridPairs = {{
    {2 * kSecond, kSecond},      {5 * kSecond, kSecond},       {10 * kSecond, 2 * kSecond},
    {15 * kSecond, 5 * kSecond}, {20 * kSecond, 5 * kSecond},  {30 * kSecond, 5 * kSecond},
    {kMinute, 10 * kSecond},     {2 * kMinute, 30 * kSecond},  {5 * kMinute, kMinute},
    {10 * kMinute, 2 * kMinute}, {15 * kMinute, 5 * kMinute},  {20 * kMinute, 5 * kMinute},
    {30 * kMinute, 10 * kMinute}, {kHour, 10 * kMinute},       {2 * kHour, 30 * kMinute},
    {3 * kHour, kHour},          {6 * kHour, kHour},           {12 * kHour, 3 * kHour},
    {1, 6 * kHour},              {7, 1},                       {14, 2},
    {28, 7},                     {56, 7},                      {112, 28},
    {365, 90},
}};

// Ordered by rising major interval, which is what ChooseValueGridPair compares. The numbers are in
// the display unit, Celsius or Fahrenheit.
constexpr std::array<TGraphGridPair, 15> kValueGridPairs = {{
    {0.02, 0.01}, {0.05, 0.01}, {0.1, 0.02}, {0.2, 0.05}, {0.5, 0.1}, {1, 0.2}, {2, 0.5}, {5, 1},
    {10, 2}, {20, 5}, {50, 10}, {100, 20}, {200, 50}, {500, 100}, {1000, 200},
}};

// A corrupt view must not make a grid loop run away.
constexpr int kMostGridLines = 4096;
constexpr double kMajorTolerance = 0.001;
constexpr double kMajorFraction = 0.01;
// Lies between the 30-second and one-minute steps of the table, so the choice between texts with
// and without seconds does not hang on rounding in a fraction of a day.
constexpr double kSecondsLabelStep = 59 * kSecond;

bool IsMajor(double position, double major)
{
    return major > 0 && Frac(position / major + kMajorTolerance) < kMajorFraction;
}

template <typename Table, typename Fits>
std::optional<TGraphGridPair> FirstPair(const Table& table, Fits fits)
{
    for (const TGraphGridPair& pair : table)
        if (fits(pair))
            return pair;
    return std::nullopt;
}

}  // namespace

std::optional<TGraphGridPair> ChooseTimeGridPair(double labelDays)
{
    // A label as wide as 20 minutes passes over the 10-minute steps and gets the pair of 2 hours
    // and 30 minutes, so neighbouring labels have room.
    return FirstPair(kTimeGridPairs, [&](const TGraphGridPair& pair) { return pair.Step > labelDays; });
}

TGraphGridPair CoarsestTimeGridPair()
{
    return kTimeGridPairs.back();
}

std::optional<TGraphGridPair> ChooseValueGridPair(double spanOf80Pixels)
{
    return FirstPair(kValueGridPairs, [&](const TGraphGridPair& pair) { return pair.Major > spanOf80Pixels; });
}

TGraphGridPair CoarsestValueGridPair()
{
    return kValueGridPairs.back();
}

TValueGridChoice ChooseGraphValueGrid(const TGraphView& view, bool fahrenheit)
{
    constexpr double kLabelSpacing = 80;
    // The table is in display units, so a Fahrenheit span is converted before the search. At 76.8
    // pixels a degree Celsius, 80 pixels cover about 1.04 °C or 1.88 °F, and both find the pair 2
    // and 0.5.
    double span = view.PixelsToValue(kLabelSpacing);
    if (fahrenheit)
        span = CelsiusDeltaToFahrenheit(span);
    const std::optional<TGraphGridPair> chosen = ChooseValueGridPair(span);
    const TGraphGridPair pair = chosen.value_or(CoarsestValueGridPair());
    TValueGridChoice grid;
    grid.Fitted = chosen.has_value();
    if (!fahrenheit) {
        grid.Major = pair.Major;
        grid.Step = pair.Step;
        // Truncation goes towards zero. A top of 7.3 with step 0.5 starts at 7.0, inside the view;
        // a top of -7.3 starts at -7.0, just above it.
        grid.First = pair.Step * Trunc(view.TopValue / pair.Step);
        return grid;
    }
    grid.Major = FahrenheitDeltaToCelsius(pair.Major);
    grid.Step = FahrenheitDeltaToCelsius(pair.Step);
    // Truncated in Fahrenheit so that lines fall on round Fahrenheit numbers: a top of 20 °C is 68
    // °F, which with step 5 gives 65 °F, stored as about 18.33 °C.
    grid.First = FahrenheitToCelsius(pair.Step * Trunc(CelsiusToFahrenheit(view.TopValue) / pair.Step));
    return grid;
}

TDateTime FirstTimeGridLine(const TKV6LoggerDataSet& dataSet, TDateTime left, double step)
{
    // Truncating in local time puts day lines at local midnight. For a local time two hours ahead,
    // a left edge of 01:00 UTC is 03:00 local; a 6-hour step takes it to 00:00 local, 22:00 UTC
    // the day before. The first line may therefore lie left of the view.
    return dataSet.DataSetLocalTimeToUTC(TruncateToMultiple(step, dataSet.UTCToDataSetLocalTime(left)));
}

std::vector<TGraphGridLine> TimeGridLines(const TGraphView& view, const TGraphGrid& grid,
                                          const std::function<TDateTime(TDateTime)>& toDisplayTime)
{
    std::vector<TGraphGridLine> lines;
    // Turns away a NaN as well as zero and negative steps, which would never reach the right edge.
    if (!(grid.TimeStep > 0))
        return lines;
    const TDateTime right = view.RightEdgeTime();
    for (int k = 0; k < kMostGridLines; ++k) {
        // Multiplied from the first line instead of added up, so rounding errors do not gather
        // over many lines. TimeLabels uses the same expression.
        const TDateTime t = grid.TimeFirst + k * grid.TimeStep;
        if (!(t <= right))
            break;
        lines.push_back({view.XAtTime(t), IsMajor(toDisplayTime(t), grid.TimeMajor)});
    }
    return lines;
}

std::vector<TGraphGridLine> ValueGridLines(const TGraphView& view, const TGraphGrid& grid)
{
    std::vector<TGraphGridLine> lines;
    if (!(grid.ValueStep > 0))
        return lines;
    const double bottom = view.BottomEdgeValue();
    for (int k = 0; k < kMostGridLines; ++k) {
        const double v = grid.ValueFirst - k * grid.ValueStep;
        if (!(v >= bottom))
            break;
        // The magnitude is tested so that lines at -10 and 10 are judged alike by IsMajor, whose
        // tolerance leans one way only.
        lines.push_back({view.YAtValue(v), IsMajor(std::fabs(v), grid.ValueMajor)});
    }
    return lines;
}

namespace {

// Real tells a calendar day from a day of the trip. The two are numbered separately, so Day alone
// does not identify a day.
struct TLabelDay {
    QString Date;
    std::int64_t Day = 0;
    TDateTime TimeOfDay = 0;  // what the time row shows
    bool Real = false;
};

TLabelDay LabelDay(TDateTime d, const TTimeLabelText& text)
{
    // Times before the epoch count as time elapsed in a trip: they are shown as they stand, with
    // no display conversion. For real dates, the date, day number and time all come from the one
    // converted value, so they cannot disagree around midnight.
    if (d >= kTimeAxisUnixEpoch) {
        const TDateTime g = TimeAxisMillisecond(text.ToDisplayTime(d));
        return {DayMonthYearText(g), TimeAxisDayOf(g, false), g, true};
    }
    return {DayOfTripText(d), TimeAxisDayOf(d, true), d, false};
}

// The left edge of a line label's texts, its date's and its time's.
int TextsLeft(const TGraphTimeLabel& label, const TTimeLabelText& text)
{
    // Texts are centred, so each begins half its width to the left of its centre.
    const int timeLeft = label.X - text.Width(label.Time) / 2;
    return label.Date.isEmpty() ? timeLeft : std::min(timeLeft, label.DateX - text.Width(label.Date) / 2);
}

// A date over a line is read as that line's: the day the view starts in is named beside the value
// labels only where its date ends clear of every labelled line's texts, and the lines' own dates
// stay over their lines. Where that leaves no room, the start day's sliver goes unnamed.
void AddStartDay(std::vector<TGraphTimeLabel>& labels, const QString& date, const TTimeLabelText& text, int leftLimit)
{
    constexpr int kDateGap = 12;
    const int width = text.Width(date);
    // With a left limit of 46 and a date 60 wide, the date ends at 106, and a label whose texts
    // begin before 118 keeps it out.
    const int right = leftLimit + width;
    for (const TGraphTimeLabel& label : labels)
        if (TextsLeft(label, text) < right + kDateGap)
            return;
    // Goes in front to keep the labels in order from left to right. X is the date's left end here,
    // and DateX its centre.
    labels.insert(labels.begin(), {leftLimit, date, QString(), leftLimit + width / 2});
}

}  // namespace

std::vector<TGraphTimeLabel> TimeLabels(const TGraphView& view, const TGraphGrid& grid, const TTimeLabelText& text)
{
    std::vector<TGraphTimeLabel> labels;
    if (!(grid.TimeStep > 0))
        return labels;
    // The nearest x at which a centred date still clears the value labels. With a column of 40 and
    // a date 60 wide it is 40 + 30 + 12 = 82, so a line at 80 gets no label.
    const double clearOfValues =
        text.ValueLabelWidth + text.Width(LabelDay(grid.TimeFirst, text).Date) / 2.0 + 12;
    const bool seconds = grid.TimeStep < kSecondsLabelStep;
    const TDateTime right = view.RightEdgeTime();
    std::optional<std::int64_t> lastDay;
    std::optional<QString> lastZone;
    std::optional<std::pair<std::int64_t, bool>> firstDay;  // its day and whether it is a real date
    for (int k = 0; k < kMostGridLines; ++k) {
        const TDateTime d = grid.TimeFirst + k * grid.TimeStep;
        if (!(d <= right))
            break;
        const int x = view.XAtTime(d);
        // Skips rather than stops, since later lines may qualify. A skipped line leaves lastDay
        // alone, so its day is named at the next line that is labelled.
        if (d < 0 || x < clearOfValues)
            continue;
        const TLabelDay day = LabelDay(d, text);
        TGraphTimeLabel label{x, QString(), seconds ? HHMMSSText(day.TimeOfDay) : HHMMText(day.TimeOfDay), x};
        const bool newDay = !lastDay || *lastDay != day.Day;
        if (newDay) {
            label.Date = day.Date;
            lastDay = day.Day;
            if (!firstDay)
                firstDay = std::pair(day.Day, day.Real);
        }
        if (day.Real) {
            // An empty std::function throws when called, so a caller that gives no ZoneAt is
            // served here with an empty zone.
            const QString zone = text.ZoneAt ? text.ZoneAt(d) : QString();
            // lastZone is empty at first and so differs from any zone, even an empty one. After
            // that the zone returns with each new day, or within a day when it changes.
            if (newDay || zone != lastZone)
                label.Time += QLatin1Char(' ') + zone;
            lastZone = zone;
        }
        // A label cut by the graph's right edge would be read as another time: it and the lines
        // beyond it go unlabelled, as the sliver of a day at the left edge goes unnamed.
        const int halfWidth = std::max(text.Width(label.Time), label.Date.isEmpty() ? 0 : text.Width(label.Date)) / 2;
        if (x + halfWidth > view.Width)
            break;
        labels.push_back(label);
    }
    // The day the view starts in, when no labelled line names it (a trip starting late in the day).
    const TDateTime left = std::max({view.LeftTime, text.DataStart, 0.0});
    if (!(left <= right))
        return labels;
    const TLabelDay start = LabelDay(left, text);
    // Comparing with the first labelled day is enough: lines run forward in time, so if any
    // labelled line belongs to the starting day, the first one does.
    if (!firstDay || *firstDay != std::pair(start.Day, start.Real))
        AddStartDay(labels, start.Date, text, text.ValueLabelWidth + 6);
    return labels;
}

QString ValueLabelUnitText(int displayedParameter)
{
    switch (displayedParameter) {
    case 2: return HumidityUnitText();
    // One number serves both quantities, because humidity is placed at the height whose
    // temperature label shows the same number.
    case 3: return TemperatureUnitText() + QStringLiteral(", ") + QStringLiteral("%") + QStringLiteral("RH");
    default: return TemperatureUnitText();
    }
}

TGraphValueLabels ValueLabels(const TGraphView& view, const TGraphGrid& grid, int displayedParameter)
{
    const QString unit = ValueLabelUnitText(displayedParameter);
    const int decimals = DecimalsNeeded(grid.ValueStep);
    // The star takes the number of decimals from the argument list, so decimals must come before
    // the value.
    const auto text = [&](double v) { return SafeFormat(QStringLiteral("%1.*f"), {decimals, ToDisplayTemperature(v)}) + unit; };
    TGraphValueLabels result;
    // Both texts are set before the step is tested, so the column width can be measured even when
    // there are no grid lines.
    result.FirstText = text(grid.ValueFirst);
    result.SpanBelowText = text(grid.ValueFirst - view.ValueSpan());
    const double bottom = view.BottomEdgeValue();
    if (!(grid.ValueStep > 0))
        return result;
    for (int k = 0; k < kMostGridLines; ++k) {
        // Must stay the same expression as in ValueGridLines, or texts would drift off their
        // lines.
        const double v = grid.ValueFirst - k * grid.ValueStep;
        if (!(v >= bottom))
            break;
        result.Labels.push_back({view.YAtValue(v), text(v)});
    }
    return result;
}

}  // namespace kvw
