#pragma once

// The printed graph in millimetres on the report page: the plot rectangle inside the graph box, the
// mapping of times and values to page positions, the time and value grids with their labels, and
// the drawing primitives of the graph page (round-capped lines, clipping, dashed lines, sample
// rings, flags, arrow heads and graph texts). One plotter serves one graph page.

#include "foundation/DateTimeType.h"
#include "reports/KV6ReportGraphScales.h"
#include "reports/KV6ReportPrimitives.h"
#include "reports/KV6ReportTimeAxis.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <vector>

namespace kvw {

class TKV6LoggerDataSet;

enum class TFlagGlyph { West, East, North, South, Alert, One, Two, Three, Four, Five, Start, End, Droplet };

struct TReportGraphGeometry
{
    QRectF Box;
    double PlotLeft = 0, PlotRight = 0, PlotTop = 0, PlotBottom = 0;
    double StartTime = 0, EndTime = 0;
    double ValueTop = 0, ValueSpan = 0.1;
    double MillimetresPerDay = 0, MillimetresPerValue = 0;
    std::int32_t FirstSample = 1, LastSample = 1, VisibleSamples = 2;
    std::int32_t FirstPlottedSample = 1, LastPlottedSample = 1;
    TTimeSteps TimeSteps;
    TValueSteps ValueSteps; // Celsius differences

    double PlotWidth() const { return PlotRight - PlotLeft; }
    double PlotHeight() const { return PlotBottom - PlotTop; }
    QRectF PlotRect() const { return {QPointF(PlotLeft, PlotTop), QPointF(PlotRight, PlotBottom)}; }
};

// Value top and span of a graph range: 2.5 % above the top, 105 % of the range, at least 0.1.
void SetGraphValueRange(TReportGraphGeometry& g, double top, double bottom);

// Cohen-Sutherland clipping of a segment to a rectangle; false when nothing of it is inside.
bool ClipSegment(const QRectF& clip, QPointF& a, QPointF& b);

class TReportGraphPlotter
{
public:
    TReportGraphPlotter(TKV6Report& report, const TKV6LoggerDataSet& dataSet);

    // The plot inside the box for the graph range; the right reserve holds the index axis.
    void SetUpGeometry(const QRectF& box, TDateTime start, TDateTime end, double top, double bottom,
                       bool indexAxisReserve);
    const TReportGraphGeometry& Geometry() const { return g_; }
    TKV6Report& Report() { return report_; }
    TReportWriter& Writer() { return report_.Writer(); }
    const TKV6LoggerDataSet& DataSet() const { return dataSet_; }

    double PlotGraphXAtLDSDateTime(TDateTime t) const;
    double PlotGraphYAtLoggedValue(double v) const;
    double PlotGraphXAtSample(std::int32_t i) const;
    double PlotGraphYAtSample(int channel, std::int32_t i) const;
    std::int32_t PlotGraphSampleAtX(double x) const;
    double PlotGraphYValueAtRI(int channel, double index) const;

    void ChooseTimeSteps();
    void ChooseValueSteps();
    // Moves the plot's left edge right when the value labels with this unit are wider than the
    // room kept for them, so that none runs into the axis title; after ChooseValueSteps, before
    // ChooseTimeSteps (the time steps follow the plot's width).
    void FitValueLabels(const QString& unit);
    void DrawTimeGrid();
    void DrawValueGrid(const QString& unit);

    void SetClipping(bool on);
    bool Clipping() const { return clipping_; }
    bool InsideClip(double x, double y) const;

    void PlotLineR(QRgb colour, double width, double x1, double y1, double x2, double y2);
    // A straight line, cut to the plot while clipping is on.
    void PlotLine(QRgb colour, double width, double x1, double y1, double x2, double y2);
    void PlotDashedHorizontal(QRgb colour, double width, double from, double to, double y, double gap, double dash);
    void PlotDashedVertical(QRgb colour, double width, double from, double to, double x, double gap, double dash);
    void PlotSamplePoint(double x, double y);
    void PlotFlagPanel(QRgb colour, const QRectF& panel);
    void PlotFlag(double x, double y, QRgb panel, TFlagGlyph glyph, QRgb glyphColour);
    // A filled isosceles triangle: its tip, the direction it points (unit vector), base and length.
    void PlotArrowHead(QRgb colour, QPointF tip, QPointF direction, double baseWidth, double length);
    void PlotMKTEastArrowHead(QRgb colour, double x, double y);
    void PlotMKTWestArrow(QRgb colour, double x, double y);
    void PlotDrawDroplet(QRgb colour, QPointF centre, double size);
    void PlotGraphBoundingRectangle();

    // Texts whose line top is at y.
    void PlotTextCentred(const QString& text, double x, double top);
    void PlotTextRight(const QString& text, double x, double top);
    void PlotTextLeft(const QString& text, double x, double top);
    void PlotTextRotated(const QString& text, double x, double centreY);

private:
    struct TValueLabel
    {
        double Value = 0; // display units
        bool Major = false;
        QString Text;
    };
    // The labels of the value grid lines that lie within the plot, bottom first.
    std::vector<TValueLabel> ValueLabels(const QString& unit) const;
    QString DateLabelText(const TTimeAxisDate& date) const;
    // The line's time label, left out when it would run into the one before it (ending at lastRight).
    void DrawTimeLabels(const std::vector<TTimeAxisLine>& lines);
    // One date under each day the axis shows.
    void DrawDateLabels(const std::vector<TTimeAxisDate>& dates);
    void DrawGlyph(const QRectF& panel, TFlagGlyph glyph, QRgb colour);

    TKV6Report& report_;
    const TKV6LoggerDataSet& dataSet_;
    struct TDisc
    {
        QPointF Centre;
        double Width = 0;
        QRgb Colour = 0;
        bool operator==(const TDisc&) const = default;
    };

    TReportGraphGeometry g_;
    bool clipping_ = false;
    TDisc lastDisc_;
};

} // namespace kvw
