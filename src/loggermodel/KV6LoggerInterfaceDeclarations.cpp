/*
 * Keeps per-command counters for the protocol engines and converts between program values and the
 * small encodings in logger memory. The statistics functions all work on an array the caller owns:
 * MakeCommandStatsArray must build it first, because the later calls find the totals through its
 * last row. The time, byte and text converters clamp, mask or pad input that does not fit, and the
 * classifiers give a code or a yes/no answer. Nothing here keeps changeable state between calls,
 * so results depend on the arguments alone, apart from the locale used for the mean delay.
 */
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include "foundation/KV6DelayRoutines.h"
#include "foundation/Rounding.h"
#include "foundation/Windows1252.h"

#include <QLocale>

#include <algorithm>
#include <utility>

namespace kvw {

namespace {

using ByteSet = std::array<bool, 256>;

// Both ends of a range are included and must lie in 0..255. N must equal the number of pairs
// listed: a larger N leaves {0, 0} pairs at the end, which would put byte 0 in the set.
template <std::size_t N>
constexpr ByteSet MakeByteSet(const std::array<std::pair<int, int>, N>& ranges)
{
    ByteSet set{};
    for (const auto& [first, last] : ranges)
        for (int value = first; value <= last; ++value)
            set[static_cast<std::size_t>(value)] = true;
    return set;
}

constexpr ByteSet kFlagSetA = MakeByteSet(std::array<std::pair<int, int>, 7>{{
    {0, 1}, {3, 30}, {32, 33}, {36, 39}, {41, 45}, {48, 96}, {248, 254}}});

constexpr ByteSet kFlagSetB = MakeByteSet(std::array<std::pair<int, int>, 18>{{
    {0, 1}, {31, 32}, {35, 35}, {97, 99}, {101, 108}, {111, 114}, {117, 120}, {123, 126},
    {129, 133}, {136, 142}, {145, 147}, {150, 152}, {155, 157}, {160, 162}, {164, 167},
    {169, 178}, {180, 233}, {248, 254}}});

bool IsDelayCounter(int counter)
{
    return counter == CommandStat::ShortestDelay || counter == CommandStat::LongestDelay ||
           counter == CommandStat::SummedDelay;
}

// The sign is tested before the cast, which would turn -1 into a huge index. An empty array has no
// valid row, so callers that pass this test may use stats.back().
bool ValidRow(const TCommandStatsArray& stats, int row)
{
    return row >= 0 && static_cast<std::size_t>(row) < stats.size();
}

}  // namespace

// --- command statistics ---------------------------------------------------------------------

std::uint32_t TCommandStatsRecord::Counter(int number) const
{
    if (number < 1 || number > CounterCount)
        return 0;
    return Counters[static_cast<std::size_t>(number - 1)];
}

// Number 0 becomes a huge index after the cast, so at() throws std::out_of_range for it as for 16.
// Callers that must not throw check the range first.
std::uint32_t& TCommandStatsRecord::Counter(int number)
{
    return Counters.at(static_cast<std::size_t>(number - 1));
}

TCommandStatsArray MakeCommandStatsArray(const std::vector<QString>& commandNames)
{
    TCommandStatsArray stats;
    stats.reserve(commandNames.size() + 1);
    for (const QString& name : commandNames)
        stats.push_back(TCommandStatsRecord{name, {}});
    stats.push_back(TCommandStatsRecord{QLatin1String(kCommandStatsTotalsName), {}});
    return stats;
}

void ClearCommandStats(TCommandStatsArray& stats)
{
    for (TCommandStatsRecord& record : stats)
        record.Counters.fill(0);
}

void AddCommandStat(TCommandStatsArray& stats, int row, int counter, std::uint32_t amount)
{
    if (!ValidRow(stats, row) || counter < 1 || counter > TCommandStatsRecord::CounterCount)
        return;
    stats[static_cast<std::size_t>(row)].Counter(counter) += amount;
    const int totals = static_cast<int>(stats.size()) - 1;
    // A direct add to the totals row must not be counted twice. Delays stay out because a shortest
    // or longest time cannot be formed by adding.
    if (row != totals && !IsDelayCounter(counter))
        stats.back().Counter(counter) += amount;
}

void RaiseCommandStat(TCommandStatsArray& stats, int row, int counter, std::uint32_t value)
{
    if (!ValidRow(stats, row) || counter < 1 || counter > TCommandStatsRecord::CounterCount)
        return;
    auto& own = stats[static_cast<std::size_t>(row)].Counter(counter);
    own = std::max(own, value);
    // The totals row holds the highest value of any row, not a sum: rows raised to 3 and 5 leave 5
    // there.
    auto& total = stats.back().Counter(counter);
    total = std::max(total, value);
}

void RecordCommandDelay(TCommandStatsArray& stats, int row, std::uint32_t milliseconds, bool firstResponseOfRow)
{
    if (!ValidRow(stats, row))
        return;
    TCommandStatsRecord& record = stats[static_cast<std::size_t>(row)];
    auto& shortest = record.Counter(CommandStat::ShortestDelay);
    auto& longest = record.Counter(CommandStat::LongestDelay);
    auto& sum = record.Counter(CommandStat::SummedDelay);
    // Cleared counters are 0, and a minimum taken against 0 would stay 0, so the first response
    // sets all three. Delays of 12 and then 8 give shortest 8, longest 12 and sum 20. The response
    // count itself is not touched here.
    if (firstResponseOfRow) {
        shortest = longest = sum = milliseconds;
        return;
    }
    shortest = std::min(shortest, milliseconds);
    longest = std::max(longest, milliseconds);
    sum += milliseconds;
}

QStringList CommandStatsGridRow(const TCommandStatsRecord& record)
{
    QStringList cells{record.Name};
    for (int counter = 1; counter <= 6; ++counter)
        cells << QString::number(record.Counter(counter));
    const std::uint32_t responses = record.Counter(CommandStat::Responses);
    // The mean takes the place of counter 7. With a sum of 20 and 2 responses it is 10.00; the
    // conversion to double keeps the fraction.
    cells << (responses == 0 ? QString()
                             : QLocale().toString(double(record.Counter(CommandStat::SummedDelay)) / responses, 'f', 2));
    for (int counter = 8; counter <= TCommandStatsRecord::CounterCount; ++counter)
        cells << QString::number(record.Counter(counter));
    return cells;
}

// --- results and small services -------------------------------------------------------------

TKV6InterfaceResult IOResultToResultCode(std::uint16_t ioResult)
{
    switch (ioResult) {
    case 0: return KV6Result::OK;
    case 100: return KV6Result::ErrorReadingFile;
    case 101: return KV6Result::ErrorSavingDataFile;
    default: return KV6Result::UnknownIOError;
    }
}

TKV6InterfaceResult FileErrorToResultCode(QFileDevice::FileError error)
{
    switch (error) {
    // Going through the numeric codes keeps the mapping in one place. Failures to open a file fall
    // under the default.
    case QFileDevice::NoError: return IOResultToResultCode(0);
    case QFileDevice::ReadError: return IOResultToResultCode(100);
    case QFileDevice::WriteError: return IOResultToResultCode(101);
    default: return KV6Result::UnknownIOError;
    }
}

void LoggerDelay(std::uint16_t milliseconds)
{
    TimedSleep(milliseconds);
}

bool IsByteInFlagSetA(std::uint8_t value)
{
    return kFlagSetA[value];
}

bool IsByteInFlagSetB(std::uint8_t value)
{
    return kFlagSetB[value];
}

// --- 2010 time codes and 24-bit fields -------------------------------------------------------

std::uint16_t DateTimeToQuarterHours2010(TDateTime value)
{
    // The field is 16 bits of quarter hours: it ends 65535 quarter hours after the epoch
    // (day 40861.65625), and every later instant takes the all-ones code rather than wrapping.
    const double quarters = (value - kEpoch2010) * 96.0;
    if (!(quarters > 0.0))
        return 0;  // before the epoch, or not a number
    // The limit is tested before the cast, since converting a double too large for the integer
    // type is undefined. Noon on the first day, 40179.5, gives 48.
    if (quarters >= kMaxQuarterHours2010)
        return kMaxQuarterHours2010;
    return static_cast<std::uint16_t>(Round(quarters));
}

// Only the low 24 bits count. A blank field converts like any other number, so check
// IsSetMinutes2010 first. The added half second is far below half a minute, so
// DateTimeToMinutes2010 gives the same count back.
TDateTime Minutes2010ToDateTime(std::uint32_t count)
{
    // Half a second more, so that a later truncation to whole seconds stays on the same minute.
    return double(count & kMaxMinutes2010) / kMinutesPerDay + kEpoch2010 + 0.5 / kSecondsPerDay;
}

std::uint32_t DateTimeToMinutes2010(TDateTime value)
{
    const double minutes = (value - kEpoch2010) * kMinutesPerDay;
    if (!(minutes > 0.0))
        return 0;
    if (minutes >= kMaxMinutes2010)
        return kMaxMinutes2010;
    return static_cast<std::uint32_t>(Round(minutes));
}

bool IsValidMinutes2010(std::uint32_t count)
{
    return count != kBlankMinutes2010;
}

// Zero counts as not set; it is also what DateTimeToMinutes2010 gives for the epoch, earlier times
// and NaN.
bool IsSetMinutes2010(std::uint32_t count)
{
    return IsValidMinutes2010(count) && count != 0;
}

// The top byte is dropped and there is no sign extension: 0xFFFFFF gives 16777215, never -1.
std::int32_t ThreeBytesToInteger(std::uint32_t value)
{
    return static_cast<std::int32_t>(value & 0xFFFFFFu);
}

// Lowest byte first: 0x123456 is stored as 56 34 12 in hex, and bits above 24 are lost.
void PutThreeBytes(std::uint32_t value, std::span<std::uint8_t, 3> destination)
{
    destination[0] = static_cast<std::uint8_t>(value);
    destination[1] = static_cast<std::uint8_t>(value >> 8);
    destination[2] = static_cast<std::uint8_t>(value >> 16);
}

// --- owner and TSN texts ---------------------------------------------------------------------

QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString TextToField40(const QString& text)
{
    QString field(kOwnerFieldLength, QLatin1Char(' '));
    const QString head = text.left(kOwnerFieldLength);
    field.replace(0, head.size(), head);
    return field;
}

QString PadText40(const QString& text)
{
    // The cut comes first because leftJustified leaves a longer text whole by default.
    return text.left(kOwnerFieldLength).leftJustified(kOwnerFieldLength, QLatin1Char(' '));
}

bool IsDigitChar(QChar character)
{
    return character >= QLatin1Char('0') && character <= QLatin1Char('9');
}

// Any character that is not a digit gives 9, so use IsDigitChar to tell it from a real 9.
int DigitCharToValue(QChar character)
{
    return IsDigitChar(character) ? character.unicode() - '0' : 9;
}

int CheckTSNText(const QString& text)
{
    if (text.size() != kTSNFieldLength || !text.startsWith(QLatin1String("TSN ")))
        return 4;
    // Tested before the loop, which would report the default text as partly blank. In the loop a
    // bad character outranks blanks: "TSN 12_A5678" gives 2, "TSN 12__5678" gives 1.
    if (text == QLatin1String(kDefaultTSNText))
        return 3;
    bool partlyBlank = false;
    for (qsizetype i = 4; i < kTSNFieldLength; ++i) {
        if (text[i] == QLatin1Char('_'))
            partlyBlank = true;
        else if (!IsDigitChar(text[i]))
            return 2;
    }
    return partlyBlank ? 1 : 0;
}

QString TSNFieldToText(std::span<const std::uint8_t, 12> field)
{
    return FromWindows1252(QByteArray(reinterpret_cast<const char*>(field.data()), kTSNFieldLength));
}

QString ShortTextFromBytes8(std::span<const std::uint8_t, 8> bytes)
{
    // Without a zero byte all 8 bytes are used; a zero in first place gives an empty text.
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), end - bytes.begin());
    return TrimBlanks(FromWindows1252(raw));
}

// The field is brought to 40 characters even when 0 is returned. Only the prefix "TSN " is
// matched, not the eight characters after it, and a TSN already in last place also returns 1.
int MoveTSNToEndOfOwnerText(QString& ownerField)
{
    if (ownerField.size() != kOwnerFieldLength)
        ownerField = PadText40(ownerField);
    const qsizetype at = ownerField.indexOf(QLatin1String("TSN "));  // 0-based
    if (at < 0 || at + kTSNFieldLength > kOwnerFieldLength)
        return 0;
    const QString tsn = ownerField.mid(at, kTSNFieldLength);
    // The old place is blanked before the new one is written, since they can overlap: a TSN at
    // index 20 covers 20..31 and moves to 28..39.
    ownerField.replace(at, kTSNFieldLength, QString(kTSNFieldLength, QLatin1Char(' ')));
    ownerField.replace(kOwnerFieldLength - kTSNFieldLength, kTSNFieldLength, tsn);

    // A digit one character before the TSN goes to position 27 (index 26). When it already stands
    // there, moving and then blanking its old place would erase it.
    constexpr qsizetype kDigitIndex = 26;
    // One character lies between digit and TSN: with the TSN at index 10 the digit is looked for
    // at 8. As the TSN starts at 28 at the latest, this index never reaches the moved text.
    const qsizetype digitAt = at - 2;
    if (digitAt >= 0 && digitAt != kDigitIndex && IsDigitChar(ownerField[digitAt])) {
        ownerField[kDigitIndex] = ownerField[digitAt];
        ownerField[digitAt] = QLatin1Char(' ');
    }
    return 1;
}

bool IsKernelFieldNonBlank(std::uint16_t recalibrationField)
{
    return recalibrationField != 0x2020;
}

// The result is always 0..3: low values stand for themselves, 32 gives 2 and everything else gives
// 3.
int ClassifyKernelByte(std::uint8_t stateByte)
{
    if (stateByte <= 3)
        return stateByte;
    return stateByte == 32 ? 2 : 3;
}

// The full word range maps to 0 up to about 30.54.
double OrvoScaledWordToReal(std::uint16_t value)
{
    return value / 2145.7672119140625;
}

}  // namespace kvw
