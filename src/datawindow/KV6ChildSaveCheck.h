#pragma once

// The check for unsaved changes a data window runs before it closes: which question is asked,
// and what each answer does. The dialogs and the saves are installed by the GUI; tests install fakes.

#include <QString>

#include <functional>

namespace kvw {

class TKV6MDIChildDataForm;
struct PromptsSettings;

namespace ChildAnswer {
inline constexpr int SavedAs = 1;
inline constexpr int Cancel = 2;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
}  // namespace ChildAnswer

struct TChildSaveActions {
    // A Yes/No/Cancel question; the case name hides the progress window first.
    std::function<int(const QString& caseName, const QString& question)> AskYesNoCancel;
    // A Yes/No confirmation with a "Don't ask me this again." box; dontAskAgain set when ticked.
    std::function<int(const QString& caseName, const QString& question, bool& dontAskAgain)> Confirm;
    // The KVX save dialog and save; false when cancelled or failed.
    std::function<bool(TKV6MDIChildDataForm& window)> SaveAs;
    // Saves the data set to its own file; reports its own errors; false when it failed.
    std::function<bool(TKV6MDIChildDataForm& window)> SaveToOwnFile;
};

// The data-file saves of the datafiles layer: Save As through its dialog, and the save of a local file.
TChildSaveActions DataFileSaveActions();
// Those saves with the program's question dialogs.
TChildSaveActions ProgramSaveActions();

// Yes (6), No (7), Cancel (2) or 1 when the window was saved through Save As; callers stop on 2.
// A native file whose edits fail to save at once answers Cancel, so that the window stays open.
int CheckIfKV6MDIChildNeedsSaving(TKV6MDIChildDataForm& window, PromptsSettings& prompts,
                                  const TChildSaveActions& actions);
// With the [Prompts] settings and the program's dialogs.
int CheckIfKV6MDIChildNeedsSaving(TKV6MDIChildDataForm& window);

}  // namespace kvw
