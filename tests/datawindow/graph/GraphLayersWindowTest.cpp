#include "GraphTrip.h"

#include "datawindow/graph/GraphGrid.h"
#include "datawindow/graph/GraphPaintContext.h"
#include "datawindow/graph/GraphPainters.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/Kwformat.h"
#include "support/ScopedLocale.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace kvw {
namespace {

using test::kTenMinutes;
using test::kTripStart;

constexpr QRgb kGreen = 0xFF008000;  // default in-range colours of the settings
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kMagenta = 0xFFFF00FF;
constexpr QRgb kGrey = 0xFF808080;
constexpr QRgb kNothing = 0x00000000;

// One day of ten-minute samples swinging between 1 and 9 degrees; limits 2 and 8.
double DaySwing(int sample)
{
    return 5 + 4 * std::sin(2 * std::numbers::pi * (sample - 1) / 144.0);
}

class GraphLayersWindow : public ::testing::Test {
protected:
    TKV6GraphTab& Graph() { return window.Graph(); }
    const TGraphLayer& Layer(int layer) { return Graph().GraphImage().Layers().Fixed(layer); }
    TGraphView View() { return GraphViewOf(window.DataSet()); }
    int X(std::int32_t sample) { return View().XAtTime(window.DataSet().SampleTime(sample)); }
    int Y(double value) { return View().YAtValue(value); }
    int Ink(int layer, const QRect& box) { return test::LayerInk(window, layer, box); }
    TZoomBorders Borders()
    {
        return GraphDataBorders(CurrentGraphSettings().AxisFont, window.GetChildDisplayedParameter());
    }

    // Labels are held against the C locale's texts; the locale's own are tested elsewhere.
    test::ScopedLocale locale{QLocale::c()};
    test::GraphSettingsScope settings;
    TKV6MDIChildDataForm window;
};

// A layer keeps its memory across sizes: whatever it drew at one size must be gone at the next,
// and a copy of its image taken before keeps its own pixels.
TEST(GraphLayer, PreparedAgainAtAnySizeItIsTransparentEverywhere)
{
    struct Case {
        const char* name;
        QSize first, second;
        qreal secondRatio;
        bool copied;
    };
    const Case cases[] = {
        {"same size", {300, 200}, {300, 200}, 1.0, false},
        {"shrunk", {300, 200}, {120, 90}, 1.0, false},
        {"grown", {120, 90}, {300, 200}, 1.0, false},
        {"narrower and taller", {300, 100}, {100, 300}, 1.0, false},
        {"sharper screen", {300, 200}, {150, 100}, 2.0, false},
        {"emptied", {300, 200}, {0, 0}, 1.0, false},
        {"same size, a copy kept", {300, 200}, {300, 200}, 1.0, true},
        {"shrunk, a copy kept", {300, 200}, {120, 90}, 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGraphLayer layer;
        layer.Prepare(c.first.width(), c.first.height());
        {
            QPainter p(&layer.Image());
            p.fillRect(QRect(QPoint(0, 0), c.first), Qt::red);
        }
        layer.Touch(QRect(QPoint(0, 0), c.first));
        QImage before;
        if (c.copied)
            before = layer.Image();
        layer.Prepare(c.second.width(), c.second.height(), {}, c.secondRatio);
        const QImage& image = layer.Image();
        ASSERT_EQ(image.size(), c.second * c.secondRatio);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += image.pixel(x, y) != 0;
        EXPECT_EQ(inked, 0);
        EXPECT_TRUE(layer.IsEmpty());
        if (!image.isNull()) {
            QPainter(&layer.Image()).fillRect(0, 0, 1, 1, Qt::blue);
            layer.Touch(QRect(0, 0, 1, 1));
            EXPECT_EQ(layer.PixelAt(0, 0), kBlue);
        }
        if (c.copied) {
            EXPECT_EQ(before.pixel(c.first.width() - 1, c.first.height() - 1), kRed);
        }
    }
}

TEST_F(GraphLayersWindow, TraceLimitsGridAndLabelsOfAKnownTrip)
{
    test::ShowTrip(window, 145, 0, 1, {{1, 1, DaySwing}});
    const TKV6LoggerDataSet& d = window.DataSet();
    ASSERT_GT(d.GraphWidthPixels, 900);
    EXPECT_EQ(X(1), Borders().Left);  // zoomed to all, clear of the value labels

    // Trace points at the samples' x and y, coloured by the display limits.
    EXPECT_EQ(Layer(GraphLayer::Trace1).PixelAt(X(36), Y(DaySwing(36))), kRed);    // 9: above 8
    EXPECT_EQ(Layer(GraphLayer::Trace1).PixelAt(X(108), Y(DaySwing(108))), kBlue);  // 1: below 2
    EXPECT_EQ(Layer(GraphLayer::Trace1).PixelAt(X(73), Y(DaySwing(73))), kGreen);
    EXPECT_EQ(Layer(GraphLayer::Trace1).PixelAt(X(1) + 2, Y(5)), kGreen);  // sample 1's marker
    EXPECT_EQ(Graph().GraphImage().ComposedPixel(X(73), Y(DaySwing(73))), kGreen);

    // Limit lines at their values: four pixels on, eight off, from the start sample.
    const TGraphLayer& limits = Layer(GraphLayer::Limits);
    EXPECT_EQ(limits.PixelAt(X(1) + 1, Y(8)), kRed);
    EXPECT_EQ(limits.PixelAt(X(1) + 6, Y(8)), kNothing);
    EXPECT_EQ(limits.PixelAt(X(1) + 13, Y(2)), kBlue);
    EXPECT_EQ(limits.PixelAt(X(1) + 1, Y(5)), kNothing);

    // A day across about 940 pixels: 3-hour steps, 12-hour majors; 8 degrees over the height:
    // half-degree steps with majors every 2 degrees.
    const TGraphGrid& grid = Graph().Grid();
    EXPECT_DOUBLE_EQ(grid.TimeStep, 3.0 / 24);
    EXPECT_DOUBLE_EQ(grid.TimeMajor, 0.5);
    EXPECT_DOUBLE_EQ(grid.ValueStep, 0.5);
    EXPECT_DOUBLE_EQ(grid.ValueMajor, 2);
    const int midX = d.GraphWidthPixels / 2 + 3;
    EXPECT_EQ(Layer(GraphLayer::ValueGrid).PixelAt(midX, Y(4)), kBlue);
    EXPECT_EQ(Layer(GraphLayer::ValueGrid).PixelAt(midX, Y(4.5)), kGrey);
    const TDateTime noon = kTripStart + 0.5;
    const TDateTime nine = kTripStart + 9.0 / 24;
    EXPECT_EQ(Layer(GraphLayer::TimeGrid).PixelAt(View().XAtTime(noon), 100), kBlue);
    EXPECT_EQ(Layer(GraphLayer::TimeGrid).PixelAt(View().XAtTime(nine), 100), kGrey);

    // Label texts as the rules choose them, drawn where they belong.
    const QFontMetrics metrics(CurrentGraphSettings().AxisFont);
    TTimeLabelText text;
    text.Width = [&](const QString& s) { return metrics.horizontalAdvance(s); };
    text.ToDisplayTime = [](TDateTime t) { return t; };
    text.ZoneAt = [](TDateTime) { return QStringLiteral("UTC"); };
    text.ValueLabelWidth = metrics.horizontalAdvance(DisplayTemperatureWithUnit(-123.45));
    text.DataStart = d.FirstSampleTime();  // the border before midnight holds no day to name
    const std::vector<TGraphTimeLabel> labels = TimeLabels(View(), grid, text);
    ASSERT_EQ(labels.size(), 7U);
    EXPECT_EQ(labels[0].Date, QStringLiteral("01/01/2023"));  // midnight at x 10 would overlap the values
    EXPECT_EQ(labels[0].Time, QStringLiteral("03:00 UTC"));
    EXPECT_EQ(labels[1].Time, QStringLiteral("06:00"));
    EXPECT_TRUE(labels[1].Date.isEmpty());
    // The next midnight stands at the right edge, where its label would be cut: it has none.
    EXPECT_EQ(labels[6].Time, QStringLiteral("21:00"));
    EXPECT_LE(labels[6].X + text.Width(labels[6].Time) / 2, View().Width);
    const int h = d.GraphHeightPixels;
    EXPECT_GT(Ink(GraphLayer::TimeLabels, QRect(labels[1].X - 10, h - 30, 20, 30)), 10);
    EXPECT_EQ(Ink(GraphLayer::TimeLabels, QRect(X(1) - 3, h - 30, 6, 30)), 0);
    const TGraphValueLabels values = ValueLabels(View(), grid, 1);
    const auto four = std::find_if(values.Labels.begin(), values.Labels.end(),
                                   [](const TGraphValueLabel& l) { return l.Text == QStringLiteral("4.0°C"); });
    ASSERT_NE(four, values.Labels.end());
    EXPECT_EQ(four->Y, Y(4));
    EXPECT_GT(Ink(GraphLayer::ValueLabels, QRect(0, four->Y - 4, 60, 8)), 10);
    // The value labels' layer is their column, not the graph's width.
    const int labelsWidth = Layer(GraphLayer::ValueLabels).Image().width();
    EXPECT_GT(labelsWidth, metrics.horizontalAdvance(four->Text));
    EXPECT_LT(labelsWidth, View().Width / 4);
    test::SaveGraphArtefact(window, QStringLiteral("day-swing"));
}

TEST_F(GraphLayersWindow, ShadingOutsideTheMarkersAndTheCursorLine)
{
    test::ShowTrip(window, 145, 0, 1, {{1, 1, DaySwing}});
    window.SetChildStartAndEndSamples(20, 100);
    window.SetChildCursorSample(50);
    const int row = 40;
    // The part up to the start marker and the part from the end marker, each on its own layer.
    const TGraphLayer& before = Layer(GraphLayer::Shading);
    const TGraphLayer& after = Layer(GraphLayer::ShadingEnd);
    EXPECT_EQ(before.PixelAt(X(20) - 5, row), 0x200000FFU);
    EXPECT_EQ(before.PixelAt(X(20), row), 0xFF40E0D0U);
    EXPECT_EQ(after.PixelAt(X(20), row), kNothing);
    for (const TGraphLayer* shading : {&before, &after})
        EXPECT_EQ(shading->PixelAt((X(20) + X(100)) / 2, row), kNothing);
    EXPECT_EQ(before.PixelAt(X(100), row), kNothing);
    EXPECT_EQ(after.PixelAt(X(100), row), 0xFF40E0D0U);
    EXPECT_EQ(after.PixelAt(X(100) + 5, row), 0x200000FFU);
    EXPECT_EQ(Graph().GraphImage().ComposedPixel(X(100), row), 0xFF40E0D0U);
    EXPECT_EQ(Layer(GraphLayer::Cursor).PixelAt(X(50), row), kMagenta);
    EXPECT_EQ(Graph().GraphImage().ComposedPixel(X(50), row), kMagenta);

    // The cursor is kept within the samples and stored back.
    window.SetChildCursorSample(0);
    EXPECT_EQ(window.DataSet().CursorSample, 1);
    window.SetChildCursorSample(5000);
    EXPECT_EQ(window.DataSet().CursorSample, 145);
    test::SaveGraphArtefact(window, QStringLiteral("markers"));
}

// Markers at both ends of a zoomed-out trip leave nothing to tint: the shading layers hold the two
// marker lines and no more pixels than their columns. Zoomed in past a marker, its part tints the
// view up to the edge.
TEST_F(GraphLayersWindow, ShadingLayersAreOnlyAsWideAsTheirParts)
{
    test::ShowTrip(window, 145, 0, 1, {{1, 1, DaySwing}});
    const int w = View().Width;
    const int row = 40;
    EXPECT_EQ(Layer(GraphLayer::Shading).Image().width(), X(1) + 1);
    EXPECT_EQ(Layer(GraphLayer::ShadingEnd).Image().width(), w - X(145));
    EXPECT_EQ(Layer(GraphLayer::Shading).PixelAt(X(1), row), 0xFF40E0D0U);
    EXPECT_EQ(Graph().GraphImage().ComposedPixel(X(145), row), 0xFF40E0D0U);

    window.SetChildStartAndEndSamples(60, 70);
    window.SetChildGraphLDSDateTimeAtLeft(window.DataSet().SampleTime(65));
    window.RefreshChildViews();
    ASSERT_LT(X(70), w);
    EXPECT_TRUE(Layer(GraphLayer::Shading).IsEmpty());
    EXPECT_EQ(Layer(GraphLayer::ShadingEnd).Offset(), QPoint(X(70), 0));
    EXPECT_EQ(Layer(GraphLayer::ShadingEnd).PixelAt(w - 1, row), 0x200000FFU);
}

TEST_F(GraphLayersWindow, HumidityInFahrenheitLinesUpWithItsAxisLabel)
{
    GlobalSettings().GeneralOptions.Units = 1;
    const auto humidity = [](int sample) { return 40.0 + (sample % 21); };  // 40..60 %RH
    test::ShowTrip(window, 100, 1, 3, {{1, 1, [](int) { return 5.0; }}, {2, 2, humidity, 70, 30}});
    ASSERT_EQ(window.GetChildDisplayedParameter(), 3);
    const TGraphValueLabels labels = ValueLabels(View(), Graph().Grid(), 3);
    const auto fifty = std::find_if(labels.Labels.begin(), labels.Labels.end(), [](const TGraphValueLabel& l) {
        return l.Text.startsWith(QStringLiteral("50")) && l.Text.endsWith(QStringLiteral("°F, %RH"));
    });
    ASSERT_NE(fifty, labels.Labels.end());
    const std::int32_t sample = 10;  // 50 %RH
    ASSERT_DOUBLE_EQ(humidity(sample), 50);
    EXPECT_EQ(Layer(GraphLayer::Trace2).PixelAt(X(sample), fifty->Y), kGreen);
    EXPECT_EQ(Layer(GraphLayer::Trace1).PixelAt(X(sample), Y(5)), kGreen);
    test::SaveGraphArtefact(window, QStringLiteral("humidity-fahrenheit"));
}

TEST_F(GraphLayersWindow, DualTemperatureDrawsBothChannelsInTheirColours)
{
    test::ShowTrip(window, 145, 2, 5, {{1, 1, DaySwing}, {3, 1, [](int s) { return DaySwing(s) - 1; }, 20, -20}});
    EXPECT_EQ(window.GetChildDisplayedParameter(), 5);
    EXPECT_EQ(Layer(GraphLayer::Trace1).PixelAt(X(73), Y(DaySwing(73))), kGreen);
    EXPECT_EQ(Layer(GraphLayer::Trace3).PixelAt(X(73), Y(DaySwing(73) - 1)), kMagenta);  // T2 in range
    EXPECT_TRUE(Layer(GraphLayer::Trace2).IsEmpty());
    window.SetChildGraphParameterSelection(4);
    EXPECT_TRUE(Layer(GraphLayer::Trace1).IsEmpty());
    EXPECT_FALSE(Layer(GraphLayer::Trace3).IsEmpty());
    test::SaveGraphArtefact(window, QStringLiteral("dual-temperature"));
}

TEST_F(GraphLayersWindow, OneSampleAndMissingValues)
{
    test::ShowTrip(window, 1, 0, 1, {{1, 1, [](int) { return 4.0; }}});
    EXPECT_DOUBLE_EQ(window.DataSet().GraphPixelsPerDay,
                     (window.DataSet().GraphWidthPixels - Borders().Left - Borders().Right - 1) * 1440.0);
    // The point's own column carries the first- and last-sample flags; the marker shows round it.
    EXPECT_EQ(Layer(GraphLayer::Trace1).PixelAt(X(1) + 2, Y(4)), kGreen);
    EXPECT_EQ(Layer(GraphLayer::Trace1).PixelAt(X(1) - 2, Y(4)), kGreen);
    EXPECT_EQ(Layer(GraphLayer::Trace1).PixelAt(X(1), Y(4) + 2), kGreen);
    test::SaveGraphArtefact(window, QStringLiteral("one-sample"));

    const auto gapped = [](int s) { return s >= 60 && s <= 70 ? kMissingSampleValue : DaySwing(s); };
    test::ShowTrip(window, 145, 0, 1, {{1, 1, gapped}});
    window.ZoomChildGraphToRange(10, 0, window.DataSet().LDSDateOfLastSample, kTripStart);
    window.RefreshChildViews();
    const int h = window.DataSet().GraphHeightPixels;
    EXPECT_EQ(Ink(GraphLayer::Trace1, QRect(X(61), 0, X(69) - X(61), h)), 0);  // no plunge, no line
    EXPECT_GT(Ink(GraphLayer::Trace1, QRect(X(30), 0, X(40) - X(30), h)), 0);
    EXPECT_EQ(Layer(GraphLayer::Trace1).PixelAt(X(71) + 2, Y(DaySwing(71))), kGreen);  // a marker restarts the line
    test::SaveGraphArtefact(window, QStringLiteral("missing-values"));
}

// A window loaded before it is shown, as opening a file does, draws nothing until it is shown;
// then its graph is drawn at the size it is shown at, cursor included.
TEST_F(GraphLayersWindow, LoadedWhileHiddenIsDrawnWhenShownAtItsSize)
{
    window.resize(983, 609);
    window.SetChildActiveTab(ChildTab::Graph);
    test::LoadTrip(window, 145, 0, 1, {{1, 1, DaySwing}});
    for (const int layer : {GraphLayer::TimeGrid, GraphLayer::Trace1, GraphLayer::Cursor})
        EXPECT_TRUE(Layer(layer).IsEmpty()) << layer;

    window.show();
    const QSize shown = Graph().GraphImage().size();
    EXPECT_EQ(QSize(window.DataSet().GraphWidthPixels, window.DataSet().GraphHeightPixels), shown);
    for (const int layer : {GraphLayer::TimeGrid, GraphLayer::Trace1}) {
        EXPECT_FALSE(Layer(layer).IsEmpty()) << layer;
        EXPECT_EQ(QSize(Layer(layer).Image().width(), Layer(layer).Height()), shown) << layer;
    }
    // The time lines' layer holds a band of rows that stands for all of them.
    EXPECT_TRUE(Layer(GraphLayer::TimeGrid).RowsRepeat());
    EXPECT_LT(Layer(GraphLayer::TimeGrid).Image().height(), shown.height());
    EXPECT_EQ(Layer(GraphLayer::Cursor).Image().height(), shown.height());
    EXPECT_GT(Ink(GraphLayer::Trace1, QRect(X(30), 0, X(40) - X(30), shown.height())), 0);
    EXPECT_GT(Ink(GraphLayer::Cursor, QRect(X(1) - 2, 0, 5, shown.height())), 0);
}

// The time lines go into their layer without the painter; they are its lines pixel for pixel.
TEST_F(GraphLayersWindow, TimeGridHoldsThePaintersLinesPixelForPixel)
{
    for (const int graticule : {GlobalSettings().GraphDisplay.GraticuleColor, 0x0080FF}) {
        SCOPED_TRACE(graticule);
        GlobalSettings().GraphDisplay.GraticuleColor = graticule;
        test::ShowTrip(window, 145, 0, 1, {{1, 1, DaySwing}});
        const TGraphLayer& layer = Layer(GraphLayer::TimeGrid);
        const auto display = [&](TDateTime t) { return DataSetToDisplayTime(window.DataSet(), t); };
        std::vector<TGraphGridLine> lines = TimeGridLines(View(), Graph().Grid(), display);
        ASSERT_GT(lines.size(), 3U);
        QImage expected(layer.Image().size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        const TGraphSettings settings = CurrentGraphSettings();
        for (const TGraphGridLine& line : lines) {
            painter.setPen(line.Major ? QColor::fromRgba(kMajorGridColour) : settings.Graticule);
            painter.drawLine(line.Position, 0, line.Position, View().Height - 1);
        }
        painter.end();
        EXPECT_TRUE(layer.Image() == expected);
    }
}

TEST_F(GraphLayersWindow, NoDataShowsTheLegendAndTheNoDataText)
{
    window.resize(983, 609);
    window.show();
    window.SetChildActiveTab(ChildTab::Graph);
    window.RefreshChildViews();
    EXPECT_FALSE(Layer(GraphLayer::Legend).IsEmpty());
    for (int layer = GraphLayer::ValueGrid; layer < GraphLayer::Count; ++layer)
        EXPECT_TRUE(Layer(layer).IsEmpty()) << layer;
    const int w = Graph().GraphImage().width();
    const int h = Graph().GraphImage().height();
    EXPECT_EQ(Graph().GraphImage().ComposedPixel(w - 1, h - 1), kGraphBackground);
    EXPECT_GT(Ink(GraphLayer::Legend, QRect(w / 2 - 40, h / 2 - 10, 80, 20)), 20);  // "Use the File/Read..."
    test::SaveGraphArtefact(window, QStringLiteral("no-data"));
}

// Layers are cleared only where they were drawn: after scrolling and zooming, every layer must hold
// exactly what a fresh window draws for the same view.
TEST_F(GraphLayersWindow, RedrawnLayersMatchAFreshDrawing)
{
    const auto trip = [](TKV6MDIChildDataForm& w) {
        test::ShowTrip(w, 145, 1, 3, {{1, 1, DaySwing}, {2, 2, [](int s) { return 40 + DaySwing(s); }, 48, 42}});
    };
    trip(window);
    window.SetChildStartAndEndSamples(30, 90);
    QWidget* image = &Graph().GraphImage();
    for (int key : {Qt::Key_PageUp, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::ShiftModifier);
        QCoreApplication::sendEvent(image, &press);
    }
    Graph().GraphMouseWheel(120, QPoint(300, 200), Qt::ControlModifier);
    Graph().GraphMouseMove(QPoint(320, 210), Qt::NoButton, Qt::NoModifier);

    TKV6MDIChildDataForm fresh;
    trip(fresh);
    fresh.SetChildStartAndEndSamples(30, 90);
    StoreGraphView(fresh.DataSet(), View());
    fresh.DataSet().CursorSample = window.DataSet().CursorSample;
    fresh.RefreshChildViews();
    fresh.Graph().GraphMouseMove(QPoint(320, 210), Qt::NoButton, Qt::NoModifier);
    for (int layer = 0; layer < GraphLayer::Count; ++layer) {
        const QImage& redrawn = Graph().GraphImage().Layers().Fixed(layer).Image();
        const QImage& drawn = fresh.Graph().GraphImage().Layers().Fixed(layer).Image();
        EXPECT_TRUE(redrawn == drawn) << "layer " << layer;
    }
}

// A change made while another tab is in front redraws the graph when its tab comes forward, as
// a graph that stayed in front drew it at once.
TEST_F(GraphLayersWindow, AGraphBehindAnotherTabCatchesUpWhenItsTabComesForward)
{
    const auto trip = [](TKV6MDIChildDataForm& w) { test::ShowTrip(w, 145, 0, 1, {{1, 1, DaySwing}}); };
    TKV6MDIChildDataForm inFront;
    trip(inFront);
    inFront.SetChildStartAndEndSamples(30, 90);
    trip(window);
    window.SetChildActiveTab(ChildTab::Summary);
    window.SetChildStartAndEndSamples(30, 90);
    const auto sameLayers = [&] {
        for (int layer = 0; layer < GraphLayer::Count; ++layer) {
            if (!(Graph().GraphImage().Layers().Fixed(layer).Image() ==
                  inFront.Graph().GraphImage().Layers().Fixed(layer).Image()))
                return false;
        }
        return true;
    };
    EXPECT_FALSE(sameLayers());  // the markers' shading waits
    window.SetChildActiveTab(ChildTab::Graph);
    EXPECT_TRUE(sameLayers());
}

}  // namespace
}  // namespace kvw
