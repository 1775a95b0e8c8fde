/*
 * Builds the program's message dialogs and passes them to the presenter, which shows them and
 * returns the answer. Most go through ShowForm, which also counts errors; those with a check box
 * use ShowCheckBoxDialog, and the question with No as default fills its own request. Sounds and
 * extra diagnostics follow the shared MessageDialogOptions. The variants that take a caller name
 * hide the progress display before they show anything. One process-wide flag mutes command-line
 * messages after the first error.
 */
#include "foundation/kwmessage.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/ExceptionReportingUtilities.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/KV6ProgressIndication.h"
#include "foundation/StackTraceText.h"

#include <QStringList>

namespace kvw {

namespace {

constexpr int kVerifySeparatorLength = 62;
constexpr int kMinimumSeparatorPixels = 160;
constexpr int kNarrowTextPixels = 150;
constexpr int kSeparatorMarginPixels = 10;

bool GCommandLineErrorShown = false;

enum class TSound { Information, Warning, Error };

// The three kinds differ only in the option that switches them on; the beep itself is the same.
void PlaySound(TSound sound)
{
    const TMessageDialogOptions& options = MessageDialogOptions();
    const bool on = sound == TSound::Information ? options.OnInformationMessage
                    : sound == TSound::Warning   ? options.OnwarningMessage
                                                 : options.OnErrorMessage;
    if (on) Presenter().Beep();
}

// Uses a rule of fixed length, unlike ErrorSeparatorLine, which measures the text. The argument is
// a copy, so callers still log their text with the marker in it.
QString VerifySeparators(QString text)
{
    return text.replace(kSeparatorMarker, u'\r' + QString(kVerifySeparatorLength, u'_') + u'\r');
}

void DebugLine(const QString& line)
{
    PresenterDebugLog(line);
}

// The writable record stays inside this file; other code gets the const view from
// ErrorMessagesShown.
TErrorMessagesShown& ErrorsShown()
{
    static TErrorMessagesShown shown;
    return shown;
}

TMessageAnswer ShowForm(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int x, int y,
                        int32_t helpContext)
{
    // Counted before the dialog opens, so the total already includes the error on screen. The
    // stored text is the displayed one, with separators expanded. Check-box dialogs bypass this
    // step, but none of those here is of the error kind.
    if (kind == TMsgDlgType::mtError) {
        ++ErrorsShown().count;
        ErrorsShown().lastText = text;
    }
    TMessageRequest request;
    request.Text = text;
    request.Kind = kind;
    request.Buttons = buttons;
    request.HelpContext = helpContext;
    request.X = x;
    request.Y = y;
    request.Title = MessageKindTitle(kind);
    return Presenter().ShowMessage(request);
}

// The flag is not tested here: when it is false the dialog still appears, with its box already
// ticked. A caller that wants to respect an earlier "don't ask" has to check the flag before
// calling.
int ShowCheckBoxDialog(TSound sound, const QString& title, TMsgDlgType kind, TMsgDlgButtons buttons,
                       const QString& boxText, const QString& text, int32_t helpContext, bool& flag)
{
    PlaySound(sound);
    TMessageRequest request;
    request.Text = VerifySeparators(text);
    request.Kind = kind;
    request.Buttons = buttons;
    request.HelpContext = helpContext;
    request.Title = title;
    request.CheckBoxText = boxText;
    // The flag means "keep showing" while the box says "don't", so the value is inverted on the
    // way in and again on the way out. A true flag gives an empty box; ticking it and pressing OK
    // makes the flag false.
    request.CheckBoxChecked = !flag;
    const TMessageAnswer answer = Presenter().ShowMessage(request);
    // After Cancel or any other result the flag keeps its value, even if the box was changed.
    if (answer.Result == mrOk || answer.Result == mrYes || answer.Result == mrNo) flag = !answer.CheckBoxChecked;
    return answer.Result;
}

QString MarkerLine()
{
    return QStringLiteral("_\r\r");
}

}  // namespace

// One object for the whole program, handed out by reference: a change applies to every later
// dialog, because the options are read again each time.
TMessageDialogOptions& MessageDialogOptions()
{
    static TMessageDialogOptions options;
    return options;
}

const TErrorMessagesShown& ErrorMessagesShown()
{
    return ErrorsShown();
}

QString MessageKindTitle(TMsgDlgType kind)
{
    switch (kind) {
    case TMsgDlgType::mtWarning: return TranslateText(QStringLiteral("Warning"), 1207);
    case TMsgDlgType::mtError: return TranslateText(QStringLiteral("Error"), 1204);
    case TMsgDlgType::mtInformation: return TranslateText(QStringLiteral("Information"), 1208);
    case TMsgDlgType::mtConfirmation: return TranslateText(QStringLiteral("Confirmation"), 1206);
    }
    // Reached only for a value outside the four kinds; the title is then empty.
    return {};
}

int ShowMessageForm(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int32_t helpContext)
{
    return ShowForm(text, kind, buttons, -1, -1, helpContext).Result;
}

int ShowMessageFormAt(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int x, int y,
                      int32_t helpContext)
{
    return ShowForm(text, kind, buttons, x, y, helpContext).Result;
}

// The answer is both stored in response and returned. The log line is written after the dialog
// because it includes that answer, and it shows the text before separators were expanded.
int ShowVerifyDialog(const QString& text, int& response, int32_t helpContext)
{
    PlaySound(TSound::Warning);
    response = ShowMessageForm(VerifySeparators(text), TMsgDlgType::mtConfirmation,
                               Buttons({mbYes, mbNo, mbCancel, mbHelp}), helpContext);
    if (PresenterDebugLogEnabled())
        DebugLine(QStringLiteral("Verify dialog displayed. Message: \"%1\", response: %2")
                      .arg(text, DialogResultName(response)));
    return response;
}

// Takes the same path as ShowVerifyDialog with an All button added; the log wording tells the two
// apart.
int ShowVerifyDialogWithResponse(const QString& text, int& response, int32_t helpContext)
{
    PlaySound(TSound::Warning);
    response = ShowMessageForm(VerifySeparators(text), TMsgDlgType::mtConfirmation,
                               Buttons({mbYes, mbNo, mbCancel, mbAll, mbHelp}), helpContext);
    if (PresenterDebugLogEnabled())
        DebugLine(QStringLiteral("Verify multiple dialog displayed. Message: \"%1\", response: %2")
                      .arg(text, DialogResultName(response)));
    return response;
}

void ShowAlertDialog(const QString& text, int32_t helpContext)
{
    // There is no answer to record, so the line is logged before the dialog opens and is present
    // while it is still on screen.
    if (PresenterDebugLogEnabled()) DebugLine(QStringLiteral("Alert dialog displayed. Message: \"%1\"").arg(text));
    PlaySound(TSound::Warning);
    // The Help button is offered only with a help context other than 0. Separator markers are not
    // expanded in alerts.
    ShowMessageForm(text, TMsgDlgType::mtWarning, helpContext != 0 ? Buttons({mbOK, mbHelp}) : Buttons({mbOK}),
                    helpContext);
}

int ShowAlertDialogWithResponse(const QString& text, int& response, int32_t helpContext)
{
    PlaySound(TSound::Warning);
    response = ShowMessageForm(text, TMsgDlgType::mtWarning,
                               helpContext != 0 ? Buttons({mbOK, mbCancel, mbHelp}) : Buttons({mbOK, mbCancel}),
                               helpContext);
    if (PresenterDebugLogEnabled())
        DebugLine(QStringLiteral("Alert dialog displayed. Message: \"%1\", response: %2")
                      .arg(text, DialogResultName(response)));
    return response;
}

// Makes a rule of underscores about as wide as the widest line of the text. If a line measures 300
// pixels and each underscore adds 8, then 310 / 8 gives 38 of them; a widest line of 100 pixels
// uses the minimum of 160 and gives 20.
QString ErrorSeparatorLine(const QString& text)
{
    IUserInterfacePresenter& presenter = Presenter();
    int widest = 0;
    for (const QString& line : text.split(u'\r')) widest = std::max(widest, presenter.TextWidth(line));
    // The two cases meet without a jump: at 150 pixels the margin gives 160, which is the minimum
    // used below that.
    const int pixels = widest < kNarrowTextPixels ? kMinimumSeparatorPixels : widest + kSeparatorMarginPixels;
    // The difference between two underscores and one is what each further underscore adds to the
    // line. The lower limit of 1 prevents a division by zero when the presenter measures no width.
    const int underscore = std::max(1, presenter.TextWidth(QStringLiteral("__")) - presenter.TextWidth(QStringLiteral("_")));
    return u'\r' + QString(pixels / underscore, u'_') + u'\r';
}

void ShowErrorDialog(const QString& text, int32_t helpContext)
{
    if (PresenterDebugLogEnabled())
        DebugLine(QStringLiteral("Error dialog displayed. Raw message: %1").arg(ControlCharsToText(text)));
    PlaySound(TSound::Error);
    QString shown = text;
    // The contains test avoids measuring a text without a marker. The width is taken from the
    // unexpanded text, and every marker in it gets a rule of the same length.
    if (shown.contains(kSeparatorMarker)) shown.replace(kSeparatorMarker, ErrorSeparatorLine(text));
    ShowMessageForm(shown, TMsgDlgType::mtError, helpContext != 0 ? Buttons({mbOK, mbHelp}) : Buttons({mbOK}),
                    helpContext);
}

void ShowErrorDialogTwoTexts(const QString& text1, const QString& text2, int32_t helpContext)
{
    // The CR after the first text puts the separator on its own line: "A" and "B" become "A", CR,
    // underscore, CR, CR, "B", CR.
    ShowErrorDialog(text1 + u'\r' + MarkerLine() + text2 + u'\r', helpContext);
}

void ShowErrorDialogWithDebugInfo(const QString& text, const QString& detail, const QString& debugInfo,
                                  int32_t helpContext)
{
    const TMessageDialogOptions& options = MessageDialogOptions();
    QString message = text + u'\r' + MarkerLine() + detail + u'\r';
    // Both extra sections also need Diagnostics; with that off, the user sees just the text and
    // the detail, whatever the two other options say.
    if (options.Diagnostics && options.ShowErrorExtraInfo)
        message += MarkerLine() + QStringLiteral("Debug Info\r\r") + debugInfo + u'\r';
    if (options.Diagnostics && options.ShowErrorStackTrace) {
        message += MarkerLine() + QStringLiteral("Stack Trace\r\r") + IndentStackTrace(CurrentStackTraceText()) + u'\r';
    }
    ShowErrorDialog(message, helpContext);
}

// The name appears only in the log, where it identifies the question. The flag is logged after the
// dialog has updated it, so the line shows the user's new choice.
int ShowConfirmDialog(const QString& name, const QString& text, int32_t helpContext, bool& askFlag)
{
    const int result = ShowCheckBoxDialog(TSound::Warning, TranslateText(QStringLiteral("Confirm"), 622),
                                          TMsgDlgType::mtConfirmation,
                                          Buttons({mbYes, mbNo, mbCancel, mbHelp}),
                                          QStringLiteral("Don't ask me this again."), text, helpContext, askFlag);
    if (PresenterDebugLogEnabled())
        DebugLine(QStringLiteral("Confirm dialog displayed (%1). Message: \"%2\", flag: %3, response: %4")
                      .arg(name, text, YesNoText(askFlag), DialogResultName(result)));
    return result;
}

int ShowInformationDialog(const QString& name, const QString& text, int32_t helpContext, bool& tellFlag)
{
    // Cancel is offered here, and choosing it leaves tellFlag as it was even if the box was
    // ticked.
    const int result = ShowCheckBoxDialog(TSound::Information, MessageKindTitle(TMsgDlgType::mtInformation),
                                          TMsgDlgType::mtInformation, Buttons({mbOK, mbCancel, mbHelp}),
                                          QStringLiteral("Don't tell me about this again."), text, helpContext,
                                          tellFlag);
    if (PresenterDebugLogEnabled())
        DebugLine(QStringLiteral("Info dialog displayed (%1). Message: \"%2\", flag: %3, response: %4")
                      .arg(name, text, YesNoText(tellFlag), DialogResultName(result)));
    return result;
}

int ShowWarningDialog(const QString& name, const QString& text, int32_t helpContext, bool& tellFlag)
{
    const int result = ShowCheckBoxDialog(TSound::Warning, MessageKindTitle(TMsgDlgType::mtWarning), TMsgDlgType::mtWarning,
                                          Buttons({mbOK, mbHelp}), QStringLiteral("Don't tell me about this again."),
                                          text, helpContext, tellFlag);
    if (PresenterDebugLogEnabled())
        DebugLine(QStringLiteral("Warning dialog displayed (%1). Message: \"%2\", flag: %3, response: %4")
                      .arg(name, text, YesNoText(tellFlag), DialogResultName(result)));
    return result;
}

void ShowCommandLineError(const QString& text, int32_t helpContext)
{
    // Only the first command-line error is shown; later ones are dropped without a log line until
    // ResetCommandLineErrorShown is called.
    if (GCommandLineErrorShown) return;
    GCommandLineErrorShown = true;  // before showing: the dialog pumps messages
    ShowErrorDialog(TranslateText(QStringLiteral("Command-line error"), 582) + QStringLiteral(" : ") + text, helpContext);
}

void ShowCommandLineWarning(const QString& text, int32_t helpContext)
{
    // Warnings respect the flag but do not set it, so several can appear before the first error
    // and none after it.
    if (GCommandLineErrorShown) return;
    ShowAlertDialog(QStringLiteral("Command-line warning: ") + text, helpContext);
}

void ShowInformationPanelMessage(const QString& text)
{
    PlaySound(TSound::Information);
    // Goes straight to the presenter's panel: no answer comes back, and nothing is logged or
    // counted here.
    Presenter().ShowInformationPanelMessage(text);
}

void HideProgressAndShowErrorDialog(const QString& callerName, const QString& text, int32_t helpContext)
{
    // The dialog call returns only once the user has answered, so in the opposite order the
    // progress display would stay up all that time. The other variants below keep this order for
    // the same reason.
    HideProgress(callerName);
    ShowErrorDialog(text, helpContext);
}

void HideProgressAndShowErrorDialogWithDetail(const QString& callerName, const QString& text1, const QString& text2,
                                              int32_t helpContext)
{
    HideProgress(callerName);
    ShowErrorDialogTwoTexts(text1, text2, helpContext);
}

void HideProgressAndShowErrorDialogWithDebugInfo(const QString& callerName, const QString& text,
                                                 const QString& detail, const QString& debugInfo,
                                                 int32_t helpContext)
{
    HideProgress(callerName);
    ShowErrorDialogWithDebugInfo(text, detail, debugInfo, helpContext);
}

int ShowVerifyDialogAfterProgress(const QString& callerName, const QString& text, int& response,
                                  int32_t helpContext)
{
    HideProgress(callerName);
    return ShowVerifyDialog(text, response, helpContext);
}

int ShowQuestionDefaultNoAfterProgress(const QString& callerName, const QString& text, int32_t helpContext)
{
    HideProgress(callerName);
    PlaySound(TSound::Warning);
    // The request is filled in here because ShowForm has no parameters for the default and escape
    // buttons.
    TMessageRequest request;
    request.Text = VerifySeparators(text);
    request.Kind = TMsgDlgType::mtConfirmation;
    request.Buttons = Buttons({mbYes, mbNo});
    // With No as both default and escape button, a Yes has to be chosen deliberately.
    request.DefaultButton = mbNo;
    request.EscapeButton = mbNo;
    request.HelpContext = helpContext;
    request.Title = MessageKindTitle(request.Kind);
    const int response = Presenter().ShowMessage(request).Result;
    if (PresenterDebugLogEnabled())
        DebugLine(QStringLiteral("Question displayed. Message: \"%1\", response: %2").arg(text, DialogResultName(response)));
    return response;
}

void HideProgressAndShowConfirmDialog(const QString& callerName, const QString& name, const QString& text,
                                      int32_t helpContext, bool& askFlag, int& result)
{
    HideProgress(callerName);
    // Delivers the answer through result instead of a return value; askFlag is updated as in
    // ShowConfirmDialog.
    result = ShowConfirmDialog(name, text, helpContext, askFlag);
}

void ResetCommandLineErrorShown()
{
    // From here on the next command-line error is shown again, and so are warnings.
    GCommandLineErrorShown = false;
}

}  // namespace kvw
