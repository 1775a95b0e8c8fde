#pragma once

// The graph's own small pictures, drawn once with QPainter: the flags planted on traces, the
// caution sign of the channel notes, the 5 x 5 arrowheads, the comment label tiles and arrows,
// and the pointer shapes. Each is made on first use (GUI thread) and kept.

#include <QCursor>
#include <QFont>
#include <QImage>

namespace kvw {

// Flags by index: 0 first sample, 1 last sample, 2 start, 3 end, 4 minimum, 5 maximum, 6 user
// marker, 7 several markers on one sample, 8..12 rate-of-cooling zones 1..5, 13 rate-of-cooling
// end, 14 product-temperature-rise alert. The pole's foot is the picture's pixel (1, 14).
inline constexpr int kGraphFlagCount = 15;
const QImage& GraphFlagPicture(int index);

// The caution sign beside a channel note.
const QImage& ChannelNotePicture();

// 5 x 5 arrowheads pointing left, right, up or down; the tip is on the picture's edge.
enum class TArrowDirection { Left, Right, Up, Down };
const QImage& Arrow5x5Picture(TArrowDirection direction);

// A comment's label: part 0 the left end with the tip at (4, 27), 1 a middle tile, 2 the right
// end; each 16 x 32.
const QImage& CommentLabelTile(int part);
// 13 x 13 arrows: 0 up, 1 up-right, 2 right, 3 down-right, 4 down, 5 down-left, 6 left, 7 up-left.
const QImage& CommentArrowPicture(int direction);

// Pointer shapes of the graph: 1 zoom area, 2 wheel zoom, 3 pan, 4 drag comment, 5 locked
// comment; any other number is the graph's cross.
QCursor GraphPointerCursor(int shape);

// Tahoma when the system has it or the bundled font file can be registered; otherwise the nearest
// family the font database offers.
QFont GraphFont(int pointSize, bool bold = false, bool italic = false);

}  // namespace kvw
