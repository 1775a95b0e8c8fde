/*
 * Checks how %Name% tokens in user text, file names, e-mails and print headers are replaced. User
 * data takes two steps: encoding stores a token as a bracketed two-letter code with its value, and
 * the decoders later give back either the value or the token. The other expanders read their
 * values straight from a trip data set, or use fixed examples for previews. The fixture supplies a
 * known trip, environment variables and the time zone mode for file names. Several tests then feed
 * in values holding brackets, slashes or line breaks, which must not change the structure of the
 * result.
 */
#include "loggermodel/MetaStringsRoutines.h"

#include "foundation/DateTimeValue.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ScopedTimeZone.h"
#include "foundation/TimezoneUtilities.h"
#include "support/QStringPrinter.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimingUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/WindowsUtilities.h"
#include "loggermodel/DisplaySettingsScope.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "settings/ProgramSettings.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace kvw {
namespace {

using test::DisplaySettingsScope;

// googletest builds a new fixture for each test, so the display settings scope and the environment
// variables are set up anew every time.
class MetaStrings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This option outlives a single test, so setting it here keeps the test that switches to
        // local time from changing the results of those after it.
        ProgramFolderOptions().FilenameTimeZoneMode = 1; // file-name times in UTC
        // Removes a variable the calling shell may have set, since the tests rely on this name
        // having no value.
        unsetenv("KVW_TEST_UNSET");
        setenv("KVW_TEST_SITE", "Depot 7", 1);
    }
    void TearDown() override { unsetenv("KVW_TEST_SITE"); }

    // Three hourly samples at 12:00, 13:00 and 14:00 on 6 July 2009. The expected texts below are
    // worked out from these fields, so a change here must be carried into them.
    static TKV6LoggerDataSet TripDataSet()
    {
        TKV6LoggerDataSet ds;
        ds.FormattedSerialNumber = QStringLiteral("S1234567");
        ds.OwnerName = QStringLiteral("Acme");
        ds.TSN = 12345678;
        ds.SamplesLogged = 3;
        ds.SamplePeriod = 1.0 / 24.0;
        ds.LDSDateOfFirstSample = EncodeDate(2009, 7, 6) + 0.5;
        // Three samples span two periods, hence 2/24 and not 3/24.
        ds.LDSDateOfLastSample = ds.LDSDateOfFirstSample + 2.0 / 24.0;
        ds.StartSample = 1;
        ds.EndSample = 3;
        // Quoted fields parted by commas, with the third and fourth empty. [A1] looks like an
        // encoded token but is plain text, and the quoted part after # in the fifth field is what
        // %NPS% yields.
        ds.UserData = QStringLiteral("\"Line one\",\"Shipped by [A1]\",,,\"#'Cold set' rest\"");
        ds.DataFileID = QStringLiteral("/data/trips/Trip 5.kvx");
        ds.Channel(1).Samples = {4.0, 6.5, 5.0};
        TStatisticsRecord2& range = ds.Channel(1).Statistics[ChannelStatistics::StartToEnd];
        range.Mean = 5.1666666;
        range.Maximum = 6.5;
        // Counts from 0: index 1 is the second sample, 6.5, which the texts show as sample 2 at
        // 13:00.
        range.MaximumIndex = 1;
        ds.Channel(1).UpperLimit = 8.0;
        ds.Channel(1).UpperLimitExceeded = false;
        return ds;
    }

    DisplaySettingsScope scope_;
};

// Supplies fixed page numbers, so the header text can be checked without printing anything.
class FakePages : public IReportPageTextSource
{
public:
    QString PageNumberText() const override { return QStringLiteral("3"); }
    QString PageCountText() const override { return QStringLiteral("12"); }
};

TEST_F(MetaStrings, UserDataEncodingRoundTripsThroughTheDecoders)
{
    const QString user = GetLoggedOnUserName();
    // The date the encoder read is the one read before and after it: a run at midnight encodes again.
    QString date;
    QString encoded;
    do {
        date = ShortDateText(LocalNow());
        encoded = EncodeUserDataMetaStrings(QStringLiteral("%User% on %Date%"), {}, {}, {}, {});
    } while (ShortDateText(LocalNow()) != date);
    EXPECT_EQ(encoded, "[US" + user + "] on [DA" + date + "]");
    EXPECT_EQ(EncodedUserDataToDisplayText(encoded), user + " on " + date);
    EXPECT_EQ(EncodedUserDataLineToMetaText(encoded), QStringLiteral("%User% on %Date%"));
    EXPECT_EQ(EncodedUserDataToMetaText(encoded), QStringLiteral("%User% on %Date%"));

    // The arguments after the text are serial number, TSN, firmware and owner, which is not the
    // order of the tokens in this text. Token names match in either case, as %sn% shows.
    const QString logger =
        EncodeUserDataMetaStrings(QStringLiteral("%sn%/%TSN%/%Owner%/%Firmware%"), QStringLiteral("S1"),
                                  QStringLiteral("00000042"), QStringLiteral("1.2"), QStringLiteral("Me"));
    EXPECT_EQ(logger, QStringLiteral("[SNS1]/[TS00000042]/[OWMe]/[FW1.2]"));
}

TEST_F(MetaStrings, DecodersByTable)
{
    // The data set's table lacks some codes of the full one. A known code missing from it
    // vanishes, so [TS00012345] leaves two blanks behind, while the full table restores %TSN%.
    // Codes match in either case. An environment token also carries the variable's name, so it can
    // be restored even when the value after the comma is empty.
    const struct
    {
        const char* encoded;
        const char* display;
        const char* metaShort; // the data set's table
        const char* metaFull;
    } cases[] = {
        {"T [TS00012345] x", "T 00012345 x", "T  x", "T %TSN% x"},
        {"[EVKVW_TEST_UNSET,]", "KVW_TEST_UNSET,", "%%KVW_TEST_UNSET%%", "%%KVW_TEST_UNSET%%"},
        {"[sn123]", "123", "%SN%", "%SN%"},
        {"[FV10][RERetail]", "10Retail", "", "%FFV%%Release%"},
        // The user's own bracketed text is no token and survives every decoder.
        {"Pallet [A12]", "Pallet [A12]", "Pallet [A12]", "Pallet [A12]"},
        {"Box [SN", "Box [SN", "Box [SN", "Box [SN"},
        {"[]", "[]", "[]", "[]"},
    };
    for (const auto& c : cases) {
        const QString encoded = QString::fromLatin1(c.encoded);
        EXPECT_EQ(EncodedUserDataToDisplayText(encoded), QString::fromLatin1(c.display)) << c.encoded;
        EXPECT_EQ(EncodedUserDataToMetaText(encoded), QString::fromLatin1(c.metaShort)) << c.encoded;
        EXPECT_EQ(EncodedUserDataLineToMetaText(encoded), QString::fromLatin1(c.metaFull)) << c.encoded;
    }
    TKV6LoggerDataSet ds;
    // Fields may be quoted or bare. The TS token drops out of the data set's meta text and leaves
    // the blank before it.
    ds.UserData = QStringLiteral("\"From [USann] [TS00000042]\",[VE6.1]");
    EXPECT_EQ(ds.GetUserDataLineDisplayText(1), QStringLiteral("From ann 00000042"));
    EXPECT_EQ(ds.GetUserDataLineMetaText(1), QStringLiteral("From %User% "));
    EXPECT_EQ(ds.GetUserDataLineMetaText(2), QStringLiteral("%Version%"));
    // Reverting works on the whole list at once. It uses the full table, so %TSN% comes back, and
    // leaves quotes and commas as they were.
    EXPECT_EQ(RevertUserDataEncodedMetaStrings(QStringLiteral("\"a [TS1]\",[USbob],plain")),
              QStringLiteral("\"a %TSN%\",%User%,plain"));
}

TEST_F(MetaStrings, EveryCodeOfTheFullTableDecodesToItsToken)
{
    // The sizes are asserted first because the loop would pass without checking anything if the
    // table were empty. A token added to either table needs its count raised here.
    ASSERT_EQ(FullMetaStringTable().size(), 23u);
    ASSERT_EQ(DataSetMetaStringTable().size(), 12u);
    for (const TMetaStringEntry& entry : FullMetaStringTable())
        EXPECT_EQ(EncodedUserDataLineToMetaText("[" + entry.Code + "value]"), u'%' + entry.Name + u'%')
            << entry.Name.toStdString();
}

TEST_F(MetaStrings, EnvironmentTokensAndValuesThatCouldBreakTheEncoding)
{
    // Only names between double percent signs are replaced here. %User% and a lone percent sign
    // pass through.
    EXPECT_EQ(EncodeEnvironmentMetaStrings(QStringLiteral("At %%KVW_TEST_SITE%% %User% 5%")),
              QStringLiteral("At [EVKVW_TEST_SITE,Depot 7] %User% 5%"));
    EXPECT_EQ(EncodeEnvironmentMetaStrings(QStringLiteral("%%KVW_TEST_UNSET%%")),
              QStringLiteral("[EVKVW_TEST_UNSET,]"));
    EXPECT_EQ(EncodedUserDataLineToMetaText(QStringLiteral("[EVKVW_TEST_UNSET,]")),
              QStringLiteral("%%KVW_TEST_UNSET%%"));
    // An unclosed name is kept, not cut off with the rest of the line.
    EXPECT_EQ(EncodeEnvironmentMetaStrings(QStringLiteral("Ends %%TAIL")), QStringLiteral("Ends %%TAIL"));
    // A "]" in a value cannot end its token early.
    const QString owner =
        EncodeUserDataMetaStrings(QStringLiteral("%Owner% x"), {}, {}, {}, QStringLiteral("a]b"));
    // The bracket is stored as a round one, so the display text reads a)b and the original
    // character does not come back.
    EXPECT_EQ(owner, QStringLiteral("[OWa)b] x"));
    EXPECT_EQ(EncodedUserDataToDisplayText(owner), QStringLiteral("a)b x"));
}

TEST_F(MetaStrings, DataSetTokens)
{
    const TKV6LoggerDataSet ds = TripDataSet();
    // T tokens read channel 1 and H tokens channel 2. %TMaxDate% is the first sample's time plus
    // one period for index 1, so 13:00. The [A1] inside %User2% stays as typed, and an unknown
    // token is left in the text.
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%sn% %Owner% %TSN%", "S1234567 Acme 12345678"},
        {"%Samples%/%Full%/%Locked%", "3/N/N"},
        {"%User1%|%User2%|%NPS%", "Line one|Shipped by [A1]|Cold set"},
        {"%Filepath%|%Filename%|%FileID%", "/data/trips/|Trip 5|Trip 5.kvx"},
        {"%TMean% %TMax% %TMaxSample% %TUpper% %TAbove%", "5.167 6.50 2 8.00 N"},
        {"%TMaxDate%", "06/07/2009 13:00:00"},
        {"%FirstDate% - %LastDate%", "06/07/2009 12:00:00 - 06/07/2009 14:00:00"},
        // Channel 2 holds no samples: every H token is a dash.
        {"%HMean% %HMax% %HMinSample% %HUpper% %HAbove%", "- - - - -"},
        {"%Unknown% stays", "%Unknown% stays"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandDataSetMetaStrings(QString::fromLatin1(c.text), ds), QString::fromLatin1(c.expected))
            << c.text;

    // The copy keeps its statistics and upper limit and loses only its samples, so the dashes come
    // from the empty channel. %TMKT% is not a token and stays, while %MKT% is one.
    TKV6LoggerDataSet empty = ds;
    empty.Channel(1).Samples.clear();
    empty.SamplesLogged = 0;
    EXPECT_EQ(ExpandDataSetMetaStrings(QStringLiteral("%TMean%%TMKT%%MKT%%TUpper%%TAbove% %Samples%"), empty),
              QStringLiteral("-%TMKT%--- 0"));
}

// In local file-name time a trip's dates (an e-mail's subject or text) stand at the offset in force
// at them, as its pages show them: a July trip reads at summer time in Berlin in any season. A trip
// in local time of an unknown zone keeps its wall clock at today's offset.
TEST_F(MetaStrings, DataSetDatesInLocalTimeTakeTheirOwnOffset)
{
    const test::ScopedTimeZone berlin("Europe/Berlin");
    ProgramFolderOptions().FilenameTimeZoneMode = 0;
    TKV6LoggerDataSet ds = TripDataSet();
    // An offset of one hour, Berlin's winter time. The July dates still move by two hours, from
    // 12:00 to 14:00 and from 13:00 to 15:00.
    ds.TimeZoneOffsetSamplesRead = 1.0 / 24;
    EXPECT_EQ(ExpandDataSetMetaStrings(QStringLiteral("%FirstDate% - %TMaxDate%"), ds),
              QStringLiteral("06/07/2009 14:00:00 - 06/07/2009 15:00:00"));
    // No real zone lies 22 hours from UTC, so this offset counts as unknown. The expected text is
    // computed because today's offset depends on the season in which the test runs.
    ds.TimeZoneOffsetSamplesRead = -22.0 / 24;
    EXPECT_EQ(ExpandDataSetMetaStrings(QStringLiteral("%FirstDate%"), ds),
              DateTimeOrNeverText(ds.LDSDateOfFirstSample + CurrentUTCOffsetDays()));
}

TEST_F(MetaStrings, InsideQuotesAndPreviews)
{
    const TKV6LoggerDataSet ds = TripDataSet();
    // Only the token between quotes is replaced, and the quotes themselves stay.
    EXPECT_EQ(ExpandDataSetMetaStringsInsideQuotes(QStringLiteral("%SN% \"%SN%\""), ds),
              QStringLiteral("%SN% \"S1234567\""));
    // Previews take no data set and fill the tokens with fixed example values.
    EXPECT_EQ(PreviewDataSetMetaStrings(QStringLiteral("\"%HMean% %SN% %TSN% %LoggingMode%\"")),
              QStringLiteral("\"50.0 S1234567 12345678 H\""));
    EXPECT_EQ(PreviewAllMetaStrings(QStringLiteral("\"%FFV%-%Trips%\"")), QStringLiteral("\"10-123\""));
}

TEST_F(MetaStrings, FileNameFormats)
{
    const TKV6LoggerDataSet ds = TripDataSet();
    const TDateTime date = EncodeDateTime(2009, 7, 6, 12, 0, 0, 0);
    // Outside quotes, letters are format codes: L is the serial number, nn the minutes, WW and W
    // the week (28 for this date), and O the UTC offset, +0000 in the mode set by the fixture.
    // Quoted text is literal apart from its tokens. A slash would split a file name, so it becomes
    // an underscore.
    const struct
    {
        const char* format;
        const char* expected;
    } cases[] = {
        {"L YYYY-MM-DD hh-nn-ss", "S1234567 2009-07-06 12-00-00"},
        {"\"%SN% \"yyyy-mm-dd", "S1234567 2009-07-06"},
        {"\"a/b\"", "a_b"},
        {"\"W\"WW-W", "W28-28"},
        {"\"%Owner%\"_O", "Acme_+0000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandFileNameFormat(QString::fromLatin1(c.format), ds, date),
                  QString::fromLatin1(c.expected))
            << c.format;
    // In a folder format the slash written in the quoted text stays a separator.
    EXPECT_EQ(ExpandFolderFormat(QStringLiteral("\"Reports/\"yyyy"), ds, date),
              QStringLiteral("Reports/2009"));
    EXPECT_EQ(PreviewFileNameFormat(QStringLiteral("L\" %Samples%\"")), QStringLiteral("S1234567 1234"));
}

TEST_F(MetaStrings, ValuesFromOutsideCannotMoveAFolder)
{
    TKV6LoggerDataSet ds = TripDataSet();
    // The first field tries to climb with slashes. The second is a bare .. that would climb
    // without one, since %User2% fills a whole folder level by itself.
    ds.UserData = QStringLiteral("../../etc,..");
    ds.OwnerName = QStringLiteral("a/b\\c");
    ds.FormattedSerialNumber = QStringLiteral("../x");
    const TDateTime date = EncodeDate(2020, 1, 1);
    for (const QString& folder :
         {ExpandFolderFormat(QStringLiteral("\"base/%User1%/%User2%/%Owner%\"L"), ds, date),
          ExpandWebFolderFormat(QStringLiteral("\"base/%User1%/%User2%/%Owner%\"L"), ds, date)}) {
        // The format itself has three slashes, so a higher count means that a value added a folder
        // level.
        EXPECT_EQ(folder.count(u'/'), 3) << folder.toStdString();
        for (const QString& part : folder.split(u'/'))
            EXPECT_NE(part, QStringLiteral("..")) << folder.toStdString();
    }
}

TEST_F(MetaStrings, EmailTexts)
{
    TKV6LoggerDataSet ds = TripDataSet();
    const QString from = QStringLiteral("Ann Smith <ann@example.com>");
    // The second path is quoted because it contains a blank. Only file names reach the text,
    // joined by a comma and a blank.
    const QString files = QStringLiteral("/tmp/a.kvx,\"/tmp/b c.pdf\"");
    EXPECT_EQ(ExpandEmailMetaStrings(&ds, QStringLiteral("%Name%|%Email%|%Files%|%To%|%SN%"), from, files,
                                     QStringLiteral("bob@example.com")),
              QStringLiteral("Ann Smith|ann@example.com|a.kvx, b c.pdf|bob@example.com|S1234567"));
    // Without a data set, trip tokens stay as they are.
    EXPECT_EQ(ExpandEmailMetaStrings(nullptr, QStringLiteral("%SN%"), from, {}, {}), QStringLiteral("%SN%"));

    // In a mail header a line break ends the field, and what follows would be read as a header of
    // its own. A value put into the subject must therefore lose its line breaks.
    ds.OwnerName = QStringLiteral("x\r\nBcc: victim@example.com");
    const QString subject = ExpandEmailTextMetaStrings(&ds, QStringLiteral("Trip %Owner%"), from, {}, {});
    EXPECT_FALSE(subject.contains(u'\r') || subject.contains(u'\n')) << subject.toStdString();

    ds.UserData = QStringLiteral("\"one  \",two");
    // Each user data line loses its trailing blanks and ends in a carriage return, so the two give
    // "one\rtwo\r" before the line's own end. Both \r\n and a bare \n come out as \r\n, and the
    // last line gets one too.
    EXPECT_EQ(ReplaceEmailBodyMetaStrings(&ds, QStringLiteral("Hi %Name%\r\n%UserData%\nBye"), from, {}, {}),
              QStringLiteral("Hi Ann Smith\r\none\rtwo\r\r\nBye\r\n"));
}

TEST_F(MetaStrings, PrintHeadersTakeTheirPageTexts)
{
    const TKV6LoggerDataSet ds = TripDataSet();
    EXPECT_EQ(PrintDateTime(QStringLiteral("Page %Page% of %Pages% - %SN% %FFV%"), ds, FakePages()),
              QStringLiteral("Page 3 of 12 - S1234567 10"));
    // The value is the current time, so the test checks only that the token has been replaced.
    EXPECT_FALSE(PrintDateTime(QStringLiteral("%PrintDateTime%"), ds, FakePages()).contains(u'%'));
}

} // namespace
} // namespace kvw
