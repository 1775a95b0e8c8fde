// Choosing a parameter-set file to load or to save through the data window's file dialogs.

#include "loggermodel/KVWNamedParameterSetsDeclarations.h"

namespace kvw {

namespace {

INPSFileDialogs*& InstalledDialogs()
{
    // Returned by reference so that SetNPSFileDialogs can assign through it; until that happens
    // the pointer is null and both choosers report false.
    static INPSFileDialogs* dialogs = nullptr;
    return dialogs;
}

TNPSFileDialogRequest NPSRequest(bool save, const QString& name)
{
    TNPSFileDialogRequest request;
    request.Save = save;
    request.Title =
        save ? QStringLiteral("Save a Named Parameter set") : QStringLiteral("Load a Named Parameter set");
    request.Filter = QStringLiteral("Kelvanorix parameter sets (*.nps)|*.nps");
    request.DefaultExtension = QStringLiteral("nps");
    request.InitialFileName = GetUserNPSFileName(name);
    request.HelpContext = save ? 907854 : 907853;
    request.AcceptReadOnly = save;
    request.NoOverwritePrompt = save;
    return request;
}

bool Choose(const TNPSFileDialogRequest& request, QString& fileName)
{
    // With no dialogs installed the answer is the same as a cancelled choice, and fileName stays
    // untouched.
    INPSFileDialogs* dialogs = InstalledDialogs();
    return dialogs != nullptr && dialogs->ChooseFile(request, fileName);
}

} // namespace

void SetNPSFileDialogs(INPSFileDialogs* dialogs)
{
    // Only the pointer is kept, so the object must outlive its use here or be replaced by nullptr
    // first.
    InstalledDialogs() = dialogs;
}

bool DoLoadNPSFileDialog(const QString& name, QString& chosenName)
{
    QString file;
    if (!Choose(NPSRequest(false, name), file))
        return false;
    // The caller's chosenName changes only after a file was chosen.
    chosenName = NPSNameFromFileName(file);
    return true;
}

bool DoSaveNPSFileDialog(QString& name)
{
    QString file;
    if (!Choose(NPSRequest(true, name), file))
        return false;
    // The name goes in as the suggestion and comes out as the choice; a cancelled dialog leaves it
    // as it was.
    name = NPSNameFromFileName(file);
    return true;
}

} // namespace kvw
