/*
 * Checks the summary page at two levels: the header's title, colour and badge worked out from a
 * bare data set, and the whole page as painted, judged by its texts, their positions and single
 * pixels. The tests write the data set's fields directly instead of reading a logger. Several
 * repaint one window after changing its fields, which works because the page takes its content
 * from the data set at each paint. Tests that use a window open a DataWindowTestScope first.
 */
#include "datawindow/DataWindowTestScope.h"
#include "support/TestSupport.h"
#include "datawindow/views/PageTexts.h"

#include "datawindow/picture/KV6LoggerPicture.h"
#include "datawindow/views/KV6SummaryView.h"
#include "foundation/DateTimeValue.h"
#include "foundation/StringUtilities.h"
#include "settings/ProgramSettings.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(SummaryView, HeaderBySourceAndState)
{
    struct Case {
        std::uint8_t source;
        bool configured;
        std::uint8_t mode;
        std::uint8_t loggerClass;
        bool startAtTime;
        const char* title;
        QColor colour;
        int badge;
    };
    // The rows also fix which field wins. A file source gives "File" even when unconfigured, and
    // an unconfigured logger is "Unconfigured" although its mode is 3. With a start date set, mode
    // 1 means waiting for the date for class 1 but plain "Ready" for class 4, which shows the date
    // in mode 2.
    const Case cases[] = {
        {0, true, 1, 1, false, "no data loaded", QColor(128, 128, 128), 0},
        {2, true, 1, 1, true, "Start at time and date", QColor(255, 165, 0), 5},  // a day ahead of the read
        {2, true, 1, 4, true, "Ready", QColor(0, 128, 0), 4},
        {1, true, 2, 4, true, "Start at time and date", QColor(255, 165, 0), 5},
        {1, true, 3, 4, false, "Logging...", QColor(0, 0, 255), 6},
        {2, true, 4, 4, false, "Stopped", QColor(128, 0, 0), 7},
        {2, true, 9, 4, false, "Unknown", QColor(128, 128, 128), 1},
        {2, false, 3, 4, false, "Unconfigured", QColor(128, 128, 128), 8},
        {3, false, 3, 4, false, "File", QColor(255, 140, 0), 0},
        {5, true, 3, 4, false, "File", QColor(0, 0, 255), 0},
    };
    for (const Case& c : cases) {
        TKV6LoggerDataSet d;
        d.DataSource = c.source;
        d.FactoryConfigOK = c.configured;
        d.LoggerMode = c.mode;
        d.LoggerClass = c.loggerClass;
        d.StartOnDateTimeAvailable = c.startAtTime;
        d.StartOnDateTimeEnable = c.startAtTime;
        // Dates count in days, so the + 1 below puts the start exactly one day after the read.
        d.LDSDateTimeSamplesRead = 46000.5;
        d.StartOnUTCDateTime = c.startAtTime ? d.LDSDateTimeSamplesRead + 1 : 0.0;
        const TSummaryHeader h = SummaryHeader(d);
        // The casts make the source and mode print as numbers; an std::uint8_t would be streamed
        // as a character.
        EXPECT_EQ(h.Title, QString::fromUtf8(c.title)) << int(c.source) << "/" << int(c.mode);
        EXPECT_EQ(h.Colour, c.colour) << c.title;
        EXPECT_EQ(h.Badge, c.badge) << c.title;
    }
    // Pure blue is toned down: its zero parts rise to 150 and its full part falls to 214.
    EXPECT_EQ(TintedReadingColour(QColor(0, 0, 255)), QColor(150, 150, 214));
}

// A Jov set to start at a date waits Ready for it; found Ready once the date has passed, it did not
// start at it and will not by itself: it is shown as a Ready logger, never as one that "will start".
TEST(SummaryView, AReadyLoggerWillStartOnlyAtADateStillAhead)
{
    test::DataWindowTestScope scope;
    TKV6MDIChildDataForm* window = CreateKV6MDIChildDataForm();
    const TDateTime read = EncodeDateTime(2027, 7, 1, 9, 0, 0, 0);
    // One second as a fraction of a day, the unit of TDateTime.
    const TDateTime second = 1.0 / 86400;
    struct Case {
        TDateTime start;
        bool willStart;
        const char* what;
    };
    // The limit is strict and measured against the time of the read, not the clock: one second
    // ahead still starts, the very moment of the read does not. A zero date means none was set.
    const Case cases[] = {
        {read + 3600 * second, true, "an hour ahead"},
        {read + second, true, "a second ahead"},
        {read, false, "at the moment of the read"},
        {read - 420 * second, false, "seven minutes past"},
        {0, false, "no date"},
    };
    for (const Case& c : cases) {
        // The same window serves all the rows, so every field the result depends on is set again
        // in each round.
        TKV6LoggerDataSet& d = window->DataSet();
        d.DataSource = 2;
        d.FactoryConfigOK = true;
        d.LoggerClass = 2;
        d.LoggerMode = 1;
        d.StartOnDateTimeAvailable = d.StartOnDateTimeEnable = true;
        d.StartDelayAvailable = true;
        d.StartDelay = 60 * second;
        d.SamplePeriod = 60 * second;
        d.LDSDateTimeSamplesRead = read;
        d.StartOnUTCDateTime = c.start;
        EXPECT_EQ(SummaryHeader(d).Title, c.willStart ? QStringLiteral("Start at time and date") : QStringLiteral("Ready"))
            << c.what;
        // Joining the texts with a bar allows one search over the page and still marks where a
        // text ends: "Start delay:|" matches only if the label is a text of its own with another
        // one after it.
        const QString page = test::PaintPage(*window->SummaryPage(), {1000, 1600}).Strings().join(u'|');
        EXPECT_EQ(page.contains(QStringLiteral("will start")), c.willStart) << c.what << ": " << page.toStdString();
        // The page tells either the start date or the start delay. A logger whose date has passed
        // falls back to its delay of 60 seconds.
        EXPECT_EQ(page.contains(QStringLiteral("Start delay:|")), !c.willStart) << c.what << ": " << page.toStdString();
    }
}

TEST(SummaryView, EmptyWindowAndUnconfiguredLoggers)
{
    test::DataWindowTestScope scope;
    TKV6MDIChildDataForm* window = CreateKV6MDIChildDataForm();
    const test::TPageRecord empty = test::PaintPage(*window->SummaryPage());
    // The whole list is compared, so a new window must paint this one text and nothing more, not
    // even the End rule.
    ASSERT_EQ(empty.Strings(), QStringList{QStringLiteral("no data loaded")});
    EXPECT_EQ(empty.Texts.front().Colour, QColor(128, 128, 128));

    struct Case {
        std::uint8_t source;
        bool recoverable;
        const char* firstWords;
    };
    // The flag alone is not enough for the longer text: source 3 has it set too, but is a file and
    // gets the short caution. Only the first row, a logger with recoverable samples, gets the long
    // one.
    const Case cases[] = {{2, true, "but "}, {3, true, "This "}, {1, false, "This "}};
    for (const Case& c : cases) {
        TKV6LoggerDataSet& d = window->DataSet();
        d.DataSource = c.source;
        d.FactoryConfigOK = false;
        d.LoggedSamplesRecoverable = c.recoverable;
        const test::TPageRecord page = test::PaintPage(*window->SummaryPage());
        EXPECT_NE(page.Find(QStringLiteral("CAUTION")), nullptr);
        // The longer text goes on with "but still contains logged data".
        EXPECT_EQ(page.Find(QStringLiteral("still ")) != nullptr, c.source == 2) << int(c.source);
        // The page stops after the caution, so the closing rule is not reached.
        EXPECT_EQ(page.Find(QStringLiteral("End")), nullptr);
    }
}

TEST(SummaryView, LinesFollowTheSummarySettings)
{
    test::DataWindowTestScope scope;
    TKV6MDIChildDataForm* window = CreateKV6MDIChildDataForm();
    test::FillTrip(*window, 1, 10);
    TKV6LoggerDataSet& d = window->DataSet();
    // These fields are set after FillTrip, so the trip's own values cannot replace them.
    d.LoggerClass = 3; // Pavo
    d.LoggerMode = 4;
    d.UnitsFahrenheit = false;
    QStringList user;
    for (int i = 1; i <= 25; ++i)
        user << QStringLiteral("line %1").arg(i);
    // The data set keeps the user's lines as one comma-separated string, so the list is packed
    // into that form first.
    TCommaTextStringList lines(user);
    d.UserData = lines.CommaText();
    SummarySettings& summary = GlobalSettings().Summary;
    summary.ShowOwnerName = false;
    summary.ShowBatteryStatus = true;
    summary.ShowYoltSettings = true;
    const test::TPageRecord page = test::PaintPage(*window->SummaryPage(), {900, 2000});
    const QStringList texts = page.Strings();
    EXPECT_FALSE(texts.contains(QStringLiteral("Owner:")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Battery remaining:")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Yolt Programmed Parameters")));
    EXPECT_EQ(page.Find(QStringLiteral("NOTE - logger units"), true), nullptr); // units equal: no note
    EXPECT_TRUE(texts.contains(QStringLiteral("line 19")));
    EXPECT_FALSE(texts.contains(QStringLiteral("line 20")));
    EXPECT_TRUE(texts.contains(QStringLiteral("(more ...)")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Mark with button:"))); // not for the Pavo class
    EXPECT_EQ(page.Find(QStringLiteral("Logger:"))->Colour, WinColourToQColor(GlobalSettings().SummaryDisplay.AnnotationColor));
    // The End rule as the last text shows that the page was written through to its close.
    EXPECT_EQ(page.Texts.back().Text, QStringLiteral("End"));
    // FillTrip leaves the window with a file as its source, so the title is "File" in the orange
    // of the header test, in spite of the logger mode set above.
    EXPECT_EQ(page.Find(QStringLiteral("File"))->Colour, QColor(255, 140, 0));
}

// A blank line parts the logger's own lines from its state, whether or not it tells a calibration
// date (a Pavo tells none).
TEST(SummaryView, LoggerLinesStandApartFromTheStateWithOrWithoutCalibration)
{
    test::DataWindowTestScope scope;
    // The two rounds differ in the line that comes last before the state: with status 0 there is
    // no calibration line and the owner ends the block, with status 6 the calibration does.
    for (const std::uint8_t recal : {std::uint8_t(0), std::uint8_t(6)}) {
        TKV6MDIChildDataForm* window = CreateKV6MDIChildDataForm();
        test::FillTrip(*window, 1, 10);
        TKV6LoggerDataSet& d = window->DataSet();
        d.LoggerClass = recal == 0 ? 3 : 4; // Pavo, Orvo
        d.LoggerMode = 4;
        d.RecalExpiryStatus = recal;
        d.DisplayedRecalExpiryUTCDate = 46500.0;
        // The owner line has to be on, because the first round measures from it.
        GlobalSettings().Summary.ShowOwnerName = true;
        const test::TPageRecord page = test::PaintPage(*window->SummaryPage(), {900, 2000});
        const TPaintedText* logger = page.Find(QStringLiteral("Logger:"));
        const TPaintedText* version = page.Find(QStringLiteral("Logger Version:"));
        const TPaintedText* last = page.Find(recal == 0 ? QStringLiteral("Owner:") : QStringLiteral("Calibration:"));
        const TPaintedText* state = page.Find(QStringLiteral("Logger Status:"));
        // The positions are read through these pointers below, so a text that was not found must
        // end the test here.
        ASSERT_TRUE(logger && version && last && state) << int(recal);
        // The height of a line is taken from two neighbouring lines of the same page, so the check
        // holds for whatever font is in use.
        const int lineStep = version->Y - logger->Y;
        ASSERT_GT(lineStep, 0);
        // Two steps mean exactly one blank line: with a step of 16 and the last line at 100, the
        // state belongs at 132. One step would be no gap, three a doubled one.
        EXPECT_EQ(state->Y - last->Y, 2 * lineStep) << "calibration state " << int(recal);
    }
}

// The header picture: the logger in its case colour with its badge, or the folder of a file with
// none; the first body line comes below the picture.
TEST(SummaryView, HeaderPictureBySource)
{
    test::DataWindowTestScope scope;
    TKV6MDIChildDataForm* window = CreateKV6MDIChildDataForm();
    test::FillTrip(*window, 1, 10);
    TKV6LoggerDataSet& d = window->DataSet();
    // The leading 8 in both points is where the picture starts on the page; the rest is the offset
    // within the picture. The points come to (34, 148) and (324, 176).
    const QPoint caseSide(8 + 26, 8 + 140);      // on the left of the case, clear of label and badge
    const QPoint badgeFace(8 + 99 + 217, 8 + 31 + 115 + 22); // below the stopped square
    const test::TPageRecord file = test::PaintPage(*window->SummaryPage());
    // The folder is checked by ranges, as its shade at this point need not be one exact colour;
    // the case and the badge below are matched exactly.
    const QColor folder = file.Image.pixelColor(caseSide);
    EXPECT_GT(folder.red(), 200);  // the yellow folder
    EXPECT_GT(folder.green(), 150);
    EXPECT_LT(folder.blue(), 150);
    // The picture ends at 8 + 270 = 278, so the first body line has to start lower than that.
    EXPECT_GT(file.Find(QStringLiteral("Logger:"))->Y, 8 + SummaryHeaderPictureHeight(SummaryGlyph::File));

    // Only the data set changes here; the second paint has to swap the folder for the logger and
    // its badge by itself.
    d.DataSource = KV6DataSetSource::Logger;
    d.LoggerMode = KV6LoggerMode::Stopped;
    d.CaseAppearance = 5; // a red case
    const test::TPageRecord logger = test::PaintPage(*window->SummaryPage());
    EXPECT_EQ(logger.Image.pixelColor(caseSide), QColor(255, 0, 0));
    EXPECT_EQ(logger.Image.pixelColor(badgeFace), QColor(150, 10, 10)); // the stopped badge
    // The same pixel on the file's page must differ, which shows that the colour comes from the
    // badge and not from the page behind it.
    EXPECT_NE(file.Image.pixelColor(badgeFace), QColor(150, 10, 10));
    logger.Image.save(test::ArtefactPath(QStringLiteral("summary-logger-header.png")));
}

}  // namespace
}  // namespace kvw
