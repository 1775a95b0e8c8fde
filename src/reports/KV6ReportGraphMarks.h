#pragma once

// The marks of the graph page drawn per channel: traces, the mean kinetic temperature line, the
// refrigeration-index trace and axis, the product-integrity spans, the product-cooling alert, the
// limit lines and the flags. All work on one graph page's plotter.

#include "reports/KV6ReportGraphPlotting.h"

#include <cstdint>
#include <functional>

namespace kvw {

// The colours of a trace by where a value lies against the limits.
struct TTraceColours
{
    QRgb Above = 0, Inside = 0, Below = 0;
};
// Channel 1, the humidity channel 2 and the second temperature channel 3.
TTraceColours ChannelTraceColours(int channel);

// Plotting value of a sample: humidity in Fahrenheit display is placed so that it reads off the
// axis labels, which are in display units.
double ChannelPlotValue(int channel, double value);

// Whether a sample of a temperature channel lies above (1), inside (0) or below (-1), by the TTV
// periods with [Statistics Display] Show TTV Statistics, else by the display limits with [View]
// ShowLimits, else inside.
int TraceLimitClass(const TKV6LoggerDataSet& dataSet, int channel, std::int32_t sample);

// A trace from sample `first` to `last`: `value` gives the page Y of a sample (not finite for a
// missing value, which leaves a gap), `colour` the colour of a segment ending at a sample. Points
// closer than 0.1 mm are not joined one by one: within such a column the trace runs through its
// lowest and highest samples, so no excursion is lost; below 50 visible samples each segment's
// start carries a ring.
void PlotTrace(TReportGraphPlotter& plotter, std::int32_t first, std::int32_t last, double width,
               const std::function<double(std::int32_t)>& value, const std::function<QRgb(std::int32_t)>& colour);

void PlotChannelTrace(TReportGraphPlotter& plotter, int channel);
void PlotMeanLine(TReportGraphPlotter& plotter, int channel);
void PlotLimitLines(TReportGraphPlotter& plotter, int channel);
void PlotMinMaxAndMarkerFlags(TReportGraphPlotter& plotter, int channel);
void PlotROCFlags(TReportGraphPlotter& plotter, int channel);

void PlotMKTLine(TReportGraphPlotter& plotter, int channel);
void PlotCoolingAlert(TReportGraphPlotter& plotter, int channel);
void PlotRITrace(TReportGraphPlotter& plotter, int channel);
void PlotRIAxis(TReportGraphPlotter& plotter);
void PlotProductIntegrity(TReportGraphPlotter& plotter, int channel);
void PlotGraphComments(TReportGraphPlotter& plotter);

} // namespace kvw
