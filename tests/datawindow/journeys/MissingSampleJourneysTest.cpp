// A user moves about a trip whose second sample is missing (fixture-plain.kvx: 23.457, a missing
// sample and 1024.0) with the go-to box and the Go To menu: the graph never takes the missing
// marker for a height.

#include "datawindow/journeys/MainWindowFixture.h"

#include "datawindow/graph/GraphNavigation.h"
#include "datawindow/graph/GraphTrip.h"
#include "loggermodel/Kwformat.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QTest>

namespace kvw {
namespace {

using test::MainWindowJourney;

class MissingSampleJourney : public MainWindowJourney {
protected:
    TKV6MDIChildDataForm& Open()
    {
        const QString copy = Home.filePath(QStringLiteral("fixture-plain.kvx"));
        EXPECT_TRUE(QFile::copy(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")), copy));
        AnswerFileDialog({copy});
        EXPECT_TRUE(Actions().Trigger(QStringLiteral("OpenFile")));
        EXPECT_EQ(KV6DataWindows().size(), 1U);
        TKV6MDIChildDataForm& window = *GetActiveKV6MDIChild();
        EXPECT_TRUE(Actions().Trigger(QStringLiteral("SelectGraphView")));
        EXPECT_FALSE(IsPresentValue(window.DataSet().GetSampleValue(1, 2)));
        return window;
    }
    void Trigger(const char* command) { ASSERT_TRUE(Actions().Trigger(QString::fromLatin1(command))); }
    void GoToInTheBox(const QString& text)
    {
        QLineEdit* box = Form().GoToSampleBox();
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    }
};

TEST_F(MissingSampleJourney, GoingToTheMissingSampleMovesTheCursorButNotTheHeight)
{
    TKV6MDIChildDataForm& window = Open();
    TKV6LoggerDataSet& d = window.DataSet();
    const double top = GraphViewOf(d).TopValue;
    GoToInTheBox(QStringLiteral("2"));
    EXPECT_EQ(d.CursorSample, 2);
    EXPECT_DOUBLE_EQ(GraphViewOf(d).TopValue, top);
    SaveGrab("missing-sample-go-to");

    // A present sample out of view is still brought into it.
    window.SetChildGraphValueAtTop(-100);
    window.RefreshChildViews();
    GoToInTheBox(QStringLiteral("3"));
    const TGraphView view = GraphViewOf(d);
    EXPECT_GE(d.GetSampleValue(1, 3), view.ValueAtBottom());
    EXPECT_LE(d.GetSampleValue(1, 3), view.TopValue);
}

TEST_F(MissingSampleJourney, FindTraceOnTheMissingSampleCentresOnTheNearestReading)
{
    TKV6MDIChildDataForm& window = Open();
    TKV6LoggerDataSet& d = window.DataSet();
    StoreGraphView(d, CentreOnValue(CentreOnTime(GraphViewOf(d), d.SampleTime(2)), 500));
    window.RefreshChildViews();
    Trigger("FindTrace");
    const TGraphView view = GraphViewOf(d);
    // Samples 1 and 3 stand as near: the earlier is taken.
    EXPECT_NEAR(view.ValueAtCentre(), d.GetSampleValue(1, 1), 1e-9);
    EXPECT_NEAR(view.TimeAtCentre(), d.SampleTime(1), 1e-9);
    test::SaveGraphArtefact(window, QStringLiteral("missing-sample-find-trace"));
}

// Start and end on the missing sample alone: there is no maximum or minimum to go to.
TEST_F(MissingSampleJourney, GoToMaximumWithOnlyTheMissingSampleInRangeStaysPut)
{
    TKV6MDIChildDataForm& window = Open();
    TKV6LoggerDataSet& d = window.DataSet();
    window.SetChildStartAndEndSamples(2, 2);
    window.SetChildCursorSample(3);
    const TGraphView before = GraphViewOf(d);
    Trigger("GoToMaximum");
    Trigger("GoToMinimum");
    EXPECT_EQ(d.CursorSample, 3);
    EXPECT_EQ(GraphViewOf(d), before);
    window.SetChildStartAndEndSamples(1, 3);
    Trigger("GoToMaximum");
    EXPECT_EQ(d.CursorSample, 3);
    Trigger("GoToMinimum");
    EXPECT_EQ(d.CursorSample, 1);
}

}  // namespace
}  // namespace kvw
