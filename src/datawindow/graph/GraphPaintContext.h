#pragma once

// What the graph painters read: the data set, the view, the shown channels and a snapshot of the
// settings they use. The snapshot compares by value, so a changed option redraws the layers that
// read it at the next repaint.

#include "datawindow/graph/GraphGeometry.h"
#include "datawindow/graph/GraphGrid.h"

#include <QColor>
#include <QFont>

#include <array>

namespace kvw {

class TKV6LoggerDataSet;

// Above-limit, in-range and below-limit colours of one channel.
struct TTraceColours {
    QColor Above, InRange, Below;
    bool operator==(const TTraceColours&) const = default;
    // The colour of a value against a channel's display limits (the upper limit itself is in range).
    const QColor& Of(double value, double upper, double lower) const;
};

inline constexpr int kGraphTTVPeriods = 20;
inline constexpr int kGraphROCZones = 5;

struct TGraphSettings {
    std::array<TTraceColours, 3> Channel;  // channels 1, 2 and 3
    QColor Graticule;
    QFont AxisFont;
    QColor AxisColour;
    bool Fahrenheit = false;
    bool ShowMinAndMax = true;
    bool ShowStartAndEnd = true;
    bool ShowMarkers = true;
    bool ShowLimits = true;
    bool ShowMean = false;
    bool ShowTTV = false;
    std::array<double, kGraphTTVPeriods> TTVUpper{};
    std::array<double, kGraphTTVPeriods> TTVLower{};
    bool ShowMKT = false;
    bool ShowRI = false;
    bool ShowROC = false;
    int ROCZonesToShow = 3;
    std::array<double, kGraphROCZones> ROCTemperature{};
    bool ShowCoolingAlerts = false;
    bool ShowProductIntegrity = false;
    QColor RIAxisColour;
    QColor RITraceColour;
    int CommentOpacity = 50;  // percent
    int CommentMaxDisplayWidth = 120;
    bool ShowDateInCommentTitle = false;
    bool ShowTemperatureInCommentTitle = false;

    bool operator==(const TGraphSettings&) const = default;
};

// The snapshot of the program's settings.
TGraphSettings CurrentGraphSettings();
// Finds and reads the faces of the fonts a data window's first drawing writes in (the legend's,
// the comments' and the axes'), so that the drawing does not wait for them: an open does it while
// its file loads. GUI thread.
void PrepareGraphFonts();
// A colour setting (blue * 65536 + green * 256 + red) as an opaque colour.
QColor SettingsColour(int windowsColour);

struct TGraphPaintContext {
    const TKV6LoggerDataSet& DataSet;
    TGraphView View;
    int DisplayedParameter = 1;
    const TGraphSettings& Settings;
    TGraphGrid Grid;
};

// The graph position of a channel's value: humidity through HumidityToGraphValue.
double ChannelGraphValue(const TGraphPaintContext& context, int channel, double value);

}  // namespace kvw
