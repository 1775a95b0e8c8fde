#pragma once

// What every logger-related module shares: result codes, logger classes and modes, the per-command
// statistics of the protocol engines, and small field encodings of the logger memory images
// (2010 time codes, 24-bit fields, owner and TSN texts). Pure functions and constant tables.

#include "foundation/DateTimeType.h"

#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kvw {

// One byte, 0..172; every value has one text. 0 is success and callers stop at the first other code.
using TKV6InterfaceResult = std::uint8_t;

// Codes that carry rules or that many modules report by name.
namespace KV6Result {
inline constexpr TKV6InterfaceResult OK = 0;
inline constexpr TKV6InterfaceResult AccessDenied = 5;
inline constexpr TKV6InterfaceResult PassphraseMismatch = 6;
inline constexpr TKV6InterfaceResult IllegalCommandInThisMode = 8;
inline constexpr TKV6InterfaceResult LoggerIsLocked = 9;
inline constexpr TKV6InterfaceResult PacketTooBig = 20;
inline constexpr TKV6InterfaceResult UnknownError = 21;  // preset before every logger operation
inline constexpr TKV6InterfaceResult NoResponse = 22;
inline constexpr TKV6InterfaceResult PartResponse = 23;
inline constexpr TKV6InterfaceResult OverflowResponse = 24;
inline constexpr TKV6InterfaceResult BadCRCInResponse = 25;
inline constexpr TKV6InterfaceResult SecureCommandFailed = 26;
inline constexpr TKV6InterfaceResult InvalidResponse = 27;
inline constexpr TKV6InterfaceResult SerialPortError = 28;
inline constexpr TKV6InterfaceResult ParameterError = 30;
inline constexpr TKV6InterfaceResult CommandNotSupported = 34;
inline constexpr TKV6InterfaceResult FunctionNotSupportedByLogger = 35;
inline constexpr TKV6InterfaceResult BadData = 39;
inline constexpr TKV6InterfaceResult InvalidOperand = 40;
inline constexpr TKV6InterfaceResult Exception = 41;
inline constexpr TKV6InterfaceResult InterfaceNotAssigned = 47;
inline constexpr TKV6InterfaceResult InterfaceNotOpen = 48;
inline constexpr TKV6InterfaceResult FileNotFound = 56;
inline constexpr TKV6InterfaceResult ErrorOpeningFile = 59;
inline constexpr TKV6InterfaceResult ErrorReadingFile = 60;
inline constexpr TKV6InterfaceResult FileFormatError = 61;
inline constexpr TKV6InterfaceResult FileIsDamaged = 63;
inline constexpr TKV6InterfaceResult Aborted = 66;
inline constexpr TKV6InterfaceResult DataFormatError = 67;
inline constexpr TKV6InterfaceResult Canceled = 73;
inline constexpr TKV6InterfaceResult PortNotOpen = 74;
inline constexpr TKV6InterfaceResult PortAlreadyOpen = 75;
inline constexpr TKV6InterfaceResult ErrorOpeningPort = 76;
inline constexpr TKV6InterfaceResult ErrorSettingBaudRate = 77;
inline constexpr TKV6InterfaceResult ErrorClosingPort = 78;
inline constexpr TKV6InterfaceResult TimeoutAccessingDevice = 79;
inline constexpr TKV6InterfaceResult ErrorSendingToDevice = 80;
inline constexpr TKV6InterfaceResult ErrorReadingFromDevice = 81;
inline constexpr TKV6InterfaceResult InvalidLoggerMode = 82;
inline constexpr TKV6InterfaceResult LoggerConfigurationError = 85;
inline constexpr TKV6InterfaceResult ErrorInCalibrationPointList = 125;
inline constexpr TKV6InterfaceResult CalibrationPointsTooClose = 129;
inline constexpr TKV6InterfaceResult InvalidChannelIndex = 133;
inline constexpr TKV6InterfaceResult InvalidLoggerType = 135;
inline constexpr TKV6InterfaceResult ConversionInProgress = 140;
inline constexpr TKV6InterfaceResult ConversionTimedOut = 141;
inline constexpr TKV6InterfaceResult ConversionUnavailable = 142;
inline constexpr TKV6InterfaceResult ConversionCompleted = 143;
inline constexpr TKV6InterfaceResult ErrorSavingDataFile = 162;
inline constexpr TKV6InterfaceResult InternalError = 171;
inline constexpr TKV6InterfaceResult UnknownIOError = 172;  // text "Unknown error", distinct from 21
inline constexpr TKV6InterfaceResult Last = 172;
}  // namespace KV6Result

// Hardware class of a logger.
using TKV6LoggerClass = std::uint8_t;
namespace KV6LoggerClass {
inline constexpr TKV6LoggerClass NoLogger = 0;
inline constexpr TKV6LoggerClass Jov1Jov3 = 1;  // 2400 baud
inline constexpr TKV6LoggerClass Jov3a = 2;     // 19200 baud; same engine as class 1
inline constexpr TKV6LoggerClass Pavo = 3;
inline constexpr TKV6LoggerClass Orvo = 4;
inline constexpr TKV6LoggerClass NotIdentified = 5;
}  // namespace KV6LoggerClass

using TKV6LoggerMode = std::uint8_t;
namespace KV6LoggerMode {
inline constexpr TKV6LoggerMode Unknown = 0;
inline constexpr TKV6LoggerMode Ready = 1;
inline constexpr TKV6LoggerMode StartDelay = 2;
inline constexpr TKV6LoggerMode Logging = 3;
inline constexpr TKV6LoggerMode Stopped = 4;
inline constexpr TKV6LoggerMode Invalid = 5;
}  // namespace KV6LoggerMode

// Parameter kinds of the channel and conversion operations.
namespace KV6ParameterKind {
inline constexpr std::uint8_t Temperature = 1;
inline constexpr std::uint8_t Humidity = 2;
inline constexpr std::uint8_t SecondTemperature = 3;
}  // namespace KV6ParameterKind

// One row of an engine's per-command statistics. Counters are numbered 1..15 as the grid shows them.
struct TCommandStatsRecord {
    static constexpr int CounterCount = 15;
    QString Name;
    std::array<std::uint32_t, CounterCount> Counters{};

    std::uint32_t Counter(int number) const;  // 1..15; 0 for any other number
    std::uint32_t& Counter(int number);       // 1..15 (checked)
};

// Counter numbers as the Orvo and Pavo engines use them; the Jov engine keeps its own subset.
namespace CommandStat {
inline constexpr int PacketsSent = 1;
inline constexpr int Responses = 2;
inline constexpr int Successes = 3;
inline constexpr int Failures = 4;
inline constexpr int ShortestDelay = 5;
inline constexpr int LongestDelay = 6;
inline constexpr int SummedDelay = 7;
inline constexpr int NoResponseTimeouts = 8;
inline constexpr int CharacterTimeouts = 9;
inline constexpr int CRCMismatches = 10;
inline constexpr int AccessDenied = 11;
inline constexpr int PlainRetries = 12;
inline constexpr int SecuredRetries = 13;
inline constexpr int MostPlainAttempts = 14;
inline constexpr int MostSecuredAttempts = 15;
}  // namespace CommandStat

// One row per command in the engine's command-table order, then the "Totals" row.
using TCommandStatsArray = std::vector<TCommandStatsRecord>;

// Plain text constants, safe to use while other units are still being initialised.
inline constexpr char kCommandStatsTotalsName[] = "Totals";

TCommandStatsArray MakeCommandStatsArray(const std::vector<QString>& commandNames);
void ClearCommandStats(TCommandStatsArray& stats);  // zeroes every counter, keeps the names
// Adds to a command row and to "Totals"; the three delay counters never reach "Totals".
// A row outside the array counts nowhere.
void AddCommandStat(TCommandStatsArray& stats, int row, int counter, std::uint32_t amount = 1);
// Raises a "most attempts" counter of a row and of "Totals" to at least the value.
void RaiseCommandStat(TCommandStatsArray& stats, int row, int counter, std::uint32_t value);
// First-byte delay of a response: the row's shortest, longest and summed delay; all three take the
// delay when the row had no response before.
void RecordCommandDelay(TCommandStatsArray& stats, int row, std::uint32_t milliseconds, bool firstResponseOfRow);
// The 16 cells of the statistics grid for one row: name, counters 1..6, mean delay ("%1.2f" of
// counter 7 / counter 2, empty when counter 2 is 0), counters 8..15.
QStringList CommandStatsGridRow(const TCommandStatsRecord& record);

// Result texts.
QString ResultCodeText(unsigned code);  // above 172: "Invalid (ADh)"
QString ResultText(unsigned code);
// Maps a file I/O result (0 ok, 100 read error, 101 write error) to a result code.
TKV6InterfaceResult IOResultToResultCode(std::uint16_t ioResult);
// The same mapping for a Qt file error: read errors 60, write errors 162, any other error 172.
TKV6InterfaceResult FileErrorToResultCode(QFileDevice::FileError error);

// Waits through the timed sleep; the event loop is not run.
void LoggerDelay(std::uint16_t milliseconds);

// Case-ID classification sets of the Jov case-appearance rule.
bool IsByteInFlagSetA(std::uint8_t value);
bool IsByteInFlagSetB(std::uint8_t value);
inline int ToCaseID(int value) { return value; }

// Time codes counted from 1 January 2010 00:00.
inline constexpr TDateTime kEpoch2010 = 40179.0;
inline constexpr std::uint16_t kMaxQuarterHours2010 = 0xFFFF;
inline constexpr std::uint32_t kMaxMinutes2010 = 0xFFFFFF;
inline constexpr std::uint32_t kBlankMinutes2010 = 0x202020;  // three blanks of an unprogrammed field

std::uint16_t DateTimeToQuarterHours2010(TDateTime value);
TDateTime Minutes2010ToDateTime(std::uint32_t count);
std::uint32_t DateTimeToMinutes2010(TDateTime value);
bool IsValidMinutes2010(std::uint32_t count);
bool IsSetMinutes2010(std::uint32_t count);

std::int32_t ThreeBytesToInteger(std::uint32_t value);
void PutThreeBytes(std::uint32_t value, std::span<std::uint8_t, 3> destination);

// Owner and TSN fields.
inline constexpr int kOwnerFieldLength = 40;
inline constexpr int kTSNFieldLength = 12;
inline constexpr char kDefaultTSNText[] = "TSN ________";

QString TrimBlanks(const QString& text);
QString TextToField40(const QString& text);
QString PadText40(const QString& text);
// 0 complete, 1 partly blank, 2 bad character, 3 default text, 4 no "TSN " prefix (or not 12 characters).
int CheckTSNText(const QString& text);
QString TSNFieldToText(std::span<const std::uint8_t, 12> field);
QString ShortTextFromBytes8(std::span<const std::uint8_t, 8> bytes);
int DigitCharToValue(QChar character);
bool IsDigitChar(QChar character);
// Moves a "TSN ########" found in the owner field to its last 12 places; 1 when moved.
int MoveTSNToEndOfOwnerText(QString& ownerField);

inline double ByteToReal(std::uint8_t value) { return value; }
inline double WordToReal(std::uint16_t value) { return value; }

// Jov kernel record fields: the 16-bit recalibration field and the state byte.
bool IsKernelFieldNonBlank(std::uint16_t recalibrationField);
int ClassifyKernelByte(std::uint8_t stateByte);

double OrvoScaledWordToReal(std::uint16_t value);

}  // namespace kvw
