/*
 * Shows a stored colour number as a filled swatch and lets the user replace it. The button and a
 * left click on the swatch both end in Button1Click, which passes the accepted colour to SetColour
 * and then emits ColourChosen. SetColour itself emits nothing, so an owner can load a value
 * without hearing it back as a choice.
 */
#include "controls/ColourSelectorFrame.h"

#include "controls/ControlHelpers.h"

#include <QColorDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace kvw {

namespace {

constexpr int kSwatchWidth = 32;

} // namespace

TColourSelectorFrame::TColourSelectorFrame(QWidget* parent)
    : QFrame(parent), FColourPanel(new QFrame(this)), FButton1(new QToolButton(this)),
      FLabel(new QLabel(QStringLiteral("Colour"), this))
{
    FColourPanel->setObjectName(QStringLiteral("ColourPanel"));
    FButton1->setObjectName(QStringLiteral("Button1"));
    FColourPanel->setFrameShape(QFrame::Box);
    FColourPanel->setMinimumWidth(kSwatchWidth);
    // A child widget otherwise lets its parent's background show through, and the palette colour
    // set by SetColour would not be seen.
    FColourPanel->setAutoFillBackground(true);
    FColourPanel->installEventFilter(this);
    FButton1->setText(QStringLiteral("..."));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(FLabel);
    layout->addWidget(FColourPanel, 1);
    layout->addWidget(FButton1);
    connect(FButton1, &QToolButton::clicked, this, &TColourSelectorFrame::Button1Click);
    SetColour(0);
}

void TColourSelectorFrame::SetColour(std::int32_t colour)
{
    FColour = colour;
    QPalette palette = FColourPanel->palette();
    palette.setColor(QPalette::Window, ColourToQColor(colour));
    FColourPanel->setPalette(palette);
}

void TColourSelectorFrame::Button1Click()
{
    QColorDialog dialog(ColourToQColor(FColour), window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    SetColour(QColorToColour(dialog.selectedColor()));
    Q_EMIT ColourChosen();
}

bool TColourSelectorFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the event before the panel handles it, so the enabled state has to be tested
    // here.
    if (watched == FColourPanel && event->type() == QEvent::MouseButtonRelease && FColourPanel->isEnabled() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Button1Click();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace kvw
