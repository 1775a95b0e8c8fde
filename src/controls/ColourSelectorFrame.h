#pragma once

// A colour swatch with a button; the button or a click on the swatch opens the colour dialog. The
// value is a colour number as the settings file stores it (00BBGGRRh).

#include <QFrame>

#include <cstdint>

class QLabel;
class QToolButton;

namespace kvw {

class TColourSelectorFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TColourSelectorFrame(QWidget* parent = nullptr);

    void SetColour(std::int32_t colour);
    std::int32_t GetColour() const { return FColour; }
    // The colour dialog, preset to the swatch; the swatch takes the colour the user confirms.
    void Button1Click();

    QFrame* ColourPanel() const { return FColourPanel; }
    QToolButton* Button1() const { return FButton1; }
    QLabel* Label() const { return FLabel; }

Q_SIGNALS:
    // The user confirmed a colour in the dialog.
    void ColourChosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* FColourPanel;
    QToolButton* FButton1;
    QLabel* FLabel;
    std::int32_t FColour = 0;
};

} // namespace kvw
