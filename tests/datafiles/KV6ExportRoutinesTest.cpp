/*
 * Checks the text export from the finished file backwards: a test sets the options, builds the
 * small trip, exports it and compares the bytes, the result code or the files left in a temporary
 * folder. Most layout tests go through ExportText, which expects success, while the failure, abort
 * and replacement tests call the export directly. The last two tests enter through the interactive
 * and command-line routes, where dialogs, messages and the sequence number matter too. Settings
 * are program-wide, so the tests hold an ExportSettingsScope, and table-driven ones usually open a
 * fresh one for each case.
 */
#include "ExportTestWindow.h"

#include "datafiles/KV6ExportRoutines.h"
#include "foundation/ScriptedPresenter.h"
#include "foundation/TerminationRequest.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace kvw {
namespace {

using test::ExportSettingsScope;
using test::ExportTestWindow;
using test::FakeExportWindows;

// Gives an empty array both for an empty file and for one that cannot be opened, so callers that
// need the difference must check that the file exists.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray ExportText(IDataWindowView& window, TKV6InterfaceResult* resultOut = nullptr)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    // Starts at a value that is not the expected one, so an export that never sets its result
    // fails the check below.
    TKV6InterfaceResult result = 99;
    ExportDataSetToTextFile(window, path, result);
    if (resultOut) *resultOut = result;
    EXPECT_EQ(result, KV6Result::OK);
    // The file is read into memory before dir goes out of scope and deletes the folder with it.
    return ReadAll(path);
}

// Reduces the export to bare numbers: channel 1 only, every sample by itself, separated by spaces,
// without time stamps, summary or statistics. Columns, SampleRange and the row form are left as
// they are, so a test that depends on them sets them itself.
void OnlyValues(ExportOptionsSettings& o)
{
    o.ExportSummary = false;
    o.ExportValues = true;
    o.ExportStats = false;
    o.QuotedText = false;
    o.FieldDelimiter = 0;
    o.DateFormat = 0;
    o.Averaging = 1;
    o.ExportedData = 1;
}

// Every section and form against files checked by hand; the German run shows the locale's dates
// while numbers keep the "." the file's readers expect.
TEST(TextExport, SectionsMatchTheGoldenFiles)
{
    struct Case {
        const char* golden;
        QLocale locale;
        std::uint8_t displayed;
        // Changes the settings in place; it runs after the scope has reset them, so what a case
        // does not mention keeps its default.
        std::function<void(ProgramSettings&)> set;
    };
    const Case cases[] = {
        {"all_sections_full_ttv.txt", QLocale(QLocale::English, QLocale::UnitedKingdom), 3,
         [](ProgramSettings& s) {
             // The values are matched to the option fields by position, so reordering or inserting
             // a field there can change the meaning of these lists without a compile error.
             s.ExportOptions = {1, 1, 0, false, true, true, true, true, false, false, QStringLiteral("TXT"), 3, 1, 3};
             s.StatisticsDisplay.ShowTTVStatistics = true;
             s.StatisticsDisplay.ShowGrowthStatistics = true;
             s.StatisticsDisplay.ShowROCStatistics = true;
             s.StatisticsDisplay.TTVDuration = 2;
             s.StatisticsDisplay.TTVMultiplier = 0;
             s.StatisticsDisplay.TTVPeriodsToShow = 3;
             s.StatisticsDisplay.TTVLower[0] = 3;
             s.StatisticsDisplay.TTVUpper[0] = 5;
             // The trip never warms to 8 °C: the first zone is not reached.
             s.StatisticsDisplay.ROCZonesToShow = 3;
             s.StatisticsDisplay.ROCTemperature = {8, 5, 3, 0, 0};
         }},
        {"german_rows_ttv.txt", QLocale(QLocale::German, QLocale::Germany), 5,
         [](ProgramSettings& s) {
             s.ExportOptions = {3, 3, 2, false, false, true, true, false, true, true, QStringLiteral("CSV"), 2, 2, 5};
             s.StatisticsDisplay.ShowTTVStatistics = true;
             s.StatisticsDisplay.TTVDuration = 2;
             s.StatisticsDisplay.TTVMultiplier = 0;
             s.StatisticsDisplay.TTVPeriodsToShow = 3;
         }},
        {"brief_ttv_fahrenheit.txt", QLocale(QLocale::English, QLocale::UnitedStates), 3,
         [](ProgramSettings& s) {
             // Set before Calculate and the export run, so both see the changed units.
             s.GeneralOptions.Units = 1;
             s.ExportOptions = {2, 4, 0, false, true, false, true, true, false, false, QStringLiteral("TXT"), 4, 1, 3};
             s.StatisticsDisplay.ShowTTVStatistics = true;
             s.StatisticsDisplay.ShowBriefTTVStatistics = true;
             s.StatisticsDisplay.TTVDuration = 2;
             s.StatisticsDisplay.TTVMultiplier = 0;
             s.StatisticsDisplay.TTVPeriodsToShow = 3;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        ExportSettingsScope scope(c.locale);
        c.set(GlobalSettings());
        ExportTestWindow window;
        // Chosen before Calculate, so the statistics are worked out with the same displayed
        // channels that the export sees.
        window.displayed = c.displayed;
        window.Calculate();
        const QByteArray actual = ExportText(window);
        const QString golden = test::FixturePath(QStringLiteral("export/") + QString::fromLatin1(c.golden));
        // With this variable set, the run overwrites the golden files with the current output and
        // then compares that output with itself. Such a run proves nothing about the content, so
        // the new files have to be checked by hand.
        if (qEnvironmentVariableIsSet("KVW_WRITE_GOLDEN")) {
            // Closed at the end of this block, which flushes the data before the file is read
            // back.
            QFile out(golden);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(actual);
        }
        const QByteArray expected = ReadAll(golden);
        // ReadAll turns a missing file into an empty array, so emptiness is what reveals it. The
        // assertion ends the whole test, leaving the later cases unrun.
        ASSERT_FALSE(expected.isEmpty()) << "missing golden file";
        EXPECT_EQ(actual.toStdString(), expected.toStdString());
    }
}

// Averaging forms groups of samples first and Columns then counts groups per line, with an empty
// line closing the block. Ten values averaged by four give (1+2+3+4)/4 = 2.50, then 6.50, and the
// short last group is divided by its own size: (9+10)/2 = 9.50. With missing values, 1 and 3 stand
// alone in their pairs, and the last group has no reading, so only the separator before it is
// written. Zero for both settings behaves like one.
TEST(TextExport, ValuesAreGroupedAveragedAndLaidOutByTheSettings)
{
    struct Case {
        const char* name;
        std::vector<double> values;
        int averaging, columns;
        const char* expected;
    };
    const Case cases[] = {
        {"three per line", {1, 2, 3, 4, 5, 6, 7}, 1, 3, "1.00 2.00 3.00\r\n4.00 5.00 6.00\r\n7.00\r\n\r\n"},
        {"means of four", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 4, 8, "2.50 6.50 9.50\r\n\r\n"},
        {"missing values stay out of a mean", {1, kMissingSampleValue, 3, kMissingSampleValue, kMissingSampleValue}, 2, 8,
         "1.00 3.00 \r\n\r\n"},
        {"nonsense settings still end", {1, 2}, 0, 0, "1.00\r\n2.00\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportSettingsScope scope;
        OnlyValues(GlobalSettings().ExportOptions);
        GlobalSettings().ExportOptions.Averaging = c.averaging;
        GlobalSettings().ExportOptions.Columns = c.columns;
        GlobalSettings().View.ShowMarkers = false;
        ExportTestWindow window;
        // Replaces channel 1 and the trip's length with it; channels 2 and 3 keep their seven
        // values, which is harmless because only channel 1 is displayed and exported.
        window.SetChannel(1, c.values);
        window.displayed = 1;
        EXPECT_EQ(ExportText(window).toStdString(), c.expected);
    }
}

// Sample numbers past 65535 are exported like any other rather than refused.
TEST(TextExport, TripsLongerThanSixteenBitSampleNumbersExportWhole)
{
    ExportSettingsScope scope;
    OnlyValues(GlobalSettings().ExportOptions);
    GlobalSettings().ExportOptions.Columns = 1;
    // Restricts the export to StartSample through EndSample, where 0 in the other tests takes the
    // whole trip.
    GlobalSettings().ExportOptions.SampleRange = 2;
    std::vector<double> values(70000, 1.0);
    // Unlike all the others, so the ending checked below shows that the very last sample was
    // reached.
    values.back() = 7.0;
    ExportTestWindow window;
    window.SetChannel(1, values);
    // Starts just under 65536, so the exported range crosses the point where a 16-bit counter
    // would wrap to 0.
    window.dataSet.StartSample = 65530;
    window.dataSet.EndSample = 70000;
    window.displayed = 1;
    const QByteArray text = ExportText(window);
    // Both ends of the range are included: 70000 - 65530 + 1 = 4471 lines of one sample, and one
    // more line break for the empty line that closes the block.
    EXPECT_EQ(text.count("\r\n"), 70000 - 65530 + 1 + 1);
    EXPECT_TRUE(text.endsWith("1.00\r\n7.00\r\n\r\n"));
}

// One stamp stands at the start of a line and belongs to its first sample. The day number
// 46082.333333 is 46082 + 8/24. Counted from 1980 the same moment is 16861 days and 8 hours, or
// 16861 * 86400 + 28800 = 1456819200 seconds. A channel is written only when it is both chosen for
// export and displayed. With both temperatures, each sample gives a pair, so two columns hold four
// numbers.
TEST(TextExport, TimeStampsMarkersAndChannelChoice)
{
    struct Case {
        const char* name;
        int dateFormat, exported, displayed;
        bool markers;
        const char* expected;
    };
    // Samples 1 and 2 from 2026-03-01 08:00, the marker on sample 2.
    const Case cases[] = {
        {"minutes and seconds", 2, 1, 1, false, "00:00 4.00 4.50*\r\n\r\n"},
        {"time", 3, 2, 2, false, "08:00:00 50.0 51.0\r\n\r\n"},
        {"seconds since 1980", 4, 1, 3, false, "1456819200 4.00 4.50\r\n\r\n"},
        {"day number", 5, 4, 4, false, " 46082.333333 -18.00 -18.50\r\n\r\n"},
        {"humidity not shown: no numbers", 0, 2, 1, false, " \r\n\r\n"},
        {"first temperature not shown: the second alone", 0, 5, 4, false, "-18.00 -18.50\r\n\r\n"},
        {"both temperatures", 0, 5, 5, false, "4.00 -18.00 4.50 -18.50\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportSettingsScope scope;
        ExportOptionsSettings& o = GlobalSettings().ExportOptions;
        OnlyValues(o);
        o.DateFormat = c.dateFormat;
        o.ExportedData = c.exported;
        o.Columns = 2;
        o.SampleRange = 0;
        // Markers are on for the minutes and seconds case alone, so the marker on sample 2 adds a
        // star there and nowhere else.
        GlobalSettings().View.ShowMarkers = c.dateFormat == 2;
        ExportTestWindow window;
        window.dataSet.Markers = {{2, 1}};
        // Shortens the trip to its first two samples although the channels still hold seven
        // readings; the export goes by this count.
        window.dataSet.SamplesLogged = 2;
        window.displayed = std::uint8_t(c.displayed);
        EXPECT_EQ(ExportText(window).toStdString(), c.expected);
    }
}

// A channel the trip does not hold has no readings to average: it is left out of every group,
// averaged or not, rather than written as 0.0.
TEST(TextExport, ChannelsTheTripDoesNotHoldAreLeftOut)
{
    struct Case {
        const char* name;
        int exported, averaging;
        const char* expected;
    };
    const Case cases[] = {
        {"temperature and humidity", 3, 1, "4.00 4.50 5.25\r\n\r\n"},
        {"averaged", 3, 2, "4.25 5.25\r\n\r\n"},
        {"both temperatures", 5, 1, "4.00 4.50 5.25\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportSettingsScope scope;
        ExportOptionsSettings& o = GlobalSettings().ExportOptions;
        OnlyValues(o);
        o.ExportedData = c.exported;
        o.Averaging = c.averaging;
        o.Columns = 8;
        GlobalSettings().View.ShowMarkers = false;
        ExportTestWindow window;
        // The vectors are emptied directly because SetChannel with an empty list would also set
        // SamplesLogged to 0.
        window.dataSet.Channel(2).Samples.clear();
        window.dataSet.Channel(3).Samples.clear();
        window.dataSet.SamplesLogged = 3;
        // Displays every channel the case exports, so a channel can be absent only because it has
        // no readings, not because it is hidden.
        window.displayed = c.exported == 5 ? 5 : 3;
        EXPECT_EQ(ExportText(window).toStdString(), c.expected);
    }
}

// A group is marked when a sample of it is; for a sample listed twice the first entry counts, as
// everywhere the markers are read.
TEST(TextExport, MarkersMarkTheGroupsTheirSamplesFallIn)
{
    // The first number of an entry is the sample, the second its mark, where 0 means unmarked.
    // Averaged by two, samples 3 and 4 give (5.25 + 6.0) / 2 = 5.625, written 5.63 with the star
    // of sample 3, and samples 5 and 6 give 4.25 with the star of sample 6. In the last case
    // sample 2 is listed first with 0 and stays plain, while sample 5 is listed first with 1 and
    // is starred.
    struct Case {
        const char* name;
        TMarkerList markers;
        int averaging, sampleRange;
        const char* expected;
    };
    const Case cases[] = {
        {"any sample of a group", {{3, 1}, {6, 2}}, 2, 0, "4.25 5.63* 4.25* 2.50\r\n\r\n"},
        {"markers before the range", {{1, 1}, {4, 1}}, 1, 2, "4.50 5.25 6.00* 5.50 3.00\r\n\r\n"},
        {"first entry of a sample", {{2, 0}, {2, 1}, {5, 1}, {5, 0}}, 1, 0,
         "4.00 4.50 5.25 6.00 5.50* 3.00 2.50\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportSettingsScope scope;
        ExportOptionsSettings& o = GlobalSettings().ExportOptions;
        OnlyValues(o);
        o.Averaging = c.averaging;
        // Range 2 exports samples 2 to 6 of the window, so the marker on sample 1 is passed over
        // and the one on sample 4 must still find its own reading, 6.00.
        o.SampleRange = c.sampleRange;
        GlobalSettings().View.ShowMarkers = true;
        ExportTestWindow window;
        window.dataSet.Markers = c.markers;
        window.displayed = 1;
        EXPECT_EQ(ExportText(window).toStdString(), c.expected);
    }
}

// A comment's text is split at its commas, one line per item. Of the fifteen items only the first
// eleven appear, so item11 is the last. Delimiter 1 puts a tab between label and value, and the
// quotes around both are single ones.
TEST(TextExport, CommentTextsStopAtElevenLinesAndLabelsAreQuoted)
{
    ExportSettingsScope scope;
    ExportOptionsSettings& o = GlobalSettings().ExportOptions;
    o.ExportSummary = true;
    o.ExportValues = false;
    o.QuotedText = true;
    o.FieldDelimiter = 1;
    ExportTestWindow window;
    QStringList items;
    for (int i = 1; i <= 15; ++i) items << QStringLiteral("item%1").arg(i);
    window.dataSet.Comments[0].Text = items.join(QLatin1Char(','));
    const QString text = QString::fromUtf8(ExportText(window));
    EXPECT_TRUE(text.contains(QStringLiteral("'Comment1 Line11 :'\t'item11'\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("Line12")));
    EXPECT_EQ(text.count(QStringLiteral("Comment1 Line")), 11);
    EXPECT_TRUE(text.startsWith(QStringLiteral("'Serial Number    :'\t'JV3-000123'\r\n")));
}

// The row form follows a fixed layout: delimiter 1 would give tabs elsewhere, yet none may appear
// here. In the expected start, 60 is the sample period in seconds and 08:01:00 is the time of
// sample 2, one minute after the first.
TEST(TextExport, RowFormUsesDoubleQuotesAndCommasWhateverTheDelimiter)
{
    ExportSettingsScope scope;
    ProgramSettings& s = GlobalSettings();
    OnlyValues(s.ExportOptions);
    s.ExportOptions.ExportValues = false;
    s.ExportOptions.FieldDelimiter = 1;
    s.ExportOptions.ExportMSAccessTTV = true;
    s.StatisticsDisplay.ShowTTVStatistics = true;
    s.StatisticsDisplay.TTVDuration = 2;
    s.StatisticsDisplay.TTVMultiplier = 0;
    ExportTestWindow window;
    // The row form writes statistics, so they are calculated after the duration and multiplier are
    // set.
    window.Calculate();
    const QString text = QString::fromUtf8(ExportText(window));
    EXPECT_TRUE(text.startsWith(QStringLiteral("\"JV3-000123\",\"60\",\"2\",\"01/03/2026 08:01:00\",")));
    EXPECT_FALSE(text.contains(QLatin1Char('\t')));
}

TEST(TextExport, FailuresGiveTheFileResultCodes)
{
    ExportSettingsScope scope;
    ExportTestWindow window;
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString path;
        TKV6InterfaceResult expected;
    };
    const Case cases[] = {
        {"folder as target", dir.path(), 172},
        {"missing folder", dir.filePath(QStringLiteral("missing/out.txt")), 172},
        {"disk full", QStringLiteral("/dev/full"), 162},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zero is none of the expected codes, so a result that is never set cannot pass.
        TKV6InterfaceResult result = 0;
        ExportDataSetToTextFile(window, c.path, result);
        EXPECT_EQ(result, c.expected);
    }
}

// A request to end (a termination signal) stops a long export on its next line: nothing is written
// and the export says it was aborted.
TEST(TextExport, ARequestToEndStopsTheExportAndWritesNothing)
{
    ExportSettingsScope scope;
    ExportTestWindow window;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    // The request is program-wide. It is cleared straight after the export and before any check,
    // so neither the second export here nor a later test can be stopped by it.
    NoteTerminationRequest();
    TKV6InterfaceResult result = 99;
    ExportDataSetToTextFile(window, path, result);
    ClearTerminationRequest();
    EXPECT_EQ(result, KV6Result::Aborted);
    EXPECT_FALSE(QFile::exists(path));
    // The same export now succeeds, which shows that the request alone stopped the first one.
    ExportDataSetToTextFile(window, path, result);
    EXPECT_EQ(result, KV6Result::OK);
}

// An export replaces its file in one step and takes away what a save of it cut off earlier left.
TEST(TextExport, ReplacesTheFileWholeAndRemovesAnEarlierCutOffSave)
{
    ExportSettingsScope scope;
    ExportTestWindow window;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    // Follows the pattern of a temporary save of out.txt: a leading dot, the target's name, six
    // characters and the kvwtmp ending.
    const QString stale = dir.filePath(QStringLiteral(".out.txt.Ab12Cd.kvwtmp"));
    for (const QString& name : {path, stale}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    TKV6InterfaceResult result = 99;
    ExportDataSetToTextFile(window, path, result);
    EXPECT_EQ(result, KV6Result::OK);
    EXPECT_NE(ReadAll(path), QByteArray("old"));
    EXPECT_FALSE(ReadAll(path).isEmpty());
    // Hidden files must be listed, or the leftover with its leading dot would go unnoticed. The
    // exact list also shows that this export left no temporary file of its own.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.txt")});
}

TEST(TextExport, InteractiveExportNamesAsksReportsAndCounts)
{
    ExportSettingsScope scope;
    QTemporaryDir dir;
    FakeExportWindows windows;
    TScriptedPresenter presenter;
    ProgramSettings& s = GlobalSettings();
    s.Preferences.ExportFilesFolder = dir.path();
    s.ExportOptions.ASCIIFiletype = QStringLiteral("PRN");
    ExportTestWindow fileWindow;
    ExportTestWindow loggerWindow;
    loggerWindow.dataSet.DataSource = KV6DataSetSource::Logger;
    // A serial number with path separators: the name made from it must stay one file inside the
    // export folder. The count of two files below would fail if it led elsewhere.
    loggerWindow.dataSet.FormattedSerialNumber = QStringLiteral("../JV3/7");

    // No prompt: the name comes from the data file, or from the logger's formatted name.
    s.Prompts.ExportFilename = false;
    windows.children = {&fileWindow, &loggerWindow};
    const int sequence = s.AutoMode.SequenceNumber;
    ExportAllChildren();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Trip 42.PRN"))));
    const QStringList written = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_EQ(written.size(), 2) << written.join(QLatin1Char(' ')).toStdString();
    // Two files were written but the number rose by one only.
    EXPECT_EQ(s.AutoMode.SequenceNumber, sequence + 1);
    EXPECT_TRUE(presenter.Requests.empty());

    // The prompt: cancelled does nothing; a chosen file in another folder becomes the folder.
    s.Prompts.ExportFilename = true;
    // chosenPath is still empty, so this first dialog is cancelled; the recorded request shows the
    // filter built from the file type and the name proposed from folder, data file and type.
    windows.active = &fileWindow;
    ExportActiveChild();
    ASSERT_EQ(windows.dialogs.size(), 1u);
    EXPECT_EQ(windows.dialogs[0].Filter, QStringLiteral("ASCII (*.PRN)|*.PRN|All files (*.*)|*.*"));
    EXPECT_EQ(windows.dialogs[0].FileName, QDir(dir.path()).filePath(QStringLiteral("Trip 42.PRN")));
    EXPECT_EQ(windows.dialogs[0].HelpContext, 10800);
    // The folder has to exist before the export, which does not have to create it for this test.
    QDir(dir.path()).mkdir(QStringLiteral("other"));
    windows.chosenPath = dir.filePath(QStringLiteral("other/mine.prn"));
    ExportActiveChild();
    EXPECT_TRUE(QFile::exists(windows.chosenPath));
    EXPECT_EQ(s.Preferences.ExportFilesFolder, dir.filePath(QStringLiteral("other")));

    // A failed write shows the error with the file's name and counts nothing.
    windows.chosenPath = dir.filePath(QStringLiteral("other"));
    windows.active = &loggerWindow;
    ExportActiveChild();
    ASSERT_EQ(presenter.Requests.size(), 1u);
    EXPECT_TRUE(presenter.Requests[0].Text.contains(QStringLiteral("Error writing file ") + windows.chosenPath));
    EXPECT_EQ(presenter.Requests[0].HelpContext, 50120);
    // Still one above the start: neither the successful save of the file window at the prompt nor
    // the failed one of the logger window raised it.
    EXPECT_EQ(s.AutoMode.SequenceNumber, sequence + 1);
}

// Steps through three states: no main window registered, one without an active child, and one
// with. The first two count as success but write no file. Errors come back only as a result code,
// so the presenter must stay empty even when the target is a folder.
TEST(TextExport, CommandLineExportUsesTheActiveWindowQuietly)
{
    ExportSettingsScope scope;
    QTemporaryDir dir;
    TScriptedPresenter presenter;
    const QString path = dir.filePath(QStringLiteral("cli.txt"));
    TKV6InterfaceResult result = 99;
    CommandLineExport(path, result); // no main window yet
    EXPECT_EQ(result, KV6Result::OK);
    // Built only now because its constructor registers it; the call above had to run without any
    // main window.
    FakeExportWindows windows;
    CommandLineExport(path, result);
    EXPECT_EQ(result, KV6Result::OK);
    EXPECT_FALSE(QFile::exists(path));
    ExportTestWindow window;
    window.dataSet.DataSource = KV6DataSetSource::Logger;
    windows.active = &window;
    const int sequence = GlobalSettings().AutoMode.SequenceNumber;
    CommandLineExport(path, result);
    EXPECT_EQ(result, KV6Result::OK);
    EXPECT_FALSE(ReadAll(path).isEmpty());
    CommandLineExport(dir.path(), result);
    EXPECT_EQ(result, 172);
    EXPECT_TRUE(presenter.Requests.empty());
    // The window's data comes from a logger and was exported successfully, yet this route leaves
    // the sequence number alone.
    EXPECT_EQ(GlobalSettings().AutoMode.SequenceNumber, sequence);
}

} // namespace
} // namespace kvw
