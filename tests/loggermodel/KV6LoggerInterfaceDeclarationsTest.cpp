/*
 * Checks result code texts, command statistics, byte sets, packed time codes and fixed-width text
 * fields of the logger interface. Result texts are compared with a tab-separated fixture file, the
 * other expectations are literals in the tests. The statistics test is the one where order
 * matters: it builds up one array through several calls, reads the totals and a grid row from it,
 * and clears it last. The time code tests concentrate on the edges of the 16-bit and 24-bit
 * fields, where a count must clamp and not wrap.
 */
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(ResultCodes, EveryCodeHasItsTextAndOthersAreInvalid)
{
    QFile file(test::FixturePath(QStringLiteral("loggermodel/result_texts.tsv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A shortened fixture would otherwise pass with fewer codes checked, because the loop only
    // visits the lines it finds.
    ASSERT_EQ(lines.size(), 173);
    for (const QString& line : lines) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Each line holds a decimal code, a tab and the text; everything after the first tab
        // belongs to the text.
        const unsigned code = line.left(tab).toUInt();
        EXPECT_EQ(ResultCodeText(code), line.mid(tab + 1)) << code;
        EXPECT_EQ(ResultText(code), line.mid(tab + 1)) << code;
    }
    // Two codes may share one text, so a text cannot be turned back into its code.
    EXPECT_EQ(ResultCodeText(21), ResultCodeText(172));
    // 173 is ADh. The number is in hexadecimal here, whereas ResultCodeShortText reports the same
    // code in decimal, and 1234h shows that the code is not cut to one byte.
    EXPECT_EQ(ResultCodeText(173), QStringLiteral("Invalid (ADh)"));
    EXPECT_EQ(ResultCodeText(255), QStringLiteral("Invalid (FFh)"));
    EXPECT_EQ(ResultCodeText(0x1234), QStringLiteral("Invalid (1234h)"));
}

TEST(ResultCodes, FileIOResultsMapToTheirCodes)
{
    // 0 is success, and 100 and 101 get the same codes as a Qt read error and write error below.
    // The other numbers tried share the general code 172.
    const std::pair<std::uint16_t, int> cases[] = {{0, 0}, {100, 60}, {101, 162}, {2, 172}, {5, 172}, {65535, 172}};
    for (const auto& [io, code] : cases)
        EXPECT_EQ(IOResultToResultCode(io), code) << io;
    const std::pair<QFileDevice::FileError, int> errors[] = {
        {QFileDevice::NoError, 0},   {QFileDevice::ReadError, 60}, {QFileDevice::WriteError, 162},
        {QFileDevice::OpenError, 172}, {QFileDevice::ResourceError, 172}};
    for (const auto& [error, code] : errors)
        EXPECT_EQ(FileErrorToResultCode(error), code) << error;
}

TEST(CommandStats, TotalsCollectCountsButNotDelays)
{
    // Two names make three rows: the extra last row, Totals, is kept up to date by the calls below
    // and is not meant to be passed as a command's own row.
    TCommandStatsArray stats = MakeCommandStatsArray({QStringLiteral("Status"), QStringLiteral("Read")});
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(stats.back().Name, QStringLiteral("Totals"));

    AddCommandStat(stats, 0, CommandStat::PacketsSent);
    AddCommandStat(stats, 1, CommandStat::PacketsSent, 2);
    AddCommandStat(stats, 1, CommandStat::Responses);
    AddCommandStat(stats, 1, CommandStat::Responses);
    // The flag marks the first delay, which sets both shortest and longest to 30. Without it the
    // shortest would be compared with the initial 0 and stay there. The next calls lower the
    // shortest to 10 and raise the longest to 50.
    RecordCommandDelay(stats, 1, 30, true);
    RecordCommandDelay(stats, 1, 10, false);
    RecordCommandDelay(stats, 1, 50, false);
    AddCommandStat(stats, 1, CommandStat::SummedDelay, 5);  // a delay counter never reaches Totals
    // A "most" counter keeps the maximum, in Totals as well: 3 and 2 give 3 there, not 5.
    RaiseCommandStat(stats, 0, CommandStat::MostPlainAttempts, 3);
    RaiseCommandStat(stats, 1, CommandStat::MostPlainAttempts, 2);
    AddCommandStat(stats, 7, CommandStat::PacketsSent);  // no such row: ignored
    AddCommandStat(stats, 0, 16);                        // no such counter: ignored

    EXPECT_EQ(stats[2].Counter(CommandStat::PacketsSent), 3u);
    EXPECT_EQ(stats[2].Counter(CommandStat::Responses), 2u);
    EXPECT_EQ(stats[1].Counter(CommandStat::ShortestDelay), 10u);
    EXPECT_EQ(stats[1].Counter(CommandStat::LongestDelay), 50u);
    // 30 + 10 + 50 from the recorded delays, plus the 5 added directly.
    EXPECT_EQ(stats[1].Counter(CommandStat::SummedDelay), 95u);
    for (int delay : {CommandStat::ShortestDelay, CommandStat::LongestDelay, CommandStat::SummedDelay})
        EXPECT_EQ(stats[2].Counter(delay), 0u);
    EXPECT_EQ(stats[2].Counter(CommandStat::MostPlainAttempts), 3u);
    EXPECT_EQ(stats[1].Counter(CommandStat::MostPlainAttempts), 2u);

    const QStringList row = CommandStatsGridRow(stats[1]);
    ASSERT_EQ(row.size(), 16);
    EXPECT_EQ(row[0], QStringLiteral("Read"));
    EXPECT_EQ(row[1], QStringLiteral("2"));
    // The mean divides the summed delay by the Responses counter, not by the number of recorded
    // delays: 95 / 2 = 47.5, although three delays were recorded. Code that records a delay must
    // therefore count the response itself.
    EXPECT_EQ(row[7], QLocale().toString(47.5, 'f', 2));  // shown in the user's locale
    // With no responses the cell stays empty, which also avoids a division by zero.
    EXPECT_EQ(CommandStatsGridRow(stats[0])[7], QString());  // no response: no mean

    // Clearing zeroes counters 1 to 15 in every row, Totals included, but keeps the names, so the
    // array can be used again without rebuilding it.
    ClearCommandStats(stats);
    for (const auto& record : stats)
        for (int counter = 1; counter <= 15; ++counter)
            EXPECT_EQ(record.Counter(counter), 0u);
    EXPECT_EQ(stats[0].Name, QStringLiteral("Status"));
}

TEST(CaseIdSets, MembershipFollowsTheRanges)
{
    struct Case { int value; bool inA; bool inB; };
    // Several values sit on both sides of a range edge, such as 2 and 3, 30 and 31, or 96 and 97.
    // The sets overlap: 0 and 254 are in both, so membership in one says nothing about the other.
    const Case cases[] = {{0, true, true},    {2, false, false},  {3, true, false},   {30, true, false},
                          {31, false, true},  {34, false, false}, {35, false, true},  {40, false, false},
                          {96, true, false},  {97, false, true},  {100, false, false}, {179, false, false},
                          {233, false, true}, {247, false, false}, {254, true, true},  {255, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsByteInFlagSetA(std::uint8_t(c.value)), c.inA) << c.value;
        EXPECT_EQ(IsByteInFlagSetB(std::uint8_t(c.value)), c.inB) << c.value;
    }
}

TEST(TimeCodes2010, QuarterHoursClampAtTheEndOfTheSixteenBitField)
{
    struct Case { TDateTime day; int code; };
    // A quarter hour is 1/96 day, so the largest code 65535 lies 682.65625 days after the epoch.
    // Day 40862 would need 683 * 96 = 65568, which would wrap to 32 and look like a date in early
    // January 2010. Earlier days and NaN give 0.
    const Case cases[] = {
        {40178.0, 0},              // 31 December 2009
        {40179.0, 0},              // the epoch
        {40179.25, 24},            // 06:00
        {40179.0 + 7.0 / 1440, 0},   // to the nearest quarter hour
        {40179.0 + 8.0 / 1440, 1},
        {40861.65625, 65535},      // the last instant the field can hold
        {40861.65625 - 1.0 / 96, 65534},
        {40862.0, 65535},          // beyond it: all ones, not a wrapped count
        {50000.0, 65535},
        {56563.0, 65535},
        {std::nan(""), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateTimeToQuarterHours2010(c.day), c.code) << c.day;
}

TEST(TimeCodes2010, MinutesRoundTripAndClamp)
{
    struct Case { TDateTime day; std::uint32_t code; };
    // Codes are whole minutes in 24 bits, rounded to the nearest: 29 seconds give 0 and 31 give 1.
    // The largest, FFFFFFh, is 11650.84375 days after the epoch, and later days stay there.
    const Case cases[] = {{40000.0, 0},          {40179.0, 0},
                          {40180.0, 1440},       {40179.0 + 29.0 / 86400, 0}, {40179.0 + 31.0 / 86400, 1},
                          {51829.84375, 0xFFFFFF}, {51829.84375 - 1.0 / 1440, 0xFFFFFE},
                          {60000.0, 0xFFFFFF}};
    for (const Case& c : cases)
        EXPECT_EQ(DateTimeToMinutes2010(c.day), c.code) << c.day;

    // Decoding lands half a second after the minute. Encoding rounds to the nearest minute, so the
    // extra half second disappears again and the round trip below is exact.
    EXPECT_DOUBLE_EQ(Minutes2010ToDateTime(1440), 40180.0 + 0.5 / 86400);
    EXPECT_DOUBLE_EQ(Minutes2010ToDateTime(0x01000000 + 1440), 40180.0 + 0.5 / 86400);  // high byte ignored
    EXPECT_EQ(DateTimeToMinutes2010(Minutes2010ToDateTime(123456)), 123456u);

    // 202020h is three ASCII blanks, an empty field and not a time. Zero is valid but not set, so
    // the two checks are not interchangeable.
    EXPECT_FALSE(IsValidMinutes2010(0x202020));
    EXPECT_TRUE(IsValidMinutes2010(0));
    EXPECT_FALSE(IsSetMinutes2010(0));
    EXPECT_FALSE(IsSetMinutes2010(0x202020));
    EXPECT_TRUE(IsSetMinutes2010(1));
}

TEST(ThreeByteFields, StoreLowBytesFirstAndDropTheHighByte)
{
    std::array<std::uint8_t, 3> bytes{};
    PutThreeBytes(0xAB123456, bytes);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 3>{0x56, 0x34, 0x12}));
    // The result is masked, not sign-extended, so a field of all ones gives 16777215 and not -1.
    EXPECT_EQ(ThreeBytesToInteger(0xAB123456), 0x123456);
    EXPECT_EQ(ThreeBytesToInteger(0xFFFFFFFF), 0xFFFFFF);
}

TEST(TsnTexts, CheckClassifiesEveryForm)
{
    // 0 is a complete number, 1 has some places still underscores, 2 contains another character (a
    // blank included), 3 is all underscores, and 4 has the wrong length or prefix. The form with a
    // leading blank has the right length of 12 and fails on its shifted prefix.
    const std::pair<const char*, int> cases[] = {
        {"TSN 12345678", 0}, {"TSN 1234____", 1}, {"TSN 1234A678", 2}, {"TSN ________", 3},
        {"XSN 12345678", 4}, {"TSN 1234567", 4},  {" TSN 1234567", 4}, {"", 4},
        {"TSN _234567_", 1}, {"TSN 12 45678", 2},
    };
    for (const auto& [text, result] : cases)
        EXPECT_EQ(CheckTSNText(QString::fromLatin1(text)), result) << text;
}

TEST(TsnTexts, TsnInOwnerTextMovesToTheEnd)
{
    struct Case { const char* owner; const char* expected; int result; };
    // The field has 40 positions and a TSN takes 12, so it ends up in positions 29 to 40, with a
    // moved digit at 27 and a blank at 28.
    const Case cases[] = {
        // a digit before the TSN goes to position 27
        {"Cold store 5 TSN 12345678", "Cold store                5 TSN 12345678", 1},
        // no digit before it: only the TSN moves
        {"Depot TSN 12345678", "Depot                       TSN 12345678", 1},
        // the TSN already ends the field with a digit at position 27: nothing may be lost
        {"Store                     7 TSN 87654321", "Store                     7 TSN 87654321", 1},
        // a TSN that would run past the end, and none at all
        {"Store                           TSN 1234", "Store                           TSN 1234", 0},
        {"Cold store 5", "Cold store 5                            ", 0},
    };
    for (const Case& c : cases) {
        // The function edits the field in place and works on the full width, so the text is padded
        // to 40 characters first. Its result tells whether a complete TSN was found, not whether
        // anything moved.
        QString field = TextToField40(QString::fromLatin1(c.owner));
        EXPECT_EQ(MoveTSNToEndOfOwnerText(field), c.result) << c.owner;
        EXPECT_EQ(field, QString::fromLatin1(c.expected).leftJustified(40)) << c.owner;
        EXPECT_EQ(field.size(), 40);
    }
}

TEST(ShortTexts, FieldsAndDigits)
{
    EXPECT_EQ(TextToField40(QStringLiteral("Owner")), QStringLiteral("Owner").leftJustified(40));
    EXPECT_EQ(TextToField40(QString(50, QLatin1Char('x'))), QString(40, QLatin1Char('x')));
    EXPECT_EQ(PadText40(QString(41, QLatin1Char('y'))).size(), 40);
    // Only blanks are trimmed. The tab stops the trimming at the right end, so the blank before it
    // survives as well.
    EXPECT_EQ(TrimBlanks(QStringLiteral("  a b \t ")), QStringLiteral("a b \t"));

    // Reading stops at the NUL, so the bytes behind it never show; blanks around the rest are then
    // trimmed.
    const std::array<std::uint8_t, 8> withNul{' ', 'A', 'b', ' ', 0, 'Z', 'Z', 'Z'};
    EXPECT_EQ(ShortTextFromBytes8(withNul), QStringLiteral("Ab"));
    // Without a NUL all eight bytes count. Each byte becomes one character, so E9h turns into
    // U+00E9 and is not read as part of a UTF-8 sequence.
    const std::array<std::uint8_t, 8> full{'O', 'w', 'n', 'e', 'r', 0xE9, ' ', ' '};
    EXPECT_EQ(ShortTextFromBytes8(full), QStringLiteral("Owner\u00e9"));
    const std::array<std::uint8_t, 12> tsn{'T', 'S', 'N', ' ', '1', '2', '3', '4', '5', '6', '7', '8'};
    EXPECT_EQ(TSNFieldToText(tsn), QStringLiteral("TSN 12345678"));

    EXPECT_EQ(DigitCharToValue(QLatin1Char('7')), 7);
    // Characters that are not digits also give 9, so a result of 9 does not prove that a digit was
    // there.
    EXPECT_EQ(DigitCharToValue(QLatin1Char('A')), 9);
    EXPECT_EQ(DigitCharToValue(QLatin1Char(' ')), 9);
    // QChar::isDigit would accept this character, so it cannot replace the function.
    EXPECT_FALSE(IsDigitChar(QChar(0x0663)));  // a digit of another script is not one of ours
}

TEST(KernelFields, BlankAndStateClassification)
{
    // 2020h is two ASCII blanks; one byte that differs is enough to make the field non-blank.
    EXPECT_FALSE(IsKernelFieldNonBlank(0x2020));
    EXPECT_TRUE(IsKernelFieldNonBlank(0x2030));
    // 0 and the blank, 32, have kinds of their own; the other values tried fall into kind 3.
    const std::pair<int, int> cases[] = {{0, 0}, {3, 3}, {4, 3}, {32, 2}, {255, 3}};
    for (const auto& [state, kind] : cases)
        EXPECT_EQ(ClassifyKernelByte(std::uint8_t(state)), kind) << state;
    // The word is divided by the scale in floating point, giving about 9.9997 here.
    EXPECT_DOUBLE_EQ(OrvoScaledWordToReal(21457), 21457 / 2145.7672119140625);
}

}  // namespace
}  // namespace kvw
