/*
 * Draws the graph's flags, signs, arrows, label tiles and pointer shapes in code, so no image
 * files are needed, and supplies its fonts. The drawing functions in the unnamed namespace each
 * build one picture; the public functions call them once, keep the results in function-local
 * statics and hand out references that stay valid while the program runs. Positions inside the
 * pictures, such as a flag's foot, a label's tail and a cursor's hot spot, are fixed pixel
 * coordinates that callers align with, so the geometry and its users must change together.
 */
#include "datawindow/graph/GraphPictures.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>

#include <algorithm>
#include <array>

namespace kvw {

namespace {

constexpr int kFlagWidth = 12;
constexpr int kFlagHeight = 15;

QImage TransparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, so it has to be cleared before anything is drawn
    // on it.
    image.fill(Qt::transparent);
    return image;
}

struct TFlagStyle {
    QRgb Fill;
    bool Double;  // a second pennant below the first
};

// The position in this table is the flag index that GraphFlagPicture takes, so the order must
// match the list in the header. If kGraphFlagCount grew without a new row here, the extra entry
// would be zero-filled and its pennant drawn as an outline with a transparent inside.
constexpr std::array<TFlagStyle, kGraphFlagCount> kFlagStyles = {{
    {0xFF00A000, false},  // first sample
    {0xFFD00000, false},  // last sample
    {0xFFFFFFFF, false},  // start
    {0xFF202020, false},  // end
    {0xFF0050FF, false},  // minimum
    {0xFFFF6000, false},  // maximum
    {0xFFFFA500, false},  // user marker
    {0xFFFFA500, true},   // several markers
    {0xFF00E0E0, false},  // rate-of-cooling zones 1..5, warm to cold
    {0xFF00B0E0, false},
    {0xFF0080E0, false},
    {0xFF0050C0, false},
    {0xFF002090, false},
    {0xFF006000, true},   // rate-of-cooling end
    {0xFFFF0000, true},   // product-temperature-rise alert
}};

QImage DrawFlag(const TFlagStyle& style)
{
    QImage image = TransparentImage(kFlagWidth, kFlagHeight);
    QPainter p(&image);
    p.setPen(QColor(64, 64, 64));
    // The pole fills column 1 from row 0 to row 14, which puts its foot at pixel (1, 14), the
    // point planted on the trace.
    p.drawLine(1, 0, 1, kFlagHeight - 1);
    // A pennant spans seven rows from its top and points right to the last column. The second one
    // starts at row 5 and so ends at row 11, overlapping the first by two rows and leaving the
    // foot of the pole bare.
    const auto pennant = [&](int top) {
        const QPolygon shape({QPoint(2, top), QPoint(kFlagWidth - 1, top + 3), QPoint(2, top + 6)});
        p.setBrush(QColor::fromRgba(style.Fill));
        p.setPen(QColor(40, 40, 40));
        p.drawPolygon(shape);
    };
    pennant(0);
    if (style.Double)
        pennant(5);
    return image;
}

QImage DrawCautionSign()
{
    constexpr int kSize = 24;
    QImage image = TransparentImage(kSize, kSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(128, 0, 0), 1.5));
    p.setBrush(QColor(255, 210, 0));
    p.drawPolygon(QPolygonF({QPointF(kSize / 2.0, 1.5), QPointF(kSize - 1.5, kSize - 2.0), QPointF(1.5, kSize - 2.0)}));
    p.setPen(QPen(QColor(64, 0, 0), 2.5));
    // The stroke and the dot below it form the exclamation mark; both come after the triangle,
    // which would otherwise cover them.
    p.drawLine(QPointF(kSize / 2.0, 8), QPointF(kSize / 2.0, 15));
    p.drawPoint(QPointF(kSize / 2.0, 19));
    return image;
}

QImage DrawArrow(TArrowDirection direction)
{
    constexpr int kSize = 5;
    QImage image = TransparentImage(kSize, kSize);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(127, 0, 0));
    // A triangle with its tip on the edge the arrow points to.
    QPolygon shape;
    // The corners away from the tip lie at -1 or 5, partly outside the 0..4 pixel range. The
    // painter clips them, so the arrowhead widens right up to the picture's far edge.
    switch (direction) {
    case TArrowDirection::Left: shape << QPoint(0, 2) << QPoint(5, -1) << QPoint(5, 5); break;
    case TArrowDirection::Right: shape << QPoint(4, 2) << QPoint(-1, -1) << QPoint(-1, 5); break;
    case TArrowDirection::Up: shape << QPoint(2, 0) << QPoint(-1, 5) << QPoint(5, 5); break;
    case TArrowDirection::Down: shape << QPoint(2, 4) << QPoint(-1, -1) << QPoint(5, -1); break;
    }
    p.drawPolygon(shape);
    return image;
}

constexpr int kCursorSize = 32;

void Magnifier(QPainter& p)
{
    p.setPen(QPen(Qt::black, 2));
    // The lens is slightly transparent, so what was drawn before it, such as the dashed frame of
    // shape 1, still shows through.
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(12, 12), 8, 8);
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(QPointF(18, 18), QPointF(27, 27));
}

// Draws a cross with an arrowhead at each end, centred on c. The reach must not be zero, as it is
// a divisor below, and the brush is left black for whatever is drawn next.
void FourArrows(QPainter& p, QPointF c, double reach)
{
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(c - QPointF(reach, 0), c + QPointF(reach, 0));
    p.drawLine(c - QPointF(0, reach), c + QPointF(0, reach));
    p.setBrush(Qt::black);
    const double head = 3.5;
    for (const QPointF& tip : {c + QPointF(reach, 0), c - QPointF(reach, 0), c + QPointF(0, reach), c - QPointF(0, reach)}) {
        // The division gives a unit vector pointing outwards, scaled to the head's length; across
        // is the same vector turned by a right angle. For c (16, 16) and reach 13 the right tip is
        // (29, 16), along is (3.5, 0), across is (0, 3.5), and the head's other corners are (25.5,
        // 19.5) and (25.5, 12.5).
        const QPointF along = (tip - c) / reach * head;
        const QPointF across(-along.y(), along.x());
        p.drawPolygon(QPolygonF({tip, tip - along + across, tip - along - across}));
    }
}

QPixmap DrawCursorPicture(int shape)
{
    QImage image = TransparentImage(kCursorSize, kCursorSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (shape) {
    case 1:  // zoom area: a magnifier over a dashed frame
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawRect(QRectF(1.5, 1.5, 21, 21));
        Magnifier(p);
        break;
    case 2:  // wheel zoom: a magnifier with a plus
        Magnifier(p);
        p.setPen(QPen(Qt::black, 1.5));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        p.drawLine(QPointF(12, 8), QPointF(12, 16));
        break;
    case 3: FourArrows(p, QPointF(16, 16), 13); break;
    case 4:  // drag comment: arrows round a label
        FourArrows(p, QPointF(16, 16), 13);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(255, 255, 200));
        p.drawRect(QRectF(10.5, 12.5, 11, 7));
        break;
    default:  // locked comment: a padlock
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the
        // ellipse. It ends at y 12 on both sides, where the two straight legs take over down to
        // the body at y 15.
        p.drawArc(QRectF(10, 5, 12, 14), 0, 180 * 16);
        p.drawLine(QPointF(10, 12), QPointF(10, 15));
        p.drawLine(QPointF(22, 12), QPointF(22, 15));
        p.setBrush(QColor(200, 160, 0));
        p.drawRect(QRectF(7, 15, 18, 13));
        break;
    }
    return QPixmap::fromImage(image);
}

constexpr int kTileWidth = 16;
constexpr int kTileHeight = 32;
// The label's body ends at this row; the rows below stay transparent except for the tail in the
// left tile.
constexpr int kBodyBottom = 21;
const QColor kLabelFill(255, 255, 210);
const QColor kLabelEdge(127, 0, 0);

QImage DrawLabelTile(int part)
{
    QImage image = TransparentImage(kTileWidth, kTileHeight);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(kLabelFill);
    // The end tiles leave their outer column to the vertical edge line. The middle tile is filled
    // over its full width and has no side edges, so repeated tiles join without a seam.
    const int left = part == 0 ? 1 : 0;
    const int right = part == 2 ? kTileWidth - 2 : kTileWidth - 1;
    p.drawRect(QRect(QPoint(left, 1), QPoint(right, kBodyBottom)));
    p.setPen(kLabelEdge);
    p.drawLine(left, 0, right, 0);
    p.drawLine(left, kBodyBottom, right, kBodyBottom);
    if (part == 0) {
        p.drawLine(0, 0, 0, kBodyBottom);
        // The tail down to the anchor at (4, 27).
        p.setBrush(kLabelFill);
        p.drawPolygon(QPolygon({QPoint(3, kBodyBottom), QPoint(4, 27), QPoint(10, kBodyBottom)}));
    }
    if (part == 2)
        p.drawLine(kTileWidth - 1, 0, kTileWidth - 1, kBodyBottom);
    return image;
}

QImage DrawCommentArrow(int direction)
{
    constexpr int kSize = 13;
    QImage image = TransparentImage(kSize, kSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the picture's centre before the rotation, so the arrow turns about its
    // middle. Its tip is 6 from the centre and stays inside the 13 pixel square in each direction;
    // direction 3, for example, turns it 135 degrees to point down-right.
    p.translate(kSize / 2.0, kSize / 2.0);
    p.rotate(45.0 * direction);  // drawn pointing up, turned clockwise
    p.setPen(QPen(kLabelEdge, 1));
    p.setBrush(QColor(255, 230, 120));
    p.drawPolygon(QPolygonF({QPointF(0, -6), QPointF(5.5, 1), QPointF(2, 1), QPointF(2, 6), QPointF(-2, 6),
                             QPointF(-2, 1), QPointF(-5.5, 1)}));
    return image;
}

void RegisterTahoma()
{
    // An installed Tahoma is left to serve as it is. Otherwise the regular and bold faces are
    // registered; a file that cannot be loaded is passed over, and Qt then substitutes another
    // family.
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
}

}  // namespace

const QImage& GraphFlagPicture(int index)
{
    static const std::array<QImage, kGraphFlagCount> flags = [] {
        std::array<QImage, kGraphFlagCount> drawn;
        for (std::size_t i = 0; i < drawn.size(); ++i)
            drawn[i] = DrawFlag(kFlagStyles[i]);
        return drawn;
    }();
    static const QImage none;
    // An index outside the table gives a null image instead of reading past the array.
    return index >= 0 && index < kGraphFlagCount ? flags[static_cast<std::size_t>(index)] : none;
}

const QImage& ChannelNotePicture()
{
    static const QImage picture = DrawCautionSign();
    return picture;
}

const QImage& Arrow5x5Picture(TArrowDirection direction)
{
    // The array follows the order of TArrowDirection, whose value is used directly as the index; a
    // change to one needs the same change to the other.
    static const std::array<QImage, 4> arrows = {DrawArrow(TArrowDirection::Left), DrawArrow(TArrowDirection::Right),
                                                 DrawArrow(TArrowDirection::Up), DrawArrow(TArrowDirection::Down)};
    return arrows[static_cast<std::size_t>(direction)];
}

const QImage& CommentLabelTile(int part)
{
    static const std::array<QImage, 3> tiles = {DrawLabelTile(0), DrawLabelTile(1), DrawLabelTile(2)};
    // A part outside 0..2 is taken as the nearest end tile.
    return tiles.at(static_cast<std::size_t>(std::clamp(part, 0, 2)));
}

const QImage& CommentArrowPicture(int direction)
{
    static const std::array<QImage, 8> arrows = [] {
        std::array<QImage, 8> drawn;
        for (int d = 0; d < 8; ++d)
            drawn[static_cast<std::size_t>(d)] = DrawCommentArrow(d);
        return drawn;
    }();
    return arrows.at(static_cast<std::size_t>(std::clamp(direction, 0, 7)));
}

QCursor GraphPointerCursor(int shape)
{
    // This range check also protects the array index below, where shape 1 is entry 0.
    if (shape < 1 || shape > 5)
        return QCursor(Qt::CrossCursor);
    static const std::array<QPixmap, 5> pictures = {DrawCursorPicture(1), DrawCursorPicture(2), DrawCursorPicture(3),
                                                    DrawCursorPicture(4), DrawCursorPicture(5)};
    // The hot spot is the centre of what the user aims with: the crossing of the arrows for shapes
    // 3 and 4, the centre of the lens for 1 and 2. The padlock shares the latter point.
    const QPoint hotSpot = shape == 3 || shape == 4 ? QPoint(16, 16) : QPoint(12, 12);
    return QCursor(pictures[static_cast<std::size_t>(shape - 1)], hotSpot.x(), hotSpot.y());
}

QFont GraphFont(int pointSize, bool bold, bool italic)
{
    // The comma expression runs the registration once, on the first call, before any font is built
    // here.
    static const bool registered = (RegisterTahoma(), true);
    (void)registered;
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

}  // namespace kvw
