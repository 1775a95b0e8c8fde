#include "loggercomms/orvo/KV6LoggerInterfaceOrvoEngine.h"

#include "foundation/TimezoneUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "loggercomms/KV6PassPhraseRoutines.h"
#include "loggermodel/KV6ValueEncodings.h"

#include <algorithm>
#include <array>
#include <exception>

namespace kvw {

namespace {

constexpr std::array<std::pair<int, int>, 3> kExtRAMPieces{{{135, 48}, {183, 32}, {215, 40}}};

QString ChannelTypeName(std::uint8_t type) {
    static const char* const kNames[] = {"Unknown", "Temperature", "Humidity", "Invalid"};
    return QString::fromLatin1(kNames[std::min<int>(type, 3)]);
}

}  // namespace

TKV6OrvoLoggerEngine::TKV6OrvoLoggerEngine(TOrvoLinkServices services) : TKV6OrvoPacketLayer(std::move(services)) {}

// ---- single fields ------------------------------------------------------------------------------

void TKV6OrvoLoggerEngine::ReadRAMField(const QString& caller, int address, int count) {
    ReadOrvoMemoryBlock(caller, OrvoArea::IntRAM, std::uint32_t(address), count,
                        RAM().subspan(std::size_t(address - kOrvoRAMFirst), std::size_t(count)));
}

void TKV6OrvoLoggerEngine::ReadConfigField(const QString& caller, int offset, int count) {
    ReadOrvoMemoryBlock(caller, OrvoArea::Code, ConfigAddressB() + 16u + std::uint32_t(offset), count,
                        Config().subspan(std::size_t(offset), std::size_t(count)));
}

void TKV6OrvoLoggerEngine::WriteConfigField(const QString& caller, int offset, int count) {
    WriteOrvoMemoryBlock(caller, OrvoArea::Code, ConfigAddressB() + 16u + std::uint32_t(offset), count,
                         Config().subspan(std::size_t(offset), std::size_t(count)));
}

// ---- kernel read --------------------------------------------------------------------------------

void TKV6OrvoLoggerEngine::ReadOrvoKernelInformation() {
    // A kernel read cut short by an exception leaves a partial image: never report it as read.
    try {
        ReadKernelSteps();
    } catch (const std::exception& e) {
        SetOrvoExtendedResult(KV6Result::InternalError,
                              QStringLiteral("Exception %1 in ReadOrvoKernelInformation").arg(QString::fromLocal8Bit(e.what())));
    }
}

bool TKV6OrvoLoggerEngine::TripHeaderUnchanged(bool logging) {
    if (!SampleReadMatchesPointers(logging))
        return false;
    // The count the RAM keeps, not the samples decoded.
    const std::vector<std::uint8_t> kept(RAM().begin(), RAM().end());
    const TKV6LoggerMode mode = GetLoggerMode();
    const int samples = GetAllSamplesLogged();
    ReadOrvoMemoryBlock(QStringLiteral("TripHeaderUnchanged"), OrvoArea::IntRAM, kOrvoRAMFirst, kOrvoRAMSize, RAM());
    bool same = !Failed() && (logging ? GetAllSamplesLogged() >= samples
                                      : GetAllSamplesLogged() == samples && GetLoggerMode() == mode);
    std::copy(kept.begin(), kept.end(), RAM().begin());
    // The configuration (identity, channels, period, the trip's start) never changes on its own.
    if (same) {
        const std::vector<std::uint8_t> config(Config().begin(), Config().end());
        ReadOrvoMemoryBlock(QStringLiteral("TripHeaderUnchanged"), OrvoArea::Code, ConfigAddressB() + 16u,
                            kOrvoConfigSize, Config());
        same = !Failed() && OrvoConfigContinues(config, Config(), logging);
        std::copy(config.begin(), config.end(), Config().begin());
    }
    return same;
}

// What a logging logger changes in its configuration as it logs on: the count of samples written
// (which only grows), the state flag that its ring has wrapped (set, never cleared) and its battery
// figure. Anything else, or any change at all once it stopped, is another trip.
bool OrvoConfigContinues(std::span<const std::uint8_t> before, std::span<const std::uint8_t> now, bool logging) {
    if (before.size() != now.size())
        return false;
    if (!logging)
        return std::equal(before.begin(), before.end(), now.begin());
    const auto value = [](std::span<const std::uint8_t> bytes, int at, int width) {
        std::uint32_t v = 0;
        for (int i = width - 1; i >= 0; --i)
            v = (v << 8) | bytes[std::size_t(at + i)];
        return v;
    };
    constexpr int kCountWidth = 3;
    constexpr int kBatteryWidth = 2;
    constexpr std::uint8_t kOverwritten = 0x02;
    const auto moves = [&](int at) {
        return (at >= OrvoConfig::SamplesWritten && at < OrvoConfig::SamplesWritten + kCountWidth) ||
               at == OrvoConfig::StateFlags ||
               (at >= OrvoConfig::BatteryRemaining && at < OrvoConfig::BatteryRemaining + kBatteryWidth);
    };
    for (int at = 0; at < int(before.size()); ++at)
        if (!moves(at) && before[std::size_t(at)] != now[std::size_t(at)])
            return false;
    const std::uint8_t flagsBefore = before[std::size_t(OrvoConfig::StateFlags)];
    const std::uint8_t flagsNow = now[std::size_t(OrvoConfig::StateFlags)];
    return value(now, OrvoConfig::SamplesWritten, kCountWidth) >= value(before, OrvoConfig::SamplesWritten, kCountWidth) &&
           (flagsNow | kOverwritten) == (flagsBefore | kOverwritten) && (flagsNow & flagsBefore) == flagsBefore;
}

// A stopped logger's pointers never move, and a ring that never wrapped ends where its head pointer
// stands; while the logger logs on, its trip only grows past where it stood when the read began.
// A piece of another logger's ring, taken between two reads of the serial number, ends elsewhere.
bool TKV6OrvoLoggerEngine::SampleReadMatchesPointers(bool logging) const {
    const TOrvoSampleReadPointers& read = sampleRead_;
    if (!read.done)
        return true;
    if (!logging && read.start != read.end)
        return false;
    if (logging && !read.headerEndFound)
        return false;
    if (read.closingEOSR < 0)
        return true;
    return logging ? read.closingEOSR >= read.start.head : read.closingEOSR == read.end.head;
}

void TKV6OrvoLoggerEngine::ReadKernelSteps() {
    const QString caller = QStringLiteral("ReadOrvoKernelInformation");
    TDateTime countersRead = 0;
    for (int read = 1;; ++read) {
        ReadOrvoMemoryBlock(caller, OrvoArea::IntRAM, kOrvoRAMFirst, kOrvoRAMSize, RAM());
        if (Failed())
            return;
        // The counters hold the moment their answer began, not the end of the read: a late or
        // retried answer on a busy line must not move the dates counted from them.
        countersRead = AnswerBeganUTC(OrvoArea::IntRAM, kOrvoTimeSinceActivationRAM).value_or(UTCNow());
        if (read == kKernelRAMReads || !SampleTakenDuringRAMRead(caller))
            break;
    }
    if (Failed())
        return;
    StatusHeader()[18] = RAMByte(kOrvoStatusFlagsRAM);
    StatusHeader()[19] = RAMByte(kOrvoStatusFlagsRAM + 1);
    ReadOrvoMemoryBlock(caller + QStringLiteral("/IData"), OrvoArea::IntRAM, 0x80, 2, SafeRangeStates);
    if (Failed())
        return;
    ReadOrvoMemoryBlock(caller + QStringLiteral("/CodeInfo"), OrvoArea::Code, ConfigAddressB() + 16u,
                        kOrvoConfigSize, Config());
    if (Failed())
        return;
    sensorTables_ = {};
    for (int k = 1; k <= kOrvoPhysicalChannels && !Failed(); ++k) {
        const std::uint8_t type = std::uint8_t(ConfigValue(OrvoConfig::ChannelRecords + 11 * k, 1));
        if (type == 0)
            continue;
        if (type > 2) {
            SetOrvoExtendedResult(OrvoResult::ChannelConfigurationError,
                                  QStringLiteral("Error in logger configuration: Physical channel %1 parameter is "
                                                 "invalid (%2)")
                                      .arg(k)
                                      .arg(ChannelTypeName(type)));
            return;
        }
        ReadSensorTable(k);
    }
    if (Failed())
        return;
    for (const auto& [address, count] : kExtRAMPieces) {
        ReadOrvoExtRAMBlockIndivisible(caller, std::uint32_t(address), count,
                                       std::span(extRAM_).subspan(std::size_t(address), std::size_t(count)));
        if (Failed())
            return;
    }
    KernelReadUTC = UTCNow();
    // An unchanged logger's dates stay put from one read to the next.
    // The logger keeps the second it was started at, which its running time counts from.
    CountersReadUTC = activation_.CountersReference(ConfigValue(OrvoConfig::SerialNumber, 4), countersRead,
                                                    GetTimeSinceActivation(), StartTime());
    swSensorTables_.clear();
    for (int k = 1; k <= kOrvoPhysicalChannels && !Failed(); ++k)
        if (sensorTables_[std::size_t(k)].present)
            ReadSWSensorTable(k);
    if (Failed())
        return;
    decoded_.Clear();
}

// The RAM comes in two exchanges: the date of the last sample in the first, the count of samples
// logged in the second. A logger logging on that takes a sample in between would have its trip
// counted at one moment and dated at another, a period apart; the date, read again after the RAM,
// tells.
bool TKV6OrvoLoggerEngine::SampleTakenDuringRAMRead(const QString& caller) {
    constexpr int kLastSampleRAM = 0x3D;
    constexpr int kDateSize = 4;
    if (GetLoggerMode() != KV6LoggerMode::Logging)
        return false;
    std::array<std::uint8_t, kDateSize> now{};
    ReadOrvoMemoryBlock(caller + QStringLiteral("/LastSample"), OrvoArea::IntRAM, kLastSampleRAM, kDateSize, now);
    if (Failed())
        return false;
    const auto held = RAM().subspan(std::size_t(kLastSampleRAM - kOrvoRAMFirst), kDateSize);
    return !std::equal(now.begin(), now.end(), held.begin());
}

TOrvoStorageInfo TKV6OrvoLoggerEngine::ReadStorageInfo() {
    TOrvoResponsePacket response;
    SendOrvoCommandPacketAndGetExpectedResponseRetried(QStringLiteral("ReadStorageInfo"), OrvoCommand::GetStorageInfo,
                                                       9, {}, response);
    CountOperation(OrvoCommand::GetStorageInfo);
    TOrvoStorageInfo info;
    if (!Failed()) {
        info.tail = std::uint16_t(response.Data[0] | (response.Data[1] << 8));
        info.head = std::uint16_t(response.Data[4] | (response.Data[5] << 8));
        info.flags = response.Data[8];
    }
    return info;
}

// ---- start, stop, re-use ------------------------------------------------------------------------

// Skipped only where the logger's own answer says it did not take the command: one whose answer
// was lost may be settling, and would not hear the checks that follow.
void TKV6OrvoLoggerEngine::DelayAfterModeCommand() {
    if ((Failed() && !AnswerMissedOrDamaged(Result())) || FirmwareVersionValue() > kSlowCommandFirmware)
        return;
    if (settleDelay_)
        settleDelay_(kSlowCommandDelayMs);
    else
        LineClock().SleepMs(kSlowCommandDelayMs);
}

TDateTime TKV6OrvoLoggerEngine::StartSecond(TDateTime utc) { return Seconds2000ToDateTime(DateTimeToSeconds2000(utc)); }

void TKV6OrvoLoggerEngine::StartLogger(int timeZoneIndex, TDateTime utcNow, double zoneOffsetDays) {
    PutConfigValue(OrvoConfig::StartTime, 4, DateTimeToSeconds2000(utcNow));
    PutConfigValue(OrvoConfig::TimeZoneOffset, 1, std::uint8_t(DaysToQuarterHours(zoneOffsetDays)));
    PutConfigValue(OrvoConfig::TimeZoneIndex, 1, std::uint8_t(timeZoneIndex));
    const auto config = Config();
    const std::array<std::uint8_t, 6> payload{config[OrvoConfig::StartTime],     config[OrvoConfig::StartTime + 1],
                                              config[OrvoConfig::StartTime + 2], config[OrvoConfig::StartTime + 3],
                                              config[OrvoConfig::TimeZoneOffset], config[OrvoConfig::TimeZoneIndex]};
    SendOrvoCommandOnce(QStringLiteral("StartLogger"), OrvoCommand::StartLogging, payload);
    // Taken or not (a lost answer), the trip the count runs for may be new: dated afresh.
    activation_.Forget(ConfigValue(OrvoConfig::SerialNumber, 4));
    CountOperation(OrvoCommand::StartLogging);
    DelayAfterModeCommand();
}

void TKV6OrvoLoggerEngine::StopLogger() {
    SendOrvoCommandOnce(QStringLiteral("StopLogger"), OrvoCommand::StopLogging);
    CountOperation(OrvoCommand::StopLogging);
    DelayAfterModeCommand();
}

void TKV6OrvoLoggerEngine::ReuseLogger() {
    SendOrvoCommandOnce(QStringLiteral("ReuseLogger"), OrvoCommand::ReuseLogger);
    activation_.Forget(ConfigValue(OrvoConfig::SerialNumber, 4));
    CountOperation(OrvoCommand::ReuseLogger);
    DelayAfterModeCommand();
}

// ---- pass phrases -------------------------------------------------------------------------------

bool TKV6OrvoLoggerEngine::SubmitDigest(const std::array<std::uint8_t, 16>& digest) {
    std::array<std::uint8_t, 4> mask{};
    std::uint8_t random = 0;
    NextSecurityKey(mask, random);
    std::array<std::uint8_t, 17> payload{};
    payload[0] = random;
    for (std::size_t i = 0; i < 16; ++i) {
        std::uint8_t& m = mask[i % 4];
        payload[1 + i] = std::uint8_t(digest[i] ^ m);
        m = std::uint8_t(m ^ (m << 4));
        m = std::uint8_t(m ^ (m >> 5));
        m = std::uint8_t(m ^ (m << 3));
    }
    // The payload carries the digest: keep its bytes out of the byte trace.
    if (Port())
        Port()->SetByteTraceRedacted(true);
    SendOrvoCommandRetried(QStringLiteral("SubmitDigest"), OrvoCommand::SubmitPassphrase, payload);
    if (Port())
        Port()->SetByteTraceRedacted(false);
    CountOperation(OrvoCommand::SubmitPassphrase);
    return !Failed();
}

namespace {
bool DigestOf(const QString& passPhrase, std::array<std::uint8_t, 16>& digest) {
    digest.fill(0);
    if (PassPhraseIsBlank(passPhrase))
        return true;
    std::uint8_t bytes[PassPhraseDigest16Size]{};
    if (!PassPhraseDigest16(passPhrase, bytes))
        return false;
    std::copy(std::begin(bytes), std::end(bytes), digest.begin());
    return true;
}
}  // namespace

bool TKV6OrvoLoggerEngine::SubmitPassPhrase(const QString& passPhrase) {
    std::array<std::uint8_t, 16> digest{};
    if (!DigestOf(passPhrase, digest)) {
        // A digest that could not be made is never sent as the blank one.
        SetOrvoExtendedResult(KV6Result::Exception, QStringLiteral("Pass-phrase digest could not be calculated"));
        return false;
    }
    const bool accepted = SubmitDigest(digest);
    if (accepted)
        passPhrase_ = passPhrase;
    return accepted;
}

void TKV6OrvoLoggerEngine::ChangePassPhrase(const QString& current, const QString& newPassPhrase) {
    if (!LoggerHasNoPassPhrase() && !SubmitPassPhrase(current))
        return;
    std::array<std::uint8_t, 16> digest{};
    if (!DigestOf(newPassPhrase, digest)) {
        SetOrvoExtendedResult(KV6Result::Exception, QStringLiteral("Pass-phrase digest could not be calculated"));
        return;
    }
    if (Port())
        Port()->SetByteTraceRedacted(true);
    WriteOrvoMemoryBlock(QStringLiteral("ChangePassPhrase"), OrvoArea::Code, ConfigAddressB(), 16, digest);
    if (Port())
        Port()->SetByteTraceRedacted(false);
    if (!Failed())
        passPhrase_ = newPassPhrase;
}

}  // namespace kvw
