/*
 * Tests the export of a data set to an Excel file at two levels. The first tests build a workbook
 * straight from a window, save it and read cells, formats, names and widths back from the file.
 * The later ones run the whole command with fake windows and scripted answers, and look at the
 * messages, the files left on disk and the event log. Both levels take their options from the
 * global settings, so each test sets these before it calls the export.
 */
#include "ExportTestWindow.h"
#include "XlsTestReader.h"

#include "datafiles/KV6SaveToExcelFile.h"
#include "datafiles/XlsWorkbook.h"
#include "foundation/ScriptedPresenter.h"
#include "foundation/DateTimeValue.h"
#include "foundation/EventLogFile.h"
#include "foundation/KVWEventLog.h"
#include "foundation/ScopedTimeZone.h"
#include "foundation/TimezoneUtilities.h"
#include "support/ScopedEventLog.h"
#include "support/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

namespace kvw {
namespace {

using test::ExportSettingsScope;
using test::ExportTestWindow;
using test::FakeExportWindows;
using test::XlsContents;

// The list holds pointers to the flags, so the loop writes into the settings themselves. It
// overwrites every flag listed, so tests call it first and then set the few that should differ.
void AllIncludes(CopyToExcelSettings& c, bool on)
{
    for (bool* flag : {&c.IncludeSerialNumber, &c.IncludeShippingData, &c.IncludeDate, &c.IncludeSamplePeriod,
                       &c.IncludeTLimits, &c.IncludeTMean, &c.IncludeTMin, &c.IncludeTMax, &c.IncludeHLimits,
                       &c.IncludeHMean, &c.IncludeHMin, &c.IncludeHMax, &c.IncludeBriefTTV, &c.IncludeDetailedTTV,
                       &c.IncludeRI, &c.IncludeROC, &c.IncludePHI, &c.IncludeBC, &c.IncludeMKT, &c.IncludePI})
        *flag = on;
}

// Goes through a real file, so the tests see what was stored and not the workbook in memory. A
// failed save or read is recorded but does not stop the caller, which then gets whatever was read.
// The window is not const: building may put its marked span in order.
XlsContents BuildAndRead(ExportTestWindow& window)
{
    QTemporaryDir dir;
    TXlsWorkbook book;
    BuildExcelWorkbook(book, window, GlobalSettings());
    const QString path = dir.filePath(QStringLiteral("book.xls"));
    QString error;
    EXPECT_TRUE(book.SaveToFile(path, error)) << error.toStdString();
    XlsContents xls;
    EXPECT_TRUE(test::ReadXls(path, xls));
    return xls;
}

// The row of a label in column A; 0 when absent.
int RowOf(const XlsContents& xls, const QString& label)
{
    // Only whole labels in the first column match, so "Temperature" does not find "Upper
    // Temperature Limit". Rows count from one, which leaves 0 free to mean absent.
    for (const auto& [key, cell] : xls.Cells)
        if (key.second == 1 && cell.IsText && cell.Text == label) return key.first;
    return 0;
}

// The computer's zone at an instant as a date cell names it: the zone database's letters and the
// offset, or the offset alone where the zone has no letters for it.
QString ZoneAndOffsetAt(const QDateTime& at)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const int minutes = zone.offsetFromUtc(at) / 60;
    // The sign is written apart from the digits, which come from the absolute value: -210 minutes
    // gives "-", "03" and "30". Without that, both the quotient and the remainder would bring
    // their own minus sign.
    const QString offset = QStringLiteral("%1%2%3")
                               .arg(minutes < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                               .arg(std::abs(minutes) / 60, 2, 10, QChar(u'0'))
                               .arg(std::abs(minutes) % 60, 2, 10, QChar(u'0'));
    const QString abbreviation = zone.abbreviation(at);
    // A zone without letters has a numeric abbreviation that starts with a sign; joining that to
    // the offset would give the offset twice. With letters the result reads like "CET +0100".
    return !abbreviation.isEmpty() && abbreviation.front().isLetter() ? abbreviation + u' ' + offset : offset;
}

// Times keep the clock of the screens: 24 hours where the locale's clock has them, am/pm only where
// it has that.
TEST(ExcelExport, DateTimeFormatFollowsTheLocale)
{
    EXPECT_EQ(ExcelDateTimeFormat(QLocale(QLocale::English, QLocale::UnitedKingdom)), QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    EXPECT_EQ(ExcelDateTimeFormat(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("dd.mm.yy hh:mm:ss"));
    EXPECT_EQ(ExcelDateTimeFormat(QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("m/d/yy h:mm:ss AM/PM"));
}

TEST(ExcelExport, LabelledValuesCarryFormatsAndNames)
{
    ExportSettingsScope scope;
    AllIncludes(GlobalSettings().CopyToExcel, true);
    // These two options write tables of several columns, which the test for a label with one value
    // beside it does not cover.
    GlobalSettings().CopyToExcel.IncludeDetailedTTV = false;
    GlobalSettings().CopyToExcel.IncludeROC = false;
    ExportTestWindow window;
    // The statistics must be computed before the workbook is built, because the expected standard
    // deviation and kinetic temperature are read from the same window.
    window.Calculate();
    const XlsContents xls = BuildAndRead(window);
    // The text flag decides which value is compared. A null textValue or a number of 0 means that
    // the value is not compared here, while cell type, format and defined name still are.
    struct Expected {
        const char* label;
        const char* name;
        bool text;
        const char* textValue;
        double number;
        const char* format;
    };
    const TStatisticsRecord2& t = window.dataSet.Channel(1).Statistics[ChannelStatistics::StartToEnd];
    // The defined name is the label without spaces and full stops: "Std Dev. Temperature" becomes
    // StdDevTemperature. Durations are fractions of a day, so a period of 60 seconds is 60 /
    // 86400, about 0.000694, and the [h] format turns it back into a time.
    const Expected cases[] = {
        {"Serial Number", "SerialNumber", true, "JV3-000123", 0, "General"},
        {"Shipping Data 2", "ShippingData2", true, "Farm A", 0, "General"},
        {"Sample Period", "SamplePeriod", false, "", 60.0 / 86400.0, "[h]:mm:ss;@"},
        {"Upper Temperature Limit", "UpperTemperatureLimit", false, "", 5, "0.00"},
        {"Std Dev. Temperature", "StdDevTemperature", false, "", t.StandardDeviation, "0.00"},
        {"Maximum Temperature", "MaximumTemperature", false, "", 6, "0.00"},
        {"Lower Humidity Limit", "LowerHumidityLimit", false, "", 40, "0.00"},
        {"Minimum Humidity", "MinimumHumidity", false, "", 51, "0.00"},
        {"Process Hygeine Index Aerobic Growth with Lag", "ProcessHygeineIndexAerobicGrowthwithLag", false, "", 0, "0.00"},
        {"Product Cooling Alert Time", "ProductCoolingAlertTime", true, "Never", 0, "General"},
        {"Mean Kinetic Temperature", "MeanKineticTemperature", true, nullptr, 0, "General"},
        {"Product Integrity Time in Cool Zone", "ProductIntegrityTimeinCoolZone", false, "", 0, "[h]:mm:ss;@"},
        {"Total Temperature Value", "TotalTemperatureValue", false, "", 0, "0.00"},
    };
    int previousRow = 0;
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.label);
        const int row = RowOf(xls, QString::fromLatin1(e.label));
        // Requires the labels to appear in the order of the table. It also catches a missing
        // label, since row 0 is never greater than the previous row.
        ASSERT_GT(row, previousRow);
        previousRow = row;
        const test::XlsCell& cell = xls.Cells.at({row, 2});
        EXPECT_EQ(cell.IsText, e.text);
        if (e.text && e.textValue) {
            EXPECT_EQ(cell.Text, QString::fromLatin1(e.textValue));
        }
        if (!e.text && e.number != 0) {
            EXPECT_NEAR(cell.Number, e.number, 1e-9);
        }
        EXPECT_EQ(cell.Format, QString::fromLatin1(e.format));
        // Counted first because looking up an absent name with at would throw and hide which label
        // failed.
        ASSERT_EQ(xls.Names.count(QString::fromLatin1(e.name)), 1u);
        const test::XlsName& name = xls.Names.at(QString::fromLatin1(e.name));
        EXPECT_EQ(std::tie(name.Scope, name.FirstRow, name.LastRow, name.FirstColumn, name.LastColumn),
                  std::make_tuple(0, row, row, 2, 2));
    }
    EXPECT_EQ(RowOf(xls, QStringLiteral("Serial Number")), 1);
    // This value is a text cell with three decimals, computed here because the table above holds
    // only constant texts.
    EXPECT_EQ(xls.Cells.at({RowOf(xls, QStringLiteral("Mean Kinetic Temperature")), 2}).Text,
              QString::number(window.dataSet.Channel(1).ColdChain.MKT, 'f', 3));
}

TEST(ExcelExport, SampleColumnsFollowTheModeAndSpanTheMarkedRows)
{
    struct Case {
        const char* name;
        int mode;
        bool withDate;
        std::vector<std::pair<const char*, int>> columns; // defined name, channel (0 the date)
        std::vector<int> emptied;                         // channels the trip does not hold
    };
    // Channel 1 is the temperature, 2 the humidity and 3 the second temperature. When the mode
    // does not settle the columns, a channel without samples gets none, and Temperature2 keeps its
    // name even when it is the only column.
    const Case cases[] = {
        {"temperature and humidity with date", 3, true, {{"Date", 0}, {"Temperature", 1}, {"Humidity", 2}}, {}},
        {"humidity only", 2, false, {{"Humidity", 2}}, {}},
        {"both temperatures", 5, false, {{"Temperature", 1}, {"Temperature2", 3}}, {}},
        // A file that never said what it logged: the channels it holds, in the usual order.
        {"unknown mode", 0, true, {{"Date", 0}, {"Temperature", 1}, {"Humidity", 2}, {"Temperature2", 3}}, {}},
        {"unknown mode, second temperature only", 6, false, {{"Temperature2", 3}}, {1, 2}},
        {"unknown mode, no values", 0, true, {{"Date", 0}}, {1, 2, 3}},
    };
    // The sample dates stand at the offset in force at them and name it, as the zone database gives it.
    const QDateTime at = DateTimeToQDateTime(ExportTestWindow().dataSet.SampleTime(2), Qt::UTC);
    // The zone stands in quotes inside the number format, so Excel shows it as plain text and does
    // not read its letters as date codes.
    const QString dateFormat = QStringLiteral("dd/mm/yyyy hh:mm:ss\" %1\"").arg(ZoneAndOffsetAt(at));
    // Cell dates count in days, so the offset in seconds is divided by 86400: one hour adds about
    // 0.0417.
    const double offset = QTimeZone::systemTimeZone().offsetFromUtc(at) / 86400.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportSettingsScope scope;
        AllIncludes(GlobalSettings().CopyToExcel, false);
        GlobalSettings().CopyToExcel.IncludeDate = c.withDate;
        ExportTestWindow window;
        window.dataSet.LoggingMode = std::uint8_t(c.mode);
        for (const int channel : c.emptied) window.dataSet.Channel(channel).Samples.clear();
        // The ends are given the wrong way round on purpose; the build has to have them swapped,
        // and the counter checked below shows that this was asked for once.
        window.dataSet.StartSample = 6; // put in order by the window
        window.dataSet.EndSample = 2;
        const XlsContents xls = BuildAndRead(window);
        EXPECT_EQ(window.normalised, 1);
        // Only the heading row and the samples 2..6.
        EXPECT_EQ(xls.Cells.size(), c.columns.size() * 6);
        EXPECT_EQ(xls.Names.size(), c.columns.size());
        int column = 1;
        for (const auto& [name, channel] : c.columns) {
            const test::XlsName& n = xls.Names.at(QString::fromLatin1(name));
            // The defined range starts at row 2, below the heading, so that a formula using the
            // name sees samples only.
            EXPECT_EQ(std::tie(n.FirstRow, n.LastRow, n.FirstColumn, n.LastColumn), std::make_tuple(2, 6, column, column));
            for (int row = 2; row <= 6; ++row) {
                const test::XlsCell& cell = xls.Cells.at({row, column});
                // Sample and row numbers agree only because the span starts at sample 2 and the
                // first row below the heading is also 2.
                const std::int32_t sample = row;
                const double expected = channel == 0 ? window.dataSet.SampleTime(sample) + offset
                                                     : window.dataSet.GetSampleValue(channel, sample);
                EXPECT_NEAR(cell.Number, expected, 1e-9);
                EXPECT_EQ(cell.Format, channel == 0 ? dateFormat : QStringLiteral("0.00"));
            }
            ++column;
        }
        EXPECT_EQ(xls.Widths.count(1), c.withDate ? 1u : 0u);
        if (c.withDate) {
            // Widths count in 1/256 of a character. The quotes are removed because the cell does
            // not show them: with " CET +0100" the text has 29 characters, so the width is 30 *
            // 1.1 * 256 = 8448.
            EXPECT_EQ(xls.Widths.at(1), int(std::lround((QString(dateFormat).remove(u'"').size() + 1) * 1.1 * 256)));
        }
    }
}

// A trip across the end of summer time, seen in Berlin in either season: each sample's date stands
// at the offset in force at it and its format names that zone, so the repeated hour reads twice
// with two names; a trip in local time of an unknown zone keeps today's offset.
TEST(ExcelExport, SampleDatesTakeTheOffsetInForceAtEach)
{
    // Set before the window and the workbook are made, so the result does not depend on the zone
    // of the computer running the test.
    const test::ScopedTimeZone berlin("Europe/Berlin");
    ExportSettingsScope scope;
    AllIncludes(GlobalSettings().CopyToExcel, false);
    GlobalSettings().CopyToExcel.IncludeDate = true;
    ExportTestWindow window;
    // The clocks go back at 01:00 UTC that day, so the four half-hourly samples read 02:30 CEST,
    // then 02:00, 02:30 and 03:00 CET.
    const QDateTime first(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC);  // 02:30 CEST
    window.dataSet.SamplePeriod = 0.5 / 24;
    window.dataSet.LDSDateOfFirstSample = QDateTimeToDateTime(first);
    window.dataSet.StartSample = 1;
    window.dataSet.EndSample = 4;
    const XlsContents xls = BuildAndRead(window);
    for (int row = 2; row <= 5; ++row) {
        const QDateTime at = first.addSecs((row - 2) * 1800);
        const QDateTime local = at.toTimeZone(QTimeZone("Europe/Berlin"));
        const test::XlsCell& cell = xls.Cells.at({row, 1});
        // The cell holds the local clock reading as a bare number. Both sides label that reading
        // as UTC, which keeps the conversion from shifting it a second time.
        EXPECT_EQ(DateTimeToQDateTime(cell.Number, Qt::UTC).toString(Qt::ISODate),
                  QDateTime(local.date(), local.time(), Qt::UTC).toString(Qt::ISODate)) << row;
        EXPECT_EQ(cell.Format, QStringLiteral("dd/mm/yyyy hh:mm:ss\" %1\"").arg(ZoneAndOffsetAt(at))) << row;
    }
    // Row 2 lies before the change and row 5 after it, so a single format for the whole column
    // would fail here.
    EXPECT_NE(xls.Cells.at({2, 1}).Format, xls.Cells.at({5, 1}).Format);

    window.dataSet.TimeZoneOffsetSamplesRead = -22.0 / 24;
    const XlsContents wallClock = BuildAndRead(window);
    // Row 5 holds sample 4, since the span starts at sample 1 in row 2. The offset is the one
    // valid now, not the one at the sample's date.
    EXPECT_NEAR(wallClock.Cells.at({5, 1}).Number, window.dataSet.SampleTime(4) + CurrentUTCOffsetDays(), 1e-9);
}

TEST(ExcelExport, FahrenheitExceptTheTTVTableAndMissingSamplesLeftEmpty)
{
    ExportSettingsScope scope;
    GlobalSettings().GeneralOptions.Units = 1;
    AllIncludes(GlobalSettings().CopyToExcel, false);
    CopyToExcelSettings& c = GlobalSettings().CopyToExcel;
    c.IncludeTLimits = c.IncludeDetailedTTV = c.IncludeROC = true;
    c.IncludeDate = false;
    GlobalSettings().StatisticsDisplay.TTVDuration = 2;
    GlobalSettings().StatisticsDisplay.TTVMultiplier = 0;
    GlobalSettings().StatisticsDisplay.ROCTemperature = {5.5, 3, 0, 0, 0}; // the first zone is entered
    ExportTestWindow window;
    window.dataSet.LoggingMode = 1;
    // The vector counts from zero, so index 3 is sample 4. It is set before Calculate so that the
    // statistics see the gap too.
    window.dataSet.Channel(1).Samples[3] = kMissingSampleValue; // sample 4
    window.Calculate();
    const XlsContents xls = BuildAndRead(window);
    EXPECT_DOUBLE_EQ(xls.Cells.at({1, 2}).Number, 41.0); // 5 °C
    const int ttvHeader = RowOf(xls, QStringLiteral("TTV Period"));
    ASSERT_GT(ttvHeader, 0);
    EXPECT_EQ(xls.Cells.at({ttvHeader + 1, 1}).Format, QStringLiteral("0"));
    // The table stays in Celsius although the units are Fahrenheit; converted, 5.25 would read
    // 41.45.
    EXPECT_DOUBLE_EQ(xls.Cells.at({ttvHeader + 1, 3}).Number, 5.25); // maximum of period 1 in °C
    EXPECT_EQ(xls.Cells.at({ttvHeader + 1, 6}).Format, QStringLiteral("[h]:mm:ss;@"));
    const int rocHeader = RowOf(xls, QStringLiteral("ROC Zone"));
    ASSERT_GT(rocHeader, ttvHeader);
    EXPECT_EQ(xls.Cells.at({rocHeader + 1, 2}).Format, QStringLiteral("dd/mm/yyyy hh:mm:ss\" UTC\""));  // the stored UTC time
    // With the date column off, the samples stand in the first column, where RowOf looks for their
    // heading.
    const int samplesHeader = RowOf(xls, QStringLiteral("Temperature"));
    ASSERT_GT(samplesHeader, rocHeader);
    EXPECT_DOUBLE_EQ(xls.Cells.at({samplesHeader + 1, 1}).Number, 40.1); // sample 2, 4.5 °C
    // The span starts at sample 2 in the row after the heading, so sample 4 is three rows below
    // it. A missing sample leaves no cell at all, rather than its placeholder number converted to
    // Fahrenheit.
    EXPECT_EQ(xls.Cells.count({samplesHeader + 3, 1}), 0u);              // sample 4 missing
}

// Gives each command test a folder of its own, fake windows, scripted answers and a window to
// export. Members are destroyed in reverse order, so the settings scope outlives all the others.
class ExcelCommand : public testing::Test {
protected:
    ExportSettingsScope scope;
    QTemporaryDir dir;
    FakeExportWindows windows;
    TScriptedPresenter presenter;
    ExportTestWindow window;

    // Starts from the quiet case: no file dialog and no opening afterwards. Tests switch on just
    // what they examine.
    void SetUp() override
    {
        GlobalSettings().Preferences.SaveXLSFilesFolder = dir.path();
        GlobalSettings().GraphDisplay.OpenSpreadsheetAfterCopy = false;
        GlobalSettings().GraphDisplay.PromptForExcelFilename = false;
    }
    // The path the command uses when no dialog asks for one; it must follow the folder set in
    // SetUp.
    QString DefaultPath() const { return QDir(dir.path()).filePath(QStringLiteral("Trip 42.xls")); }
};

TEST_F(ExcelCommand, NeedsTheGraphViewAndData)
{
    // Each case breaks one condition alone: the first has a usable source but the wrong tab, the
    // second the right tab but a source that is refused.
    const std::pair<int, std::uint8_t> cases[] = {{ChildTab::Values, KV6DataSetSource::File},
                                                  {ChildTab::Graph, KV6DataSetSource::Kernel}};
    for (const auto& [tab, source] : cases) {
        window.activeTab = tab;
        window.dataSet.DataSource = source;
        DoCopyDataSetSamplesToExcelFile(window);
    }
    EXPECT_EQ(presenter.PanelMessages, QStringList(2, QStringLiteral("Function requires graph view")));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(ExcelCommand, DialogOverwriteAndSequenceNumber)
{
    ProgramSettings& s = GlobalSettings();
    window.dataSet.DataSource = KV6DataSetSource::Logger;
    // Read before the first call, because the checks are on the change and not on a fixed number.
    const int sequence = s.AutoMode.SequenceNumber;
    s.GraphDisplay.PromptForExcelFilename = true;
    DoCopyDataSetSamplesToExcelFile(window); // cancelled, yet the number moved on
    EXPECT_EQ(s.AutoMode.SequenceNumber, sequence + 1);
    ASSERT_EQ(windows.dialogs.size(), 1u);
    EXPECT_EQ(windows.dialogs[0].HelpContext, 30522);
    EXPECT_EQ(windows.dialogs[0].Filter, QStringLiteral("Excel Files (*.xls)|*.xls|All Files (*.*)|*.*"));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // With a file as the source the sequence number must stay where the logger export left it,
    // which is checked after this export.
    window.dataSet.DataSource = KV6DataSetSource::File;
    QDir(dir.path()).mkdir(QStringLiteral("xls"));
    windows.chosenPath = dir.filePath(QStringLiteral("xls/chosen.xls"));
    DoCopyDataSetSamplesToExcelFile(window);
    EXPECT_TRUE(QFile::exists(windows.chosenPath));
    // The folder picked in the dialog becomes the new default folder.
    EXPECT_EQ(s.Preferences.SaveXLSFilesFolder, dir.filePath(QStringLiteral("xls")));
    EXPECT_EQ(s.AutoMode.SequenceNumber, sequence + 1);

    // Without the dialog an existing file is confirmed first.
    s.GraphDisplay.PromptForExcelFilename = false;
    // The dialog has just changed this folder, so it is set back; otherwise the command would not
    // write to DefaultPath.
    s.Preferences.SaveXLSFilesFolder = dir.path();
    QFile old(DefaultPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Answers are taken from a queue, so each has to be added before the call that asks for it.
    presenter.Answers.push_back({mrCancel, false});
    DoCopyDataSetSamplesToExcelFile(window);
    ASSERT_EQ(presenter.Requests.size(), 1u);
    EXPECT_TRUE(presenter.Requests[0].Text.contains(QStringLiteral("OK to overwrite file  ") + DefaultPath()));
    // Three bytes are the word "old", so cancelling left the file as it was. After the accepted
    // overwrite it must be larger.
    EXPECT_EQ(QFileInfo(DefaultPath()).size(), 3);
    presenter.Answers.push_back({mrOk, false});
    DoCopyDataSetSamplesToExcelFile(window);
    EXPECT_GT(QFileInfo(DefaultPath()).size(), 3);
}

TEST_F(ExcelCommand, FailuresAreReportedAndOpeningIsOptional)
{
    QDir(dir.path()).mkdir(QStringLiteral("Trip 42.xls")); // a folder where the file should go
    // With the question switched off, the name already in use leads straight to the failed save,
    // so the one request counted is the error message.
    GlobalSettings().GraphDisplay.PromptBeforeOverwritingExcelFile = false;
    DoCopyDataSetSamplesToExcelFile(window);
    ASSERT_EQ(presenter.Requests.size(), 1u);
    EXPECT_TRUE(presenter.Requests[0].Text.contains(QStringLiteral("Unable to create spreadsheet file ") + DefaultPath()));
    EXPECT_EQ(presenter.Requests[0].HelpContext, 100022);

    // More samples than rows on a sheet are refused the same way, not cut.
    QDir(dir.path()).rmdir(QStringLiteral("Trip 42.xls"));
    ExportTestWindow big;
    // A sheet in this format has 65536 rows, one of them taken by the heading, so 70000 samples
    // cannot fit.
    big.SetChannel(1, std::vector<double>(70000, 4.0));
    big.SetChannel(2, std::vector<double>(70000, 50.0));
    big.dataSet.StartSample = 1;
    big.dataSet.EndSample = 70000;
    DoCopyDataSetSamplesToExcelFile(big);
    ASSERT_EQ(presenter.Requests.size(), 2u);
    EXPECT_EQ(presenter.Requests[1].HelpContext, 100022);
    // The refusal must not leave a partly written workbook behind.
    EXPECT_FALSE(QFile::exists(DefaultPath()));

    GlobalSettings().GraphDisplay.OpenSpreadsheetAfterCopy = true;
    windows.openResult = false;
    DoCopyDataSetSamplesToExcelFile(window);
    // The fake records the path even though it reports failure, which shows that opening was tried
    // once and with the saved file.
    EXPECT_EQ(windows.opened, QStringList{DefaultPath()});
    ASSERT_EQ(presenter.Requests.size(), 3u);
    EXPECT_EQ(presenter.Requests[2].HelpContext, 100023);
    // The file is written: only showing it failed, which is information with the path, not an error.
    EXPECT_TRUE(presenter.Requests[2].Text.contains(QStringLiteral("The spreadsheet is saved as ") + DefaultPath()));
    EXPECT_EQ(presenter.Requests[2].Kind, TMsgDlgType::mtInformation);
}

// The event log's line of a saved sheet gives the ends of the marked span as the log's other
// records do: in the display zone, named, beside the line's own local time. A computer in Berlin
// shows them in UTC, then in local time; expected texts from the zone database.
TEST_F(ExcelCommand, TheEventLogNamesTheZoneOfTheSpansEnds)
{
    const test::ScopedTimeZone inBerlin("Europe/Berlin");
    const test::ScopedEventLog log;
    const QTimeZone berlin("Europe/Berlin");
    // Sample times are stored in UTC, so they are read as such and converted only when the text is
    // made.
    const QDateTime from = DateTimeToQDateTime(window.dataSet.StartSampleTime(), Qt::UTC);
    const QDateTime until = DateTimeToQDateTime(window.dataSet.EndSampleTime(), Qt::UTC);
    const auto text = [](const QDateTime& at, const QTimeZone& zone, const QString& name) {
        return at.toTimeZone(zone).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss ")) + name;
    };
    for (const bool utc : {true, false}) {
        SCOPED_TRACE(utc ? "UTC" : "local time");
        ProgramFolderOptions().DisplayTimeZoneMode = utc ? 1 : 0;
        // Without this the second round would find the first round's file: the command could ask
        // about overwriting, and the existence check would prove nothing.
        QFile::remove(DefaultPath());
        DoCopyDataSetSamplesToExcelFile(window);
        ASSERT_TRUE(QFile::exists(DefaultPath()));
        const QTimeZone shown = utc ? QTimeZone::utc() : berlin;
        // The semicolons at both ends are part of the expected text, so anything added before From
        // or after the last zone name makes the check fail. The two ends are named separately, as
        // their abbreviations could differ.
        const QString expected = QStringLiteral(";From,") + text(from, shown, utc ? QStringLiteral("UTC") : berlin.abbreviation(from)) +
                                 QStringLiteral(";Until,") + text(until, shown, utc ? QStringLiteral("UTC") : berlin.abbreviation(until)) + u';';
        const QString line = log.LastLine();
        EXPECT_TRUE(line.contains(QStringLiteral("Excel spreadsheet saved to file: "))) << line.toStdString();
        EXPECT_TRUE(line.contains(expected)) << line.toStdString() << " / " << expected.toStdString();
    }
}

} // namespace
} // namespace kvw
