// Programming a logger: the write steps on the pending values, the whole write in its fixed order,
// and the undo of a write cut short part way.

#include "foundation/TimingUtilities.h"
#include "loggercomms/KV6PassPhraseRoutines.h"
#include "loggercomms/facade/KV6LoggerIdentityCheck.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/KV6SerialNumbers.h"

namespace kvw {

namespace {

constexpr TKV6InterfaceResult kInvalidPassphraseFormat = 72;
constexpr TKV6InterfaceResult kStartNotInFuture = 151;
constexpr TDateTime kStartTimeLead = 20.0 / 86400.0;
constexpr TDateTime kWriteInitWaiver = 2.0 / 86400.0;
constexpr int kJovParameterBytes =
    TKV6Jov1Jov3LoggerInterface::kFirstSampleBlock * TKV6Jov1Jov3LoggerInterface::kSampleBlockSize;

bool IsJov(TKV6LoggerClass c)
{
    return c == KV6LoggerClass::Jov1Jov3 || c == KV6LoggerClass::Jov3a;
}

template <class Span> std::vector<std::uint8_t> Bytes(Span span)
{
    return {span.begin(), span.end()};
}

template <class Span> void PutBytes(const std::vector<std::uint8_t>& from, Span to)
{
    std::copy_n(from.begin(), std::min(from.size(), std::size_t(to.size())), to.begin());
}

} // namespace

// ---- single steps ------------------------------------------------------------------------------

void TKV6LoggerInterface::LogWriting(const QString& name, bool trailingBlank) const
{
    LogLine(QStringLiteral("Writing parameter: %1%2").arg(name, trailingBlank ? QStringLiteral(" ") : QString()));
}

void TKV6LoggerInterface::WriteLoggingMode()
{
    LogWriting(QStringLiteral("LoggingMode"));
    Operate([](auto& e) { e.WriteLoggingMode(); });
}

void TKV6LoggerInterface::WriteUserData()
{
    LogWriting(QStringLiteral("UserData"));
    Operate([](auto& e) { e.WriteUserData(); });
}

void TKV6LoggerInterface::WriteSamplePeriod()
{
    LogWriting(QStringLiteral("SamplePeriod"));
    Operate([](auto& e) { e.WriteSamplePeriod(); });
}

void TKV6LoggerInterface::WriteStartDelay()
{
    LogWriting(QStringLiteral("StartDelay"));
    Operate([](auto& e) { e.WriteStartDelay(); });
}

bool TKV6LoggerInterface::StartTimeTooSoon() const
{
    return GetStartOnDateTimeEnable() && StartTimeTooSoon(GetStartOnUTCDateTime());
}

bool TKV6LoggerInterface::StartTimeTooSoon(TDateTime startUTC) const
{
    return clock_->NowUTC() + kStartTimeLead > startUTC;
}

void TKV6LoggerInterface::WriteStartDelayOrStartTime()
{
    if (StartTimeTooSoon()) {
        SetLoggerErrorCode(QStringLiteral("WriteStartDelayOrStartTime"), kStartNotInFuture);
        return;
    }
    WriteStartDelayOrStartTimeAsSet();
}

void TKV6LoggerInterface::WriteStartDelayOrStartTimeAsSet()
{
    LogWriting(QStringLiteral("StartDelay/SATAD"));
    Operate([](auto& e) { e.WriteStartDelayOrStartTime(); });
}

void TKV6LoggerInterface::WriteControlFlags()
{
    LogWriting(QStringLiteral("ControlFlags"));
    Operate([](auto& e) { e.WriteControlFlags(); });
}

void TKV6LoggerInterface::WriteMinimumTemperature()
{
    LogWriting(QStringLiteral("YoltMinimumTemperature"));
    Operate([](auto& e) { e.WriteMinimumTemperature(); });
}

void TKV6LoggerInterface::WriteResolution()
{
    LogWriting(QStringLiteral("YoltResolution"));
    Operate([](auto& e) { e.WriteResolution(); });
}

void TKV6LoggerInterface::WriteChannelParameters()
{
    LogWriting(QStringLiteral("Channel parameters"), false);
    Operate([](auto& e) { e.WriteChannelParameters(); });
}

void TKV6LoggerInterface::WriteFactoryResetNeeded()
{
    LogWriting(QStringLiteral("FactoryResetNeeded"));
    Operate([](auto& e) { e.WriteFactoryResetNeeded(); });
}

void TKV6LoggerInterface::ReadFactoryResetNeeded()
{
    Operate([](auto& e) { e.ReadFactoryResetNeeded(); });
}

bool TKV6LoggerInterface::WriteTargetAnswersOK(std::uint32_t serialNumber)
{
    TLoggerAccount account;
    account.action = TLoggerAction::Program;
    account.logger = {.serialNumber = serialNumber, .loggerClass = loggerClass_, .tripKnown = false};
    const bool same = SameSerialNumberOK(serialNumber, account);
    writeMetOther_ = account.other;
    return same;
}

bool TKV6LoggerInterface::SetSamplePeriodAndWrite(std::uint32_t serialNumber, TDateTime period)
{
    const bool accepted = SetSamplePeriod(period);
    if (accepted && WriteTargetAnswersOK(serialNumber))
        WriteSamplePeriod();
    return accepted;
}

bool TKV6LoggerInterface::SetStartDelayAndWrite(std::uint32_t serialNumber, TDateTime delay)
{
    const bool accepted = SetStartDelay(delay);
    if (accepted && WriteTargetAnswersOK(serialNumber))
        WriteStartDelay();
    return accepted;
}

void TKV6LoggerInterface::InitialiseMemoryWriteInterface()
{
    SetResultUnknown();
    const TDateTime now = services_.localNow();
    const TDateTime since = now - lastMemoryWriteInit_;
    // A clock set back since the last preparation never counts as "just prepared".
    if (lastMemoryWriteInit_ != 0 && since >= 0 && since <= kWriteInitWaiver) {
        LogLine(QStringLiteral("Initialising of memory write interface waived (%1 since last update)")
                    .arg(PreciseDurationText(since)));
        lastMemoryWriteInit_ = now;
        SetLoggerResultOK();
        return;
    }
    LogLine(QStringLiteral("Initialising memory write interface"));
    Tell([](auto& e) { e.InitialiseMemoryWriteInterface(); });
    TakeEngineResult();
    if (lastResultCode_ == KV6Result::OK)
        lastMemoryWriteInit_ = services_.localNow();
}

void TKV6LoggerInterface::UpdateFactoryResetNeeded(std::uint8_t value, bool verify)
{
    if (loggerClass_ == KV6LoggerClass::Pavo) {
        SetLoggerResultOK();
        return;
    }
    if (!IsJov(loggerClass_) && loggerClass_ != KV6LoggerClass::Orvo)
        return;
    SetFactoryResetNeeded(value);
    WriteFactoryResetNeeded();
    if (!verify || lastResultCode_ != KV6Result::OK)
        return;
    ReadFactoryResetNeeded();
    if (lastResultCode_ == KV6Result::OK)
        CheckWriteVerified(QStringLiteral("UpdateFactoryResetNeeded"), GetDesignatedUseMode() == value,
                           QStringLiteral("FRN flag"));
}

// ---- the whole write ---------------------------------------------------------------------------

// Another logger answered once part of the parameters was written: either logger may hold part.
void TKV6LoggerInterface::TellSwappedDuringWrite(std::uint32_t serialNumber,
                                                 const TLoggerIdentity& inItsPlace)
{
    lastWriteOutcome_ = TParameterWriteOutcome::Incomplete;
    SetLoggerError(
        QStringLiteral("WriteLoggerParameters"), kNotTheLoggerRead,
        QStringLiteral("The loggers were swapped during the write: logger %1 may hold part of the new "
                       "parameters, and %2 in its place part of them. Query both loggers and write "
                       "their parameters again.")
            .arg(LoggerSerialNumberText(serialNumber), LoggerNameText(inItsPlace)));
    LogLine(QStringLiteral("Parameters not written: %1").arg(lastResultText_));
}

// Runs write steps on logger `serialNumber` alone: its serial number is read before each step and
// after the last, as a logger put in the reader meanwhile would take whatever is written next. A
// step that failed, or another logger answering, ends them; once a step was written, another
// logger answering is told as a swap during the write.
bool TKV6LoggerInterface::StepsOnLoggerOK(std::uint32_t serialNumber,
                                          std::span<const std::function<void()>> steps)
{
    for (std::size_t i = 0; i <= steps.size(); ++i) {
        if (lastResultCode_ != KV6Result::OK)
            return false;
        if (!WriteTargetAnswersOK(serialNumber)) {
            if (i > 0 && lastResultCode_ == kNotTheLoggerRead)
                TellSwappedDuringWrite(serialNumber, writeMetOther_);
            return false;
        }
        if (i == steps.size())
            return true;
        steps[i]();
    }
    return true;
}

// A step that failed may have failed on another logger put in the reader (it refuses this one's
// key): true when that logger answers now, which is then told.
bool TKV6LoggerInterface::SwappedDuringWrite(std::uint32_t serialNumber)
{
    const TKV6InterfaceResult failure = lastResultCode_;
    const QString failureText = lastResultText_;
    if (WriteTargetAnswersOK(serialNumber) ||
        lastResultCode_ != kNotTheLoggerRead) {
        SetLoggerError(QStringLiteral("WriteLoggerParameters"), failure, failureText);
        return false;
    }
    TellSwappedDuringWrite(serialNumber, writeMetOther_);
    return true;
}

void TKV6LoggerInterface::WriteParameterSteps(std::uint32_t serialNumber, std::uint8_t factoryResetNeeded)
{
    const std::function<void()> steps[] = {
        [this] { WriteLoggingMode(); },
        [this] { WriteUserData(); },
        [this] { WriteSamplePeriod(); },
        [this] { WriteStartDelayOrStartTime(); },
        [this] { WriteControlFlags(); },
        [this] { WriteMinimumTemperature(); },
        [this] { WriteResolution(); },
        [this] { WriteChannelParameters(); },
        [this, factoryResetNeeded] { UpdateFactoryResetNeeded(factoryResetNeeded, true); },
    };
    StepsOnLoggerOK(serialNumber, steps);
}

void TKV6LoggerInterface::WriteLoggerParameters(std::uint32_t serialNumber, std::uint8_t factoryResetNeeded,
                                                const QString& currentPassPhrase, const QString& newPassPhrase)
{
    const QString context = QStringLiteral("WriteLoggerParameters");
    lastWriteOutcome_ = TParameterWriteOutcome::NotWritten;
    SetLoggerResultOK();
    if (!PassPhraseIsValid(newPassPhrase)) {
        SetLoggerErrorCode(context, kInvalidPassphraseFormat);
        return;
    }
    // Checked again before the start is written; checking first means a start time already too
    // close never leaves the logger with half of the new parameters.
    if (StartTimeTooSoon()) {
        SetLoggerErrorCode(context, kStartNotInFuture);
        return;
    }
    if (!WriteTargetAnswersOK(serialNumber))
        return;
    // A Jov's writes have no answer: each one asks first which logger is in the reader, so that
    // neither the set nor the parameters put back after a failure reach another logger.
    struct TJovWriteGuard {
        TKV6Jov1Jov3LoggerInterface* jov;
        ~TJovWriteGuard()
        {
            if (jov)
                jov->GuardWritesFor(0);
        }
    } guard{IsJov(loggerClass_) ? jov_.get() : nullptr};
    if (guard.jov)
        guard.jov->GuardWritesFor(serialNumber);
    InitialiseMemoryWriteInterface();
    if (lastResultCode_ != KV6Result::OK)
        return;
    WriteParameterSteps(serialNumber, factoryResetNeeded);
    // A Jov's guard stopped a write within a step once others had reached the logger: a swap during
    // the write as well (the guard keeps the image's own serial number).
    if (lastResultCode_ == kNotTheLoggerRead && guard.jov && guard.jov->GuardMetLogger() != 0 &&
        guard.jov->GuardedWrites() > 0 && lastWriteOutcome_ != TParameterWriteOutcome::Incomplete)
        TellSwappedDuringWrite(
            serialNumber,
            {.serialNumber = guard.jov->GuardMetLogger(), .loggerClass = loggerClass_, .tripKnown = false});
    // Nothing is written back to another logger.
    if (lastResultCode_ == kNotTheLoggerRead ||
        (lastResultCode_ != KV6Result::OK && SwappedDuringWrite(serialNumber)))
        return;
    if (lastResultCode_ != KV6Result::OK) {
        RestoreParameters(serialNumber, lastResultCode_, lastResultText_);
        return;
    }
    lastWriteOutcome_ = TParameterWriteOutcome::Written;
    loggerParameters_ = TakeParameterImage();

    if (!PassPhraseIsBlank(newPassPhrase)) {
        if (PassPhraseIsZero(newPassPhrase))
            ClearPassPhrase(currentPassPhrase);
        else
            ChangePassPhrase(currentPassPhrase, newPassPhrase);
    }
    // An Orvo logger given a start time is started now and waits for that time by itself.
    if (lastResultCode_ == KV6Result::OK && loggerClass_ == KV6LoggerClass::Orvo && GetStartOnDateTimeEnable())
        StartLogger(serialNumber);
}

// ---- undoing a write cut short -----------------------------------------------------------------

TLoggerParameterImage TKV6LoggerInterface::TakeParameterImage() const
{
    TLoggerParameterImage image;
    image.loggerClass = loggerClass_;
    if (IsJov(loggerClass_)) {
        image.first = Bytes(jov_->Internal());
        image.second = Bytes(jov_->External().first(kJovParameterBytes));
    } else if (loggerClass_ == KV6LoggerClass::Orvo) {
        image.first = Bytes(orvo_->Engine().Config());
    } else if (loggerClass_ == KV6LoggerClass::Pavo) {
        image.first = Bytes(pavo_->Engine().Parameters());
    }
    return image;
}

void TKV6LoggerInterface::PutParameterImage(const TLoggerParameterImage& image)
{
    if (IsJov(loggerClass_)) {
        PutBytes(image.first, jov_->Internal());
        PutBytes(image.second, jov_->External().first(kJovParameterBytes));
    } else if (loggerClass_ == KV6LoggerClass::Orvo) {
        PutBytes(image.first, orvo_->Engine().Config());
    } else if (loggerClass_ == KV6LoggerClass::Pavo) {
        PutBytes(image.first, pavo_->Engine().Parameters());
    }
}

void TKV6LoggerInterface::NoteParametersRead()
{
    if (lastResultCode_ == KV6Result::OK)
        loggerParameters_ = TakeParameterImage();
}

void TKV6LoggerInterface::ForgetWriteState()
{
    lastMemoryWriteInit_ = 0;
    loggerParameters_ = {};
}

// Writes the parameters the logger held before, so that a write cut short does not leave it with
// a mixture; the result keeps the failure and says what the logger holds now.
void TKV6LoggerInterface::RestoreParameters(std::uint32_t serialNumber, TKV6InterfaceResult failure,
                                            QString failureText)
{
    const bool known = loggerParameters_.loggerClass == loggerClass_ && !loggerParameters_.first.empty();
    if (known) {
        LogLine(QStringLiteral("Writing previous parameters back"));
        PutParameterImage(loggerParameters_);
        lastMemoryWriteInit_ = 0; // the failure may have cost the write key: fetch it again
        InitialiseMemoryWriteInterface();
        const std::function<void()> steps[] = {
            [this] { WriteLoggingMode(); },        [this] { WriteUserData(); },
            [this] { WriteSamplePeriod(); },       [this] { WriteStartDelayOrStartTimeAsSet(); },
            [this] { WriteControlFlags(); },       [this] { WriteMinimumTemperature(); },
            [this] { WriteResolution(); },         [this] { WriteChannelParameters(); },
            [this] { if (loggerClass_ != KV6LoggerClass::Pavo) WriteFactoryResetNeeded(); },
        };
        // Another logger put in meanwhile is told, not given this one's parameters.
        const bool done = StepsOnLoggerOK(serialNumber, steps);
        if (!done && (lastResultCode_ == kNotTheLoggerRead || SwappedDuringWrite(serialNumber))) {
            if (lastWriteOutcome_ != TParameterWriteOutcome::Incomplete)
                TellSwappedDuringWrite(serialNumber, writeMetOther_);
            return;
        }
    }
    const bool restored = known && lastResultCode_ == KV6Result::OK;
    lastWriteOutcome_ = restored ? TParameterWriteOutcome::Restored : TParameterWriteOutcome::Incomplete;
    const QString what = restored ? QStringLiteral("the logger keeps its previous parameters")
                                  : QStringLiteral("the logger may hold part of the new parameters: write them again");
    SetLoggerError(QStringLiteral("WriteLoggerParameters"), failure,
                   failureText.isEmpty() ? what : QStringLiteral("%1 - %2").arg(failureText, what));
    LogLine(QStringLiteral("Parameters not written: %1").arg(what));
}

// ---- named parameter sets ----------------------------------------------------------------------

bool TKV6LoggerInterface::ApplyNamedParameterSet(const TNamedParameterSet& set)
{
    // A set from a file may hold anything: refuse it whole before any pending value changes.
    const auto fitsByte = [](std::int32_t v) { return v >= 0 && v <= 255; };
    for (int i = 0; i < kNPSChannelCount; ++i) {
        const std::size_t k = std::size_t(i);
        const char* bad = !fitsByte(set.AlarmDelay[k])                      ? "alarm delay"
                          : set.SREEnable[k] && !fitsByte(set.SREDelay[k]) ? "safe-range delay"
                          : !fitsByte(set.SRELimit[k])                      ? "safe-range limit"
                                                                            : nullptr;
        if (bad) {
            SetLoggerError(QStringLiteral("ApplyNamedParameterSet"), KV6Result::ParameterError,
                           QStringLiteral("Channel %1: %2 outside 0..255").arg(i + 1).arg(QLatin1String(bad)));
            return false;
        }
    }
    // Pending values only: the result of the last logger operation stays as it was.
    const TKV6InterfaceResult code = lastResultCode_;
    const QString text = lastResultText_;
    const TKV6InterfaceResult errorCode = lastErrorCode_;
    const QString errorText = lastErrorText_;

    SetUserData(set.UserData);
    SetSamplePeriod(set.SamplePeriod);
    SetLoggingMode(set.LoggingMode);
    ClearControlFlags();
    SetUnitsFahrenheit(set.Fahrenheit);
    SetMinimumTemperature(set.MinTemperature);
    SetResolution(set.Fahrenheit, set.Resolution);
    SetStartOnDateTimeParameters(set.StartOnDateTimeEnable, set.StartOnUTCDateTime, set.StartDelay);
    SetLoopOverwrite(set.LoopOverwrite);
    SetStartWithButton(set.StartWithButton);
    SetStopWithButton(set.StopWithButton);
    SetMarkWithButton(set.MarkWithButton);
    SetReuseWithButton(set.ReuseWithButton);
    SetMarkWithEvent(set.MarkWithEvent);
    SetEnableLED(set.EnableLED);
    SetLowerLimitExternalAlarm(set.LowerLimitExternalAlarm);
    SetUpperLimitExternalAlarm(set.UpperLimitExternalAlarm);
    SetSREExternalAlarm(set.SREExternalAlarm);
    SetLowBatteryExternalAlarm(set.LowBatteryExternalAlarm);
    for (int channel = 1; channel <= kNPSChannelCount; ++channel) {
        const std::size_t k = std::size_t(channel - 1);
        SetUpperLimit(channel, set.UpperLimit[k]);
        SetLowerLimit(channel, set.LowerLimit[k]);
        SetAlarmDelay(channel, std::uint8_t(set.AlarmDelay[k]));
        SetSREEnable(channel, set.SREEnable[k]);
        if (set.SREEnable[k])
            SetSREDelay(channel, std::uint8_t(set.SREDelay[k]));
        SetSRELimit(channel, std::uint8_t(set.SRELimit[k]));
    }

    lastResultCode_ = code;
    lastResultText_ = text;
    lastErrorCode_ = errorCode;
    lastErrorText_ = errorText;
    return true;
}

} // namespace kvw
