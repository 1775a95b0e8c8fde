// A user's journeys with data windows in the real main window: opening a trip by every route,
// Save As and reopening, the unsaved-changes question, damaged files and the guards.

#include "datawindow/journeys/MainWindowFixture.h"

#include "datafiles/KV6SaveDatafiles.h"
#include "datawindow/KV6ChildPopup.h"
#include "datawindow/KV6DataWindowSession.h"
#include "datawindow/KV6DisplayLimitControls.h"
#include "datawindow/KV6OpenDataFiles.h"
#include "datawindow/KV6ViewCommands.h"
#include "datawindow/graph/KV6CommentDialogs.h"
#include "foundation/ProgramFolders.h"
#include "shell/CommandLineActions.h"
#include "shell/DesktopOpener.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include "controls/SpinEdits.h"

#include <QTest>
#include <QDateEdit>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include <array>
#include <functional>
#include <optional>

namespace kvw {
namespace {

using test::MainWindowJourney;

// A temperature and humidity trip of 48 hourly samples, saved by the program into the home folder;
// `adjust` changes it before it is saved.
QString SaveTrip(const QString& folder, const QString& name,
                 const std::function<void(TKV6LoggerDataSet&)>& adjust = {})
{
    TKV6LoggerDataSet d;
    d.DataSource = KV6DataSetSource::Logger;
    d.FactoryConfigOK = true;
    d.DigestStatus = 10; // a fresh read: its digest is made when it is saved
    d.LoggerDescription = QStringLiteral("Jov3 T&H");
    d.SerialNumber = 7654321;
    d.FormattedSerialNumber = QStringLiteral("S7654321");
    d.LoggerClass = 2;
    d.LoggerType = 1;
    d.LoggerMode = 4;
    d.LoggingMode = 3;
    d.SamplesLogged = 48;
    d.SamplePeriod = 1.0 / 24;
    d.LDSDateOfFirstSample = 45444.0;
    d.LDSDateOfLastSample = 45444.0 + 47.0 / 24;
    d.StartSample = 1;
    d.EndSample = 48;
    for (int i = 0; i < 48; ++i) {
        d.Channel(1).Samples.push_back(2.0 + (i % 12) * 0.5);
        d.Channel(2).Samples.push_back(40.0 + i);
    }
    d.Channel(1).LoggedParameter = 1;
    d.Channel(2).LoggedParameter = 2;
    d.Channel(1).DisplayLowerLimit = 2.0;
    d.Channel(1).DisplayUpperLimit = 6.0;
    if (adjust)
        adjust(d);
    const QString fileName = folder + QLatin1Char('/') + name;
    TKV6InterfaceResult result = KV6Result::UnknownError;
    SaveDatasetToKVXFile(d, fileName, result);
    EXPECT_EQ(result, KV6Result::OK);
    return fileName;
}

// The three text pages of a window carry this trip's texts.
void ExpectTripPages(TKV6MDIChildDataForm& window, const QString& fileName)
{
    const test::TPageRecord summary = test::PaintPage(*window.SummaryPage(), {1000, 1400});
    const QStringList texts = summary.Strings();
    EXPECT_TRUE(texts.contains(QStringLiteral("File"))) << fileName.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("%1 (48 samples)").arg(QFileInfo(fileName).fileName())));
    EXPECT_TRUE(texts.contains(QStringLiteral("S7654321")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Digest OK")));
    const test::TPageRecord values = test::PaintPage(*window.ValuesPage());
    EXPECT_NE(values.Find(QStringLiteral("4.50")), nullptr); // sample 6
    EXPECT_NE(values.Find(QStringLiteral("45.00")), nullptr);
    const test::TPageRecord statistics = test::PaintPage(*window.StatisticsPage());
    EXPECT_NE(statistics.Find(QStringLiteral("Temperature - Statistics for All Samples")), nullptr);
    EXPECT_NE(statistics.Find(QStringLiteral("Humidity - Statistics for All Samples")), nullptr);
}

TEST_F(MainWindowJourney, ATripOpensByEveryRoute)
{
    const QString trip = SaveTrip(Home.path(), QStringLiteral("trip.kvx"));

    // The File menu's open dialog.
    AnswerFileDialog({trip});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("OpenFile")));
    ASSERT_EQ(KV6DataWindows().size(), 1U);
    ExpectTripPages(*GetActiveKV6MDIChild(), trip);
    SaveGrab("opened-window");
    const std::pair<const char*, int> views[] = {{"ViewSummary", ChildTab::Summary},
                                                 {"ViewStatistics", ChildTab::Statistics}};
    for (const auto& [command, tab] : views) {
        ASSERT_TRUE(Actions().Trigger(QString::fromLatin1(command)));
        EXPECT_EQ(GetActiveKV6MDIChild()->GetChildActiveTab(), tab);
        SaveGrab(command);
    }

    // The command line's OPEN.
    const QString opened = SaveTrip(Home.path(), QStringLiteral("opened.kvx"));
    TCommandLineOptions options;
    options.Action = options.Open = true;
    options.OpenList = {opened};
    TCommandLineActions(options, {}).Run();
    ASSERT_EQ(KV6DataWindows().size(), 2U);
    ExpectTripPages(*GetActiveKV6MDIChild(), opened);

    // A second start hands its files over.
    const QString handed = SaveTrip(Home.path(), QStringLiteral("handed.kvx"));
    Form().ReceiveFileNames({handed});
    ASSERT_EQ(KV6DataWindows().size(), 3U);
    ExpectTripPages(*GetActiveKV6MDIChild(), handed);

    // A file dropped on the main window.
    const QString dropped = SaveTrip(Home.path(), QStringLiteral("dropped.kvx"));
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(dropped)});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Form(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Form(), &drop);
    delete mime;
    ASSERT_EQ(KV6DataWindows().size(), 4U);
    ExpectTripPages(*GetActiveKV6MDIChild(), dropped);

    // A legacy file by the dialog.
    AnswerFileDialog({test::FixturePath(QStringLiteral("legacy/v7-trip.kv"))});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("OpenFile")));
    TKV6MDIChildDataForm& legacy = *GetActiveKV6MDIChild();
    EXPECT_EQ(legacy.windowTitle(), QStringLiteral("File v7-trip.kv"));
    legacy.SetChildActiveTab(ChildTab::Values);
    EXPECT_NE(test::PaintPage(*legacy.ValuesPage()).Find(QStringLiteral("12.34")), nullptr);
    SaveGrab("opened-legacy-values");
    EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MainWindowJourney, SaveAsCloseAndReopenKeepsTheTripAndItsDigest)
{
    const QString trip = SaveTrip(Home.path(), QStringLiteral("trip.kvx"));
    ASSERT_NE(LoadKelvanorixLocalDataFileIntoNewChild(trip), nullptr);
    const QString copy = Home.filePath(QStringLiteral("copy.kvx"));
    AnswerFileDialog({copy});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("SaveFileAs")));
    TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("File copy.kvx"));
    EXPECT_TRUE(window->DataSaved());
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("CloseFile")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(KV6DataWindows().empty());

    // The recent files offer the saved copy first.
    Q_EMIT Actions().Menu(QStringLiteral("File"))->aboutToShow();
    EXPECT_TRUE(Actions().Action(QStringLiteral("RecentFile1"))->text().endsWith(QStringLiteral("copy.kvx")));
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("RecentFile1")));
    ASSERT_EQ(KV6DataWindows().size(), 1U);
    EXPECT_EQ(GetActiveKV6MDIChild()->DataSet().DigestStatus, 9);
    ExpectTripPages(*GetActiveKV6MDIChild(), copy);
    // Opening it again brings the same window to the front.
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("RecentFile1")));
    EXPECT_EQ(KV6DataWindows().size(), 1U);
    EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(QLatin1Char('|')).toStdString();
}

// Changed display limits of an older-format file are asked about on close: Cancel keeps the
// window with its limits, No closes it.
TEST_F(MainWindowJourney, UnsavedChangesAreAskedAboutOnClose)
{
    TKV6MDIChildDataForm* window =
        LoadKelvanorixLocalDataFileIntoNewChild(test::FixturePath(QStringLiteral("legacy/v7-trip.kv")));
    ASSERT_NE(window, nullptr);
    window->SetChildActiveTab(ChildTab::Values);
    ASSERT_EQ(window->LimitControls()->State(1), LimitControlState::Usable);
    // The user types a new upper display limit of the first temperature.
    TFSpinEdit* upper = window->LimitControls()->Spin(1);
    upper->selectAll();
    QTest::keyClicks(upper, QStringLiteral("9.5"));
    EXPECT_DOUBLE_EQ(window->DataSet().Channel(1).DisplayUpperLimit, 9.5);
    EXPECT_TRUE(window->DataSet().DisplayLimitsModified);
    SaveGrab("changed-limit");

    Presenter.Answers.push_back({mrCancel, false});
    EXPECT_FALSE(Actions().Trigger(QStringLiteral("CloseFile")) && KV6DataWindows().empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(KV6DataWindows().size(), 1U);
    EXPECT_DOUBLE_EQ(window->DataSet().Channel(1).DisplayUpperLimit, 9.5);
    ASSERT_EQ(Presenter.Requests.size(), 1U);
    EXPECT_TRUE(Presenter.Requests[0].Text.startsWith(
        QStringLiteral("Display limits have been changed in this data set but the datafile\ris an older format")));

    Presenter.Answers.push_back({mrNo, false});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("CloseFile")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(KV6DataWindows().empty());
}

// A comment without a date (day 0, as a file may hold one) shows its date as not set rather than
// the picker's lowest date as if it were one; a dated comment shows its date.
TEST_F(MainWindowJourney, ACommentWithoutADateShowsItsDateAsNotSet)
{
    TfrmDateTimePicker picker;
    picker.SetDateTime(0);
    EXPECT_EQ(picker.DateEdit()->text(), QStringLiteral("not set"));
    picker.grab().save(kvw::test::ArtefactPath(QStringLiteral("datawindow-comment-without-date.png")));
    picker.SetDateTime(45444.5);
    EXPECT_EQ(picker.DateEdit()->text(), QLocale().toString(QDate(2024, 6, 1), QLocale::ShortFormat));
}

TEST_F(MainWindowJourney, DamagedAndForeignFilesAreToldAndLeaveNoHalfTrip)
{
    const QString trip = SaveTrip(Home.path(), QStringLiteral("trip.kvx"));
    QByteArray tampered = test::ReadFileBytes(trip);
    ASSERT_TRUE(tampered.contains("\"SerialNumber\":7654321"));
    tampered.replace("\"SerialNumber\":7654321", "\"SerialNumber\":7654322");
    test::WriteFileBytes(Home.filePath(QStringLiteral("tampered.kvx")), tampered);
    test::WriteFileBytes(Home.filePath(QStringLiteral("foreign.kvx")), "%PDF-1.4 not a trip");
    test::WriteFileBytes(Home.filePath(QStringLiteral("truncated.kvx")), test::ReadFileBytes(trip).left(400));

    // The open dialog offers existing files; a recent file may have vanished since, and a
    // command line may name a folder.
    GlobalSettings().History.RecentFiles = {Home.filePath(QStringLiteral("gone.kvx"))};
    const auto dialog = [this](const QString& file) {
        AnswerFileDialog({file});
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("OpenFile")));
    };
    const auto recent = [this](const QString&) {
        Actions().UpdateCommandStates();
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("RecentFile1")));
    };
    const auto commandLine = [](const QString& file) {
        TCommandLineOptions options;
        options.Action = options.Open = true;
        options.OpenList = {file};
        TCommandLineActions(options, {}).Run();
    };
    struct Case {
        QString file;
        std::function<void(const QString&)> open;
        const char* told;
        bool window;
    };
    const Case cases[] = {
        {Home.filePath(QStringLiteral("foreign.kvx")), dialog,
         "Unable to load file\r\r  File: foreign.kvx\r  Error: File format error", false},
        {Home.filePath(QStringLiteral("truncated.kvx")), dialog, "Unable to load file\r\r  File: truncated.kvx", false},
        {Home.filePath(QStringLiteral("gone.kvx")), recent, "Unable to load file\r\r  File: gone.kvx\r  Error: File not found",
         false},
        {Home.filePath(QStringLiteral(".config")), commandLine, "Unable to load file\r\r  File: .config\r  Error: File not found",
         false},
        {Home.filePath(QStringLiteral("tampered.kvx")), dialog,
         "This file does not pass integrity checking.\r\rFile: tampered.kvx", true},
        {test::FixturePath(QStringLiteral("legacy/v7-bad-crc.kv")), dialog, "File may be damaged\r\r", true},
    };
    for (const Case& c : cases) {
        Presenter.Requests.clear();
        const std::size_t before = KV6DataWindows().size();
        c.open(c.file);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(Presenter.Requests.size(), 1U) << c.file.toStdString() << DialogTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(Presenter.Requests[0].Text.startsWith(QString::fromUtf8(c.told)))
            << Presenter.Requests[0].Text.toStdString();
        EXPECT_EQ(KV6DataWindows().size(), before + (c.window ? 1 : 0)) << c.file.toStdString();
    }
    // The tampered trip stays open with its digest verdict on the Summary.
    const test::TPageRecord summary = test::PaintPage(*KV6DataWindows().at(1)->SummaryPage());
    EXPECT_NE(summary.Find(QStringLiteral("File digest does not match")), nullptr) << summary.Strings().join(QLatin1Char('|')).toStdString();
    SaveGrab("damaged-files");
}

// Closing the program keeps the open files and their markers in "KVW.pfl"; the next start opens
// them again where they were, and a file that has vanished since is passed over without a dialog.
TEST_F(MainWindowJourney, OpenWindowsComeBackAtTheNextStart)
{
    const QString kept = SaveTrip(Home.path(), QStringLiteral("kept.kvx"));
    const QString gone = SaveTrip(Home.path(), QStringLiteral("gone.kvx"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(GetPreviousFilesListFileName()).path()));
    GlobalSettings().Prompts.Exiting = false;
    GlobalSettings().Preferences.OpenPreviousFiles = true;
    TKV6MDIChildDataForm* window = LoadKelvanorixLocalDataFileIntoNewChild(kept);
    ASSERT_NE(window, nullptr);
    window->SetChildStartAndEndSamples(5, 20);
    window->setGeometry(30, 40, 900, 500);
    ASSERT_NE(LoadKelvanorixLocalDataFileIntoNewChild(gone), nullptr);

    Form().close();
    EXPECT_FALSE(Form().isVisible());
    EXPECT_TRUE(QFileInfo::exists(GetPreviousFilesListFileName()));
    EXPECT_EQ(GlobalSettings().History.OpenFiles, (QStringList{gone, kept}));

    // The next start, with an empty list until "KVW.pfl" is read.
    for (TKV6MDIChildDataForm* open : KV6DataWindows())
        open->DiscardChild();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PreviousFilesList().Clear();
    ASSERT_TRUE(QFile::remove(gone));
    Form().show();
    InitialisePreviousFilesList();
    ReopenPreviousFiles();
    ASSERT_EQ(KV6DataWindows().size(), 1U);
    const TKV6MDIChildDataForm& again = *KV6DataWindows().front();
    EXPECT_EQ(PreviousFilesKeyOfChild(again), kept);
    EXPECT_EQ(again.DataSet().StartSample, 5);
    EXPECT_EQ(again.DataSet().EndSample, 20);
    EXPECT_EQ(again.geometry(), QRect(30, 40, 900, 500));
    EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(QLatin1Char('|')).toStdString();
    SaveGrab("reopened-at-start");
}

// The context menu of a right click fits the window it opens on: an empty logger window offers
// reading and says there is no data; a temperature and humidity file offers its channels.
TEST_F(MainWindowJourney, ContextMenuFollowsTheWindowsDataAndActs)
{
    const auto rightClick = [](TKV6MDIChildDataForm& window) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(200, 200), window.mapToGlobal(QPoint(200, 200)));
        QApplication::sendEvent(&window, &event);
        QMenu* menu = window.ChildPopup()->Menu();
        EXPECT_TRUE(menu->isVisible());
        return menu;
    };
    const auto item = [](TKV6MDIChildDataForm& window, const char* name) {
        return window.ChildPopup()->Item(QString::fromLatin1(name));
    };
    int answer = 0;
    TKV6MDIChildDataForm& empty = *GetOrCreateLoggerMDIChild(answer);
    rightClick(empty)->close();
    EXPECT_TRUE(item(empty, "NoDataLoadedItem")->isVisible());
    EXPECT_FALSE(item(empty, "NoDataLoadedItem")->isEnabled());
    for (const char* name : {"Save1", "ExportItem", "GoTo1"})
        EXPECT_FALSE(item(empty, name)->isEnabled()) << name;

    TKV6MDIChildDataForm& file = *LoadKelvanorixLocalDataFileIntoNewChild(SaveTrip(Home.path(), QStringLiteral("trip.kvx")));
    QMenu* menu = rightClick(file);
    SaveGrab("context-menu");
    EXPECT_FALSE(item(file, "NoDataLoadedItem")->isVisible());
    EXPECT_TRUE(item(file, "Save1")->isEnabled());
    EXPECT_TRUE(item(file, "ChildTemperatureandHumidityItem")->isChecked());
    EXPECT_FALSE(item(file, "ChildTemperature2Item")->isEnabled());
    menu->close();
    item(file, "ChildHumidityItem")->trigger();
    EXPECT_EQ(file.GetChildDisplayedParameter(), 2);
    item(file, "Values1")->trigger();
    EXPECT_EQ(file.GetChildActiveTab(), ChildTab::Values);
    const test::TPageRecord values = test::PaintPage(*file.ValuesPage());
    EXPECT_NE(values.Find(QStringLiteral("45.00")), nullptr);
    EXPECT_EQ(values.Find(QStringLiteral("4.50")), nullptr); // the temperature is no longer shown
}

// The File menu's Export writes the trip as text and Copy to Excel as a workbook that xlrd reads.
TEST_F(MainWindowJourney, ExportAndCopyToExcelWriteTheTrip)
{
    GlobalSettings().GraphDisplay.OpenSpreadsheetAfterCopy = false;
    TKV6MDIChildDataForm* window = LoadKelvanorixLocalDataFileIntoNewChild(SaveTrip(Home.path(), QStringLiteral("trip.kvx")));
    ASSERT_NE(window, nullptr);
    window->SetChildActiveTab(ChildTab::Graph);
    Actions().UpdateCommandStates();

    const QString text = Home.filePath(QStringLiteral("trip.prn"));
    AnswerFileDialog({text});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("Export")));
    const QByteArray exported = test::ReadFileBytes(text);
    // By default the samples alone, a temperature and a humidity a pair.
    EXPECT_TRUE(exported.startsWith("2.00 40.0 2.50 41.0")) << exported.left(200).toStdString();
    EXPECT_TRUE(exported.contains("\n4.00 56.0 4.50 57.0"));

    const QString workbook = Home.filePath(QStringLiteral("trip.xls"));
    AnswerFileDialog({workbook});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("CopyToExcel")));
    QByteArray cells;
    ASSERT_EQ(test::RunPython(QStringLiteral("datafiles/xls_dump.py"), {workbook}, &cells), 0) << cells.toStdString();
    EXPECT_TRUE(cells.contains("\"value\": 45.0")) << cells.left(600).toStdString();
    EXPECT_TRUE(cells.contains("\"value\": 4.5"));
    EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(QLatin1Char('|')).toStdString();
}

// The workbook opens with the desktop's spreadsheet program after Copy to Excel; with none there
// (xdg-open finds no method) the user is told where the workbook is, what failed and what to install.
TEST_F(MainWindowJourney, CopyToExcelWithoutASpreadsheetProgramSaysWhatToInstall)
{
    GlobalSettings().GraphDisplay.OpenSpreadsheetAfterCopy = true;
    const QString standIn = Home.filePath(QStringLiteral("xdg-open"));
    test::WriteFileBytes(standIn, "#!/bin/sh\necho \"xdg-open: no method available for opening $1\" >&2\nexit 3\n");
    QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TDesktopOpener opener(standIn);
    opener.Install();
    QSignalSpy finished(&opener, &TDesktopOpener::Finished);
    ASSERT_NE(LoadKelvanorixLocalDataFileIntoNewChild(SaveTrip(Home.path(), QStringLiteral("trip.kvx"))), nullptr);
    Actions().UpdateCommandStates();

    const QString workbook = Home.filePath(QStringLiteral("trip.xls"));
    AnswerFileDialog({workbook});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("CopyToExcel")));
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(10000));
    EXPECT_TRUE(QFileInfo(workbook).size() > 0);
    ASSERT_EQ(DialogTexts().size(), 1) << DialogTexts().join(QLatin1Char('|')).toStdString();
    const QString told = DialogTexts().front();
    for (const QString& part : {workbook, QStringLiteral("no method available"), QStringLiteral("spreadsheet program")})
        EXPECT_TRUE(told.contains(part)) << told.toStdString();
    // The workbook was written: a missing viewer is information, not an error.
    ASSERT_EQ(Presenter.Requests.size(), 1u);
    EXPECT_EQ(Presenter.Requests.front().Kind, TMsgDlgType::mtInformation);
}

TEST_F(MainWindowJourney, CommandsFindReuseAndGuardWindows)
{
    // Without a data window the commands refuse with the information panel's text.
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("SelectGraphView")));
    EXPECT_EQ(Presenter.PanelMessages, QStringList{QStringLiteral("No logger data window is open.")});
    Actions().UpdateCommandStates();
    EXPECT_FALSE(Actions().Action(QStringLiteral("SaveFile"))->isEnabled());
    EXPECT_FALSE(Actions().Action(QStringLiteral("CloseFile"))->isEnabled());

    // A logger operation takes an empty window and refuses on it until samples are read.
    int answer = 0;
    TKV6MDIChildDataForm* logger = GetOrCreateLoggerMDIChild(answer);
    ASSERT_NE(logger, nullptr);
    logger->DataSet().DataSource = KV6DataSetSource::Kernel;
    logger->DataSet().LoggerMode = 4;
    Presenter.PanelMessages.clear();
    EXPECT_FALSE(RequireActiveKV6MDIChildDataOK());
    EXPECT_EQ(Presenter.PanelMessages,
              QStringList{QStringLiteral("No data is loaded.  Read the samples from the logger.")});
    EXPECT_EQ(GetOrCreateLoggerMDIChild(answer), logger);

    const QString trip = SaveTrip(Home.path(), QStringLiteral("trip.kvx"));
    TKV6MDIChildDataForm* file = LoadKelvanorixLocalDataFileIntoNewChild(trip);
    ASSERT_NE(file, nullptr);
    Actions().UpdateCommandStates();
    EXPECT_TRUE(Actions().Action(QStringLiteral("SaveFile"))->isEnabled());
    // On the Summary tab the go-to commands refuse; on the Values tab they go.
    file->SetChildActiveTab(ChildTab::Summary);
    Presenter.PanelMessages.clear();
    DoGoToMaximum();
    EXPECT_EQ(Presenter.PanelMessages, QStringList{QStringLiteral("Select the graph or values tab to use this function")});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewValues")));
    EXPECT_EQ(file->GetChildActiveTab(), ChildTab::Values);
    Actions().UpdateCommandStates();
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("GoToMaximum")));
    EXPECT_EQ(file->HighlightedSample(), 48); // the humidity maximum: the view shows both channels
    // The window list names the windows by their contents, the active one first.
    Q_EMIT Actions().Menu(QStringLiteral("View"))->aboutToShow();
    EXPECT_EQ(Actions().Action(QStringLiteral("Window0"))->text(), QStringLiteral("&0: File: %1").arg(trip));
    EXPECT_EQ(Actions().Action(QStringLiteral("Window1"))->text(), QStringLiteral("&1: Logger: "));
    SaveGrab("two-windows");
}

// Display limits under a German locale, the C library's numeric settings included: the boxes above
// the pages show a file's limits, take a limit typed with a decimal comma, and the saved file
// reopens with the same limits.
class GermanJourney : public test::MainWindowJourney {
protected:
    void SetUp() override
    {
        german_.emplace("de_DE.UTF-8", QLocale(QLocale::German, QLocale::Germany));
        ASSERT_TRUE(german_->Active()) << "scripts/setup makes the de_DE.UTF-8 locale";
    }
    void TearDown() override { german_.reset(); }

    // Lower and upper temperature, lower and upper humidity, as the boxes show them.
    static std::array<QString, 4> LimitTexts(const TKV6MDIChildDataForm& window)
    {
        std::array<QString, 4> texts;
        for (int i = 0; i < 4; ++i)
            texts.at(std::size_t(i)) = window.LimitControls()->Spin(i)->text();
        return texts;
    }

    static bool ShownAsDiffering(const TKV6MDIChildDataForm& window, int index)
    {
        return window.LimitControls()->Spin(index)->palette().color(QPalette::Base) != QPalette().color(QPalette::Base);
    }

private:
    std::optional<test::ScopedProcessLocale> german_;
};

TEST_F(GermanJourney, DisplayLimitsShowTypeAndReopenUnchanged)
{
    // Display limits as programmed into the logger.
    const QString trip = SaveTrip(Home.path(), QStringLiteral("trip.kvx"), [](TKV6LoggerDataSet& d) {
        d.Channel(1).LowerLimit = d.Channel(1).DisplayLowerLimit = 2.5;
        d.Channel(1).UpperLimit = d.Channel(1).DisplayUpperLimit = 8.5;
        d.Channel(2).LowerLimit = d.Channel(2).DisplayLowerLimit = 30.0;
        d.Channel(2).UpperLimit = d.Channel(2).DisplayUpperLimit = 70.0;
    });
    AnswerFileDialog({trip});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("OpenFile")));
    TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
    ASSERT_NE(window, nullptr);
    for (const int tab : {ChildTab::Graph, ChildTab::Statistics, ChildTab::Values}) {
        window->SetChildActiveTab(tab);
        const std::array<QString, 4> expected{"2,50", "8,50", "30,00", "70,00"};
        EXPECT_EQ(LimitTexts(*window), expected) << "tab " << tab;
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(ShownAsDiffering(*window, i)) << "box " << i << " matches the logger's limit";
    }
    SaveGrab("german-limits");

    // The user types a new upper temperature limit the German way.
    TFSpinEdit* upper = window->LimitControls()->Spin(1);
    upper->selectAll();
    QTest::keyClicks(upper, QStringLiteral("9,5"));
    EXPECT_DOUBLE_EQ(window->DataSet().Channel(1).DisplayUpperLimit, 9.5);
    EXPECT_TRUE(ShownAsDiffering(*window, 1)) << "differs from the logger's 8.50";

    const QString copy = Home.filePath(QStringLiteral("copy.kvx"));
    AnswerFileDialog({copy});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("SaveFileAs")));
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("CloseFile")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(KV6DataWindows().empty());

    TKV6MDIChildDataForm* reopened = LoadKelvanorixLocalDataFileIntoNewChild(copy);
    ASSERT_NE(reopened, nullptr);
    reopened->SetChildActiveTab(ChildTab::Values);
    const std::array<QString, 4> expected{"2,50", "9,50", "30,00", "70,00"};
    EXPECT_EQ(LimitTexts(*reopened), expected);
    const TKV6LoggerDataSet& d = reopened->DataSet();
    EXPECT_DOUBLE_EQ(d.Channel(1).DisplayLowerLimit, 2.5);
    EXPECT_DOUBLE_EQ(d.Channel(1).DisplayUpperLimit, 9.5);
    EXPECT_DOUBLE_EQ(d.Channel(2).DisplayLowerLimit, 30.0);
    EXPECT_DOUBLE_EQ(d.Channel(2).DisplayUpperLimit, 70.0);
    EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(QLatin1Char('|')).toStdString();
}

}  // namespace
}  // namespace kvw
