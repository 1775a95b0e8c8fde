/*
 * Fixes the exact results of small text helpers: number formatting and parsing, counts and sizes
 * for display, searching, macro replacement, bracket handling and appending. Most tests are tables
 * that pair an input with its expected text and run through one loop. Tests whose results depend
 * on the default locale set it first, while the ones for file texts set a German locale to show
 * that it has no effect. Parsing tests pass a default that no valid row yields, so a rejected text
 * cannot be mistaken for a parsed one.
 */
#include "foundation/FormattingUtilities.h"
#include "foundation/StringUtilities.h"

#include "support/ScopedLocale.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kvw {
namespace {

std::string S(const QString& text)
{
    return text.toStdString();
}

TEST(StringUtilities, BlankMeansOnlyControlCodesAndBlanks)
{
    EXPECT_TRUE(IsBlank(QString()));
    EXPECT_TRUE(IsBlank(QStringLiteral(" \t\r\n")));
    // A code 0 character counts as blank, like the other control codes.
    EXPECT_TRUE(IsBlank(QString(QChar(0))));
    EXPECT_FALSE(IsBlank(QStringLiteral("0")));
    EXPECT_TRUE(IsNotBlank(QStringLiteral("  x ")));
}

TEST(StringUtilities, ChoiceAndBooleanTexts)
{
    // The text for false comes first and the one for true second.
    EXPECT_EQ(S(IfThenText("no", "yes", true) + IfThenText("no", "yes", false)), "yesno");
    EXPECT_EQ(S(TextIf("x", false) + TextIf("y", true)), "y");
    // The first text is just tested and the second is returned: " " gives nothing, "c" gives "b".
    EXPECT_EQ(S(TextIfNotBlank(" ", "a") + TextIfNotBlank("c", "b")), "b");
    EXPECT_EQ(S(TextOrDash("t", false)), "-");
    EXPECT_EQ(S(BoolToLowerText(true) + BoolToLowerText(false)), "truefalse");
    EXPECT_EQ(S(BoolToYesNo(false) + YesNoText(true) + YNText(true) + YNText(false)), "NoYesYN");
    EXPECT_EQ(S(BoolToOnOff(true) + OnOffText(false) + BoolToTrueFalse(true)), "ONOFFTRUE");
}

TEST(StringUtilities, FileFloatTextsAreLocaleFreeAndExact)
{
    const test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    // The exact form has 15 significant digits and a four-digit exponent, so 123456789.123456789
    // ends in ...123457E+0008. The fixed forms round to their decimals: -0.0025 becomes -0.003
    // with three, and 1e-300 becomes plain zero.
    struct Case
    {
        double value;
        const char* exact;
        const char* fixed8;
        const char* fixed3;
    } const cases[] = {
        {1.0, "1.00000000000000E+0000", "1.00000000", "1.000"},
        {-0.0025, "-2.50000000000000E-0003", "-0.00250000", "-0.003"},
        {0.0, "0.00000000000000E+0000", "0.00000000", "0.000"},
        {0.5, "5.00000000000000E-0001", "0.50000000", "0.500"},
        {-1.25, "-1.25000000000000E+0000", "-1.25000000", "-1.250"},
        {123456789.123456789, "1.23456789123457E+0008", "123456789.12345679", "123456789.123"},
        {1e-300, "1.00000000000000E-0300", "0.00000000", "0.000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(S(FloatToExactText(c.value)), c.exact);
        EXPECT_EQ(S(FloatToFixed8Text(c.value)), c.fixed8);
        EXPECT_EQ(S(FloatToFixed3Text(c.value)), c.fixed3);
    }
}

TEST(StringUtilities, ValToFloatDefReadsOnlyWholeNumbers)
{
    // Leading spaces are accepted, but a leading tab or a trailing space is not. A text must be a
    // number from end to end, so "1e" and "1.2.3" give the default, and so do "1e999", which
    // overflows a double, and digits of other scripts.
    struct Case
    {
        const char* text;
        double expected;
    } const cases[] = {
        {"1.5", 1.5},    {" 1.5E3", 1500.0}, {"-2", -2.0},  {"+.5", 0.5},   {"7.", 7.0},
        {"1e-2", 0.01},  {"1,5", -1.0},      {"", -1.0},    {"1.5 ", -1.0}, {"abc", -1.0},
        {"1.2.3", -1.0}, {"inf", -1.0},      {"nan", -1.0}, {"0x10", -1.0}, {"1e", -1.0},
        {"\t1", -1.0},   {"1e999", -1.0},    {".", -1.0},   {"- 1", -1.0},  {"١", -1.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValToFloatDef(QString::fromUtf8(c.text), -1.0), c.expected) << c.text;
    EXPECT_EQ(ValToFloatDef("1,5", 7.0), 7.0);
}

TEST(StringUtilities, ValToFloatDefAnySeparatorReadsDecimalCommas)
{
    // Either separator may stand for the decimal point, but just once: "1,2,3" gives the default.
    struct Case
    {
        const char* text;
        double expected;
    } const cases[] = {
        {"1,5", 1.5}, {"1.5", 1.5}, {" -2,5E3", -2500.0}, {"1,2,3", -1.0}, {"1,5 ", -1.0}, {",", -1.0}, {"x", -1.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValToFloatDefAnySeparator(QString::fromUtf8(c.text), -1.0), c.expected) << c.text;
}

TEST(StringUtilities, StrToIntDefReadsWholeDecimal32BitIntegers)
{
    // The rows on both sides of 2147483647 show that a value out of range gives the default
    // instead of wrapping. Unlike ValToFloatDef, a leading tab is accepted here.
    struct Case
    {
        const char* text;
        std::int32_t expected;
    } const cases[] = {
        {"12", 12},          {" -5", -5},  {"\t+7", 7},   {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"2147483648", -9},  {"1 ", -9},   {"", -9},      {"  ", -9},                {"1.5", -9},
        {"0x10", -9},        {"12abc", -9}, {"- 1", -9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(c.text), -9), c.expected) << c.text;
}

TEST(StringUtilities, ExactTextReadsBackToTheSameValue)
{
    // Fifteen digits do not always identify a double, so the comparison allows a relative error of
    // 1e-14. One third, for example, comes back as 0.333333333333333.
    for (const double value : {1.0 / 3.0, -2.5e-7, 12345.678, 0.1, 6.02214076e23})
        EXPECT_NEAR(ValToFloatDef(FloatToExactText(value), 0.0), value, std::fabs(value) * 1e-14);
}

TEST(StringUtilities, KeepPrintableTextKeepsAccentsAndDropsXmlIllegalControls)
{
    // Tab, LF, CR and code 127 stay; codes 0, 1 and 31 and U+FFFE go. The lone surrogate 0xD800
    // stands right before the emoji, which is a surrogate pair itself, so the filter must drop the
    // first unit and still keep the pair.
    const QString text = QStringLiteral("a\tb\nc\rd") + QChar(1) + QChar(0) + QChar(31) + QChar(127) +
                         QStringLiteral("é°€") + QChar(0xFFFE) + QChar(0xD800) + QStringLiteral("😀");
    EXPECT_EQ(KeepPrintableText(text), QStringLiteral("a\tb\nc\rd") + QChar(127) + QStringLiteral("é°€😀"));
}

TEST(StringUtilities, SmallTexts)
{
    // PadRight never shortens a text that is already longer, and LeftText accepts counts that are
    // too large or negative.
    EXPECT_EQ(S(PadRight("ab", 4) + "|" + PadRight("abcdef", 3)), "ab  |abcdef");
    EXPECT_EQ(S(LeftText("abc", 2) + LeftText("abc", 9) + LeftText("abc", -1)), "ababc");
    EXPECT_TRUE(IsDigit(u'0') && IsDigit(u'9'));
    EXPECT_FALSE(IsDigit(u'a') || IsDigit(QChar(0x0661)));
    // The value's size shifts the base number of decimals: 0.05 adds two, 0.1 adds one, and 50
    // takes one away from base 1. The result does not go below 0, as 123 with base 0 shows. The
    // sign is ignored, so -0.5 adds one, and zero and NaN are treated like the smallest values.
    struct Case
    {
        int base;
        double value;
        int expected;
    } const cases[] = {{0, 0.05, 2}, {0, 0.1, 1},  {0, 123.0, 0}, {0, 0.0, 2},   {2, 0.05, 4},
                       {0, -0.5, 1}, {1, 50.0, 0}, {0, NAN, 2},   {0, 0.0999, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(DecimalsNeeded(c.base, c.value), c.expected) << c.base << " " << c.value;
    EXPECT_EQ(DecimalsNeeded(0.001), 3);
}

TEST(StringUtilities, CountsAndPlurals)
{
    // The thousands separator comes from the default locale, so it is fixed to get "1,024".
    const test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    // A final y becomes "ies" unless a vowel stands before it: "entry" changes, "day" does not.
    // The ending is added in lower case even to capitals, which gives "CITies". Just a count of
    // exactly 1 takes the singular, so -1 gives "samples".
    struct Case
    {
        const char* noun;
        std::int64_t count;
        const char* expected;
    } const cases[] = {
        {"file", 1, "1 file"},   {"file", 0, "0 files"},        {"entry", 2, "2 entries"},
        {"day", 2, "2 days"},    {"class", 3, "3 classes"},     {"KEY", 2, "2 KEYs"},
        {"CITY", 2, "2 CITies"}, {"file", 1024, "1,024 files"}, {"y", 2, "2 ies"},
        {"", 2, "2 s"},          {"sample", -1, "-1 samples"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(CountText(c.noun, c.count)), c.expected);
    // This value has no positive counterpart in 64 bits, so code that negated it before grouping
    // the digits would overflow.
    EXPECT_EQ(S(IntToThousandsText(std::numeric_limits<std::int64_t>::min())), "-9,223,372,036,854,775,808");
}

TEST(StringUtilities, ByteSizeTextStepsAndLocale)
{
    // Units step by 1024: 1023 is still bytes and 1536 / 1024 gives 1.5 K. Small amounts show one
    // decimal even when it is zero (5.0 M), larger ones such as 20 K none. The locale changes the
    // separators but not the unit letters.
    struct Case
    {
        std::int64_t bytes;
        const char* english;
        const char* german;
    } const cases[] = {
        {0, "0 b", "0 b"},
        {1023, "1,023 b", "1.023 b"},
        {1536, "1.5 K", "1,5 K"},
        {20480, "20 K", "20 K"},
        {5LL << 20, "5.0 M", "5,0 M"},
        {100LL << 20, "100 M", "100 M"},
        {(3LL << 30) / 2, "1.5 G", "1,5 G"},
        {500LL << 30, "500 Gb", "500 Gb"},
        {3LL << 40, "3.0 T", "3,0 T"},
    };
    for (const auto& c : cases) {
        const test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(S(ByteSizeText(c.bytes)), c.english);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(S(ByteSizeText(c.bytes)), c.german);
    }
}

TEST(StringUtilities, SearchAndReplace)
{
    // Positions count from 1 and 0 means not found, which is also the answer for an empty search
    // text. PosText ignores case; PosFrom does not, and it starts at the given position but still
    // counts from the start of the text.
    EXPECT_EQ(PosText("B", "abc"), 2);
    EXPECT_EQ(PosText("", "abc") + PosText("abcd", "abc") + PosText("x", "abc"), 0);
    EXPECT_EQ(PosFrom("a", 2, "abca"), 4);
    EXPECT_EQ(PosFrom("A", 1, "abca"), 0);
    // The last argument chooses between the first match and all of them; case must match either
    // way.
    EXPECT_EQ(S(StringReplaceEx("aXbXc", "X", "-", false)), "a-bXc");
    EXPECT_EQ(S(StringReplaceEx("aXbXc", "X", "-", true)), "a-b-c");
    EXPECT_EQ(S(StringReplaceEx("aXbXc", "x", "-", true)), "aXbXc");
    EXPECT_EQ(S(StringReplaceAllIgnoreCase("aXbxc", "x", "--")), "a--b--c");
    EXPECT_EQ(S(ReplaceMacro("Hi %NAME%, %name%!", "Name", "Jo")), "Hi Jo, Jo!");
}

TEST(StringUtilities, QuoteAwareReplacing)
{
    // Text put in outside quotes arrives wrapped in quotes of its own. Whole runs are matched from
    // the left, so "YY" in "YYY" leaves one Y, and "aWbW" holds no "WW" because its letters are
    // apart. An unclosed quote counts as open to the end of the text.
    struct Case
    {
        QString actual;
        const char* expected;
    } const cases[] = {
        {ReplaceCharOutsideQuotes("L-\"L\"-l", u'L', "S12"), "\"S12\"-\"L\"-\"S12\""},
        {ReplaceInsideQuotes("%a% \"x %A% y\" %a%", "%a%", "1"), "%a% \"x 1 y\" %a%"},
        {ReplaceMacroInsideQuotes("\"%User%\"-%user%", "USER", "jo"), "\"jo\"-%user%"},
        {ReplaceInsideQuotes("a \"unclosed %x%", "%x%", "1"), "a \"unclosed 1"},
        {ReplaceWordOutsideQuotes("WW-ww \"WW\" W", "WW", "07"), "\"07\"-\"07\" \"WW\" W"},
        {ReplaceWordOutsideQuotes("YYY", "YY", "r"), "\"r\"Y"},
        {ReplaceWordOutsideQuotes("aWbW", "WW", "r"), "aWbW"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(c.actual), c.expected);
}

TEST(StringUtilities, EnvironmentMacros)
{
    // Both variables must be prepared before the table, because its rows call the expansion while
    // the array is being built.
    qputenv("KVW_TEST_VALUE", "v1");
    qunsetenv("KVW_TEST_UNSET");
    // A variable that is not set expands to nothing. Single percent signs and a macro without its
    // closing pair stay as they are.
    struct Case
    {
        QString actual;
        const char* expected;
    } const cases[] = {
        {ExpandEnvironmentMacros("a%%KVW_TEST_VALUE%%b"), "av1b"},
        {ExpandEnvironmentMacros("%%KVW_TEST_UNSET%%x"), "x"},
        {ExpandEnvironmentMacros("a%b%c%%KVW_TEST_VALUE%%"), "a%b%cv1"},
        {ExpandEnvironmentMacros("100%"), "100%"},
        {ExpandEnvironmentMacros("a%%KVW_TEST_VALUE"), "a%%KVW_TEST_VALUE"},
        {ExpandEnvironmentMacrosInsideQuotes("%%KVW_TEST_VALUE%%\"%%KVW_TEST_VALUE%%\""),
         "%%KVW_TEST_VALUE%%\"v1\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(c.actual), c.expected);
    // USERPROFILE is expected to give the value of HOME.
    EXPECT_EQ(S(ExpandEnvironmentMacros("%%USERPROFILE%%")), S(qEnvironmentVariable("HOME")));
    // The name is matched without regard to case, although the variable was set in capitals.
    EXPECT_EQ(S(ExpandEnvironmentMacros("%%kvw_test_value%%")), "v1");
}

TEST(StringUtilities, BracketedText)
{
    // Without a matching pair both functions return the whole text, also when the brackets stand
    // in the wrong order, as in "x > y <". In "x (y) [z]" the square pair is taken and the round
    // one stays. Results are trimmed.
    struct Case
    {
        const char* text;
        const char* removed;
        const char* extracted;
    } const cases[] = {
        {"Jane Doe <jane@example.com>", "Jane Doe", "jane@example.com"},
        {"a <b", "a <b", "a <b"},
        {"x (y) [z]", "x (y)", "z"},
        {"x > y <", "x > y <", "x > y <"},
        {"  { inner }  tail", "tail", "inner"},
        {"plain", "plain", "plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(S(RemoveBracketedText(c.text)), c.removed) << c.text;
        EXPECT_EQ(S(ExtractBracketedText(c.text)), c.extracted) << c.text;
    }
}

TEST(StringUtilities, Appends)
{
    QString text;
    AppendText(text, "a");
    AddTextToString(text, "");
    AppendTextByChars(text, "b");
    AppendChar(text, u'c');
    AddCharToString(text, u'd');
    AppendCR(text);
    AppendLine(text, "line");
    AppendFormattedLine(text, "%d-%s", {5, "x"});
    // A text argument for %d does not throw out of the call; the error message is appended as a
    // line in place of the formatted text.
    AppendFormattedLine(text, "%d", {"bad"});
    AppendSeparatorLine(text);
    // Takes one character off the end of the separator line, which leaves the underscore and a CR.
    DeleteLastChar(text);
    EXPECT_EQ(S(text),
              "abcd\rline\r5-x\rException: Argument of the wrong kind for %D at position 2 in format "
              "string \"%d\"\r_\r");
    QString empty;
    // Deleting from an empty text must leave it empty.
    DeleteLastChar(empty);
    EXPECT_TRUE(empty.isEmpty());
}

} // namespace
} // namespace kvw
