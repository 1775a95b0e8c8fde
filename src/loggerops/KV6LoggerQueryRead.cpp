/*
 * Brings a logger into a data window, either as a query with optional current readings or as a
 * read of its stored samples. Both operations begin a logger operation, have a window chosen for
 * the logger and then work through the one shared interface, whose last result code carries
 * success or failure from step to step. A query shows its own error message, while a read collects
 * its outcome in an account that is told once at the end. The step that moves samples into the
 * window stands apart from the operation around it, so a re-use can run it with an account of its
 * own.
 */
#include "loggerops/KV6LoggerQueryRead.h"

#include "datawindow/KV6MDIChildForm.h"
#include "datafiles/KV6FormattedFoldersAndFilenames.h"
#include "foundation/FileUtilities.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWEventLog.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggerops/KV6LoggerIdentity.h"
#include "loggerops/KV6LoggerOperationAccounts.h"
#include "loggerops/KV6LoggerOperationWindow.h"
#include "loggerops/KV6LoggerOperations.h"
#include "settings/ProgramSettings.h"

namespace kvw {

namespace {

constexpr std::int64_t kConversionTimeoutMs = 3000;
// With instant replies and exact waits, polls fall at 0, 250 and so on to 3000 ms; 3000 still
// counts as in time, so the poll at 3250 is the one that gives up.
constexpr std::uint32_t kConversionPollMs = 250;
constexpr int kSummaryTab = 0;
constexpr TKV6InterfaceResult kCannotReadInThisMode = 97;

// Mode 3 takes temperature then humidity, mode 5 temperature then second temperature; modes 2 and
// 4 take one quantity, and a mode outside 1 to 5 takes none. A failed reading stops the later
// ones, so its result code is still there for the query to tell.
void TakeAdHocReadings(TKV6MDIChildDataForm& window, TKV6LoggerInterface& facade)
{
    const std::uint8_t mode = facade.GetLoggingMode();
    if (mode == 1 || mode == 3 || mode == 5)
        QueryLoggerChannel(window, KV6ParameterKind::Temperature, QStringLiteral("temperature"));
    if (facade.LastResultCode() == KV6Result::OK && (mode == 2 || mode == 3))
        QueryLoggerChannel(window, KV6ParameterKind::Humidity, QStringLiteral("humidity"));
    if (facade.LastResultCode() == KV6Result::OK && (mode == 4 || mode == 5))
        QueryLoggerChannel(window, KV6ParameterKind::SecondTemperature, QStringLiteral("temperature"));
}

// A configured logger must be logging or stopped. One without a configuration may still be read in
// another mode if it holds recorded data.
bool LoggerMayBeRead(const TKV6LoggerInterface& facade)
{
    const TKV6LoggerMode mode = facade.GetLoggerMode();
    return mode == KV6LoggerMode::Logging || mode == KV6LoggerMode::Stopped ||
           (!facade.LoggerIsConfigured() && facade.LoggerHoldsRecordedData());
}

}  // namespace

void DoQueryLogger(bool takeReadings)
{
    if (!BeginLoggerOperation(QStringLiteral("query logger"), QStringLiteral("Query logger ...")))
        return;
    const TLoggerOperationFinally finally(QStringLiteral("DoQueryLogger/finally"));
    TKV6MDIChildDataForm* window = nullptr;
    if (!GetKV6MDIChildForLoggerOperation(QStringLiteral("DoQueryLogger"), window))
        return;
    KeepLoggerOperationWindow();  // the logger's summary is what a query brings
    TKV6LoggerInterface& facade = *LoggerOperationsInterface();
    window->SetChildActiveTab(kSummaryTab);
    if (takeReadings)
        TakeAdHocReadings(*window, facade);
    // Without readings this is the result the opening steps left. An unavailable conversion is not
    // told as an error: the summary is shown without that reading.
    const TKV6InterfaceResult result = facade.LastResultCode();
    if (result != KV6Result::OK && result != KV6Result::ConversionUnavailable) {
        CloseCurrentLoggerInterfaceIfOpen(QStringLiteral("DoQueryLogger"));
        CloseLoggerOperationProgressAndShowError(
            QStringLiteral("DoQueryLogger"),
            SafeFormat(QStringLiteral("Error reading conversion results (%s)"), {facade.GetResultCodeText()}),
            QueryReadHelp::ConversionResults);
    }
}

// Requests one conversion, polls until it ends and puts the value in the window. Nothing is
// returned: callers learn the outcome from the interface's last result code.
void QueryLoggerChannel(TKV6MDIChildDataForm& window, int kind, const QString& word)
{
    static const QString routine = QStringLiteral("QueryLoggerChannel");
    TKV6LoggerInterface& facade = *LoggerOperationsInterface();
    const TLoggerOperationServices& services = LoggerOperationServices();
    // Taken before the request, so the time the request itself needs counts towards the timeout.
    const std::int64_t start = services.monotonicMs();
    // The window's readings were all marked invalid when the operation chose it.
    facade.RequestConversion(kind);
    // Refreshed before the result is tested, so a refused request also leaves the views showing
    // the invalidated readings.
    window.RefreshChildViews();
    if (facade.LastResultCode() != KV6Result::OK)
        return;
    for (;;) {
        facade.ReadConversionStatus(kind);
        const TKV6InterfaceResult status = facade.LastResultCode();
        if (status == KV6Result::ConversionInProgress && services.monotonicMs() - start <= kConversionTimeoutMs) {
            services.wait(kConversionPollMs);
            continue;
        }
        // Still in progress after the time allowed here. The next branch is a timeout reported by
        // the status itself; both end with the same code and differ in their text.
        if (status == KV6Result::ConversionInProgress) {
            facade.SetLoggerError(routine, KV6Result::ConversionTimedOut,
                                  SafeFormat(QStringLiteral("Safety %s timeout"), {word}));
        } else if (status == KV6Result::ConversionTimedOut) {
            facade.SetLoggerError(routine, KV6Result::ConversionTimedOut,
                                  SafeFormat(QStringLiteral("AdHoc %s timeout"), {word}));
        } else if (status == KV6Result::ConversionCompleted) {
            ShowLoggerOperationProgress(SafeFormat(QStringLiteral("Reading %s result ..."), {word}));
            facade.ReadConversionResult(kind);
        } else {
            // The status is kept as the code, so an unavailable conversion is still recognised by
            // the query.
            facade.SetLoggerError(routine, status,
                                  SafeFormat(QStringLiteral("Conversion of %s failed: %s"),
                                             {word, facade.GetResultCodeText()}));
        }
        break;
    }
    // The completed status is not OK itself; the value is stored only once reading the result has
    // replaced it with OK.
    if (facade.LastResultCode() == KV6Result::OK) {
        window.SetAdHocValue(kind, facade.GetConversionValue(kind));
        window.RefreshChildViews();
    }
}

namespace {

void ReadLogger(TLoggerTarget& target, bool rawDump)
{
    static const QString caller = QStringLiteral("DoReadLogger");
    if (!BeginLoggerOperation(QStringLiteral("read logger"), QStringLiteral("Reading logger data ...")))
        return;
    const TLoggerOperationFinally finally(QStringLiteral("DoReadLoggerData/finally"));
    // Made before the window is chosen, so that failure too is recorded and reaches the telling at
    // the end.
    TOperationEnd end(TLoggerAction::Read, target);
    TKV6LoggerInterface& facade = *LoggerOperationsInterface();
    TKV6MDIChildDataForm* window = nullptr;
    if (!GetKV6MDIChildForLoggerOperation(caller, window, target.Identity())) {
        end.StepFailed(facade);
    } else if (!TargetInReaderOK(target, true, end)) {
    } else if (LoggerMayBeRead(facade)) {
        ReadLoggerDataIntoChild(*window, rawDump, end);
        // The run's target is the logger whose trip this read took.
        if (end.Account().Done())
            target.TookSamples(window->DataSet().SamplesLogged);
    } else {
        // Composed while the interface is still open, since it takes the serial number and mode
        // from it.
        const QString text = SafeFormat(QStringLiteral("Logger %s is currently in \"%s\" mode and cannot be read"),
                                        {facade.GetSerialNumberText(), LoggerModeName(facade.GetLoggerMode())});
        CloseCurrentLoggerInterfaceIfOpen(caller);
        CloseLoggerOperationProgressAndShowError(caller, text, QueryReadHelp::CannotBeRead);
        // A read that read nothing is no success for its caller either.
        end.NotDone(text, kCannotReadInThisMode);
        end.MessageShown();
    }
    end.Tell(caller, QueryReadHelp::ReadingLogger);
}

}  // namespace

void DoReadLogger(QWidget* /*callingForm*/, bool rawDump)
{
    TLoggerTarget target;
    ReadLogger(target, rawDump);
}

// The sample count stays in the caller's target for a later re-use: if 500 were read and the
// logger then holds 520, the re-use is refused.
void DoReadLogger(TLoggerTarget& target)
{
    ReadLogger(target, false);
}

QString LoggerMemoryDumpFileName(const TKV6MDIChildDataForm& window)
{
    const QString folder = IncludeTrailingSlash(GlobalSettings().Preferences.SaveKVFilesFolder);
    // The name carries texts from the logger: one component, kept inside the folder.
    const QString name = SanitisePathComponent(MemoryDumpFileName(window.DataSet()) + QStringLiteral(" (DEBUG).txt"));
    const QString path = folder + name;
    // An empty name is returned when the path would leave the folder.
    return PathStaysInside(path, folder) ? path : QString();
}

void ReadLoggerDataIntoChild(TKV6MDIChildDataForm& window, bool rawDump, TOperationEnd& end)
{
    static const QString routine = QStringLiteral("ReadLoggerDataIntoChild");
    TKV6LoggerInterface& facade = *LoggerOperationsInterface();
    // Taken before the transfer, as the identity that the logger answering afterwards is compared
    // with.
    const TLoggerIdentity identified = LoggerIdentityOf(facade);
    if (rawDump) {
        int count = 0;
        facade.ReadLoggerSamples(LoggerReadProgress, nullptr, LoggerMemoryDumpFileName(window), count, 1);
    } else {
        facade.ReadLoggerSamplesNoDump(LoggerReadProgress, nullptr);
    }
    bool read = facade.LastResultCode() == KV6Result::OK;
    TLoggerIdentity answering;
    if (read)
        FinishLoggerDataRead(window);
    else
        TellLoggerChangedDuringFailedRead(facade, routine, identified, &answering);
    // A logger swapped during the read gave a trip of two loggers: it is not kept.
    const bool taken = read && window.DataSet().DataSource == KV6DataSetSource::Logger;
    // Checked only for a trip that reached the window. Clearing `read` keeps a mixed trip out of
    // the success branch below.
    if (taken && !StillTheLoggerOK(facade, routine, identified, TOtherLoggerMet::DuringRead, &answering)) {
        read = false;
        window.ClearChildDataSet();
    }
    // A read whose samples could not be taken into the window is no read either.
    if (read && taken) {
        KeepLoggerOperationWindow();
        // The web tracking of reads belongs to the automatic mode, not to a read the user asks for.
        end.Account().outcome = TActionOutcome::Done;
        end.ReadBack(window.DataSet());
    } else if (facade.LastResultCode() == kNotTheLoggerRead) {
        window.ClearChildDataSet();  // the interface holds parts of two loggers
        // This `read` is an identity and hides the bool of the same name within this branch.
        TLoggerIdentity read = identified;
        read.tripKnown = true;
        end.MetBefore(read, answering);
        end.Account().otherMet = TOtherLoggerMet::DuringRead;
    } else {
        // An abort is told here and marked as declined; other failures go into the account and are
        // told by the operation's end.
        if (facade.LastResultCode() == KV6Result::Aborted) {  // the user's: said, and nothing to record
            CloseLoggerOperationProgressAndShowError(
                routine, SafeFormat(QStringLiteral("Error reading logger (%s)"), {facade.GetResultCodeText()}),
                QueryReadHelp::ReadingLogger);
            end.Declined();
        } else {
            end.StepFailed(facade, false);
        }
        // The window keeps the logger's summary read before the samples: a read cut short is no account.
    }
    // Reached on success, swap and failure alike, after the branches above have used the result
    // code.
    CloseCurrentLoggerInterfaceIfOpen(routine + QStringLiteral("/finally"));
    CloseLoggerOperationProgress(routine);
}

}  // namespace kvw
