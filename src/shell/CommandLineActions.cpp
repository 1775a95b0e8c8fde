#include "shell/CommandLineActions.h"

#include "datafiles/KV6SaveDatafiles.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KV6OpenDataFiles.h"
#include "foundation/FileUtilities.h"
#include "foundation/KVWStartupLog.h"
#include "foundation/UserInterfacePresenter.h"
#include "foundation/kwmessage.h"

#include <QLocale>

namespace kvw {

namespace {

constexpr TKV6InterfaceResult kNoDataLoaded = 161;
constexpr int kManyFiles = 10;
constexpr int kCommandLineFailureHelpContext = 100019;

bool SavableSource(std::uint8_t source)
{
    return source == KV6DataSetSource::Logger || source == KV6DataSetSource::File ||
           source == KV6DataSetSource::WebFile;
}

} // namespace

void ReportCommandLineActionNotAvailable(const QString& option)
{
    const QString text =
        QStringLiteral("Command-line parameter %1 specified, but this action is not available in this version. "
                       "It was not carried out.")
            .arg(option);
    LogStartupWarning(text);
    ShowAlertDialog(text, kCommandLineFailureHelpContext);
}

TCommandLineActions::TCommandLineActions(const TCommandLineOptions& options, TCommandLineActionHooks hooks)
    : FOptions(options), FHooks(std::move(hooks))
{
}

void TCommandLineActions::Fail(TKV6InterfaceResult result, const QString& context)
{
    FResult = result;
    FResultContext = context;
}

bool TCommandLineActions::Run()
{
    if (!FOptions.Action || FOptions.ErrorShown)
        return false;
    if (FOptions.Minimize && FHooks.MinimizeMainWindow)
        FHooks.MinimizeMainWindow();
    if (FOptions.Stop)
        ReportCommandLineActionNotAvailable(QStringLiteral("STOP"));
    if (FOptions.Open && ResultOK())
        OpenFiles();
    if (FOptions.Save && ResultOK())
        Save();
    if (FOptions.Export && ResultOK())
        ReportCommandLineActionNotAvailable(QStringLiteral("EXPORT"));
    if (FOptions.Reuse && ResultOK())
        ReportCommandLineActionNotAvailable(QStringLiteral("REUSE"));
    if (FOptions.NPS && ResultOK())
        LogStartup(QStringLiteral("Command-line parameter NPS specified. Loading default parameters"));
    else if (FOptions.Defaults && ResultOK())
        LogStartup(QStringLiteral("Command-line parameter DEFAULTS specified. Loading default parameters"));
    if (FOptions.Start && ResultOK())
        ReportCommandLineActionNotAvailable(QStringLiteral("START"));
    if (!ResultOK())
        ReportFailure();
    if (FOptions.Exit)
        Exit();
    if (FOptions.TileHoriz || FOptions.TileVert)
        ReportCommandLineActionNotAvailable(FOptions.TileHoriz ? QStringLiteral("TILEHORIZ")
                                                               : QStringLiteral("TILEVERT"));
    return true;
}

void TCommandLineActions::OpenFiles()
{
    const QStringList& files = FOptions.OpenList;
    if (files.size() > kManyFiles) {
        int response = mrNone;
        ShowVerifyDialog(QStringLiteral("The filemask specifications on the command line match %1 files. Opening "
                                        "this number of files could take some time and use excessive memory. "
                                        "\r\rAre you sure you want to continue?")
                             .arg(QLocale().toString(static_cast<qlonglong>(files.size()))),
                         response, 0);
        if (response != mrYes)
            return;
    }
    if (FOptions.SaveAsPDF)
        ReportCommandLineActionNotAvailable(QStringLiteral("SAVEASPDF"));
    for (const QString& listed : files) {
        const QString fileName = AddDefaultExtension(listed, QStringLiteral(".kv"));
        LogStartup(QStringLiteral("Command-line parameter OPEN specified. Loading file %1").arg(fileName));
        LoadFile(fileName);
    }
}

bool TCommandLineActions::LoadFile(const QString& fileName)
{
    // The data window's load reports its own failures.
    if (LoadKelvanorixLocalDataFileIntoNewChild(fileName) == nullptr)
        return false;
    ++FOpenedCount;
    return true;
}

void TCommandLineActions::Save()
{
    TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
    if (window == nullptr || !SavableSource(window->DataSet().DataSource)) {
        Fail(kNoDataLoaded, QStringLiteral("CL Save"));
        return;
    }
    if (FOptions.SaveName.isEmpty()) {
        ReportCommandLineActionNotAvailable(QStringLiteral("SAVE without a file name"));
        return;
    }
    // The data is written as KVX, so a name without an extension gets the extension the readers
    // know KVX files by; ".kv" would mark it as a legacy file the program could not open again.
    const QString fileName = AddDefaultExtension(FOptions.SaveName, QStringLiteral(".kvx"));
    LogStartup(QStringLiteral("Command-line parameter SAVE specified. Saving data to file %1").arg(fileName));
    TKV6InterfaceResult result = KV6Result::OK;
    SaveDatasetToKVXFile(window->DataSet(), fileName, result);
    if (result != KV6Result::OK) {
        Fail(result, QStringLiteral("CL Save"));
        return;
    }
    window->SetDataSetHeldInFile();
    window->DataSet().ClearModifiedFlags();
    window->UpdateChildCaption();
    window->RefreshChildViews();
}

void TCommandLineActions::ReportFailure()
{
    const QString text = QStringLiteral("Unable to carry out command-line functions\r(%1)").arg(ResultText(FResult));
    LogStartupError(text);
    ShowErrorDialog(text, kCommandLineFailureHelpContext);
}

void TCommandLineActions::Exit()
{
    LogStartup(QStringLiteral("Command-line parameter EXIT specified. Closing Kelvanorix."));
    LogStartup(QStringLiteral("Startup completed."));
    if (FHooks.CloseMainWindow)
        FHooks.CloseMainWindow();
}

} // namespace kvw
