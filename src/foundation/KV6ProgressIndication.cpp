/*
 * Keeps the state of a progress display and pushes it to whatever window the presenter supplies.
 * The free functions that announce progress funnel into Report, which shows a hidden window,
 * updates text, bar and abort button, then lets events run. Timer1Timer, called once per tick,
 * moves the phase from fade-in through shown to fade-out and finally hides the window. Both
 * measure time with the same clock, and without a window Report still updates the stored state.
 */
#include "foundation/KV6ProgressIndication.h"

#include "foundation/KV6DelayRoutines.h"
#include "foundation/Rounding.h"

#include <QElapsedTimer>

#include <algorithm>

namespace kvw {

namespace {

// Not owned: a replacement must stay alive until another one, or null, is installed.
TNonModalProgress* GIndicator = nullptr;

uint32_t SystemMilliseconds()
{
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    // The 32-bit count wraps after about 49.7 days, so times may only be compared by unsigned
    // subtraction.
    return static_cast<uint32_t>(timer.elapsed());
}

}  // namespace

TNonModalProgress::TNonModalProgress(TMillisecondClock clock)
    : FClock(clock ? std::move(clock) : TMillisecondClock(SystemMilliseconds))
{
}

bool TNonModalProgress::IsProgressVisible() const
{
    const IProgressWindow* window = Window();
    return window && window->IsVisible();
}

IProgressWindow* TNonModalProgress::Window() const
{
    return Presenter().ProgressWindow();
}

void TNonModalProgress::SetFormAlpha(double value)
{
    // The clamp absorbs late ticks: 2000 ms into a 1000 ms fade-in asks for 128 + 254 and still
    // gets 255.
    FAlpha = static_cast<uint8_t>(std::clamp<int64_t>(Round(value), kMinAlpha, kMaxAlpha));
    if (IProgressWindow* window = Window()) window->SetAlpha(FAlpha);
}

void TNonModalProgress::SetPhase(TPhase phase)
{
    FPhase = phase;
    FPhaseStart = FClock();
}

void TNonModalProgress::Report(const QString& text, int64_t position, int64_t total, bool abortButton, bool* aborted)
{
    IProgressWindow* window = Window();
    FLastReport = FClock();
    // A new showing starts afresh and drops an abort click left from the previous one. Without a
    // window, every report takes this branch.
    if (!window || !window->IsVisible()) {
        FWidth = kShowWidth;
        if (FadeInTime != 0) {
            SetPhase(FadingIn);
            SetFormAlpha(kMinAlpha);
        } else {
            SetPhase(Shown);
            SetFormAlpha(kMaxAlpha);
        }
        FTickCount = 0;
        FAbortRequested = false;
        if (window) {
            window->SetWidth(FWidth);
            window->StartTimer();
            window->ShowWindow();
        }
    }
    if (window) window->SetCaption(QStringLiteral("Please wait ..."));
    if (text != FText) {
        // Wider for a longer text, never narrower, and never wider than 600.
        if (window) {
            // A 350 pixel text beside a 40 pixel label needs 410, so a window 300 wide grows to
            // 410.
            const int needed = window->TextPixelWidth(text) + window->SideLabelWidth() + kTextMargin;
            if (FWidth < needed) {
                FWidth = std::min(needed, kMaxWidth);
                window->SetWidth(FWidth);
            }
            window->SetText(text);
        }
        FText = text;
        ++FTextLayouts;
    }
    FAbortButtonVisible = abortButton;
    // 5 of 20 gives 25; a zero total gives -1, which hides the bar and avoids the division.
    FBarPosition = total != 0 ? static_cast<int>(std::clamp<int64_t>(
                                    Round(100.0 * static_cast<double>(position) / static_cast<double>(total)), 0, 100))
                              : -1;
    if (window) {
        window->SetAbortButtonVisible(abortButton);
        window->SetBar(FBarPosition >= 0, std::max(FBarPosition, 0));
    }
    // The first report after a click consumes it, even when `aborted` is null. `aborted` is never
    // set to false here, so the caller must initialise it.
    if (FAbortRequested) {
        if (aborted) *aborted = true;
        FAbortRequested = false;
    }
    TimedProcessMessages();
}

void TNonModalProgress::Timer1Timer()
{
    if (IProgressWindow* window = Window()) window->SetTextRed(FAbortRequested);
    ++FTickCount;
    const uint32_t now = FClock();
    // Unsigned arithmetic survives a clock wrap: start 4294967290 and now 10 give 16.
    const uint32_t elapsed = now - FPhaseStart;
    switch (FPhase) {
    case FadingIn:
        // 250 ms of 1000 gives 128 + 32 = 160. Report skips this phase when FadeInTime is 0, which
        // would otherwise be the divisor.
        SetFormAlpha(kMinAlpha + Round(elapsed * 127.0 / FadeInTime));
        if (elapsed >= FadeInTime) SetPhase(Shown);
        break;
    case Shown:
        SetFormAlpha(kMaxAlpha);
        if (now - FLastReport > kQuietBeforeFadeOut) SetPhase(FadingOut);
        break;
    case FadingOut:
        SetFormAlpha(kMaxAlpha - (FadeOutTime != 0 ? Round(elapsed * 127.0 / FadeOutTime) : 127));
        if (elapsed >= FadeOutTime) {
            SetPhase(Done);
            HideProgressNow();
        }
        break;
    case Done:
        break;
    }
}

void TNonModalProgress::HideProgressNow()
{
    IProgressWindow* window = Window();
    if (window && window->IsVisible()) {
        window->HideWindow();
        window->StopTimer();
    }
    // Runs even if the window was already hidden, so a caller can rely on it to re-enable the main
    // window.
    if (window) window->EnableMainWindow();
}

TNonModalProgress& ProgressIndicator()
{
    if (GIndicator) return *GIndicator;
    static TNonModalProgress indicator;
    return indicator;
}

void SetProgressIndicator(TNonModalProgress* indicator)
{
    GIndicator = indicator;
}

void ShowProgress(const QString& text)
{
    ProgressIndicator().Report(text, 0, 0, true, nullptr);
}

void UpdateProgress(const QString& text, int64_t position, int64_t total)
{
    ProgressIndicator().Report(text, position, total, false, nullptr);
}

void ShowProgressWithBar(const QString& text, int64_t position, int64_t maximum)
{
    UpdateProgress(text, position, maximum);
}

void UpdateProgressWithAbort(const QString& text, int64_t position, int64_t total, bool& aborted)
{
    ProgressIndicator().Report(text, position, total, true, &aborted);
}

void HideProgress(const QString& callerName)
{
    if (PresenterDebugLogEnabled()) PresenterDebugLog(QStringLiteral("Hide progress (%1)").arg(callerName));
    HideProgressNow();
}

void HideProgressNow()
{
    ProgressIndicator().HideProgressNow();
}

bool IsProgressVisible()
{
    return ProgressIndicator().IsProgressVisible();
}

}  // namespace kvw
