// The commands that change a logger's mode (start, stop, re-use) and the checks around them: each
// acts only on the logger it is given, and ends in an account (KV6LoggerAccount.h) of what it did to
// that logger and to any other it met. A command the logger acknowledged but did not carry out is
// still a failure.

#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggercomms/facade/KV6LoggerInterfaceLink.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6SerialNumbers.h"

#include <algorithm>

namespace kvw {

namespace {

constexpr TKV6InterfaceResult kStartRefusedStartDelay = 93;
constexpr TKV6InterfaceResult kStartRefusedLogging = 94;
constexpr TKV6InterfaceResult kStartRefusedStopped = 95;
constexpr TKV6InterfaceResult kStopRefusedStartDelay = 98;
constexpr TKV6InterfaceResult kStopRefusedStopped = 99;
constexpr TKV6InterfaceResult kStopRefusedReady = 100;
constexpr TKV6InterfaceResult kReuseRefusedStartDelay = 101;
constexpr TKV6InterfaceResult kReuseRefusedReady = 102;
constexpr TKV6InterfaceResult kFailedToStart = 104;
constexpr TKV6InterfaceResult kFailedToStop = 105;
constexpr TKV6InterfaceResult kFailedToReuse = 106;
constexpr int kModeCommandAttempts = 3;

struct TRefusal
{
    TKV6LoggerMode mode;
    TKV6InterfaceResult code;
};

// The code refusing an operation in the mode of the last status read; 0 when allowed.
TKV6InterfaceResult Refusal(std::initializer_list<TRefusal> table, TKV6LoggerMode mode)
{
    for (const TRefusal& r : table)
        if (r.mode == mode)
            return r.code;
    return KV6Result::OK;
}

bool IsJovClass(TKV6LoggerClass loggerClass)
{
    return loggerClass == KV6LoggerClass::Jov1Jov3 || loggerClass == KV6LoggerClass::Jov3a;
}

}  // namespace

void TKV6LoggerInterface::BeginCommand(TLoggerAction action, std::uint32_t serialNumber)
{
    SetResultUnknown();
    lastAccount_ = {};
    lastAccount_.action = action;
    lastAccount_.logger = {.serialNumber = serialNumber, .loggerClass = loggerClass_, .tripKnown = false};
}

QString TKV6LoggerInterface::ResultReason() const
{
    return ResultReasonText(lastResultCode_, lastResultText_);
}

void TKV6LoggerInterface::CommandNotDone()
{
    lastAccount_.outcome = TActionOutcome::NotDone;
    lastAccount_.reason = ResultReason();
}

void TKV6LoggerInterface::TellAccount(TKV6InterfaceResult code, TActionOutcome outcome)
{
    lastAccount_.outcome = outcome;
    SetLoggerError({}, code, LoggerAccountText(lastAccount_));
}

void TKV6LoggerInterface::TellOtherLoggerMet(const QString& context, const TLoggerAccount& account)
{
    lastAccount_ = account;
    SetLoggerError(context, kNotTheLoggerRead, LoggerAccountText(lastAccount_));
}

void TKV6LoggerInterface::MetAnotherLogger(TOtherLoggerMet when, std::uint32_t serialNumber)
{
    MetAnotherLogger(lastAccount_, when, serialNumber);
}

void TKV6LoggerInterface::MetAnotherLogger(TLoggerAccount& account, TOtherLoggerMet when,
                                           std::uint32_t serialNumber)
{
    account.otherMet = when;
    account.other =
        LoggerFoundInReader({.serialNumber = serialNumber, .loggerClass = loggerClass_, .tripKnown = false});
}

bool TKV6LoggerInterface::PacketFamilyAnswers(TKV6LoggerClass loggerClass)
{
    const auto answers = [](TKV6LoggerClass found, auto& engine) {
        const bool answered = found != KV6LoggerClass::NotIdentified && engine.ResultCode() == KV6Result::OK;
        engine.ResetResult();
        return answered;
    };
    return loggerClass == KV6LoggerClass::Orvo ? answers(orvo_->CheckForOrvoLoggerClass(), *orvo_)
                                               : answers(pavo_->CheckForPavoLoggerClass(), *pavo_);
}

TLoggerIdentity TKV6LoggerInterface::LoggerFoundInReader(const TLoggerIdentity& found)
{
    const bool orvo = found.loggerClass == KV6LoggerClass::Orvo;
    if (!orvo && found.loggerClass != KV6LoggerClass::Pavo)
        return found;  // a Jov answers nothing of another family's, nor they a Jov's
    const TKV6InterfaceResult code = lastResultCode_;
    const QString text = lastResultText_;
    TLoggerIdentity inReader{
        .serialNumber = 0, .loggerClass = KV6LoggerClass::NotIdentified, .tripKnown = false};
    if (PacketFamilyAnswers(found.loggerClass)) {
        inReader = found;
    } else {
        const TKV6LoggerClass other = orvo ? KV6LoggerClass::Pavo : KV6LoggerClass::Orvo;
        const auto named = [&inReader, other](auto& engine) {
            engine.ReadSerialNumber();
            if (engine.ResultCode() == KV6Result::OK)
                inReader = {
                    .serialNumber = engine.GetSerialNumber(), .loggerClass = other, .tripKnown = false};
            engine.ResetResult();
        };
        if (PacketFamilyAnswers(other)) {
            if (orvo)
                named(*pavo_);
            else
                named(*orvo_);
        }
    }
    LogLine(QStringLiteral("(LoggerFoundInReader) %1").arg(LoggerNameText(inReader)));
    lastResultCode_ = code;
    lastResultText_ = text;
    return inReader;
}

bool TKV6LoggerInterface::SameSerialNumberOK(std::uint32_t serialNumber)
{
    if (SameSerialNumberOK(serialNumber, lastAccount_))
        return true;
    if (lastResultCode_ != kNotTheLoggerRead)
        CommandNotDone();
    return false;
}

bool TKV6LoggerInterface::SameSerialNumberOK(std::uint32_t serialNumber, TLoggerAccount& account)
{
    ReadSerialNumber();
    if (lastResultCode_ != KV6Result::OK)
        return false;
    if (GetSerialNumber() == serialNumber)
        return true;
    MetAnotherLogger(account, TOtherLoggerMet::Before, GetSerialNumber());
    account.outcome = TActionOutcome::NotDone;
    account.reason = ResultText(kNotTheLoggerRead);
    SetLoggerError({}, kNotTheLoggerRead, LoggerAccountText(account));
    return false;
}

// A Jov keeps its period in memory the program writes after a re-use: one whose period reads 0
// would log a sample at every tick of its counter.
bool TKV6LoggerInterface::SamplePeriodSetOK(bool reused)
{
    if (!IsJovClass(loggerClass_))
        return true;
    SetResultUnknown();
    bool unset = false;
    Tell(TEngineOverloads{[&unset](TKV6Jov1Jov3LoggerInterface& e) {
                              e.ReadSamplePeriod();
                              unset = e.ResultCode() == KV6Result::OK && e.GetSamplePeriod() <= 0;
                          },
                          [](auto&) {}});
    TakeEngineResult();
    if (lastResultCode_ != KV6Result::OK) {
        // A re-use read back as made is made: only its period was not read back.
        if (reused) {
            lastAccount_.readBackFailure = ResultReason();
            TellAccount(lastResultCode_, TActionOutcome::Done);
        } else {
            CommandNotDone();
        }
        return false;
    }
    if (!unset)
        return true;
    lastAccount_.unset = QStringLiteral("sample period");
    lastAccount_.unsetAnswered = true;
    lastAccount_.reason = ResultText(reused ? kFailedToReuse : kFailedToStart);
    TellAccount(reused ? kFailedToReuse : kFailedToStart, reused ? TActionOutcome::Done : TActionOutcome::NotDone);
    return false;
}

// A Jov's trip is dated from the saved copy of its start delay: before a start the copy is made the
// delay the logger holds, whatever the program meant it to hold. One set to start at a date counts
// no delay: its date is its start.
bool TKV6LoggerInterface::StartDelayHeldOK(std::uint32_t serialNumber)
{
    if (!IsJovClass(loggerClass_) || GetLoggerMode() != KV6LoggerMode::Ready ||
        (GetStartOnDateTimeAvailable() && GetStartOnDateTimeEnable()))
        return true;
    SetResultUnknown();
    std::uint32_t found = serialNumber;
    Tell(TEngineOverloads{
        [&](TKV6Jov1Jov3LoggerInterface& e) { e.SavedStartDelayHeldOK(serialNumber, found); }, [](auto&) {}});
    TakeEngineResult();
    if (lastResultCode_ == KV6Result::OK)
        return true;
    if (found == serialNumber) {
        CommandNotDone();
        return false;
    }
    // Another logger in its place, which the copy may have reached, is named; none was started.
    MetAnotherLogger(TOtherLoggerMet::Before, found);
    lastAccount_.reason = ResultText(kNotTheLoggerRead);
    TellAccount(kNotTheLoggerRead, TActionOutcome::NotDone);
    return false;
}

// The mode read after a command is the logger's only when the same serial number comes before and
// after it.
bool TKV6LoggerInterface::CommandReachedLoggerOK(std::uint32_t serialNumber,
                                                 std::initializer_list<TKV6LoggerMode> reached)
{
    ReadSerialNumber();
    if (lastResultCode_ != KV6Result::OK)
        return false;
    const std::uint32_t before = GetSerialNumber();
    ReadLoggerMode();
    if (lastResultCode_ != KV6Result::OK)
        return false;
    ReadSerialNumber();
    if (lastResultCode_ != KV6Result::OK)
        return false;
    const std::uint32_t after = GetSerialNumber();
    if (before == serialNumber && after == serialNumber)
        return true;
    const std::uint32_t found = before != serialNumber ? before : after;
    // Loggers that changed places around the command: either may have taken it. Otherwise only a
    // mode read between two answers of that same logger is its own.
    const bool changed = std::find(reached.begin(), reached.end(), GetLoggerMode()) != reached.end();
    MetAnotherLogger(before != after ? TOtherLoggerMet::SwappedAround
                     : changed       ? TOtherLoggerMet::MayHaveTaken
                                     : TOtherLoggerMet::After,
                     found);
    TellAccount(kNotTheLoggerRead, TActionOutcome::MayHaveBeenDone);
    return false;
}

bool TKV6LoggerInterface::ModeCommandOK(std::uint32_t serialNumber, std::initializer_list<TKV6LoggerMode> reached,
                                        const std::function<void()>& send)
{
    // A Jov's engine finishes a re-use with writes a lost answer leaves undone: its command is told
    // as it came, as the Jov's engine never sent one again.
    const int attempts = IsJovClass(loggerClass_) ? 1 : kModeCommandAttempts;
    for (int attempt = 1;; ++attempt) {
        send();
        if (lastResultCode_ == KV6Result::OK)
            return true;
        if (!AnswerLost(lastResultCode_) || attempt >= attempts)
            return false;
        const QString lost = ResultReason();
        ReadSerialNumber();
        if (lastResultCode_ != KV6Result::OK)
            return false;
        if (GetSerialNumber() != serialNumber) {
            // The logger now in the reader may be the one that took the command: unless its mode
            // says it did not, either may have taken it.
            const std::uint32_t other = GetSerialNumber();
            ReadLoggerMode();
            const bool leftAsItIs = lastResultCode_ == KV6Result::OK &&
                                    std::find(reached.begin(), reached.end(), GetLoggerMode()) == reached.end();
            MetAnotherLogger(leftAsItIs ? TOtherLoggerMet::After : TOtherLoggerMet::MayHaveTaken, other);
            lastAccount_.reason = lost;
            TellAccount(kNotTheLoggerRead, TActionOutcome::MayHaveBeenDone);
            return false;
        }
        ReadLoggerMode();
        if (lastResultCode_ != KV6Result::OK)
            return false;
        // Taken: only its answer was lost.
        if (std::find(reached.begin(), reached.end(), GetLoggerMode()) != reached.end())
            return true;
    }
}

// A command whose answer, or the checks after it, the line lost may have been taken: the failure
// names the logger and the state it may be in, never only the link's fault.
void TKV6LoggerInterface::TellCommandUnconfirmed()
{
    if (lastResultCode_ == KV6Result::OK || lastResultCode_ == kNotTheLoggerRead)
        return;
    lastAccount_.reason = ResultReason();
    TellAccount(lastResultCode_, TActionOutcome::MayHaveBeenDone);
}

bool TKV6LoggerInterface::CommandCheckedOK(std::uint32_t serialNumber, std::initializer_list<TKV6LoggerMode> reached,
                                           const std::function<void()>& send)
{
    if (!ModeCommandOK(serialNumber, reached, send)) {
        if (AnswerLost(lastResultCode_))
            TellCommandUnconfirmed();
        else if (lastResultCode_ != kNotTheLoggerRead)
            CommandNotDone();
        return false;
    }
    if (CommandReachedLoggerOK(serialNumber, reached))
        return true;
    TellCommandUnconfirmed();
    return false;
}

// The mode the command leaves the logger in, read back between two answers of it: done, or the
// logger did not take it (`failed`).
bool TKV6LoggerInterface::ModeReachedOK(std::initializer_list<TKV6LoggerMode> reached, TKV6InterfaceResult failed)
{
    if (std::find(reached.begin(), reached.end(), GetLoggerMode()) != reached.end()) {
        lastAccount_.outcome = TActionOutcome::Done;
        return true;
    }
    SetLoggerErrorCode({}, failed);
    CommandNotDone();
    return false;
}

void TKV6LoggerInterface::StartLogger(std::uint32_t serialNumber)
{
    BeginCommand(TLoggerAction::Start, serialNumber);
    const TKV6InterfaceResult refused = Refusal({{KV6LoggerMode::StartDelay, kStartRefusedStartDelay},
                                                 {KV6LoggerMode::Logging, kStartRefusedLogging},
                                                 {KV6LoggerMode::Stopped, kStartRefusedStopped}},
                                                GetLoggerMode());
    if (refused != KV6Result::OK) {
        SetLoggerErrorCode(QStringLiteral("StartLogger"), refused);
        CommandNotDone();
        return;
    }
    if (!SameSerialNumberOK(serialNumber) || !SamplePeriodSetOK(false) || !StartDelayHeldOK(serialNumber))
        return;
    const auto send = [this] {
        SetResultUnknown();
        Tell(TEngineOverloads{[this](TKV6OrvoLoggerInterface& e) {
                                  e.StartLogger(services_.timezoneIndex(), services_.nowUTC(),
                                                services_.utcOffsetDaysAt);
                              },
                              [](auto& e) { e.StartLogger(); }});
        TakeEngineResult();
    };
    const auto started = {KV6LoggerMode::StartDelay, KV6LoggerMode::Logging};
    if (CommandCheckedOK(serialNumber, started, send) && ModeReachedOK(started, kFailedToStart))
        ReadStartDelayRemaining();
}

void TKV6LoggerInterface::StopLogger(std::uint32_t serialNumber)
{
    BeginCommand(TLoggerAction::Stop, serialNumber);
    const TKV6InterfaceResult refused = Refusal({{KV6LoggerMode::StartDelay, kStopRefusedStartDelay},
                                                 {KV6LoggerMode::Stopped, kStopRefusedStopped},
                                                 {KV6LoggerMode::Ready, kStopRefusedReady}},
                                                GetLoggerMode());
    if (refused != KV6Result::OK) {
        SetLoggerErrorCode(QStringLiteral("StopLogger"), refused);
        CommandNotDone();
        lastAccount_.alreadyDone = refused == kStopRefusedStopped;
        return;
    }
    if (!SameSerialNumberOK(serialNumber))
        return;
    const auto stopped = {KV6LoggerMode::Stopped};
    if (CommandCheckedOK(serialNumber, stopped, [this] { Operate([](auto& e) { e.StopLogger(); }); }))
        ModeReachedOK(stopped, kFailedToStop);
}

bool TKV6LoggerInterface::ReuseRefusedOK()
{
    // A Jov left Ready without its period by a re-use cut short is re-used again: that sets it.
    const bool periodUnset = IsJovClass(loggerClass_) && GetSamplePeriod() <= 0;
    const TKV6InterfaceResult refused =
        Refusal({{KV6LoggerMode::Ready, periodUnset ? KV6Result::OK : kReuseRefusedReady},
                 {KV6LoggerMode::StartDelay, kReuseRefusedStartDelay}},
                GetLoggerMode());
    if (refused == KV6Result::OK)
        return false;
    SetLoggerErrorCode(QStringLiteral("ReuseLogger"), refused);
    CommandNotDone();
    return true;
}

// A Jov's re-use that did not complete, told by what its engine met after the command: true when
// the logger meant is back in the reader and its period and delay are now written (`period`,
// `delay`, as it held them), and the re-use goes on as one that took. Otherwise it is told: a logger
// in the reader in place of the one meant took the command when it reads Ready now; else the one
// meant may have taken it and been taken out before its period and delay were written.
bool TKV6LoggerInterface::JovReuseEndedOK(std::uint32_t serialNumber, TDateTime period, TDateTime delay)
{
    const TKV6Jov1Jov3LoggerInterface::TReuseEnd end = jov_->LastReuseEnd();
    const bool metAnother = end.foundAfter != 0 || lastResultCode_ == kNotTheLoggerRead;
    // Whatever it met, a Jov that took the command holds no period until it is written.
    lastAccount_.unset = QStringLiteral("sample period");
    if (!metAnother && AnswerLost(lastResultCode_) && TellJovReuseTaken())
        return false;
    if (end.unset.isEmpty() || (!metAnother && AnswerLost(lastResultCode_))) {
        if (AnswerLost(lastResultCode_))
            TellCommandUnconfirmed();
        else
            CommandNotDone();
        return false;
    }
    lastAccount_.unset = end.unset;
    lastAccount_.unsetAnswered = end.answered;
    if (!metAnother) {  // its writes failed on the logger itself, as the engine says
        lastAccount_.reason = lastResultText_.isEmpty() ? ResultReason() : lastResultText_;
        TellAccount(kFailedToReuse, TActionOutcome::Done);
        return false;
    }
    if (CommandReachedLoggerOK(serialNumber, {KV6LoggerMode::Ready})) {
        if (GetLoggerMode() == KV6LoggerMode::Ready) {
            Tell(TEngineOverloads{
                [&](TKV6Jov1Jov3LoggerInterface& e) { e.WriteReuseSettings(serialNumber, period, delay); },
                [](auto&) {}});
            TakeEngineResult();
        }
        // Not taken (told as such by the mode), or taken and now complete.
        if (lastResultCode_ == KV6Result::OK) {
            lastAccount_.unset.clear();
            return true;
        }
        lastAccount_.unset = jov_->LastReuseEnd().unset;
        lastAccount_.unsetAnswered = jov_->LastReuseEnd().answered;
        lastAccount_.reason = lastResultText_.isEmpty() ? ResultReason() : lastResultText_;
        TellAccount(kFailedToReuse, TActionOutcome::Done);
        return false;
    }
    if (TellJovReuseTaken())
        return false;
    // A Jov may drop a command it acknowledged: with another logger in the reader since, the one
    // meant may or may not have taken it.
    if (lastAccount_.otherMet == TOtherLoggerMet::After) {
        lastAccount_.reason = ResultText(kFailedToReuse);
        TellAccount(kNotTheLoggerRead, TActionOutcome::MayHaveBeenDone);
    } else {
        TellCommandUnconfirmed();
    }
    return false;
}

bool TKV6LoggerInterface::TellJovReuseTaken()
{
    const TKV6Jov1Jov3LoggerInterface::TReuseEnd& end = jov_->LastReuseEnd();
    if (!end.taken || lastResultCode_ == KV6Result::OK)
        return false;
    // The command reached the logger meant: another logger met after it was left as it is.
    if (lastAccount_.otherMet != TOtherLoggerMet::None)
        lastAccount_.otherMet = TOtherLoggerMet::After;
    else if (end.foundAfter != 0)
        MetAnotherLogger(TOtherLoggerMet::After, end.foundAfter);
    lastAccount_.unset = end.unset;
    lastAccount_.unsetAnswered = end.answered;
    // The engine's own words say which write failed; another logger's are the account above.
    lastAccount_.reason =
        lastResultCode_ == kNotTheLoggerRead || lastResultText_.isEmpty() ? ResultReason() : lastResultText_;
    if (end.unset.isEmpty() && lastAccount_.otherMet == TOtherLoggerMet::None)
        lastAccount_.readBackFailure = ResultReason();
    TellAccount(lastResultCode_, TActionOutcome::Done);
    return true;
}

TJovReuseTiming JovReuseTiming(TDateTime samplePeriod, TDateTime startDelay)
{
    constexpr TDateTime kJovShortestDelay = 2.0 / 86400;
    const TNamedParameterSet& defaults = DefaultsNamedParameterSet();
    return {samplePeriod > 0 ? samplePeriod : defaults.SamplePeriod,
            startDelay > 0 ? startDelay : std::max(defaults.StartDelay, kJovShortestDelay)};
}

void TKV6LoggerInterface::ReuseLogger(std::uint32_t serialNumber)
{
    BeginCommand(TLoggerAction::Reuse, serialNumber);
    if (ReuseRefusedOK())
        return;
    const bool atDate = GetStartOnDateTimeAvailable() && GetStartOnDateTimeEnable();
    if (!SameSerialNumberOK(serialNumber))
        return;
    const auto ready = {KV6LoggerMode::Ready};
    const auto send = [this] { Operate([](auto& e) { e.ReuseLogger(); }); };
    if (IsJovClass(loggerClass_)) {
        // Given values are told, as the user did not choose them.
        const TJovReuseTiming timing = JovReuseTiming(GetSamplePeriod(), GetStartDelay());
        QStringList given;
        if (timing.samplePeriod != GetSamplePeriod() && SetSamplePeriod(timing.samplePeriod))
            given << QStringLiteral("sample period %1").arg(HoursMinutesSecondsText(GetSamplePeriod()));
        if (timing.startDelay != GetStartDelay() && SetStartDelay(timing.startDelay))
            given << QStringLiteral("start delay %1").arg(HoursMinutesSecondsText(GetStartDelay()));
        lastAccount_.given = given.join(QStringLiteral(" and "));
        const TDateTime period = GetSamplePeriod();
        const TDateTime delay = GetStartDelay();
        send();
        if (lastResultCode_ == KV6Result::OK) {
            if (!CommandReachedLoggerOK(serialNumber, ready)) {
                if (!TellJovReuseTaken())
                    TellCommandUnconfirmed();
                return;
            }
        } else if (!JovReuseEndedOK(serialNumber, period, delay)) {
            return;
        }
    } else if (!CommandCheckedOK(serialNumber, ready, send)) {
        return;
    }
    if (!ModeReachedOK(ready, kFailedToReuse) || !SamplePeriodSetOK(true) || !atDate || ForgetTheSpentStartDate())
        return;
    // Re-used all the same: the account tells it beside the re-use.
    lastAccount_.startDateKept = ResultReason();
    lastAccount_.outcome = TActionOutcome::Done;
    SetLoggerResultOK();
}

// A logger set to start at a date keeps that switch over a re-use, and an Orvo keeps the span from
// its programming to that date where its start delay goes: its next start, by the program or by its
// button, would carry the last trip's date into the next one. The switch goes off with the trip;
// a Jov's re-use has put its programmed delay back, an Orvo, whose delay was spent on the span,
// takes the "Defaults" set's (at least the second an Orvo holds the least: a set without a delay
// must not leave the switch on). False when the switch could not be put off.
bool TKV6LoggerInterface::ForgetTheSpentStartDate()
{
    constexpr TDateTime kOrvoShortestDelay = 1.0 / 86400;
    const bool orvo = loggerClass_ == KV6LoggerClass::Orvo;
    const TDateTime delay =
        orvo ? std::max(DefaultsNamedParameterSet().StartDelay, kOrvoShortestDelay) : GetStartDelay();
    if (!SetStartOnDateTimeParameters(false, 0.0, delay))
        return false;
    InitialiseMemoryWriteInterface();
    if (orvo && lastResultCode_ == KV6Result::OK)
        WriteStartDelay();
    if (lastResultCode_ == KV6Result::OK)
        WriteControlFlags();
    return lastResultCode_ == KV6Result::OK;
}

}  // namespace kvw
