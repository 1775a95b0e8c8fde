// A user adds a comment to a trip's graph from the toolbar: it stands where the graph shows it,
// whether or not the user clicked on the graph first.

#include "datawindow/journeys/MainWindowFixture.h"

#include "datawindow/graph/GraphGeometry.h"
#include "datawindow/graph/KV6CommentDialogs.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "support/TestSupport.h"

#include <QDateEdit>
#include <QLineEdit>

#include <cmath>
#include <optional>

namespace kvw {
namespace {

using test::MainWindowJourney;

class CommentJourney : public MainWindowJourney {};

TEST_F(CommentJourney, AnAddedCommentStandsInViewAndItsDateTellsItsTime)
{
    struct TCase {
        const char* Name;
        std::optional<QPoint> Click;  // on the graph before the command
    };
    for (const TCase& c : {TCase{"unpointed", std::nullopt}, TCase{"clicked", QPoint(180, 140)}}) {
        SCOPED_TRACE(c.Name);
        AnswerFileDialog({test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx"))});
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("OpenFile")));
        TKV6MDIChildDataForm& window = *GetActiveKV6MDIChild();
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("SelectGraphView")));
        QCoreApplication::processEvents();
        TKV6GraphTab& graph = window.Graph();
        const TGraphView view = GraphViewOf(window.DataSet());
        ASSERT_GT(view.Width, 300);
        ASSERT_GT(view.Height, 200);
        if (c.Click) {
            graph.GraphMousePress(*c.Click, Qt::LeftButton, {});
            graph.GraphMouseRelease(*c.Click, Qt::LeftButton, {});
        }

        const std::size_t before = window.DataSet().Comments.size();
        TDateTime shownInDialog = 0;
        QTimer::singleShot(0, [&shownInDialog] {
            auto* dialog = dynamic_cast<TfrmEditComment*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shownInDialog = dialog->DateTimePicker()->GetDateTime();
            dialog->TitleEdit()->setText(QStringLiteral("Door opened"));
            dialog->accept();
        });
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("AddComment")));
        QCoreApplication::processEvents();
        SaveGrab(c.Click ? "comment-added-at-click" : "comment-added-unpointed");

        const TKV6LoggerDataSet& d = window.DataSet();
        ASSERT_EQ(d.Comments.size(), before + 1);
        const TKV6CommentEntry& comment = d.Comments.back();
        if (c.Click) {
            EXPECT_NEAR(comment.LDSDateTimePosition, view.TimeAtX(c.Click->x()), 1e-9);
            EXPECT_NEAR(comment.ValuePosition, view.ValueAtY(c.Click->y()), 1e-9);
        }
        EXPECT_GE(comment.LDSDateTimePosition, view.LeftTime);
        EXPECT_LE(comment.LDSDateTimePosition, view.TimeAtRight());
        // A comment at a missing reading has no value; one that has a value has it in view.
        if (comment.ValueEnable) {
            EXPECT_GE(comment.ValuePosition, view.ValueAtBottom());
            EXPECT_LE(comment.ValuePosition, view.TopValue);
        } else {
            EXPECT_FALSE(c.Click.has_value());
        }
        // The dialog's date and time are the comment's, as the graph shows the trip's times.
        EXPECT_NEAR(shownInDialog, DataSetToDisplayTime(d, comment.LDSDateTimePosition), 1.0 / 86400);
        // Drawn as its label inside the graph, not as an arrow pointing off it.
        const QRect label(QPoint(comment.LabelLeft, comment.LabelTop),
                          QPoint(comment.LabelRight - 1, comment.LabelBottom - 1));
        EXPECT_EQ(label.height(), 32);
        EXPECT_TRUE(QRect(0, 0, view.Width, view.Height).contains(label))
            << label.x() << ',' << label.y() << ' ' << label.width() << 'x' << label.height();

        window.DiscardChild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace kvw
