// Facade operations that talk to the logger: the state checks the facade makes itself, and the
// transition checks after start, stop and re-use (a command the logger acknowledged but did not
// carry out is still a failure).

#include "foundation/HiResTimers.h"
#include "loggercomms/facade/KV6LoggerIdentityCheck.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/KV6SerialNumbers.h"

#include <QElapsedTimer>

#include <algorithm>

namespace kvw {

namespace {

THiResTimer& ReadKernelTimer()
{
    static THiResTimer timer(QStringLiteral("Read Kernel"));
    return timer;
}

constexpr TKV6InterfaceResult kSamplesNeedLoggingOrStopped = 97;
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

// Results of a command whose answer the line lost or damaged: the logger may have taken it.
bool AnswerLost(TKV6InterfaceResult result)
{
    return result == OrvoResult::BadCRCInCommand || result == KV6Result::NoResponse ||
           result == KV6Result::PartResponse || result == KV6Result::BadCRCInResponse ||
           result == OrvoResult::WrongDataLength || result == OrvoResult::SendCommandError;
}

// An identity read the line damaged is asked again: the check is about the logger, not the line.
// A Jov's engine asks each read again itself.
constexpr int kIdentityReadAttempts = 3;

int IdentityReadAttempts(TKV6LoggerClass loggerClass)
{
    return loggerClass == KV6LoggerClass::Orvo || loggerClass == KV6LoggerClass::Pavo ? kIdentityReadAttempts : 1;
}

} // namespace

void TKV6LoggerInterface::ReadIdentity()
{
    for (int attempt = 1; attempt <= IdentityReadAttempts(loggerClass_); ++attempt) {
        ReadSerialNumber();
        if (!AnswerLost(lastResultCode_))
            return;
    }
}

// The kernel of an identified logger is read under one identity: its serial number is asked as the
// first and the last exchange, and a kernel of two loggers is not kept.
void TKV6LoggerInterface::ReadKernelInformation()
{
    THiResTimerScope timing(ReadKernelTimer());
    const bool identified = IsClassFound(loggerClass_);
    std::uint32_t before = 0;
    if (identified) {
        ReadIdentity();
        if (lastResultCode_ != KV6Result::OK)
            return;
        before = GetSerialNumber();
    }
    Operate(TEngineOverloads{[](TKV6OrvoLoggerInterface& e) { e.ReadOrvoKernelInformation(); },
                             [](auto& e) { e.ReadKernelInformation(); }});
    NoteParametersRead();
    if (identified && lastResultCode_ == KV6Result::OK)
        SameLoggerThroughoutOK(QStringLiteral("ReadKernelInformation"), before, GetSerialNumber());
}

bool TKV6LoggerInterface::SameLoggerThroughoutOK(const QString& context, std::uint32_t first, std::uint32_t during)
{
    ReadIdentity();
    if (lastResultCode_ != KV6Result::OK)
        return false;
    const std::uint32_t last = GetSerialNumber();
    if (during == first && last == first)
        return true;
    SetLoggerError(context, kNotTheLoggerRead,
                   QStringLiteral("%1 (logger %2 read, logger %3 in the reader)")
                       .arg(LoggerChangedDuringReadText(), LoggerSerialNumberText(first),
                            LoggerSerialNumberText(during != first ? during : last)));
    return false;
}

void TKV6LoggerInterface::ReadLoggerMode()
{
    Operate([](auto& e) { e.ReadLoggerMode(); });
}

void TKV6LoggerInterface::ReadLoggerType()
{
    Operate([](auto& e) { e.ReadLoggerType(); });
}

void TKV6LoggerInterface::ReadLoggerVariant()
{
    Operate([](auto& e) { e.ReadLoggerVariant(); });
}

void TKV6LoggerInterface::ReadLoggerGrade()
{
    Operate([](auto& e) { e.ReadLoggerGrade(); });
}

void TKV6LoggerInterface::ReadSerialNumber()
{
    Operate([](auto& e) { e.ReadSerialNumber(); });
}

void TKV6LoggerInterface::ReadStartDelayRemaining()
{
    Operate([](auto& e) { e.ReadStartDelayRemaining(); });
}

void TKV6LoggerInterface::ReadFactoryFlags()
{
    LogLine(QStringLiteral("Reading parameter: %1 ").arg(QStringLiteral("Factory flags")));
    Operate([](auto& e) { e.ReadFactoryFlags(); });
}

void TKV6LoggerInterface::CheckForRecalExpiryAdjustment()
{
    Operate([](auto& e) { e.CheckForRecalExpiryAdjustment(); });
}

void TKV6LoggerInterface::ReadLoggerSamples(const TLoggerReadProgressProc& progress, void* argument,
                                            const QString& dumpFileName, int& count, int flag)
{
    SetResultUnknown();
    count = 0;
    if (LoggerIsConfigured()) {
        const TKV6LoggerMode mode = GetLoggerMode();
        if (mode != KV6LoggerMode::Logging && mode != KV6LoggerMode::Stopped) {
            SetLoggerErrorCode(QStringLiteral("ReadLoggerSamples"), kSamplesNeedLoggingOrStopped);
            return;
        }
    } else if (!LoggerHoldsRecordedData()) {
        SetLoggerErrorCode(QStringLiteral("ReadLoggerSamples"), KV6Result::LoggerConfigurationError);
        return;
    }
    // The logger's serial number after each block (the kernel read before ended with it): another
    // logger in the reader for even a block ends the read.
    const std::uint32_t serialNumber = GetSerialNumber();
    std::uint32_t changedTo = 0;
    TKV6InterfaceResult checkFailure = KV6Result::OK;
    QString checkFailureText;
    int checkedAt = 0;
    const TLoggerReadProgressProc watched = [&](void* arg, int phase, int done, int total, bool& abort) {
        if (progress)
            progress(arg, phase, done, total, abort);
        // Every block (phase 1) is followed by a check, and the end once.
        if (abort || (phase != 1 && done == checkedAt))
            return;
        checkedAt = done;
        if (!ReadSerialNumberDuringRead(checkFailure, checkFailureText))
            abort = true;
        else if (GetSerialNumber() != serialNumber)
            changedTo = GetSerialNumber();
        abort = abort || changedTo != 0;
    };
    const TKV6LoggerMode modeRead = GetLoggerMode();
    Tell(TEngineOverloads{[&](TKV6OrvoLoggerInterface& e) {
                              e.ReadOrvoLoggedData(watched, argument, dumpFileName, count, flag);
                          },
                          [&](auto& e) { e.ReadLoggerSamples(watched, argument); }});
    TakeEngineResult();
    if (changedTo != 0) {
        SetLoggerError(QStringLiteral("ReadLoggerSamples"), kNotTheLoggerRead,
                       QStringLiteral("%1 (logger %2 read, logger %3 in the reader)")
                           .arg(LoggerChangedDuringReadText(), LoggerSerialNumberText(serialNumber),
                                LoggerSerialNumberText(changedTo)));
    } else if (checkFailure != KV6Result::OK) {
        SetLoggerError(QStringLiteral("ReadLoggerSamples"), checkFailure, checkFailureText);
    } else if (lastResultCode_ == KV6Result::OK) {
        TripHeaderUnchangedOK(serialNumber, modeRead);
    }
}

// After the last block the trip's header (its sample count, start and period) is read again: a
// logger swapped out and back between two identity reads gave blocks of another trip.
bool TKV6LoggerInterface::TripHeaderUnchangedOK(std::uint32_t serialNumber, TKV6LoggerMode modeRead)
{
    bool same = true;
    const bool logging = modeRead == KV6LoggerMode::Logging;
    for (int attempt = 1; attempt <= IdentityReadAttempts(loggerClass_); ++attempt) {
        SetResultUnknown();
        Tell(TEngineOverloads{[&](TKV6Jov1Jov3LoggerInterface& e) { same = e.TripHeaderUnchanged(logging); },
                              [&](TKV6OrvoLoggerInterface& e) { same = e.TripHeaderUnchanged(logging); },
                              [&](TKV6PavoLoggerInterface& e) { same = e.TripHeaderUnchanged(logging); },
                              [](auto&) {}});
        TakeEngineResult();
        if (!AnswerLost(lastResultCode_))
            break;
    }
    if (lastResultCode_ != KV6Result::OK)
        return false;
    if (same)
        return SameLoggerThroughoutOK(QStringLiteral("ReadLoggerSamples"), serialNumber, serialNumber);
    SetLoggerError(QStringLiteral("ReadLoggerSamples"), kNotTheLoggerRead,
                   QStringLiteral("%1 (logger %2 read: its trip changed during the read)")
                       .arg(LoggerChangedDuringReadText(), LoggerSerialNumberText(serialNumber)));
    return false;
}

bool TKV6LoggerInterface::ReadSerialNumberDuringRead(TKV6InterfaceResult& failure, QString& failureText)
{
    bool answered = true;
    const int attempts = IdentityReadAttempts(loggerClass_);
    Tell([&](auto& e) {
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            e.ReadSerialNumber();
            answered = e.ResultCode() == KV6Result::OK;
            if (answered || !AnswerLost(e.ResultCode()))
                break;
        }
        if (!answered) {
            failure = e.ResultCode();
            failureText = e.ResultText();
        }
    });
    return answered;
}

void TKV6LoggerInterface::ReadLoggerSamplesNoDump(const TLoggerReadProgressProc& progress, void* argument)
{
    int count = 0;
    ReadLoggerSamples(progress, argument, QString(), count, 0);
}

bool TKV6LoggerInterface::SameSerialNumberOK(std::uint32_t serialNumber, const QString& context)
{
    ReadSerialNumber();
    if (lastResultCode_ != KV6Result::OK)
        return false;
    if (GetSerialNumber() == serialNumber)
        return true;
    SetLoggerError(context, kNotTheLoggerRead,
                   QStringLiteral("%1 (logger %2 identified, logger %3 in the reader)")
                       .arg(NotTheLoggerReadText(), LoggerSerialNumberText(serialNumber), GetSerialNumberText()));
    return false;
}

// A Jov keeps its period in memory the program writes after a re-use: one whose period reads 0
// would log a sample at every tick of its counter.
bool TKV6LoggerInterface::SamplePeriodSetOK(std::uint32_t serialNumber, const QString& context, bool reused)
{
    if (loggerClass_ != KV6LoggerClass::Jov1Jov3 && loggerClass_ != KV6LoggerClass::Jov3a)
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
        // After a re-use the logger's state is known only as far as that.
        if (reused)
            TellCommandUnconfirmed(serialNumber, context, QStringLiteral("re-used"));
        return false;
    }
    if (!unset)
        return true;
    const QString logger = LoggerSerialNumberText(serialNumber);
    if (reused)
        SetLoggerError(context, kFailedToReuse,
                       QStringLiteral("Logger %1 was re-used but its sample period could not be set: it is not ready "
                                      "for use")
                           .arg(logger));
    else
        SetLoggerError(context, kFailedToStart,
                       QStringLiteral("Logger %1 has no sample period set and was not started: it is not ready for use")
                           .arg(logger));
    return false;
}

// The mode read after a command is the logger's only when the same serial number comes before and
// after it.
bool TKV6LoggerInterface::CommandReachedLoggerOK(std::uint32_t serialNumber, const QString& context,
                                                 const QString& change, std::initializer_list<TKV6LoggerMode> reached)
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
    if (before != after) {
        // The loggers changed places around the command: either may have taken it.
        SetLoggerError(context, kNotTheLoggerRead,
                       QStringLiteral("Logger %1 may have been %2, or logger %3 in its place: the loggers were "
                                      "swapped around the command. Query both loggers before starting or re-using "
                                      "them.")
                           .arg(LoggerSerialNumberText(serialNumber), change, LoggerSerialNumberText(found)));
        return false;
    }
    // Only a mode read between two answers of that same logger is its own.
    const bool changed = std::find(reached.begin(), reached.end(), GetLoggerMode()) != reached.end();
    SetLoggerError(context, kNotTheLoggerRead, OtherLoggerAfterCommandText(change, serialNumber, found, changed));
    return false;
}

namespace {

constexpr int kModeCommandAttempts = 3;

}  // namespace

bool TKV6LoggerInterface::ModeCommandOK(std::uint32_t serialNumber, const QString& context, const QString& change,
                                        std::initializer_list<TKV6LoggerMode> reached,
                                        const std::function<void()>& send)
{
    // A Jov's engine finishes a re-use with writes a lost answer leaves undone: its command is told
    // as it came, as the Jov's engine never sent one again.
    const bool jov = loggerClass_ != KV6LoggerClass::Orvo && loggerClass_ != KV6LoggerClass::Pavo;
    const int attempts = jov ? 1 : kModeCommandAttempts;
    for (int attempt = 1;; ++attempt) {
        send();
        if (lastResultCode_ == KV6Result::OK)
            return true;
        if (!AnswerLost(lastResultCode_) || attempt >= attempts)
            return false;
        ReadSerialNumber();
        if (lastResultCode_ != KV6Result::OK)
            return false;
        if (GetSerialNumber() != serialNumber) {
            SetLoggerError(context, kNotTheLoggerRead,
                           OtherLoggerAfterCommandText(change, serialNumber, GetSerialNumber(), false));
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
void TKV6LoggerInterface::TellCommandUnconfirmed(std::uint32_t serialNumber, const QString& context,
                                                 const QString& change)
{
    if (lastResultCode_ == KV6Result::OK || lastResultCode_ == kNotTheLoggerRead)
        return;
    const QString reason = lastResultText_.isEmpty() ? ResultText(lastResultCode_) : lastResultText_;
    SetLoggerError(context, lastResultCode_,
                   QStringLiteral("Logger %1 may have been %2, but its answer was lost (%3). Query logger %1 "
                                  "before starting or re-using it.")
                       .arg(LoggerSerialNumberText(serialNumber), change, reason));
}

bool TKV6LoggerInterface::CommandCheckedOK(std::uint32_t serialNumber, const QString& context, const QString& change,
                                           std::initializer_list<TKV6LoggerMode> reached,
                                           const std::function<void()>& send)
{
    if (!ModeCommandOK(serialNumber, context, change, reached, send)) {
        if (AnswerLost(lastResultCode_))
            TellCommandUnconfirmed(serialNumber, context, change);
        return false;
    }
    if (CommandReachedLoggerOK(serialNumber, context, change, reached))
        return true;
    TellCommandUnconfirmed(serialNumber, context, change);
    return false;
}

void TKV6LoggerInterface::StartLogger(std::uint32_t serialNumber)
{
    const QString context = QStringLiteral("StartLogger");
    SetResultUnknown();
    const TKV6InterfaceResult refused = Refusal({{KV6LoggerMode::StartDelay, kStartRefusedStartDelay},
                                                 {KV6LoggerMode::Logging, kStartRefusedLogging},
                                                 {KV6LoggerMode::Stopped, kStartRefusedStopped}},
                                                GetLoggerMode());
    if (refused != KV6Result::OK) {
        SetLoggerErrorCode(context, refused);
        return;
    }
    if (!SameSerialNumberOK(serialNumber, context) || !SamplePeriodSetOK(serialNumber, context, false))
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
    if (!CommandCheckedOK(serialNumber, context, QStringLiteral("started"),
                          {KV6LoggerMode::StartDelay, KV6LoggerMode::Logging}, send))
        return;
    const TKV6LoggerMode mode = GetLoggerMode();
    if (mode == KV6LoggerMode::StartDelay || mode == KV6LoggerMode::Logging)
        ReadStartDelayRemaining();
    else
        SetLoggerErrorCode(context, kFailedToStart);
}

void TKV6LoggerInterface::StopLogger(std::uint32_t serialNumber)
{
    const QString context = QStringLiteral("StopLogger");
    SetResultUnknown();
    const TKV6InterfaceResult refused = Refusal({{KV6LoggerMode::StartDelay, kStopRefusedStartDelay},
                                                 {KV6LoggerMode::Stopped, kStopRefusedStopped},
                                                 {KV6LoggerMode::Ready, kStopRefusedReady}},
                                                GetLoggerMode());
    if (refused != KV6Result::OK) {
        SetLoggerErrorCode(context, refused);
        return;
    }
    if (!SameSerialNumberOK(serialNumber, context))
        return;
    if (!CommandCheckedOK(serialNumber, context, QStringLiteral("stopped"), {KV6LoggerMode::Stopped},
                          [this] { Operate([](auto& e) { e.StopLogger(); }); }))
        return;
    if (GetLoggerMode() != KV6LoggerMode::Stopped)
        SetLoggerErrorCode(context, kFailedToStop);
}

void TKV6LoggerInterface::ReuseLogger(std::uint32_t serialNumber)
{
    const QString context = QStringLiteral("ReuseLogger");
    SetResultUnknown();
    startDateKeptByReuse_.clear();
    const TKV6InterfaceResult refused = Refusal(
        {{KV6LoggerMode::Ready, kReuseRefusedReady}, {KV6LoggerMode::StartDelay, kReuseRefusedStartDelay}},
        GetLoggerMode());
    if (refused != KV6Result::OK) {
        SetLoggerErrorCode(context, refused);
        return;
    }
    const bool atDate = GetStartOnDateTimeAvailable() && GetStartOnDateTimeEnable();
    if (!SameSerialNumberOK(serialNumber, context))
        return;
    if (!CommandCheckedOK(serialNumber, context, QStringLiteral("re-used"), {KV6LoggerMode::Ready},
                          [this] { Operate([](auto& e) { e.ReuseLogger(); }); }))
        return;
    if (GetLoggerMode() != KV6LoggerMode::Ready) {
        SetLoggerErrorCode(context, kFailedToReuse);
    } else if (SamplePeriodSetOK(serialNumber, context, true) && atDate && !ForgetTheSpentStartDate()) {
        // Re-used all the same: the caller tells it beside the re-use.
        startDateKeptByReuse_ =
            QStringLiteral("The logger was re-used, but its start at a date could not be switched off (%1): set its "
                           "start again before starting it")
                .arg(lastResultText_.isEmpty() ? GetResultCodeText() : lastResultText_);
        lastResultCode_ = KV6Result::OK;
    }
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

bool TKV6LoggerInterface::SubmitPassPhrase(const QString& phrase)
{
    bool accepted = false;
    Tell([&](auto& e) { accepted = e.SubmitPassPhrase(phrase); });
    return accepted;
}

bool TKV6LoggerInterface::LoggerHasNoPassPhrase()
{
    bool none = false;
    Tell(TEngineOverloads{[&](TKV6Jov1Jov3LoggerInterface& e) { none = e.CheckForNoPassPhrase(); },
                          [&](auto& e) { none = e.LoggerHasNoPassPhrase(); }});
    // Only the logger's own refusal of the blank phrase tells that it holds one. Any other failure
    // (an answer lost or damaged) becomes the result, so that the caller tells that the logger
    // could not be read rather than ask for a pass phrase it may not have.
    bool read = none;
    Tell([&](auto& e) {
        const TKV6InterfaceResult code = e.ResultCode();
        read = read || code == KV6Result::PassphraseMismatch || code == KV6Result::AccessDenied ||
               code == KV6Result::LoggerIsLocked;
    });
    if (read)
        Tell([](auto& e) { e.ResetResult(); });
    else
        TakeEngineResult();
    return none;
}

void TKV6LoggerInterface::ChangePassPhrase(const QString& current, const QString& next)
{
    Operate([&](auto& e) { e.ChangePassPhrase(current, next); });
}

void TKV6LoggerInterface::ClearPassPhrase(const QString& current)
{
    Operate([&](auto& e) { e.ClearPassPhrase(current); });
}

void TKV6LoggerInterface::RequestConversion(int kind)
{
    SetResultUnknown();
    // The request time is kept per kind; a kind outside the table is refused before anything is sent.
    if (kind < 1 || kind > kConversionKinds) {
        SetLoggerErrorCode(QStringLiteral("RequestConversion"), KV6Result::ParameterError);
        return;
    }
    conversionRequestTimes_[std::size_t(kind - 1)] = services_.localNow();
    Tell([kind](auto& e) { e.RequestConversion(kind); });
    TakeEngineResult();
}

void TKV6LoggerInterface::ReadConversionStatus(int kind)
{
    Operate([kind](auto& e) { e.ReadConversionStatus(kind); });
}

void TKV6LoggerInterface::ReadConversionResult(int kind)
{
    Operate([kind](auto& e) { e.ReadConversionResult(kind); });
}

double TKV6LoggerInterface::GetConversionValue(int kind) const
{
    return Ask<double>([kind](const auto& e) { return e.GetConversionValue(kind); });
}

TDateTime TKV6LoggerInterface::ConversionRequestTime(int kind) const
{
    return kind >= 1 && kind <= kConversionKinds ? conversionRequestTimes_[std::size_t(kind - 1)] : 0.0;
}

bool TKV6LoggerInterface::SetSamplePeriod(TDateTime span)
{
    bool accepted = false;
    Operate([&](auto& e) { accepted = e.SetSamplePeriod(span); });
    return accepted;
}

bool TKV6LoggerInterface::SetStartDelay(TDateTime span)
{
    bool accepted = false;
    Operate(TEngineOverloads{[&](TKV6Jov1Jov3LoggerInterface& e) { accepted = e.SetStartDelayOK(span); },
                             [&](auto& e) { accepted = e.SetStartDelay(span); }});
    return accepted;
}

bool TKV6LoggerInterface::SetStartOnDateTimeParameters(bool enable, TDateTime utcStart, TDateTime startDelay)
{
    bool accepted = false;
    Operate(TEngineOverloads{
        [&](TKV6Jov1Jov3LoggerInterface& e) {
            accepted = e.SetStartOnDateTimeParametersOK(enable, utcStart, startDelay);
        },
        [&](auto& e) { accepted = e.SetStartOnDateTimeParameters(enable, utcStart, startDelay); }});
    return accepted;
}

} // namespace kvw
