/*
 * Paints the backdrop behind the data windows: the plain background first, then the picture, the
 * logo and the label, so that a later one lies on top where they overlap. The setters only store
 * what to show and ask the viewport to repaint. At each paint the sizes of viewport, picture and
 * label go to PlaceWallpaper, which answers with the positions.
 */
#include "shell/KVWMDIArea.h"

#include "shell/KVWMainFormLogic.h"

#include <QFontMetrics>
#include <QPainter>

namespace kvw {

namespace {

const QColor kCream(255, 251, 240);
const QColor kSilver(192, 192, 192);
constexpr int kLabelPointSize = 14;

QFont LabelFont(const QFont& base)
{
    QFont font = base;
    font.setItalic(true);
    font.setPointSize(kLabelPointSize);
    return font;
}

}  // namespace

TKVWMDIArea::TKVWMDIArea(QWidget* parent) : QMdiArea(parent)
{
    setObjectName(QStringLiteral("MDIArea"));
    setBackground(kCream);
    // Data windows larger than the area (a small screen) scroll into view: without scroll bars their
    // least size would be the main window's too, and that window would not fit the screen.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TKVWMDIArea::SetLabelText(const QString& text)
{
    FLabelText = text;
    viewport()->update();
}

void TKVWMDIArea::SetLogo(const QImage& logo)
{
    const QSize size = CustomerLogoSize(logo.size());
    FLogo = QPixmap::fromImage(size == logo.size() ? logo
                                                    : logo.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    viewport()->update();
}

const QPixmap& TKVWMDIArea::Picture()
{
    // The flag, not the pixmap, decides, so a picture that failed to load is not tried again at
    // each paint.
    if (!FWallpaperRead) {
        FWallpaper.load(QStringLiteral(":/kvw/wallpaper/Wallpaper.svg"));
        FWallpaperRead = true;
    }
    return FWallpaper;
}

void TKVWMDIArea::paintEvent(QPaintEvent* event)
{
    QMdiArea::paintEvent(event);
    // A scroll area shows its contents on the viewport, so the painter must open there.
    QPainter painter(viewport());
    const QFont font = LabelFont(painter.font());
    const QFontMetrics metrics(font);
    TWallpaperInputs inputs;
    inputs.Client = viewport()->size();
    inputs.Picture = Picture().size();
    // The large square only bounds the measuring; drawText below must use the same font and flags
    // to fit the result.
    inputs.Label = metrics.boundingRect(QRect(0, 0, 4096, 4096), Qt::AlignLeft | Qt::AlignTop, FLabelText).size();
    const TWallpaperPlaces places = PlaceWallpaper(inputs);
    painter.drawPixmap(places.Picture, Picture());
    if (!FLogo.isNull())
        painter.drawPixmap(places.Logo, FLogo);
    painter.setFont(font);
    painter.setPen(kSilver);
    painter.drawText(QRect(places.Label, inputs.Label), Qt::AlignLeft | Qt::AlignTop, FLabelText);
}

}  // namespace kvw
