#pragma once

// A presenter that answers dialogs from a script and records what it was asked, with a progress
// window that only keeps its state. Tests of every layer install it.

#include "foundation/UserInterfacePresenter.h"

#include <QStringList>

#include <deque>
#include <vector>

namespace kvw {

class TRecordingProgressWindow : public IProgressWindow {
public:
    bool IsVisible() const override { return Visible; }
    void ShowWindow() override { Visible = true; ++Shows; }
    void HideWindow() override { Visible = false; }
    int Width() const override { return WindowWidth; }
    void SetWidth(int width) override { WindowWidth = width; }
    void SetCaption(const QString& caption) override { Caption = caption; }
    QString Text() const override { return LabelText; }
    void SetText(const QString& text) override { LabelText = text; }
    int TextPixelWidth(const QString& text) const override { return static_cast<int>(text.size()) * CharWidth; }
    int SideLabelWidth() const override { return SideWidth; }
    void SetAbortButtonVisible(bool visible) override { AbortVisible = visible; }
    void SetBar(bool visible, int position) override { BarVisible = visible; BarPosition = position; }
    void SetAlpha(uint8_t alpha) override { Alpha = alpha; }
    void SetTextRed(bool red) override { TextRed = red; }
    void StartTimer() override { TimerRunning = true; }
    void StopTimer() override { TimerRunning = false; }
    void EnableMainWindow() override { MainWindowEnabled = true; }

    bool Visible = false;
    int Shows = 0;
    int WindowWidth = 287;
    QString Caption;
    QString LabelText;
    int CharWidth = 6;
    int SideWidth = 40;
    bool AbortVisible = false;
    bool BarVisible = false;
    int BarPosition = 0;
    uint8_t Alpha = 255;
    bool TextRed = false;
    bool TimerRunning = false;
    bool MainWindowEnabled = false;
};

class TScriptedPresenter : public IUserInterfacePresenter {
public:
    // Installs itself; the previous presenter comes back when it is destroyed.
    TScriptedPresenter();
    ~TScriptedPresenter() override;
    TScriptedPresenter(const TScriptedPresenter&) = delete;
    TScriptedPresenter& operator=(const TScriptedPresenter&) = delete;

    TMessageAnswer ShowMessage(const TMessageRequest& request) override;
    void Beep() override { ++Beeps; }
    void ShowInformationPanelMessage(const QString& text) override { PanelMessages << text; }
    int TextWidth(const QString& text) override;
    IProgressWindow* ProgressWindow() override { return HasProgressWindow ? &Progress : nullptr; }

    // The answers, in order; with none left a dialog takes its default answer.
    std::deque<TMessageAnswer> Answers;
    std::vector<TMessageRequest> Requests;
    int Beeps = 0;
    QStringList PanelMessages;
    int CharWidth = 5;  // every character of a line measures this many pixels
    bool HasProgressWindow = true;
    TRecordingProgressWindow Progress;

private:
    IUserInterfacePresenter* FPrevious;
};

}  // namespace kvw
