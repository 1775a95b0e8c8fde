/*
 * Sets up one port and one clock for three logger engines, then finds which engine the attached
 * logger answers to and sends later calls there. The usual path is to open the port, optionally
 * ask with FastDetect whether anything answers, then identify: the families are probed in turn
 * until one is found, and that sets loggerClass_, by which Ask and Tell pick the engine. The
 * longer identifications build on the shorter ones and stop at the first result that is not OK.
 * ReawakenLogger is the short way back to a logger whose family is already known. Steps hand on
 * their outcome in lastResultCode_, so it must be looked at before the next operation replaces it.
 */
#include "loggercomms/facade/KV6LoggerInterface.h"

#include "foundation/GivenHooks.h"
#include "foundation/HiResTimers.h"
#include "foundation/KV6DelayRoutines.h"
#include "foundation/ODShell.h"
#include "foundation/Rounding.h"
#include "foundation/TimezoneUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/WindowsUtilities.h"
#include "loggermodel/KV6LoggerDeclarations.h"

#include <algorithm>

namespace kvw {

namespace {

constexpr std::uint8_t kWakeNull = 0x00;
constexpr std::uint8_t kWakeReturn = 0x0D;

// A function's static is built at first use and shared by every interface object, so the intervals
// of all of them add up in one timer.
THiResTimer& FlushTimer()
{
    static THiResTimer timer(QStringLiteral("LIU Flush"));
    return timer;
}

THiResTimer& FastDetectTimer()
{
    static THiResTimer timer(QStringLiteral("LIU Fast Detect"));
    return timer;
}

// A range test: it holds only while the four families have adjoining values and the two "no
// family" values lie outside them.
bool IsClassFound(TKV6LoggerClass c)
{
    return c >= KV6LoggerClass::Jov1Jov3 && c <= KV6LoggerClass::Orvo;
}

// Codes that describe no failure and so never replace the last real error.
bool IsRealError(TKV6InterfaceResult code)
{
    return code != KV6Result::OK && code != KV6Result::UnknownError && code != KV6Result::ConversionCompleted;
}

// The family found last is tried first, and once more at the end when all else failed.
std::array<TKV6LoggerClass, 5> IdentificationOrder(TKV6LoggerClass preferred)
{
    // Four families in five places: TryLoggerClass does nothing once a family is found, so the
    // fifth place sends a probe only after four failures. With Pavo preferred the order is 3, 4,
    // 2, 1 and then 3 again. The default serves the Orvo and also the case of no family found yet.
    switch (preferred) {
    case KV6LoggerClass::Jov1Jov3:
        return {1, 4, 3, 2, 1};
    case KV6LoggerClass::Jov3a:
        return {2, 4, 3, 1, 2};
    case KV6LoggerClass::Pavo:
        return {3, 4, 2, 1, 3};
    default:
        return {4, 3, 2, 1, 4};
    }
}

} // namespace

TLoggerInterfaceServices DefaultLoggerInterfaceServices()
{
    // lineMs and lineClock are left empty here, which means the line's own steady clock.
    TLoggerInterfaceServices s;
    s.nowUTC = [] { return NowUTC(); };
    s.clockSet = [] { return SystemClockSetSinceFirstAsked(); };
    s.localNow = [] { return LocalNow(); };
    s.utcOffsetDays = [] { return CurrentUTCOffsetDays(); };
    s.utcOffsetDaysAt = [](TDateTime utc) { return UTCOffsetDaysAt(utc); };
    s.timezoneName = [] { return CurrentTimezoneName(); };
    s.timezoneIndex = [] { return GuessTimezoneIndex(); };
    s.userName = [] { return GetLoggedOnUserName(); };
    s.computerName = [] { return GetLocalComputerName(); };
    s.workgroup = [] { return GetUserDomainName(); };
    s.organization = [] { return GetRegisteredOrganization(); };
    return s;
}

void TKV6LoggerInterface::SetServices(const TLoggerInterfaceServices& services)
{
    // Merged first, because the lines below mix the two: `services` tells what was given now,
    // `services_` holds what applies after the merge.
    TakeEachGiven(services_, services);
    // A clock given is set only as far as its giver says.
    if (services.nowUTC && !services.clockSet)
        services_.clockSet = {};
    // The engines were given this same clock object in the constructor, so setting it once here
    // reaches them too.
    clock_->Set(services_.nowUTC);
    if (services.lineClock)
        port_->SetLineClock(services.lineClock);
    // A new line clock alone also goes through here: services_.lineMs may then be empty, which
    // tells the Jov engine to time the quiet line by the line clock.
    if (services.lineMs || services.lineClock)
        jov_->SetLineClock(services_.lineMs);
}

TKV6LoggerInterface::TKV6LoggerInterface(TLoggerInterfaceServices services, TJovLinkServices jovServices)
    : services_(std::move(services)), formatSettings_(QLocale::c())
{
    jov_ = std::make_unique<TKV6Jov1Jov3LoggerInterface>(std::move(jovServices));
    pavo_ = std::make_unique<TKV6PavoLoggerInterface>();
    orvo_ = std::make_unique<TKV6OrvoLoggerInterface>();
    // One clock for the facade and every engine: a test that holds time still sets it once.
    clock_->Set(services_.nowUTC);
    jov_->ShareClock(clock_);
    pavo_->Engine().ShareClock(clock_);
    orvo_->Engine().ShareClock(clock_);
    // The facade owns the port and the engines get its bare address. As the port is destroyed
    // before the engines, an engine's destructor must not use it.
    port_ = std::make_unique<TKV6LoggerInterfaceCOMPort>();
    jov_->SetPort(port_.get());
    pavo_->SetPort(port_.get());
    orvo_->SetPort(port_.get());
}

TKV6LoggerInterface::~TKV6LoggerInterface() = default;

void TKV6LoggerInterface::KeepActivationsIn(const QString& jovFile, const QString& orvoFile, const QString& pavoFile)
{
    jov_->KeepActivationsIn(jovFile);
    orvo_->Engine().KeepActivationsIn(orvoFile);
    pavo_->Engine().KeepActivationsIn(pavoFile);
}

void TKV6LoggerInterface::SetSettleDelay(const std::function<void(std::uint32_t)>& delay)
{
    jov_->SetSettleDelay(delay);
    orvo_->Engine().SetSettleDelay(delay);
    // The Pavo engine takes a 16-bit wait, hence the wrapper. An empty `delay` must not be
    // wrapped: the lambda would count as a given function, and calling it would throw instead of
    // restoring the engine's own waits.
    if (delay)
        pavo_->Engine().SetSettleDelay([delay](std::uint16_t ms) { delay(ms); });
    else
        pavo_->Engine().SetSettleDelay({});
}

// What Ask falls back on without a family, so that getters can be called before a logger is
// identified. Static because a reference to it is returned.
const TKV6LoggerInterfaceDefaults& TKV6LoggerInterface::NoClass()
{
    static const TKV6LoggerInterfaceDefaults defaults;
    return defaults;
}

// ---- results ---------------------------------------------------------------------------------

QString TKV6LoggerInterface::GetResultCodeText() const
{
    return ResultText(lastResultCode_);
}

// Empty until a first real error: lastErrorCode_ starts as "Unknown error", which does not count
// as one.
QString TKV6LoggerInterface::GetLastErrorCodeText() const
{
    return IsRealError(lastErrorCode_) ? ResultText(lastErrorCode_) : QString();
}

void TKV6LoggerInterface::SetLoggerError(const QString&, TKV6InterfaceResult code, const QString& text)
{
    lastResultCode_ = code;
    lastResultText_ = text;
    // A later success leaves the error pair alone: after 158 and then 0, LastResultCode() is 0
    // while LastErrorCode() is still 158 with its text.
    if (IsRealError(code)) {
        lastErrorCode_ = code;
        lastErrorText_ = text;
    }
}

// Moves the engine's outcome to the facade and clears it there, so that it is not taken again for
// the next operation. Without a family Tell calls nothing, and an operation started by Operate
// keeps its "Unknown error".
void TKV6LoggerInterface::TakeEngineResult()
{
    const auto take = [this](auto& engine) {
        SetLoggerError({}, engine.ResultCode(), engine.ResultText());
        engine.ResetResult();
    };
    Tell(take);
}

void TKV6LoggerInterface::CheckWriteVerified(const QString& context, bool verified, const QString& what)
{
    // A write that already failed keeps its own code, which says more than a failed comparison
    // would.
    if (lastResultCode_ == KV6Result::OK && !verified)
        SetLoggerError(context, 158,
                       QStringLiteral("Could not verify \"%1\" after writing to logger").arg(what));
}

void TKV6LoggerInterface::SetDebugOptions(const TLoggerInterfaceDebugOptions& options)
{
    debugOptions_ = options;
    jov_->SetDebugOptions(options);
    pavo_->SetDebugOptions(options);
    orvo_->SetDebugOptions(options);
    port_->SetDebugOptions(options);
}

void TKV6LoggerInterface::LogLine(const QString& text) const
{
    // FastDetect's trace lines pass through here as well, so they need this switch in addition to
    // Trace. The width of -2 pads the port number on the right: port 3 is written "COM3 ".
    if (debugOptions_.Switches[SerialDebug::OpenClose] != 0)
        ODSLogText(QStringLiteral("LI  (COM%1): %2").arg(GetCOMPort(), -2).arg(text));
}

void TKV6LoggerInterface::SetLoggerClass(TKV6LoggerClass value)
{
    loggerClass_ = value;
    // The preferred family outlives a failed identification, because a value that names no family
    // leaves it alone. The next identification starts with it, and ReawakenLogger tries it first.
    if (value != KV6LoggerClass::NoLogger && value != KV6LoggerClass::NotIdentified)
        preferredLoggerClass_ = value;
}

QString TKV6LoggerInterface::GetChannelCaption(int kind) const
{
    const std::uint8_t configuration = GetSensorConfiguration();
    const QString unknown = QStringLiteral("??");
    switch (kind) {
    case 1:
        if (configuration == 0 || configuration == 1)
            return QStringLiteral("Temperature");
        if (configuration == 2)
            return QStringLiteral("Temperature (Ch.1 - %1)").arg(SensorLocationName(GetSensorLocation(1)));
        return unknown;
    case 2:
        return configuration == 1 ? QStringLiteral("Humidity") : unknown;
    case 3:
        if (configuration == 2)
            return QStringLiteral("Temperature (Ch.2 - %1)").arg(SensorLocationName(GetSensorLocation(3)));
        return unknown;
    default:
        return unknown;
    }
}

const TCommandStatsArray* TKV6LoggerInterface::CommandStats() const
{
    // Goes by statsClass_, not loggerClass_: a class set from outside does not move the statistics
    // away from the engine last identified or woken. Both Jov families share one engine and so one
    // table.
    switch (statsClass_) {
    case KV6LoggerClass::Jov1Jov3:
    case KV6LoggerClass::Jov3a:
        return &jov_->CommandStats();
    case KV6LoggerClass::Pavo:
        return &pavo_->CommandStats();
    case KV6LoggerClass::Orvo:
        return &orvo_->CommandStats();
    default:
        return nullptr;
    }
}

void TKV6LoggerInterface::ClearCommandStats()
{
    switch (statsClass_) {
    case KV6LoggerClass::Jov1Jov3:
    case KV6LoggerClass::Jov3a:
        jov_->ResetCommandStats();
        break;
    case KV6LoggerClass::Pavo:
        pavo_->ResetCommandStats();
        break;
    case KV6LoggerClass::Orvo:
        orvo_->ResetCommandStats();
        break;
    default:
        break;
    }
}

void TKV6LoggerInterface::PointCommandStats()
{
    // Run after failures too. The 0 matches no family, so CommandStats() then gives a null
    // pointer.
    statsClass_ = IsClassFound(loggerClass_) ? loggerClass_ : 0;
}

// ---- port ------------------------------------------------------------------------------------

void TKV6LoggerInterface::TakeSerialResult()
{
    SetLoggerError({}, port_->LastOK ? KV6Result::OK : KV6Result::ErrorOpeningPort, {});
}

void TKV6LoggerInterface::OpenPort(std::uint16_t comNumber)
{
    SetResultUnknown();
    port_->OpenSerialInterfaceIfClosed(comNumber, kBaudIndex19200, delayAfterOpening_, false, true);
    TakeSerialResult();
}

// Leaves a result either way, so a caller checks it the same whether the port was open or not. A
// closed port is opened under the number it last had.
void TKV6LoggerInterface::OpenPortIfClosed()
{
    if (LoggerInterfaceIsOpen())
        SetLoggerResultOK();
    else
        OpenPort(GetCOMPort());
}

void TKV6LoggerInterface::CloseLoggerInterface(const QString& caller)
{
    const QString chain = QStringLiteral("%1/%2").arg(caller, QStringLiteral("CloseLoggerInterface"));
    // Bytes still waiting to go out would be lost with the port, so they get up to 250 ms to leave
    // first.
    port_->WaitForTXBufferEmpty(chain, kCloseTXTimeoutMs);
    port_->CloseSerialInterface(chain, CloseDelayBefore, CloseDelayAfter);
    // The logger may be exchanged while the port is closed, so what was noted for writing to this
    // one must not carry over.
    ForgetWriteState();
}

void TKV6LoggerInterface::CloseLoggerInterfaceIfOpen(const QString& caller)
{
    if (LoggerInterfaceIsOpen())
        CloseLoggerInterface(caller);
}

// ---- fast presence test ----------------------------------------------------------------------

bool TKV6LoggerInterface::WaitForAnyByte(std::uint32_t timeoutMs, std::uint8_t& value, double& seconds)
{
    // Two clocks are used: the performance counter measures the answer time that is reported, the
    // port's tick count decides the time-out. The unsigned difference below stays right when the
    // ticks wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const std::int64_t sent = ReadPerformanceCounter();
    const std::uint32_t start = port_->TickCountMs();
    for (;;) {
        // The clock before the look: a byte that came while this thread was held up is no time-out.
        const std::uint32_t elapsed = port_->TickCountMs() - start;
        if (port_->ByteWaiting())
            break;
        if (elapsed >= timeoutMs)
            return false;
        // elapsed is below timeoutMs here, so the subtraction cannot wrap, and the last wait ends
        // no later than the time-out.
        port_->WaitForCharacters(std::min(timeoutMs - elapsed, kReceiveWaitSliceMs));
    }
    value = port_->ReadByte();
    const std::int64_t read = ReadPerformanceCounter();
    FastDetectTimer().AddInterval(read, sent);
    seconds = CounterTicksToSeconds(read - sent);
    // A byte whose read failed counts as no answer, although `value` and `seconds` are already
    // set. After a time-out both are untouched.
    return port_->LastOK;
}

bool TKV6LoggerInterface::FastDetectAttempt(int attempt, std::uint32_t timeoutMs)
{
    const bool trace = debugOptions_.Switches[SerialDebug::Trace] != 0;
    {
        THiResTimerScope timing(FlushTimer());
        // A byte left from an earlier exchange would pass for an answer. There is no flush between
        // the two probes, so a late answer to the first still counts during the wait for the
        // second.
        port_->FlushIncomingBuffer(QStringLiteral("FastDetect"));
    }
    const std::array<std::pair<std::uint8_t, const char*>, 2> probes = {std::pair{kWakeNull, "First"},
                                                                        std::pair{kWakeReturn, "Second"}};
    for (const auto& [probe, which] : probes) {
        port_->SendByte(probe);
        std::uint8_t value = 0;
        double seconds = 0;
        // Any byte will do: its value is traced but not checked, since the question is whether a
        // logger is there, not which.
        if (WaitForAnyByte(timeoutMs, value, seconds)) {
            if (trace)
                LogLine(QStringLiteral("(FastDetect) Attempt %1: (Return char from null: %2h after %3s)")
                            .arg(attempt)
                            .arg(QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper())
                            .arg(formatSettings_.toString(seconds, 'f', 6)));
            SetLoggerResultOK();
            port_->LineClock().SleepMs(kFastDetectAnswerPauseMs);
            return true;
        }
        const QString text = QStringLiteral("(FastDetect) Attempt %1: %2 character timeout after %3 mS)")
                                 .arg(attempt)
                                 .arg(QLatin1String(which))
                                 .arg(timeoutMs);
        if (trace)
            LogLine(text);
        // An answer to a later probe replaces this result, but the silence stays on record as the
        // last error.
        SetLoggerResult(KV6Result::NoResponse, text);
    }
    return false;
}

bool TKV6LoggerInterface::FastDetect()
{
    const bool trace = debugOptions_.Switches[SerialDebug::Trace] != 0;
    // If three characters take 1.56 ms, this rounds to 2 and gives 152 ms for each probe. With two
    // probes in each of two attempts and one 100 ms pause between them, a silent line takes about
    // 708 ms.
    const auto timeoutMs = static_cast<std::uint32_t>(Round(port_->CharacterTimeMs(3))) + kFastDetectExtraMs;
    const std::uint32_t entry = port_->TickCountMs();
    if (trace)
        LogLine(QStringLiteral("(FastDetect) Entry"));
    for (int attempt = 1; attempt <= kFastDetectAttempts; ++attempt) {
        if (FastDetectAttempt(attempt, timeoutMs))
            return true;
        if (attempt < kFastDetectAttempts) {
            if (trace)
                LogLine(QStringLiteral("(FastDetect) Attempt %1 had no response after %2 mS.  Retrying ...")
                            .arg(attempt)
                            .arg(port_->TickCountMs() - entry));
            port_->LineClock().SleepMs(kFastDetectRetryPauseMs);
        }
    }
    if (trace)
        LogLine(QStringLiteral(
                    "(FastDetect) Max attempts (%1) reached.  Returning false, no response after %2 mS")
                    .arg(kFastDetectAttempts)
                    .arg(port_->TickCountMs() - entry));
    return false;
}

// ---- identification --------------------------------------------------------------------------

void TKV6LoggerInterface::TryLoggerClass(TKV6LoggerClass loggerClass)
{
    // Lets IdentifyLoggerClass run through its whole list without stopping: once a family is
    // found, the remaining calls send nothing.
    if (IsClassFound(loggerClass_))
        return;
    LogLine(QStringLiteral("(IdentifyLoggerClass) Trying %1").arg(LoggerClassName(loggerClass)));
    // The check runs while the arguments are evaluated, so the engine's code read inside belongs
    // to that check. It is stored directly rather than through SetLoggerError, so a family that
    // does not answer while the others are tried is not recorded as the last real error.
    const auto detect = [this](TKV6LoggerClass found, auto& engine) {
        SetLoggerClass(found);
        lastResultCode_ = engine.ResultCode();
        lastResultText_.clear();
        engine.ResetResult();
    };
    switch (loggerClass) {
    case KV6LoggerClass::Jov1Jov3:
        detect(jov_->CheckForJov1Jov3LoggerClassEx(), *jov_);
        break;
    case KV6LoggerClass::Jov3a:
        detect(jov_->CheckForJov3aLoggerClassEx(), *jov_);
        break;
    case KV6LoggerClass::Pavo:
        detect(pavo_->CheckForPavoLoggerClassEx(), *pavo_);
        break;
    case KV6LoggerClass::Orvo: {
        detect(orvo_->CheckForOrvoLoggerClassEx(), *orvo_);
        // "Wrong variant" comes from a whole status with a CRC that held: the logger's own.
        const TOrvoResponsePacket& status = orvo_->Engine().StatusResponse();
        // Looks at lastResultCode_ because the engine's own result was reset by `detect`. Once
        // true it stays true for this identification, even if the Orvo probe is repeated and fails
        // in another way.
        pavoHeard_ = pavoHeard_ || (lastResultCode_ == OrvoResult::WrongVariant && status.Data[0] == kPavoMajor &&
                                    status.Data[1] == kPavoVariant);
        break;
    }
    default:
        break;
    }
}

void TKV6LoggerInterface::IdentifyLoggerClass()
{
    const std::uint32_t start = port_->TickCountMs();
    SetResultUnknown();
    // Set directly and needed before the loop: a family left from last time would make
    // TryLoggerClass skip every probe.
    loggerClass_ = KV6LoggerClass::NotIdentified;
    ForgetWriteState(); // another logger may be on the line now
    pavoHeard_ = false;
    // The order is fixed before the first probe, so a family found on the way changes the
    // preference for the next identification, not this one.
    for (const TKV6LoggerClass c : IdentificationOrder(preferredLoggerClass_))
        TryLoggerClass(c);
    // A logger that gave the Orvo's probe a Pavo's status is a Pavo, whatever its own probe met (an
    // answer held past the time-out, say): asked once more, it is not called another variant.
    if (pavoHeard_)
        TryLoggerClass(KV6LoggerClass::Pavo);
    // A family known by its wake-up alone is still open to doubt. The identification that reads
    // the serial number settles it with FamilyConfirmedOK.
    familyUnconfirmed_ = true;
    PointCommandStats();
    lastIdentifyMilliseconds_ = port_->TickCountMs() - start;
    LogLine(QStringLiteral("(IdentifyLoggerClass) %1 after %2 mS")
                .arg(LoggerClassName(loggerClass_))
                .arg(lastIdentifyMilliseconds_));
}

void TKV6LoggerInterface::IDLoggerClassType()
{
    IdentifyLoggerClass();
    // Both are tested because an OK code alone does not prove that a family was found.
    if (lastResultCode_ == KV6Result::OK && IsClassFound(loggerClass_))
        ReadLoggerType();
    const bool jov = loggerClass_ == KV6LoggerClass::Jov1Jov3 || loggerClass_ == KV6LoggerClass::Jov3a;
    if (lastResultCode_ == KV6Result::OK && jov) {
        ReadLoggerVariant();
        if (lastResultCode_ == KV6Result::OK)
            ReadLoggerGrade();
    }
}

void TKV6LoggerInterface::IDLoggerClassTypeVersion()
{
    IDLoggerClassType();
    if (lastResultCode_ != KV6Result::OK || !IsClassFound(loggerClass_))
        return;
    ReadFirmwareVersion();
    // Called for its side effect: it stores the version just read for CurrentFirmwareVersion().
    if (lastResultCode_ == KV6Result::OK)
        GetFirmwareVersion();
}

void TKV6LoggerInterface::IDLoggerClassTypeVersionSerialNumber()
{
    // The second after another family's logger answered the reads of the first.
    constexpr int kIdentificationsAtMost = 2;
    // No loop condition, as each way out is a return. If a Pavo is exchanged for an Orvo after the
    // wake-up, the first round's reads are not confirmed and the second round identifies the Orvo.
    // If the second is not confirmed either, the result is an invalid response.
    for (int identification = 1;; ++identification) {
        IDLoggerClassTypeVersion();
        if (lastResultCode_ != KV6Result::OK || !IsClassFound(loggerClass_))
            return;
        ReadSerialNumber();
        // A failed read returns with its own result. The family is asked about only after the
        // serial number was read.
        if (lastResultCode_ != KV6Result::OK || FamilyConfirmedOK())
            return;
        if (identification == kIdentificationsAtMost) {
            SetLoggerError(QStringLiteral("IDLoggerClassTypeVersionSerialNumber"), KV6Result::InvalidResponse,
                           QStringLiteral("Loggers of two families answered the identification"));
            return;
        }
        LogLine(QStringLiteral(
            "(IDLoggerClassTypeVersionSerialNumber) Another family answers: identifying again"));
    }
}

void TKV6LoggerInterface::IDLoggerClassTypeVersionSerialNumberLocked()
{
    IDLoggerClassTypeVersionSerialNumber();
    if (lastResultCode_ == KV6Result::OK && IsClassFound(loggerClass_))
        ReadFactoryFlags();
}

// Wakes the preferred family without going through the others. With no preferred family nothing is
// sent: the result is then that of the port and the class stays not identified, so callers must
// look at both.
void TKV6LoggerInterface::ReawakenLogger()
{
    SetResultUnknown();
    loggerClass_ = KV6LoggerClass::NotIdentified;
    OpenPortIfClosed();
    const auto wake = [this](TKV6LoggerClass found, auto& engine) {
        SetLoggerClass(found);
        lastResultCode_ = engine.ResultCode();
        engine.ResetResult();
    };
    switch (preferredLoggerClass_) {
    case KV6LoggerClass::Orvo:
        wake(orvo_->CheckForOrvoLoggerClass(), *orvo_);
        break;
    case KV6LoggerClass::Pavo:
        wake(pavo_->CheckForPavoLoggerClass(), *pavo_);
        break;
    case KV6LoggerClass::Jov3a:
        wake(jov_->CheckForJov3aLoggerClass(), *jov_);
        break;
    case KV6LoggerClass::Jov1Jov3:
        wake(jov_->CheckForJov1Jov3LoggerClass(), *jov_);
        break;
    default:
        break;
    }
    // The Orvo and the Pavo hear each other's wake-up and answer it with their own status: a whole
    // answer refused as not of this family may be the other's logger, now in the reader.
    const bool packetFamily =
        preferredLoggerClass_ == KV6LoggerClass::Orvo || preferredLoggerClass_ == KV6LoggerClass::Pavo;
    // Silence is left out because a sibling in the reader would have answered something.
    if (packetFamily && lastResultCode_ != KV6Result::OK && lastResultCode_ != KV6Result::NoResponse) {
        const TKV6LoggerClass sibling =
            preferredLoggerClass_ == KV6LoggerClass::Orvo ? KV6LoggerClass::Pavo : KV6LoggerClass::Orvo;
        // Kept because asking the sibling may overwrite the result. If the sibling does not answer
        // either, the caller gets the first refusal back.
        const TKV6InterfaceResult refused = lastResultCode_;
        if (PacketFamilyAnswers(sibling)) {
            LogLine(QStringLiteral("(ReawakenLogger) %1 answers").arg(LoggerClassName(sibling)));
            // Also makes the sibling the preferred family, so the next wake-up starts with it.
            SetLoggerClass(sibling);
            lastResultCode_ = KV6Result::OK;
        } else {
            lastResultCode_ = refused;
        }
    }
    familyUnconfirmed_ = true;
    PointCommandStats();
}

// ---- version and description -----------------------------------------------------------------

TVersionNumber TKV6LoggerInterface::GetFirmwareVersion()
{
    // Without a family this is the program's own version, so a caller that wants the logger's must
    // identify it first.
    currentFirmwareVersion_ = IsClassFound(loggerClass_)
                                  ? Ask<TVersionNumber>([](const auto& e) { return e.GetFirmwareVersion(); })
                                  : GetProgramVersion();
    return currentFirmwareVersion_;
}

void TKV6LoggerInterface::ReadFirmwareVersion()
{
    // The Jov engine names this operation differently. For that engine the lambda with the exact
    // type is chosen over the generic one, which serves the Pavo and the Orvo.
    Operate(TEngineOverloads{[](TKV6Jov1Jov3LoggerInterface& e) { e.ReadJov1Jov3FirmwareVersion(); },
                             [](auto& e) { e.ReadFirmwareVersion(); }});
}

QString TKV6LoggerInterface::GetFirmwareVersionText()
{
    const TVersionNumber v = GetFirmwareVersion();
    return QStringLiteral("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.release).arg(v.build);
}

std::uint16_t TKV6LoggerInterface::GetFirmwareBuildNumber() const
{
    // Derived from the date of build, not from the fourth part of GetFirmwareVersion().
    return DateTimeToQuarterHours2010(GetUTCDateOfBuild());
}

QString TKV6LoggerInterface::GetMetaData() const
{
    return Ask<QString>([](const auto& e) { return e.GetMetaData(); });
}

QString TKV6LoggerInterface::GetLoggerDescription() const
{
    // Ask passes the engines as const, so the Jov lambda must take a const reference: without it
    // the generic lambda would be chosen for the Jov as well.
    return Ask<QString>(
        TEngineOverloads{[](const TKV6Jov1Jov3LoggerInterface& e) { return e.GetLoggerTypeDescription(); },
                         [](const auto& e) { return e.GetLoggerDescription(); }});
}

} // namespace kvw
