#pragma once

// Orvo packet protocol, computer side.
// - Rate: 19200 baud, 8N1, DTR on, RTS off.
// - Framing, escapes and CRC: see KV6PacketFraming.h. Payload at most 29 bytes.
// - Response: result byte, 0..256 data bytes, CRC; the result byte is the logger's status code.
// - Time-outs: 1000 ms to the first byte, 300 ms between bytes, the packet's transfer time
//   + 2000 ms in all.
// - Retries: plain commands 3 attempts on results 2, 23, 25, 31 (an answer of another length,
//   another exchange's), 32; secured commands 4 attempts on anything but 0, 5, 6, 8, 9. No answer
//   at all (22) is not retried by the plain loop.
// - Secured commands carry a rolling key (xorshift32 seeded by every status response), masked
//   by a random byte; a "Bad CRC in command" answer rolls the key back.
// - Wake-up: 00h, 55 ms, 55h (unescaped); the logger answers with its status packet.
// - Memory: reads in 64-byte chunks (older firmware cannot start a chunk on a page boundary),
//   writes in secured 18-byte chunks. The memory map is in KV6OrvoLoggerMemoryImage.h.

#include "loggercomms/orvo/KV6OrvoLoggerMemoryImage.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace kvw {

namespace OrvoCommand {
inline constexpr std::uint8_t AckAndEcho = 0;
inline constexpr std::uint8_t ReadStatus = 1;
inline constexpr std::uint8_t ReadMemory = 2;
inline constexpr std::uint8_t WriteMemory = 3;
inline constexpr std::uint8_t StartConversion = 4;
inline constexpr std::uint8_t StartLogging = 5;
inline constexpr std::uint8_t StopLogging = 6;
inline constexpr std::uint8_t ReuseLogger = 7;
inline constexpr std::uint8_t SubmitPassphrase = 8;
inline constexpr std::uint8_t GetStorageInfo = 11;
inline constexpr std::uint8_t ReadMemoryIndivisible = 12;
inline constexpr std::uint8_t Wakeup = 16;
inline constexpr std::uint8_t Invalid = 17;
inline constexpr int Count = 18;
}  // namespace OrvoCommand

namespace OrvoArea {
inline constexpr std::uint8_t Code = 0;
inline constexpr std::uint8_t IntRAM = 1;
inline constexpr std::uint8_t ExtRAM = 2;
inline constexpr std::uint8_t IntEEROM = 3;
inline constexpr std::uint8_t ExtEEROM = 4;
}  // namespace OrvoArea

const std::vector<QString>& OrvoCommandNames();  // codes 0..17
QString OrvoAreaName(std::uint8_t area);

// Result codes this protocol reports that have no shared name.
namespace OrvoResult {
inline constexpr TKV6InterfaceResult BadCRCInCommand = 2;
inline constexpr TKV6InterfaceResult WrongDataLength = 31;
inline constexpr TKV6InterfaceResult SendCommandError = 32;
inline constexpr TKV6InterfaceResult BadStatusLength = 36;
inline constexpr TKV6InterfaceResult WrongVariant = 38;
inline constexpr TKV6InterfaceResult ValueOutOfRange = 123;
inline constexpr TKV6InterfaceResult ChannelConfigurationError = 134;
inline constexpr TKV6InterfaceResult LoggingModeNotSupported = 150;
}  // namespace OrvoResult

// A command the logger may have taken although no intact answer says so: none came, or the line
// damaged it. A logger that took a start, stop or re-use settles whether its answer arrived or not.
inline bool AnswerMissedOrDamaged(TKV6InterfaceResult result) {
    return result == KV6Result::NoResponse || result == KV6Result::PartResponse ||
           result == KV6Result::OverflowResponse || result == KV6Result::BadCRCInResponse ||
           result == KV6Result::InvalidResponse || result == OrvoResult::WrongDataLength;
}

inline constexpr int kOrvoMaxPayload = 29;
inline constexpr int kOrvoMaxData = 256;
inline constexpr int kOrvoReceiveBufferSize = kOrvoMaxData + 3;  // result, data, CRC

struct TOrvoResponsePacket {
    std::uint8_t Result = 0;
    std::uint16_t DataLength = 0;
    std::array<std::uint8_t, kOrvoMaxData> Data{};
    std::uint16_t ReceivedCRC = 0;
};

// What the engine asks of the system; tests replace the random byte and the clock.
struct TOrvoLinkServices {
    std::function<std::int64_t()> nowMs;        // monotonic milliseconds; none: the port's line clock
    std::function<std::uint8_t()> randomByte;   // uniform 0..255
};
TOrvoLinkServices DefaultOrvoLinkServices();

std::uint32_t OrvoNextKeyState(std::uint32_t state);  // xorshift32 (13, 17, 5)

class TKV6OrvoPacketLayer : public TKV6OrvoLoggerMemoryImage {
public:
    static constexpr std::uint32_t kInitialCharacterTimeoutMs = 1000;
    static constexpr std::uint32_t kInterCharacterTimeoutMs = 300;
    static constexpr std::uint32_t kPacketAllowanceMs = 2000;
    static constexpr std::uint32_t kTxEmptyTimeoutMs = 100;
    static constexpr int kPlainAttempts = 3;
    static constexpr int kSecuredAttempts = 4;
    static constexpr int kWakeupAttempts = 3;
    static constexpr int kClassCheckAttempts = 3;
    static constexpr int kReadChunk = 64;
    static constexpr int kWriteChunk = 18;
    static constexpr int kStatusExpectedLength = 262;
    static constexpr std::uint32_t kPageStartFixedFirmware = 0x04060108;  // 4.6.1.8 and below split

    explicit TKV6OrvoPacketLayer(TOrvoLinkServices services = DefaultOrvoLinkServices());

    // One packet out, and one in; each gives the text that traces it, built only while packets are traced.
    QString SendOrvoCommandPacketNoRetries(const QString& caller, std::uint8_t command,
                                           std::span<const std::uint8_t> payload);
    QString GetOrvoResponsePacket(int expectedLength, TOrvoResponsePacket& response);
    QString GetOrvoResponsePacketEx(int expectedLength, TOrvoResponsePacket& response);

    void SendOrvoCommandPacketAndGetResponse(const QString& caller, std::uint8_t command, int expectedLength,
                                             std::span<const std::uint8_t> payload, TOrvoResponsePacket& response);
    void SendOrvoCommandPacketAndGetExpectedResponseNoRetries(const QString& caller, std::uint8_t command,
                                                              int expectedLength,
                                                              std::span<const std::uint8_t> payload,
                                                              TOrvoResponsePacket& response);
    void SendOrvoCommandPacketAndGetExpectedResponseRetried(const QString& caller, std::uint8_t command,
                                                            int expectedLength, std::span<const std::uint8_t> payload,
                                                            TOrvoResponsePacket& response);
    void SendOrvoCommandRetried(const QString& caller, std::uint8_t command,
                                std::span<const std::uint8_t> payload = {});
    // Sent once: a command that changes the logger's mode may have been taken when its answer was
    // lost, by a logger taken out since; only the caller can tell whether to send it again.
    void SendOrvoCommandOnce(const QString& caller, std::uint8_t command, std::span<const std::uint8_t> payload = {});

    void NextSecurityKey(std::array<std::uint8_t, 4>& mask, std::uint8_t& random);
    void SendOrvoSecuredCommandPacketAndGetResponseNoRetries(const QString& caller, std::uint8_t command,
                                                             std::span<const std::uint8_t> prefix,
                                                             std::span<const std::uint8_t> data,
                                                             TOrvoResponsePacket& response);
    void SendOrvoSecuredCommandPacketAndGetResponseRetried(const QString& caller, std::uint8_t command,
                                                           std::span<const std::uint8_t> prefix,
                                                           std::span<const std::uint8_t> data,
                                                           TOrvoResponsePacket& response);

    // Memory.
    void ReadOrvoMemoryBlock(const QString& caller, std::uint8_t area, std::uint32_t address, int count,
                             std::span<std::uint8_t> destination);
    void ReadOrvoMemoryBlockIndivisible(const QString& caller, std::uint8_t area, std::uint32_t address, int count,
                                        std::span<std::uint8_t> destination);
    // When (on the logger clock) the answer that carried `address` in the last block read began to
    // arrive: the logger read its counters then, however long the rest of the block took; nullopt if
    // no such answer.
    std::optional<TDateTime> AnswerBeganUTC(std::uint8_t area, std::uint32_t address) const;
    void ReadOrvoExtRAMBlockIndivisible(const QString& caller, std::uint32_t address, int count,
                                        std::span<std::uint8_t> destination) {
        ReadOrvoMemoryBlockIndivisible(caller, OrvoArea::ExtRAM, address, count, destination);
    }
    void ReadOrvoEEROMBlock(const QString& caller, std::uint32_t address, int count,
                            std::span<std::uint8_t> destination) {
        ReadOrvoMemoryBlock(caller, OrvoArea::ExtEEROM, address, count, destination);
    }
    void ReadOrvoEEROMBlockIndivisible(const QString& caller, std::uint32_t address, int count,
                                       std::span<std::uint8_t> destination) {
        ReadOrvoMemoryBlockIndivisible(caller, OrvoArea::ExtEEROM, address, count, destination);
    }
    void WriteOrvoMemoryBlock(const QString& caller, std::uint8_t area, std::uint32_t address, int count,
                              std::span<const std::uint8_t> source);

    // Wake-up, status and detection.
    void WakeupOrvoLoggerAndGetStatusResponseNoRetries(const QString& caller);
    void SendOrvoCommandPacketNoRetriesEx(const QString& caller);
    void WakeupOrvoLoggerAndGetStatusResponseRetried(const QString& caller);
    void WakeupOrvoLoggerAndParseStatus(const QString& caller);
    void ParseOrvoStatusResponse(const TOrvoResponsePacket& response);
    TKV6LoggerClass CheckForOrvoLoggerClass();
    TKV6LoggerClass CheckForOrvoLoggerClassEx();

    // Statistics.
    void ResetCommandStats() { ClearCommandStats(commandStats_); }
    const TCommandStatsArray& CommandStats() const { return commandStats_; }
    void CountOperation(std::uint8_t command);  // counter 3 or 4 by the result

    std::uint8_t CurrentCommand() const { return currentCommand_; }
    std::uint32_t KeyState() const { return keyState_; }
    const TOrvoResponsePacket& StatusResponse() const { return statusResponse_; }
    bool StatusKept() const { return statusKept_; }

protected:
    std::int64_t NowMs() const { return services_.nowMs ? services_.nowMs() : LineClock().NowMs(); }
    bool Failed() const { return Result() != KV6Result::OK; }
    void Trace(int debugSwitch, TOrvoLineKind kind, const QString& name, const QString& message) const;

private:
    struct TReceiveState;
    QString Receive(int expectedLength, TOrvoResponsePacket& response, bool alternative);
    void TakeByte(TReceiveState& state, TOrvoResponsePacket& response, bool alternative);
    void CheckReceiveTimeouts(TReceiveState& state, std::int64_t now, bool byteWaiting);
    void EvaluatePacket(const std::vector<std::uint8_t>& stored, TOrvoResponsePacket& response);
    void SendWakeupBytes(const QString& callerText);
    void ReadOrvoMemoryChunk(const QString& caller, std::uint8_t command, std::uint8_t area, std::uint32_t address,
                             int count, std::span<std::uint8_t> destination);
    bool NeedsPageStartSplit(std::uint32_t address) const;

    TOrvoLinkServices services_;
    std::uint8_t currentCommand_ = OrvoCommand::Invalid;
    std::uint32_t keyState_ = 0;
    TOrvoResponsePacket statusResponse_;
    bool statusKept_ = false;
    TCommandStatsArray commandStats_;
    struct TAnswerTime {
        std::uint8_t area = 0;
        std::uint32_t address = 0;
        int count = 0;
        TDateTime beganUTC = 0;
    };
    TDateTime answerBeganUTC_ = 0;            // the first byte of the latest answer
    std::vector<TAnswerTime> blockAnswers_;   // the answers of the last block read
};

}  // namespace kvw
