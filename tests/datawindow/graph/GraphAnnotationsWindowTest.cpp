#include "GraphTrip.h"

#include "datawindow/graph/GraphAnnotations.h"
#include "datawindow/graph/GraphPainters.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace kvw {
namespace {

// A product cooled from 30 degrees to about 0 and warmed again: an hour's samples, every ten minutes.
double Cooling(int sample)
{
    return sample <= 30 ? 30.0 - sample : std::min(0.0 + 0.5 * (sample - 30), 12.0);
}

// Pixels a layer inked outside the parts it says it drew: those are never composed onto the screen.
int InkOutsideContent(const TGraphLayer& layer)
{
    const QImage& image = layer.Image();
    QImage covered(image.size(), QImage::Format_Grayscale8);
    covered.fill(0);
    QPainter painter(&covered);
    for (const QRect& r : layer.Content())
        painter.fillRect(r, Qt::white);
    for (const QRect& r : layer.OpaqueContent())
        painter.fillRect(r, Qt::white);
    painter.end();
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* ink = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const uchar* inside = covered.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            outside += qAlpha(ink[x]) > 0 && inside[x] == 0;
    }
    return outside;
}

class GraphAnnotationsWindow : public ::testing::Test {
protected:
    void Show()
    {
        StatisticsDisplaySettings& s = GlobalSettings().StatisticsDisplay;
        s.ShowMKTStatistics = s.ShowRIStatistics = s.ShowROCStatistics = true;
        s.ShowProductCoolingAlerts = s.ShowProductIntegrityStatistics = true;
        GlobalSettings().View.ShowMean = true;
        test::ShowTrip(window, 60, 0, 1, {{1, 1, Cooling}});
    }
    const TGraphLayer& Layer(int layer) { return window.Graph().GraphImage().Layers().Fixed(layer); }
    TGraphView View() { return GraphViewOf(window.DataSet()); }
    int X(std::int32_t sample) { return View().XAtTime(window.DataSet().SampleTime(sample)); }
    int Ink(int layer, const QRect& box) { return test::LayerInk(window, layer, box); }

    test::GraphSettingsScope settings;
    TKV6MDIChildDataForm window;
};

TEST_F(GraphAnnotationsWindow, EachAnnotationWhereItsStatisticSays)
{
    Show();
    const TKV6LoggerDataSet& d = window.DataSet();
    const TKV6LoggerChannel& c = d.Channel(1);
    const double mkt = c.ColdChain.MKT;
    const double mean = c.Statistics[ChannelStatistics::StartToEnd].Mean;
    ASSERT_GT(std::abs(View().YAtValue(mkt) - View().YAtValue(mean)), 3);
    // Dashes begin three pixels right of the start sample's end marker.
    EXPECT_EQ(Layer(GraphLayer::MeanAndMKT).PixelAt(X(1) + 4, View().YAtValue(mkt)), qRgb(178, 34, 34));
    EXPECT_EQ(Layer(GraphLayer::MeanAndMKT).PixelAt(X(1) + 4, View().YAtValue(mean)), qRgb(0, 128, 0));

    // The refrigeration index: its axis 20 pixels from the right edge and a circle at every sample
    // (16 pixels apart) on the axis's scale.
    const TRIStatisticsRecord& ri = c.ColdChain.RIStatistics;
    ASSERT_GE(ri.RIValues.size(), 40U);
    EXPECT_EQ(Layer(GraphLayer::RefrigerationIndex).PixelAt(d.GraphWidthPixels - 20, 100), qRgb(0, 128, 128));
    for (std::int32_t sample : {20, 40}) {
        const int y = RIAxisY(ri.RIValues[static_cast<std::size_t>(sample - 1)], ri.RIChartMaximum, ri.RIChartMinimum,
                              d.GraphHeightPixels);
        EXPECT_GT(Ink(GraphLayer::RefrigerationIndex, QRect(X(sample) - 3, y - 3, 7, 7)), 4) << sample;
    }

    // Rate-of-cooling flags: the first at the warmest sample, then where thresholds were crossed.
    for (const TGraphFlag& flag : RateOfCoolingFlags(d, 1, 3, GlobalSettings().StatisticsDisplay.ROCTemperature.data())) {
        const int y = View().YAtValue(d.GetSampleValue(1, flag.Sample));
        EXPECT_EQ(Layer(GraphLayer::RateOfCooling).PixelAt(X(flag.Sample), y - 3), qRgb(64, 64, 64)) << flag.Picture;
    }
    // The product warmed by more than the rise limit: the alert flag and its text.
    ASSERT_TRUE(c.ColdChain.CoolingRiseDetected);
    const std::int32_t rise = c.ColdChain.CoolingRiseSample;
    EXPECT_GT(Ink(GraphLayer::RiseAlert, QRect(X(rise) + 10, View().YAtValue(Cooling(rise)), 80, 12)), 20);
    // The product integrity result at the top.
    EXPECT_FALSE(c.ColdChain.PIPStatistics.ResultText.isEmpty());
    EXPECT_GT(Ink(GraphLayer::ProductIntegrity, QRect(d.GraphWidthPixels / 2 - 30, 10, 60, 10)), 10);
    for (int layer = 0; layer < GraphLayer::Count; ++layer)
        EXPECT_EQ(InkOutsideContent(Layer(layer)), 0) << layer;
    test::SaveGraphArtefact(window, QStringLiteral("annotations"));

    // Each is switched by its setting.
    StatisticsDisplaySettings& s = GlobalSettings().StatisticsDisplay;
    s.ShowMKTStatistics = s.ShowRIStatistics = s.ShowROCStatistics = false;
    s.ShowProductCoolingAlerts = s.ShowProductIntegrityStatistics = false;
    GlobalSettings().View.ShowMean = false;
    window.RefreshChildViews();
    for (int layer = GraphLayer::MeanAndMKT; layer <= GraphLayer::ProductIntegrity; ++layer)
        EXPECT_TRUE(Layer(layer).IsEmpty()) << layer;
}

// A missing reading inside the product's stay below the cool zone leaves the hatch a gap, and the
// last sample missing leaves its span tick without a lead down to a trace that is not there.
TEST_F(GraphAnnotationsWindow, ProductIntegrityMarksLeaveMissingReadingsAlone)
{
    GlobalSettings().StatisticsDisplay.ShowProductIntegrityStatistics = true;
    test::ShowTrip(window, 40, 0, 1,
                   {{1, 1, [](int s) { return s == 33 || s == 40 ? kMissingSampleValue : Cooling(s); }}});
    const TKV6LoggerDataSet& d = window.DataSet();
    const TPIPStatisticsRecord& pip = d.Channel(1).ColdChain.PIPStatistics;
    ASSERT_LT(pip.BelowEntrySample, 33);
    ASSERT_GT(pip.CoolZoneReentrySample, 33);
    ASSERT_EQ(pip.AmbientExitSample, 40);
    const int bottom = View().Height - 1;
    const int lowerLimit = View().YAtValue(d.Channel(1).DisplayLowerLimit);
    // Between the neighbours' heights and the minimum: where the trace would have stood.
    EXPECT_EQ(Ink(GraphLayer::ProductIntegrity, QRect(X(33) - 1, View().YAtValue(1.0) + 2, 3,
                                                      View().YAtValue(0.0) - View().YAtValue(1.0) - 2)),
              0);
    EXPECT_EQ(Ink(GraphLayer::ProductIntegrity, QRect(X(40), lowerLimit + 10, 1, bottom - lowerLimit - 10)),
              0);
    EXPECT_EQ(InkOutsideContent(Layer(GraphLayer::ProductIntegrity)), 0);
    test::SaveGraphArtefact(window, QStringLiteral("integrity-missing-readings"));
}

// Start and end around missing samples only: no mean or MKT line stands at a figure from nothing,
// no rate-of-cooling flag at a maximum they do not have, and no product profile.
TEST_F(GraphAnnotationsWindow, ARangeOfMissingSamplesDrawsNoMeanMKTCoolingFlagsOrProfile)
{
    Show();
    window.SetChildStartAndEndSamples(30, 40);
    ASSERT_FALSE(Layer(GraphLayer::MeanAndMKT).IsEmpty());
    ASSERT_FALSE(Layer(GraphLayer::RateOfCooling).IsEmpty());
    ASSERT_FALSE(Layer(GraphLayer::ProductIntegrity).IsEmpty());
    test::ShowTrip(window, 60, 0, 1,
                   {{1, 1, [](int s) { return s >= 30 && s <= 40 ? kMissingSampleValue : Cooling(s); }}});
    window.SetChildStartAndEndSamples(30, 40);
    EXPECT_TRUE(Layer(GraphLayer::MeanAndMKT).IsEmpty());
    EXPECT_TRUE(Layer(GraphLayer::RateOfCooling).IsEmpty());
    EXPECT_TRUE(Layer(GraphLayer::ProductIntegrity).IsEmpty());
}

}  // namespace
}  // namespace kvw
