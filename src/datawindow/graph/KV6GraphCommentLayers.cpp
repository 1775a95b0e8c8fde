/*
 * Keeps one graph layer for each comment and carries out the comment commands of the graph tab.
 * The fixed layers come first and the comment layers follow in list order, so comment i belongs at
 * layer GraphLayer::Count + i, and its Index field holds that number. SyncCommentLayers restores
 * this when list and layers have drifted apart; appending and deleting maintain it step by step.
 * commentsStale_ records that the comment layers need drawing again, until DrawGraphCommentLayers
 * has done so.
 */
#include "datawindow/graph/KV6GraphTab.h"

#include "datawindow/graph/GraphComments.h"
#include "datawindow/graph/GraphPainters.h"
#include "datawindow/graph/KV6CommentDialogs.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/WindowsUtilities.h"
#include "foundation/kwmessage.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "settings/ProgramSettings.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kvw {

namespace {

constexpr std::int32_t kDeleteCommentHelp = 907897;

bool IsComment(const TKV6LoggerDataSet& d, int index)
{
    return index >= 0 && index < static_cast<int>(d.Comments.size());
}

// Makes no range check: callers test the index with IsComment first, or use one they have just
// appended.
TKV6CommentEntry& Comment(TKV6LoggerDataSet& d, int index)
{
    return d.Comments[static_cast<std::size_t>(index)];
}

}  // namespace

void TKV6GraphTab::SyncCommentLayers()
{
    // Comments that came with a file, or went with cleared data, get their layers here.
    TKV6LoggerDataSet& d = window_.DataSet();
    const TGraphLayerStack& layers = image_->Layers();
    // The count alone is not enough, since a list replaced by another of the same length would
    // pass; each Index is compared as well.
    bool inStep = layers.LayerCount() == GraphLayer::Count + static_cast<int>(d.Comments.size());
    for (std::size_t i = 0; inStep && i < d.Comments.size(); ++i)
        inStep = d.Comments[i].Index == GraphLayer::Count + static_cast<int>(i);
    if (inStep)
        return;
    // Removes from the top down to the fixed layers, which keep their numbers.
    while (image_->Layers().LayerCount() > GraphLayer::Count)
        image_->Layers().DeleteLayer(image_->Layers().LayerCount() - 1);
    // Appending in list order is what gives comment i the layer GraphLayer::Count + i again.
    for (TKV6CommentEntry& entry : d.Comments)
        entry.Index = image_->Layers().AppendCommentLayer(CommentLayerAlpha(CurrentGraphSettings().CommentOpacity));
    commentsStale_ = true;
}

void TKV6GraphTab::DrawCommentLayer(int index)
{
    TKV6LoggerDataSet& d = window_.DataSet();
    if (!IsComment(d, index))
        return;
    TKV6CommentEntry& entry = Comment(d, index);
    TGraphLayer* layer = image_->Layers().Layer(entry.Index);
    if (!layer)
        return;
    const TGraphSettings settings = CurrentGraphSettings();
    const TGraphPaintContext context{d, View(), window_.GetChildDisplayedParameter(), settings, grid_};
    RunGraphPainter("DrawNewGraphCommentLayer", [&] { DrawNewGraphCommentLayer(*layer, context, entry); });
    image_->update();
}

void TKV6GraphTab::DrawGraphCommentLayers()
{
    for (int i = 0; i < static_cast<int>(window_.DataSet().Comments.size()); ++i)
        DrawCommentLayer(i);
    commentsStale_ = false;
}

// Adds a copy of the entry with a layer of its own and returns its index. Layers are synchronised
// before the push, as otherwise the new one could land at the wrong number. An Index carried in
// from the source entry is overwritten. Marking the data modified and calling CommentsChanged are
// left to the caller.
int TKV6GraphTab::AppendCommentEntry(const TKV6CommentEntry& entry)
{
    SyncCommentLayers();
    TKV6LoggerDataSet& d = window_.DataSet();
    d.Comments.push_back(entry);
    const int index = static_cast<int>(d.Comments.size()) - 1;
    Comment(d, index).Index = image_->Layers().AppendCommentLayer(CommentLayerAlpha(CurrentGraphSettings().CommentOpacity));
    DrawCommentLayer(index);
    return index;
}

// Takes away the layer but leaves the comment in the list with Index -1; DeleteCommentEntry then
// removes the comment itself.
void TKV6GraphTab::RemoveCommentLayer(int index)
{
    TKV6LoggerDataSet& d = window_.DataSet();
    if (!IsComment(d, index))
        return;
    const int layer = Comment(d, index).Index;
    const int count = image_->Layers().LayerCount();
    // Comment layers are the topmost ones: with 12 layers and 5 comments, numbers 7 to 11 are
    // accepted and others are left alone.
    if (layer < count - static_cast<int>(d.Comments.size()) || layer >= count)
        return;
    image_->Layers().DeleteLayer(layer);
    Comment(d, index).Index = -1;
    // The layers above have moved down by one, so the later comments must follow to keep pointing
    // at their own.
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < d.Comments.size(); ++i)
        --d.Comments[i].Index;
}

// Counting upwards works because each removal renumbers the rest: with layers 7, 8 and 9, layer 7
// is deleted three times. The comments remain, and the next SyncCommentLayers finds too few layers
// and builds them anew.
void TKV6GraphTab::RemoveAllCommentLayers()
{
    TKV6LoggerDataSet& d = window_.DataSet();
    for (int i = 0; i < static_cast<int>(d.Comments.size()); ++i)
        RemoveCommentLayer(i);
}

void TKV6GraphTab::DeleteCommentEntry(int index)
{
    TKV6LoggerDataSet& d = window_.DataSet();
    if (!IsComment(d, index))
        return;
    // The layer goes first, because RemoveCommentLayer needs the entry still in the list to find
    // its layer and renumber those after it.
    RemoveCommentLayer(index);
    d.DeleteComment(index);
    if (draggedComment_ == index)
        draggedComment_ = -1;
}

int TKV6GraphTab::DuplicateCommentEntry(int index)
{
    TKV6LoggerDataSet& d = window_.DataSet();
    if (!IsComment(d, index))
        return -1;
    return AppendCommentEntry(DuplicatedCommentEntry(Comment(d, index), View()));
}

// An installed hook takes the place of RefreshGraph, so whoever sets it must see to the refresh.
// The stale flag is set first so that either route finds it.
void TKV6GraphTab::CommentsChanged()
{
    commentsStale_ = true;
    if (hooks_.CommentsChanged)
        hooks_.CommentsChanged();
    else
        RefreshGraph();
}

// Flips the flag without any redraw; a caller that wants the change shown follows it with
// CommentsChanged.
void TKV6GraphTab::DoToggleCommentLocked(int index)
{
    TKV6LoggerDataSet& d = window_.DataSet();
    if (!IsComment(d, index))
        return;
    Comment(d, index).Locked = !Comment(d, index).Locked;
    d.SetModified();
}

// Centres only on the axes the comment is anchored to; the other axis keeps its present range.
void TKV6GraphTab::DoFindComment(int index)
{
    TKV6LoggerDataSet& d = window_.DataSet();
    if (!IsComment(d, index))
        return;
    const TKV6CommentEntry& entry = Comment(d, index);
    TGraphView view = View();
    if (entry.DateTimeEnable)
        view = CentreOnTime(view, entry.LDSDateTimePosition);
    if (entry.ValueEnable)
        view = CentreOnValue(view, entry.ValuePosition);
    SetView(view, true);
    CommentsChanged();
}

void TKV6GraphTab::DoDeleteComment(int index, bool withoutQuestion)
{
    TKV6LoggerDataSet& d = window_.DataSet();
    if (!IsComment(d, index))
        return;
    if (!withoutQuestion) {
        int answer = 0;
        ShowVerifyDialog(TranslateFormat(QStringLiteral("Delete comment \"%s\"?"), {Comment(d, index).Title}), answer,
                         kDeleteCommentHelp);
        if (answer != mrYes)
            return;
    }
    DeleteCommentEntry(index);
    CommentsChanged();
}

// Copies the comment as one line of comma text. The number is the zero-based index, one less than
// the grid of comments shows, and the value has three decimals, as in 21.500.
void TKV6GraphTab::DoCopyCommentValues(int index) const
{
    const TKV6LoggerDataSet& d = window_.DataSet();
    if (!IsComment(d, index))
        return;
    const TKV6CommentEntry& entry = d.Comments[static_cast<std::size_t>(index)];
    const TCommaTextStringList items({QString::number(index), DataSetShortDateLongTimeText(d, entry.LDSDateTimePosition),
                                      SafeFormat(QStringLiteral("%1.3f"), {ToDisplayTemperature(entry.ValuePosition)}),
                                      entry.Title, CommaTextToSpacedText(entry.Text)});
    QGuiApplication::clipboard()->setText(items.CommaText());
}

// Adds a comment at the last known pointer time and value. With openEditor the comment already
// exists while its dialog is open, so any result but OK has to undo it.
void TKV6GraphTab::QuickAddComment(bool openEditor)
{
    TKV6LoggerDataSet& d = window_.DataSet();
    if (!HasData())
        return;
    const QString editor = GlobalSettings().GraphDisplay.CommentEditor;
    // Saved before the entry is added, so that a cancelled comment does not leave the data set
    // marked as changed.
    const bool modifiedBefore = d.CommentsModified;
    const int index =
        AppendCommentEntry(NewCommentEntry(pointerTime_, pointerValue_, editor, GetLoggedOnUserName(), NowUTC()));
    if (openEditor) {
        if (DoEditCommentEntry(*this, index) != 1) {
            DeleteCommentEntry(index);
            d.CommentsModified = modifiedBefore;
            return;
        }
    } else {
        d.SetModified();
    }
    d.ShowGraphComments = true;
    CommentsChanged();
}

void TKV6GraphTab::DragComment(QPoint point)
{
    TKV6LoggerDataSet& d = window_.DataSet();
    if (!IsComment(d, draggedComment_))
        return;
    TKV6CommentEntry& entry = Comment(d, draggedComment_);
    if (entry.Locked) {
        SetPointerShape(GraphPointer::LockedComment);
        return;
    }
    // Measured from the press and not from the previous move, so no error builds up. A label at
    // (100, 50), pressed at (110, 60) and dragged to (130, 55), goes to (120, 45).
    const QPoint label = draggedLabel_ + (point - pressPoint_);
    const TGraphView view = View();
    entry.XPosition = label.x();
    entry.YPosition = label.y();
    // Time and value are derived from the new pixel position with the current view, so the comment
    // stays at its data point when the view changes later.
    entry.LDSDateTimePosition = view.TimeAtX(label.x());
    entry.ValuePosition = view.ValueAtY(label.y());
    // Only this comment's layer is drawn again, which keeps dragging quick with many comments.
    DrawCommentLayer(draggedComment_);
    SetPointerShape(GraphPointer::DragComment);
    RecordCommentEditor(entry, GetLoggedOnUserName(), NowUTC());
    d.SetModified();
}

}  // namespace kvw
