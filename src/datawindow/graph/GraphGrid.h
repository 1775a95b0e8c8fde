#pragma once

// The graph's grid and axis labels as data: which (major, step) pair of the time and value tables
// suits the scale, where the lines fall and which are major, and the label texts and positions.
// Text widths come from the caller, so these are pure functions tested without a display.

#include "datawindow/graph/GraphGeometry.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kvw {

class TKV6LoggerDataSet;

// Major interval and step: days for the time grid, internal-scale spans for the value grid.
struct TGraphGridPair {
    double Major = 0;
    double Step = 0;
    bool operator==(const TGraphGridPair&) const = default;
};

// The grid a repaint chose, kept by the window for the navigation keys.
struct TGraphGrid {
    double TimeMajor = 0, TimeStep = 0;
    TDateTime TimeFirst = 0;
    double ValueMajor = 0, ValueStep = 0;
    double ValueFirst = 0;
};

// The first pair whose step is longer than a label of that many days; none when no pair fits.
std::optional<TGraphGridPair> ChooseTimeGridPair(double labelDays);
// The coarsest pair (365 and 90 days), used when no pair fits.
TGraphGridPair CoarsestTimeGridPair();
// The first pair whose major interval is larger than the span 80 pixels cover (in the display
// unit); none when no pair fits.
std::optional<TGraphGridPair> ChooseValueGridPair(double spanOf80Pixels);
TGraphGridPair CoarsestValueGridPair();

// The value grid in the internal scale: a Fahrenheit pair is stored as Celsius spans and its first
// line is found on the Fahrenheit top value.
struct TValueGridChoice {
    double Major = 0, Step = 0, First = 0;
    bool Fitted = true;  // false when the coarsest pair stood in
};
TValueGridChoice ChooseGraphValueGrid(const TGraphView& view, bool fahrenheit);

struct TGraphGridLine {
    int Position = 0;  // x of a time line, y of a value line
    bool Major = false;
};
// Time lines from the first grid time by the step up to the right edge; the display time decides
// which are major.
std::vector<TGraphGridLine> TimeGridLines(const TGraphView& view, const TGraphGrid& grid,
                                          const std::function<TDateTime(TDateTime)>& toDisplayTime);
std::vector<TGraphGridLine> ValueGridLines(const TGraphView& view, const TGraphGrid& grid);
// The first grid time: the left edge truncated to a multiple of the step in the data set's local time.
TDateTime FirstTimeGridLine(const TKV6LoggerDataSet& dataSet, TDateTime left, double step);

struct TGraphTimeLabel {
    int X = 0;
    QString Date;  // empty when the day did not change
    QString Time;  // empty for the label naming the day the view starts in
    int DateX = 0; // the date's centre: X for a line's date
};
// What the time labels need beyond the view and grid: text widths, display time and the zone,
// both of the instant labelled.
struct TTimeLabelText {
    std::function<int(const QString&)> Width;
    std::function<TDateTime(TDateTime)> ToDisplayTime;
    std::function<QString(TDateTime)> ZoneAt;
    int ValueLabelWidth = 0;  // the reserved value-label column
    TDateTime DataStart = 0;  // the first sample's time: a border before it holds no day to name
};
// A real date's first labelled line names its zone, and so does the first one after the zone's
// letters change (a change to or from daylight saving time within the view).
// Every day the view shows is named once: at its first labelled line, and the day the view starts
// in at the left, beside the value labels, when no line of that day is labelled and its date can
// stand clear of the lines' texts. A line whose label would run past the right edge, and any line
// beyond it, goes unlabelled.
std::vector<TGraphTimeLabel> TimeLabels(const TGraphView& view, const TGraphGrid& grid, const TTimeLabelText& text);

struct TGraphValueLabel {
    int Y = 0;  // of the grid line
    QString Text;
};
struct TGraphValueLabels {
    std::vector<TGraphValueLabel> Labels;
    // The labels of the first grid value and of one visible span below it: the wider sets the
    // right edge of the label column.
    QString FirstText, SpanBelowText;
};
// "%RH" for humidity, "°C, %RH" for temperature and humidity, the temperature unit otherwise.
QString ValueLabelUnitText(int displayedParameter);
TGraphValueLabels ValueLabels(const TGraphView& view, const TGraphGrid& grid, int displayedParameter);

}  // namespace kvw
