// Opening the parameters dialog on the logger in the reader: the checks that the logger may be
// programmed, then the dialog shown modally with the port closed and the operation guard free.

#include "loggerops/KV6ParametersDialog.h"

#include "datawindow/KV6MDIChildForm.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/kwmessage.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggerops/KV6LoggerOperationWindow.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggerops/KV6LoggerPasswordCheckingRoutines.h"
#include "loggerops/KV6RecalibrationExpiryOperations.h"
#include "loggermodel/KV6LoggerDeclarations.h"

#include <exception>

namespace kvw {

namespace {

// Empty until SetProgramParametersFormSource is called; ProgramParametersForm then answers nullptr
// and the dialog is refused with an error.
std::function<TProgramParametersForm*()> gFormSource;
// Filled by CheckForLoggerOKToProgramParameters through its reference parameter. It outlives the
// dialog and keeps its value until the next check clears it.
QString gUnlockingPassPhrase;
bool gValidationErrorShown = false;
// Optional; called between FormShow and exec, since exec does not return until the dialog is
// closed.
std::function<void(TProgramParametersForm&)> gShownHook;

// Each line is translated on its own, so the translation key is the single line and not the whole
// message. The results are joined with a carriage return between them, so five lines give four
// separators. SafeFormat is applied to the joined text afterwards, so a translated line has to
// keep its %s, and the placeholders must stay in the order of the arguments.
QString Lines(std::initializer_list<const char*> lines)
{
    QStringList texts;
    for (const char* line : lines)
        texts << Translate(QString::fromUtf8(line));
    return texts.join(QLatin1Char('\r'));
}

}  // namespace

void SetProgramParametersFormSource(std::function<TProgramParametersForm*()> source)
{
    gFormSource = std::move(source);
}

// Asks the source at every call and holds no pointer of its own, so callers must be ready for
// nullptr.
TProgramParametersForm* ProgramParametersForm()
{
    return gFormSource ? gFormSource() : nullptr;
}

const QString& UnlockingPassPhrase()
{
    return gUnlockingPassPhrase;
}

// Hands out the flag itself, so a caller both reads and sets it through the reference.
bool& GlobalValidationErrorShown()
{
    return gValidationErrorShown;
}

void SetParametersDialogShownHook(std::function<void(TProgramParametersForm&)> hook)
{
    gShownHook = std::move(hook);
}

// True means that the logger answered, is in Ready mode and passed the password check. The phrase
// handed back is meaningful only then. The failures of the mode read and of the mode itself are
// told to the user here, so the caller just stops on false.
bool CheckForLoggerOKToProgramParameters(QString& unlockingPassPhrase)
{
    static const QString caller = QStringLiteral("CheckForLoggerOKToProgramParameters");
    // Cleared before anything can fail, so a phrase from an earlier logger cannot be taken for
    // this one's.
    unlockingPassPhrase.clear();
    TKV6LoggerInterface* facade = LoggerOperationsInterface();
    if (!facade)
        return false;
    bool ok = false;
    try {
        ShowLoggerOperationProgress(Translate(QStringLiteral("Checking logger mode...")));
        // The outcome is not returned but left in the facade's last result, so that is tested
        // before GetLoggerMode is believed.
        facade->ReadLoggerMode();
        const QString title = Translate(QStringLiteral("Unable to program logger parameters"));
        if (facade->LastResultCode() != KV6Result::OK) {
            CloseCurrentLoggerInterfaceIfOpen(caller);
            CloseLoggerOperationProgressAndShowError(
                caller, title,
                SafeFormat(Lines({"Programming of logger %s's parameters could not proceed because",
                                  "Kelvanorix was unable to read from the logger.", "", "    Error: %s"}),
                           {facade->GetSerialNumberText(), facade->GetResultCodeText()}),
                ParametersDialogHelp::ReadMode);
        } else if (facade->GetLoggerMode() != KV6LoggerMode::Ready) {
            // The port is closed before the error is shown, so it is not held while the user reads
            // the message.
            CloseCurrentLoggerInterfaceIfOpen(caller);
            CloseLoggerOperationProgressAndShowError(
                caller, title,
                SafeFormat(Lines({"Programming of the logger parameters could not proceed because",
                                  "logger %s is in \"%s\" mode.", "", "The logger parameters cannot be altered if:", "",
                                  "    - the logger has been started and is counting down the start delay.",
                                  "    - the logger has been programmed to start sampling at a future time and date.",
                                  "    - the logger is sampling.", "    - the logger has been stopped, and not yet reused."}),
                           {facade->GetSerialNumberText(), LoggerModeName(facade->GetLoggerMode())}),
                ParametersDialogHelp::NotReady);
        } else {
            // Reached only in Ready mode; the password check fills the phrase and decides the
            // result.
            ok = CheckForPasswordInLogger(unlockingPassPhrase);
        }
    } catch (const std::exception& e) {
        // An exception counts as a refusal: it is recorded and not passed on, so the caller still
        // gets a plain false and the progress display below is still closed.
        RecordException(caller, QString::fromUtf8(e.what()));
        ok = false;
    }
    CloseLoggerOperationProgress(caller);
    return ok;
}

// Works in two stages. The inner block talks to the logger under the operation guard and leaves
// early if a check fails; the second stage shows the form modally after that guard is gone.
// Whatever the dialog does with the logger must therefore start from a closed port.
void DoProgramParametersDialog()
{
    static const QString caller = QStringLiteral("DoProgramParametersDialog");
    TKV6MDIChildDataForm* window = nullptr;
    {
        // Returning here comes before the finally object exists, so an operation that did not
        // begin is not ended either.
        if (!BeginLoggerOperation(QStringLiteral("read parameters"), QStringLiteral("Reading parameters...")))
            return;
        // Its destructor runs on each way out of the block, early returns included, so a check
        // added below needs no cleanup of its own.
        const TLoggerOperationFinally finally(caller + QStringLiteral("/finally"));
        if (!GetKV6MDIChildForLoggerOperation(caller, window))
            return;
        TKV6LoggerInterface& facade = *LoggerOperationsInterface();
        if (!facade.LoggerIsConfigured()) {
            CloseCurrentLoggerInterfaceIfOpen(caller);
            CloseLoggerOperationProgressAndShowError(
                caller, Translate(QStringLiteral("Cannot program logger parameters")),
                Lines({"This logger is unconfigured and cannot be used.", "",
                       "The battery might be exhausted, or the logger may have been subjected",
                       "to temperatures outside the operating range. The logger should be",
                       "returned to Kelvanorix for fault analysis."}),
                ParametersDialogHelp::Unconfigured);
            return;
        }
        // Evaluated left to right, stopping at the first false. The logger is woken again after
        // the password check and after the battery check, because either may have waited for the
        // user while the logger sat idle. Keep each wake-up directly before the step that needs
        // the logger.
        if (!CheckForLoggerOKToProgramParameters(gUnlockingPassPhrase) || !RequireReawakenLoggerOK(caller) ||
            !CheckLoggerBatteryOK(facade) || !RequireReawakenLoggerOK(caller) ||
            !CheckForRecalExpiryOnProgramParameters(caller, facade))
            return;
        KeepLoggerOperationWindow();  // the dialog shows and programs the logger this window now holds
        CloseCurrentLoggerInterfaceIfOpen(caller);
    }  // the port is closed and the guard released while the dialog is open
    // Fetched only after the checks, so a missing form is reported for a logger that could have
    // been programmed.
    TProgramParametersForm* form = ProgramParametersForm();
    if (!form) {
        ShowErrorDialog(TranslateText(QStringLiteral("Unable to open parameters form"), 700),
                        ParametersDialogHelp::CannotOpen);
        return;
    }
    try {
        // The logger and its window must be set before FormShow, which prepares the form for them.
        form->SetLogger(LoggerOperationsInterface(), window);
        form->FormShow();
        if (gShownHook)
            gShownHook(*form);
        form->exec();
    } catch (const std::exception& e) {
        RecordException(caller + QStringLiteral("#2"), QString::fromUtf8(e.what()));
        ShowErrorDialog(SafeFormat(Translate(QStringLiteral("Exception \"%s\" opening parameters form")),
                                   {QString::fromUtf8(e.what())}),
                        ParametersDialogHelp::CannotOpen);
    }
    // Runs after a normal close and after a caught exception alike, as the form may have opened
    // the progress display or the port by then.
    CloseLoggerOperationProgress(caller);
    CloseCurrentLoggerInterfaceIfOpen(caller);
    // The form is not deleted here and may be used again, so it must not keep a pointer to a data
    // window that can be closed in the meantime.
    form->SetLogger(LoggerOperationsInterface(), nullptr);
}

}  // namespace kvw
