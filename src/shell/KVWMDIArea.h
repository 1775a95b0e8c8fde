#pragma once

// The area the data windows live in, with the wallpaper behind them: a picture in the middle,
// the customer's logo top left and the program's label bottom left.

#include <QImage>
#include <QMdiArea>
#include <QPixmap>

namespace kvw {

class TKVWMDIArea : public QMdiArea {
    Q_OBJECT
public:
    explicit TKVWMDIArea(QWidget* parent = nullptr);

    void SetLabelText(const QString& text);
    QString LabelText() const { return FLabelText; }
    // The logo as shown: natural size, narrowed to 225 pixels when wider than 224.
    void SetLogo(const QImage& logo);
    QSize LogoSize() const { return FLogo.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QPixmap& Picture();

    QPixmap FWallpaper; // read at the first paint: a start need not wait for it
    bool FWallpaperRead = false;
    QPixmap FLogo;
    QString FLabelText;
};

}  // namespace kvw
