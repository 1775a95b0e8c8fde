#pragma once

// The printed graph's time axis as pure functions of its range, steps and zones: where its grid
// lines stand, which day each date label names and where the date labels go so that every day the
// axis shows is named once and no two labels run into each other.

#include "foundation/DateTimeType.h"
#include "loggermodel/TimeAxisDays.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kvw {

// The zone conversions the axis needs, all on UTC data-set times.
struct TTimeAxisZones
{
    std::function<TDateTime(TDateTime)> ToGridLocal;   // the grid steps in the data set's local time
    std::function<TDateTime(TDateTime)> FromGridLocal;
    std::function<TDateTime(TDateTime)> ToDisplay;     // labels read in the display zone
    std::function<QString(TDateTime)> ZoneAt;          // the zone's name at an instant (none: empty)
};

struct TTimeAxisRange
{
    TDateTime Start = 0, End = 0; // UTC
    double MinorStep = 0, MajorStep = 0; // days
    double PlotLeft = 0, PlotRight = 0, MillimetresPerDay = 0;
    TDateTime DataStart = 0; // the first sample's time: a border before it holds no day to name
};

struct TTimeAxisLine
{
    TDateTime Time = 0;      // UTC
    TDateTime LabelTime = 0; // the same instant in the display zone
    double X = 0;
    bool Major = false;
    bool Relative = false;   // a relative time base (before 1970): days are counted, not dated
    std::int64_t Day = 0;    // whole day of the label time; for relative times the day number
    bool NewDay = false;     // the first line of its day on the axis
    QString Zone;            // the display zone's name at the line's instant
    bool NewZone = false;    // the first line of the axis or of a zone (daylight saving begins or ends)
};

// The grid lines within the plot, from the start time truncated to the minor step in the data
// set's local time; at most `mostLines` are looked at.
std::vector<TTimeAxisLine> TimeAxisLines(const TTimeAxisRange& range, const TTimeAxisZones& zones,
                                         int mostLines = 5000);

struct TTimeAxisDate
{
    std::int64_t Day = 0;
    bool Relative = false;
    TDateTime LabelTime = 0; // an instant of that day in the display zone
    double X = 0;            // where the label wants its centre: its day's first line
};

// Every day the axis shows, once, in order: at the first line of each day, and at the plot's left
// edge the day the axis starts in (or its first sample, where the axis starts before it and no line
// stands before that sample) when none of its lines lies on that day.
std::vector<TTimeAxisDate> TimeAxisDates(const std::vector<TTimeAxisLine>& lines, const TTimeAxisRange& range,
                                         const TTimeAxisZones& zones);

// Where each date of the row stands (its centre; nullopt for one left out), `widths` measured and
// `gap` apart: never left of the plot, where the value labels stand, nor right of `rightLimit`. A
// date named at the plot's left edge starts there.
std::vector<std::optional<double>> TimeAxisDateCentres(const std::vector<TTimeAxisDate>& dates,
                                                       const std::vector<double>& widths, double gap,
                                                       double plotLeft, double rightLimit);

struct TTimeAxisLabel
{
    QString Text;
    double X = 0;
    bool Drawn = false;
};

// The time label of each line and whether it is printed, `gap` apart. The first line after a
// change of zone (daylight saving begins or ends) always names its zone: it is placed first, and
// only another change too close before it hands the naming on to the next line. A day's first
// line (and the axis's) names its zone too where that leaves the changes their room, else hands
// the naming on. Plain times fill the room left between them. `text` writes a line's label, with
// or without its zone; `width` measures one.
std::vector<TTimeAxisLabel> TimeAxisLabels(const std::vector<TTimeAxisLine>& lines,
                                           const std::function<QString(const TTimeAxisLine&, bool)>& text,
                                           const std::function<double(const QString&)>& width, double gap);

} // namespace kvw
