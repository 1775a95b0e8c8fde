#pragma once

// The command-line actions, run once by the initialisation in their fixed order: MINIMIZE, STOP,
// READ, OPEN (with SAVEASPDF), SAVE, EXPORT, REUSE, NPS or DEFAULTS, START, the report of a failure, EXIT,
// and the tiling.
// A failing action leaves its result code; the later actions that need success are skipped and
// the code is reported once.

#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"
#include "loggerops/KV6LoggerIdentity.h"
#include "shell/KV6CommandLineLoadParameters.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kvw {

class TKV6MDIChildDataForm;

struct TCommandLineActionHooks
{
    std::function<void()> MinimizeMainWindow;
    std::function<void()> CloseMainWindow;
    // Tiles the data windows (side by side when true) and zooms each graph shown to all samples.
    std::function<void(bool sideBySide)> TileDataWindows;
    // Told the full name of each file SAVE, EXPORT and SAVEASPDF wrote.
    std::function<void(const QString& fileName)> FileWritten;
    QByteArray DefaultKey; // the default data-file key, 32 characters
};

class TCommandLineActions
{
public:
    TCommandLineActions(const TCommandLineOptions& options, TCommandLineActionHooks hooks);

    // Runs the actions when the command line named any and showed no error; false when it did not.
    bool Run();

    TKV6InterfaceResult Result() const { return FResult; }
    // True when any action failed, a file that did not open included: the run's exit status says so.
    bool AnyFailed() const { return FAnyFailed || !ResultOK(); }
    QString ResultContext() const { return FResultContext; }
    // How many files OPEN loaded into data windows; the last one is the active window.
    int OpenedCount() const { return FOpenedCount; }

private:
    const TCommandLineOptions& FOptions;
    TCommandLineActionHooks FHooks;
    TKV6InterfaceResult FResult = KV6Result::OK;
    QString FResultContext;
    QString FResultText; // the logger interface's own text of a failed logger operation
    int FOpenedCount = 0;
    bool FAnyFailed = false;
    bool FLoggerFailed = false;  // the failure reported is a logger operation's
    std::uint64_t FErrorsBeforeOperation = 0;  // error messages shown before the last logger operation
    // The window OPEN's last load made; null when that load was refused or none was tried.
    QPointer<TKV6MDIChildDataForm> FOpenedTrip;
    QString FRefusedFile; // the last file OPEN could not load
    // The logger the first logger action identified: every later one acts on it alone.
    TLoggerTarget FLogger;

    bool ResultOK() const { return FResult == KV6Result::OK; }
    void Fail(TKV6InterfaceResult result, const QString& context);
    void FailSaving(TKV6InterfaceResult result, const QString& context);
    void OpenFiles();
    bool LoadFile(const QString& fileName);
    bool LoadAndSaveAsPDF(const QString& fileName);
    void Stop();
    void RunLoggerOperation(const QString& logLine, const std::function<void()>& operation);
    QString LoggerLeftUnfinished() const;
    TKV6MDIChildDataForm* ActionWindow(const QString& context);
    void Save();
    void Export();
    void TellWritten(const QString& fileName) const;
    static QString ComposedKVXFileName(const TKV6LoggerDataSet& dataSet);
    void ReportFailure(const QString& loggerLeft);
    bool FailureToldByOperation(const QString& detail) const;
    // Whether the operation's message already told the state the run left its logger in.
    bool LoggerLeftToldByOperation(const QString& loggerLeft) const;
    void Exit();
};

// Tells the user, through the start-up log and an alert, that an action of the command line is
// not available in this build and was not carried out.
void ReportCommandLineActionNotAvailable(const QString& option);

} // namespace kvw
