/*
 * Asks the user for file names and remembers where exports were saved. The load and save dialogs
 * both pass through ChooseOneFile, and the Excel and PDF dialogs are built on the save dialog. The
 * caller's fileName is written only when a name was settled; cancelling leaves it alone. An
 * exception inside the load or save dialog is recorded, shown to the user and then reported as
 * false, so callers cannot tell it from a cancel. The PDF path can also be settled without a
 * dialog, from the settings and the data set.
 */
#include "datawindow/KV6FileDialogs.h"

#include "datafiles/KV6FormattedFoldersAndFilenames.h"
#include "datawindow/KV6DataWindowInfoTexts.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/kwmessage.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "settings/ProgramSettings.h"

#include <QDir>
#include <QFileInfo>

namespace kvw {

namespace {

constexpr int kFolderCreateHelpContext = 907847;
constexpr int kFolderCreateFailedHelpContext = 100026;

// The folder of a name with a trailing separator; empty for a name without folder.
QString FolderWithSeparator(const QString& folder)
{
    // An empty folder stays empty: adding the separator would turn a bare file name into one in
    // the root folder.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

// Splits the initial name into the folder the dialog opens in and the name it proposes. A name
// ending in a separator, such as "reports/", gives a folder and no proposed name; a relative name
// is resolved against the current directory.
QString ChooseOneFile(TFileDialogRequest request, const QString& initialFileName, bool& chosenOne)
{
    const QFileInfo initial(initialFileName);
    request.InitialFolder = initialFileName.isEmpty() ? QString() : initial.absolutePath();
    request.FileName = initial.fileName();
    QStringList chosen;
    // The chooser must run first because it fills the list. An accepted dialog with an empty list
    // counts as cancelled, which keeps the front() below valid.
    chosenOne = ChooseFiles(request, chosen) && !chosen.isEmpty();
    return chosenOne ? WithDefaultExtension(chosen.front(), request.DefaultExtension) : QString();
}

// Creates the composed PDF folder, asking first while [Prompts] FolderCreate is on.
bool EnsurePDFFolder(const QString& folder)
{
    // Nothing has to be created when no folder was composed or it already exists; both let the
    // save go on without a question.
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return true;
    PromptsSettings& prompts = GlobalSettings().Prompts;
    if (prompts.FolderCreate) {
        const int answer =
            ShowConfirmDialog(QStringLiteral("DoSavePDFFileDialogFromKV6LoggerDataSet"),
                              TranslateFormat(QStringLiteral("If you continue, the folder %s will be created. Continue?"),
                                              {QStringLiteral("\r") + folder + QStringLiteral("\r")}),
                              kFolderCreateHelpContext, prompts.FolderCreate);
        // Any answer but yes, including a closed dialog, ends the save.
        if (answer != mrYes)
            return false;
    }
    // Missing parent folders are created too, so a composed path may be several levels deep.
    if (QDir().mkpath(folder))
        return true;
    // The user learns of the failure here, so the caller just stops without a message of its own.
    ShowErrorDialog(QStringLiteral("Unable to create folder %1").arg(folder), kFolderCreateFailedHelpContext);
    return false;
}

// A logger read is named after its own trip: the name remembered from the last save belongs to
// another trip, and proposing it would overwrite that trip's report.
QString ProposedPDFName(const TKV6LoggerDataSet& dataSet)
{
    // Only the last extension is replaced: a file name part "trip.1.dat" proposes "trip.1.pdf".
    if (dataSet.DataSource != KV6DataSetSource::Logger)
        return QFileInfo(DataSetFileNamePart(dataSet)).completeBaseName() + QStringLiteral(".pdf");
    return FormattedPDFFileName(dataSet);
}

}  // namespace

// Returns true when a file was chosen. Cancel and failure both return false and keep the fileName
// passed in.
bool DoLoadFileDialog(const QString& title, const QString& filter, const QString& defaultExtension,
                      QString& fileName, const QString& initialFileName, int helpContext)
{
    try {
        // The fields are filled by position, so these values must stay in the order in which the
        // request declares them. ChooseOneFile sets the initial folder and file name afterwards on
        // its own copy.
        TFileDialogRequest request{title, filter, defaultExtension, {}, {}, helpContext};
        bool chosen = false;
        const QString name = ChooseOneFile(request, initialFileName, chosen);
        if (chosen)
            fileName = name;
        return chosen;
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("DoLoadFileDialog (%1)").arg(initialFileName), QString::fromLocal8Bit(e.what()));
        ShowErrorDialog(Translate(QStringLiteral("An operating system error occurred when Kelvanorix tried to open "
                                                 "the \"Load File\" dialog.")),
                        0);
        return false;
    }
}

bool DoSaveFileDialog(const QString& title, const QString& filter, const QString& defaultExtension,
                      QString& fileName, const QString& initialFileName, int helpContext, bool allowReadOnly,
                      bool noOverwritePrompt)
{
    try {
        // The request states the overwrite question positively, hence the negation:
        // noOverwritePrompt true passes false.
        TFileDialogRequest request{title, filter, defaultExtension, {}, {}, helpContext, true, false,
                                   !noOverwritePrompt, allowReadOnly};
        bool chosen = false;
        const QString name = ChooseOneFile(request, initialFileName, chosen);
        if (chosen)
            fileName = name;
        return chosen;
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("DoSaveFileDialog (%1)").arg(initialFileName), QString::fromLocal8Bit(e.what()));
        ShowErrorDialog(Translate(QStringLiteral("An operating system error occurred when Kelvanorix tried to open "
                                                 "the \"Save File\" dialog.")),
                        0);
        return false;
    }
}

// Offers the xls filter first and all files second. A cancelled dialog leaves the remembered
// folder untouched.
bool DoSaveExcelFileDialog(bool noOverwritePrompt, int helpContext, const QString& initialFileName, QString& fileName)
{
    const QString filter = Translate(QStringLiteral("Excel Files")) + QStringLiteral(" (*.xls)|*.xls|") +
                           Translate(QStringLiteral("All Files")) + QStringLiteral(" (*.*)|*.*");
    if (!DoSaveFileDialog(Translate(QStringLiteral("Save Excel Spreadsheet File")), filter, QStringLiteral("xls"),
                          fileName, initialFileName, helpContext, true, noOverwritePrompt))
        return false;
    GlobalSettings().Preferences.SaveXLSFilesFolder = FolderWithSeparator(QFileInfo(fileName).absolutePath());
    return true;
}

// Settles folder first, then name, then asks if the settings say so. False means that the user
// declined or cancelled, that the folder could not be created, or that the dialog failed; fileName
// is then unchanged.
bool DoSavePDFFileDialogFromKV6LoggerDataSet(const TKV6LoggerDataSet& dataSet, bool noOverwritePrompt,
                                             int helpContext, QString& fileName)
{
    ProgramSettings& settings = GlobalSettings();
    // The folder is either composed from the data set or the one remembered from the last PDF
    // save.
    QString folder = settings.Files.UseTheseSaveSettingsPDFFolder ? FormattedPDFFolder(dataSet)
                                                                  : settings.Preferences.SavePDFFilesFolder;
    // Only a composed folder is created on demand. This comes before the prompt test because the
    // path may be returned without a dialog, and the folder must exist by then.
    if (settings.Files.UseTheseSaveSettingsPDFFolder && !EnsurePDFFolder(folder))
        return false;
    folder = FolderWithSeparator(folder);
    const QString name = ProposedPDFName(dataSet);
    // With the prompt off the path is final at once, no overwrite question is asked here, and the
    // remembered folder and name stay as they are.
    if (!settings.Prompts.PDFFilename) {
        fileName = folder + name;
        return true;
    }
    const QString filter = Translate(QStringLiteral("PDF Files")) + QStringLiteral(" (*.pdf)|*.pdf|") +
                           Translate(QStringLiteral("All Files")) + QStringLiteral(" (*.*)|*.*");
    if (!DoSaveFileDialog(Translate(QStringLiteral("Save Printed Report as PDF")), filter, QStringLiteral("pdf"),
                          fileName, folder + name, helpContext, true, noOverwritePrompt))
        return false;
    const QFileInfo chosen(fileName);
    // Stored even when the dialog opened in a composed folder, so this choice becomes the starting
    // folder once UseTheseSaveSettingsPDFFolder is switched off.
    settings.Preferences.SavePDFFilesFolder = FolderWithSeparator(chosen.absolutePath());
    settings.Preferences.SavePDFFilesFilename = chosen.fileName();
    // Limited to logger reads, the one source whose proposed name comes from FormattedPDFFileName;
    // other sources are named after their own file.
    if (dataSet.DataSource == KV6DataSetSource::Logger)
        IncrementSequenceNumber();
    return true;
}

}  // namespace kvw
