// Facade operations that talk to the logger: the state checks the facade makes itself, and the
// transition checks after start, stop and re-use (a command the logger acknowledged but did not
// carry out is still a failure).

#include "foundation/HiResTimers.h"
#include "loggercomms/facade/KV6LoggerInterface.h"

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

} // namespace

void TKV6LoggerInterface::ReadKernelInformation()
{
    THiResTimerScope timing(ReadKernelTimer());
    Operate(TEngineOverloads{[](TKV6OrvoLoggerInterface& e) { e.ReadOrvoKernelInformation(); },
                             [](auto& e) { e.ReadKernelInformation(); }});
    NoteParametersRead();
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
    Tell(TEngineOverloads{[&](TKV6OrvoLoggerInterface& e) {
                              e.ReadOrvoLoggedData(progress, argument, dumpFileName, count, flag);
                          },
                          [&](auto& e) { e.ReadLoggerSamples(progress, argument); }});
    TakeEngineResult();
}

void TKV6LoggerInterface::ReadLoggerSamplesNoDump(const TLoggerReadProgressProc& progress, void* argument)
{
    int count = 0;
    ReadLoggerSamples(progress, argument, QString(), count, 0);
}

void TKV6LoggerInterface::StartLogger()
{
    SetResultUnknown();
    const TKV6InterfaceResult refused = Refusal({{KV6LoggerMode::StartDelay, kStartRefusedStartDelay},
                                                 {KV6LoggerMode::Logging, kStartRefusedLogging},
                                                 {KV6LoggerMode::Stopped, kStartRefusedStopped}},
                                                GetLoggerMode());
    if (refused != KV6Result::OK) {
        SetLoggerErrorCode(QStringLiteral("StartLogger"), refused);
        return;
    }
    Tell(TEngineOverloads{[this](TKV6OrvoLoggerInterface& e) {
                              e.StartLogger(services_.timezoneIndex(), services_.nowUTC(), services_.utcOffsetDaysAt);
                          },
                          [](auto& e) { e.StartLogger(); }});
    TakeEngineResult();
    if (lastResultCode_ != KV6Result::OK)
        return;
    ReadLoggerMode();
    if (lastResultCode_ != KV6Result::OK)
        return;
    const TKV6LoggerMode mode = GetLoggerMode();
    if (mode == KV6LoggerMode::StartDelay || mode == KV6LoggerMode::Logging)
        ReadStartDelayRemaining();
    else
        SetLoggerErrorCode(QStringLiteral("StartLogger"), kFailedToStart);
}

void TKV6LoggerInterface::StopLogger()
{
    SetResultUnknown();
    const TKV6InterfaceResult refused = Refusal({{KV6LoggerMode::StartDelay, kStopRefusedStartDelay},
                                                 {KV6LoggerMode::Stopped, kStopRefusedStopped},
                                                 {KV6LoggerMode::Ready, kStopRefusedReady}},
                                                GetLoggerMode());
    if (refused != KV6Result::OK) {
        SetLoggerErrorCode(QStringLiteral("StopLogger"), refused);
        return;
    }
    Operate([](auto& e) { e.StopLogger(); });
    if (lastResultCode_ != KV6Result::OK)
        return;
    ReadLoggerMode();
    if (lastResultCode_ == KV6Result::OK && GetLoggerMode() != KV6LoggerMode::Stopped)
        SetLoggerErrorCode(QStringLiteral("StopLogger"), kFailedToStop);
}

void TKV6LoggerInterface::ReuseLogger()
{
    SetResultUnknown();
    const TKV6InterfaceResult refused = Refusal(
        {{KV6LoggerMode::Ready, kReuseRefusedReady}, {KV6LoggerMode::StartDelay, kReuseRefusedStartDelay}},
        GetLoggerMode());
    if (refused != KV6Result::OK) {
        SetLoggerErrorCode(QStringLiteral("ReuseLogger"), refused);
        return;
    }
    const bool atDate = GetStartOnDateTimeAvailable() && GetStartOnDateTimeEnable();
    Operate([](auto& e) { e.ReuseLogger(); });
    if (lastResultCode_ != KV6Result::OK)
        return;
    ReadLoggerMode();
    if (lastResultCode_ != KV6Result::OK)
        return;
    if (GetLoggerMode() != KV6LoggerMode::Ready)
        SetLoggerErrorCode(QStringLiteral("ReuseLogger"), kFailedToReuse);
    else if (atDate)
        ForgetTheSpentStartDate();
}

// A logger set to start at a date keeps that switch over a re-use, and an Orvo keeps the span from
// its programming to that date where its start delay goes: its next start, by the program or by its
// button, would carry the last trip's date into the next one. The switch goes off with the trip;
// a Jov's re-use has put its programmed delay back, an Orvo, whose delay was spent on the span,
// takes the "Defaults" set's.
void TKV6LoggerInterface::ForgetTheSpentStartDate()
{
    const bool orvo = loggerClass_ == KV6LoggerClass::Orvo;
    const TDateTime delay = orvo ? DefaultsNamedParameterSet().StartDelay : GetStartDelay();
    if (!SetStartOnDateTimeParameters(false, 0.0, delay))
        return;
    InitialiseMemoryWriteInterface();
    if (orvo && lastResultCode_ == KV6Result::OK)
        WriteStartDelay();
    if (lastResultCode_ == KV6Result::OK)
        WriteControlFlags();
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
