/*
 * Pins down the comma text format: which items are quoted, how loosely text is read, and how lists
 * convert to lines, null-separated lists and query strings. Fixed tables cover writing and reading
 * apart from each other, then a random test joins the two and expects the same list back. The last
 * tests use the same format for records whose fields are found by position, where numbers must not
 * depend on the locale.
 */
#include "foundation/StringUtilities.h"

#include <QLocale>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace kvw {
namespace {

// Converts to std::string so that a failed comparison prints readable text; the length is kept, so
// embedded code 0 characters still count.
std::string S(const QString& text)
{
    return text.toStdString();
}

std::vector<std::string> Items(const QString& commaText)
{
    TCommaTextStringList list;
    list.SetCommaText(commaText);
    std::vector<std::string> items;
    for (const QString& item : list)
        items.push_back(item.toStdString());
    return items;
}

TEST(CommaText, WritesQuotingOnlyWhereNeeded)
{
    // A single empty item is written as a pair of quotes, because an empty text already means a
    // list without items. With two empty items the comma is enough to show them.
    struct Case
    {
        QStringList items;
        const char* expected;
    } const cases[] = {
        {{"a b", "c"}, "\"a b\",c"},
        {{""}, "\"\""},
        {{}, ""},
        {{"", ""}, ","},
        {{"a", "", "b"}, "a,,b"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{"x,y", "tab\there", "é"}, "\"x,y\",\"tab\there\",é"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(TCommaTextStringList(c.items).CommaText()), c.expected);
    // A code 0 would end the list when read back, so an item holding one is quoted.
    EXPECT_EQ(S(TCommaTextStringList({QString("a") + QChar(0) + "b"}).CommaText()),
              std::string("\"a\0b\"", 5));
}

TEST(CommaText, ReadsTheOriginalListRules)
{
    using V = std::vector<std::string>;
    // Outside quotes a blank separates items just as a comma does, and blanks around a comma add
    // no items. A trailing comma does add an empty one. A closing quote ends its item even without
    // a separator, so "ab"cd gives ab and cd, and an unclosed quote runs to the end of the text.
    struct Case
    {
        const char* text;
        V expected;
    } const cases[] = {
        {"\"a b\",c", V{"a b", "c"}},
        {"a b,c", V{"a", "b", "c"}},
        {"a,,b", V{"a", "", "b"}},
        {"a,", V{"a", ""}},
        {",", V{"", ""}},
        {"\"\"", V{""}},
        {"", V{}},
        {"   ", V{}},
        {"  a ,  b  ", V{"a", "b"}},
        {"\"say \"\"hi\"\"\"", V{"say \"hi\""}},
        {"\"unclosed, still", V{"unclosed, still"}},
        {"\"ab\"cd,e", V{"ab", "cd", "e"}},
        {"a,\t\r\nb", V{"a", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Items(QString::fromUtf8(c.text)), c.expected) << c.text;
    // A code 0 outside quotes ends the list.
    EXPECT_EQ(Items(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), V{"a"});
}

TEST(CommaText, AnyListRoundTrips)
{
    // The alphabet is mostly separators, quotes and control codes, so short items hit the quoting
    // rules often. The fixed seed makes a failing round repeatable.
    const QString alphabet = QStringLiteral("ab ,\"\t\r\n'é€") + QChar(0) + QChar(1);
    QRandomGenerator random(1234);
    for (int round = 0; round < 500; ++round) {
        QStringList items;
        // bounded(5) gives 0 to 4, so empty lists and empty items occur as well.
        const int count = random.bounded(5);
        for (int k = 0; k < count; ++k) {
            QString item;
            const int length = random.bounded(5);
            for (int n = 0; n < length; ++n)
                item += alphabet.at(random.bounded(static_cast<int>(alphabet.size())));
            items.append(item);
        }
        TCommaTextStringList back;
        back.SetCommaText(TCommaTextStringList(items).CommaText());
        ASSERT_EQ(static_cast<const QStringList&>(back), items) << S(TCommaTextStringList(items).CommaText());
    }
}

TEST(CommaText, Routines)
{
    const QString list = QStringLiteral("one,\"two words\",,\" pad \"");
    EXPECT_EQ(CommaTextCount(list), 4);
    EXPECT_EQ(S(CommaTextItem(list, 1)), "two words");
    // Positions count from 0, so 4 is just past the end; it and -1 both give an empty text.
    EXPECT_EQ(S(CommaTextItem(list, 4) + CommaTextItem(list, -1)), "");
    // The two leading empty items are dropped, while the empty item in the middle keeps its place.
    EXPECT_EQ(S(CommaTextToPlainList(",," + list)), "one,two words,, pad ");
    EXPECT_EQ(S(CommaTextToText(list)), "one\r\ntwo words\r\n\r\n pad \r\n");
    EXPECT_EQ(S(CommaTextToCRLines("\"a \t\",b")), "a\rb\r");
    EXPECT_EQ(S(CommaTextToSpacedText(list)), "one two words  pad");
    EXPECT_EQ(S(CommaTextToNullList("a,b")), std::string("a\0b\0", 4));
    EXPECT_EQ(S(PlainListToCommaText("a b,c\r\nd,,e")), "\"a b\",c,d,,e");
    // Here CR alone ends a line: the LF stays at the start of the next item and forces quotes.
    // TextToCommaText below takes CR LF, LF and CR each as one break. In both, a break at the end
    // adds no empty item.
    EXPECT_EQ(S(LinesToCommaText("a\r\nb\rc\r")), "a,\"\nb\",c");
    EXPECT_EQ(S(TextToCommaText("a\r\nb\nc\rd\r\n")), "a,b,c,d");

    QString text;
    // An empty item added to an empty text must be written as quotes, or it would leave no trace;
    // the later one needs just a comma.
    AddCommaTextItem(text, "");
    EXPECT_EQ(S(text), "\"\"");
    AddCommaTextItem(text, "x y");
    AddCommaTextPair(text, "name", "a,b");
    AddCommaTextItem(text, "");
    EXPECT_EQ(S(text), "\"\",\"x y\",\"name,\"\"a,b\"\"\",");
    EXPECT_EQ(CommaTextCount(text), 4);
    // A pair is one item that is itself a comma text, so its inner quotes are doubled and it takes
    // two unpackings: item 2 is name,"a,b" and item 1 of that is a,b.
    EXPECT_EQ(S(CommaTextItem(CommaTextItem(text, 2), 1)), "a,b");
}

TEST(CommaText, LinesLimited)
{
    EXPECT_EQ(S(CommaTextToLinesLimited("a,b", 5)), "a\rb\r");
    // With four items and a limit of 2, the closing line counts the two left out.
    EXPECT_EQ(S(CommaTextToLinesLimited("a,b,c,d", 2)), "a\rb\r... (2 more lines)\r");
    EXPECT_EQ(S(CommaTextToLinesLimited("a,b,c", 2)), "a\rb\r... (1 more line)\r");
}

TEST(CommaText, NullLists)
{
    QString list;
    AppendNullTerminated(list, "ab");
    AppendNullTerminated(list, "");
    AppendNullTerminated(list, "c");
    // Offsets count from 1. The list is a, b, 0, 0, c, 0, so its items start at 1, 4 and 5, and an
    // index past the last item gives 7, one past the final character.
    EXPECT_EQ(NullListItemOffset(list, 0), 1);
    EXPECT_EQ(NullListItemOffset(list, 1), 4);
    EXPECT_EQ(NullListItemOffset(list, 2), 5);
    EXPECT_EQ(NullListItemOffset(list, 3), 7);
    EXPECT_EQ(NullListItemOffset(list, 9), 7);
}

TEST(CommaText, PercentEncodingAndQueries)
{
    // Letters, digits and the dot pass unchanged; even "-" and "_" are encoded. Accented
    // characters become one Windows-1252 byte each, not UTF-8: the euro sign is %80.
    struct Case
    {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"a b.c", "a%20b.c"}, {"-", "%2D"}, {"_~*", "%5F%7E%2A"}, {"AZaz09.", "AZaz09."}, {"é€", "%E9%80"},
        {"100%", "100%25"},   {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(PercentEncode(QString::fromUtf8(c.text))), c.expected);
    QString pairs;
    AddCommaTextPair(pairs, "user", "Jo Do");
    AddCommaTextPair(pairs, "n", "1&2");
    // The ampersand inside the value turns into %26, so it cannot be taken for the separator
    // between pairs.
    EXPECT_EQ(S(CommaTextToQueryString(pairs)), "user=Jo%20Do&n=1%262");
    EXPECT_EQ(S(Base64ToUrlSafe("a+b/c==")), "a-b_c**");
}

TEST(ItemStringList, PositionalRecord)
{
    TItemStringList list;
    // Writing at position 5 of an empty list first fills positions 0 to 4 with empty items.
    list.PutItem(5, "last");
    EXPECT_EQ(list.size(), 6);
    EXPECT_EQ(S(list.CommaText()), ",,,,,last");
    list.PutItem(-1, "ignored");
    list.PutInteger(1, -42);
    EXPECT_EQ(list.GetInteger(1), -42);
    EXPECT_EQ(list.GetInteger(5) + list.GetInteger(9) + list.GetInteger(-3), 0);
    EXPECT_EQ(S(list.GetItem(6) + list.GetItem(-1)), "");
    // Too large for 32 bits, so the read gives 0 and not a wrapped number.
    list.PutItem(2, "99999999999");
    EXPECT_EQ(list.GetInteger(2), 0);
    EXPECT_EQ(list.GetFloat(5), 0.0);
}

TEST(ItemStringList, FloatsSurviveAnyLocale)
{
    // A default-constructed QLocale is a copy of the current default. The checks use EXPECT, which
    // carries on after a failure, so the restoring call at the end is still reached.
    const QLocale saved;
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English)}) {
        QLocale::setDefault(locale);
        TItemStringList list;
        list.PutFloat(0, 1234.5678);
        list.PutFloat(1, -0.001);
        TItemStringList back;
        back.SetCommaText(list.CommaText());
        EXPECT_EQ(back.GetFloat(0), 1234.5678);
        EXPECT_EQ(back.GetFloat(1), -0.001);
    }
    QLocale::setDefault(saved);
}

} // namespace
} // namespace kvw
