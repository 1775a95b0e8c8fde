/*
 * Exercises a tokenizer that keeps one shared buffer, a position and the last token.
 * SetTokenBuffer and LoadCommandLineTokensFrom replace the buffer, and each read then moves the
 * position on, so the order of reads within a test matters. The cases cover strings, numbers,
 * quoted literals and identifiers, and the trip from an argument list through a command line back
 * to tokens.
 */
#include "foundation/tokens.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(Tokens, CommandLineLosesTheProgramName)
{
    // The program name goes whether quoted or bare, and blanks around the rest are trimmed, so a
    // name alone leaves an empty buffer.
    struct Case {
        const char* commandLine;
        const char* buffer;
    } const cases[] = {
        {"\"C:\\Program Files\\KVW\\kvw.exe\" /OPEN \"my trip.kvx\"", "/OPEN \"my trip.kvx\""},
        {"kvw.exe   /EXIT  ", "/EXIT"},
        {"kvw.exe", ""},
        {"\"/opt/kvw/bin/kvw\"", ""},
    };
    for (const auto& c : cases) {
        LoadCommandLineTokensFrom(QString::fromUtf8(c.commandLine));
        EXPECT_EQ(TokenBufferText(), QString::fromUtf8(c.buffer)) << c.commandLine;
        // Loading already takes in the first character, so the position stands one past it, even
        // when the buffer is empty.
        EXPECT_EQ(TokenPosition(), 2);
    }
    SetTokenBuffer("/OPEN x");
    EXPECT_EQ(TokenCurrentChar(), QChar('/'));
}

TEST(Tokens, StringTokens)
{
    // A quoted string keeps its blanks. A bare one ends at a blank, slash or semicolon but runs on
    // through backslashes. The slash and semicolon are not skipped, so the next read stops there
    // at once and gives an empty token.
    struct Case {
        const char* buffer;
        QStringList tokens;
    } const cases[] = {
        {"\"my trip.kvx\" next", {"my trip.kvx", "next"}},
        {"a b", {"a", "b"}},
        {"c:\\dir\\file", {"c:\\dir\\file"}},
        {"file.kvx/EXIT", {"file.kvx", ""}},
        {"'single quoted' x", {"single quoted", "x"}},
        {"a;b", {"a", ""}},
        {",,\tlate", {"late"}},
    };
    for (const auto& c : cases) {
        SetTokenBuffer(QString::fromUtf8(c.buffer));
        for (const QString& expected : c.tokens) {
            EXPECT_EQ(ReadStringToken(), expected) << c.buffer;
        }
    }
}

TEST(Tokens, NumberTokens)
{
    // The token keeps the text as read, less inner blanks, so "- 12" gives "-12". "$" starts
    // hexadecimal: $1F is 16 + 15 = 31, and $FFFFFFFF fills all 32 bits and reads as -1. A decimal
    // number too large for 32 bits gives 0 but keeps its text.
    struct Case {
        const char* buffer;
        qint32 value;
        const char* token;
        QChar next;
    } const cases[] = {
        {"$1F", 31, "$1F", QChar(0)},       {"- 12", -12, "-12", QChar(0)},  {"12x", 12, "12", QChar('x')},
        {"$", 0, "$", QChar(0)},            {"-", 0, "-", QChar(0)},         {", 007 ", 7, "007", QChar(' ')},
        {"$FFFFFFFF", -1, "$FFFFFFFF", QChar(0)}, {"99999999999", 0, "99999999999", QChar(0)},
    };
    for (const auto& c : cases) {
        SetTokenBuffer(c.buffer);
        EXPECT_EQ(ReadNumberToken(), c.value) << c.buffer;
        EXPECT_EQ(CurrentToken(), c.token) << c.buffer;
        EXPECT_EQ(TokenCurrentChar(), c.next) << c.buffer;
    }
}

TEST(Tokens, QuotedLiteralsAndGeneralTokens)
{
    // Pieces that touch are joined into one literal. A doubled quote is one quote, #13 is a
    // character code, and ^M is a control character, 77 - 64 = 13, in either letter case. "^1"
    // names no control character, so reading ends before it.
    struct Case {
        const char* buffer;
        QString literal;
    } const cases[] = {
        {"'It''s'#13#10", QString("It's\r\n")},
        {"\"a\"'b'^M^j#65 rest", QString("ab\r\nA")},
        {"'unterminated", QString("unterminated")},
        {"#", QString()},
        {"'x'^1", QString("x")},
    };
    for (const auto& c : cases) {
        SetTokenBuffer(c.buffer);
        EXPECT_EQ(ReadQuotedLiteralToken(), c.literal) << c.buffer;
    }

    SetTokenBuffer("  PASSWORD 'se cret' 42 /x");
    EXPECT_EQ(ReadNextToken(), "PASSWORD");
    EXPECT_EQ(ReadNextToken(), "se cret");
    EXPECT_EQ(ReadNextToken(), "42");
    EXPECT_EQ(ReadNextToken(), "") << "a character that starts nothing gives an empty identifier";
    EXPECT_EQ(TokenCurrentChar(), QChar('/'));
    // Reads leave the slash in place, so the caller has to step over it before the identifier
    // behind it can be read.
    TokenNextChar();
    EXPECT_EQ(ReadIdentifierUpper(), "X");
    TokenNextChar();
    EXPECT_EQ(TokenCurrentChar(), QChar(0));
}

TEST(Tokens, LinuxArgumentsPassThroughIntact)
{
    // The literal is split before "1/K" because a hex escape would otherwise take the 1 as a
    // further digit.
    const QString german = QString::fromUtf8("/home/j\xC3\xBCrgen/Messfahrt \xE2\x84\x96" "1/K\xC3\xBChlung.kvx");
    const QStringList arguments{"/usr/bin/kvw", "/OPEN", german, "/SAVE", "it's mine.kvx", "say \"hi\".kvx", "-12", "$1F",
                                "/PASSWORD", "'x''y'"};
    // The arguments with blanks, slashes or quotes must come back whole, while -12 and $1F must
    // still read as numbers.
    LoadCommandLineTokensFrom(CommandLineFromArguments(arguments));

    SkipSeparators();
    TokenNextChar();
    EXPECT_EQ(ReadIdentifierUpper(), "OPEN");
    EXPECT_EQ(ReadStringToken(), german);
    SkipSeparators();
    TokenNextChar();
    EXPECT_EQ(ReadIdentifierUpper(), "SAVE");
    EXPECT_EQ(ReadStringToken(), "it's mine.kvx");
    EXPECT_EQ(ReadStringToken(), "say \"hi\".kvx");
    EXPECT_EQ(ReadNumberToken(), -12);
    EXPECT_EQ(ReadNumberToken(), 31);
    SkipSeparators();
    TokenNextChar();
    EXPECT_EQ(ReadIdentifierUpper(), "PASSWORD");
    EXPECT_EQ(ReadNextToken(), "x'y");

    ClearTokenBuffer();
    EXPECT_EQ(TokenBufferText(), "");
    EXPECT_EQ(CurrentToken(), "");
}

TEST(Tokens, PositionsBeyondSixteenBitsKeepTheirPlace)
{
    // A shell glob easily gives more than 64 KiB of names.
    QStringList names;
    for (int i = 0; i < 9000; ++i) {
        // Each name has 12 characters plus a blank, so 9000 of them take about 117,000 characters,
        // well past the 65,535 a 16-bit position can hold.
        names << QString("file%1.kvx").arg(i, 4, 10, QChar('0'));
    }
    SetTokenBuffer(names.join(' '));
    for (const QString& name : names) {
        ASSERT_EQ(ReadStringToken(), name);
    }
    EXPECT_GT(TokenPosition(), 70000);
    EXPECT_EQ(ReadStringToken(), "");
}

}  // namespace
}  // namespace kvw
