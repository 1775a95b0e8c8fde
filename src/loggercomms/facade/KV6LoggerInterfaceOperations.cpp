// Facade operations that talk to the logger: the kernel and sample reads under one identity, the
// pass phrases, conversions and the pending values of a start at a date.

#include "foundation/HiResTimers.h"
#include "loggercomms/facade/KV6LoggerIdentityCheck.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggercomms/facade/KV6LoggerInterfaceLink.h"
#include "loggermodel/KV6SerialNumbers.h"

#include <QElapsedTimer>

namespace kvw {

namespace {

THiResTimer& ReadKernelTimer()
{
    static THiResTimer timer(QStringLiteral("Read Kernel"));
    return timer;
}

constexpr TKV6InterfaceResult kSamplesNeedLoggingOrStopped = 97;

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
    // The second after another family's logger answered the first: identified afresh before it.
    constexpr int kReadsAtMost = 2;
    for (int read = 1;; ++read) {
        ReadKernelUnderOneIdentity();
        if (lastResultCode_ != KV6Result::OK || FamilyConfirmedOK())
            return;
        if (read == kReadsAtMost) {
            SetLoggerError(QStringLiteral("ReadKernelInformation"), KV6Result::InvalidResponse,
                           QStringLiteral("Loggers of two families answered the read"));
            return;
        }
        // Whatever answers now was in the reader for the whole read (its serial number read alike
        // at both ends): that logger is the one read, in its own protocol.
        LogLine(
            QStringLiteral("(ReadKernelInformation) Another family answers: identifying the logger again"));
        IDLoggerClassTypeVersion();
        if (lastResultCode_ != KV6Result::OK)
            return;
        if (!LoggerIdentified(LoggerNamedBy(*this))) {
            SetLoggerErrorCode(QStringLiteral("ReadKernelInformation"), KV6Result::NoResponse);
            return;
        }
    }
}

void TKV6LoggerInterface::ReadKernelUnderOneIdentity()
{
    const bool identified = LoggerIdentified(LoggerNamedBy(*this));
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
        SameLoggerThroughoutOK(before, GetSerialNumber(), false);
}

bool TKV6LoggerInterface::FamilyConfirmedOK()
{
    const bool packetFamily = loggerClass_ == KV6LoggerClass::Orvo || loggerClass_ == KV6LoggerClass::Pavo;
    if (!familyUnconfirmed_ || !packetFamily)
        return true;
    familyUnconfirmed_ = false;
    return PacketFamilyAnswers(loggerClass_);
}

// A kernel read changes nothing, whichever logger answered: the logger identified was left as it is.
// A trip read of two loggers is not kept.
bool TKV6LoggerInterface::SameLoggerThroughoutOK(std::uint32_t first, std::uint32_t during,
                                                 bool tripRead)
{
    ReadIdentity();
    if (lastResultCode_ != KV6Result::OK)
        return false;
    const std::uint32_t last = GetSerialNumber();
    if (during == first && last == first)
        return true;
    TellReadMetAnother(first, during != first ? during : last, tripRead);
    return false;
}

void TKV6LoggerInterface::TellReadMetAnother(std::uint32_t first, std::uint32_t other, bool tripRead)
{
    lastAccount_ = {};
    lastAccount_.logger = {.serialNumber = first, .loggerClass = loggerClass_, .tripKnown = false};
    lastAccount_.reason = ResultText(kNotTheLoggerRead);
    MetAnotherLogger(tripRead ? TOtherLoggerMet::DuringRead : TOtherLoggerMet::Before, other);
    TellAccount(kNotTheLoggerRead, TActionOutcome::NotDone);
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

// The engines tie their blocks to `tie` while it is held.
TKV6LoggerInterface::TEngineTieHeld::TEngineTieHeld(TKV6LoggerInterface& facade, TBlockTie& tie) : facade_(facade)
{
    Set(&tie);
}

TKV6LoggerInterface::TEngineTieHeld::~TEngineTieHeld()
{
    Set(nullptr);
}

void TKV6LoggerInterface::TEngineTieHeld::Set(TBlockTie* tie)
{
    facade_.Tell(TEngineOverloads{[&](TKV6Jov1Jov3LoggerInterface& e) { e.SetBlockTie(tie); },
                                  [&](TKV6OrvoLoggerInterface& e) { e.Engine().SetBlockTie(tie); },
                                  [&](TKV6PavoLoggerInterface& e) { e.Engine().SetBlockTie(tie); },
                                  [](auto&) {}});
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
    // The logger's serial number between the two reads of each block (the kernel read before ended
    // with it) and once after the last: another logger in the reader for any exchange of that read
    // ends it, and one in it for a block's exchanges alone gave bytes the other read does not repeat.
    const std::uint32_t serialNumber = GetSerialNumber();
    std::uint32_t changedTo = 0;
    TKV6InterfaceResult checkFailure = KV6Result::OK;
    QString checkFailureText;
    int checkedAt = 0;
    const TLoggerReadProgressProc watched = [&](void* arg, int phase, int done, int total, bool& abort) {
        if (progress)
            progress(arg, phase, done, total, abort);
        // The tie reads it between the two reads of every block (phase 1); here the end, once. Not
        // after a failed block: the identity read would clear the engine's failure of the read.
        if (abort || phase == 1 || done == checkedAt || EngineFailed())
            return;
        checkedAt = done;
        if (!ReadSerialNumberDuringRead(checkFailure, checkFailureText))
            abort = true;
        else if (GetSerialNumber() != serialNumber)
            changedTo = GetSerialNumber();
        abort = abort || changedTo != 0;
    };
    // Each block is read again on the far side of the same question, until two reads agree.
    TBlockTie tie{.identityRead = [&] {
        if (!ReadSerialNumberDuringRead(checkFailure, checkFailureText))
            return false;
        if (GetSerialNumber() != serialNumber)
            changedTo = GetSerialNumber();
        return changedTo == 0;
    }};
    const TEngineTieHeld held(*this, tie);
    const TKV6LoggerMode modeRead = GetLoggerMode();
    Tell(TEngineOverloads{[&](TKV6OrvoLoggerInterface& e) {
                              e.ReadOrvoLoggedData(watched, argument, dumpFileName, count, flag);
                          },
                          [&](auto& e) { e.ReadLoggerSamples(watched, argument); }});
    TakeEngineResult();
    if (changedTo != 0) {
        TellReadMetAnother(serialNumber, changedTo, true);
    } else if (tie.untied) {
        TellReadMetAnother(serialNumber, serialNumber, true);  // itself, with a block of another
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
        return SameLoggerThroughoutOK(serialNumber, serialNumber, true);
    TellReadMetAnother(serialNumber, serialNumber, true);  // itself, with another trip
    return false;
}

bool TKV6LoggerInterface::EngineFailed()
{
    bool failed = false;
    Tell([&](auto& e) { failed = e.ResultCode() != KV6Result::OK; });
    return failed;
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

bool TKV6LoggerInterface::SubmitPassPhrase(const QString& phrase)
{
    bool accepted = false;
    Tell([&](auto& e) { accepted = e.SubmitPassPhrase(phrase); });
    // Why not: the logger's refusal, or an answer the line lost.
    if (!accepted)
        TakeEngineResult();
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
    Tell([&](auto& e) { read = read || PassPhraseRefusal(e.ResultCode()); });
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
