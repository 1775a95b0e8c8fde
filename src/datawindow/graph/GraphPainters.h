#pragma once

// One painter per layer of the graph. Each prepares (sizes and clears) its layer and draws what
// the data set, the view and the settings give; a layer whose content is switched off stays empty.

#include "datawindow/graph/GraphLayers.h"
#include "datawindow/graph/GraphNavigation.h"
#include "datawindow/graph/GraphPaintContext.h"

#include <QRect>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

class QPainter;

namespace kvw {

inline constexpr QRgb kGraphBackground = 0xFFFFFFE1;
inline constexpr QRgb kMajorGridColour = 0xFF0000FF;
inline constexpr QRgb kGraphTextColour = 0xFF7F0000;
inline constexpr QRgb kCursorColour = 0xFFFF00FF;
inline constexpr QRgb kRangeTint = 0x200000FF;
inline constexpr QRgb kRangeLineColour = 0xFF40E0D0;

// Runs one painter; a failure is recorded under the painter's name and the repaint goes on.
void RecordPainterFailure(const char* name, const std::exception& failure);
template <typename Painter>
void RunGraphPainter(const char* name, Painter&& painter)
{
    try {
        painter();
    } catch (const std::exception& e) {
        RecordPainterFailure(name, e);
    }
}

// The temperature channels (1, 3) the displayed parameter shows: they carry the annotations.
std::vector<int> GraphTemperatureChannels(int displayedParameter);

// Text with its top-left corner at a point; marks the layer as drawn there.
void DrawLayerText(QPainter& painter, TGraphLayer& layer, int x, int y, const QString& text);
// The point marker of a trace: a diamond and a plus round the point.
void DrawPointMarker(QPainter& painter, int x, int y);
// A flag picture with its foot at the point of a value and time, when the value is visible.
void DrawGraphFlagAtValue(QPainter& painter, TGraphLayer& layer, const TGraphView& view, int picture, double value,
                          TDateTime time);
// The flag at a channel's sample (a humidity value placed through HumidityToGraphValue); nothing
// for a sample outside the record or a missing value.
void DrawGraphFlagAtSample(QPainter& painter, TGraphLayer& layer, const TGraphPaintContext& context, int channel,
                           int picture, std::int32_t sample);
// Where a flag standing at `flag` goes so that it covers none of `taken`: lifted by whole flag
// heights, or when the top edge is in the way dropped below its point, on a surface `height` high.
QRect FlagClearOf(const QRect& flag, const std::vector<QRect>& taken, int height);
// A dashed horizontal line, 4 pixels on and 8 off, from x1 to x2.
void DrawDashedLevel(QPainter& painter, TGraphLayer& layer, const QColor& colour, int x1, int x2, int y);

// The room a first view or Zoom All keeps round the samples: clear of the value labels at the
// left, the date and time rows at the bottom, and the flags above a sample and right of the last.
TZoomBorders GraphDataBorders(const QFont& axisFont, int displayedParameter);

// Background, legend and grid.
void DrawGraphLegendLayer(TGraphLayer& layer, const TGraphPaintContext& context);
void DrawGraphNoDataText(TGraphLayer& layer, int width, int height);
// The grid choices write the context's grid; false when no table pair fitted and the coarsest
// pair stood in.
bool ChooseGraphTimeGrid(TGraphPaintContext& context);
bool ChooseGraphValueGrid(TGraphPaintContext& context);
void DrawGraphTimeGridLayer(TGraphLayer& layer, const TGraphPaintContext& context);
void DrawGraphValueGridLayer(TGraphLayer& layer, const TGraphPaintContext& context);
// The time labels as the time-label layer draws them: each time and zone of its own instant.
std::vector<TGraphTimeLabel> GraphTimeLabels(const TGraphPaintContext& context);
void DrawGraphTimeLabelLayer(TGraphLayer& layer, const TGraphPaintContext& context);
void DrawGraphValueLabelLayer(TGraphLayer& layer, const TGraphPaintContext& context);

// Traces, flags, user markers, limit lines.
void DrawGraphTraceLayer(TGraphLayer& layer, const TGraphPaintContext& context, int channel,
                         const class TTraceBlockIndex& index);
void DrawGraphMarkerLayer(TGraphLayer& layer, const TGraphPaintContext& context);
void DrawGraphLimitLayer(TGraphLayer& layer, const TGraphPaintContext& context);

// Range shading, zoom rectangle, cursor and pointer targets.
// The tint outside the start and end markers and their lines: up to the start marker on `start`,
// from the end marker on `end`, each layer only as wide as its part.
void DrawGraphRangeShadingLayers(TGraphLayer& start, TGraphLayer& end, const TGraphPaintContext& context);
void DrawGraphZoomRectangleLayer(TGraphLayer& layer, const std::optional<TZoomRectangle>& rectangle);
// Clamps CursorSample to 1..SamplesLogged and stores it back.
void DrawGraphCursorLayer(TGraphLayer& layer, TKV6LoggerDataSet& dataSet, const TGraphView& view);
// Target 1 on channel 1 (parameters 1, 3), target 2 on the humidity channel (parameters 2, 3).
void DrawGraphPointerTarget(TGraphLayer& layer, const TGraphPaintContext& context, int target, std::int32_t sample);
// An anti-aliased circle round the ellipse inscribed in the box.
void DrawGraphCircle(QPainter& painter, const QRectF& box);

// The statistics annotations.
void DrawGraphLevelLine(TGraphLayer& layer, const TGraphPaintContext& context, const QString& text,
                        const QColor& colour, double value, int offset);
void DrawGraphMeanAndMKTLayer(TGraphLayer& layer, const TGraphPaintContext& context);
void DrawGraphRateOfCoolingLayer(TGraphLayer& layer, const TGraphPaintContext& context);
void DrawGraphRiseAlertLayer(TGraphLayer& layer, const TGraphPaintContext& context);
// Channel 1's RI scale must be set first (SetRIChartScale).
void DrawGraphRILayer(TGraphLayer& layer, const TGraphPaintContext& context);
void DrawProductIntegrityLayer(TGraphLayer& layer, const TGraphPaintContext& context);

}  // namespace kvw
