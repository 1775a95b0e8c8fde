#include "shell/CommandLineActions.h"

#include "datafiles/KV6ExportRoutines.h"
#include "datafiles/KV6ExportWindows.h"
#include "datafiles/KV6FormattedFoldersAndFilenames.h"
#include "datafiles/KV6SaveDatafiles.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KV6OpenDataFiles.h"
#include "foundation/AtomicFileSave.h"
#include "foundation/FileUtilities.h"
#include "foundation/KVWEventLog.h"
#include "foundation/KVWStartupLog.h"
#include "foundation/UserInterfacePresenter.h"
#include "foundation/kwmessage.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggerops/KV6LoggerOperationAccounts.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggerops/KV6LoggerQueryRead.h"
#include "loggerops/KV6LoggerStartStopReuse.h"
#include "settings/ProgramSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace kvw {

namespace {

constexpr TKV6InterfaceResult kNoDataLoaded = 161;
constexpr TKV6InterfaceResult kAlreadyStopped = 99;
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
    FResultText.clear();
}

void TCommandLineActions::FailSaving(TKV6InterfaceResult result, const QString& context)
{
    Fail(result, context);
    // The result code alone says "Exception" for a full disk: the file and the system's reason say more.
    FResultText = LastFileSaveFailure();
}

bool TCommandLineActions::Run()
{
    if (!FOptions.Action || FOptions.ErrorShown)
        return false;
    if (FOptions.Minimize && FHooks.MinimizeMainWindow)
        FHooks.MinimizeMainWindow();
    if (FOptions.Stop)
        Stop();
    if (FOptions.Read && ResultOK())
        RunLoggerOperation(QStringLiteral("Command-line parameter READ specified. Reading logger"),
                           [this] { DoReadLogger(FLogger); });
    if (FOptions.Open && ResultOK())
        OpenFiles();
    // A report of files that were never named would be a success without a file.
    if (FOptions.SaveAsPDF && !FOptions.Open && ResultOK())
        Fail(kNoDataLoaded, QStringLiteral("CL SaveAsPDF"));
    if (FOptions.Save && ResultOK())
        Save();
    if (FOptions.Export && ResultOK())
        Export();
    if (FOptions.Reuse && ResultOK())
        RunLoggerOperation(QStringLiteral("Command-line parameter REUSE specified. Reusing logger"),
                           [this] { DoReuseLogger(FLogger); });
    if (FOptions.NPS && ResultOK())
        LogStartup(QStringLiteral("Command-line parameter NPS specified. Loading default parameters"));
    else if (FOptions.Defaults && ResultOK())
        LogStartup(QStringLiteral("Command-line parameter DEFAULTS specified. Loading default parameters"));
    if (FOptions.Start && ResultOK())
        RunLoggerOperation(QStringLiteral("Command-line parameter START specified. Starting logger"),
                           [this] { DoStartLogger(FLogger); });
    if (!ResultOK())
        ReportFailure(LoggerLeftUnfinished());
    if (FOptions.Exit)
        Exit();
    if ((FOptions.TileHoriz || FOptions.TileVert) && FHooks.TileDataWindows)
        FHooks.TileDataWindows(FOptions.TileVert);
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
    for (const QString& listed : files) {
        const QString fileName = AddDefaultExtension(listed, QStringLiteral(".kv"));
        if (FOptions.SaveAsPDF) {
            if (!LoadAndSaveAsPDF(fileName))
                return;
            continue;
        }
        LogStartup(QStringLiteral("Command-line parameter OPEN specified. Loading file %1").arg(fileName));
        LoadFile(fileName);
    }
}

// After OPEN, SAVE and EXPORT act on the trip OPEN loaded last, and only when its last load
// worked: after a refused file another window is still active (one the last session left open, or
// an earlier file's), and its trip must not be written under the names the script gave.
TKV6MDIChildDataForm* TCommandLineActions::ActionWindow(const QString& context)
{
    if (!FOptions.Open)
        return GetActiveKV6MDIChild();
    if (FOpenedTrip != nullptr)
        return FOpenedTrip.data();
    Fail(kNoDataLoaded, context);
    FResultText = FRefusedFile.isEmpty()
                      ? QStringLiteral("No data loaded: the files named were not opened")
                      : QStringLiteral("No data loaded: the data file \"%1\" did not open").arg(FRefusedFile);
    return nullptr;
}

bool TCommandLineActions::LoadAndSaveAsPDF(const QString& fileName)
{
    // A file that did not load leaves the window opened before it active: its report must not be
    // written under this file's name.
    const QFileInfo source(fileName);
    const QString pdfName = source.dir().filePath(source.completeBaseName() + QStringLiteral(".pdf"));
    TKV6MDIChildDataForm* window = LoadFile(fileName) ? GetActiveKV6MDIChild() : nullptr;
    if (window == nullptr) {
        LogStartupError(QStringLiteral("Active child form not found. Error saving file %1 as PDF").arg(fileName));
        // The load has told its own reason; this names the report that is therefore not written.
        ShowErrorDialog(QStringLiteral("Unable to save PDF report file: \"%1\"\r(the data file \"%2\" did not open)")
                            .arg(pdfName, fileName),
                        0);
        FAnyFailed = true;
        return false;
    }
    const auto& render = DataWindowHost().RenderPDFReport;
    ClearLastFileSaveFailure();
    if (!render || !render(*window, pdfName)) {
        LogStartupError(
            QStringLiteral("Command-line parameter OPEN and SAVEASPDF specified. Error saving file %1 as PDF").arg(fileName));
        const QString reason = LastFileSaveFailure();
        ShowErrorDialog(QStringLiteral("Unable to save PDF report file: \"%1\"").arg(pdfName) +
                            (reason.isEmpty() ? QString() : QStringLiteral("\r(%1)").arg(reason)),
                        0);
        FAnyFailed = true;
        return false;
    }
    LogStartup(
        QStringLiteral("Command-line parameter OPEN and SAVEASPDF specified. Loading file %1 and saving as PDF").arg(fileName));
    TellWritten(pdfName);
    return true;
}

void TCommandLineActions::Stop()
{
    RunLoggerOperation(QStringLiteral("Command-line parameter STOP specified. Stopping logger."),
                       [this] { DoStopLogger(FLogger); });
    // A logger that is stopped already is where STOP wants it: the later actions still run.
    if (FResult == kAlreadyStopped)
        Fail(KV6Result::OK, {});
}

void TCommandLineActions::RunLoggerOperation(const QString& logLine, const std::function<void()>& operation)
{
    LogStartup(logLine);
    FErrorsBeforeOperation = ErrorMessagesShown().count;
    operation();
    const TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (facade == nullptr) {
        Fail(KV6Result::UnknownError, {});
        return;
    }
    FResult = facade->LastResultCode();
    FResultText = facade->LastResultText();
    FLoggerFailed = FResult != KV6Result::OK;
}

bool TCommandLineActions::LoadFile(const QString& fileName)
{
    // The data window's load reports its own failures.
    FOpenedTrip = LoadKelvanorixLocalDataFileIntoNewChild(fileName);
    if (FOpenedTrip == nullptr) {
        FRefusedFile = fileName;
        FAnyFailed = true;
        return false;
    }
    ++FOpenedCount;
    return true;
}

void TCommandLineActions::Save()
{
    const QString context = QStringLiteral("CL Save");
    TKV6MDIChildDataForm* window = ActionWindow(context);
    if (!ResultOK())
        return;
    if (window == nullptr || !SavableSource(window->DataSet().DataSource)) {
        Fail(kNoDataLoaded, context);
        return;
    }
    // The data is written as KVX, so a name without an extension gets the extension the readers
    // know KVX files by; ".kv" would mark it as a legacy file the program could not open again.
    const QString fileName = FOptions.SaveName.isEmpty()
                                 ? ComposedKVXFileName(window->DataSet())
                                 : AddDefaultExtension(FOptions.SaveName, QStringLiteral(".kvx"));
    LogStartup(QStringLiteral("Command-line parameter SAVE specified. Saving data to file %1").arg(fileName));
    TKV6InterfaceResult result = KV6Result::OK;
    ClearLastFileSaveFailure();
    const bool loggerTrip = window->DataSet().DataSource == KV6DataSetSource::Logger;
    SaveDatasetToKVXFile(window->DataSet(), fileName, result);
    if (result != KV6Result::OK) {
        EventLogError(KVXSaveErrorEventText(window->DataSet(), fileName, result));
        FailSaving(result, QStringLiteral("CL Save"));
        return;
    }
    // The event log keeps where the trip went, as the window's save does: a later re-use is then
    // read as the erasure of a trip that was kept.
    EventLogOK(KVXSaveEventText(window->DataSet(), fileName));
    if (loggerTrip && FLogger.Named() &&
        std::uint32_t(window->DataSet().SerialNumber) == FLogger.SerialNumber())
        FLogger.Kept(QFileInfo(fileName).absoluteFilePath());
    window->SetDataSetHeldInFile();
    window->DataSet().ClearModifiedFlags();
    window->UpdateChildCaption();
    window->RefreshChildViews();
    TellWritten(fileName);
}

void TCommandLineActions::Export()
{
    const QString context = QStringLiteral("CL Export");
    TKV6MDIChildDataForm* window = ActionWindow(context);
    if (!ResultOK())
        return;
    const std::uint8_t source = window ? window->DataSet().DataSource : KV6DataSetSource::None;
    if (!SavableSource(source)) {
        Fail(kNoDataLoaded, context);
        return;
    }
    const QString extension = GlobalSettings().ExportOptions.ASCIIFiletype;
    QString fileName = FOptions.ExportName;
    if (fileName.isEmpty()) {
        fileName = ExportFileNameFor(window->DataSet(), extension);
        if (source == KV6DataSetSource::Logger)
            IncrementSequenceNumber();
    }
    fileName = AddDefaultExtension(fileName, QLatin1Char('.') + extension);
    LogStartup(QStringLiteral("Command-line parameter EXPORT specified. Exporting data to file %1").arg(fileName));
    TKV6InterfaceResult result = KV6Result::OK;
    ClearLastFileSaveFailure();
    ExportDataSetToTextFile(*window, fileName, result);
    if (result != KV6Result::OK) {
        FailSaving(result, QStringLiteral("CL Export"));
        return;
    }
    TellWritten(fileName);
}

void TCommandLineActions::TellWritten(const QString& fileName) const
{
    if (FHooks.FileWritten)
        FHooks.FileWritten(QFileInfo(fileName).absoluteFilePath());
}

QString TCommandLineActions::ComposedKVXFileName(const TKV6LoggerDataSet& dataSet)
{
    IncrementSequenceNumber();
    return QDir(FormattedKVXFolder(dataSet)).filePath(FormattedKVXFileName(dataSet));
}

// The failure, and the state a logger operation left the run's logger in, where a script reads them:
// standard error (the message of a run without a display), the start-up log; the event log has each
// operation's own account already.
void TCommandLineActions::ReportFailure(const QString& loggerLeft)
{
    const QString detail = FResultText.isEmpty() ? ResultText(FResult) : FResultText;
    const QString heading = QStringLiteral("Unable to carry out command-line functions");
    const QString withDetail = QStringLiteral("%1\r(%2)").arg(heading, detail);
    // A reason the operation's own message gave is not said again: a script reads each failure once.
    QString text = FailureToldByOperation(detail) ? heading : withDetail;
    if (!loggerLeft.isEmpty()) {
        // The operation's message may have told it already (a re-use that stopped the logger
        // tells the stop and the re-use it kept from being made).
        if (!LoggerLeftToldByOperation(loggerLeft))
            text += QStringLiteral("\r") + loggerLeft;
        EventLogError(loggerLeft);
    }
    // The start-up log has no copy of the operation's message: it keeps the reason.
    LogStartupError(loggerLeft.isEmpty() ? withDetail : withDetail + QStringLiteral("\r") + loggerLeft);
    ShowErrorDialog(text, kCommandLineFailureHelpContext);
}

// Told when the operation's last error message holds the reason, or is the window's message of the
// operation's account (which says the reason in the window's words).
bool TCommandLineActions::FailureToldByOperation(const QString& detail) const
{
    const TErrorMessagesShown& shown = ErrorMessagesShown();
    if (!FLoggerFailed || shown.count <= FErrorsBeforeOperation)
        return false;
    if (!detail.isEmpty() && shown.lastText.contains(detail))
        return true;
    const TLoggerAccount* account = FLogger.LastAccount();
    const QString message = account ? AccountMessage(*account) : QString();
    return !message.isEmpty() && shown.lastText.contains(message);
}

bool TCommandLineActions::LoggerLeftToldByOperation(const QString& loggerLeft) const
{
    const TErrorMessagesShown& shown = ErrorMessagesShown();
    return FLoggerFailed && shown.count > FErrorsBeforeOperation && shown.lastText.contains(loggerLeft);
}

// A logger this run re-used and did not start is Ready, not logging: told, lest it be put to use as
// started. A change whose outcome is not known was told by its own account, and a "NOT" would be wrong.
QString TCommandLineActions::LoggerLeftUnfinished() const
{
    const TLoggerAccount* last = FLogger.LastAccount();
    if (FLoggerFailed && last && last->MayHaveBeenDone())
        return {};
    std::vector<TLoggerAction> planned;
    if (FOptions.Reuse)
        planned.push_back(TLoggerAction::Reuse);
    if (FOptions.Start)
        planned.push_back(TLoggerAction::Start);
    return LoggerLeftUnfinishedText(FLogger, planned);
}

void TCommandLineActions::Exit()
{
    LogStartup(QStringLiteral("Command-line parameter EXIT specified. Closing Kelvanorix."));
    LogStartup(QStringLiteral("Startup completed."));
    if (FHooks.CloseMainWindow)
        FHooks.CloseMainWindow();
}

} // namespace kvw
