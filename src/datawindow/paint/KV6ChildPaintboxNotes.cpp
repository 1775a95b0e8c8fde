// Pictures, frames, wrapped text and the framed notes of the text surface.

#include "datawindow/paint/KV6ChildPaintbox.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/paint/KV6PNGRoutines.h"
#include "datawindow/picture/KV6LoggerPicture.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kvw {

namespace {

constexpr int kNotePictureSize = 48;
constexpr int kMinimumPictureColumn = 100;
constexpr int kMinimumNoteWidth = 300;
constexpr int kNotePadding = 8;
constexpr int kCaptionGap = 18;
constexpr int kCaptionBlockPadding = 10;
constexpr int kTextColumnGap = 40;
// The text column's left gap of 40 plus 8 of padding, so wrapped text ends 8 pixels short of the
// frame's right edge.
constexpr int kTextColumnMargin = 48;
const QColor kNoteFrame(0xC0, 0xC0, 0xC0);
const QColor kCautionColour(0x80, 0, 0);
const QColor kInformationColour(0x80, 0x80, 0x80);

// A warning triangle and an information disc, drawn once at the size of the notes' pictures.
QImage DrawNotePicture(bool caution)
{
    QImage image(kNotePictureSize, kNotePictureSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn on it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = kNotePictureSize;
    QFont font(QStringLiteral("Tahoma"));
    font.setBold(true);
    font.setPixelSize(static_cast<int>(s * 0.55));
    p.setFont(font);
    if (caution) {
        QPainterPath triangle;
        triangle.moveTo(s / 2, 2);
        triangle.lineTo(s - 2, s - 3);
        triangle.lineTo(2, s - 3);
        triangle.closeSubpath();
        p.setPen(QPen(QColor(0x80, 0, 0), 2));
        p.setBrush(QColor(0xFF, 0xD7, 0x00));
        p.drawPath(triangle);
        p.setPen(Qt::black);
        // The box starts at 9.6 and is 36 high, which centres the mark at 27.6 instead of 24, in
        // the wider part of the triangle.
        p.drawText(QRectF(0, s * 0.2, s, s * 0.75), Qt::AlignCenter, QStringLiteral("!"));
    } else {
        p.setPen(QPen(QColor(0x20, 0x4A, 0x87), 2));
        p.setBrush(QColor(0x34, 0x65, 0xA4));
        p.drawEllipse(QRectF(2, 2, s - 4, s - 4));
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("i"));
    }
    return image;
}

}  // namespace

const QImage& TChildFormPaintBox::CautionPicture()
{
    // Drawn on the first call and kept until the program ends, so callers may hold the reference.
    // Drawing at static initialisation would come before the application object that Qt needs for
    // fonts.
    static const QImage picture = DrawNotePicture(true);
    return picture;
}

const QImage& TChildFormPaintBox::InformationPicture()
{
    static const QImage picture = DrawNotePicture(false);
    return picture;
}

// Without a painter nothing is drawn, but the extents still grow, so the same calls can measure a
// page. The other drawing methods here follow the same rule.
void TChildFormPaintBox::DrawGraphic(int x, int y, const QImage& picture)
{
    if (painter_ != nullptr && !picture.isNull())
        painter_->drawImage(Screen(x, y), picture);
    // The extents grow from the text cursor, not from the drawing point.
    GrowExtents(CursorX + picture.width(), CursorY + picture.height());
}

void TChildFormPaintBox::DrawPNGScaledAt(int x, int y, const QImage& picture, int height, int width)
{
    // A null picture takes no room at all. A picture 1 pixel wide passes this test: DrawPNGScaled
    // draws nothing for it, yet the requested width and height still count in the extents.
    if (picture.width() < 1)
        return;
    if (painter_ != nullptr)
        DrawPNGScaled(*painter_, Screen(x, y).x(), Screen(x, y).y(), picture, height, width);
    GrowExtents(CursorX + width, CursorY + height);
}

void TChildFormPaintBox::DrawLoggerPictureAt(int x, int y, int glyphSet, int badge, int caseAppearance, bool locked)
{
    if (painter_ != nullptr) {
        const QPoint at = Screen(x, y);
        DrawSummaryHeaderPicture(*painter_, at.x(), at.y(), glyphSet, badge, caseAppearance, locked, HostGraphicsDebug());
    }
    GrowExtents(CursorX + kSummaryPictureWidth, CursorY + SummaryHeaderPictureHeight(glyphSet));
}

void TChildFormPaintBox::DrawFrame(int x, int y, const QColor& colour, int height, int width)
{
    if (painter_ != nullptr) {
        painter_->setPen(colour);
        painter_->setBrush(Qt::NoBrush);
        // drawRect with a one-pixel pen covers one pixel more than the size given, so a width of
        // 300 must be passed as 299 to fill x to x + 299.
        painter_->drawRect(QRect(Screen(x, y), QSize(width - 1, height - 1)));
    }
    // Here the extents grow from the frame's own corner, and the cursor moves to its lower edge so
    // that what follows starts below it.
    GrowExtents(x + width, y + height);
    CursorY = y + height;
}

// Breaks the text at carriage returns and between words, and returns the height used, measured by
// how far CursorY moved. Empty text still takes one NewLine.
int TChildFormPaintBox::WrappedTextAt(int x, int y, const QString& text, int width)
{
    CursorX = x;
    CursorY = y;
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    for (QString line : normalised.split(QLatin1Char('\r'))) {
        // Two blanks become one, twice over, as after a full stop.
        line.replace(QStringLiteral("  "), QStringLiteral(" "));
        line.replace(QStringLiteral("  "), QStringLiteral(" "));
        for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The word is measured without its trailing blank, so a word that just fits stays on
            // the line.
            if (CursorX + TextWidth(word) > x + width) {
                NewLine();
                CursorX = x;
            }
            WriteText(word + QLatin1Char(' '));
        }
        NewLine();
        // Each new line must start at the column's left edge, whatever CursorX NewLine leaves.
        CursorX = x;
    }
    return CursorY - y;
}

void TChildFormPaintBox::MessageBox(int x, int y, const QColor& colour, const QString& text, const QString& caption,
                                    const QImage& picture, int width)
{
    UseTitleFont();
    SetFontColour(colour);
    // Measured while the title font is set, because the caption is drawn in that font.
    const int captionHeight = TextHeight(caption);
    // With a 48-pixel picture the column is 100 wide and its centre lies at x + 58, so the picture
    // covers x + 34 to x + 82.
    const int pictureColumn = std::max(picture.width(), kMinimumPictureColumn);
    const int boxWidth = std::max(width, kMinimumNoteWidth);
    const int centre = x + pictureColumn / 2 + kNotePadding;
    if (painter_ != nullptr && !picture.isNull())
        painter_->drawImage(Screen(centre - picture.width() / 2, y + kNotePadding), picture);
    CentredTextAt(centre, y + picture.height() + kCaptionGap, caption);
    UseBodyFont();
    SetFontColour(colour);
    // In a box 300 wide with that column, text starts at x + 140 and wraps at 152 pixels, ending
    // at x + 292.
    const int textHeight = WrappedTextAt(x + pictureColumn + kTextColumnGap, y + kNotePadding, text,
                                         boxWidth - pictureColumn - kTextColumnMargin);
    // The taller column decides. A 48-pixel picture with a caption 20 high needs 78, so the box is
    // at least 94 high with both paddings.
    const int height = std::max(picture.height() + captionHeight + kCaptionBlockPadding, textHeight) + 2 * kNotePadding;
    // The frame comes last because its height depends on the wrapped text. It has no fill, so it
    // covers nothing already drawn, and it puts CursorY at the box's lower edge for HalfLine.
    DrawFrame(x, y, kNoteFrame, height, boxWidth);
    HalfLine();
}

void TChildFormPaintBox::CautionBox(int x, int y, const QString& text, int width)
{
    MessageBox(x, y, kCautionColour, text, QStringLiteral("CAUTION"), CautionPicture(), width);
}

void TChildFormPaintBox::InformationBox(int x, int y, const QString& text, int width)
{
    MessageBox(x, y, kInformationColour, text, QStringLiteral("Information"), InformationPicture(), width);
}

}  // namespace kvw
