/*
 * Checks how a parameter set's name is carried inside user data lines, how placeholders in that
 * data are filled in, how colours are described and matched, and how two sets are compared. A name
 * sits at the start of a line after a #, in quotes where needed, and normally belongs on the fifth
 * line. The comparison works on values as they would be printed, so the tests use numbers that
 * differ but print alike and numbers that are close but print differently.
 */
#include "loggermodel/KVWNamedParameterSetsUserData.h"

#include "support/QStringPrinter.h"
#include "loggermodel/DisplaySettingsScope.h"
#include "loggermodel/KV6LoggerDeclarations.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(NPSNameLines, ParseAndStrip)
{
    // The # has to be the very first character. A quoted name may hold blanks and doubled quotes,
    // and without a closing quote it runs to the end of the line. An unquoted name ends at a blank
    // or TAB, which stays in the stripped rest. A lone # names nothing and is kept.
    const struct
    {
        const char* line;
        const char* name;
        const char* stripped;
    } cases[] = {
        {"#'My set' shipped", "My set", " shipped"},
        {"#Cold rest", "Cold", " rest"},
        {" #Cold rest", "", " #Cold rest"},
        {"#'a''b' x", "a'b", " x"},
        {"#", "", "#"},
        {"#'open to the end", "open to the end", ""},
        {"#  Cold", "Cold", ""},
        {"#Co\tld", "Co", "\tld"},
        {"no name", "", "no name"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractNPSNameFromLine(QString::fromLatin1(c.line)), QString::fromLatin1(c.name)) << c.line;
        EXPECT_EQ(StripNPSNameFromLine(QString::fromLatin1(c.line)), QString::fromLatin1(c.stripped))
            << c.line;
    }
}

TEST(NPSNameLines, ComposeReadsBackTheSameName)
{
    // A name with a blank, TAB or quote is put in quotes. An unquoted name needs one blank to end
    // it, so the rest is trimmed and set after that blank; after a closing quote the rest follows
    // exactly as given.
    const struct
    {
        const char* rest;
        const char* name;
        const char* line;
    } cases[] = {
        {"  note ", "Cold", "#Cold note"},
        {" note", "My set", "#'My set' note"},
        {"note", "My set", "#'My set'note"},
        {"", "it's", "#'it''s'"},
        {"r", "a\tb", "#'a\tb'r"}, // a TAB would end an unquoted name
        {"keep", "", "keep"},      // a blank name adds nothing
        {"keep", "  ", "keep"},
    };
    for (const auto& c : cases) {
        const QString line = ComposeNPSNameLine(QString::fromLatin1(c.rest), QString::fromLatin1(c.name));
        EXPECT_EQ(line, QString::fromLatin1(c.line)) << c.name;
        if (!QString::fromLatin1(c.name).trimmed().isEmpty()) {
            EXPECT_EQ(ExtractNPSNameFromLine(line), QString::fromLatin1(c.name)) << c.name;
        }
    }
}

TEST(NPSNameLines, NamesInMemosAndUserData)
{
    // The fifth line wins over the names before it, and without one the second wins over the
    // first, as in a search from the end.
    EXPECT_EQ(FindNPSNameInLines({"#First x", "#Second", "plain", "", "#Fifth y"}), QStringLiteral("Fifth"));
    EXPECT_EQ(FindNPSNameInLines({"#First x", "#Second", "plain"}), QStringLiteral("Second"));
    EXPECT_EQ(FindNPSNameInMemo(nullptr), QString());

    QStringList memo{"#Old note", "line 2"};
    SetNPSNameInUserDataMemo(memo, QStringLiteral("New set"));
    EXPECT_EQ(memo, QStringList({" note", "line 2", "", "", "#'New set'"}));
    EXPECT_EQ(GetMemoLine(&memo, 7), QString());

    QString userData = QStringLiteral("a,\"#Old b\"");
    SetNPSNameInUserData(userData, QStringLiteral("New"));
    EXPECT_EQ(CommaTextFieldCount(userData), 5);
    EXPECT_EQ(GetCommaTextField(userData, 2), QStringLiteral(" b"));
    // The blank that ends an unquoted name is written even when nothing follows, so it is still
    // there once the name is removed.
    EXPECT_EQ(GetCommaTextField(userData, 5), QStringLiteral("#New "));
    RemoveNPSNamesFromUserData(userData);
    EXPECT_EQ(GetCommaTextField(userData, 5), QStringLiteral(" "));
}

TEST(NPSNameLines, UserDataOfASetIsEncodedLineByLine)
{
    TNamedParameterSet set;
    set.UserData = QStringLiteral("\"SN %SN%\",\"by %Owner%\"");
    EncodeNPSUserDataMetaStrings(set, QStringLiteral("S1"), QStringLiteral("00000007"), QStringLiteral("2.0"),
                                 QStringLiteral("Ann"));
    // The placeholder is replaced by a tagged text in brackets, a tag followed by the value passed
    // in.
    EXPECT_EQ(GetCommaTextField(set.UserData, 1), QStringLiteral("SN [SNS1]"));
    EXPECT_EQ(GetCommaTextField(set.UserData, 2), QStringLiteral("by [OWAnn]"));
}

TEST(NPSColours, DescriptionsAndMatching)
{
    EXPECT_TRUE(
        NPSColourDescription(1).startsWith(QStringLiteral("$00000001 (000000001): Meta-black (as TColor ")));
    EXPECT_TRUE(CaseColourDescription(-1).startsWith(QStringLiteral("$FFFFFFFF (4294967295): ")));
    // Nearly equal colours match; the red parts here differ by only 1.
    EXPECT_TRUE(CaseColoursMatch(0x0000FF, 0x0000FE));
    EXPECT_FALSE(CaseColoursMatch(0x0000FF, 0xFF0000));
}

class NPSCompare : public ::testing::Test
{
protected:
    bool Compare(QString& differences) const
    {
        return CompareNamedParameterSets(QStringLiteral("test"), QStringLiteral("value in logger"), a,
                                         differences, b, QStringLiteral("value in NPS file"));
    }

    test::DisplaySettingsScope scope_;
    TNamedParameterSet a;
    TNamedParameterSet b;
};

TEST_F(NPSCompare, TextsThatPrintAlikeCompareEqual)
{
    a.UserData = QStringLiteral("\"Cold Store\",x,,,#One");
    // Upper and lower case and blanks at the end don't count as differences either.
    b.UserData = QStringLiteral("\"cold store \",X,,,#Two"); // line 5 holds the set's name: not compared
    // Both limits print as 10.00 and so count as equal. The pass phrase set below isn't compared
    // at all.
    a.UpperLimit[0] = 10.001;
    b.UpperLimit[0] = 10.004;
    a.UpperLimit[1] = 99; // humidity is not logged in mode 1
    a.Password = QStringLiteral("p");
    QString differences = QStringLiteral("old");
    EXPECT_TRUE(Compare(differences));
    EXPECT_EQ(differences, QString());
}

TEST_F(NPSCompare, DifferencesAreListedInOrder)
{
    a.Colour = 0x0000FF;
    b.Colour = 0xFF0000;
    // These are only 0.002 apart, less than the pair that compares equal above, but they print as
    // 10.00 and 10.01 and are therefore listed.
    a.UpperLimit[0] = 10.004;
    b.UpperLimit[0] = 10.006;
    a.StartWithButton = true;
    a.StartOnDateTimeEnable = true; // "Start On Date" itself only when both are enabled
    a.StartOnUTCDateTime = 1000;
    QString differences;
    EXPECT_FALSE(Compare(differences));
    // Each difference is one line that begins with a TAB and ends with a carriage return.
    const QStringList lines = differences.split(u'\r', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << differences.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\tColour: value in logger ")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("))")));
    EXPECT_EQ(lines[1], QStringLiteral("\tStart With Button: (value in logger: ON, value in NPS file: OFF)"));
    EXPECT_EQ(lines[2],
              QStringLiteral("\tStart On Date Enable: (value in logger: ON, value in NPS file: OFF)"));
    EXPECT_EQ(lines[3], QStringLiteral(
                            "\tTemperature Upper Limit: (value in logger: 10.00, value in NPS file: 10.01)"));
}

TEST_F(NPSCompare, ChannelsFollowTheLoggingModesOfBothSets)
{
    a.LoggingMode = b.LoggingMode = 4; // temperature 2 only: channel 3
    // Channel 1 isn't logged in this mode, so this difference must not appear; only the one in
    // channel 3 does.
    a.UpperLimit[0] = 1;
    a.SRELimit[2] = 9;
    QString differences;
    EXPECT_FALSE(Compare(differences));
    EXPECT_EQ(differences,
              QStringLiteral("\tTemperature 2 SRE Limit: (value in logger: 9, value in NPS file: 1)\r"));

    b.LoggingMode = 5;
    // With modes 4 and 5 the mode itself is listed first, and the SRE limit of channel 3 is no
    // longer reported although it still differs.
    EXPECT_FALSE(Compare(differences));
    EXPECT_TRUE(differences.startsWith(QStringLiteral("\tLogging Mode: ")));
    EXPECT_FALSE(differences.contains(QStringLiteral("SRE Limit")));
}

} // namespace
} // namespace kvw
