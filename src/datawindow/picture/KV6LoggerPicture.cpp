/*
 * Draws the logger, label, probe, digit, folder, lock and badge pictures from vector shapes at
 * whatever size is asked. Each picture function first rejects a wrong index or a size too small to
 * draw, then opens a TDesignCanvas, which maps fixed design coordinates onto the target rectangle
 * and restores the painter at the end. RenderPicture turns a single picture into an image at its
 * design size. DrawLoggerMimic stacks several pictures as the case table says, and
 * DrawSummaryHeaderPicture chooses between that stack and a folder, then lays the badge on top.
 */
#include "datawindow/picture/KV6LoggerPicture.h"

#include "foundation/Rounding.h"
#include "loggermodel/KV6CaseColours.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace kvw {

namespace {

// The Summary lets its first lines run into the lowest 30 % of a logger's picture: the case, label,
// digit and probe keep to the upper part of the body design, and the badge to the picture's
// upper right, so that nothing drawn meets a line of text.
constexpr QSize kBodySize(400, 300);
constexpr QSize kDigitSize(60, 80);
constexpr QSize kFolderSize(400, 300);
constexpr QSize kBadgeSize(329, 216);
constexpr QSize kLockSize(60, 75);
// The counts include index 0 and the other placeholders, so the highest index is one less: 21
// bodies are 0 to 20. The Is...Picture functions decide which indexes are really drawn.
constexpr int kBodyCount = 21;
constexpr int kLabelCount = 23;
constexpr int kProbeCount = 8;
constexpr int kDigitCount = 13;
constexpr int kFolderCount = 6;
constexpr int kStatusCount = 10;

// Draws in a picture's design coordinates scaled onto the target rectangle.
class TDesignCanvas {
public:
    // Saves the painter's state for the canvas's lifetime. The painter is held by reference and
    // must outlive the canvas.
    TDesignCanvas(QPainter& painter, QSize design, int x, int y, int width, int height) : painter_(painter)
    {
        painter_.save();
        painter_.setRenderHint(QPainter::Antialiasing);
        // Translating before scaling keeps x and y in target units. A 400 x 300 design drawn at
        // 200 x 150 is halved, so design point (300, 180) lands at (x + 150, y + 90).
        painter_.translate(x, y);
        painter_.scale(double(width) / design.width(), double(height) / design.height());
    }
    // Takes back transform, pen, brush and font together, so pictures drawn one after another do
    // not affect each other.
    ~TDesignCanvas() { painter_.restore(); }
    // A copy would restore the same saved state twice.
    TDesignCanvas(const TDesignCanvas&) = delete;
    TDesignCanvas& operator=(const TDesignCanvas&) = delete;
    QPainter* operator->() { return &painter_; }

private:
    QPainter& painter_;
};

// Placeholders are 1 x 1 and must draw nothing, so a side of 1 is already too small.
bool Drawable(int width, int height)
{
    return width > 1 && height > 1;
}

QColor BodyColour(int index)
{
    switch (index) {
    case 2:
    case 3:
    case 8: return QColor(250, 225, 0);   // yellow cases
    case 4: return QColor(255, 150, 20);  // orange
    case 5: return QColor(210, 25, 30);   // red
    case 6: return QColor(20, 140, 50);   // green
    case 7: return QColor(25, 80, 200);   // blue
    case 10:
    case 11: return QColor(245, 240, 215);  // beige
    default: return QColor(150, 150, 155);  // grey: unknown and other cases
    }
}

// Text points to a string literal and is not owned.
struct TLabelStyle {
    QColor Band;
    const char* Text;
};

// Indexes without a case of their own, such as 3, 7 and 10 to 22, share the grey band.
TLabelStyle LabelStyle(int index)
{
    switch (index) {
    case 1: return {QColor(40, 40, 120), "KELVANORIX"};
    case 2: return {QColor(200, 30, 30), "EXPORT"};
    case 4: return {QColor(30, 110, 200), "RH"};
    case 5: return {QColor(20, 130, 60), "OSTREL"};
    case 6: return {QColor(20, 60, 170), "NIVARO"};
    case 8: return {QColor(90, 90, 100), "SCIENTIFIC"};
    case 9: return {QColor(200, 0, 0), "MEDICAL"};
    default: return {QColor(70, 70, 70), "LOGGER"};
    }
}

}  // namespace

QSize LoggerBodyPictureSize() { return kBodySize; }
QSize DigitPictureSize() { return kDigitSize; }
// All folders have the same design size, so the index is ignored.
QSize FolderPictureSize(int) { return kFolderSize; }
QSize StatusBadgePictureSize() { return kBadgeSize; }
QSize LockPictureSize() { return kLockSize; }

// Index 0 is a real picture only for bodies; the other sets start at 1 or 2.
bool IsLoggerBodyPicture(int index) { return index >= 0 && index < kBodyCount; }
bool IsLabelPicture(int index) { return index >= 1 && index < kLabelCount; }
bool IsProbePicture(int index) { return index >= 2 && index < kProbeCount; }  // 1: the sensor is inside
bool IsDigitPicture(int index) { return index >= 1 && index < kDigitCount; }
bool IsFolderPicture(int index) { return index >= 1 && index < kFolderCount; }
bool IsStatusBadgePicture(int index) { return index >= 2 && index < kStatusCount; }  // 1: unknown state

// A case colour other than kNoColour replaces the colour chosen by index. The index still decides
// whether anything is drawn and whether the slots appear.
void DrawLoggerBodyPicture(QPainter& painter, int index, std::uint32_t caseColour, int x, int y, int width, int height)
{
    if (!IsLoggerBodyPicture(index) || !Drawable(width, height))
        return;
    TDesignCanvas c(painter, kBodySize, x, y, width, height);
    const QColor colour = caseColour == kNoColour ? BodyColour(index)
                                                  : QColor(RedOf(caseColour), GreenOf(caseColour), BlueOf(caseColour));
    c->setPen(QPen(colour.darker(170), 4));
    c->setBrush(colour);
    // The body ends at 200 of the design's 300 units, and its outline adds 2 more, so it stays
    // above the lowest 30 %, which begins at 210.
    c->drawRoundedRect(QRectF(8, 8, 332, 192), 30, 30);
    c->setPen(Qt::NoPen);
    c->setBrush(colour.lighter(125));
    c->drawRoundedRect(QRectF(20, 16, 308, 22), 10, 10);  // the moulded top edge
    c->setBrush(QColor(40, 200, 60));
    c->drawEllipse(QPointF(300, 180), 7, 7);  // the LED
    if (index == 11) {  // the humidity case breathes through slots
        c->setBrush(colour.darker(150));
        // The slots start at 50, 72, 94, 116 and 138 and the last ends at 146, well above the LED.
        for (int slot = 0; slot < 5; ++slot)
            c->drawRoundedRect(QRectF(290, 50 + slot * 22, 34, 8), 4, 4);
    }
}

void DrawLabelPicture(QPainter& painter, int index, int x, int y, int width, int height)
{
    if (!IsLabelPicture(index) || !Drawable(width, height))
        return;
    TDesignCanvas c(painter, kBodySize, x, y, width, height);
    const TLabelStyle style = LabelStyle(index);
    c->setPen(QPen(QColor(120, 120, 120), 2));
    c->setBrush(QColor(252, 252, 250));
    c->drawRoundedRect(QRectF(36, 48, 190, 120), 8, 8);
    c->setPen(Qt::NoPen);
    c->setBrush(style.Band);
    // Set in by one unit, half the outline's width, so the panel's grey edge stays visible round
    // the band.
    c->drawRect(QRectF(37, 49, 188, 30));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(20);
    font.setBold(true);
    c->setFont(font);
    c->setPen(Qt::white);
    c->drawText(QRectF(37, 49, 188, 30), Qt::AlignCenter, QString::fromLatin1(style.Text));
    c->setPen(QPen(QColor(150, 150, 150), 2));
    // Three ruled lines at 100, 122 and 144 stand for writing on the panel.
    for (int line = 0; line < 3; ++line)
        c->drawLine(QPointF(50, 100 + line * 22), QPointF(212, 100 + line * 22));
    // Both bars are centred on (184, 136). They are drawn after the ruled lines so that they cover
    // them.
    if (index == 9) {  // the medical cross
        c->setPen(Qt::NoPen);
        c->setBrush(QColor(200, 0, 0));
        c->drawRect(QRectF(178, 118, 12, 36));
        c->drawRect(QRectF(166, 130, 36, 12));
    }
}

void DrawProbePicture(QPainter& painter, int index, int x, int y, int width, int height)
{
    if (!IsProbePicture(index) || !Drawable(width, height))
        return;
    TDesignCanvas c(painter, kBodySize, x, y, width, height);
    // The cable starts 2 units inside the body's right edge at 340, so that no gap shows where it
    // leaves the case.
    QPainterPath cable(QPointF(338, 104));
    cable.cubicTo(QPointF(372, 104), QPointF(385, 128), QPointF(380, 156));
    c->setPen(QPen(QColor(30, 30, 30), 8, Qt::SolidLine, Qt::RoundCap));
    c->setBrush(Qt::NoBrush);
    c->drawPath(cable);
    // The tip starts where the cable ends, at (380, 156); picture 3 has a thinner one.
    c->setPen(QPen(QColor(190, 190, 200), index == 3 ? 6 : 9, Qt::SolidLine, Qt::RoundCap));
    c->drawLine(QPointF(380, 156), QPointF(384, 198));
}

void DrawDigitPicture(QPainter& painter, int index, int x, int y, int width, int height)
{
    if (!IsDigitPicture(index) || !Drawable(width, height))
        return;
    TDesignCanvas c(painter, kDigitSize, x, y, width, height);
    c->setPen(QPen(QColor(20, 20, 20), 2));
    c->setBrush(QColor(45, 45, 50));
    c->drawRoundedRect(QRectF(2, 2, 56, 76), 10, 10);
    QFont font(QStringLiteral("Tahoma"));
    // Two digits must share the same 56-unit plate, so from 10 on the font is smaller.
    font.setPixelSize(index >= 10 ? 34 : 54);
    font.setBold(true);
    c->setFont(font);
    c->setPen(Qt::white);
    c->drawText(QRectF(2, 2, 56, 76), Qt::AlignCenter, QString::number(index));
}

void DrawLockPicture(QPainter& painter, int x, int y, int width, int height)
{
    if (!Drawable(width, height))
        return;
    TDesignCanvas c(painter, kLockSize, x, y, width, height);
    c->setPen(QPen(QColor(60, 60, 60), 7));
    c->setBrush(Qt::NoBrush);
    // Angles count in sixteenths of a degree, from three o'clock anticlockwise, so this is the
    // upper half of the ellipse. It ends at height 25, where the two straight legs carry on.
    c->drawArc(QRectF(13, 5, 34, 40), 0, 180 * 16);
    c->drawLine(QPointF(13, 25), QPointF(13, 35));
    c->drawLine(QPointF(47, 25), QPointF(47, 35));
    c->setPen(QPen(QColor(120, 90, 0), 2));
    c->setBrush(QColor(230, 180, 20));
    // Drawn after the shackle and starting at 32, so the body covers the legs' lower ends at 35.
    c->drawRoundedRect(QRectF(4, 32, 52, 40), 6, 6);
    c->setPen(Qt::NoPen);
    c->setBrush(QColor(60, 40, 0));
    c->drawEllipse(QPointF(30, 48), 5, 5);
    c->drawRect(QRectF(28, 50, 4, 12));
}

void DrawFolderPicture(QPainter& painter, int index, int x, int y, int width, int height)
{
    if (!IsFolderPicture(index) || !Drawable(width, height))
        return;
    TDesignCanvas c(painter, kFolderSize, x, y, width, height);
    c->setPen(QPen(QColor(150, 110, 20), 4));
    c->setBrush(QColor(240, 200, 90));
    QPainterPath back;
    back.moveTo(20, 60);
    back.lineTo(140, 60);
    back.lineTo(165, 35);
    back.lineTo(260, 35);
    back.lineTo(280, 60);
    back.lineTo(380, 60);
    back.lineTo(380, 280);
    back.lineTo(20, 280);
    back.closeSubpath();
    // The back with its tab goes first; the front panel drawn next covers its lower part from 95
    // down.
    c->drawPath(back);
    c->setBrush(QColor(250, 220, 120));
    c->drawRoundedRect(QRectF(20, 95, 360, 185), 10, 10);
    if (index == 4) {  // a globe for the web store
        c->setPen(QPen(QColor(20, 70, 160), 6));
        c->setBrush(QColor(120, 180, 250));
        c->drawEllipse(QPointF(200, 188), 62, 62);
        c->setBrush(Qt::NoBrush);
        // The narrow ellipse is a meridian and the line below it the equator, both reaching
        // exactly to the globe's edge.
        c->drawEllipse(QPointF(200, 188), 26, 62);
        c->drawLine(QPointF(138, 188), QPointF(262, 188));
    }
}

void DrawStatusBadgePicture(QPainter& painter, int index, int x, int y, int width, int height)
{
    if (!IsStatusBadgePicture(index) || !Drawable(width, height))
        return;
    TDesignCanvas c(painter, kBadgeSize, x, y, width, height);
    // The list is indexed by badge number. The first two entries are fillers, because
    // IsStatusBadgePicture turns 0 and 1 away before this point.
    static const std::array<QColor, kStatusCount> colours = {
        QColor(), QColor(), QColor(120, 120, 120), QColor(120, 120, 120), QColor(20, 150, 40),
        QColor(255, 150, 0), QColor(30, 90, 230), QColor(150, 10, 10), QColor(110, 110, 110), QColor(120, 120, 120)};
    // The symbol is drawn at 54 units round its centre and scaled to the disc, which sits on the
    // picture's upper right (placed at 99, 31 it ends at 356, 186 of a 360 x 270 picture).
    constexpr double kSymbolRadius = 54;
    constexpr double kDiscRadius = 36;
    c->translate(217, 115);
    // Pens shrink with the shapes: at 36 / 54 a stroke of 12 becomes 8 badge units. The scale
    // comes after the move, so the disc's centre stays at (217, 115).
    c->scale(kDiscRadius / kSymbolRadius, kDiscRadius / kSymbolRadius);
    const QPointF centre(0, 0);
    c->setPen(QPen(Qt::white, 8));
    c->setBrush(colours.at(static_cast<std::size_t>(index)));
    c->drawEllipse(centre, kSymbolRadius, kSymbolRadius);
    c->setPen(QPen(Qt::white, 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this the clock's ring would be filled with the disc's brush; only the square sets a
    // brush again.
    c->setBrush(Qt::NoBrush);
    switch (index) {
    case 4:  // ready: a tick
        c->drawPolyline(QPolygonF({QPointF(-26, 2), QPointF(-6, 22), QPointF(28, -20)}));
        break;
    case 5:  // waiting to start: a clock
        c->drawEllipse(centre, 32, 32);
        c->drawPolyline(QPolygonF({QPointF(0, -20), centre, QPointF(16, 8)}));
        break;
    case 6:  // logging: a pulse
        c->drawPolyline(QPolygonF({QPointF(-34, 0), QPointF(-14, 0), QPointF(-4, -26), QPointF(8, 24), QPointF(18, 0),
                                   QPointF(34, 0)}));
        break;
    case 7:  // stopped: a square
        c->setBrush(Qt::white);
        c->drawRect(QRectF(-20, -20, 40, 40));
        break;
    default:  // unconfigured and others: an exclamation mark
        // Badges 2, 3, 8 and 9 come here and differ only in disc colour. The pen's round cap turns
        // the single point below into the dot.
        c->drawLine(QPointF(0, -30), QPointF(0, 6));
        c->drawPoint(QPointF(0, 28));
        break;
    }
}

// Gives the number of indexes, placeholders included, which TContainerForm::Collection runs
// through from 0.
int PictureCount(TPictureSet set)
{
    switch (set) {
    case TPictureSet::LoggerBase: return kBodyCount;
    case TPictureSet::Label: return kLabelCount;
    case TPictureSet::Probe: return kProbeCount;
    case TPictureSet::Digit: return kDigitCount;
    case TPictureSet::Folder: return kFolderCount;
    case TPictureSet::Status: return kStatusCount;
    }
    return 0;
}

// An index that is not drawn gives 1 x 1, so RenderPicture can make an image for it without a
// special case.
QSize PictureSize(TPictureSet set, int index)
{
    const QSize placeholder(1, 1);
    switch (set) {
    case TPictureSet::LoggerBase: return IsLoggerBodyPicture(index) ? kBodySize : placeholder;
    case TPictureSet::Label: return IsLabelPicture(index) ? kBodySize : placeholder;
    case TPictureSet::Probe: return IsProbePicture(index) ? kBodySize : placeholder;
    case TPictureSet::Digit: return IsDigitPicture(index) ? kDigitSize : placeholder;
    case TPictureSet::Folder: return IsFolderPicture(index) ? FolderPictureSize(index) : placeholder;
    case TPictureSet::Status: return IsStatusBadgePicture(index) ? kBadgeSize : placeholder;
    }
    return placeholder;
}

QImage RenderPicture(TPictureSet set, int index)
{
    const QSize size = PictureSize(set, index);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // For a placeholder the call below draws nothing, and this transparent pixel is the whole
    // result.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const int w = size.width();
    const int h = size.height();
    switch (set) {
    // Passing kNoColour gives the body the standard colour of its index, as no case entry is
    // involved here.
    case TPictureSet::LoggerBase: DrawLoggerBodyPicture(painter, index, kNoColour, 0, 0, w, h); break;
    case TPictureSet::Label: DrawLabelPicture(painter, index, 0, 0, w, h); break;
    case TPictureSet::Probe: DrawProbePicture(painter, index, 0, 0, w, h); break;
    case TPictureSet::Digit: DrawDigitPicture(painter, index, 0, 0, w, h); break;
    case TPictureSet::Folder: DrawFolderPicture(painter, index, 0, 0, w, h); break;
    case TPictureSet::Status: DrawStatusBadgePicture(painter, index, 0, 0, w, h); break;
    }
    return image;
}

void DrawLoggerMimic(QPainter& painter, int x, int y, int width, int height, int caseAppearance, bool locked,
                     bool debugFrames)
{
    // Outlines an area for debugging and keeps the painter's pen and brush as they were. The 1
    // taken off each side keeps the outline inside the area.
    const auto frame = [&](const QColor& colour, int fx, int fy, int fw, int fh) {
        if (!debugFrames)
            return;
        painter.save();
        painter.setPen(colour);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(fx, fy, fw - 1, fh - 1);
        painter.restore();
    };
    const TCaseIDEntry& entry = CaseIDEntry(caseAppearance);
    // Body, probe and label share one design size and are given the same rectangle, so their
    // coordinates fit together. The order matters: later pictures cover earlier ones.
    DrawLoggerBodyPicture(painter, entry.LoggerPicture, entry.CaseColour, x, y, width, height);
    frame(Qt::blue, x, y, width, height);
    DrawProbePicture(painter, entry.ProbePicture, x, y, width, height);
    DrawLabelPicture(painter, entry.LabelPicture, x, y, width, height);
    frame(Qt::green, x + 1, y + 1, width - 2, height - 2);
    const int digitWidth = static_cast<int>(Round(width * 0.25));
    // Height follows from the digit's own 60 x 80 design, not from the logger's height. At 360 x
    // 270 the digit is 90 x 120 and sits at (x + 216, y + 54), ending 174 down, above the lowest
    // 30 %.
    const int digitHeight = static_cast<int>(Round(double(digitWidth) * kDigitSize.height() / kDigitSize.width()));
    const QPoint digit(x + static_cast<int>(Round(width * 0.6)), y + static_cast<int>(Round(height * 0.2)));
    DrawDigitPicture(painter, entry.ThirdPicture, digit.x(), digit.y(), digitWidth, digitHeight);
    frame(Qt::magenta, digit.x(), digit.y(), digitWidth, digitHeight);
    // The lock is the last layer, so an unlocked logger is complete here.
    if (!locked)
        return;
    const int lockWidth = static_cast<int>(Round(width * 0.25));
    const int lockHeight = static_cast<int>(Round(double(lockWidth) * kLockSize.height() / kLockSize.width()));
    // At 320 x 240 the lock is 80 x 100 and sits at (x + 80, y + 24), over the label's left part.
    const QPoint lock(x + static_cast<int>(Round(width * 0.25)), y + static_cast<int>(Round(height * 0.1)));
    DrawLockPicture(painter, lock.x(), lock.y(), lockWidth, lockHeight);
    frame(Qt::red, lock.x(), lock.y(), lockWidth, lockHeight);
}

// The result selects the header picture. The two file glyphs also serve directly as folder picture
// indexes, so their numbers must stay in step with DrawFolderPicture.
int SummaryGlyphOfSource(int dataSource)
{
    switch (dataSource) {
    case KV6DataSetSource::None: return SummaryGlyph::NoData;
    case KV6DataSetSource::File:
    case KV6DataSetSource::LegacyFile: return SummaryGlyph::File;
    case KV6DataSetSource::WebFile:
    case KV6DataSetSource::WebLegacyFile: return SummaryGlyph::WebFile;
    // Every source not listed above counts as a logger.
    default: return SummaryGlyph::Logger;
    }
}

int SummaryHeaderPictureHeight(int glyphSet)
{
    const auto heightOf = [](QSize design) {
        // The conversion to double keeps the fraction for Round. A width of 360 and a 400 x 300
        // design give 270.
        return static_cast<int>(Round(double(kSummaryPictureWidth) * design.height() / design.width()));
    };
    switch (glyphSet) {
    // A height of 1 makes DrawFolderPicture draw nothing, as it fails the Drawable test.
    case SummaryGlyph::NoData: return 1;
    case SummaryGlyph::File:
    case SummaryGlyph::WebFile: return heightOf(FolderPictureSize(glyphSet));
    default: return heightOf(kBodySize);
    }
}

void DrawSummaryHeaderPicture(QPainter& painter, int x, int y, int glyphSet, int badge, int caseAppearance, bool locked,
                              bool debugFrames)
{
    const int height = SummaryHeaderPictureHeight(glyphSet);
    if (glyphSet == SummaryGlyph::Logger)
        DrawLoggerMimic(painter, x, y, kSummaryPictureWidth, height, caseAppearance, locked, debugFrames);
    else
        DrawFolderPicture(painter, glyphSet, x, y, kSummaryPictureWidth, height);
    // The badge has a fixed offset and its own design size, so it is drawn unscaled and does not
    // follow the height chosen above.
    const QRect badgeArea(x + 99, y + 31, kBadgeSize.width(), kBadgeSize.height());
    // Drawn last to lie over the logger or folder, whatever the glyph set. A badge number below 2
    // or above 9 draws nothing.
    DrawStatusBadgePicture(painter, badge, badgeArea.x(), badgeArea.y(), badgeArea.width(), badgeArea.height());
    if (debugFrames) {
        painter.save();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QColor(128, 128, 128));
        painter.drawRect(x, y, kSummaryPictureWidth - 1, height - 1);
        painter.setPen(QColor(255, 165, 0));
        painter.drawRect(badgeArea.adjusted(0, 0, -1, -1));
        painter.restore();
    }
}

}  // namespace kvw
