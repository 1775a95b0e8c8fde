/*
 * Paints the fixed parts of the graph, each into a layer of its own: legend with channel notes,
 * the no-data text, the two grids and their labels. ChooseGraphTimeGrid and ChooseGraphValueGrid
 * store the line spacing in the paint context, and the grid and label painters read it from there,
 * so the choice must come before the drawing. Text goes through DrawLayerText, which also tells
 * the layer which area was inked. The label measurements here also feed the borders that keep data
 * clear of the labels.
 */
#include "datawindow/graph/GraphPainters.h"

#include "datawindow/graph/GraphPictures.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/VersionUtilities.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace kvw {

namespace {

QColor Argb(QRgb colour)
{
    return QColor::fromRgba(colour);
}

// The height of the ink of a capital and a descender, which is less than the font's full line
// height. The label rows and borders share this measure, so they have to change together.
int MgHeight(const QFont& font)
{
    return QFontMetrics(font).boundingRect(QStringLiteral("Mg")).height();
}

// The lines of a channel note; none when the channel's values are sound.
QStringList ChannelNoteLines(const TKV6LoggerChannel& channel, const QString& name)
{
    // Tested before saturation: a channel with both conditions gets only this note. Empty strings
    // in the list are blank lines between paragraphs.
    if (channel.InternalError)
        return {SafeFormat(QStringLiteral("An internal error has occcurred reading the %s"), {name}),
                QStringLiteral("values from this logger."), QString(),
                QStringLiteral("The recorded values and statistical data are not available.")};
    if (channel.MaximumSaturation || channel.MinimumSaturation)
        return {QStringLiteral("The data read from this logger shows indication"),
                SafeFormat(QStringLiteral("of saturation in the %s values."), {name}), QString(),
                SafeFormat(QStringLiteral("The %s has probably exceeded the range of"), {name}),
                QStringLiteral("the logger.  The recorded values and statistical"),
                QStringLiteral("data should not be relied upon.")};
    return {};
}

// Returns whether a note was drawn, so that a caller with room for one note can try the next
// channel. The line spacing comes from the font already set on the painter, and the pen is left
// changed.
bool DrawGraphChannelNote(QPainter& p, TGraphLayer& layer, int x, int y, const QString& name,
                          const TKV6LoggerChannel& channel)
{
    const QStringList lines = ChannelNoteLines(channel, name);
    if (lines.isEmpty())
        return false;
    const QImage& picture = ChannelNotePicture();
    p.drawImage(x, y, picture);
    layer.Touch(QRect(QPoint(x, y), picture.size()));
    const int lineHeight = MgHeight(p.font());
    p.setPen(Argb(kGraphTextColour));
    // The text starts 20 pixels right of the picture, and an empty line still advances by one row.
    for (int i = 0; i < lines.size(); ++i)
        DrawLayerText(p, layer, x + picture.width() + 20, y + i * lineHeight, lines.at(i));
    return true;
}

// The displayed parameter selects the channels: 1, 2 and 4 show channel 1, 2 and 3, while 3 shows
// 1 with 2 and 5 shows 1 with 3. There is one place for a note, so a two-channel view reports the
// second channel only when the first has none.
void DrawChannelNotes(QPainter& p, TGraphLayer& layer, const TGraphPaintContext& c, int x, int y)
{
    const TKV6LoggerDataSet& d = c.DataSet;
    const QString temperature = QStringLiteral("temperature");
    switch (c.DisplayedParameter) {
    case 1: DrawGraphChannelNote(p, layer, x, y, temperature, d.Channel(1)); break;
    case 2: DrawGraphChannelNote(p, layer, x, y, QStringLiteral("humidity"), d.Channel(2)); break;
    case 3:
        if (!DrawGraphChannelNote(p, layer, x, y, temperature, d.Channel(1)))
            DrawGraphChannelNote(p, layer, x, y, QStringLiteral("humidity"), d.Channel(2));
        break;
    case 4: DrawGraphChannelNote(p, layer, x, y, temperature, d.Channel(3)); break;
    case 5:
        if (!DrawGraphChannelNote(p, layer, x, y, temperature, d.Channel(1)))
            DrawGraphChannelNote(p, layer, x, y, QStringLiteral("temperature 2"), d.Channel(3));
        break;
    default: break;
    }
}

// Where the value-label column ends: room for a label of -123.45 with the unit shown.
int ValueLabelColumnRight(const QFont& axisFont, int displayedParameter)
{
    const QString widest = QStringLiteral("-123.45") + ValueLabelUnitText(displayedParameter);
    // The 6 pixels match the margin DrawGraphValueLabelLayer adds when it places its column.
    return QFontMetrics(axisFont).horizontalAdvance(widest) + 6;
}

constexpr int kClearance = 6;

}  // namespace

// The space in pixels to leave free on each side: the label column at the left, a flag picture's
// height and width at the top and right, and the two label rows at the bottom. A row height of 10
// gives a bottom border of 2 * 10 + 9 + 6 = 35.
TZoomBorders GraphDataBorders(const QFont& axisFont, int displayedParameter)
{
    const QSize flag = GraphFlagPicture(0).size();
    TZoomBorders borders;
    borders.Left = ValueLabelColumnRight(axisFont, displayedParameter) + kClearance;
    borders.Top = flag.height() + kClearance;
    borders.Right = flag.width() + kClearance;
    borders.Bottom = 2 * MgHeight(axisFont) + 9 + kClearance;  // the date and time rows
    return borders;
}

void RecordPainterFailure(const char* name, const std::exception& failure)
{
    RecordException(QString::fromLatin1(name), QString::fromLocal8Bit(failure.what()));
}

// Channel 2 is left out because it holds humidity. The result is in the order 1, 3 and is empty
// when the displayed parameter shows no temperature.
std::vector<int> GraphTemperatureChannels(int displayedParameter)
{
    std::vector<int> channels;
    for (int channel : {1, 3})
        if (SelectionShowsChannel(static_cast<std::uint8_t>(displayedParameter), channel))
            channels.push_back(channel);
    return channels;
}

// Takes the top left corner of the text, whereas drawText expects the baseline; adding the ascent
// converts one to the other.
void DrawLayerText(QPainter& painter, TGraphLayer& layer, int x, int y, const QString& text)
{
    const QFontMetrics metrics(painter.font());
    painter.drawText(x, y + metrics.ascent(), text);
    // Italic and smoothed glyphs may reach past the advance: the ink's own box counts too.
    const QRect ink = metrics.boundingRect(text).translated(x, y + metrics.ascent());
    // Joins the ink with the nominal text box and adds 2 pixels on each side for smoothed edges.
    // Ink outside the touched area would be unknown to the layer.
    layer.Touch((ink | QRect(x, y, metrics.horizontalAdvance(text), metrics.height())).adjusted(-2, -2, 2, 2));
}

void DrawGraphLegendLayer(TGraphLayer& layer, const TGraphPaintContext& c)
{
    layer.Prepare(c.View.Width, c.View.Height);
    QPainter p(&layer.Image());
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(GraphFont(24, true, true));
    const int h24 = MgHeight(p.font());
    // The leading byte is the opacity: 0x80 lets about half of what lies below show through.
    p.setPen(Argb(0x800000FF));
    // Right of the value-label column, so that the labels stay readable.
    const int x = std::max(20, ValueLabelColumnRight(c.Settings.AxisFont, c.DisplayedParameter) + 14);
    DrawLayerText(p, layer, x, 20, QStringLiteral("Kelvanorix"));
    p.setFont(GraphFont(8, false, true));
    const int h8 = MgHeight(p.font());
    p.setPen(Argb(0xCC0000FF));
    // The first line starts at 20, so 26 leaves 6 pixels below it. With heights of 30 and 10 the
    // version goes to y = 56 and the note to 30 + 10 + 42 = 82.
    DrawLayerText(p, layer, x, h24 + 26,
                  SafeFormat(QStringLiteral("%s v%s"), {QStringLiteral("Retail"), ProgramShortVersionText()}));
    // Called while the small font is still set, which the note's text and line spacing use.
    DrawChannelNotes(p, layer, c, x + 16, h24 + h8 + 42);
}

// Does not prepare the layer, so the caller must have done that with the same size.
void DrawGraphNoDataText(TGraphLayer& layer, int width, int height)
{
    QPainter p(&layer.Image());
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(GraphFont(20, false, true));
    p.setPen(Argb(kGraphTextColour));
    const QFontMetrics metrics(p.font());
    const int lineHeight = metrics.height();
    const std::array<QString, 3> lines = {QStringLiteral("No data loaded"),
                                          QStringLiteral("Use the File/Read Logger function"),
                                          QStringLiteral("to read data from the logger")};
    // Centres the block of three lines: a height of 400 with lines of 30 gives tops at 155, 185
    // and 215.
    int y = (height - 3 * lineHeight) / 2;
    for (const QString& line : lines) {
        DrawLayerText(p, layer, width / 2 - metrics.horizontalAdvance(line) / 2, y, line);
        y += lineHeight;
    }
}

// Fills in the grid whether or not a pair fits. When none does, the coarsest pair is used, the
// failure is recorded and the result is false, so drawing can still go on.
bool ChooseGraphTimeGrid(TGraphPaintContext& c)
{
    // Room for a full date with a space on either side, converted below to days at the present
    // scale.
    const double labelPixels = QFontMetrics(c.Settings.AxisFont).horizontalAdvance(QStringLiteral(" 22/12/2022 "));
    const std::optional<TGraphGridPair> pair = ChooseTimeGridPair(c.View.PixelsToDays(labelPixels));
    const TGraphGridPair chosen = pair.value_or(CoarsestTimeGridPair());
    c.Grid.TimeMajor = chosen.Major;
    c.Grid.TimeStep = chosen.Step;
    // Depends on the step, so it comes after the pair is chosen.
    c.Grid.TimeFirst = FirstTimeGridLine(c.DataSet, c.View.LeftTime, chosen.Step);
    if (!pair)
        RecordException(QStringLiteral("ChooseGraphTimeGrid"), QStringLiteral("Range error: no time grid fits"));
    return pair.has_value();
}

bool ChooseGraphValueGrid(TGraphPaintContext& c)
{
    // The arguments select the overload that takes a view and a unit, so this is not a recursive
    // call.
    const TValueGridChoice choice = kvw::ChooseGraphValueGrid(c.View, c.Settings.Fahrenheit);
    c.Grid.ValueMajor = choice.Major;
    c.Grid.ValueStep = choice.Step;
    c.Grid.ValueFirst = choice.First;
    if (!choice.Fitted)
        RecordException(QStringLiteral("ChooseGraphValueGrid"), QStringLiteral("Range error: no value grid fits"));
    // The choice has been stored in the context even when this is false.
    return choice.Fitted;
}

namespace {

// A time line is a column of one pixel down the whole layer, whose rows are therefore all alike.
// On a column still transparent, the painter's line leaves the colour itself (premultiplied):
// stored directly in the first row, that costs one store instead of the painter's stroking. A
// column drawn on already, or a layer of another pixel ratio, goes through the painter, down every
// row. Finish then copies the first row, which has seen every line, over the others: whole rows in
// order instead of a store in every row for each line.
class TTimeGridColumns {
public:
    // The direct route needs 32-bit premultiplied pixels and a pixel ratio of 1, where a line's x
    // is also the index of its pixel. The width is floored at 0 because a negative one would
    // become a huge vector size.
    explicit TTimeGridColumns(QImage& image)
        : image_(image), direct_(image.format() == QImage::Format_ARGB32_Premultiplied && image.devicePixelRatio() == 1.0),
          drawn_(static_cast<std::size_t>(std::max(image.width(), 0)), false)
    {
    }

    void Draw(int x, int height, const QColor& colour)
    {
        // A position outside the image takes the painter's route, which clips it. So does a second
        // line on a column, because a translucent colour has to be blended with the one already
        // there.
        if (direct_ && x >= 0 && x < image_.width() && image_.height() > 0 && !drawn_[static_cast<std::size_t>(x)]) {
            drawn_[static_cast<std::size_t>(x)] = true;
            // The format stores colours multiplied by their opacity, so the pixel has to be
            // converted before it is written.
            const QRgb pixel = qPremultiply(colour.rgba());
            std::memcpy(image_.bits() + static_cast<qsizetype>(x) * static_cast<qsizetype>(sizeof(QRgb)), &pixel,
                        sizeof pixel);
            copyFirstRow_ = true;
            return;
        }
        // Started on first need, so a grid whose lines all take the direct route opens no painter.
        if (!painter_.isActive())
            painter_.begin(&image_);
        painter_.setPen(colour);
        // Covers the first row as well, blending with a pixel stored there directly. That keeps
        // the first row right for the copy in Finish.
        painter_.drawLine(x, 0, x, height - 1);
    }

    // Must follow the last Draw: until then a directly stored line exists in the first row only.
    void Finish()
    {
        // The painter has to finish before the pixel memory is read and written directly.
        if (painter_.isActive())
            painter_.end();
        // With no direct store, the painter has already drawn its lines down the full height.
        if (!copyFirstRow_)
            return;
        uchar* const bits = image_.bits();
        // Rows are found by the image's own stride, which can be larger than the width in pixels
        // times 4.
        const qsizetype stride = image_.bytesPerLine();
        const auto bytes = static_cast<std::size_t>(image_.width()) * sizeof(QRgb);
        for (int y = 1; y < image_.height(); ++y)
            std::memcpy(bits + y * stride, bits, bytes);
    }

private:
    // Held by reference, so the image must outlive this object.
    QImage& image_;
    bool direct_;
    bool copyFirstRow_ = false;
    // One flag per column, set by the direct route only.
    std::vector<bool> drawn_;
    QPainter painter_;
};

}  // namespace

void DrawGraphTimeGridLayer(TGraphLayer& layer, const TGraphPaintContext& c)
{
    // Every line runs down the whole layer, so its rows are all alike.
    layer.PrepareRepeatedRows(c.View.Width, c.View.Height);
    TTimeGridColumns columns(layer.Image());
    // Passed along so that the grid lines are worked out with display time, while the view itself
    // stays in data-set time.
    const auto display = [&](TDateTime t) { return DataSetToDisplayTime(c.DataSet, t); };
    for (const TGraphGridLine& line : TimeGridLines(c.View, c.Grid, display)) {
        columns.Draw(line.Position, c.View.Height, line.Major ? Argb(kMajorGridColour) : c.Settings.Graticule);
        layer.Touch(QRect(line.Position, 0, 1, c.View.Height));
    }
    // Without this call the layer would show little more than its first row.
    columns.Finish();
}

// A horizontal line lies in one row, so the row-copying method of the time grid does not apply and
// the painter draws them directly.
void DrawGraphValueGridLayer(TGraphLayer& layer, const TGraphPaintContext& c)
{
    layer.Prepare(c.View.Width, c.View.Height);
    QPainter p(&layer.Image());
    for (const TGraphGridLine& line : ValueGridLines(c.View, c.Grid)) {
        p.setPen(line.Major ? Argb(kMajorGridColour) : c.Settings.Graticule);
        p.drawLine(0, line.Position, c.View.Width - 1, line.Position);
        layer.Touch(QRect(0, line.Position, c.View.Width, 1));
    }
}

namespace {

// A label layer prepared for text in the Axis font and colour.
class TAxisTextPainter {
public:
    TAxisTextPainter(TGraphLayer& layer, const TGraphPaintContext& c) : TAxisTextPainter(layer, c, c.View.Width) {}
    // The comma expression prepares the layer before the painter opens on its image, since
    // preparing it under an active painter could take the image away. The layer is therefore ready
    // as soon as this object exists.
    TAxisTextPainter(TGraphLayer& layer, const TGraphPaintContext& c, int width)
        : painter_((layer.Prepare(width, c.View.Height), &layer.Image())), metrics_(c.Settings.AxisFont),
          lineHeight_(MgHeight(c.Settings.AxisFont))
    {
        painter_.setRenderHint(QPainter::TextAntialiasing);
        painter_.setFont(c.Settings.AxisFont);
        painter_.setPen(c.Settings.AxisColour);
    }
    QPainter& Painter() { return painter_; }
    int Width(const QString& text) const { return metrics_.horizontalAdvance(text); }
    int LineHeight() const { return lineHeight_; }

private:
    QPainter painter_;
    QFontMetrics metrics_;
    int lineHeight_;
};

}  // namespace

// Hands TimeLabels the font measurement and time conversions as callbacks. They refer to c and to
// the local metrics, so they are valid only during this call.
std::vector<TGraphTimeLabel> GraphTimeLabels(const TGraphPaintContext& c)
{
    const QFontMetrics metrics(c.Settings.AxisFont);
    TTimeLabelText text;
    text.Width = [&](const QString& s) { return metrics.horizontalAdvance(s); };
    text.ToDisplayTime = [&](TDateTime t) { return DataSetToDisplayTime(c.DataSet, t); };
    text.ZoneAt = [&](TDateTime t) { return DataSetDisplayZoneAt(c.DataSet, t); };
    // The width of a long value label, so that the time labels can take account of the column at
    // the left.
    text.ValueLabelWidth = metrics.horizontalAdvance(DisplayTemperatureWithUnit(-123.45));
    text.DataStart = c.DataSet.FirstSampleTime();
    return TimeLabels(c.View, c.Grid, text);
}

void DrawGraphTimeLabelLayer(TGraphLayer& layer, const TGraphPaintContext& c)
{
    TAxisTextPainter axis(layer, c);
    const int h = axis.LineHeight();
    for (const TGraphTimeLabel& label : GraphTimeLabels(c)) {
        // A label may carry a date, a time or both; an empty part is skipped. The date is centred
        // on its own position, which can differ from that of the time. With rows of 10 in a height
        // of 400, dates start at 371 and times at 384, leaving 3 pixels between them and 6 below.
        if (!label.Date.isEmpty())
            DrawLayerText(axis.Painter(), layer, label.DateX - axis.Width(label.Date) / 2, c.View.Height - 2 * h - 9,
                          label.Date);
        if (!label.Time.isEmpty())
            DrawLayerText(axis.Painter(), layer, label.X - axis.Width(label.Time) / 2, c.View.Height - h - 6, label.Time);
    }
}

void DrawGraphValueLabelLayer(TGraphLayer& layer, const TGraphPaintContext& c)
{
    const TGraphValueLabels labels = ValueLabels(c.View, c.Grid, c.DisplayedParameter);
    const QFontMetrics metrics(c.Settings.AxisFont);
    // The column is as wide as the wider of these two texts, plus a margin of 6.
    const int right =
        std::max(metrics.horizontalAdvance(labels.FirstText), metrics.horizontalAdvance(labels.SpanBelowText)) + 6;
    // The labels stand in a column at the left, right-aligned: the layer is only as wide as their
    // ink (with a glyph's width to spare), so that it takes no page of memory for every row of
    // the graph it crosses.
    int ink = right;
    // Finds how far a glyph reaches past its advance: with right = 46, an advance of 40 and ink
    // ending at 41, the label needs 46 - 40 + 41 + 1 = 48 pixels.
    for (const TGraphValueLabel& label : labels.Labels)
        ink = std::max(ink, right - metrics.horizontalAdvance(label.Text) + metrics.boundingRect(label.Text).right() + 1);
    // Limited to the view's width, so a very narrow graph does not get a label layer wider than
    // itself.
    TAxisTextPainter axis(layer, c, std::min(ink + metrics.maxWidth() + 2, c.View.Width));
    // Subtracting half a line height centres the text vertically on its grid line.
    for (const TGraphValueLabel& label : labels.Labels)
        DrawLayerText(axis.Painter(), layer, right - axis.Width(label.Text), label.Y - axis.LineHeight() / 2, label.Text);
}

}  // namespace kvw
