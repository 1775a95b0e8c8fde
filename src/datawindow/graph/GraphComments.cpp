/*
 * Turns comment entries into label and hint text, a position on the graph surface, a painted layer
 * and an answer to which comment lies under a point. DrawNewGraphCommentLayer drives the painting:
 * it builds the text, measures it, has PlaceComment choose a label or an edge arrow, and paints
 * the result. The entry itself carries the state between calls. PlaceComment writes projected
 * pixel positions into it, and drawing stores the rectangle that GetGraphCommentAtPoint later
 * tests, so hit testing reflects the last drawing and not later changes to the view.
 */
#include "datawindow/graph/GraphComments.h"

#include "datawindow/graph/GraphCommentValues.h"
#include "datawindow/graph/GraphLayers.h"
#include "datawindow/graph/GraphPaintContext.h"
#include "datawindow/graph/GraphPainters.h"
#include "datawindow/graph/GraphPictures.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/Rounding.h"
#include "foundation/StringUtilities.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "loggermodel/MissingSample.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace kvw {

namespace {

constexpr int kDuplicateShift = 8;
constexpr int kHintTextLines = 20;
// Times count in days, so a stamp below 1 is treated as not set and its line is left out of the
// hint.
constexpr TDateTime kFirstValidDate = 1;
// The label's left end lies 4 pixels left of its position: 8 keeps it 2 pixels clear of the
// point marker of a sample at the plot's left edge.
constexpr int kCommentClearOfPlotLeft = 8;

// Drops one character at a time until the rest plus the dots fits. When not even the dots fit, the
// loop stops at an empty rest and the dots are returned alone, wider than asked.
QString ShortenedToWidth(const QFontMetrics& metrics, int width, const QString& text)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    QString rest = text;
    while (!rest.isEmpty() && metrics.horizontalAdvance(rest + dots) > width)
        rest.chop(1);
    return rest + dots;
}

}  // namespace

TKV6CommentEntry NewCommentEntry(TDateTime time, std::optional<double> value, const QString& editor,
                                 const QString& author, TDateTime nowUTC)
{
    TKV6CommentEntry entry;
    entry.Index = -1;
    entry.DateTimeEnable = true;
    entry.ValueEnable = value.has_value();
    entry.LDSDateTimePosition = time;
    // The missing marker matters beyond display: DuplicatedCommentEntry tests it to decide whether
    // there is a value to shift.
    entry.ValuePosition = value.value_or(kMissingSampleValue);
    entry.Title = SafeFormat(QStringLiteral("Comment from %s"), {editor});
    entry.Author = author;
    entry.UTCDateTimeCreated = nowUTC;
    return entry;
}

// Shifts both the pixel position and the data position, because PlaceComment reads the pixel one
// on a free axis and overwrites it from the data one on an anchored axis. The value is reduced
// because pixels grow downward while values grow upward. Everything else, including author, editor
// and lock, comes along from the original.
TKV6CommentEntry DuplicatedCommentEntry(const TKV6CommentEntry& entry, const TGraphView& view)
{
    TKV6CommentEntry copy = entry;
    copy.Index = -1;
    copy.XPosition += kDuplicateShift;
    copy.YPosition += kDuplicateShift;
    copy.LDSDateTimePosition += view.PixelsToDays(kDuplicateShift);
    // A comment without a value keeps none: a shifted marker would read as a value.
    if (IsPresentValue(copy.ValuePosition))
        copy.ValuePosition -= view.PixelsToValue(kDuplicateShift);
    return copy;
}

// Leaves the entry untouched only while no editor is recorded, the user matches the author
// regardless of case, and at most one day has passed. Created at 100.25, the author's change at
// 101.25 is still not recorded, but one at 101.5 is. Once someone else has edited, even the
// author's change on the first day is recorded.
void RecordCommentEditor(TKV6CommentEntry& entry, const QString& user, TDateTime nowUTC)
{
    const bool authorOnFirstDay = entry.Editor.isEmpty() && user.compare(entry.Author, Qt::CaseInsensitive) == 0 &&
                                  nowUTC <= entry.UTCDateTimeCreated + 1;
    if (authorOnFirstDay)
        return;
    entry.Editor = user;
    entry.UTCDateTimeEdited = nowUTC;
}

QString CommentLabelText(const TKV6LoggerDataSet& d, const TKV6CommentEntry& entry, bool showDate, bool showValue)
{
    QString text;
    if (showDate && entry.DateTimeEnable)
        text = DataSetShortDateLongTimeZoneIfChangesText(d, entry.LDSDateTimePosition) + QLatin1Char(' ');
    if (showValue && entry.ValueEnable) {
        const TCommentValue value = CommentValueOf(d, entry, DisplayUnitIsFahrenheit());
        if (IsPresentValue(value.Shown))
            text = SafeFormat(QStringLiteral("%s%1.2f "), {text, value.Shown});
    }
    return SafeFormat(QStringLiteral("%s%s"), {text, entry.Title});
}

// An anchored axis is reported as date or value, a free one as its stored pixel position. The edit
// line needs both an editor name and a set date.
QString BuildCommentHintText(const TKV6LoggerDataSet& d, const TKV6CommentEntry& entry)
{
    QStringList lines;
    lines << SafeFormat(QStringLiteral("\"%s\"%s"), {entry.Title, entry.Locked ? QStringLiteral(" (locked)") : QString()});
    if (entry.UTCDateTimeCreated >= kFirstValidDate)
        lines << SafeFormat(QStringLiteral("Comment created %s by user \"%s\""),
                            {UTCToDisplayDateTimeZoneText(entry.UTCDateTimeCreated), entry.Author});
    if (IsNotBlank(entry.Editor) && entry.UTCDateTimeEdited >= kFirstValidDate)
        lines << SafeFormat(QStringLiteral("Comment edited %s by user \"%s\""),
                            {UTCToDisplayDateTimeZoneText(entry.UTCDateTimeEdited), entry.Editor});
    lines << (entry.DateTimeEnable
                  ? SafeFormat(QStringLiteral("Date position: %s"),
                               {DataSetShortDateLongTimeZoneText(d, entry.LDSDateTimePosition)})
                  : SafeFormat(QStringLiteral("Date position: X=%s"), {IntToThousandsText(entry.XPosition)}));
    lines << (entry.ValueEnable
                  ? SafeFormat(QStringLiteral("Value position: %s"),
                               {CommentValueText(CommentValueOf(d, entry, DisplayUnitIsFahrenheit()))})
                  : SafeFormat(QStringLiteral("Value position: Y=%s"), {IntToThousandsText(entry.YPosition)}));
    return lines.join(QLatin1Char('\r')) + QLatin1Char('\r') + CommaTextToLinesLimited(entry.Text, kHintTextLines) +
           QLatin1Char('\r');
}

// Handles each axis separately: an anchored one is projected through the view and written back to
// the entry, a free one is limited to a range while its stored position stays unchanged. Only an
// anchored axis can be off the graph, and that is what turns the label into an arrow.
TCommentPlacement PlaceComment(TKV6CommentEntry& e, const TGraphView& view, int textWidth, int maxDisplayWidth,
                               int plotLeft)
{
    // Widths, sizes and stored positions may be any integer (hand-edited settings, hostile files):
    // each is held to the graph's pixel range first, so that no sum below can overflow.
    const auto pixels = [](int v) {
        constexpr int kLimit = static_cast<int>(kGraphPixelLimit);
        return std::clamp(v, -kLimit, kLimit);
    };
    const int w = pixels(view.Width);
    const int h = pixels(view.Height);
    TCommentPlacement place;
    // A label with n middle tiles has room for 16n + 13 pixels of text, and adding 2 before
    // dividing gives one more tile exactly when that is exceeded. Text of 109 pixels gives 111 /
    // 16 = 6 tiles and room for 109; 110 pixels gives 7 tiles and room for 125. A smaller display
    // maximum wins, and ShortenedToWidth then cuts the text.
    place.MiddleTiles = std::max(0, std::min((pixels(textWidth) + 2) / kCommentTileWidth,
                                             (pixels(maxDisplayWidth) + 2) / kCommentTileWidth));
    const int r = (place.MiddleTiles + 2) * kCommentTileWidth;
    place.TextRoom = place.MiddleTiles * kCommentTileWidth + 13;
    bool offLeft = false, offRight = false, offTop = false, offBottom = false;
    int x = 0, y = 0;
    if (e.DateTimeEnable) {
        x = e.XPosition = view.XAtTime(e.LDSDateTimePosition);
        // The label spans x - 4 to x - 4 + r, so it gives way to the arrow once fewer than 10
        // pixels remain in view, or 7 without a value anchor.
        offLeft = x < (e.ValueEnable ? 14 : 11) - r;
        offRight = x >= w - 3;
    } else {
        // A label free to move sideways stays right of the value labels and of the first sample
        // that Zoom All puts at the plot's left edge.
        const int left = pixels(plotLeft) > 0 ? pixels(plotLeft) + kCommentClearOfPlotLeft : (e.ValueEnable ? 2 : -1);
        // The right limit is applied last, so it wins when the graph is too narrow for both.
        // std::clamp would not do here, as it requires the lower bound not to exceed the upper.
        x = e.ValueEnable ? std::min(std::max(e.XPosition, left), w - r - 2)
                          : std::min(std::max(e.XPosition, left), w - r - 13);
    }
    if (e.ValueEnable) {
        y = e.YPosition = view.YAtValue(e.ValuePosition);
        offTop = y < (e.DateTimeEnable ? 7 : -7);
        offBottom = y >= h - 2;
    } else {
        y = e.DateTimeEnable ? std::min(std::max(e.YPosition, 2), h - 34) : std::min(std::max(e.YPosition, 0), h - 41);
    }
    if (!(offLeft || offRight || offTop || offBottom)) {
        // The position lies 4 pixels in and 27 down from the label's corner: x = 100, y = 80 puts
        // the corner at 96, 53. DrawNewGraphCommentLayer adds the same offsets back, so both
        // places must change together.
        place.Rect = QRect(x - 4, y - 27, r, kCommentLabelHeight);
        return place;
    }
    // Top or bottom chooses the row; with left or right as well the arrow is a corner one.
    place.Arrow = true;
    // A 13 pixel arrow placed here ends 2 pixels before the edge, matching the 2 used at the left
    // and top.
    const int far = w - 15;
    const int low = h - 15;
    const int ax = pixels(e.XPosition);
    const int ay = pixels(e.YPosition);
    QPoint at;
    // The comma operator sets the direction and then yields the corner. Off the top and right with
    // w = 600 gives direction 1 at 585, 2. Along an edge, subtracting 6 centres the arrow on the
    // position.
    if (offTop)
        at = offLeft ? (place.Direction = 7, QPoint(2, 2)) : offRight ? (place.Direction = 1, QPoint(far, 2))
                                                                    : (place.Direction = 0, QPoint(ax - 6, 2));
    else if (offBottom)
        at = offLeft ? (place.Direction = 5, QPoint(2, low)) : offRight ? (place.Direction = 3, QPoint(far, low))
                                                                     : (place.Direction = 4, QPoint(ax - 6, low));
    else
        at = offLeft ? (place.Direction = 6, QPoint(2, ay - 6)) : (place.Direction = 2, QPoint(far, ay - 6));
    place.Rect = QRect(at, QSize(kCommentArrowSize, kCommentArrowSize));
    return place;
}

int CommentLayerAlpha(int opacityPercent)
{
    // Out-of-range settings are limited first: 20 gives 51, and 150 gives 255 like 100.
    return static_cast<int>(Round(std::clamp(opacityPercent, 0, 100) * 255.0 / 100.0));
}

void DrawNewGraphCommentLayer(TGraphLayer& layer, const TGraphPaintContext& c, TKV6CommentEntry& entry)
{
    layer.SetAlpha(CommentLayerAlpha(c.Settings.CommentOpacity));
    if (!c.DataSet.ShowGraphComments) {
        layer.Prepare(0, 0);
        // An empty rectangle can't be hit, since the hit test excludes the right and bottom edges.
        entry.LabelLeft = entry.LabelTop = entry.LabelRight = entry.LabelBottom = 0;
        return;
    }
    const QFont font = GraphFont(8);
    const QFontMetrics metrics(font);
    const QString text = CommentLabelText(c.DataSet, entry, c.Settings.ShowDateInCommentTitle,
                                          c.Settings.ShowTemperatureInCommentTitle);
    // Must come before Prepare, which needs the chosen size. The text is measured in the font it
    // is later drawn with, otherwise the tile count would not fit it.
    const TCommentPlacement place =
        PlaceComment(entry, c.View, metrics.horizontalAdvance(text), c.Settings.CommentMaxDisplayWidth,
                     GraphDataBorders(c.Settings.AxisFont, c.DisplayedParameter).Left);
    layer.Prepare(place.Rect.width(), place.Rect.height(), place.Rect.topLeft());
    QPainter p(&layer.Image());
    if (place.Arrow) {
        p.drawImage(0, 0, CommentArrowPicture(place.Direction));
    } else {
        p.drawImage(0, 0, CommentLabelTile(0));
        for (int tile = 1; tile <= place.MiddleTiles; ++tile)
            p.drawImage(tile * kCommentTileWidth, 0, CommentLabelTile(1));
        p.drawImage((place.MiddleTiles + 1) * kCommentTileWidth, 0, CommentLabelTile(2));
        p.setFont(font);
        p.setPen(QColor::fromRgba(kGraphTextColour));
        // drawText takes the baseline, so the ascent is added to put the top of the text 3 pixels
        // down.
        p.drawText(6, 3 + metrics.ascent(), ShortenedToWidth(metrics, place.TextRoom, text));
    }
    layer.Touch(QRect(QPoint(0, 0), place.Rect.size()));
    entry.LabelLeft = place.Rect.left();
    entry.LabelTop = place.Rect.top();
    // Left plus width is one past the last pixel, as GetGraphCommentAtPoint expects;
    // QRect::right() would be one less.
    entry.LabelRight = place.Rect.left() + place.Rect.width();
    entry.LabelBottom = place.Rect.top() + place.Rect.height();
    // The label's position as drawn: where a drag starts from.
    entry.WorkingA = place.Arrow ? entry.XPosition : place.Rect.left() + 4;
    // For a label this is the limited position, which on a free axis can differ from the stored
    // one: XPosition 0 with plotLeft 40 is drawn at 48. An arrow's rectangle says nothing about
    // the anchor, so the entry's own position is used.
    entry.WorkingB = place.Arrow ? entry.YPosition : place.Rect.top() + 27;
}

int GetGraphCommentAtPoint(const TKV6LoggerDataSet& d, int x, int y)
{
    if (!d.ShowGraphComments)
        return -1;
    // Runs backwards so that the later of two overlapping comments wins; with no comments the
    // index starts at -1 and the loop is skipped.
    for (int i = static_cast<int>(d.Comments.size()) - 1; i >= 0; --i) {
        const TKV6CommentEntry& e = d.Comments[static_cast<std::size_t>(i)];
        if (e.LabelLeft <= x && x < e.LabelRight && e.LabelTop <= y && y < e.LabelBottom)
            return i;
    }
    return -1;
}

}  // namespace kvw
