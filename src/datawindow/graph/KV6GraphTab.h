#pragma once

// The Graph tab of a data window: the layered graph image with its two scroll bars, and what acts
// on the graph's view: PaintChildGraph with its layer caches, the scroll bars' mapping, the graph
// keys, the wheel and the mouse. The view itself lives in the data set; this tab reads and writes it.

#include "datawindow/graph/GraphGrid.h"
#include "datawindow/graph/GraphNavigation.h"
#include "datawindow/graph/GraphPaintContext.h"
#include "datawindow/graph/GraphTraceDecimation.h"
#include "datawindow/graph/KV6GraphImage.h"

#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollBar;

namespace kvw {

class IDataWindowView;
class TKV6GraphCursorPanel;
struct TKV6CommentEntry;

// What the graph asks of its data window beyond its data set; each has a working default.
struct TGraphWindowHooks {
    // The data window's guard for graph commands; refuses with its own message.
    std::function<bool()> RequireGraphTabOK;
    std::function<void()> GoToFirstSample;  // Home
    std::function<void()> GoToLastSample;   // End
    std::function<void()> CursorChanged;    // after every cursor move
    // The comments changed: the window's views and its Comments button follow.
    std::function<void()> CommentsChanged;
    // Opens the help topic of a context number (the comment dialogs' Help buttons).
    std::function<void(int context)> ShowHelp;
    // The surface changed size: a view Zoom All set and the user kept is fitted to the new size.
    std::function<void()> SizeChanged;
    // The channel the cursor was last sent to (a Go to command); 0 or a channel not shown: the
    // first channel shown.
    std::function<int()> CursorChannel;
};

// A point of the graph in data terms: a data-set time and a value on the internal scale, or no
// value where the reading pointed at is missing.
struct TGraphAnchor {
    TDateTime Time = 0;
    std::optional<double> Value = 0.0;
};

// Time spent in the last PaintChildGraph, by layer group.
struct TGraphPaintTimings {
    std::chrono::nanoseconds Grid{}, Labels{}, Traces{}, Overlays{}, Annotations{}, Total{};
};

// Pointer shapes of the graph (0 the tab's cross).
namespace GraphPointer {
inline constexpr int Default = 0;
inline constexpr int ZoomArea = 1;
inline constexpr int WheelZoom = 2;
inline constexpr int Pan = 3;
inline constexpr int DragComment = 4;
inline constexpr int LockedComment = 5;
}  // namespace GraphPointer

class TKV6GraphTab : public QWidget, private IGraphInput {
public:
    explicit TKV6GraphTab(IDataWindowView& window, QWidget* parent = nullptr);
    ~TKV6GraphTab() override;

    void SetHooks(TGraphWindowHooks hooks);
    const TGraphWindowHooks& Hooks() const { return hooks_; }
    IDataWindowView& Window() const { return window_; }
    TKV6GraphImage& GraphImage() { return *image_; }
    // The tab's header: the cursor panel at its left; the window may add its own controls.
    QHBoxLayout& Header() { return *header_; }
    TKV6GraphCursorPanel& CursorPanel() { return *cursorPanel_; }
    QScrollBar& XScrollbar() { return *xBar_; }
    QScrollBar& YScrollbar() { return *yBar_; }

    // Redraws the layers whose inputs changed and schedules a paint. A graph nobody can see (its
    // window not shown yet, or its tab behind another) is drawn when it is next shown.
    void PaintChildGraph();
    // The data, markers or options changed: every layer is redrawn and the scroll bars follow.
    void RefreshGraph();
    // Brings a graph that waited to be seen up to date.
    void RefreshPendingGraph();
    // While one lives, the graph's paints and its cursor panels' updates wait and run once at its
    // end: a run of view changes (a load setting the parameter, zoom, cursor and markers) costs one
    // drawing and one update.
    class TPaintBatch {
    public:
        explicit TPaintBatch(TKV6GraphTab& graph) : graph_(graph) { ++graph_.paintsHeld_; }
        ~TPaintBatch()
        {
            if (--graph_.paintsHeld_ == 0)
                graph_.RefreshPendingGraph();
        }
        TPaintBatch(const TPaintBatch&) = delete;
        TPaintBatch& operator=(const TPaintBatch&) = delete;

    private:
        TKV6GraphTab& graph_;
    };
    // Takes the image's size into the data set; on a change the scroll bars follow, the statistics
    // (whose graph range depends on the size) are recalculated and the graph repainted.
    void KeepGraphSize();
    // Only stores the size (before a zoom that needs it).
    void SyncGraphSize();

    void AdjustGraphXScrollbarPosition();
    void AdjustGraphYScrollbarPosition();
    void DoGraphPaintboxXScrollbarChange(int position);
    void DoGraphPaintboxYScrollbarChange(int position);

    // The cursor routines: the cursor layer alone is redrawn.
    void SetChildCursorSample(std::int32_t sample);
    // Scrolls the cursor into view; true when the view moved (and was repainted).
    bool EnsureChildCursorVisible();

    // The header's cursor panel follows the cursor sample.
    void UpdateGraphCursorPanels();

    // Comments: each has a layer above all fixed layers, in list order; layer indexes stay in step
    // with the list as comments come and go.
    int AppendCommentEntry(const TKV6CommentEntry& entry);
    void RemoveCommentLayer(int index);
    void RemoveAllCommentLayers();
    // Removes the layer and the entry; the data set's comments count as modified.
    void DeleteCommentEntry(int index);
    int DuplicateCommentEntry(int index);
    void DrawGraphCommentLayers();
    // Commands on one comment (the comment pop-up menu); nothing for an index that is no comment.
    void DoToggleCommentLocked(int index);
    void DoFindComment(int index);
    void DoDeleteComment(int index, bool withoutQuestion);
    void DoCopyCommentValues(int index) const;
    // F2: a comment at the pointer; with the editor, a cancel takes it away again.
    void QuickAddComment(bool openEditor);
    void CommentsChanged();

    const TGraphGrid& Grid() const { return grid_; }
    const TGraphPaintTimings& LastPaintTimings() const { return timings_; }
    std::int32_t GraphPointerSample() const { return pointerSample_; }
    TDateTime GraphPointerTime() const { return pointerTime_; }
    double GraphPointerValue() const { return pointerValue_; }
    // Where a comment added from a command is anchored: under the last press on the graph while the
    // cursor stays where that press put it; once the cursor has moved by other means (a Go to, a
    // key), at the cursor sample's time and reading when the cursor is in view; otherwise where
    // the user can see it, the view's middle. A cursor sample without a reading is anchored
    // halfway up the view.
    TGraphAnchor NewCommentAnchor() const;
    int CommentUnderPointer() const { return commentUnderPointer_; }
    QString GraphHint() const { return hint_; }
    int PointerShape() const { return pointerShape_; }
    bool ZoomRectangleActive() const { return zoomRectangle_.has_value(); }

    // IGraphInput, public so that tests can drive the handlers with logical points.
    void GraphMousePress(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    void GraphMouseMove(QPoint point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    void GraphMouseRelease(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    void GraphMouseDoubleClick(QPoint point) override;
    void GraphMouseLeave() override;
    bool GraphKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    void GraphMouseWheel(int delta, QPoint point, Qt::KeyboardModifiers modifiers) override;
    void GraphImageResized() override;
    bool GraphContextMenu(QPoint point, QPoint globalPoint) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What the chart's layers are drawn from; each group of layers keys on its part of it, so a
    // horizontal scroll leaves the value axis alone and the legend only follows size and data.
    struct TChartKey {
        TGraphView View;
        std::uint64_t Generation = 0;
        TGraphSettings Settings;
        int DisplayedParameter = 0;
        std::int32_t StartSample = 0, EndSample = 0;
        bool HasData = false;
        bool operator==(const TChartKey&) const = default;
    };
    enum TChartPart { LegendPart, TimeAxisPart, ValueAxisPart, DataPart, ChartPartCount };
    static TChartKey PartOf(TChartKey key, TChartPart part);
    // True (and the part's key remembered) when the part must be redrawn.
    bool Stale(const TChartKey& key, TChartPart part);
    struct TPointKey {
        TGraphView View;
        std::uint64_t Generation = 0;
        std::int32_t Sample = 0;
        int DisplayedParameter = 0;
        bool operator==(const TPointKey&) const = default;
    };

    bool HasData() const;
    QSize ImageSize() const;
    TGraphView View() const;
    void SetView(const TGraphView& view, bool adjustScrollbars);
    void DrawChart(TGraphPaintContext& context, const TChartKey& key);
    void DrawDataLayers(TGraphPaintContext& context);
    void DrawAnnotationLayers(TGraphPaintContext& context);
    void DrawNoData(const TGraphView& view);
    void DrawCursorLayer();
    void DrawPointerTargets();
    const TTraceBlockIndex& BlockIndex(int channel);
    void SetPointerShape(int shape);
    TScrollRange XRange() const;
    TScrollRange YRange() const;
    bool RequireGraphTabOK();
    // Sets a bar without its change handler running; a failure leaves it at its minimum.
    void SetScrollbarQuietly(QScrollBar& bar, int& remembered, const std::function<int()>& position,
                             const QString& routine);
    using TScrollApply = std::function<TScrollResult(TScrollMove)>;
    void ScrollbarChanged(QScrollBar& bar, int& remembered, int position, const TScrollApply& apply,
                          const QString& routine);
    bool MoveCursorBy(std::int32_t samples);
    void ShiftViewAndCursor(double days, double cursorDays);
    void SyncCommentLayers();
    void DrawCommentLayer(int index);
    void DragComment(QPoint point);
    void UpdatePointer(QPoint point);
    void UpdateGraphPointerStatusPanels();
    void UpdateGraphHint(QPoint point);

    IDataWindowView& window_;
    TGraphWindowHooks hooks_;
    TKV6GraphImage* image_ = nullptr;
    QHBoxLayout* header_ = nullptr;
    TKV6GraphCursorPanel* cursorPanel_ = nullptr;
    QScrollBar* xBar_ = nullptr;
    QScrollBar* yBar_ = nullptr;
    int rememberedX_ = 0;
    int rememberedY_ = 0;

    std::uint64_t generation_ = 1;
    std::array<std::optional<TChartKey>, ChartPartCount> chartKeys_;
    std::optional<TPointKey> cursorKey_;
    std::optional<TPointKey> targetKey_;
    std::optional<std::optional<TZoomRectangle>> zoomKey_;
    std::array<TTraceBlockIndex, 3> blockIndexes_;
    std::array<std::uint64_t, 3> blockGenerations_{};
    TGraphGrid grid_;
    TGraphPaintTimings timings_;

    // Pointer state: the press with the view at that moment, the pointer, the dragged comment and
    // the zoom rectangle.
    enum class TDrag { None, Pending, Panning, Zooming, Comment };
    TDrag drag_ = TDrag::None;
    QPoint pressPoint_;
    // The last press in data terms, forgotten when the cursor moves by anything but that press.
    std::optional<TGraphAnchor> pressAnchor_;
    TGraphView pressView_;
    std::int32_t pointerSample_ = -1;
    TDateTime pointerTime_ = -2.0;
    double pointerValue_ = -123456.78;
    int commentUnderPointer_ = -1;
    int draggedComment_ = -1;
    QPoint draggedLabel_;
    bool commentsStale_ = true;
    bool refreshPending_ = false;
    bool panelsPending_ = false; // by paint batches
    int paintsHeld_ = 0; // by paint batches
    QString hint_;
    std::optional<TZoomRectangle> zoomRectangle_;
    int pointerShape_ = GraphPointer::Default;
};

}  // namespace kvw
