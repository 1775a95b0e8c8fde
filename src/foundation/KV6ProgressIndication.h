#pragma once

// Progress of long operations on the GUI thread: a small window with a text, an optional bar and
// an optional abort button that fades in, stays while reports keep coming and fades out by itself
// three seconds after the last one. Each report also lets the GUI thread handle its events.

#include "foundation/UserInterfacePresenter.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace kvw {

class TNonModalProgress {
public:
    enum TPhase : uint8_t { FadingIn = 0, Shown = 1, FadingOut = 2, Done = 3 };
    using TMillisecondClock = std::function<uint32_t()>;

    static constexpr int kShowWidth = 300;
    static constexpr int kMaxWidth = 600;
    static constexpr int kTextMargin = 20;
    static constexpr uint32_t kQuietBeforeFadeOut = 3000;
    static constexpr uint8_t kMinAlpha = 128;
    static constexpr uint8_t kMaxAlpha = 255;

    explicit TNonModalProgress(TMillisecondClock clock = {});

    // The common core of every report; `aborted` (may be null) becomes true once per click.
    void Report(const QString& text, int64_t position, int64_t total, bool abortButton, bool* aborted);
    void Timer1Timer();
    void AbortSpeedButtonClick() { FAbortRequested = true; }
    void HideProgressNow();
    bool IsProgressVisible() const;  // a run without a display shows nothing

    void SetFormAlpha(double value);
    void SetPhase(TPhase phase);

    uint32_t FadeInTime = 1000;
    uint32_t FadeOutTime = 1000;
    TPhase Phase() const { return FPhase; }
    uint8_t Alpha() const { return FAlpha; }
    bool AbortRequested() const { return FAbortRequested; }
    int32_t TickCount() const { return FTickCount; }
    int Width() const { return FWidth; }
    int BarPosition() const { return FBarPosition; }  // -1 while the bar is hidden
    bool AbortButtonVisible() const { return FAbortButtonVisible; }
    const QString& Text() const { return FText; }
    int TextLayouts() const { return FTextLayouts; }  // how often the text was laid out anew

private:
    IProgressWindow* Window() const;

    TMillisecondClock FClock;
    TPhase FPhase = Done;
    uint32_t FPhaseStart = 0;
    uint32_t FLastReport = 0;
    uint8_t FAlpha = kMaxAlpha;
    bool FAbortRequested = false;
    int32_t FTickCount = 0;
    int FWidth = kShowWidth;
    int FBarPosition = -1;
    bool FAbortButtonVisible = false;
    QString FText = QStringLiteral("Please wait ...");
    int FTextLayouts = 0;
};

// The program's one progress window logic (created on first use).
TNonModalProgress& ProgressIndicator();
// Tests and the shell replace it (for instance with an injected clock); not owned.
void SetProgressIndicator(TNonModalProgress* indicator);

void ShowProgress(const QString& text);
void UpdateProgress(const QString& text, int64_t position, int64_t total);
void ShowProgressWithBar(const QString& text, int64_t position, int64_t maximum);
void UpdateProgressWithAbort(const QString& text, int64_t position, int64_t total, bool& aborted);
void HideProgress(const QString& callerName);
void HideProgressNow();
bool IsProgressVisible();

}  // namespace kvw
