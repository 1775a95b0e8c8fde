/*
 * Works out whether a closing data window still holds unsaved changes, asks about them and turns
 * the answer into a save, a dropped change or a cancelled close. UnsavedChangesCase classifies the
 * data set first; edits to native files then go through ConfirmAndSave, and logger, legacy and web
 * data through AskAndSaveAs. Both reach dialogs and saves through the TChildSaveActions they are
 * given and test each entry before calling it, so a partly filled set works too.
 */
#include "datawindow/KV6ChildSaveCheck.h"

#include "datawindow/KV6DataWindowInfoTexts.h"
#include "datafiles/KV6SaveDatafiles.h"
#include "datawindow/KV6MDIChildForm.h"
#include "foundation/KV6ProgressIndication.h"
#include "foundation/kwmessage.h"
#include "settings/ProgramSettings.h"

namespace kvw {

namespace {

constexpr int kUnsavedDataHelpContext = 50020;
constexpr int kSaveEditsHelpContext = 50400;

// Logger, legacy and web data: Yes saves through the save dialog, No drops the changes.
int AskAndSaveAs(TKV6MDIChildDataForm& window, TUnsavedCase unsavedCase, const TChildSaveActions& actions)
{
    QString question = UnsavedChangesQuestion(unsavedCase, DataSetFileNamePart(window.DataSet()));
    if (unsavedCase == TUnsavedCase::LoggerData)
        question = NamingLogger(question, window.DataSet());
    // With no dialog installed nothing can be asked: keep the window rather than lose the data.
    const int answer = actions.AskYesNoCancel ? actions.AskYesNoCancel(UnsavedChangesCaseName(unsavedCase), question)
                                              : ChildAnswer::Cancel;
    // Yes counts once the save has gone through: a finished Save As answers SavedAs (1), a
    // cancelled or failed one Cancel (2), which keeps the window open.
    if (answer == ChildAnswer::Yes)
        return (actions.SaveAs && actions.SaveAs(window)) ? ChildAnswer::SavedAs : ChildAnswer::Cancel;
    // UnsavedChangesCase looks at the saved flag for logger data and at the modified flags for
    // files, so No has to settle both.
    if (answer == ChildAnswer::No) {
        window.SetDataSaved(true);
        window.DataSet().ClearModifiedFlags();
    }
    return answer;
}

// Native files: the remembered choice decides; the question is asked while SaveEdits is on.
int ConfirmAndSave(TKV6MDIChildDataForm& window, TUnsavedCase unsavedCase, PromptsSettings& prompts,
                   const TChildSaveActions& actions)
{
    // Stays Yes when no question is put; the remembered choice alone then decides whether anything
    // is saved.
    int answer = ChildAnswer::Yes;
    if (prompts.SaveEdits && actions.Confirm) {
        bool dontAskAgain = false;
        answer = actions.Confirm(UnsavedChangesCaseName(unsavedCase),
                                 UnsavedChangesQuestion(unsavedCase, DataSetFileNamePart(window.DataSet())),
                                 dontAskAgain);
        if (dontAskAgain)
            prompts.SaveEdits = false;
        // Stored after each question, whether or not the box was ticked, because the save below
        // goes by this setting and not by the answer.
        prompts.SaveEditsChoice = answer == ChildAnswer::Yes;
    }
    // A failed save keeps the window, so that the edits are not closed away.
    if (prompts.SaveEditsChoice && actions.SaveToOwnFile && !actions.SaveToOwnFile(window))
        return ChildAnswer::Cancel;
    return answer;
}

}  // namespace

TChildSaveActions DataFileSaveActions()
{
    TChildSaveActions actions;
    actions.SaveAs = [](TKV6MDIChildDataForm& window) {
        // Starting from Cancel makes a save routine that returns without setting the dialog result
        // count as not saved.
        int dialogResult = SaveDialogResult::Cancel;
        TKV6InterfaceResult result = KV6Result::OK;
        SaveKV6DatafileAs(window, dialogResult, result);
        return dialogResult != SaveDialogResult::Cancel && result == KV6Result::OK;
    };
    actions.SaveToOwnFile = [](TKV6MDIChildDataForm& window) {
        int dialogResult = SaveDialogResult::Cancel;
        TKV6InterfaceResult result = KV6Result::OK;
        SaveKV6Datafile(window, dialogResult, result);
        return dialogResult != SaveDialogResult::Cancel && result == KV6Result::OK;
    };
    return actions;
}

TChildSaveActions ProgramSaveActions()
{
    TChildSaveActions actions = DataFileSaveActions();
    actions.AskYesNoCancel = [](const QString& caseName, const QString& question) {
        HideProgress(caseName);
        return ShowMessageForm(question, TMsgDlgType::mtConfirmation, Buttons({mbYes, mbNo, mbCancel}),
                               kUnsavedDataHelpContext);
    };
    actions.Confirm = [](const QString& caseName, const QString& question, bool& dontAskAgain) {
        // The dialog's flag means "keep asking", the opposite of dontAskAgain, so it starts true
        // and is inverted afterwards.
        bool askFlag = true;
        int result = mrNone;
        HideProgressAndShowConfirmDialog(caseName, caseName, question, kSaveEditsHelpContext, askFlag, result);
        dontAskAgain = !askFlag;
        return result;
    };
    return actions;
}

int CheckIfKV6MDIChildNeedsSaving(TKV6MDIChildDataForm& window)
{
    // The prompts go in by reference, so a ticked box or a new choice changes the program's own
    // settings.
    return CheckIfKV6MDIChildNeedsSaving(window, GlobalSettings().Prompts, ProgramSaveActions());
}

int CheckIfKV6MDIChildNeedsSaving(TKV6MDIChildDataForm& window, PromptsSettings& prompts,
                                  const TChildSaveActions& actions)
{
    const TUnsavedCase unsavedCase = UnsavedChangesCase(window.DataSet(), window.DataSaved());
    switch (unsavedCase) {
    case TUnsavedCase::None: return ChildAnswer::Yes;
    case TUnsavedCase::FileComments:
    case TUnsavedCase::FileLimits: return ConfirmAndSave(window, unsavedCase, prompts, actions);
    default: return AskAndSaveAs(window, unsavedCase, actions);
    }
}

}  // namespace kvw
