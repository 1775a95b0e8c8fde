#include "../DataWindowTestScope.h"
#include "GraphTrip.h"

#include "datawindow/KVWMainFormServices.h"
#include "datawindow/graph/GraphComments.h"
#include "datawindow/graph/GraphHints.h"
#include "datawindow/graph/KV6CommentDialogs.h"
#include "datawindow/graph/KV6EditCommentsDialog.h"
#include "datawindow/graph/KV6GraphCursorPanel.h"
#include "datafiles/KV6SaveDatafiles.h"
#include "foundation/Rounding.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "controls/ValueEntryFrames.h"
#include "datawindow/KV6OpenDataFiles.h"
#include "datawindow/KV6FileDialogs.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace kvw {
namespace {

// Records the status panels the graph fills.
class RecordingMainForm : public IKVMainFormServices {
public:
    // Registers itself as the main form for as long as it lives and puts null back at the end, so
    // no call can reach a destroyed object.
    RecordingMainForm() { SetMainFormServices(this); }
    ~RecordingMainForm() override { SetMainFormServices(nullptr); }
    // The registered pointer is this object's own address. A copy would take no part in the
    // registration, yet its destructor would clear it for the original.
    RecordingMainForm(const RecordingMainForm&) = delete;
    RecordingMainForm& operator=(const RecordingMainForm&) = delete;

    void UpdateGraphMouseCursorDateTimePanel(const QString& text) override { DateTime = text; }
    void UpdateGraphMouseCursorParameterAPanel(const QString& text) override { ValueA = text; }
    void UpdateGraphMouseCursorParameterBPanel(const QString& text) override { ValueB = text; }
    void UpdateGraphMouseCursorSamplePanel(const QString& text) override { Sample = text; }
    // Empties all four texts at once, so after a clear an empty text means that nothing has been
    // sent since.
    void ClearGraphMouseCursorInfo() override { DateTime = ValueA = ValueB = Sample = QString(); }
    // The calls from here on have nothing to record for these tests, so they do nothing or return
    // a fixed value.
    void UpdateCOMPortPanel() override {}
    void UpdateCommandStates() override {}
    std::uint8_t AlertFlashIntensity() const override { return 255; }
    QRect GetMDIClientRect() const override { return {}; }
    void ShowGotoSampleDialog() override {}

    QString DateTime, ValueA, ValueB, Sample;
};

// One day of ten-minute samples whose values climb from 2.05 to 9.25, so each sample has its own
// height as well as its own time.
class GraphPointerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        scope.Area.show();
        window = CreateKV6MDIChildDataForm();
        ASSERT_NE(window, nullptr);
        test::ShowTrip(*window, 145, 0, 1, {{1, 1, [](int s) { return 2.0 + 0.05 * s; }}});
    }
    TKV6GraphTab& Graph() { return window->Graph(); }
    QWidget* Image() { return &Graph().GraphImage(); }
    TGraphView View() { return GraphViewOf(window->DataSet()); }
    // Pixel position of a reading in the view as it is now. After a scroll or zoom it has to be
    // asked for again. The channel selects whose value gives the height, and that channel needs a
    // reading at the sample.
    QPoint PointOf(std::int32_t sample, int channel = 1)
    {
        const TKV6LoggerDataSet& d = window->DataSet();
        return {View().XAtTime(d.SampleTime(sample)), View().YAtValue(d.GetSampleValue(channel, sample))};
    }
    // Without buttons this is hovering; with the left button in the state it is one step of a
    // drag.
    void Move(QPoint at, Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(QEvent::MouseMove, at, Image()->mapToGlobal(at), Qt::NoButton, buttons, modifiers);
        QCoreApplication::sendEvent(Image(), &event);
    }
    // Passes through the halfway point, so the graph sees two moves before the release. A drag by
    // (40, 30) sends (20, 15) and then (40, 30), and the end position must not add the two up.
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(Image(), Qt::LeftButton, Qt::NoModifier, from);
        Move(from + (to - from) / 2, Qt::LeftButton);
        Move(to, Qt::LeftButton);
        QTest::mouseRelease(Image(), Qt::LeftButton, Qt::NoModifier, to);
    }

    // The recording main form is declared after the scopes and so is destroyed before them, taking
    // its registration back first.
    test::DataWindowTestScope scope;
    test::GraphSettingsScope settings;
    RecordingMainForm main;
    TKV6MDIChildDataForm* window = nullptr;
};

TEST_F(GraphPointerWindow, HoverShowsTheSampleInHintAndPanelsAndLeavingClearsThem)
{
    const TKV6LoggerDataSet& d = window->DataSet();
    ASSERT_GT(d.SamplesLogged, 10);
    // Half of 145 is sample 72, far from both edges, so the hint is about a sample and not about
    // an axis.
    const std::int32_t sample = d.SamplesLogged / 2;
    Move(PointOf(sample));
    EXPECT_EQ(Graph().GraphPointerSample(), sample);
    EXPECT_EQ(main.Sample, QStringLiteral("Sample %1").arg(sample));
    EXPECT_FALSE(main.DateTime.isEmpty());
    // The expected text comes from the same function for the same sample, so this checks that the
    // text reaches the panel, not how it is formatted.
    EXPECT_EQ(main.ValueA, GraphPointerPanels(d, window->GetChildDisplayedParameter(), sample).ValueA);
    const QString hint = Graph().GraphHint();
    EXPECT_TRUE(hint.contains(QStringLiteral("Sample = %1").arg(sample))) << hint.toStdString();
    // The channel's caption is the first line of the hint, and a carriage return ends it.
    EXPECT_TRUE(hint.startsWith(d.ChannelCaption(1) + QLatin1Char('\r'))) << hint.toStdString();
    // Near the left edge the axis is explained.
    Move(QPoint(3, 5));
    EXPECT_TRUE(Graph().GraphHint().contains(QStringLiteral("are shown on the vertical axis")));
    // Leaving is sent by hand, as no real pointer moves in the test. It must clear the panels, or
    // they would go on showing a sample the pointer has left.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(Image(), &leave);
    EXPECT_TRUE(main.Sample.isEmpty());
    EXPECT_TRUE(main.DateTime.isEmpty());
}

TEST_F(GraphPointerWindow, CommentsAreAddedDraggedLockedAndDeleted)
{
    TKV6LoggerDataSet& d = window->DataSet();
    // Starts from clean flags, so that CommentsModified can be set below by nothing but the new
    // comment.
    d.ClearModifiedFlags();
    GlobalSettings().GraphDisplay.CommentOpacity = 100;  // per cent: fully opaque
    const std::size_t before = d.Comments.size();
    // F2 puts the comment where the pointer is, so the graph has to see a move first. The check on
    // x = 300 depends on it.
    Move(QPoint(300, 200));
    QTest::keyClick(Image(), Qt::Key_F2);
    ASSERT_EQ(d.Comments.size(), before + 1);
    EXPECT_TRUE(d.ShowGraphComments);
    EXPECT_TRUE(d.CommentsModified);
    const int index = static_cast<int>(d.Comments.size()) - 1;
    const TKV6CommentEntry& added = d.Comments.back();
    EXPECT_NEAR(View().XAtTime(added.LDSDateTimePosition), 300, 1);
    // The entry's Index is its layer number. The fixed layers take the first GraphLayer::Count
    // numbers, so comment 0 gets Count, comment 1 gets Count + 1 and so on.
    EXPECT_EQ(added.Index, GraphLayer::Count + index);
    EXPECT_FALSE(Graph().GraphImage().Layers().Layer(added.Index)->IsEmpty());
    // An opacity of 100 per cent becomes the full alpha of 255.
    EXPECT_EQ(Graph().GraphImage().Layers().Layer(added.Index)->Alpha(), 255);

    // A click on its label selects it for dragging; the drag moves it.
    const QPoint onLabel(added.LabelLeft + 20, added.LabelTop + 10);
    QTest::mousePress(Image(), Qt::LeftButton, Qt::NoModifier, onLabel);
    EXPECT_EQ(Graph().PointerShape(), GraphPointer::DragComment);
    QTest::mouseRelease(Image(), Qt::LeftButton, Qt::NoModifier, onLabel);
    Drag(onLabel, onLabel + QPoint(40, 30));
    // The anchor moves by as much as the pointer, from (300, 200) to (340, 230). One pixel of
    // tolerance covers the conversion between pixels and time or value.
    EXPECT_NEAR(View().XAtTime(d.Comments[static_cast<std::size_t>(index)].LDSDateTimePosition), 340, 1);
    EXPECT_NEAR(View().YAtValue(d.Comments[static_cast<std::size_t>(index)].ValuePosition), 230, 1);

    // Locked, it stays where it is.
    Graph().DoToggleCommentLocked(index);
    // A copy and not a reference, so that it keeps the position from before the drag for the
    // comparison.
    const TKV6CommentEntry locked = d.Comments[static_cast<std::size_t>(index)];
    const QPoint onLocked(locked.LabelLeft + 20, locked.LabelTop + 10);
    Drag(onLocked, onLocked + QPoint(50, 50));
    EXPECT_EQ(d.Comments[static_cast<std::size_t>(index)].LDSDateTimePosition, locked.LDSDateTimePosition);
    // The pointer shape tells the user that the comment was hit but is locked; it is checked while
    // the button is still down.
    QTest::mousePress(Image(), Qt::LeftButton, Qt::NoModifier, onLocked);
    EXPECT_EQ(Graph().PointerShape(), GraphPointer::LockedComment);
    QTest::mouseRelease(Image(), Qt::LeftButton, Qt::NoModifier, onLocked);
    // It can still be edited: a double click opens its dialog.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<TfrmEditComment*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->TitleEdit()->setText(QStringLiteral("Checked"));
        dialog->accept();
    });
    QTest::mouseDClick(Image(), Qt::LeftButton, Qt::NoModifier, onLocked);
    EXPECT_EQ(d.Comments[static_cast<std::size_t>(index)].Title, QStringLiteral("Checked"));
    // The dialog keeps the time to the second.
    EXPECT_NEAR(d.Comments[static_cast<std::size_t>(index)].LDSDateTimePosition, locked.LDSDateTimePosition, 1.0 / 86400);

    // Three comments; deleting the middle one keeps the third one's layer index in step.
    Graph().DuplicateCommentEntry(index);
    Graph().DuplicateCommentEntry(index + 1);
    ASSERT_EQ(d.Comments.size(), before + 3);
    const int thirdLayer = d.Comments.back().Index;
    Graph().DoDeleteComment(index + 1, true);  // as with Ctrl held: no question
    EXPECT_EQ(d.Comments.back().Index, thirdLayer - 1);
    // Layers and comments must match in number, or an entry's Index would point at another
    // comment's layer or at none.
    EXPECT_EQ(Graph().GraphImage().Layers().LayerCount(), GraphLayer::Count + static_cast<int>(d.Comments.size()));
    test::SaveGraphArtefact(*window, QStringLiteral("comments"));
    // Cleared data takes the comments' layers with it.
    window->ClearChildDataSet();
    window->RefreshChildViews();
    EXPECT_EQ(Graph().GraphImage().Layers().LayerCount(), GraphLayer::Count);
}

TEST_F(GraphPointerWindow, HiddenCommentsCannotBeHitDraggedOrOpened)
{
    TKV6LoggerDataSet& d = window->DataSet();
    Move(QPoint(300, 200));
    QTest::keyClick(Image(), Qt::Key_F2);
    ASSERT_TRUE(d.ShowGraphComments);
    // Copied while the comment is still shown, because its label position tells where to click
    // once it is hidden.
    const TKV6CommentEntry added = d.Comments.back();
    const QPoint onLabel(added.LabelLeft + 20, added.LabelTop + 10);
    // The window's Comments button hides them.
    auto* button = window->findChild<QToolButton*>(QStringLiteral("DatasetInfoCommentsButton"));
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_FALSE(d.ShowGraphComments);
    // Hiding empties the comment's layer but does not remove it, so the layer numbers of the
    // comments stay valid.
    EXPECT_TRUE(Graph().GraphImage().Layers().Layer(added.Index)->IsEmpty());
    bool opened = false;
    // No dialog is expected. Should one open, closing it here keeps the test from waiting for
    // ever.
    QTimer::singleShot(0, [&opened] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            opened = true;
            dialog->close();
        }
    });
    QTest::mouseDClick(Image(), Qt::LeftButton, Qt::NoModifier, onLabel);
    // Without a dialog no event loop has run yet, so the timer is still waiting. It must fire
    // here, while the variable it refers to exists.
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    // The drag starts where the label was drawn. The exact comparisons below hold because a hidden
    // comment's position is not written at all.
    Drag(onLabel, onLabel + QPoint(40, 30));
    EXPECT_EQ(d.Comments.back().LDSDateTimePosition, added.LDSDateTimePosition);
    EXPECT_EQ(d.Comments.back().ValuePosition, added.ValuePosition);
}

TEST_F(GraphPointerWindow, CommentsSurviveSaveAsAndReopenAndAnEditCountsAsUnsaved)
{
    TKV6LoggerDataSet& d = window->DataSet();
    // The press sets the place where the next comment goes.
    QTest::mousePress(Image(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 150));
    QTest::mouseRelease(Image(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 150));
    // The add dialog: a title typed, then OK.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<TfrmEditComment*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->TitleEdit()->setText(QStringLiteral("Door opened"));
        dialog->accept();
    });
    // Returns once the dialog is closed, so the new entry is complete on the next line.
    ASSERT_EQ(DoAddNewCommentEntry(Graph()), CommentDialogResult::OK);
    EXPECT_EQ(d.Comments.back().Title, QStringLiteral("Door opened"));
    EXPECT_TRUE(d.CommentsModified);

    // Save As, its file dialog answered with a new file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("with-comment.kvx"));
    // Stands in for the file dialog: it fills in the chosen path and returns true for accepted.
    // The path is captured by reference and has to outlive the save.
    SetFileChooser([&path](const TFileDialogRequest&, QStringList& chosen) {
        chosen = {path};
        return true;
    });
    // Both results start as failures, so an OK below must have been written by the save itself.
    int dialogResult = SaveDialogResult::Cancel;
    TKV6InterfaceResult result = KV6Result::Exception;
    SaveKV6DatafileAs(*window, dialogResult, result);
    ASSERT_EQ(result, KV6Result::OK);
    // After Save As the window belongs to the new file, and its comments count as saved.
    EXPECT_EQ(d.DataFileID, path);
    EXPECT_FALSE(d.CommentsModified);
    TKV6MDIChildDataForm* reopened = LoadKelvanorixLocalDataFileIntoNewChild(path);
    ASSERT_NE(reopened, nullptr);
    ASSERT_FALSE(reopened->DataSet().Comments.empty());
    const TKV6CommentEntry& read = reopened->DataSet().Comments.back();
    EXPECT_EQ(read.Title, QStringLiteral("Door opened"));
    // Time and height must come back from the file as the same doubles, not as rounded text.
    EXPECT_DOUBLE_EQ(read.LDSDateTimePosition, d.Comments.back().LDSDateTimePosition);
    EXPECT_DOUBLE_EQ(read.ValuePosition, d.Comments.back().ValuePosition);
    EXPECT_FALSE(reopened->DataSet().CommentsModified);

    // Cancel of a new comment leaves nothing behind, not even a changed flag.
    reopened->SetChildActiveTab(ChildTab::Graph);
    const std::size_t count = reopened->DataSet().Comments.size();
    // Closing the dialog counts as Cancel, so the entry prepared for it must not stay in the list.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(DoAddNewCommentEntry(reopened->Graph()), CommentDialogResult::Cancel);
    EXPECT_EQ(reopened->DataSet().Comments.size(), count);
    EXPECT_FALSE(reopened->DataSet().CommentsModified);
    // An edit marks the file as changed: closing the window asks whether to save the comments.
    QTimer::singleShot(0, [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->accept(); });
    EXPECT_EQ(DoEditCommentEntry(reopened->Graph(), static_cast<int>(count) - 1), CommentDialogResult::OK);
    EXPECT_TRUE(reopened->DataSet().CommentsModified);
    // Earlier questions are removed, so the single request counted below can only come from
    // closing the window.
    scope.Presenter.Requests.clear();
    // No means closing without saving. The close must still go through, which is why it returns
    // true.
    scope.Presenter.Answers = {{mrNo}};
    EXPECT_TRUE(reopened->close());
    ASSERT_EQ(scope.Presenter.Requests.size(), 1U);
    EXPECT_TRUE(scope.Presenter.Requests[0].Text.startsWith(QStringLiteral("Comments in the file:")))
        << scope.Presenter.Requests[0].Text.toStdString();
}

TEST_F(GraphPointerWindow, AddAndEditCommentsCommandsWorkOnTheActiveGraph)
{
    TKV6LoggerDataSet& d = window->DataSet();
    // The commands take no window and act on the active one, so the fixture's window has to be it.
    ASSERT_EQ(GetActiveKV6MDIChild(), window);
    const std::size_t count = d.Comments.size();
    // Away from the graph both are refused, with no dialog.
    window->SetChildActiveTab(ChildTab::Summary);
    // No timer is queued to answer a dialog, so one opened here would block the test. Each refusal
    // posts one panel message instead, which makes two.
    DoAddCommentToActiveChild();
    DoEditCommentsOfActiveChild();
    EXPECT_EQ(d.Comments.size(), count);
    EXPECT_EQ(scope.Presenter.PanelMessages.size(), 2);
    EXPECT_TRUE(scope.Presenter.PanelMessages.back().contains(QStringLiteral("Select the graph tab")));

    // On the graph: a comment where the graph was last pressed, then the list shows it.
    window->SetChildActiveTab(ChildTab::Graph);
    QTest::mousePress(Image(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 150));
    QTest::mouseRelease(Image(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 150));
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<TfrmEditComment*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->TitleEdit()->setText(QStringLiteral("Pallet moved"));
        dialog->accept();
    });
    DoAddCommentToActiveChild();
    ASSERT_EQ(d.Comments.size(), count + 1);
    EXPECT_NEAR(View().XAtTime(d.Comments.back().LDSDateTimePosition), 250, 1);
    EXPECT_TRUE(d.ShowGraphComments);
    QString listed;
    QTimer::singleShot(0, [&listed] {
        auto* list = dynamic_cast<TfrmEditComments*>(QApplication::activeModalWidget());
        ASSERT_NE(list, nullptr);
        // Column 3 holds the title, and the newest comment stands in the last row. The text is
        // copied out before the dialog goes away.
        listed = list->Grid()->item(list->Grid()->rowCount() - 1, 3)->text();
        list->reject();
    });
    DoEditCommentsOfActiveChild();
    EXPECT_EQ(listed, QStringLiteral("Pallet moved"));
}

// OK writes the dialog back; an anchor the user did not touch stays exactly where it was, also
// before day 1 of a relative time base, which the date picker cannot hold.
TEST_F(GraphPointerWindow, EditingACommentMovesItsAnchorOnlyWhereTheUserSetsIt)
{
    TKV6LoggerDataSet& d = window->DataSet();
    d.TimeZoneOffsetSamplesRead = -1.0;  // a relative time base: "Day 1" from 0
    d.LDSDateOfFirstSample = 0;
    // 144 gaps of ten minutes put the last sample at exactly 1.0, one day after the first.
    d.LDSDateOfLastSample = (d.SamplesLogged - 1) * test::kTenMinutes;
    // The times were changed behind the window's back, so its view has to be set up again before
    // the graph is used.
    window->SetUpChildViewAfterLoad();
    constexpr TDateTime anchor = 0.4123456789;  // Day 1, 09:53:46 and a fraction of a millisecond
    constexpr double value = 3.14159265;
    // Each case pairs one user action with the time and value that must be stored afterwards. Its
    // name appears in the failure message.
    const struct
    {
        const char* what;
        std::function<void(TfrmEditComment&)> edit;
        TDateTime time;
        double value;
    } cases[] = {
        {"nothing", [](TfrmEditComment&) {}, anchor, value},
        {"the title", [](TfrmEditComment& e) { e.TitleEdit()->setText(QStringLiteral("Seen")); }, anchor, value},
        {"the time", [](TfrmEditComment& e) { e.DateTimePicker()->TimeEdit()->setTime(QTime(10, 0)); }, 10.0 / 24,
         value},
        {"the date", [](TfrmEditComment& e) { e.DateTimePicker()->DateEdit()->setDate(DateOf(3)); }, 3 + Frac(anchor),
         value},
        {"the value", [](TfrmEditComment& e) { e.ValueEntry()->SetCelsiusValue(5.5F); }, anchor, 5.5},
        {"the value, applied, then back to what was shown",
         [](TfrmEditComment& e) {
             // The entry shows 3.14 for the stored 3.14159265. After Apply has stored 5.5, going
             // back to 3.14 is a real change, so the rounded number is written and the original
             // digits do not return.
             const float shown = e.ValueEntry()->GetCelsiusValue();
             e.ValueEntry()->SetCelsiusValue(5.5F);
             e.Apply();
             e.ValueEntry()->SetCelsiusValue(shown);
         },
         anchor, double(3.14F)},
    };
    // Each case works on a comment of its own, so one edit cannot affect the next.
    for (const auto& c : cases) {
        TKV6CommentEntry entry = NewCommentEntry(anchor, value, QStringLiteral("A"), QStringLiteral("A"), NowUTC());
        const int index = Graph().AppendCommentEntry(std::move(entry));
        // The case is held by reference, which works because the dialog runs and closes within the
        // same round of the loop.
        QTimer::singleShot(0, [&c] {
            auto* dialog = dynamic_cast<TfrmEditComment*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            c.edit(*dialog);
            dialog->accept();
        });
        ASSERT_EQ(DoEditCommentEntry(Graph(), index), CommentDialogResult::OK) << c.what;
        const TKV6CommentEntry& edited = d.Comments[static_cast<std::size_t>(index)];
        // A dialog that wrote back an untouched time in whole seconds would store 09:53:46 and be
        // about two thirds of a second off, far outside this comparison.
        EXPECT_DOUBLE_EQ(edited.LDSDateTimePosition, c.time) << c.what;
        EXPECT_DOUBLE_EQ(edited.ValuePosition, c.value) << c.what;
    }
}

TEST_F(GraphPointerWindow, CommentListDeletesFromTheLastSelectedRowAskingForEach)
{
    TKV6LoggerDataSet& d = window->DataSet();
    for (const char* title : {"one", "two", "three", "four"}) {
        TKV6CommentEntry entry = NewCommentEntry(d.SampleTime(10), 4, QStringLiteral("ann"), QStringLiteral("ann"), 45000);
        entry.Title = QString::fromLatin1(title);
        Graph().AppendCommentEntry(entry);
    }
    TfrmEditComments list(Graph());
    ASSERT_EQ(list.Grid()->rowCount(), 4);
    EXPECT_EQ(list.Grid()->item(2, 3)->text(), QStringLiteral("three"));
    // Select adds to the selection rather than replacing it. Rows count from 0, so these are
    // "two", "three" and "four".
    for (int row : {1, 2, 3})
        list.Grid()->selectionModel()->select(list.Grid()->model()->index(row, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Asked from the last: "four" kept (No), then All takes "three" and "two" without asking.
    scope.Presenter.Answers = {{mrNo}, {mrAll}};
    // Going from the last row up keeps the numbers of the rows still to be handled valid, since a
    // deletion shifts just the rows below it.
    list.DeleteSelected(false);
    // Three rows but two questions, because All answers for the rest.
    ASSERT_EQ(scope.Presenter.Requests.size(), 2U);
    EXPECT_TRUE(scope.Presenter.Requests[0].Text.contains(QStringLiteral("\"four\"")));
    std::vector<QString> left;
    for (const TKV6CommentEntry& e : d.Comments)
        left.push_back(e.Title);
    EXPECT_EQ(left, (std::vector<QString>{QStringLiteral("one"), QStringLiteral("four")}));
    // "four" began as comment 3. With two comments before it gone it is comment 1, and its layer
    // number has to follow.
    EXPECT_EQ(d.Comments.back().Index, GraphLayer::Count + 1);
    EXPECT_EQ(list.Grid()->rowCount(), 2);
}

// Start and end around missing samples only: the pointer at the level 0 finds no mean of them, nor
// at absolute zero their MKT.
TEST_F(GraphPointerWindow, ARangeOfMissingSamplesHintsNoMeanOrMKT)
{
    // Both statistics are switched on, so their absence from the hint cannot be due to the
    // settings.
    GlobalSettings().View.ShowMean = true;
    GlobalSettings().StatisticsDisplay.ShowMKTStatistics = true;
    test::ShowTrip(*window, 145, 0, 1,
                   {{1, 1, [](int s) { return s >= 50 && s <= 60 ? kMissingSampleValue : 20.0; }}});
    // All eleven samples from 50 to 60 are missing, so the range holds no reading to average.
    window->SetChildStartAndEndSamples(50, 60);
    // Brings the level 0 into the view. A mean of nothing taken as 0 would be drawn there, right
    // under the pointer.
    window->SetChildGraphValueAtTop(10);
    window->RefreshChildViews();
    Move(QPoint(View().XAtTime(window->DataSet().SampleTime(55)), View().YAtValue(0)));
    EXPECT_EQ(Graph().GraphPointerSample(), 55);
    EXPECT_FALSE(Graph().GraphHint().contains(QStringLiteral("Mean"))) << Graph().GraphHint().toStdString();
    // Puts absolute zero 3.15 below the top edge, where an MKT computed from no readings would
    // lie.
    window->SetChildGraphValueAtTop(-270);
    window->RefreshChildViews();
    Move(QPoint(View().XAtTime(window->DataSet().SampleTime(55)), View().YAtValue(-273.15)));
    EXPECT_FALSE(Graph().GraphHint().contains(QStringLiteral("Mean"))) << Graph().GraphHint().toStdString();
}

// A comment whose height no graph could show is found at the channel's first reading, not at a
// missing first sample.
TEST_F(GraphPointerWindow, FindingACommentOfNoPlausibleHeightCentresOnTheFirstReading)
{
    test::ShowTrip(*window, 145, 0, 1,
                   {{1, 1, [](int s) { return s <= 2 ? kMissingSampleValue : 2.0 + 0.05 * s; }}});
    TKV6CommentEntry entry = NewCommentEntry(window->DataSet().SampleTime(10), 4, QStringLiteral("far"),
                                             QStringLiteral("far"), 45000);
    // A height far beyond what a graph can show, so it cannot serve as the centre.
    entry.ValuePosition = 1e13;
    Graph().AppendCommentEntry(entry);
    TfrmEditComments list(Graph());
    // FindOnGraph works on the current row, so one has to be chosen first.
    list.Grid()->setCurrentCell(0, 0);
    list.FindOnGraph();
    // The first reading is 2.0 + 0.05 * 3 = 2.15. Using the comment's own sample 10 would give
    // 2.5.
    EXPECT_NEAR(View().ValueAtCentre(), 2.0 + 0.05 * 3, 1e-9);
}

// Chooses an item of the comment popup opened by a right click at a point; returns the items offered.
QStringList ChooseFromCommentPopup(QWidget* image, QPoint at, const QString& item)
{
    QStringList offered;
    QTimer::singleShot(0, [&offered, &item] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            offered << action->text();
            if (action->text() == item)
                chosen = action;
        }
        // Closed before the item is triggered, so a question the action asks does not come up on
        // top of an open menu.
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, image->mapToGlobal(at));
    QCoreApplication::sendEvent(image, &event);
    return offered;
}

TEST_F(GraphPointerWindow, CommentPopupLocksDuplicatesCopiesAndDeletesTheCommentUnderThePointer)
{
    TKV6LoggerDataSet& d = window->DataSet();
    TKV6CommentEntry entry = NewCommentEntry(d.SampleTime(40), 4.5, QStringLiteral("ann"), QStringLiteral("ann"), 45000);
    entry.Title = QStringLiteral("Door");
    entry.Text = QStringLiteral("opened\nfor loading");
    const int index = Graph().AppendCommentEntry(entry);
    d.ShowGraphComments = true;
    // Cleared after the comment was appended, so the flag checked below must come from locking it.
    d.ClearModifiedFlags();
    // The label's position is read from the entry as drawn, so the graph has to be refreshed
    // before the point is worked out.
    window->RefreshChildViews();
    const TKV6CommentEntry& drawn = d.Comments[static_cast<std::size_t>(index)];
    const QPoint on(drawn.LabelLeft + 10, drawn.LabelTop + 10);

    const QStringList offered = ChooseFromCommentPopup(Image(), on, QStringLiteral("&Locked"));
    // The whole list is compared, including its order and the access keys, so a new or renamed
    // item has to be entered here.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("&Locked"), QStringLiteral("&Edit comment"),
                                    QStringLiteral("&Find Comment"), QStringLiteral("&Duplicate comment"),
                                    QStringLiteral("Delete comment"), QStringLiteral("Copy &values")}));
    EXPECT_TRUE(d.Comments[static_cast<std::size_t>(index)].Locked);
    EXPECT_TRUE(d.CommentsModified);

    ChooseFromCommentPopup(Image(), on, QStringLiteral("Copy &values"));
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("%1,").arg(index))) << copied.toStdString();
    // The value has three decimals, and the line break in the text becomes a space so that the
    // comment stays on one line. That text is quoted, while the title is not.
    EXPECT_TRUE(copied.contains(QStringLiteral(",4.500,Door,\"opened for loading\""))) << copied.toStdString();

    // The copy lies 8 pixels later and lower, on top of the original.
    ChooseFromCommentPopup(Image(), on, QStringLiteral("&Duplicate comment"));
    ASSERT_EQ(d.Comments.size(), static_cast<std::size_t>(index) + 2);
    // Both references are taken after the duplicate was made, as adding an entry can move the list
    // in memory.
    const TKV6CommentEntry& original = d.Comments[static_cast<std::size_t>(index)];
    const TKV6CommentEntry& copy = d.Comments.back();
    EXPECT_EQ(copy.Title, original.Title);
    // Pixels become time and value through the current scale. Lower on the screen means a smaller
    // value, hence the minus below.
    EXPECT_NEAR(copy.LDSDateTimePosition, original.LDSDateTimePosition + 8 / View().PixelsPerDay, 1e-9);
    EXPECT_NEAR(copy.ValuePosition, original.ValuePosition - 8 / View().PixelsPerValue, 1e-9);

    // Deleting the copy under the pointer asks first; No keeps it, Yes takes it away.
    scope.Presenter.Answers = {{mrNo}, {mrYes}};
    // The point lies 10 pixels inside the original's label and so 2 pixels inside the copy's,
    // which is the one on top.
    ChooseFromCommentPopup(Image(), on, QStringLiteral("Delete comment"));
    EXPECT_EQ(d.Comments.size(), static_cast<std::size_t>(index) + 2);
    ChooseFromCommentPopup(Image(), on, QStringLiteral("Delete comment"));
    EXPECT_EQ(d.Comments.size(), static_cast<std::size_t>(index) + 1);
    // The remaining comment has the time of the original, which proves that the copy was deleted.
    EXPECT_DOUBLE_EQ(d.Comments.back().LDSDateTimePosition, entry.LDSDateTimePosition);
    ASSERT_EQ(scope.Presenter.Requests.size(), 2U);
    EXPECT_EQ(scope.Presenter.Requests[0].Text, QStringLiteral("Delete comment \"Door\"?"));
}

TEST(GraphCommentListEmpty, ShowsNone)
{
    test::DataWindowTestScope scope;
    TKV6MDIChildDataForm window;
    TfrmEditComments list(window.Graph());
    // An empty list still has one row, which reads "none", so the row count does not give the
    // number of comments in this case.
    ASSERT_EQ(list.Grid()->rowCount(), 1);
    EXPECT_EQ(list.Grid()->item(0, 1)->text(), QStringLiteral("none"));
}

TEST_F(GraphPointerWindow, CursorPanelsFollowTheCursor)
{
    const TKV6LoggerDataSet& d = window->DataSet();
    window->SetChildCursorSample(3);
    // Refers to the panel's own texts, so later cursor moves show up in it without asking again.
    const TGraphCursorPanelTexts& texts = Graph().CursorPanel().Texts();
    EXPECT_EQ(texts.DateTime, DataSetShortDateLongTimeZoneText(d, d.SampleTime(3)));
    EXPECT_TRUE(texts.First.startsWith(QLatin1Char(' ')));
    EXPECT_TRUE(texts.Hint.contains(QStringLiteral("Current sample number:  3")));
    // The value shows in its limit colour.
    const auto labels = Graph().CursorPanel().findChildren<QLabel*>();
    // The label is found by the text it shows, and the assertion must come before it is used.
    const auto first = std::find_if(labels.begin(), labels.end(),
                                    [&texts](const QLabel* label) { return label->text() == texts.First; });
    ASSERT_NE(first, labels.end());
    EXPECT_EQ((*first)->palette().color(QPalette::WindowText), texts.FirstColour);
    // Within a paint batch the panels wait for its end.
    {
        // Ends with the block, and its end brings the panels up to date: inside they still show
        // sample 3, after the brace sample 5.
        const TKV6GraphTab::TPaintBatch batch(Graph());
        window->SetChildCursorSample(5);
        EXPECT_TRUE(texts.Hint.contains(QStringLiteral("Current sample number:  3")));
    }
    EXPECT_TRUE(texts.Hint.contains(QStringLiteral("Current sample number:  5")));
}

// A missing reading shows as no number under the pointer and at the cursor, and takes no limit
// colour, whichever channel misses it.
TEST_F(GraphPointerWindow, MissingReadingsShowNoNumberUnderThePointerOrAtTheCursor)
{
    // The channels miss different samples, channel 1 at 60 and channel 2 at 50, so at each of the
    // two the other channel still has a reading to show.
    test::ShowTrip(*window, 145, 0, 3,
                   {{1, 1, [](int s) { return s == 60 ? kMissingSampleValue : 2.0 + 0.05 * s; }},
                    {2, 2, [](int s) { return s == 50 ? kMissingSampleValue : 60.0; }, 90, 10}});
    ASSERT_EQ(window->GetChildDisplayedParameter(), 3);
    const TGraphCursorPanelTexts& texts = Graph().CursorPanel().Texts();
    // Searches anew on each call, as the labels' texts change with the cursor, and gives null when
    // no label shows the text.
    const auto label = [this](const QString& text) {
        const auto labels = Graph().CursorPanel().findChildren<QLabel*>();
        const auto it = std::find_if(labels.begin(), labels.end(),
                                     [&text](const QLabel* l) { return l->text() == text; });
        return it == labels.end() ? nullptr : *it;
    };

    // The point uses channel 1, which reads 4.5 at sample 50. The missing channel 2 would give no
    // usable height.
    Move(PointOf(50));
    EXPECT_EQ(Graph().GraphPointerSample(), 50);
    // The unit stays and just the number is left out.
    EXPECT_EQ(main.ValueB, QStringLiteral(" %RH"));
    window->SetChildCursorSample(50);
    EXPECT_EQ(texts.Second, QStringLiteral("  %RH "));
    // An invalid colour stands for no limit colour, and the label is then painted black.
    EXPECT_FALSE(texts.SecondColour.isValid());
    EXPECT_TRUE(texts.FirstColour.isValid());
    EXPECT_FALSE(texts.Hint.contains(QStringLiteral("123456"))) << texts.Hint.toStdString();
    ASSERT_NE(label(texts.Second), nullptr);
    EXPECT_EQ(label(texts.Second)->palette().color(QPalette::WindowText), QColor(Qt::black));

    // The same with the channels swapped: now the first one has no reading and the second keeps
    // its colour.
    window->SetChildCursorSample(60);
    EXPECT_FALSE(texts.FirstColour.isValid());
    EXPECT_TRUE(texts.SecondColour.isValid());
    ASSERT_NE(label(texts.First), nullptr);
    EXPECT_EQ(label(texts.First)->palette().color(QPalette::WindowText), QColor(Qt::black));
}

}  // namespace
}  // namespace kvw
