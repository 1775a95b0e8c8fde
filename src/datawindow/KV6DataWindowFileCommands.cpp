/*
 * Deletes data files picked in a dialog, and decides from the logging mode which channel items of
 * the View menu are enabled and checked.
 */
#include "datawindow/KV6DataWindowFileCommands.h"

#include "datawindow/KV6OpenDataFiles.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/kwmessage.h"
#include "controls/FileChooser.h"

#include <QFile>

namespace kvw {

namespace {

constexpr int kDeleteDialogHelpContext = 10610;
constexpr int kDeleteFailedHelpContext = 50545;

}  // namespace

void DoDeleteKelvanorixDataFilesDialog()
{
    // A local copy, so the delete title and the multiple selection do not carry over into the next
    // open dialog.
    TFileDialogRequest request = LastOpenDialogRequest();
    request.Title = TranslateText(QStringLiteral("Delete File"), 521);
    request.HelpContext = kDeleteDialogHelpContext;
    request.FileName.clear();
    request.MultiSelect = true;
    QStringList chosen;
    if (!ChooseFiles(request, chosen))
        return;
    for (const QString& file : chosen)
        if (!QFile::remove(file)) {
            // The first failure ends the loop: files before it are already gone, those after it
            // stay.
            ShowErrorDialog(SafeFormat(TranslateText(QStringLiteral("Unable to delete file %s"), 522), {file}),
                            kDeleteFailedHelpContext);
            return;
        }
}

bool ViewChannelItemEnabled(std::uint8_t loggingMode, int selection)
{
    // Modes 3 and 5 log two channels, so either one or both can be shown; other modes leave
    // nothing to choose.
    switch (loggingMode) {
    case 3: return selection >= 1 && selection <= 3;
    case 5: return selection == 1 || selection == 4 || selection == 5;
    default: return false;
    }
}

bool ViewChannelItemChecked(std::uint8_t loggingMode, std::uint8_t parameterSelection, int selection)
{
    switch (loggingMode) {
    // Single-channel modes check their item although it is disabled.
    case 1:
    case 4: return selection == 1; // both check "Temperature"
    case 2: return selection == 2;
    case 3:
    case 5: return ViewChannelItemEnabled(loggingMode, selection) && parameterSelection == selection;
    default: return false;
    }
}

}  // namespace kvw
