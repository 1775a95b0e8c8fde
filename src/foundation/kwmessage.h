#pragma once

// Every message put before the user: questions, alerts, errors with separator lines and
// diagnostic sections, check-box dialogs bound to a setting, command-line errors and the short
// notice in the information panel. Each plays its sound, carries its help context and writes
// what was shown and answered to the debug log.

#include "foundation/UserInterfacePresenter.h"

#include <QString>

#include <cstdint>

namespace kvw {

// Settings these dialogs read; the settings layer fills them at start-up.
struct TMessageDialogOptions {
    bool OnInformationMessage = true;  // [Sounds]
    bool OnwarningMessage = true;
    bool OnErrorMessage = true;
    bool Diagnostics = false;          // developer switches
    bool ShowErrorExtraInfo = false;
    bool ShowErrorStackTrace = false;
};
TMessageDialogOptions& MessageDialogOptions();

// CR "_" CR inside a message stands for a separator line.
inline const QString kSeparatorMarker = QStringLiteral("\r_\r");

int ShowMessageForm(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int32_t helpContext);
int ShowMessageFormAt(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int x, int y,
                      int32_t helpContext);
// The kind's title as the message form shows it.
QString MessageKindTitle(TMsgDlgType kind);

int ShowVerifyDialog(const QString& text, int& response, int32_t helpContext);
int ShowVerifyDialogWithResponse(const QString& text, int& response, int32_t helpContext);
void ShowAlertDialog(const QString& text, int32_t helpContext);
int ShowAlertDialogWithResponse(const QString& text, int& response, int32_t helpContext);
void ShowErrorDialog(const QString& text, int32_t helpContext);
void ShowErrorDialogTwoTexts(const QString& text1, const QString& text2, int32_t helpContext);
void ShowErrorDialogWithDebugInfo(const QString& text, const QString& detail, const QString& debugInfo,
                                  int32_t helpContext);
// The flag is true while the user still wants to be asked or told; OK, Yes and No set it to the
// opposite of the box, Cancel leaves it.
int ShowConfirmDialog(const QString& name, const QString& text, int32_t helpContext, bool& askFlag);
int ShowInformationDialog(const QString& name, const QString& text, int32_t helpContext, bool& tellFlag);
int ShowWarningDialog(const QString& name, const QString& text, int32_t helpContext, bool& tellFlag);
void ShowCommandLineError(const QString& text, int32_t helpContext);
void ShowCommandLineWarning(const QString& text, int32_t helpContext);
void ShowInformationPanelMessage(const QString& text);

void HideProgressAndShowErrorDialog(const QString& callerName, const QString& text, int32_t helpContext);
void HideProgressAndShowErrorDialogWithDetail(const QString& callerName, const QString& text1, const QString& text2,
                                              int32_t helpContext);
void HideProgressAndShowErrorDialogWithDebugInfo(const QString& callerName, const QString& text,
                                                 const QString& detail, const QString& debugInfo,
                                                 int32_t helpContext);
int ShowVerifyDialogAfterProgress(const QString& callerName, const QString& text, int& response,
                                  int32_t helpContext);
// A Yes/No question whose default (Enter, or no display) is No, after hiding the progress window:
// for a question whose Yes changes something that cannot be undone.
int ShowQuestionDefaultNoAfterProgress(const QString& callerName, const QString& text, int32_t helpContext);
void HideProgressAndShowConfirmDialog(const QString& callerName, const QString& name, const QString& text,
                                      int32_t helpContext, bool& askFlag, int& result);

// The separator ShowErrorDialog puts for each marker: 160 pixels when the widest line (measured
// by the presenter) is below 150, else that line plus 10, in "_" characters.
QString ErrorSeparatorLine(const QString& text);

// Forgets that a command-line error was shown (a new run, for tests).
void ResetCommandLineErrorShown();

// The error messages shown so far, and the text of the last: a run that ends by telling a failure
// sees whether the step that failed told it already.
struct TErrorMessagesShown {
    std::uint64_t count = 0;
    QString lastText;
};
const TErrorMessagesShown& ErrorMessagesShown();

}  // namespace kvw
