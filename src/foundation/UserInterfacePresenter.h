#pragma once

// What every layer needs of the screen: message dialogs, the information panel, sounds and the
// progress window. Foundation only declares it; the widgets layer installs the real one at
// start-up, tests install a scripted one, and a run without a display keeps the console one.

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>

namespace kvw {

// Modal results of the dialogs.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
    mrClose = 11,
};

enum class TMsgDlgType : uint8_t { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3 };

// Buttons in the order they stand in a dialog.
enum TMsgDlgBtn : uint8_t { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
inline constexpr int kMsgDlgBtnCount = 11;

using TMsgDlgButtons = uint32_t;
constexpr TMsgDlgButtons Buttons(std::initializer_list<TMsgDlgBtn> list)
{
    TMsgDlgButtons set = 0;
    for (const TMsgDlgBtn b : list) set |= 1u << b;
    return set;
}
constexpr bool HasButton(TMsgDlgButtons set, TMsgDlgBtn b) { return (set >> b) & 1u; }
// Modal result of a button; Help shows help and closes nothing (mrNone).
int ButtonModalResult(TMsgDlgBtn button);

// One dialog as a presenter shows it. A check-box dialog has a title and a box text; the plain
// message form takes its title from the kind.
struct TMessageRequest {
    QString Text;
    TMsgDlgType Kind = TMsgDlgType::mtInformation;
    TMsgDlgButtons Buttons = 0;
    int32_t HelpContext = 0;
    int X = -1;  // both not negative: placed there, else centred
    int Y = -1;
    QString Title;
    QString CheckBoxText;  // empty: no box
    bool CheckBoxChecked = false;
    // The button Enter and a run without a display answer with, when it is one of Buttons;
    // otherwise OK, else Yes.
    std::optional<TMsgDlgBtn> DefaultButton;
    // The button Escape answers with, when it is one of Buttons; otherwise Escape answers Cancel
    // where there is a Cancel button and does nothing elsewhere.
    std::optional<TMsgDlgBtn> EscapeButton;
};

struct TMessageAnswer {
    int Result = mrNone;
    bool CheckBoxChecked = false;
};

// The answer a dialog gives when nobody can click: its default button, else OK, else Yes, else
// Retry, else Cancel, with the box left as it was.
TMessageAnswer DefaultMessageAnswer(const TMessageRequest& request);

// The progress window as the progress logic drives it.
class IProgressWindow {
public:
    virtual ~IProgressWindow() = default;
    virtual bool IsVisible() const = 0;
    virtual void ShowWindow() = 0;  // non-modal
    virtual void HideWindow() = 0;
    virtual int Width() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetCaption(const QString& caption) = 0;
    virtual QString Text() const = 0;
    virtual void SetText(const QString& text) = 0;  // repaints at once
    virtual int TextPixelWidth(const QString& text) const = 0;
    virtual int SideLabelWidth() const = 0;
    virtual void SetAbortButtonVisible(bool visible) = 0;
    virtual void SetBar(bool visible, int position) = 0;
    virtual void SetAlpha(uint8_t alpha) = 0;
    virtual void SetTextRed(bool red) = 0;
    virtual void StartTimer() = 0;  // ticks every 30 ms into the logic's Timer1Timer
    virtual void StopTimer() = 0;
    virtual void EnableMainWindow() = 0;
};

class IUserInterfacePresenter {
public:
    virtual ~IUserInterfacePresenter() = default;
    // Modal; returns the modal result and the box's state.
    virtual TMessageAnswer ShowMessage(const TMessageRequest& request) = 0;
    virtual void Beep() = 0;
    // Text into the main window's information panel, shown for 4 seconds.
    virtual void ShowInformationPanelMessage(const QString& text) = 0;
    // Pixel width of a text in the dialog font, for separator lines.
    virtual int TextWidth(const QString& text) = 0;
    // None when there is no screen to show one on.
    virtual IProgressWindow* ProgressWindow() = 0;
};

// A dialog as a run without a display writes it on standard error: its title or kind, its text,
// and for a question the answer taken, in words.
QString ConsoleMessageText(const TMessageRequest& request, const TMessageAnswer& answer);

// The presenter of a run without a display: messages go to the standard error stream and the
// debug log, every dialog takes its default answer.
class TConsolePresenter : public IUserInterfacePresenter {
public:
    TMessageAnswer ShowMessage(const TMessageRequest& request) override;
    void Beep() override {}
    void ShowInformationPanelMessage(const QString& text) override;
    int TextWidth(const QString& text) override { return static_cast<int>(text.size()) * 6; }
    IProgressWindow* ProgressWindow() override { return nullptr; }
};

// The presenter in use; the console one until another is installed. Not owned.
IUserInterfacePresenter& Presenter();
void SetUserInterfacePresenter(IUserInterfacePresenter* presenter);

// What the dialogs and the progress window showed and what was answered goes to the debug log,
// or to the given recorder instead (tests); no line is built while the debug log is off.
void SetPresenterDebugLog(std::function<void(const QString&)> log);
bool PresenterDebugLogEnabled();
void PresenterDebugLog(const QString& line);

}  // namespace kvw
