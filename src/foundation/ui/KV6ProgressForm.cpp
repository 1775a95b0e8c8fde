/*
 * Shows a small frameless window for a running operation, with a text, an optional bar, an abort
 * button and a spinner painted by hand. The window decides little itself: its timer and the abort
 * button call into the progress logic, which drives the window back through the IProgressWindow
 * methods. While the timer runs, a tick either steps aside for a modal dialog or advances the
 * spinner, ticks the logic and repaints. The child widgets have no layout manager, so a new width
 * must come through SetWidth, which places them again.
 */
#include "foundation/ui/KV6ProgressForm.h"

#include "foundation/KV6ProgressIndication.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QToolButton>

namespace kvw {

namespace {

constexpr int kSpinnerSize = 32;
constexpr int kSpinnerLeft = 12;
constexpr int kLabel1Width = 56;  // the spinner's column beside the text
constexpr int kAbortColumnWidth = 36;  // the abort button's column right of the text
constexpr int kSpinnerSteps = 12;

}  // namespace

TfrmNonModalProgress::TfrmNonModalProgress(TNonModalProgress* logic, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      FLogic(logic),
      FProgressTextLabel(new QLabel(QStringLiteral("Please wait ..."), this)),
      FLabel1(new QLabel(this)),
      FProgressBar1(new QProgressBar(this)),
      FAbortSpeedButton(new QToolButton(this))
{
    // Keys typed while an operation runs stay with the main window, whose commands then say that
    // the program is busy instead of vanishing into this window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(kClientWidth, kClientHeight);
    FLabel1->setFixedWidth(kLabel1Width);
    FProgressBar1->setRange(0, 100);
    FProgressBar1->setTextVisible(false);
    FProgressBar1->hide();
    FAbortSpeedButton->setText(QStringLiteral("X"));
    FAbortSpeedButton->setToolTip(QStringLiteral("Click to abort current operation"));
    connect(FAbortSpeedButton, &QToolButton::clicked, this, [this] { Logic().AbortSpeedButtonClick(); });
    FTimer.setInterval(kTimerInterval);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        // A dialog that asks or tells the user something would open under this window.
        if (const QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != this) {
            // The tick ends here, so neither the spinner nor the logic's Timer1Timer advances
            // while the dialog is up.
            StepAside();
            return;
        }
        FSpinnerStep = (FSpinnerStep + 1) % kSpinnerSteps;
        Logic().Timer1Timer();
        update();
    });
    Relayout();
}

TNonModalProgress& TfrmNonModalProgress::Logic() const
{
    // Looked up on each call instead of once in the constructor, so a form made without a logic
    // uses whatever ProgressIndicator() returns at that moment.
    return FLogic ? *FLogic : ProgressIndicator();
}

void TfrmNonModalProgress::Relayout()
{
    // At the initial width of 287 the text gets 287 - 56 - 36 = 195 pixels, the abort button
    // starts at 255 and the bar is 287 - 56 - 12 = 219 wide.
    const int textLeft = kLabel1Width;
    FLabel1->setGeometry(0, 0, kLabel1Width, height());
    FProgressTextLabel->setGeometry(textLeft, 16, width() - textLeft - kAbortColumnWidth, 24);
    FAbortSpeedButton->setGeometry(width() - 32, 14, 24, 24);
    FProgressBar1->setGeometry(textLeft, 56, width() - textLeft - 12, 16);
}

void TfrmNonModalProgress::ShowWindow()
{
    // Centred with the size the window has now; a later SetWidth keeps the left edge, so it does
    // not centre the window again.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
}

void TfrmNonModalProgress::SetWidth(int width)
{
    resize(width, height());
    Relayout();
}

QString TfrmNonModalProgress::Text() const
{
    return FProgressTextLabel->text();
}

void TfrmNonModalProgress::SetText(const QString& text)
{
    FProgressTextLabel->setText(text);
    // repaint() draws at once, whereas update() would wait for an event loop that a busy operation
    // may not reach for a while.
    FProgressTextLabel->repaint();
}

int TfrmNonModalProgress::TextPixelWidth(const QString& text) const
{
    return FProgressTextLabel->fontMetrics().horizontalAdvance(text);
}

// Everything beside the text: the spinner's column and the abort button's, so that a window
// widened for a text shows all of it.
int TfrmNonModalProgress::SideLabelWidth() const
{
    // 56 + 36 = 92 pixels, so a text 300 pixels wide needs a window of 392.
    return FLabel1->width() + kAbortColumnWidth;
}

void TfrmNonModalProgress::SetAbortButtonVisible(bool visible)
{
    FAbortSpeedButton->setVisible(visible);
}

void TfrmNonModalProgress::SetBar(bool visible, int position)
{
    FProgressBar1->setVisible(visible);
    // A hidden bar keeps its last value; the position counts only when the bar is shown.
    if (visible) FProgressBar1->setValue(position);
}

void TfrmNonModalProgress::SetTextRed(bool red)
{
    QPalette palette = FProgressTextLabel->palette();
    // The normal colour comes from the form's palette, not from the label's, which may still hold
    // the red of an earlier call.
    palette.setColor(QPalette::WindowText, red ? QColor(Qt::red) : this->palette().color(QPalette::WindowText));
    FProgressTextLabel->setPalette(palette);
    FProgressTextLabel->repaint();
}

void TfrmNonModalProgress::EnableMainWindow()
{
    // The QPointer turns null when the main window is destroyed, so a late call does nothing.
    if (FMainWindow) FMainWindow->setEnabled(true);
}

void TfrmNonModalProgress::StepAside()
{
    if (isVisible()) Logic().HideProgressNow();
}

void TfrmNonModalProgress::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // ActivationChange arrives on losing activation too; the isActiveWindow() test leaves just the
    // case where this window has gained it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && FMainWindow && FMainWindow->isVisible())
        FMainWindow->activateWindow();
}

void TfrmNonModalProgress::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With a one-pixel pen drawRect reaches one pixel past the rectangle's width and height; the
    // shrunk rectangle keeps the right and bottom edges inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // Spinner: twelve spokes, the brightest one moving on at each tick.
    const QPointF centre(kSpinnerLeft + kSpinnerSize / 2.0, height() / 2.0);
    for (int i = 0; i < kSpinnerSteps; ++i) {
        // Ticks since spoke i was the brightest; adding kSpinnerSteps keeps the remainder from
        // going negative. At step 2, spoke 11 has age (2 - 11 + 12) % 12 = 3 and alpha 255 - 54 =
        // 201; the oldest, age 11, still has 57.
        const int age = (FSpinnerStep - i + kSpinnerSteps) % kSpinnerSteps;
        QColor colour = palette().color(QPalette::Highlight);
        colour.setAlpha(255 - age * 18);
        // Without save and restore the shift and rotation of one spoke would add to those of the
        // next.
        painter.save();
        painter.translate(centre);
        painter.rotate(i * 360.0 / kSpinnerSteps);
        painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -kSpinnerSize / 4.0), QPointF(0, -kSpinnerSize / 2.0));
        painter.restore();
    }
}

}  // namespace kvw
