#pragma once

// The small borderless progress window: spinner, text, optional bar and abort button. The
// progress logic drives it; its timer ticks into the logic every 30 ms.

#include "foundation/UserInterfacePresenter.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;

namespace kvw {

class TNonModalProgress;

class TfrmNonModalProgress : public QWidget, public IProgressWindow {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 287;
    static constexpr int kClientHeight = 92;
    static constexpr int kTimerInterval = 30;

    // The logic the timer and the abort button talk to; the program's one when null.
    explicit TfrmNonModalProgress(TNonModalProgress* logic = nullptr, QWidget* parent = nullptr);

    // The window that HideProgressNow enables again.
    void SetMainWindow(QWidget* mainWindow) { FMainWindow = mainWindow; }

    bool IsVisible() const override { return isVisible(); }
    void ShowWindow() override;
    void HideWindow() override { hide(); }
    int Width() const override { return width(); }
    void SetWidth(int width) override;
    void SetCaption(const QString& caption) override { setWindowTitle(caption); }
    QString Text() const override;
    void SetText(const QString& text) override;
    int TextPixelWidth(const QString& text) const override;
    int SideLabelWidth() const override;
    void SetAbortButtonVisible(bool visible) override;
    void SetBar(bool visible, int position) override;
    void SetAlpha(uint8_t alpha) override { setWindowOpacity(alpha / 255.0); }
    void SetTextRed(bool red) override;
    void StartTimer() override { FTimer.start(); }
    void StopTimer() override { FTimer.stop(); }
    void EnableMainWindow() override;

    // Hides the window until the operation reports again, so that a dialog can be seen: this
    // window stays on top of every other.
    void StepAside();

    QToolButton* AbortSpeedButton() const { return FAbortSpeedButton; }
    QProgressBar* ProgressBar1() const { return FProgressBar1; }
    QLabel* ProgressTextLabel() const { return FProgressTextLabel; }
    const QTimer& Timer1() const { return FTimer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Activated all the same (a window manager or platform that ignores the request not to be),
    // it hands the keyboard back to the main window.
    void changeEvent(QEvent* event) override;

private:
    TNonModalProgress& Logic() const;
    void Relayout();

    TNonModalProgress* FLogic;
    QPointer<QWidget> FMainWindow;
    QLabel* FProgressTextLabel;
    QLabel* FLabel1;
    QProgressBar* FProgressBar1;
    QToolButton* FAbortSpeedButton;
    QTimer FTimer;
    int FSpinnerStep = 0;
};

}  // namespace kvw
