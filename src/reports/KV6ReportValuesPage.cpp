#include "reports/KV6ReportValuesPage.h"

#include "foundation/DateTimeValue.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Rounding.h"
#include "foundation/TerminationRequest.h"
#include "foundation/TimingUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "reports/KV6ReportGraphMarks.h"
#include "reports/KV6ReportPrimitives.h"
#include "reports/KV6ReportValueRanges.h"
#include "settings/ProgramSettings.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kvw {

namespace {

constexpr int kHumidityChannel = 2;

QString T(const char* text) { return ReportText(text); }

struct TPiece
{
    QString Text;
    QRgb Colour;
};
using TCell = std::vector<TPiece>;

struct TValueColours
{
    QRgb Above, Inside, Below;
};

TValueColours ChannelValueColours(int channel)
{
    const ProgramSettings& s = GlobalSettings();
    const PrintingSettings& p = s.Printing;
    const ValuesDisplaySettings& v = s.ValuesDisplay;
    if (channel == kHumidityChannel)
        return {ReportColour(p.HValuesAboveColour, v.HAboveLimitColor), ReportColour(p.HValueInsideColour, v.HInRangeColor),
                ReportColour(p.HValuesBelowColour, v.HBelowLimitColor)};
    if (channel == 3)
        return {ReportColour(p.T2ValuesAboveColour, v.T2AboveLimitColor),
                ReportColour(p.T2ValueInsideColour, v.T2InRangeColor),
                ReportColour(p.T2ValuesBelowColour, v.T2BelowLimitColor)};
    return {ReportColour(p.T1ValuesAboveColour, v.T1AboveLimitColor), ReportColour(p.T1ValueInsideColour, v.T1InRangeColor),
            ReportColour(p.T1ValuesBelowColour, v.T1BelowLimitColor)};
}

// Builds the pieces of one value cell; the separators take the date-time colour.
class TCellBuilder
{
public:
    TCellBuilder(const TKV6LoggerDataSet& d, std::uint8_t code) : d_(d), code_(code)
    {
        const ProgramSettings& s = GlobalSettings();
        const PrintingSettings& p = s.Printing;
        separator_ = ReportColour(p.DateTimeColour, s.ValuesDisplay.DateTimeColor);
        for (const int channel : {1, 2, 3})
            colours_[static_cast<std::size_t>(channel - 1)] = ChannelValueColours(channel);
        if (p.ValuesShowDegrees)
            temperatureSuffix_ += QStringLiteral("°");
        if (p.ValuesShowUnits) {
            temperatureSuffix_ += TemperatureUnitLetter();
            humiditySuffix_ = QStringLiteral("%");
        }
    }

    TCell Sample(std::int32_t i) const
    {
        TCell cell;
        switch (code_) {
        case 2: Humidity(cell, Text(2, i), Colour(2, i)); break;
        case 3: Both(cell, Text(1, i), Colour(1, i), Text(2, i), Colour(2, i)); break;
        case 4: Temperature(cell, Text(3, i), Colour(3, i)); break;
        case 5:
            Temperature(cell, Text(1, i), Colour(1, i));
            cell.push_back({QStringLiteral(" "), separator_});
            Temperature(cell, Text(3, i), Colour(3, i));
            break;
        default: Temperature(cell, Text(1, i), Colour(1, i)); break;
        }
        return cell;
    }

    // The widest cell: every value at its widest.
    TCell Template() const
    {
        TCell cell;
        const QString temperature = QStringLiteral("-000.00"), humidity = QStringLiteral(" 000.00");
        switch (code_) {
        case 2: Humidity(cell, humidity, 0); break;
        case 3: Both(cell, temperature, 0, humidity, 0); break;
        case 5:
            Temperature(cell, temperature, 0);
            cell.push_back({QStringLiteral(" "), 0});
            Temperature(cell, temperature, 0);
            break;
        default: Temperature(cell, temperature, 0); break;
        }
        return cell;
    }

private:
    QString Text(int channel, std::int32_t i) const
    {
        const double v = d_.GetSampleValue(channel, i);
        // A missing reading prints empty, as the Values tab and the text export show it.
        if (!IsPresentValue(v))
            return QString();
        return channel == kHumidityChannel ? HumidityValueText(v) : DisplayTemperatureText(v);
    }
    QRgb Colour(int channel, std::int32_t i) const
    {
        const TValueColours& c = colours_[static_cast<std::size_t>(channel - 1)];
        const int kind = TraceLimitClass(d_, channel, i);
        return kind > 0 ? c.Above : kind < 0 ? c.Below : c.Inside;
    }
    // Each value's text in one piece: a long trip prints hundreds of thousands.
    void Temperature(TCell& cell, const QString& value, QRgb colour) const
    {
        cell.push_back({value + temperatureSuffix_, colour});
    }
    void Humidity(TCell& cell, const QString& value, QRgb colour) const
    {
        cell.push_back({value + humiditySuffix_, colour});
    }
    void Both(TCell& cell, const QString& temperature, QRgb t, const QString& humidity, QRgb h) const
    {
        const PrintingSettings& p = GlobalSettings().Printing;
        if (p.ValuesShowParentheses)
            cell.push_back({QStringLiteral("("), separator_});
        Temperature(cell, temperature, t);
        if (p.ValuesShowComma)
            cell.push_back({ValuePairSeparator(), separator_});
        cell.push_back({QStringLiteral(" "), separator_});
        Humidity(cell, humidity, h);
        if (p.ValuesShowParentheses)
            cell.push_back({QStringLiteral(")"), separator_});
    }

    const TKV6LoggerDataSet& d_;
    std::uint8_t code_;
    QRgb separator_ = 0;
    TValueColours colours_[3]{};
    QString temperatureSuffix_, humiditySuffix_; // degrees and units as the settings ask
};

double CellWidth(TReportWriter& w, const TCell& cell)
{
    double width = 0;
    for (const TPiece& piece : cell)
        width += w.TextWidth(piece.Text);
    return width;
}

bool IsBlank(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' '; });
}

// The cell right-aligned at x, drawn from the right. Neighbouring pieces of one colour go out as one
// text, and a blank takes the colour of its neighbours, as it leaves no ink: the values pages of a
// long trip stay a few texts per sample.
void DrawCell(TReportWriter& w, const TCell& cell, double x)
{
    std::size_t end = cell.size();
    while (end > 0) {
        std::size_t begin = end;
        std::optional<QRgb> colour;
        for (; begin > 0; --begin) {
            const TPiece& piece = cell[begin - 1];
            if (IsBlank(piece.Text))
                continue;
            if (colour && *colour != piece.Colour)
                break;
            colour = piece.Colour;
        }
        QString text;
        for (std::size_t i = begin; i < end; ++i)
            text += cell[i].Text;
        if (colour) {
            w.SetFontColour(*colour);
            w.PrintRight(text, x);
        }
        if (begin > 0)
            x -= w.TextWidth(text);
        end = begin;
    }
}

QString ValuesHeading(std::uint8_t code)
{
    switch (code) {
    case 2: return SafeFormat(T("Values (%%RH)"));
    case 3: return SafeFormat(T("Values (%s, %%RH)"), {TemperatureUnitText()});
    default: return SafeFormat(T("Values (%s)"), {TemperatureUnitText()});
    }
}

struct TValuesLayout
{
    double Cell = 1;
    double Mark = 0;   // room for a marker's mark after its value, at the cell's right
    double Column = 0; // the date and time before the values
    int Fit = 1;
    int Used = 1;
};

QString MarkText(int markers) { return markers > 1 ? QStringLiteral("*%1").arg(markers) : QStringLiteral("*"); }

// In the writer's current font; 0 without markers.
double WidestMarkWidth(TReportWriter& w, const TKV6LoggerDataSet& d)
{
    int most = 0;
    for (const auto& marker : d.Markers)
        most = std::max(most, marker.NumberOfMarkers);
    return most > 0 ? w.TextWidth(MarkText(most)) : 0.0;
}

TValuesLayout LayOut(TKV6Report& r, const TKV6LoggerDataSet& d, const TCellBuilder& cells)
{
    const PrintingSettings& p = GlobalSettings().Printing;
    TReportWriter& w = r.Writer();
    TValuesLayout l;
    r.SelectFont(TReportFont::Value);
    // Room for the widest value and a blank before it, so that two values as wide as the cells allow
    // never run into one number, and for the widest marker mark, which follows its value.
    l.Cell = CellWidth(w, cells.Template()) + w.TextWidth(QStringLiteral(" "));
    r.SelectFont(TReportFont::SmallValue);
    l.Mark = WidestMarkWidth(w, d);
    l.Cell = std::max(0.1, l.Cell + l.Mark);
    r.SelectFont(TReportFont::SmallDateTime);
    const TDateTime first = d.SampleTime(1);
    // A trip across a change of zone names each time's zone: room for the wider of its ends' names.
    double zone = 0;
    for (const TDateTime end : {first, d.SampleTime(d.SamplesLogged)})
        zone = std::max(zone, w.TextWidth(DataSetZoneIfChangesText(d, end)));
    if (p.ShowDateTime)
        l.Column = zone + (p.ShowDayTransitions
                               ? w.TextWidth(DataSetLongTimeText(d, first) + QStringLiteral("  "))
                               : w.TextWidth(DataSetShortDateLongTimeText(d, first) + QStringLiteral("  ")));
    const double width = w.SectionRight() - w.SectionLeft() - l.Column;
    l.Fit = std::max(1, static_cast<int>(std::trunc(width / l.Cell)));
    l.Used = p.AutoWrap ? l.Fit : std::max(1, p.ValuesColumns);
    return l;
}

// The display zone's shift of the data set's times, asked again only where daylight saving begins
// or ends: asking the system's zone for every sample would cost more than printing it.
class TDisplayClock
{
public:
    explicit TDisplayClock(const TKV6LoggerDataSet& d) : d_(d), zones_(DataSetShowsSeveralZones(d)) {}
    // Whole days from a file's dates, which may lie far beyond any calendar.
    std::int64_t Day(std::int32_t sample) { return SaturatedInt64(std::floor(Shown(sample))); }
    QString LongTime(std::int32_t sample) { return LongTimeText(Shown(sample)); }
    // " CEST" where the trip's times pass through more than one zone, else empty.
    const QString& Zone(std::int32_t sample)
    {
        Shown(sample);
        return zone_;
    }

private:
    TDateTime Shown(std::int32_t sample)
    {
        const TDateTime t = d_.SampleTime(sample);
        if (!span_ || !span_->Holds(t)) {
            shift_ = DateTimeDifference(DataSetToDisplayTime(d_, t), t);
            span_ = LocalOffsetSpanAt(t);
            zone_ = zones_ ? QLatin1Char(' ') + DataSetDisplayZoneAt(d_, t) : QString();
        }
        return IncDateTime(t, shift_);
    }

    const TKV6LoggerDataSet& d_;
    const bool zones_;
    std::optional<TLocalOffsetSpan> span_;
    TDateTime shift_ = 0;
    QString zone_;
};

} // namespace

void PrintValuesPage(TKV6Report& r, const TKV6LoggerDataSet& d, std::uint8_t code, int sampleRange)
{
    const PrintingSettings& p = GlobalSettings().Printing;
    TReportWriter& w = r.Writer();
    r.PrintReportSectionTitle(ValuesHeading(code));
    r.SelectFont(TReportFont::DateTime);
    r.EnsureReportLines(1);
    w.PrintLn(SafeFormat(T("Dates and times are shown in %s"), {DataSetDisplayTimeZoneDescription(d)}));
    if (d.DataSource == KV6DataSetSource::Kernel) {
        r.PrintReportSectionTitle(T("No data loaded"));
        r.WrappedParagraph(0, T("In order to display or print the logged sample values from the logger you must read "
                                "the samples first.") +
                                  u' ' + T("Use the File/Read Logger function of Kelvanorix to read the logged data."));
        return;
    }
    const TCellBuilder cells(d, code);
    const TValuesLayout l = LayOut(r, d, cells);
    const bool betweenMarkers = sampleRange == ReportSampleRange::BetweenMarkers;
    const std::int32_t first = betweenMarkers ? std::max(1, d.StartSample) : 1;
    const std::int32_t last = betweenMarkers ? std::min(d.EndSample, d.SamplesLogged) : d.SamplesLogged;
    const bool transitions = p.ShowDateTime && p.ShowDayTransitions;
    TDisplayClock clock(d);
    // The values and the times before them move no line; the fonts chosen for them do (a new line
    // is as high as the font in use).
    const bool counting = w.CountingPages();
    int count = 0;
    std::int64_t day = 0;
    double x = 0;
    // Every line of values is as high as the values' font, also one that ends in a marker's mark.
    const auto nextLine = [&] {
        r.SelectFont(TReportFont::Value);
        r.EnsureReportLines(1);
        w.NewLine();
        count = 0;
    };
    for (std::int32_t i = first; i <= last; ++i) {
        if (count == l.Used) {
            // Pages of values hold the GUI thread: a request to end stops the report on a new line.
            if (TerminationRequested())
                throw std::runtime_error("The report was stopped by a request to end the program");
            nextLine();
        }
        if (transitions && (i == first || clock.Day(i) != day)) {
            if (count > 0)
                nextLine();
            r.HalfLineGap();
            r.SelectFont(TReportFont::DateTime);
            r.EnsureReportLines(1);
            w.PrintLn(DataSetLongDateText(d, d.SampleTime(i)));
            // The heading's descenders reach below its line: the smaller times, values and marks
            // under it start clear of them.
            w.MoveDown(w.LineHeight() - w.Ascent());
        }
        if (transitions)
            day = clock.Day(i);
        if (count == 0) {
            r.SelectFont(TReportFont::SmallDateTime);
            r.EnsureReportLines(1);
            x = w.SectionLeft();
            if (p.ShowDateTime && !counting) {
                const TDateTime t = d.SampleTime(i);
                const QString time = transitions ? clock.LongTime(i) : DataSetShortDateLongTimeText(d, t);
                w.PrintLeft(time + clock.Zone(i) + QStringLiteral("  "), x);
                x += l.Column;
            }
        }
        ++count;
        if (count > l.Fit)
            continue;
        x += l.Cell;
        r.SelectFont(TReportFont::Value);
        const double valueRight = x - l.Mark;
        if (!counting)
            DrawCell(w, cells.Sample(i), valueRight);
        if (const std::int32_t markers = d.MarkerCountAtSample(i); markers > 0) {
            r.SelectFont(TReportFont::SmallValue);
            r.SelectValuesMarkerColour();
            if (!counting)
                w.PrintLeft(MarkText(markers), valueRight);
        }
        if (count == l.Fit && l.Used > l.Fit) {
            r.SelectFont(TReportFont::Value);
            w.PrintLeft(QStringLiteral(" ..."), x);
        }
    }
    if (count > 0) {
        r.SelectFont(TReportFont::Value);
        w.NewLine();
    }
    r.HalfLineGap();
}

} // namespace kvw
