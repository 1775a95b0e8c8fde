// A user opens a trip and asks for Zoom All (F4): every present sample is in view, clear of the
// value labels, the time labels and the program's name, with its flags whole, and nothing is
// drawn after the trip's last sample.

#include "datawindow/journeys/MainWindowFixture.h"

#include "datawindow/graph/GraphPainters.h"
#include "datawindow/graph/GraphPictures.h"
#include "datawindow/graph/GraphTrip.h"
#include "support/TestSupport.h"

#include <QFontMetrics>

namespace kvw {
namespace {

using test::MainWindowJourney;

using test::InkBox;

class ZoomAll : public MainWindowJourney {
protected:
    TKV6MDIChildDataForm& Open(const QString& fixture)
    {
        const QString copy = Home.filePath(QFileInfo(fixture).fileName());
        EXPECT_TRUE(QFile::copy(test::FixturePath(fixture), copy));
        AnswerFileDialog({copy});
        EXPECT_TRUE(Actions().Trigger(QStringLiteral("OpenFile")));
        EXPECT_EQ(KV6DataWindows().size(), 1U);
        return *GetActiveKV6MDIChild();
    }
    void Trigger(const char* command) { ASSERT_TRUE(Actions().Trigger(QString::fromLatin1(command))); }
};

// fixture-plain.kvx: 23.457, a missing sample and 1024.0 (and a fourth value beyond its three
// samples). A range of a thousand degrees is wider than the graph's smallest scale allows.
TEST_F(ZoomAll, ShowsEverySampleOfAFileClearOfLabelsAndNothingAfterItsEnd)
{
    TKV6MDIChildDataForm& window = Open(QStringLiteral("kvx/fixture-plain.kvx"));
    Trigger("SelectGraphView");
    window.DataSet().GraphLoggedValueAtTop = 520;  // the user has looked elsewhere
    Trigger("ZoomAll");
    SaveGrab("zoom-all-fixture-plain");
    test::SaveGraphArtefact(window, QStringLiteral("zoom-all-fixture-plain"));

    const TKV6LoggerDataSet& d = window.DataSet();
    const TGraphView view = GraphViewOf(d);
    const TGraphLayerStack& layers = window.Graph().GraphImage().Layers();
    const QSize size(view.Width, view.Height);
    const QRect valueLabels = InkBox(layers.Fixed(GraphLayer::ValueLabels), size);
    const QRect legend = InkBox(layers.Fixed(GraphLayer::Legend), size);
    ASSERT_FALSE(valueLabels.isEmpty());
    EXPECT_FALSE(legend.intersects(valueLabels)) << "the program's name stands clear of the value labels";
    const int axisLine = QFontMetrics(CurrentGraphSettings().AxisFont).boundingRect(QStringLiteral("Mg")).height();
    const int timeLabelsTop = view.Height - 2 * axisLine - 9;

    for (const std::int32_t sample : {1, 3}) {
        SCOPED_TRACE(sample);
        const double value = d.GetSampleValue(1, sample);
        const int x = view.XAtTime(d.SampleTime(sample));
        const int y = view.YAtValue(value);
        EXPECT_GT(x - 2, valueLabels.right()) << "right of the value labels";
        EXPECT_LT(x, view.Width);
        EXPECT_GE(y - GraphFlagPicture(5).height(), 0) << "a flag above it is whole";
        EXPECT_LT(y + 2, timeLabelsTop) << "above the time labels";
        EXPECT_GT(test::LayerInk(window, GraphLayer::Trace1, QRect(x - 2, y - 2, 5, 5)), 0) << "drawn";
    }
    // The channel's fourth value lies after the trip's end: no line runs there.
    const int end = view.XAtTime(d.SampleTime(3));
    const int flagWidth = GraphFlagPicture(1).width();
    const QRect afterEnd(end + flagWidth, 0, view.Width - end - flagWidth, view.Height);
    EXPECT_EQ(test::LayerInk(window, GraphLayer::Trace1, afterEnd), 0);
    // An Up key from there moves the view by a grid step, not back to 350.
    const double top = d.GraphLoggedValueAtTop;
    ASSERT_GT(top, 1024);
    window.Graph().GraphKeyDown(Qt::Key_Up, Qt::NoModifier);
    EXPECT_GT(d.GraphLoggedValueAtTop, top);
}

}  // namespace
}  // namespace kvw
