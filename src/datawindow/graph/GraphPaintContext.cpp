/*
 * Copies the program's global settings into one plain value that the graph's drawing code can
 * compare, and settles which colour or graph position a sample value gets. CurrentGraphSettings
 * builds the snapshot afresh at each call, passing colours through SettingsColour and the axis
 * font through GraphFont. A later change of the settings does not reach a snapshot already taken;
 * a new one has to be made. PrepareGraphFonts takes such a snapshot just to learn the axis font.
 */
#include "datawindow/graph/GraphPaintContext.h"

#include "datawindow/graph/GraphPictures.h"
#include "loggermodel/KV6CaseColours.h"
#include "settings/ProgramSettings.h"

#include <QFontMetrics>

#include <algorithm>

namespace kvw {

// Both limits count as in range: with limits 8 and 2, the values 8 and 2 give InRange, 8.1 gives
// Above and 1.9 gives Below. The result refers to a member, so it lives no longer than this
// object.
const QColor& TTraceColours::Of(double value, double upper, double lower) const
{
    if (value > upper)
        return Above;
    return value >= lower ? InRange : Below;
}

QColor SettingsColour(int windowsColour)
{
    // Red sits in the low byte: 255 is pure red and 16711680 (255 * 65536) pure blue.
    const auto colour = static_cast<TColor>(windowsColour);
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

TGraphSettings CurrentGraphSettings()
{
    const ProgramSettings& s = GlobalSettings();
    const GraphDisplaySettings& g = s.GraphDisplay;
    const StatisticsDisplaySettings& st = s.StatisticsDisplay;
    TGraphSettings graph;
    graph.Channel[0] = {SettingsColour(g.TAboveLimitColor), SettingsColour(g.TInRangeColor),
                        SettingsColour(g.TBelowLimitColor)};
    graph.Channel[1] = {SettingsColour(g.HAboveLimitColor), SettingsColour(g.HInRangeColor),
                        SettingsColour(g.HBelowLimitColor)};
    graph.Channel[2] = {SettingsColour(g.T2AboveLimitColor), SettingsColour(g.T2InRangeColor),
                        SettingsColour(g.T2BelowLimitColor)};
    graph.Graticule = SettingsColour(g.GraticuleColor);
    // Qt rejects point sizes of zero or less, so the stored size is raised to at least 1.
    graph.AxisFont = GraphFont(std::max(g.Axis.Size, 1));
    graph.AxisFont.setFamily(g.Axis.Name);
    graph.AxisColour = SettingsColour(g.AxisColor);  // the key the file keeps for the font colour too
    graph.Fahrenheit = s.GeneralOptions.Units == 1;
    graph.ShowMinAndMax = s.View.ShowMinAndMax;
    graph.ShowStartAndEnd = s.View.ShowStartAndEnd;
    graph.ShowMarkers = s.View.ShowMarkers;
    graph.ShowLimits = s.View.ShowLimits;
    graph.ShowMean = s.View.ShowMean;
    graph.ShowTTV = st.ShowTTVStatistics;
    // The copy runs over the source's length, so the settings may hold no more entries than the
    // snapshot's fixed array.
    std::copy(st.TTVUpper.begin(), st.TTVUpper.end(), graph.TTVUpper.begin());
    std::copy(st.TTVLower.begin(), st.TTVLower.end(), graph.TTVLower.begin());
    graph.ShowMKT = st.ShowMKTStatistics;
    graph.ShowRI = st.ShowRIStatistics;
    graph.ShowROC = st.ShowROCStatistics;
    graph.ROCZonesToShow = st.ROCZonesToShow;
    std::copy(st.ROCTemperature.begin(), st.ROCTemperature.end(), graph.ROCTemperature.begin());
    graph.ShowCoolingAlerts = st.ShowProductCoolingAlerts;
    graph.ShowProductIntegrity = st.ShowProductIntegrityStatistics;
    graph.RIAxisColour = SettingsColour(g.RIAxisColor);
    graph.RITraceColour = SettingsColour(g.RITraceColor);
    graph.CommentOpacity = g.CommentOpacity;
    graph.CommentMaxDisplayWidth = g.CommentMaxDisplayWidth;
    graph.ShowDateInCommentTitle = g.ShowDateInCommentTitle;
    graph.ShowTemperatureInCommentTitle = g.ShowTemperatureInCommentTitle;
    return graph;
}

void PrepareGraphFonts()
{
    for (const QFont& font : {GraphFont(24, true, true), GraphFont(8, false, true), GraphFont(8),
                              CurrentGraphSettings().AxisFont}) {
        // Measuring a text makes Qt load the font's face and glyph metrics; the rectangle itself
        // is not needed.
        const QFontMetrics metrics(font);
        (void)metrics.boundingRect(QStringLiteral("Kelvanorix 0123456789 :./-"));
    }
}

double ChannelGraphValue(const TGraphPaintContext& context, int channel, double value)
{
    constexpr int kHumidityChannel = 2;
    return channel == kHumidityChannel ? HumidityToGraphValue(value, context.Settings.Fahrenheit) : value;
}

}  // namespace kvw
