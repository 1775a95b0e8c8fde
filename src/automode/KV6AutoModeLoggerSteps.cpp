// The automatic mode's steps that change a logger: stop, re-use, load parameters, start.

#include "automode/KV6AutoModeForm.h"
#include "automode/KV6AutoModeSequence.h"
#include "automode/KV6AutoModeSteps.h"
#include "datawindow/KV6MDIChildForm.h"
#include "distribution/WebTransactionData.h"
#include "foundation/DateTimeValue.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/TimezoneUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/kwmessage.h"
#include "loggercomms/facade/KV6LoggerAccount.h"
#include "loggercomms/facade/KV6LoggerIdentityCheck.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggercomms/jov/KV6LoggerInterfaceJov1Jov3.h"
#include "loggercomms/orvo/KV6LoggerInterfaceOrvo.h"
#include "loggercomms/pavo/KV6LoggerInterfacePavo.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6CaseColours.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "loggermodel/KVWNamedParameterSetsUserData.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggermodel/Kwformat.h"
#include "loggerops/KV6LoggerIdentity.h"
#include "loggerops/KV6LoggerOperationAccounts.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggerops/KV6LoggerPasswordCheckingRoutines.h"
#include "loggerops/KV6LoggerSettingChanges.h"
#include "loggerops/KV6LoggerStartStopReuse.h"
#include "loggerops/KV6ParameterValidation.h"
#include "loggerops/KV6RecalibrationExpiryOperations.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"

#include <algorithm>
#include <cmath>

namespace kvw {

namespace {

const QString kCaller = QStringLiteral("AutoMode");

bool IsJov(const TKV6LoggerInterface& facade)
{
    const TKV6LoggerClass c = facade.GetLoggerClass();
    return c == KV6LoggerClass::Jov1Jov3 || c == KV6LoggerClass::Jov3a;
}

void InitialiseMemoryWrite(TKV6LoggerInterface& facade)
{
    switch (facade.GetLoggerClass()) {
    case KV6LoggerClass::Jov1Jov3:
    case KV6LoggerClass::Jov3a:
        facade.JovEngine().InitialiseMemoryWriteInterface();
        break;
    case KV6LoggerClass::Pavo:
        facade.PavoEngine().InitialiseMemoryWriteInterface();
        break;
    case KV6LoggerClass::Orvo:
        facade.OrvoEngine().InitialiseMemoryWriteInterface();
        break;
    default:
        break;
    }
}

// The account of the command just sent, for the turn's logger.
TLoggerAccount CommandAccount(const TAutoModeRun& run)
{
    TLoggerAccount account = run.facade.LastAccount();
    if (run.target.Named())
        account.logger = *run.target.Identity();
    return account;
}

// After a command the logger took or may have taken, its information read back: three reads at
// once; then, while the logger does not answer, again at each poll until the mode's time-out, the
// log saying meanwhile that it may have changed and must be queried. The mode read back decides a
// command whose answer was lost; information that never comes back is said, and another logger
// answering instead is named and left as it is.
void ReadBackInSequence(TAutoModeRun& run, TLoggerAccount& account, std::initializer_list<TKV6LoggerMode> reached,
                        TKV6InterfaceResult failed)
{
    if (account.outcome == TActionOutcome::NotDone)
        return;
    TKV6LoggerInterface& facade = run.facade;
    facade.SetLoggerResultOK();
    run.answeringInstead = {};
    ReawakenLoggerOK(kCaller);
    const auto load = [&run] { run.LoadKernel(); };
    bool read = ReadBackAfterModeChange(facade, kCaller, load);
    // The reason the read-back failed: the first that says more than an unknown error, as the
    // reads the wait repeats may end on one.
    const auto lastFailure = [&facade] { return ResultReasonText(facade.LastResultCode(), facade.LastResultText()); };
    const auto keepFirstReason = [&](QString& reason) {
        if (reason.isEmpty() || reason == ResultText(KV6Result::UnknownError))
            reason = lastFailure();
    };
    QString failure = read ? QString() : lastFailure();
    if (!read && facade.LastResultCode() != kNotTheLoggerRead) {
        // The account is told once the wait is over; meanwhile the operator is told what it waits
        // for, which is no account: the command's answer may well have come.
        if (run.form.Running())
            run.form.Progress(QStringLiteral("Waiting for logger %1 to answer after the command (%2)...")
                                  .arg(LoggerSerialNumberText(account.logger.serialNumber), failure));
        const TLoggerOperationServices& services = LoggerOperationServices();
        const std::int64_t start = services.monotonicMs();
        const std::int64_t timeoutMs = std::int64_t(GlobalSettings().AutoMode.Timeout) * 1000;
        while (!read && run.form.Running() && services.monotonicMs() - start <= timeoutMs &&
               facade.LastResultCode() != kNotTheLoggerRead) {
            services.wait(kAutoModePollMs);
            ReawakenLoggerOK(kCaller);
            run.LoadKernel();
            read = facade.LastResultCode() == KV6Result::OK;
            if (!read)
                keepFirstReason(failure);
        }
    }
    // As every read back after a command: two reads that agree are of one logger, which must then
    // be the turn's.
    if (read)
        read = ReadAgainUntilTwoAgreeOK(facade, kCaller, load, run.answeringInstead);
    if (read) {
        run.KernelOfTarget();
        read = facade.LastResultCode() == KV6Result::OK;
    }
    if (!read)
        keepFirstReason(failure);
    DecidedByReadBack(account, facade, read ? &run.work.DataSet() : nullptr, run.answeringInstead, reached, failed);
    if (!read && facade.LastResultCode() != kNotTheLoggerRead && !failure.isEmpty())
        account.readBackFailure = failure;
}

// Set to start at a date still to come, the logger starts by itself then: a Jov waits for it Ready, an
// Orvo counting down its start delay. A Jov read back Ready is no failed start.
bool WaitsForItsStartDate(const TKV6LoggerInterface& facade)
{
    const TKV6LoggerMode mode = facade.GetLoggerMode();
    return facade.GetStartOnDateTimeEnable() &&
           (mode == KV6LoggerMode::Ready || mode == KV6LoggerMode::StartDelay) &&
           facade.GetStartOnUTCDateTime() > LoggerOperationServices().nowUTC();
}

// A locked logger cannot take parameters: asks once a show whether to skip the step from now on.
bool SkipLockedLogger(TAutoModeRun& run)
{
    TfrmKV6AutoMode& form = run.form;
    if (form.askAboutLockedLoggers) {
        const QString text =
            Translate(QStringLiteral("The Auto Mode option to load parameters into the logger is set")) +
            QStringLiteral(" ") + Translate(QStringLiteral("but the logger is locked so this will not be possible.")) +
            QStringLiteral("\r\r") +
            Translate(QStringLiteral("If you answer \"Yes\" this step will be skipped on this and subsequent loggers.")) +
            QStringLiteral(" ") + Translate(QStringLiteral("If you answer \"No\" processing will stop."));
        bool ask = true;
        const int answer =
            ShowConfirmDialog(QStringLiteral("AutoModeLockedLogger"), text, kAutoModeQuestionHelpContext, ask);
        if (answer != mrYes) {
            run.Fail(AutoModeResult::LoggerLocked);
            form.Progress(Translate(QStringLiteral("Auto mode exited as logger is locked")));
            return false;
        }
        // Yes stands for this and every later logger of this show.
        form.askAboutLockedLoggers = false;
    }
    return true;
}

// The user's named set for the mode, checked against the logger's case colour where that is asked.
// A designated-use case needs a set of its own colour; any other logger is checked only with
// [Prompts] ColourMismatch on, and then only a set that has a colour can mismatch: the "Defaults"
// set a first start makes has none, and must not stop every logger of an out-of-the-box run.
TKV6InterfaceResult LoadNamedSet(TAutoModeRun& run, const QString& name, TNamedParameterSet& set)
{
    TKV6LoggerInterface& facade = run.facade;
    run.form.Progress(SafeFormat(Translate(QStringLiteral("Loading parameter set \"%s\" from file.")), {name}));
    if (!UserNPSFileExists(name))
        return AutoModeResult::NamedSetNotFound;
    if (!LoadUserNPSFile(kCaller, name, set))
        return AutoModeResult::NamedSetNotLoaded;
    const bool designatedUse = CaseIDIsDesignatedUse(facade.GetCaseAppearance());
    const bool noColour = set.Colour <= NPSColour::NotSpecified;
    if (designatedUse && noColour)
        return AutoModeResult::NoColourInNamedSet;
    if ((designatedUse || GlobalSettings().Prompts.ColourMismatch) && !noColour) {
        // The logger reports its case as an appearance index, the set keeps a colour code.
        const auto caseColour = static_cast<std::int32_t>(CaseIDColour(facade.GetCaseAppearance()));
        if (!CaseColoursMatch(caseColour, NPSColourToColour(set.Colour))) {
            run.form.Error(SafeFormat(Translate(QStringLiteral("Color mismatch between logger (%s) and NPS (%s)")),
                                      {CaseColourDescription(caseColour), NPSColourDescription(set.Colour)}));
            return AutoModeResult::ColourMismatch;
        }
    }
    SetNPSNameInUserData(set.UserData, name);
    return KV6Result::OK;
}

// Whether the parameters step of this turn meets the logger Ready: it is, or the turn re-uses it.
// Otherwise that step fails on the mode alone, and nothing is asked about a set it cannot write.
bool ReadyForParameters(TKV6LoggerMode mode, const AutoModeSettings& settings)
{
    if (mode == KV6LoggerMode::Ready)
        return true;
    return settings.ReuseLogger && (mode == KV6LoggerMode::Stopped || mode == KV6LoggerMode::StartDelay ||
                                    (mode == KV6LoggerMode::Logging && settings.StopLogger));
}

// The set the parameters step will write, or the refusal of it.
bool ParametersTakenOK(TAutoModeRun& run)
{
    TKV6LoggerInterface& facade = run.facade;
    if (facade.GetLoggerLocked()) {
        run.skipParameters = SkipLockedLogger(run);
        return run.skipParameters;
    }
    const AutoModeSettings& settings = GlobalSettings().AutoMode;
    if (!ReadyForParameters(facade.GetLoggerMode(), settings))
        return true;
    TNamedParameterSet set;
    QString name;
    QString fileName;
    if (settings.LoadDefaults) {
        set = DefaultsNamedParameterSet();
        name = QString::fromLatin1(kDefaultsNPSName);
        // Its reader made a limit that is no number in the file the reader's default: the file decides.
        if (UserNPSFileExists(name))
            fileName = GetUserNPSFileName(name);
    } else {
        const TKV6InterfaceResult loaded = LoadNamedSet(run, settings.NPSID, set);
        if (loaded != KV6Result::OK) {
            run.Fail(loaded);
            return false;
        }
        name = settings.NPSID;
        fileName = GetUserNPSFileName(name);
    }
    if (!ParameterSetFitsOK(run, set, name, fileName))
        return false;
    run.parameters = std::move(set);
    run.parametersName = name;
    return true;
}

// The Jov firmware forgets both on re-use: they are written back, a delay the logger had none of
// taking the set's, before the re-use is read back, so that its one account tells what the logger
// holds after both. A write that failed leaves the setting it was writing not known to be set until
// the figures read back decide it; one refused for another logger in the reader was not sent, and
// the read back names that logger.
void WriteBackJovTiming(TAutoModeRun& run, TLoggerAccount& account, const TJovReuseTiming& timing)
{
    TKV6LoggerInterface& facade = run.facade;
    const std::uint32_t serialNumber = run.target.SerialNumber();
    facade.InitialiseMemoryWriteInterface();
    if (facade.LastResultCode() != KV6Result::OK)
        return;  // nothing written
    QString writing = QStringLiteral("start delay");
    facade.SetStartDelayAndWrite(serialNumber, timing.startDelay);
    if (facade.LastResultCode() == KV6Result::OK) {
        writing = QStringLiteral("sample period");
        facade.SetSamplePeriodAndWrite(serialNumber, timing.samplePeriod);
    }
    const TKV6InterfaceResult failure = facade.LastResultCode();
    if (failure == KV6Result::OK || failure == kNotTheLoggerRead)
        return;
    account.unset = writing;
    account.unsetAnswered = false;
    account.reason = ResultReasonText(failure, facade.LastResultText());
}

}  // namespace

bool PassPhraseGivenOK(TAutoModeRun& run)
{
    if (run.passPhraseGiven)
        return true;
    // Questions may have been on screen since the logger was identified: the one in the reader is
    // asked nothing unless it is still that logger.
    if (!TargetStillAnswersOK(run.facade, kCaller, run.target))
        return false;
    QString phrase;
    // Each refusal is told, not only in the dialog that asks again.
    const auto refused = [&run](const QString& reason) {
        run.form.Error(SafeFormat(Translate(QStringLiteral("Passphrase refused by logger %s: %s")),
                                  {AutoModeLoggerClassName(run.facade.GetLoggerClass()) + QLatin1Char(' ') +
                                       run.facade.GetSerialNumberText(),
                                   reason}));
    };
    if (!CheckForPasswordInLogger(phrase, refused)) {
        if (run.facade.LastResultCode() == KV6Result::OK)
            run.Fail(KV6Result::PassphraseMismatch);
        return false;
    }
    run.passPhraseGiven = true;
    return true;
}

bool ChangesAllowedOK(TAutoModeRun& run)
{
    if (run.changesChecked)
        return run.OK();
    run.changesChecked = true;
    if (!run.OK())
        return false;
    const AutoModeSettings& settings = GlobalSettings().AutoMode;
    const TKV6LoggerMode mode = run.facade.GetLoggerMode();
    const bool stops = mode == KV6LoggerMode::StartDelay || (mode == KV6LoggerMode::Logging && settings.StopLogger);
    if (settings.LoadParameters && !ParametersTakenOK(run))
        return false;
    const bool programs = run.parameters.has_value();
    if ((settings.ReuseLogger || programs || settings.StartLogger) && !BatteryAcceptedOK(run))
        return false;
    if ((stops || settings.ReuseLogger || programs) && !PassPhraseGivenOK(run))
        return false;
    return run.OK();
}

bool BatteryAcceptedOK(TAutoModeRun& run)
{
    if (run.batteryAccepted)
        return true;
    if (!CheckLoggerBatteryOK(run.facade)) {
        run.Fail(KV6Result::Canceled);
        return false;
    }
    run.batteryAccepted = true;
    return true;
}

void StopLoggerInSequence(TAutoModeRun& run)
{
    using TUnreadStop = TAutoModeRun::TUnreadStop;
    TKV6LoggerInterface& facade = run.facade;
    if (!ChangesAllowedOK(run) || !PassPhraseGivenOK(run) || !run.StillTheLoggerOK())
        return;
    run.form.Progress(Translate(QStringLiteral("Stopping logger...")));
    facade.StopLogger(run.target.SerialNumber());
    const TKV6InterfaceResult stopped = facade.LastResultCode();
    TLoggerAccount account = CommandAccount(run);
    run.TripChanges();
    // Until its mode reads back, the logger may have stopped: a lost answer neither hides a stop nor
    // fails one. The record of the stop gives what the logger holds after it.
    ReadBackInSequence(run, account, {KV6LoggerMode::Stopped}, AutoModeResult::FailedToStop);
    run.TellAccount(account, stopped == KV6Result::OK ? AutoModeResult::FailedToStop : stopped);
    if (account.MayHaveBeenDone())
        run.unreadStop = TUnreadStop::MayHaveStopped;
    if (!account.Done())
        return;
    // Stopped, whatever answered after it: its trip is not read until the turn reads it.
    run.unreadStop = TUnreadStop::Stopped;
    if (!run.OK())
        return;
    LogWebTransactionStop(run.work);
    // The stop was read back between two answers of this logger. A mode read alone here would take
    // the mode of a logger put in since for this one's; the kernel read that follows checks which
    // logger answers.
    facade.ReawakenLogger();
    if (facade.LastResultCode() != KV6Result::OK)
        run.Fail(AutoModeResult::StopAccessFailed);
}

void ForceStartDelayToExpire(TAutoModeRun& run)
{
    constexpr TDateTime kForcedAbove = 10.0 / 86400.0;
    constexpr TDateTime kForcedDelay = 4.0 / 86400.0;
    TKV6LoggerInterface& facade = run.facade;
    if (!GlobalProgramState().Startup.Diagnostics || !IsJov(facade) ||
        facade.GetStartDelayRemaining() <= kForcedAbove)
        return;
    if (!ChangesAllowedOK(run))
        return;
    run.form.Progress(QStringLiteral("Forcing start delay to expire"));
    if (!PassPhraseGivenOK(run))
        return;
    facade.InitialiseMemoryWriteInterface();
    if (facade.LastResultCode() == KV6Result::OK)
        facade.SetStartDelayAndWrite(run.target.SerialNumber(), kForcedDelay);
    if (facade.LastResultCode() == KV6Result::OK)
        facade.ReadStartDelayRemaining();
}

void ReuseLoggerInSequence(TAutoModeRun& run)
{
    TKV6LoggerInterface& facade = run.facade;
    if (!ChangesAllowedOK(run) || !BatteryAcceptedOK(run) || !PassPhraseGivenOK(run) || !run.StillTheLoggerOK())
        return;
    // A logger without a start delay of its own takes the one of the "Defaults" set; one without
    // its period, what the re-use gives it.
    const TJovReuseTiming timing = JovReuseTiming(
        facade.GetSamplePeriod(),
        facade.GetStartDelayAvailable() ? facade.GetStartDelay() : DefaultsNamedParameterSet().StartDelay);
    const std::uint32_t serialNumber = run.target.SerialNumber();
    // Its outcome, told below, says what became of the trip.
    run.unreadStop = TAutoModeRun::TUnreadStop::None;
    facade.ReuseLogger(serialNumber);
    const TKV6InterfaceResult reused = facade.LastResultCode();
    TLoggerAccount account = CommandAccount(run);
    run.TripChanges();
    if (IsJov(facade) && account.outcome != TActionOutcome::NotDone && account.unset.isEmpty() &&
        account.otherMet == TOtherLoggerMet::None)
        WriteBackJovTiming(run, account, timing);
    // Read back as the command line's re-use is: a lost answer neither hides a re-use nor fails one.
    ReadBackInSequence(run, account, {KV6LoggerMode::Ready}, AutoModeResult::FailedToReuse);
    const bool complete = account.Done() && account.unset.isEmpty() && account.otherMet == TOtherLoggerMet::None;
    run.TellAccount(account, reused == KV6Result::OK ? AutoModeResult::FailedToReuse : reused);
    if (complete && run.OK())
        LogWebTransactionReuse(run.work);
}

void LoadParametersStep(TAutoModeRun& run)
{
    TKV6LoggerInterface& facade = run.facade;
    TfrmKV6AutoMode& form = run.form;
    // A locked logger's question comes first: its Yes skips the step whatever the mode.
    if (!facade.GetLoggerLocked() && facade.GetLoggerMode() != KV6LoggerMode::Ready) {
        run.Fail(AutoModeResult::CannotProgramUnlessReady);
        return;
    }
    if (!ChangesAllowedOK(run))
        return;
    if (run.skipParameters) {
        form.Progress(Translate(QStringLiteral("Load of parameters skipped as  logger is locked")));
        return;
    }
    if (facade.GetLoggerMode() != KV6LoggerMode::Ready) {
        run.Fail(AutoModeResult::CannotProgramUnlessReady);
        return;
    }
    if (!run.parameters || !BatteryAcceptedOK(run) || !PassPhraseGivenOK(run) || !run.StillTheLoggerOK())
        return;
    run.TripChanges();
    const AutoModeSettings& settings = GlobalSettings().AutoMode;
    if (settings.LoadDefaults)
        form.Progress(Translate(QStringLiteral("Loading default parameters.")));
    else
        form.Progress(SafeFormat(Translate(QStringLiteral("Loading parameters from \"%s\".")), {settings.NPSID}));
    const auto& write = AutoModeSteps().writeParameters;
    QString errorText = Translate(QStringLiteral("Parameter writing is not available"));
    const TLoggerSettings before = LoggerSettingsOf(facade);
    const TKV6InterfaceResult result = write ? write(facade, run.target.SerialNumber(), *run.parameters, errorText)
                                             : KV6Result::CommandNotSupported;
    TLoggerAccount account;
    account.action = TLoggerAction::Program;
    account.logger = *run.target.Identity();
    account.parameterSet = run.parametersName;
    if (result != KV6Result::OK) {
        account.reason = errorText;
        // A write cut short part way may have left part of it in the logger (and in one put in
        // its place): neither is told as untouched.
        if (facade.LastParameterWriteOutcome() == TParameterWriteOutcome::Incomplete) {
            account.outcome = TActionOutcome::MayHaveBeenDone;
            if (facade.LastResultCode() == kNotTheLoggerRead) {
                account.otherMet = TOtherLoggerMet::SwappedAround;
                account.other = facade.LoggerMetDuringWrite();
            }
        }
        run.TellAccount(account, result);
    } else {
        account.outcome = TActionOutcome::Done;
        TellParametersWritten(run, *run.parameters, run.parametersName);
        // Read back: the work window (the live logger window while the mode runs), the record and
        // the changes told show what the logger holds, not what was sent.
        run.ReadKernel();
        const bool readBack = facade.LastResultCode() == KV6Result::OK;
        DecidedByReadBack(account, facade, readBack ? &run.work.DataSet() : nullptr, run.answeringInstead,
                          {KV6LoggerMode::Ready}, AutoModeResult::ModeAfterParameters);
        run.TellAccount(account, facade.LastResultCode());
        if (readBack)
            TellSettingsChanged(run, ChangedSettingTexts(before, LoggerSettingsOf(facade)));
    }
    run.work.SetChildActiveTab(0);
}

namespace {

// Set to start at a date still to come: said as the user sees it, named by the zone in force on that date.
void TellDatedStart(TAutoModeRun& run)
{
    if (WaitsForItsStartDate(run.facade))
        run.TellLoggerState(QStringLiteral("Logger %1 is programmed to start at %2")
                                .arg(LoggerSerialNumberText(run.target.SerialNumber()),
                                     UTCToDisplayStampZoneText(run.facade.GetStartOnUTCDateTime())),
                            false);
}

void StartInSequence(TAutoModeRun& run)
{
    TKV6LoggerInterface& facade = run.facade;
    if (!BatteryAcceptedOK(run))
        return;
    run.form.Progress(Translate(QStringLiteral("Starting logger.")));
    run.TripChanges();
    facade.StartLogger(run.target.SerialNumber());
    const TKV6InterfaceResult started = facade.LastResultCode();
    TLoggerAccount account = CommandAccount(run);
    // Read back as every start is: a lost answer neither hides a start nor fails one; while none
    // comes the operator is told to keep a logger that may log. A logger without a start delay
    // logs at once: started too.
    ReadBackInSequence(run, account, {KV6LoggerMode::StartDelay, KV6LoggerMode::Logging},
                       AutoModeResult::FailedToStart);
    run.TellAccount(account, started == KV6Result::OK ? AutoModeResult::FailedToStart : started);
    if (account.Done())
        LogWebTransactionStart(run.work);
}

}  // namespace

void StartStep(TAutoModeRun& run)
{
    TKV6LoggerInterface& facade = run.facade;
    TfrmKV6AutoMode& form = run.form;
    const TKV6LoggerMode before = facade.GetLoggerMode();
    if (before == KV6LoggerMode::StartDelay) {
        form.Progress(Translate(QStringLiteral("Logger already in start delay mode - start not required.")));
    } else if (before == KV6LoggerMode::Logging) {
        form.Progress(Translate(QStringLiteral("Logger already logging - start not required.")));
    } else if (before == KV6LoggerMode::Stopped) {
        run.Fail(AutoModeResult::StartNotPossibleWhenStopped);
        return;
    }
    if (!ChangesAllowedOK(run))
        return;
    run.ReadKernel();
    if (!run.OK())
        return;
    const std::uint8_t recal = facade.RecalExpirySupported() ? facade.GetRecalExpiryStatus() : 0;
    if (recal == RecalExpiry::Expired) {
        run.Fail(kCalibrationPeriodExpired);
        return;
    }
    if (recal == RecalExpiry::Warning || recal == RecalExpiry::InPeriod || recal == RecalExpiry::InGracePeriod)
        CheckForRecalibrationAdjustmentOnStart(kCaller, facade, *run.target.Identity());
    InitialiseMemoryWrite(facade);
    const TKV6LoggerMode mode = facade.GetLoggerMode();
    if (mode == KV6LoggerMode::StartDelay) {
        form.Status(Translate(QStringLiteral("Logger already in start delay mode.  No start required.")));
    } else if (mode == KV6LoggerMode::Ready && facade.GetStartOnDateTimeEnable()) {
        form.Status(Translate(QStringLiteral("Logger programmed for start at time and date.  No start required.")));
    } else if (mode == KV6LoggerMode::Logging) {
        form.Status(Translate(QStringLiteral("Logger already in \"logging\" state.  No start required.")));
    } else if (mode == KV6LoggerMode::Stopped) {
        form.Status(Translate(QStringLiteral("Logger already in \"stopped\" state.  No start possible.")));
        return;
    } else {
        StartInSequence(run);
        return;
    }
    if (!run.OK())
        return;
    // Not started here: what the logger holds now is read back as after a start.
    ReawakenLoggerOK(kCaller);
    if (!ReadBackAfterModeChange(facade, kCaller, [&run] { run.ReadKernel(); }) || !run.OK())
        return;
    TellDatedStart(run);
}

}  // namespace kvw
