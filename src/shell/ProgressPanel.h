#pragma once

// A panel that shows a text over a bar of position out of maximum.

#include <QColor>
#include <QFrame>

#include <cstdint>
#include <functional>

namespace kvw {

// round(position / maximum x width), halves to even, within 0..width; 0 for no maximum.
int ProgressBarWidth(int32_t position, int32_t maximum, int width);

class TProgressPanel : public QFrame {
public:
    explicit TProgressPanel(QWidget* parent = nullptr);

    void SetPosition(int32_t position);
    void SetMaximum(int32_t maximum);
    void SetText(const QString& text);
    int32_t Position() const { return FPosition; }
    int32_t Maximum() const { return FMaximum; }
    QString Text() const { return FText; }
    int BarWidth() const { return FBarWidth; }

    QColor BackgroundColour{250, 250, 210};
    QColor BarColour{100, 149, 237};
    QColor TextColour{0, 0, 128};
    std::function<bool()> OnAbortPoll;  // kept for the panel's users; the panel never calls it

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int32_t FPosition = 0;
    int32_t FMaximum = 0;
    int FBarWidth = 0;
    QString FText;
};

}  // namespace kvw
