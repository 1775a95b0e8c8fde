/*
 * Table-driven checks of the functions that turn a logger data set into captions, info-button
 * states, fault notes and unsaved-changes questions. A test builds a data set with DataSet(), sets
 * the few fields its case is about and compares what the function returns, so no window is made.
 * DataSet() gives the same serial number, file path and web path each time and varies only the
 * source number, which steers most of these functions. Long hints are matched by their start, a
 * part or their end, and the texts use \r as line break.
 */
#include "datawindow/KV6DataWindowInfoTexts.h"

#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

// Fills in the serial number, the file path and the web path whatever the source is. A wrong
// choice among them therefore shows up as a wrong text, not as an empty one.
TKV6LoggerDataSet DataSet(std::uint8_t source)
{
    TKV6LoggerDataSet d;
    d.DataSource = source;
    d.FormattedSerialNumber = QStringLiteral("J1-000123");
    d.DataFileID = QStringLiteral("/home/u/trips/S1234567.kvx");
    d.DataWebFileID = QStringLiteral("/store/2024/W99.kvx");
    return d;
}

// Sources come in pairs that share their texts: 1 and 2 use the serial number, 3 and 4 the local
// file, 5 and 6 the web file. Source 0 means no data, and 7, beyond the known ones, must still
// give a readable placeholder.
TEST(DataWindowTexts, CaptionAndDescriptionBySource)
{
    struct Case {
        std::uint8_t source;
        const char* caption;
        const char* description;
    };
    const Case cases[] = {
        {0, "-- none --", "--"},
        {1, "Logger J1-000123", "Logger: J1-000123"},
        {2, "Logger J1-000123", "Logger: J1-000123"},
        {3, "File S1234567.kvx", "File: trips/S1234567.kvx"},
        {4, "File S1234567.kvx", "File: trips/S1234567.kvx"},
        {5, "Web file W99.kvx", "Web file: W99.kvx"},
        {6, "Web file W99.kvx", "Web file: W99.kvx"},
        {7, "--<unknown>--", "-?-"},
    };
    for (const Case& c : cases) {
        const TKV6LoggerDataSet d = DataSet(c.source);
        // The cast to int makes a failure print the source as a number, since a std::uint8_t would
        // be streamed as a character.
        EXPECT_EQ(GetChildCaptionText(d), QString::fromUtf8(c.caption)) << int(c.source);
        // The folder passed in is cut from the front of a local path: "/home/u/trips/S1234567.kvx"
        // is described as "trips/S1234567.kvx", while the caption keeps the bare file name. Web
        // files are described without their folder.
        EXPECT_EQ(GetChildDescription(d, QStringLiteral("/home/u/")), QString::fromUtf8(c.description)) << int(c.source);
    }
}

TEST(DataWindowTexts, BatteryPictureAndWarningsFollowThePercentage)
{
    struct Case {
        bool available;
        double percent;
        int picture;
        const char* tail;
    };
    // The rows 14 and 15 sit on both sides of one step: 14 is still "exhausted" with picture 1, 15
    // is already "almost exhausted" with picture 2. Values outside 0 to 100 are not refused: 120
    // is printed as it stands with picture 11, and -5 counts as exhausted. When no estimate is
    // available the picture is 0, even though the row carries 80 percent.
    const Case cases[] = {
        {true, 14, 1, "\r WARNING! Battery capacity is exhausted! Logger should no longer be used"},
        {true, 15, 2, "\r WARNING! Battery capacity is almost exhausted!"},
        {true, 25, 3, "\r WARNING! Battery capacity is low!"},
        {true, 100, 10, " Estimated battery remaining = 100%\r"},
        {true, 120, 11, " Estimated battery remaining = 120%\r"},
        {true, -5, 1, "exhausted! Logger should no longer be used"},
        {false, 80, 0, " Battery remaining information is not available for this logger."},
    };
    for (const Case& c : cases) {
        // A file source is used because source 0 would give the "No data is loaded." hint whatever
        // the battery fields say, as the last check of this test shows.
        TKV6LoggerDataSet d = DataSet(3);
        d.BatteryRemainingAvailable = c.available;
        d.BatteryRemainingPercent = c.percent;
        const TInfoButtonState s = BatteryInfoButtonState(d, true);
        EXPECT_EQ(s.Picture, c.picture) << c.percent;
        EXPECT_TRUE(s.Hint.startsWith(" Battery Status\r____"));
        EXPECT_TRUE(s.Hint.endsWith(QString::fromUtf8(c.tail))) << s.Hint.toStdString();
    }
    // The second argument decides whether the button is shown at all; with false it is hidden
    // although data are loaded.
    EXPECT_FALSE(BatteryInfoButtonState(DataSet(3), false).Visible);
    EXPECT_TRUE(BatteryInfoButtonState(DataSet(0), true).Hint.endsWith(" No data is loaded.\r"));
}

TEST(DataWindowTexts, CommentsButtonByCountDisplayAndTab)
{
    struct Case {
        int comments;
        bool show;
        int picture;
        const char* part;
    };
    // The picture combines two yes/no facts: 1 for having comments plus 2 for showing them. Three
    // comments not displayed give 1, one comment displayed gives 1 + 2 = 3, none displayed gives 2
    // and neither gives 0. The rows with 3 and 1 also pin the plural and singular wording.
    const Case cases[] = {
        {3, false, 1, " This datafile has 3 comments stored with it.\r\r Display of comments is currently disabled."},
        {1, true, 3, " This datafile has 1 comment stored with it.\r\r Display of comments is currently enabled."},
        {0, true, 2, " no comments stored with it.\r\r Display of comments is currently enabled."},
        {0, false, 0, " no comments stored with it.\r\r Display of comments is currently disabled."},
    };
    for (const Case& c : cases) {
        TKV6LoggerDataSet d = DataSet(3);
        // Only the number of comments matters here, so default-made entries are enough.
        d.Comments.resize(static_cast<std::size_t>(c.comments));
        d.ShowGraphComments = c.show;
        const TInfoButtonState s = CommentsInfoButtonState(d, true);
        EXPECT_EQ(s.Picture, c.picture);
        EXPECT_TRUE(s.Hint.contains(QString::fromUtf8(c.part))) << s.Hint.toStdString();
        // The same data with the second argument false must give a hidden button and an empty
        // hint, so that no text is left behind.
        const TInfoButtonState hidden = CommentsInfoButtonState(d, false);
        EXPECT_FALSE(hidden.Visible);
        EXPECT_TRUE(hidden.Hint.isEmpty());
    }
}

TEST(DataWindowTexts, DigestTextsAndOlderFormatWarning)
{
    struct Case {
        std::uint8_t source;
        std::uint8_t status;
        std::uint8_t loggerMode;
        int originalRevision;
        int picture;
        const char* part;
        bool olderWarning;
    };
    // For loaded data the picture equals the digest status in the rows 9, 3 and 10, while the
    // unknown status 12 and the empty source 0 both fall back to picture 0. The three rows with
    // status 10 differ in source and logger mode only: source 2 tells of data from a logger, and
    // source 1 tells whether the logger holds data, yes for mode 3 and no for mode 1.
    const Case cases[] = {
        {3, 9, 0, 10, 9, " of the digest used (HMAC SHA256).\r", false},
        {4, 3, 0, 5, 3, " of confidence of the digest used (32-bit CRC)\r\r WARNING: This file was originally", true},
        {2, 10, 0, 10, 10, " This data in this dataset is from a logger", false},
        {1, 10, 3, 10, 10, " There is logged data in the logger", false},
        {1, 10, 1, 10, 10, " There is no logged data in this logger.", false},
        {3, 12, 0, 10, 0, " WARNING: This file has an unknown digest status.\r", false},
        {0, 9, 0, 10, 0, " No data is loaded.\r", false},
    };
    for (const Case& c : cases) {
        TKV6LoggerDataSet d = DataSet(c.source);
        d.DigestStatus = c.status;
        d.LoggerMode = c.loggerMode;
        d.OriginalFileFormatRevision = c.originalRevision;
        // The 10 is what the file's original format revision is measured against: revision 5 adds
        // the warning about an older format, revision 10 does not.
        const TInfoButtonState s = DigestInfoButtonState(d, 10);
        EXPECT_EQ(s.Picture, c.picture) << int(c.status);
        EXPECT_TRUE(s.Hint.startsWith(" Digest and Encryption Information\r"));
        EXPECT_TRUE(s.Hint.contains(QString::fromUtf8(c.part))) << s.Hint.toStdString();
        // The two truth values are compared, so a warning that appears where none belongs fails as
        // well as one that is left out.
        EXPECT_EQ(s.Hint.endsWith(" current format."), c.olderWarning) << int(c.status);
    }
}

TEST(DataWindowTexts, SaturationButtonShowsOnlyForShownChannels)
{
    struct Case {
        std::uint8_t parameter;
        int channel;
        bool upper;
        bool lower;
        bool visible;
        int picture;
        const char* start;
    };
    // Pictures stand for the limit reached: 0 upper, 1 lower, 2 both. The hint names the channels
    // on display, not the saturated one: with parameter 3 only channel 1 is flagged, yet the text
    // says "humidity or temperature". In the same way parameter 5 names both temperature channels
    // when just the third is flagged.
    const Case cases[] = {
        {1, 2, true, false, false, 0, ""}, // humidity saturated, temperature shown
        {2, 2, true, false, true, 0, " The humidity data shows evidence of saturation at the upper limit of \r"},
        {1, 1, false, true, true, 1, " The temperature data shows evidence of saturation at the lower limit of \r"},
        {3, 1, true, true, true, 2, " The humidity or temperature data shows evidence of saturation at both the \r"},
        {5, 3, true, false, true, 0, " The temperature or second temperature channel data"},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so a saturation flag set by an earlier row cannot leak into the
        // next one.
        TKV6LoggerDataSet d = DataSet(3);
        d.Channel(1).LoggedParameter = 1;
        d.Channel(2).LoggedParameter = 2;
        d.Channel(3).LoggedParameter = 1;
        d.Channel(c.channel).MaximumSaturation = c.upper;
        d.Channel(c.channel).MinimumSaturation = c.lower;
        const TInfoButtonState s = SaturationInfoButtonState(d, c.parameter);
        EXPECT_EQ(s.Visible, c.visible) << int(c.parameter);
        // Picture and hint are compared for visible buttons only; the hidden row leaves its
        // expected text empty.
        if (!c.visible)
            continue;
        EXPECT_EQ(s.Picture, c.picture);
        EXPECT_TRUE(s.Hint.startsWith(" Evidence of Saturation\r"));
        EXPECT_TRUE(s.Hint.contains(QString::fromUtf8(c.start))) << s.Hint.toStdString();
        EXPECT_TRUE(s.Hint.endsWith("should not be used."));
    }
    // With source 1 the button stays hidden even though the displayed channel is flagged as
    // saturated.
    TKV6LoggerDataSet kernel = DataSet(1);
    kernel.Channel(1).LoggedParameter = 1;
    kernel.Channel(1).MaximumSaturation = true;
    EXPECT_FALSE(SaturationInfoButtonState(kernel, 1).Visible);
}

TEST(DataWindowTexts, FaultNotesForShownChannelsOnly)
{
    TKV6LoggerDataSet d = DataSet(3);
    d.Channel(1).InternalError = true;
    d.Channel(1).MaximumSaturation = true; // the internal error is told instead
    d.Channel(3).MinimumSaturation = true;
    // Parameter 5 shows channels 1 and 3. Channel 1 carries two faults but gives one note, so
    // together with channel 3 the list holds two entries, in channel order.
    const QStringList shown = ChannelFaultNotes(d, 5);
    // An ASSERT, because the at() calls below need both entries to exist.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.at(0).startsWith("An internal error has occcurred reading the temperature values"));
    EXPECT_TRUE(shown.at(1).contains("saturation in the temperature (2nd ch.) values.\r\rThe temperature (2nd ch.) has"));
    // Parameter 2 shows the humidity channel, which has no fault here, so the faults of the two
    // other channels must not be told.
    EXPECT_TRUE(ChannelFaultNotes(d, 2).isEmpty());
}

TEST(DataWindowTexts, UnsavedChangesCasesInOrder)
{
    struct Case {
        std::uint8_t source;
        bool saved;
        bool comments;
        bool limits;
        TUnsavedCase expected;
        const char* name;
    };
    // At most one case is reported, and edited comments come before edited limits. For source 2
    // only the saved flag counts: unsaved data win over the edits, and once saved the edits raise
    // no question. For files the saved flag has no say: source 3 with saved false and no edits
    // gives None. Source 1 gives None even with everything set.
    const Case cases[] = {
        {2, false, true, true, TUnsavedCase::LoggerData, "CheckIfKV6MDIChildNeedsSaving/data"},
        {2, true, true, true, TUnsavedCase::None, ""},
        {4, true, true, true, TUnsavedCase::LegacyComments, "CheckIfKV6MDIChildNeedsSaving/legacy comments"},
        {4, true, false, true, TUnsavedCase::LegacyLimits, "CheckIfKV6MDIChildNeedsSaving/legacy limits"},
        {5, true, true, false, TUnsavedCase::WebComments, "CheckIfKV6MDIChildNeedsSaving/web comments"},
        {6, true, false, true, TUnsavedCase::WebLimits, "CheckIfKV6MDIChildNeedsSaving/web limits"},
        {3, true, true, true, TUnsavedCase::FileComments, "CheckIfKV6MDIChildNeedsSaving/file/comments"},
        {3, false, false, true, TUnsavedCase::FileLimits, "CheckIfKV6MDIChildNeedsSaving/file/limits"},
        {3, false, false, false, TUnsavedCase::None, ""},
        {1, false, true, true, TUnsavedCase::None, ""},
    };
    for (const Case& c : cases) {
        TKV6LoggerDataSet d = DataSet(c.source);
        d.CommentsModified = c.comments;
        d.DisplayLimitsModified = c.limits;
        const TUnsavedCase got = UnsavedChangesCase(d, c.saved);
        EXPECT_EQ(got, c.expected) << int(c.source);
        EXPECT_EQ(UnsavedChangesCaseName(got), QString::fromUtf8(c.name));
    }
    // The question puts the file name on a line of its own and must match in full, including the
    // line breaks and the two spaces after the full stop.
    EXPECT_EQ(UnsavedChangesQuestion(TUnsavedCase::FileComments, QStringLiteral("a.kvx")),
              QStringLiteral("Comments in the file:\r\r  a.kvx\r\rhave been edited but the changes have\rnot yet "
                             "been saved.  Save the file ?"));
}

}  // namespace
}  // namespace kvw
