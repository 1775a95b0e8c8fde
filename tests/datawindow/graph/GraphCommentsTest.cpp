/*
 * Pins down where a comment's label or arrow is drawn, who is recorded as its editor, how opaque
 * its layer is, what its hint says and which label a point hits. Placement takes an entry and a
 * view: the entry's two enable flags decide whether time, value, both or neither tie it to the
 * graph, and the stored pixel position serves where no anchor does. An anchor outside the view
 * turns the label into an arrow at the edge. Hit testing works from the label rectangles kept in
 * the data set, so the tests fill those in by hand.
 */
#include "datawindow/graph/GraphComments.h"

#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace kvw {
namespace {

// One day across 1001 pixels from 2023-01-01, values 20 at the top to 0 at the bottom.
const TGraphView kView{44927.0, 1000.0, 20.0, 30.0, 1001, 601};

// The flags are set after creation, so t and v stay in the entry even when their anchor is off.
// Placement must go by the flags and not by the numbers it finds.
TKV6CommentEntry Anchored(bool time, bool value, TDateTime t, double v)
{
    TKV6CommentEntry e = NewCommentEntry(t, v, QStringLiteral("ann"), QStringLiteral("ann"), 44927.0);
    e.DateTimeEnable = time;
    e.ValueEnable = value;
    return e;
}

TEST(GraphComments, PlacementOfLabelsAndArrows)
{
    struct Case {
        const char* name;
        TKV6CommentEntry entry;
        bool arrow;
        int direction;
        QPoint at;  // top-left of the layer
    };
    // The label is 48 pixels wide: two fixed 16-pixel ends and the middle tile, of which (20 + 2)
    // / 16 = 1 is needed.
    const int r = 2 * 16 + 16;  // a text of 20 pixels: one middle tile
    // Half a day at 1000 pixels a day gives x 500, and value 10 lies (20 - 10) * 30 = 300 pixels
    // down. A label's tip is 4 pixels right of and 27 below its top-left corner, hence the
    // offsets. Directions run clockwise, with 2 right, 4 down, 6 left and 7 up-left; the 0 beside
    // a label is a filler that is not compared.
    const Case cases[] = {
        {"both anchors in view: the tip at the anchor", Anchored(true, true, 44927.5, 10), false, 0, {500 - 4, 300 - 27}},
        {"time left of the view: left arrow at x 2", Anchored(true, true, 44926.0, 10), true, 6, {2, 300 - 6}},
        {"and above it: the up-left corner", Anchored(true, true, 44926.0, 40), true, 7, {2, 2}},
        {"below the view, in time: the down arrow under the anchor", Anchored(true, true, 44927.5, -5), true, 4,
         {500 - 6, 601 - 15}},
        {"right of the view: right arrow", Anchored(true, true, 44929.0, 10), true, 2, {1001 - 15, 300 - 6}},
        {"value only: kept 2 pixels from the edges", Anchored(false, true, 0, 10), false, 0, {2 - 4, 300 - 27}},
    };
    for (Case c : cases) {
        const TCommentPlacement place = PlaceComment(c.entry, kView, 20, 120);
        EXPECT_EQ(place.Arrow, c.arrow) << c.name;
        EXPECT_EQ(place.Rect.topLeft(), c.at) << c.name;
        if (c.arrow) {
            EXPECT_EQ(place.Direction, c.direction) << c.name;
        } else {
            EXPECT_EQ(place.Rect.size(), QSize(r, 32)) << c.name;
        }
    }
    // No anchor: the stored position, kept on the surface.
    TKV6CommentEntry free = Anchored(false, false, 0, 0);
    // Both coordinates lie off the 1001 by 601 surface, one beyond the right edge and one above
    // the top, so each has to be pulled back. The tip then ends on row 0, which leaves the label's
    // top at -27.
    free.XPosition = 5000;
    free.YPosition = -50;
    const TCommentPlacement place = PlaceComment(free, kView, 20, 120);
    EXPECT_EQ(place.Rect.topLeft(), QPoint(1001 - r - 13 - 4, 0 - 27));
    // A wide title is limited by the display width.
    EXPECT_EQ(PlaceComment(free, kView, 500, 120).MiddleTiles, (120 + 2) / 16);

    // Beside a plot that starts at x 60, a label free to move sideways stays 4 pixels right of
    // that edge; one anchored in time stays at its anchor.
    for (const bool value : {false, true}) {
        TKV6CommentEntry left = Anchored(false, value, 0, 10);
        // A tip at x 12 would put the label's left side at 8, within the strip left of the plot,
        // so it has to move to 60 + 4.
        left.XPosition = 12;
        EXPECT_EQ(PlaceComment(left, kView, 20, 120, 60).Rect.left(), 64) << value;
    }
    // This anchor falls on pixel 30, also left of the plot edge, yet it is kept: moving the label
    // would make it point at another time.
    TKV6CommentEntry timed = Anchored(true, true, 44927.0 + 30.0 / 1000, 10);
    EXPECT_EQ(PlaceComment(timed, kView, 20, 120, 60).Rect.left(), 30 - 4);
}

// Stored positions from a hostile file, hostile anchors and a hand-edited display width at the
// ends of their types: the label or arrow lies within reach of the surface, with no overflow.
TEST(GraphComments, PlacementOfValuesAtTheEndsOfTheirTypes)
{
    constexpr int kMost = std::numeric_limits<int>::max();
    constexpr int kLeast = std::numeric_limits<int>::min();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // The rectangle is far larger than the surface because only gross errors matter here: an
    // overflowed sum or a converted NaN would land near the ends of int.
    const QRect reach(-40000, -40000, 80000, 80000);
    for (const bool time : {false, true})
        for (const bool value : {false, true})
            for (const int stored : {kMost, kLeast})
                for (const int width : {kMost, kLeast, 0})
                    for (const double anchor : {kNaN, 1e20, -1e20}) {
                        SCOPED_TRACE(testing::Message() << time << value << " " << stored << " " << width << " "
                                                        << anchor);
                        TKV6CommentEntry e = Anchored(time, value, anchor, anchor);
                        e.XPosition = e.YPosition = stored;
                        // The width goes in as both title width and limit. Adding 2 before the
                        // division into tiles would overflow at kMost, and kLeast must not give a
                        // negative tile count.
                        const TCommentPlacement place = PlaceComment(e, kView, width, width);
                        EXPECT_GE(place.MiddleTiles, 0);
                        EXPECT_TRUE(reach.contains(place.Rect.topLeft())) << place.Rect.x() << " " << place.Rect.y();
                    }
}

TEST(GraphComments, EditorIsRecordedExceptForTheAuthorsFirstDay)
{
    struct Case {
        QString user;
        TDateTime now;
        QString existingEditor;
        QString editor;
    };
    const TDateTime created = 45000.25;
    // The author's name is compared without regard to case, and another user is recorded at once.
    // In the last case bob has already edited, so ann's own change is recorded too, although it
    // falls on her first day.
    const Case cases[] = {{QStringLiteral("ANN"), created + 0.5, QString(), QString()},  // the author, same day
                          {QStringLiteral("ann"), created + 1.5, QString(), QStringLiteral("ann")},
                          {QStringLiteral("bob"), created + 0.1, QString(), QStringLiteral("bob")},
                          {QStringLiteral("ann"), created + 0.1, QStringLiteral("bob"), QStringLiteral("ann")}};
    for (const Case& c : cases) {
        TKV6CommentEntry e = NewCommentEntry(0, 0, QStringLiteral("ann"), QStringLiteral("ann"), created);
        e.Editor = c.existingEditor;
        RecordCommentEditor(e, c.user, c.now);
        EXPECT_EQ(e.Editor, c.editor) << c.user.toStdString() << c.now;
        // Editor and edit time go together: where no editor is recorded, the time stays 0.
        EXPECT_EQ(e.UTCDateTimeEdited, c.editor.isEmpty() ? 0.0 : c.now);
    }
}

TEST(GraphComments, OpacityPercentageBecomesTheLayersAlpha)
{
    // The result is percent * 255 / 100 rounded to nearest, so 10 gives 25.5 and then 26.
    // Percentages outside 0 to 100 are clamped first.
    const std::pair<int, int> cases[] = {{0, 0}, {10, 26}, {50, 128}, {100, 255}, {150, 255}, {-5, 0}};
    for (auto [percent, alpha] : cases)
        EXPECT_EQ(CommentLayerAlpha(percent), alpha) << percent;
}

TEST(GraphComments, HintTitleAndHitTest)
{
    TKV6LoggerDataSet d;
    TKV6CommentEntry e = NewCommentEntry(44927.5, 4, QStringLiteral("ann"), QStringLiteral("ann"), 44927.0);
    e.Title = QStringLiteral("A very long title that will not fit on its label");
    e.Locked = true;
    e.Text = QStringLiteral("first,second");
    // Hint lines are separated by carriage returns, and a comma in the comment's text starts a new
    // line as well. The title appears in full, however short the label cuts it.
    const QString hint = BuildCommentHintText(d, e);
    EXPECT_TRUE(hint.startsWith(QStringLiteral("\"A very long title that will not fit on its label\" (locked)\r")));
    EXPECT_TRUE(hint.contains(QStringLiteral("by user \"ann\"")));
    EXPECT_FALSE(hint.contains(QStringLiteral("Comment edited")));
    EXPECT_TRUE(hint.endsWith(QStringLiteral("first\rsecond\r\r")));

    d.Comments = {e, e};
    // The two labels overlap from x 40 to 60 and y 20 to 42, so the point (45, 30) lies in both.
    // The point (60, 15) is above the second label, which leaves only the first one's right edge
    // to decide it.
    d.Comments[0].LabelLeft = 10, d.Comments[0].LabelTop = 10, d.Comments[0].LabelRight = 60, d.Comments[0].LabelBottom = 42;
    d.Comments[1].LabelLeft = 40, d.Comments[1].LabelTop = 20, d.Comments[1].LabelRight = 90, d.Comments[1].LabelBottom = 52;
    d.ShowGraphComments = true;
    EXPECT_EQ(GetGraphCommentAtPoint(d, 45, 30), 1);  // the later one lies on top
    EXPECT_EQ(GetGraphCommentAtPoint(d, 15, 15), 0);
    EXPECT_EQ(GetGraphCommentAtPoint(d, 60, 15), -1);  // right edge excluded
    // The rectangles remain in the data set when comments are hidden, so the flag alone has to
    // stop the hit.
    d.ShowGraphComments = false;
    EXPECT_EQ(GetGraphCommentAtPoint(d, 15, 15), -1);
}

}  // namespace
}  // namespace kvw
