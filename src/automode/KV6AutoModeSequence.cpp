/*
 * Runs the automatic mode's loop: it opens the logger interface once, then takes one logger after
 * another through a turn until the form is no longer running. A turn waits for a logger, reads its
 * kernel, deals with the mode it is in, and then reads, re-uses, programs and starts it as the
 * settings ask. The steps share one TAutoModeRun, and control passes through the result code kept
 * in the facade: a step that fails leaves a code there, run.OK() turns false, and the later steps
 * are skipped. FinishLogger then turns that code into messages and decides whether the run goes
 * on. The target must be identified before a kernel read, because KernelOfTarget compares what was
 * read with it.
 */
#include "automode/KV6AutoModeSequence.h"
#include "loggermodel/KV6SerialNumbers.h"

#include "automode/KV6AutoModeForm.h"
#include "automode/KV6AutoModeSteps.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "distribution/WebTransactionData.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWEventLog.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/TimingUtilities.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggermodel/Kwformat.h"
#include "loggerops/KV6LoggerOperationAccounts.h"
#include "loggerops/KV6LoggerOperationWindow.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggerops/KV6LoggerQueryRead.h"
#include "settings/ProgramSettings.h"

#include <QProgressBar>

#include <cstdio>

namespace kvw {

namespace {

// Added to the delay the logger reports, so that its mode is checked a little after the countdown
// should have ended and not right at its edge.
constexpr std::int64_t kStartDelayMarginMs = 4000;
constexpr double kMsPerDay = 86400000.0;

// Alternates once a second, which makes the status texts blink: 2500 ms gives second 2 and false,
// 3200 ms gives second 3 and true.
bool OddSecond(std::int64_t ms)
{
    return (ms / 1000) % 2 == 1;
}

// A Jov whose re-use was cut short before its period was written: a re-use sets it.
bool LacksItsPeriod(const TKV6LoggerInterface& facade)
{
    const TKV6LoggerClass c = facade.GetLoggerClass();
    return (c == KV6LoggerClass::Jov1Jov3 || c == KV6LoggerClass::Jov3a) && facade.GetSamplePeriod() <= 0;
}

// Waits for a logger on the line: true once one answered and was identified.
bool WaitForLogger(TAutoModeRun& run)
{
    TfrmKV6AutoMode& form = run.form;
    const TLoggerOperationServices& services = LoggerOperationServices();
    form.Progress(Translate(QStringLiteral("Waiting for next logger.")));
    const std::int64_t start = services.monotonicMs();
    // The setting is in seconds; it is widened before the multiplication so that a large value
    // can't overflow an int.
    const std::int64_t timeoutMs = std::int64_t(GlobalSettings().AutoMode.Timeout) * 1000;
    while (form.Running()) {
        const std::int64_t now = services.monotonicMs();
        form.Status(OddSecond(now) ? Translate(QStringLiteral("Ready.  INSERT LOGGER"))
                                   : Translate(QStringLiteral("Ready.")));
        // A logger that is detected but can't be identified falls through to the timeout check and
        // is tried again after the next pause. As the timeout is checked after the attempt, even a
        // timeout of zero gives one try.
        if (DetectLoggerOK()) {
            form.Status(Translate(QStringLiteral("Detected logger")));
            if (IDLoggerClassTypeVersionSerialNumberLockedOK()) {
                TKV6LoggerInterface& facade = run.facade;
                // The target was forgotten at the start of the turn, so the answer is not needed
                // here; KernelOfTarget later relies on the identity the target holds.
                run.target.Matches(LoggerNamedBy(facade), false);
                form.Progress(SafeFormat(Translate(QStringLiteral("Identified %s logger %s %s")),
                                         {AutoModeLoggerClassName(facade.GetLoggerClass()),
                                          facade.GetSerialNumberText(),
                                          facade.GetLoggerLocked() ? QStringLiteral("(Locked)") : QString()}));
                return true;
            }
        }
        // Time runs from the start of the wait and is not restarted by a failed identification.
        // Running out of time ends the whole run, not just this turn.
        if (services.monotonicMs() - start > timeoutMs) {
            form.SetAutoModeRunning(false);
            form.Progress(Translate(QStringLiteral("Timed out waiting for logger")));
            return false;
        }
        services.wait(kAutoModePollMs);
    }
    // Reached when the form stopped running during the wait; no timeout is reported then.
    return false;
}

// Takes one live reading for each channel the logging mode covers and writes it to the progress
// log. A reading that fails with anything but ConversionUnavailable leaves its code in the facade,
// which skips the remaining readings and the later steps of the turn.
void TakeAdHocReadings(TAutoModeRun& run)
{
    struct Reading {
        int kind;
        const char* converting;
        const char* result;
        const char* error;
        // Tells from the logging mode whether the channel is read: mode 3 takes temperature and
        // humidity, mode 5 takes both temperatures, mode 2 humidity alone.
        bool (*wanted)(std::uint8_t mode);
    };
    static const Reading readings[] = {
        {KV6ParameterKind::Temperature, "Converting temperature ...", "Current logger temperature: %s",
         "Error %s reading logger temperature", [](std::uint8_t m) { return m == 1 || m == 3 || m == 5; }},
        {KV6ParameterKind::Humidity, "Converting humidity ...", "Current logger humidity: %s",
         "Error %s reading logger humidity", [](std::uint8_t m) { return m == 2 || m == 3; }},
        {KV6ParameterKind::SecondTemperature, "Converting temperature (2nd channel)...",
         "Current logger temperature 2: %s", "Error %s reading logger temperature 2",
         [](std::uint8_t m) { return m == 4 || m == 5; }},
    };
    TKV6LoggerInterface& facade = run.facade;
    const std::uint8_t mode = facade.GetLoggingMode();
    for (const Reading& r : readings) {
        // Checked anew for each reading, so a stop by the operator or an error in one channel
        // keeps the next from being queried.
        if (!run.OK() || !r.wanted(mode))
            continue;
        run.form.Progress(Translate(QString::fromLatin1(r.converting)));
        QueryLoggerChannel(run.work, r.kind, r.kind == KV6ParameterKind::Humidity ? QStringLiteral("humidity")
                                                                                   : QStringLiteral("temperature"));
        if (facade.LastResultCode() == KV6Result::OK) {
            const double value = facade.GetConversionValue(r.kind);
            // As the Summary shows the same reading.
            const QString text = r.kind == KV6ParameterKind::Humidity ? HumidityWithUnitText(value)
                                                                      : DisplayTemperatureWithUnit(value);
            run.form.Progress(SafeFormat(Translate(QString::fromLatin1(r.result)), {text}));
        } else {
            // The error text has to be fetched before the result is set back to OK below, since it
            // comes from the same result code.
            run.form.Progress(SafeFormat(Translate(QString::fromLatin1(r.error)), {facade.GetResultCodeText()}));
            // As for a query: a logger that offers no reading is no failure.
            if (facade.LastResultCode() == KV6Result::ConversionUnavailable)
                facade.SetLoggerResultOK();
        }
    }
}

// A logger counting down its start delay is waited out, checked to log, then stopped.
void WaitOutStartDelay(TAutoModeRun& run)
{
    TfrmKV6AutoMode& form = run.form;
    TKV6LoggerInterface& facade = run.facade;
    const TLoggerOperationServices& services = LoggerOperationServices();
    ForceStartDelayToExpire(run);
    if (!run.OK())
        return;
    const TDateTime remaining = facade.GetStartDelayRemaining();
    form.Progress(SafeFormat(Translate(QStringLiteral("Start delay remaining is %s.  Waiting...")),
                             {CompactDurationText(remaining)}));
    // The remaining time is in days. A negative value counts as zero, so the margin is always
    // waited: 0.0005 days gives 43200 ms, and 47200 ms with the margin.
    const std::int64_t waitMs = std::max<std::int64_t>(std::int64_t(remaining * kMsPerDay), 0) + kStartDelayMarginMs;
    const std::int64_t end = services.monotonicMs() + waitMs;
    // The end is fixed beforehand on the monotonic clock, so the time spent in each pass does not
    // lengthen the wait.
    while (form.Running() && services.monotonicMs() < end) {
        const double left = double(end - services.monotonicMs()) / kMsPerDay;
        form.Status(SafeFormat(Translate(QStringLiteral("Waiting for start delay to expire: %s remains.")),
                               {CompactDurationText(left)}));
        services.wait(kAutoModePollMs);
    }
    // The result code is still OK here, so ProcessLogger treats this as a stop part way and not as
    // an error.
    if (!form.Running())
        return;
    run.TripChanges();  // it logs now
    ReawakenLoggerOK(QStringLiteral("AutoMode"));
    ReawakenLoggerOK(QStringLiteral("AutoMode"));
    facade.ReadLoggerMode();
    if (!run.OK())
        return;
    // The mode has just been read again from the logger: an elapsed countdown alone does not prove
    // that logging began.
    if (facade.GetLoggerMode() != KV6LoggerMode::Logging) {
        run.Fail(AutoModeResult::FailedToStart);
        form.Progress(Translate(QStringLiteral("Logger failed to start")));
        return;
    }
    // The kernel is read again after the stop so that the following steps work from the stopped
    // logger's state and not from what was read during the start delay.
    StopLoggerInSequence(run);
    if (run.OK())
        run.ReadKernel();
}

// Brings the logger into a state the later steps can use, or fails the turn if its mode is none of
// the four known here. A Ready logger is only reported on, a counting one is waited out and
// stopped, and a logging one is stopped if the settings say so.
void HandleLoggerMode(TAutoModeRun& run)
{
    TKV6LoggerInterface& facade = run.facade;
    const TKV6LoggerMode mode = facade.GetLoggerMode();
    // Must come before the plain Ready case, which would otherwise report a logger without a
    // sample period as ready to be started.
    if (mode == KV6LoggerMode::Ready && LacksItsPeriod(facade)) {
        run.form.Status(Translate(QStringLiteral("Logger has no sample period: re-use it or program it before use")));
    } else if (mode == KV6LoggerMode::Ready) {
        run.form.Status(Translate(QStringLiteral("Logger is ready to be started")));
    } else if (mode == KV6LoggerMode::StartDelay) {
        WaitOutStartDelay(run);
    } else if (mode == KV6LoggerMode::Logging || mode == KV6LoggerMode::Stopped) {
        // With StopLogger off the logger goes on logging; if it is still logging when it reaches
        // ReuseStep, the turn fails there with CannotReuse.
        if (GlobalSettings().AutoMode.StopLogger && mode == KV6LoggerMode::Logging) {
            StopLoggerInSequence(run);
            if (run.OK())
                run.ReadKernel();
        }
    } else {
        run.Fail(AutoModeResult::WrongMode);
        run.form.Progress(Translate(QStringLiteral("Logger not in correct mode")));
    }
}

// Re-uses a stopped logger, or a Ready one that lacks its period, and confirms the outcome by
// reading the kernel again. A Ready logger with its period counts as already re-used and is passed
// on without an error.
void ReuseStep(TAutoModeRun& run)
{
    TKV6LoggerInterface& facade = run.facade;
    const TKV6LoggerMode mode = facade.GetLoggerMode();
    if (mode == KV6LoggerMode::Ready && !LacksItsPeriod(facade)) {
        run.form.Progress(Translate(QStringLiteral("Logger has already been reused.")));
    } else if (mode == KV6LoggerMode::StartDelay || mode == KV6LoggerMode::Logging) {
        // A logger counting down or logging is never re-used from here; it has to be stopped by an
        // earlier step.
        run.Fail(AutoModeResult::CannotReuse);
    } else if (mode == KV6LoggerMode::Stopped || mode == KV6LoggerMode::Ready) {  // Ready: its period lost
        // Asked before anything is sent to the logger; a refusal leaves the step at once.
        if (!ChangesAllowedOK(run))
            return;
        run.form.Progress(Translate(QStringLiteral("Reusing logger.")));
        ReuseLoggerInSequence(run);
        if (run.OK())
            run.ReadKernel();
        // The re-use reporting no error is not enough: the mode from the fresh kernel must be
        // Ready, or the turn fails.
        if (run.OK() && facade.GetLoggerMode() != KV6LoggerMode::Ready)
            run.Fail(AutoModeResult::FailedToReuse);
    } else {
        run.Fail(AutoModeResult::FailedToReuse);
    }
    run.work.SetChildActiveTab(0);
}

// Ends a logger's turn: the error and whether the run goes on, or the wait for its removal.
void FinishLogger(TAutoModeRun& run)
{
    TfrmKV6AutoMode& form = run.form;
    TKV6LoggerInterface& facade = run.facade;
    // Taken once at the start, so that all the decisions below rest on the code the steps left,
    // whatever the calls made in between do to the facade.
    const TKV6InterfaceResult result = facade.LastResultCode();
    const TLoggerAccount* last = run.target.LastAccount();
    // True when the last change may have been done without certainty, or was done but has no
    // read-back. In both cases the logger's contents are unknown, so going on to another logger
    // would leave the doubt unsettled.
    const bool queryNeeded = last && (last->MayHaveBeenDone() || (last->Done() && last->readBack == nullptr));
    if (queryNeeded && result != KV6Result::OK && result != kNotTheLoggerRead) {
        // Told by its account; not a failure: the logger may well have taken the change, or took it
        // and was not read back, and only a query can tell what it holds.
        form.SetAutoModeRunning(false);
        form.Progress(Translate(QStringLiteral("Auto mode stopped: query the logger before going on")));
        return;
    }
    // The run is not stopped here: the next turn starts with whichever logger is in the reader.
    if (result == kNotTheLoggerRead) {
        // Left as it was found; the logger now in the reader is the next one.
        if (!run.failureTold)
            form.Error(facade.LastResultText());
        run.TellLoggerLeftUnfinished();
        return;
    }
    if (result != KV6Result::OK) {
        // The station's log names the logger each failure is of: the next may be another's.
        if (!run.failureTold)
            form.Error(run.NamingTheLogger(
                SafeFormat(Translate(QStringLiteral("Error: %s")), {facade.GetResultCodeText()})));
        run.TellLoggerLeftUnfinished();
        // An interface that won't open is answered with advice on the port settings in place of
        // the general cancellation. Of the other failures, Aborted alone adds no message here and
        // does not stop the run.
        if (result == AutoModeResult::OpeningSerialInterface) {
            form.SetAutoModeRunning(false);
            form.Progress(Translate(QStringLiteral("Stopped.  Check COM port settings in Options.")));
        } else if (result != KV6Result::Aborted) {
            form.SetAutoModeRunning(false);
            const QString cancelled = Translate(QStringLiteral("Auto mode cancelled because of errors"));
            form.Progress(cancelled);
            // The event log is read without the mode's window: it names the logger whose turn ended the run.
            const bool named = run.target.Named() && run.target.SerialNumber() != 0;
            form.ErrorEvent(named ? SafeFormat(Translate(QStringLiteral("%s at logger %s")),
                                               {cancelled, LoggerSerialNumberText(run.target.SerialNumber())})
                                  : run.NamingTheLogger(cancelled));
        }
        return;
    }
    form.ClearError();
    if (!form.Running())
        return;
    const TLoggerOperationServices& services = LoggerOperationServices();
    form.Progress(Translate(QStringLiteral("Completed.  REMOVE LOGGER.")));
    const std::int64_t start = services.monotonicMs();
    const std::int64_t timeoutMs = std::int64_t(GlobalSettings().AutoMode.Timeout) * 1000;
    // Without this wait the next turn would find the same logger still in the reader and process
    // it again. The loop ends as soon as no logger is detected, on a stop, or on the timeout.
    while (form.Running() && DetectLoggerOK()) {
        if (services.monotonicMs() - start > timeoutMs) {
            form.SetAutoModeRunning(false);
            const QString text = Translate(QStringLiteral("Timed out waiting for logger removal"));
            form.Progress(text);
            form.ErrorEvent(text);
            return;
        }
        form.Status(OddSecond(services.monotonicMs()) ? Translate(QStringLiteral("Completed.  REMOVE LOGGER."))
                                                      : Translate(QStringLiteral("Completed.")));
        services.wait(kAutoModePollMs);
    }
}

// Takes one logger through its whole turn. The order of the steps matters: the trip is read before
// the re-use that erases it, and parameters are loaded before the start that uses them.
void ProcessLogger(TAutoModeRun& run)
{
    const AutoModeSettings& settings = GlobalSettings().AutoMode;
    // Clears the code left by the previous turn; otherwise run.OK() would be false from the outset
    // and every step would be skipped. The flags below belong to one logger and are reset with it,
    // whereas alarmingLimitsAccepted is left alone because that answer holds for the whole run.
    run.facade.SetLoggerResultOK();
    run.passPhraseGiven = false;
    run.batteryAccepted = false;
    run.changesChecked = false;
    run.skipParameters = false;
    run.failureTold = false;
    run.parameters.reset();
    run.answeringInstead = {};
    run.unreadStop = TAutoModeRun::TUnreadStop::None;
    run.target.Forget();
    if (!WaitForLogger(run))
        return;
    // Done only once a new logger has been identified, so a trip left unsaved in the work window
    // can still be saved while the mode waits.
    run.work.ClearChildDataSet();
    run.form.SetWorkTripUnsaved(false);
    run.ReadKernel();
    run.work.SetChildActiveTab(0);
    if (run.OK() && GlobalSettings().Preferences.ReadTemperatureOnLoggerQuery)
        TakeAdHocReadings(run);
    if (run.OK())
        UpdateAnyLoggerKV6MDIChildForm(run.facade);
    if (run.OK())
        HandleLoggerMode(run);
    if (run.OK() && settings.ReadLogger)
        ReadAndDistribute(run);
    if (run.OK() && settings.ReuseLogger)
        ReuseStep(run);
    if (run.OK() && settings.LoadParameters)
        LoadParametersStep(run);
    if (run.OK() && settings.StartLogger)
        StartStep(run);
    // Also reached when StopAsChosen ended the run, as it stops the form without setting an error
    // code. FinishLogger is skipped because there is no failure to report and no removal to wait
    // for.
    if (!run.form.Running() && run.facade.LastResultCode() == KV6Result::OK) {
        run.TellLoggerLeftUnfinished();  // stopped by the operator part way
        return;
    }
    FinishLogger(run);
}

}  // namespace

// The gate in front of each step: it turns false both on a stop, which leaves the result code as
// it is, and on an error, which may leave the form running.
bool TAutoModeRun::OK() const
{
    return form.Running() && facade.LastResultCode() == KV6Result::OK;
}

// Records the failure in the facade only. It neither shows a message nor stops the run;
// FinishLogger does both later.
void TAutoModeRun::Fail(TKV6InterfaceResult code)
{
    facade.SetLoggerErrorCode(QStringLiteral("AutoMode"), code);
}

// For failures whose message the caller has already shown: the flag keeps FinishLogger from adding
// its general error text, while the code still ends the turn.
void TAutoModeRun::FailTold(TKV6InterfaceResult code)
{
    failureTold = true;
    Fail(code);
}

// Ends the run on an operator's answer, not on a failure: the facade's code is left untouched, so
// no error is raised and the log entry is for information.
void TAutoModeRun::StopAsChosen(const QString& text)
{
    form.Progress(text);
    EventLogInfo(QStringLiteral("[AUTO MODE] ") + text);
    form.SetAutoModeRunning(false);
    form.Progress(Translate(QStringLiteral("Auto mode stopped as chosen")));
}

// Reads the kernel and then checks that it came from the turn's logger. The check is skipped after
// a failed read, when the facade may hold no usable identity.
void TAutoModeRun::ReadKernel()
{
    LoadKernel();
    if (facade.LastResultCode() == KV6Result::OK)
        KernelOfTarget();
}

void TAutoModeRun::LoadKernel()
{
    form.Status(Translate(QStringLiteral("Reading logger information")));
    LoadKernelInformationIntoChild(work, true);
    // Keeps the identity of the logger that answered in place of the expected one, taken from the
    // account of this read.
    if (facade.LastResultCode() == kNotTheLoggerRead)
        answeringInstead = facade.LastAccount().other;
}

void TAutoModeRun::KernelOfTarget()
{
    const TLoggerIdentity now = LoggerIdentityOf(facade);
    // Copied before Matches is called, so that the message names the logger identified earlier
    // even if the match alters the target. It is dereferenced on a mismatch, so the target must
    // hold an identity by then.
    const std::optional<TLoggerIdentity> identified = target.Identity();
    if (target.Matches(now, true))
        return;
    answeringInstead = facade.LoggerFoundInReader(now);
    TellOtherLoggerInReader(facade, QStringLiteral("AutoMode"), *identified, false, answeringInstead,
                            TOtherLoggerMet::Before);
}

// Passes on the account of one change to the logger: the target records it, the form tells its
// lines, and the facade gets the resulting code. FinishLogger later reads that account through
// LastAccount to decide whether a query is needed.
void TAutoModeRun::TellAccount(const TLoggerAccount& account, TKV6InterfaceResult failure)
{
    target.Record(account);
    for (const TAccountLine& line : AccountEventLines(account)) {
        if (line.kind == TAccountLineKind::Record) {
            form.SuccessEvent(line.text);
        } else {
            // Anything other than a plain record is shown as a state of the logger and marks the
            // failure as told, so that FinishLogger does not report it twice.
            TellLoggerState(line.text);
            failureTold = true;
        }
    }
    const TKV6InterfaceResult result = AccountResult(account, failure);
    const QString text = LoggerAccountText(account);
    // The account's own text goes with the code; its reason stands in only when the result is a
    // failure and that text is empty.
    facade.SetLoggerError(QStringLiteral("AutoMode"), result,
                          result == KV6Result::OK || !text.isEmpty() ? text : account.reason);
}

bool TAutoModeRun::StillTheLoggerOK()
{
    if (!OK())
        return false;
    // Without a named target there is nothing to compare, so the check passes. The kvw:: prefix is
    // needed because the member of the same name hides the free function.
    return !target.Named() ||
           kvw::StillTheLoggerOK(facade, QStringLiteral("AutoMode"), *target.Identity(), TOtherLoggerMet::Before);
}

void TAutoModeRun::TripChanges()
{
    target.TripChanges();
}

// Tells what the turn leaves undone on the logger, by setting the planned actions against what the
// target has recorded. It is called when a turn fails or is stopped part way.
void TAutoModeRun::TellLoggerLeftUnfinished()
{
    const AutoModeSettings& settings = GlobalSettings().AutoMode;
    std::vector<TLoggerAction> planned;
    if (settings.ReuseLogger)
        planned.push_back(TLoggerAction::Reuse);
    // Programming that the turn skipped was not planned for this logger, so it must not be
    // reported as missing.
    if (settings.LoadParameters && !skipParameters)
        planned.push_back(TLoggerAction::Program);
    if (settings.StartLogger)
        planned.push_back(TLoggerAction::Start);
    const QString text = LoggerLeftUnfinishedText(target, planned);
    if (!text.isEmpty())
        TellLoggerState(text);
    // A logger the turn stopped and did not read is neither logging nor read. One that may have
    // stopped was told so by the stop's account.
    if (unreadStop == TUnreadStop::Stopped && target.Named())
        TellLoggerState(QStringLiteral("Logger %1 was stopped but NOT read: read it before use")
                            .arg(LoggerSerialNumberText(target.SerialNumber())));
    // A trip read and not saved is in the work window alone, which the next logger's read empties.
    form.SetWorkTripUnsaved(target.TripNotKept() && target.Named());
    // Reads back the flag set just above, which needs both an unkept trip and a named logger, so
    // the message has a serial number to give.
    if (form.WorkTripUnsaved())
        TellLoggerState(QStringLiteral("The trip read from logger %1 was NOT saved: it is in the Auto Mode's data "
                                       "window, unsaved, until the next logger is read; save it from there")
                            .arg(LoggerSerialNumberText(target.SerialNumber())));
}

void TAutoModeRun::TellLoggerState(const QString& text, bool error)
{
    if (error) {
        form.Error(text);
    } else {
        form.Progress(text);
        form.SuccessEvent(text);
    }
    // A run started from the command line repeats the message on stderr in the local encoding,
    // flushed at once so that it appears while the run continues.
    if (form.FromCommandLine()) {
        std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
}

QString TAutoModeRun::NamingTheLogger(const QString& text) const
{
    // Only a serial number the turn read names a logger; it may not have read one yet.
    const bool named = target.Named() && target.SerialNumber() != 0;
    // A serial number of zero counts as not read, so the text then says that the logger was not
    // identified.
    return named ? SafeFormat(Translate(QStringLiteral("%s (logger %s)")),
                              {text, LoggerSerialNumberText(target.SerialNumber())})
                 : SafeFormat(Translate(QStringLiteral("%s (logger not identified)")), {text});
}

// The names are fixed and not translated. An unknown class gives an empty string, which leaves a
// gap in the messages built with it.
QString AutoModeLoggerClassName(TKV6LoggerClass loggerClass)
{
    switch (loggerClass) {
    case KV6LoggerClass::Jov1Jov3:
        return QStringLiteral("Jov1-Jov3");
    case KV6LoggerClass::Jov3a:
        return QStringLiteral("Jov3a");
    case KV6LoggerClass::Pavo:
        return QStringLiteral("Pavo");
    case KV6LoggerClass::Orvo:
        return QStringLiteral("Orvo");
    default:
        return QString();
    }
}

// One set of steps for the whole program, created on the first call and returned by reference, so
// a change made through it is seen by later callers.
TAutoModeSteps& AutoModeSteps()
{
    static TAutoModeSteps steps;
    return steps;
}

// Blocks until the form stops running. If the interface can't be opened, it switches the mode off
// and returns without closing anything.
void RunAutoModeSequence(TfrmKV6AutoMode& form, TKV6MDIChildDataForm& work)
{
    form.ProgressBar().hide();
    if (!OpenCurrentLoggerInterfaceOK(QStringLiteral("AutoMode"))) {
        form.SetAutoModeRunning(false);
        return;
    }
    EventLogInfo(QStringLiteral("Auto mode started"));
    // Created after the interface has been opened, since the facade pointer is dereferenced here.
    // It lives through all the turns, which is how an answer given for the whole run is kept.
    TAutoModeRun run{form, work, *LoggerOperationsInterface()};
    while (form.Running())
        ProcessLogger(run);
    CloseCurrentLoggerInterfaceIfOpen(QStringLiteral("Auto mode exit"));
}

}  // namespace kvw
