/*
 * Lays out and prints the graph section of a report. PrintGraphPage works out the height left for
 * the graph, prints the heading and the optional text rows, places the frame under them and hands
 * a plotter with its geometry set to DrawGraph. DrawGraph then settles the axis steps, draws the
 * grid, and lays traces, mean lines, marks and comments over it in that order, clipped to the
 * plot. What is drawn depends on the displayed-parameter code, which selects the channels, and on
 * the program settings.
 */
#include "reports/KV6ReportGraphPage.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "reports/KV6ReportFonts.h"
#include "reports/KV6ReportGraphMarks.h"
#include "reports/KV6ReportOptions.h"
#include "settings/ProgramSettings.h"

#include <algorithm>

namespace kvw {

namespace {

constexpr int kHumidityChannel = 2;
constexpr int kMostGraphUserDataLines = 5;

double LineHeightOf(TReportFont font) { return ReportFontMetrics(ReportFontDef(font)).LineHeight(); }

// Codes 1, 4 and 5 show temperature alone and 2 humidity alone; other codes get the combined
// title. The doubled percent sign is a format escape and prints as one.
QString ValueAxisTitle(std::uint8_t code)
{
    switch (code) {
    case 1:
    case 4:
    case 5: return SafeFormat(QStringLiteral("Temperature (%s)"), {TemperatureUnitText()});
    case 2: return SafeFormat(QStringLiteral("Humidity (%%RH)"));
    default: return SafeFormat(QStringLiteral("Temperature (%s) and Humidity (%%RH)"), {TemperatureUnitText()});
    }
}

// The one value scale serves every channel drawn: with temperature and humidity its labels name
// both units, as on the screen's graph.
QString ValueScaleUnit(std::uint8_t code)
{
    switch (code) {
    case 2: return HumidityUnitText();
    case 3: return TemperatureUnitText() + QStringLiteral(", ") + HumidityUnitText();
    default: return TemperatureUnitText();
    }
}

// What stands between the heading and the graph, settled before printing because the graph's
// height and position depend on it.
struct TGraphRows
{
    bool Serial = false;
    int UserData = 0;
    double Height = 0; // with the half-line gap after them
};

// With the serial number, two user data lines and a line height of 4 mm, Height is 4 + 8 + 2 = 14
// mm.
TGraphRows GraphRows()
{
    const PrintingSettings& p = GlobalSettings().Printing;
    const double line = LineHeightOf(TReportFont::SummaryAnnotation);
    TGraphRows rows;
    rows.Serial = p.SerialNumberOnGraph;
    rows.UserData = p.UserDataOnGraph ? std::clamp(p.PrintUserDataLines, 0, kMostGraphUserDataLines) : 0;
    rows.Height = (rows.Serial ? line : 0) + (p.UserDataOnGraph ? line * p.PrintUserDataLines : 0);
    if (p.SerialNumberOnGraph || p.UserDataOnGraph)
        rows.Height += line / 2;
    return rows;
}

// Moves the writer down the page as it prints, so the caller must work out the graph's position
// beforehand.
void PrintGraphRows(TKV6Report& report, const TKV6LoggerDataSet& d, const TGraphRows& rows)
{
    if (rows.Serial)
        report.LabelLeftValueRow(ReportText("Serial Number", 900), d.FormattedSerialNumber);
    // User data lines are numbered from 1, both in the label and in the data set. The value is
    // replaced by a hint when the logger's programming is not known.
    for (int n = 1; n <= rows.UserData; ++n)
        report.LabelLeftValueRow(ReportText("User Data", 770) + QLatin1Char(' ') + QString::number(n),
                                 d.ProgrammingNotKnown ? ReportText("not known: query the logger")
                                                       : d.GetUserDataLineDisplayText(n));
    if (rows.Serial || rows.UserData > 0)
        report.HalfLineGap();
}

// The order is the stacking order: what comes later is drawn over what came before, so the
// minimum, maximum and marker flags end up on top of the lines and spans.
void PlotTemperatureChannelMarks(TReportGraphPlotter& plotter, int channel)
{
    const ProgramSettings& s = GlobalSettings();
    const StatisticsDisplaySettings& stats = s.StatisticsDisplay;
    if (stats.ShowRIStatistics)
        PlotRITrace(plotter, channel);
    if (stats.ShowProductIntegrityStatistics)
        PlotProductIntegrity(plotter, channel);
    if (stats.ShowMKTStatistics)
        PlotMKTLine(plotter, channel);
    if (stats.ShowProductCoolingAlerts)
        PlotCoolingAlert(plotter, channel);
    if (stats.ShowROCStatistics)
        PlotROCFlags(plotter, channel);
    if (s.View.ShowLimits)
        PlotLimitLines(plotter, channel);
    PlotMinMaxAndMarkerFlags(plotter, channel);
}

// The three step and label calls must keep their order. The value steps determine the label texts,
// fitting those labels may move the plot's left side and so change the time scale, and the time
// steps are chosen from that scale.
void DrawGraph(TReportGraphPlotter& plotter, std::uint8_t code)
{
    const ProgramSettings& s = GlobalSettings();
    TReportWriter& w = plotter.Writer();
    const TReportGraphGeometry& g = plotter.Geometry();
    const QString unit = ValueScaleUnit(code);
    plotter.ChooseValueSteps();
    plotter.FitValueLabels(unit);
    plotter.ChooseTimeSteps();
    // The white fill has to come before the grid and the axis texts, which it would otherwise
    // cover.
    w.DrawRectangle(g.Box, qRgb(0, 0, 255), 0.01, ReportOptions().DebugPrint, true, qRgb(255, 255, 255));
    plotter.Report().SelectFont(TReportFont::AxisLabels);
    plotter.PlotTextCentred(QStringLiteral("Time"), (g.PlotLeft + g.PlotRight) / 2,
                            g.Box.bottom() - 1 - w.LineHeight());
    plotter.PlotTextRotated(ValueAxisTitle(code), g.Box.left() + 1, (g.PlotTop + g.PlotBottom) / 2);
    plotter.DrawTimeGrid();
    plotter.DrawValueGrid(unit);
    // Clipping starts only after the grids, because their labels are printed outside the plot.
    plotter.SetClipping(true);
    for (const int channel : {1, kHumidityChannel, 3})
        if (SelectionShowsChannel(code, channel))
            PlotChannelTrace(plotter, channel);
    // A second pass over the channels, so that no channel's trace covers another's mean line.
    if (s.View.ShowMean)
        for (const int channel : {1, kHumidityChannel, 3})
            if (SelectionShowsChannel(code, channel))
                PlotMeanLine(plotter, channel);
    for (const int channel : {1, 3})
        if (SelectionShowsChannel(code, channel))
            PlotTemperatureChannelMarks(plotter, channel);
    if (SelectionShowsChannel(code, kHumidityChannel)) {
        if (s.View.ShowLimits)
            PlotLimitLines(plotter, kHumidityChannel);
        PlotMinMaxAndMarkerFlags(plotter, kHumidityChannel);
    }
    PlotGraphComments(plotter);
    // The index axis and its title lie to the right of the plot and would be cut off with clipping
    // on.
    plotter.SetClipping(false);
    if (s.StatisticsDisplay.ShowRIStatistics && (SelectionShowsChannel(code, 1) || SelectionShowsChannel(code, 3)))
        PlotRIAxis(plotter);
    plotter.PlotGraphBoundingRectangle();
}

} // namespace

void PrintGraphPage(TKV6Report& report, const TKV6LoggerDataSet* dataSet, std::uint8_t displayedParameter,
                    TDateTime startTime, TDateTime endTime, double valueTop, double valueBottom,
                    double heightPercent)
{
    if (!dataSet)
        return;
    const TKV6LoggerDataSet& d = *dataSet;
    TReportWriter& w = report.Writer();
    const double titleSpace = report.TitlePrinted() ? 0 : 1.5 * LineHeightOf(TReportFont::Title);
    const double headingSpace = 1.5 * LineHeightOf(TReportFont::SectionHeading);
    const TGraphRows rows = GraphRows();
    // The two ones are the 1 mm gaps above and below the frame. With a section 190 mm high, the
    // title already printed, 9 mm of heading space and no rows, 179 mm remain; at 50 percent the
    // graph is 89.5 mm high.
    const double graphHeight =
        (w.SectionBottom() - w.SectionTop() - (1 + 1 + titleSpace + headingSpace + rows.Height)) * heightPercent / 100;
    report.EnsureReportSpace(headingSpace + 1 + graphHeight + 1);
    report.PrintReportSectionTitle(QStringLiteral("Graph"));
    // Such a data set has no samples to plot yet, so the heading is followed by an instruction in
    // place of the graph.
    if (d.DataSource == KV6DataSetSource::Kernel) {
        report.WrappedParagraph(
            0, QStringLiteral("In order to display or print the graphed sample data from the logger you must read the "
                              "samples first.") +
                   QLatin1Char(' ') + QStringLiteral("Use the File/Read Logger function of Kelvanorix to read the logged data."));
        return;
    }
    // Taken after the heading but before PrintGraphRows, which moves YPos; read later, the rows
    // would be counted twice.
    const double top = w.YPos() + rows.Height + 1;
    const QRectF box(QPointF(w.SectionLeft() + 1, top), QPointF(w.SectionRight() - 1, top + graphHeight));
    PrintGraphRows(report, d, rows);
    TReportGraphPlotter plotter(report, d);
    plotter.SetUpGeometry(box, startTime, endTime, valueTop, valueBottom,
                          GlobalSettings().StatisticsDisplay.ShowRIStatistics);
    DrawGraph(plotter, displayedParameter);
    // The graph is drawn at absolute positions, so the writer is put below the frame by hand for
    // whatever follows.
    w.SetYPos(box.bottom() + 1);
    w.SetXPos(w.SectionLeft());
}

} // namespace kvw
