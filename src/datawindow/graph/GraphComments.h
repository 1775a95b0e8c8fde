#pragma once

// Comments pinned to the graph: a new entry, the editor rule, duplicating, the label text and
// hint, where a comment's label (or, when its anchor is off the graph, its arrow) stands, drawing
// its layer and finding the comment under a point. Comments live in the data set in data
// coordinates; the graph only projects them.

#include "datawindow/graph/GraphGeometry.h"

#include <QRect>
#include <QString>

#include <optional>

namespace kvw {

class TGraphLayer;
class TKV6LoggerDataSet;
struct TGraphPaintContext;
struct TKV6CommentEntry;

inline constexpr int kCommentTileWidth = 16;
inline constexpr int kCommentLabelHeight = 32;
inline constexpr int kCommentArrowSize = 13;

// A comment anchored in time and value at a point, "Comment from <editor>", created now. Without a
// value it is anchored in time only and holds no value.
TKV6CommentEntry NewCommentEntry(TDateTime time, std::optional<double> value, const QString& editor,
                                 const QString& author, TDateTime nowUTC);
// The copy 8 pixels right and down of the original.
TKV6CommentEntry DuplicatedCommentEntry(const TKV6CommentEntry& entry, const TGraphView& view);
// The author's own changes on the first day are not edits; any other change records the editor.
void RecordCommentEditor(TKV6CommentEntry& entry, const QString& user, TDateTime nowUTC);

// The label text: the anchor's date and value when the settings ask for them, then the title.
QString CommentLabelText(const TKV6LoggerDataSet& dataSet, const TKV6CommentEntry& entry, bool showDate,
                         bool showValue);
// Lines separated by CR: title, creation, edit, positions and at most 20 lines of text.
QString BuildCommentHintText(const TKV6LoggerDataSet& dataSet, const TKV6CommentEntry& entry);

// Where a comment stands. An anchor of a kept axis is written back into XPosition/YPosition. A
// label without a time anchor stays right of `plotLeft`, the left edge of the plotted data (0:
// anywhere from the surface's edge).
struct TCommentPlacement {
    bool Arrow = false;
    int Direction = 0;  // of the arrow: 0 up, 1 up-right, 2 right, ... 7 up-left
    QRect Rect;         // of the layer on the surface
    int MiddleTiles = 0;
    int TextRoom = 0;
    bool operator==(const TCommentPlacement&) const = default;
};
TCommentPlacement PlaceComment(TKV6CommentEntry& entry, const TGraphView& view, int textWidth, int maxDisplayWidth,
                               int plotLeft = 0);

// The alpha of the comment layers: the setting is a percentage, the layers blend on the 0..255 scale.
int CommentLayerAlpha(int opacityPercent);
// Draws one comment's layer (empty while comments are hidden) and stores its rectangle in the entry.
void DrawNewGraphCommentLayer(TGraphLayer& layer, const TGraphPaintContext& context, TKV6CommentEntry& entry);
// The topmost comment whose rectangle holds the point; -1 when none or comments are hidden.
int GetGraphCommentAtPoint(const TKV6LoggerDataSet& dataSet, int x, int y);

}  // namespace kvw
