// A user looks at a short trip on the Values tab and works its horizontal scroll bar: the text
// fits the surface, so the bar has nothing to scroll and the text stays where it is.

#include "datawindow/journeys/MainWindowFixture.h"

#include "datawindow/views/KV6TabPages.h"
#include "support/TestSupport.h"

#include <QScrollBar>
#include <QTest>

namespace kvw {
namespace {

using test::MainWindowJourney;

class ValuesJourney : public MainWindowJourney {};

TEST_F(ValuesJourney, TheScrollBarOfATextThatFitsLeavesItInPlace)
{
    AnswerFileDialog({test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx"))});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("OpenFile")));
    TKV6MDIChildDataForm& window = *GetActiveKV6MDIChild();
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewValues")));
    TKV6TextTabPage& page = *window.ValuesPage();
    TChildFormPaintBox& box = *page.PaintBox();
    QScrollBar& bar = *page.XScrollbar();
    box.repaint();
    QCoreApplication::processEvents();
    ASSERT_GT(box.ExtentX, 0);
    ASSERT_LT(box.ExtentX, box.width()); // the whole text fits
    const QImage before = box.grab().toImage();

    // A click on the bar where the user sees free track, then the bar pulled to its end.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.width() - 30, bar.height() / 2));
    bar.triggerAction(QAbstractSlider::SliderToMaximum);
    box.repaint();
    QCoreApplication::processEvents();
    SaveGrab("values-scrolled-short-trip");

    EXPECT_EQ(bar.maximum(), 0);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(box.ScrollX, 0);
    EXPECT_TRUE(box.grab().toImage() == before) << "the text moved";
}

}  // namespace
}  // namespace kvw
