// The command-line actions in their order: opening and saving data files, the failure report,
// exit, minimise and tiling.

#include "support/QStringPrinter.h"
#include "support/TestSupport.h"
#include "datafiles/KV6LoadDataSetFromJSONKVXFile.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KV6OpenDataFiles.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "foundation/ScriptedPresenter.h"
#include "foundation/kwmessage.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggercomms/jov/SENSLIB2.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggersim/JovSimFirmware.h"
#include "loggersim/SimLogger.h"
#include "platform/ComPortMapping.h"
#include "settings/ProgramSettings.h"
#include "shell/CommandLineActions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kvw {
namespace {

// The default digest key, trimmed and padded. The fixture hands it to the actions, and the tests
// pass it again when they read a saved file back, so both sides must get it from here.
QByteArray Key()
{
    return PadDigestKeyTo32(GetDefaultDigestKeyText().trimmed());
}

// Each test gets its own folder with a JSON and an XML data file, hooks that note their calls in
// FCalls, and a presenter that records messages. The data window host is shared by the whole
// process, so what a test sets there has to be undone in TearDown.
class CommandLineActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This state lives outside the fixture, so it is reset here to keep one test's
        // command-line error from reaching the next.
        ResetCommandLineErrorShown();
        ASSERT_TRUE(FFolder.isValid());
        FJson = FFolder.filePath(QStringLiteral("json.kvx"));
        FXml = FFolder.filePath(QStringLiteral("xml.kvx"));
        // Tests work on copies, which leaves the fixture files as they are. A failed ASSERT in
        // SetUp keeps the test body from running on missing files.
        ASSERT_TRUE(QFile::copy(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")), FJson));
        ASSERT_TRUE(QFile::copy(test::FixturePath(QStringLiteral("kvx/full-xml.kvx")), FXml));
        FHooks.DefaultKey = Key();
        FHooks.MinimizeMainWindow = [this] { FCalls << QStringLiteral("minimize"); };
        FHooks.CloseMainWindow = [this] { FCalls << QStringLiteral("close"); };
        // The host keeps a plain pointer to a member of this fixture, so TearDown clears it before
        // FArea is destroyed.
        DataWindowHost().MDIArea = &FArea;
    }

    // The files open in data windows of the test's area; closed again afterwards.
    void TearDown() override
    {
        // The windows go first, while the host still points at the area they were opened in.
        CloseWindows();
        DataWindowHost().MDIArea = nullptr;
        // Tests store lambdas here that capture their own local variables by reference, so the
        // host must not keep one after the test has ended.
        DataWindowHost().RenderPDFReport = {};
    }

    static void CloseWindows()
    {
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
        // Deferred deletes normally wait for the event loop, which these tests do not run between
        // cases. Sending them here makes discarded windows really go, so the next case's window
        // counts start from nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QStringList Texts() const
    {
        QStringList texts;
        for (const TMessageRequest& request : FPresenter.Requests)
            texts << request.Text;
        return texts;
    }

    // A case-sensitive substring match against the messages recorded since Requests was last
    // cleared. Loops clear the list per case, or an earlier case's message would satisfy a later
    // check.
    bool Shown(const QString& part) const { return !Texts().filter(part).isEmpty(); }

    QTemporaryDir FFolder;
    QString FJson;
    QString FXml;
    TCommandLineActionHooks FHooks;
    // Names of the hooks in the order they were called, so comparing the whole list checks order
    // and number as well as presence.
    QStringList FCalls;
    TScriptedPresenter FPresenter;
    QMdiArea FArea;
};

// Runs once per source format. The saved file is read back with the JSON loader both times, so a
// trip opened from XML has to come out as JSON.
TEST_F(CommandLineActionsTest, OpenThenSaveWritesTheLastOpenedFileReadableAgain)
{
    for (const QString& source : {FJson, FXml}) {
        TCommandLineOptions options;
        options.Action = options.Open = options.Save = options.Exit = options.Minimize = true;
        options.OpenList = {source};
        // Both passes save to the same name. The second therefore overwrites the first one's file,
        // and the message count below shows that this raises no question.
        options.SaveName = FFolder.filePath(QStringLiteral("saved.kvx"));
        TCommandLineActions actions(options, FHooks);
        FCalls.clear();
        // Run tells whether the command line was acted on at all; whether the actions succeeded is
        // in Result.
        ASSERT_TRUE(actions.Run());
        EXPECT_EQ(actions.Result(), KV6Result::OK) << source.toStdString();
        // Minimise comes before close, whatever order the options were set in.
        EXPECT_EQ(FCalls, QStringList({QStringLiteral("minimize"), QStringLiteral("close")}));
        ASSERT_EQ(actions.OpenedCount(), 1);

        TKV6LoggerDataSet readBack;
        QString text;
        // Starts as an error, so a loader that returned without setting a result would fail the
        // check.
        TKV6InterfaceResult result = KV6Result::UnknownError;
        LoadDataSetFromJSONKVXFile(options.SaveName, Key(), false, text, result, readBack, {});
        ASSERT_EQ(result, KV6Result::OK) << text.toStdString();
        // A reference into the open window's data, valid until CloseWindows at the end of the
        // pass.
        const TKV6LoggerDataSet& opened = GetActiveKV6MDIChild()->DataSet();
        EXPECT_EQ(readBack.SerialNumber, opened.SerialNumber);
        // Without samples the size comparison and the loop below would pass while checking
        // nothing.
        EXPECT_FALSE(opened.Channels[0].Samples.empty());
        // Samples are stored to three decimals.
        ASSERT_EQ(readBack.Channels[0].Samples.size(), opened.Channels[0].Samples.size());
        // Rounding to three decimals moves a value by at most 0.0005: 5.1234 is stored as 5.123,
        // which is 0.0004 off. The extra 0.00001 in the tolerance allows for floating-point error.
        for (size_t i = 0; i < opened.Channels[0].Samples.size(); ++i)
            EXPECT_NEAR(readBack.Channels[0].Samples[i], opened.Channels[0].Samples[i], 0.00051);
        // The XML fixture's digest was made with a key of its own, so opening it warns.
        const QStringList expected = source == FXml ? QStringList{QStringLiteral("This file does not pass integrity")}
                                                    : QStringList{};
        ASSERT_EQ(Texts().size(), expected.size()) << Texts().join(QLatin1Char('|')).toStdString();
        if (!expected.isEmpty()) {
            EXPECT_TRUE(Texts().front().startsWith(expected.front()));
        }
        FPresenter.Requests.clear();
        EXPECT_EQ(opened.DataSource, KV6DataSetSource::File); // the window now shows the saved file
        CloseWindows();
    }
}

// SAVE after OPEN writes the trip OPEN loaded last, never the window that was active before it (here
// one the last session left open): when the last file is refused, nothing is written.
TEST_F(CommandLineActionsTest, SaveAfterOpenWritesOnlyTheTripOpenLoadedLast)
{
    const QString damaged = FFolder.filePath(QStringLiteral("damaged.kvx"));
    const QByteArray whole = test::ReadFileBytes(FJson);
    // Half of a valid file: it exists and starts correctly but breaks off, so it is refused when
    // its content is read, not for being absent.
    test::WriteFileBytes(damaged, whole.left(whole.size() / 2));
    const QString saved = FFolder.filePath(QStringLiteral("saved.kvx"));
    struct Case {
        const char* name;
        QStringList files;
        bool written;
    };
    // The last file in the list decides. In the second case the JSON file did open and is there to
    // be saved, yet nothing is written; in the third an earlier refusal does not prevent the save.
    const Case cases[] = {
        {"the one file refused", {damaged}, false},
        {"the last file refused", {FJson, damaged}, false},
        {"an earlier file refused", {damaged, FJson}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(saved);
        // This is the window left from before. A save that simply took the active window would
        // write this XML trip in the first case.
        ASSERT_NE(LoadKelvanorixLocalDataFileIntoNewChild(FXml), nullptr);
        // Drops the integrity warning that opening the XML file has just raised.
        FPresenter.Requests.clear();
        TCommandLineOptions options;
        options.Action = options.Open = options.Save = true;
        options.OpenList = c.files;
        options.SaveName = saved;
        QStringList told;
        // Set anew per case, because the lambda refers to this pass's own list.
        FHooks.FileWritten = [&told](const QString& name) { told << name; };
        TCommandLineActions actions(options, FHooks);
        ASSERT_TRUE(actions.Run());
        // True in the third case too: a refused file counts as a failure even when the save that
        // follows succeeds.
        EXPECT_TRUE(actions.AnyFailed());
        EXPECT_EQ(QFile::exists(saved), c.written);
        EXPECT_EQ(told, c.written ? QStringList{saved} : QStringList{});
        if (c.written) {
            TKV6LoggerDataSet readBack;
            QString text;
            TKV6InterfaceResult result = KV6Result::UnknownError;
            LoadDataSetFromJSONKVXFile(saved, Key(), false, text, result, readBack, {});
            ASSERT_EQ(result, KV6Result::OK) << text.toStdString();
            EXPECT_EQ(readBack.SerialNumber, 1234567) << "the trip of " << FJson.toStdString();
        } else {
            EXPECT_EQ(actions.Result(), 161);
            EXPECT_TRUE(Shown(QStringLiteral("No data loaded: the data file \"%1\" did not open").arg(damaged)))
                << Texts().join(QLatin1Char('|')).toStdString();
        }
        CloseWindows();
    }
}

TEST_F(CommandLineActionsTest, SaveGivesANameWithoutExtensionTheKVXExtension)
{
    TCommandLineOptions options;
    options.Action = options.Open = options.Save = true;
    options.OpenList = {FJson};
    options.SaveName = FFolder.filePath(QStringLiteral("plain"));
    TCommandLineActions actions(options, FHooks);
    ASSERT_TRUE(actions.Run());
    EXPECT_EQ(actions.Result(), KV6Result::OK);
    // The extension is added to the name as given, so "plain" becomes "plain.kvx". The check
    // builds on options.SaveName and so also relies on the run leaving the caller's options
    // unchanged.
    EXPECT_TRUE(QFile::exists(options.SaveName + QStringLiteral(".kvx")));
    EXPECT_FALSE(QFile::exists(options.SaveName + QStringLiteral(".kv")));
}

TEST_F(CommandLineActionsTest, FailuresAreReportedOnceAndSkipTheActionsThatNeedSuccess)
{
    // One failing command line: Set fills in the options and prepares files or hooks, Shown lists
    // message parts that must appear, and Closed tells whether the main window is asked to close.
    // Both cases that set Exit expect the close in spite of the failure.
    struct TCase
    {
        const char* Name;
        std::function<void(TCommandLineOptions&)> Set;
        QStringList Shown;
        bool Closed;
    };
    const std::vector<TCase> cases = {
        {"save without data", [](auto& o) { o.Save = true; o.SaveName = QStringLiteral("x.kvx"); o.Exit = true; },
         {QStringLiteral("Unable to carry out command-line functions\r(No data loaded)")}, true},
        {"save onto a folder",
         [this](auto& o) {
             o.Open = o.Save = true;
             o.OpenList = {FJson};
             o.SaveName = FFolder.filePath(QStringLiteral("folder.kvx"));
             // A folder already standing at the target name makes the write fail although the trip
             // itself loaded.
             QDir().mkpath(o.SaveName);
         },
         {QStringLiteral("Unable to carry out command-line functions")}, false},
        {"export without data", [](auto& o) { o.Export = true; o.Exit = true; },
         {QStringLiteral("Unable to carry out command-line functions\r(No data loaded)")}, true},
        {"a PDF that cannot be written stops the list; the export still runs",
         [this](auto& o) {
             // This renderer stays in the host for the case after it, which asks for no PDF;
             // TearDown removes it.
             DataWindowHost().RenderPDFReport = [](TKV6MDIChildDataForm&, const QString&) { return false; };
             o.Open = o.SaveAsPDF = o.Export = true;
             o.OpenList = {FJson, FXml};
             o.ExportName = FFolder.filePath(QStringLiteral("values.txt"));
         },
         {QStringLiteral("Unable to save PDF report file: \"%1\"").arg(FFolder.filePath(QStringLiteral("json.pdf")))},
         false},
        {"not a data file",
         [this](auto& o) {
             o.Open = true;
             o.OpenList = {FFolder.filePath(QStringLiteral("legacy.kv"))};
             // The local QFile closes when the lambda returns, so both bytes are on disk before
             // Run opens the file.
             QFile file(o.OpenList.front());
             (void)file.open(QIODevice::WriteOnly);
             file.write("\x01\x02");
         },
         {QStringLiteral("Unable to load file\r\r  File: legacy.kv")}, false},
    };
    for (const TCase& c : cases) {
        FPresenter.Requests.clear();
        FCalls.clear();
        TCommandLineOptions options;
        options.Action = true;
        // Has to come before Run, since it also creates the files and folders that the case
        // depends on.
        c.Set(options);
        TCommandLineActions actions(options, FHooks);
        ASSERT_TRUE(actions.Run()) << c.Name;
        for (const QString& text : c.Shown)
            EXPECT_TRUE(Shown(text)) << c.Name << ": " << text.toStdString() << " in "
                                     << Texts().join(QLatin1Char('|')).toStdString();
        // Compares counts both ways: a case that expects the summary must show it exactly once,
        // and one that expects a more specific message, such as the PDF failure, must not show the
        // summary as well.
        EXPECT_EQ(Texts().filter(QStringLiteral("Unable to carry out")).size(),
                  c.Shown.filter(QStringLiteral("Unable to carry out")).size())
            << c.Name;
        for (const TMessageRequest& request : FPresenter.Requests) {
            if (request.Text.startsWith(QStringLiteral("Unable to carry out"))) {
                EXPECT_EQ(request.HelpContext, 100019) << c.Name;
            }
        }
        // Checks both directions, so a close that was not asked for fails as well.
        EXPECT_EQ(FCalls.contains(QStringLiteral("close")), c.Closed) << c.Name;
        CloseWindows();
    }
    // The PDF's failure left the second file unopened, and the export wrote the first one's values.
    EXPECT_TRUE(QFile::exists(FFolder.filePath(QStringLiteral("values.txt"))));
    EXPECT_FALSE(QFile::exists(FFolder.filePath(QStringLiteral("json.pdf"))));
}

TEST_F(CommandLineActionsTest, TilingRunsWhateverTheOtherActionsDid)
{
    FHooks.TileDataWindows = [this](bool sideBySide) {
        FCalls << (sideBySide ? QStringLiteral("tile side by side") : QStringLiteral("tile one above the other"));
    };
    TCommandLineOptions options;
    // Export with no window open supplies the failing action; tiling still has to happen after it.
    options.Action = options.TileVert = options.Export = true;
    ASSERT_TRUE(TCommandLineActions(options, FHooks).Run());
    EXPECT_EQ(FCalls, QStringList{QStringLiteral("tile side by side")});
    EXPECT_TRUE(Shown(QStringLiteral("No data loaded")));
}

TEST_F(CommandLineActionsTest, NothingRunsAfterACommandLineErrorOrWithoutAnAction)
{
    TCommandLineOptions options;
    // Exit is set but Action is not, so Run must refuse. Exit stays set for the second attempt,
    // where ErrorShown alone holds it back; an empty FCalls then proves that neither attempt
    // reached the close hook.
    options.Exit = true;
    EXPECT_FALSE(TCommandLineActions(options, FHooks).Run());
    options.Action = true;
    options.ErrorShown = true;
    EXPECT_FALSE(TCommandLineActions(options, FHooks).Run());
    EXPECT_TRUE(FCalls.isEmpty());
}

TEST_F(CommandLineActionsTest, MoreThanTenFilesAskFirst)
{
    QStringList copies;  // one window each: a file already shown is not opened again
    for (int i = 0; i < 11; ++i) {
        copies << FFolder.filePath(QStringLiteral("copy-%1.kvx").arg(i));
        ASSERT_TRUE(QFile::copy(FJson, copies.back()));
    }
    // Tests both sides of the limit: 10 files open without a question, 11 ask first.
    for (const int count : {10, 11}) {
        for (const int answer : {mrYes, mrNo}) {
            FPresenter.Requests.clear();
            // With 10 files nothing asks, so this answer goes unused and the next pass replaces
            // it.
            FPresenter.Answers = {TMessageAnswer{answer, false}};
            TCommandLineOptions options;
            options.Action = options.Open = true;
            options.OpenList = copies.mid(0, count);
            TCommandLineActions actions(options, FHooks);
            actions.Run();
            const bool asked = Shown(QStringLiteral("match %1 files").arg(count));
            EXPECT_EQ(asked, count > 10) << count;
            // 11 files answered No open none, 11 answered Yes open 11, and 10 open 10 whichever
            // answer is waiting.
            EXPECT_EQ(actions.OpenedCount(), (count > 10 && answer != mrYes) ? 0 : count) << count;
            EXPECT_EQ(static_cast<int>(KV6DataWindows().size()), actions.OpenedCount());
            // Also needed for the next pass, which opens the same copies: a file still shown would
            // not be opened again.
            CloseWindows();
        }
    }
}

// A file that does not load while its report is written as PDF stops the list: the report of the
// window opened before it is never written under its name.
TEST_F(CommandLineActionsTest, SaveAsPDFOfAFileThatDidNotLoadWritesNoOtherWindowsReport)
{
    const QString broken = FFolder.filePath(QStringLiteral("broken.kvx"));
    test::WriteFileBytes(broken, "not a data file");
    QStringList rendered;
    // Writes no PDF. It notes which window would be rendered under which name and reports success,
    // so a mix-up would show as "json.kvx -> broken.pdf".
    DataWindowHost().RenderPDFReport = [&rendered](TKV6MDIChildDataForm& window, const QString& pdfName) {
        rendered << QFileInfo(window.DataSet().DataFileID).fileName() + QStringLiteral(" -> ") + QFileInfo(pdfName).fileName();
        return true;
    };
    TCommandLineOptions options;
    options.Action = options.Open = options.SaveAsPDF = true;
    // The broken file sits in the middle: the JSON window is open when it fails, and the XML file
    // after it shows whether the list stopped.
    options.OpenList = {FJson, broken, FXml};
    TCommandLineActions actions(options, FHooks);
    ASSERT_TRUE(actions.Run());
    EXPECT_EQ(rendered, QStringList{QStringLiteral("json.kvx -> json.pdf")});
    EXPECT_TRUE(Shown(QStringLiteral("Unable to save PDF report file: \"%1\"\r(the data file \"%2\" did not open)")
                          .arg(FFolder.filePath(QStringLiteral("broken.pdf")), broken)))
        << Texts().join(QLatin1Char('|')).toStdString();
    // Just the JSON window: the broken file left none behind and the XML file was not reached.
    EXPECT_EQ(KV6DataWindows().size(), 1u);
}

// REUSE of a stopped logger asks whether to read the trip first. Only a user at a display can
// answer No or Cancel (a run without one takes the default, Yes; the process test shows it), so
// these answers go through the command-line actions here: No re-uses the logger and START then
// starts it; Cancel leaves it stopped, skips START and is reported once.
class CommandLineReuseTest : public CommandLineActionsTest
{
protected:
    // The port number the operations are given; the port map leads it to a simulator's device path
    // instead of real hardware.
    static constexpr int kCOMNumber = 63;
    static constexpr int kStopped = 3;

    void SetUp() override
    {
        CommandLineActionsTest::SetUp();
        SelectSensorTableColumn(2);
        // The settings are global, so a copy is kept before they are changed and TearDown puts it
        // back.
        FSavedSettings = GlobalSettings();
        GlobalSettings().GeneralOptions.COMPortDelayAfterOpening = false;
        // With these two confirmations off, the question about reading the trip first is the first
        // request, and it gets the scripted answer.
        GlobalSettings().Prompts.Reusing = false;
        GlobalSettings().Prompts.Starting = false;
        TLoggerOperationServices services;
        services.chooseCOMPort = [] { return kCOMNumber; };
        services.capsLockOn = [] { return false; };
        SetLoggerOperationServices(services);
        FFacade = std::make_unique<TKV6LoggerInterface>();
        FFacade->SetPreferredLoggerClass(KV6LoggerClass::Jov3a);
        // Registers a plain pointer, while FFacade keeps ownership. TearDown must unregister it
        // before the facade is destroyed.
        SetLoggerOperationsInterface(FFacade.get());
    }

    void TearDown() override
    {
        // The interface is closed while the simulator still runs. Only then are the pointer and
        // services cleared and the simulator stopped.
        FFacade->CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        SetLoggerOperationsInterface(nullptr);
        SetLoggerOperationServices({});
        // Null in the test that brings its own simulated line.
        if (FJov)
            FJov->Stop();
        GlobalComPortMap().Load({});
        GlobalSettings() = FSavedSettings;
        CommandLineActionsTest::TearDown();
    }

    // A fatal assertion in here leaves this helper only; the calling test goes on.
    void AttachStoppedLoggerWithATrip()
    {
        FJov = std::make_unique<sim::TJovLoggerSimulator>();
        ASSERT_TRUE(FJov->Start());
        GlobalComPortMap().Assign(kCOMNumber, FJov->DevicePath());
        FJov->With([](sim::TJovSimFirmware& f) {
            sim::JovSimProgramIdentity(f, {});
            sim::TJovSimTrip trip;
            // 40 samples falling in steps of 0.05, from 6.0 at k = 0 to 4.05 at k = 39.
            for (int k = 0; k < 40; ++k)
                trip.temperatures.push_back(6.0 - 0.05 * k);
            // Set before the trip is recorded, since the recording takes the mode from it.
            trip.loggerMode = kStopped;
            sim::JovSimRecordTrip(f, trip);
            sim::JovSimInstallRunningClock(f);  // the trip start read stays put between reads
        });
    }

    int LoggerMode()
    {
        // Matches none of the modes the test accepts, so a read that did not happen cannot pass
        // for a real one.
        int mode = -1;
        FJov->With([&mode](sim::TJovSimFirmware& f) { mode = f.Internal()[33]; });
        return mode;
    }

    ProgramSettings FSavedSettings;
    std::unique_ptr<TKV6LoggerInterface> FFacade;
    std::unique_ptr<sim::TJovLoggerSimulator> FJov;
};

// REUSE after the run's READ: a logger that logged on since the read (the same trip, one sample
// more) is not re-used, as that would erase the sample unread, and the run fails. The logger that
// logged on is put in the reader as the re-use begins.
TEST_F(CommandLineReuseTest, AReuseAfterTheReadRefusesALoggerHoldingSamplesTheReadDidNotGet)
{
    sim::TSimLoggerSetup asRead;
    asRead.model = sim::TSimModel::Orvo;
    asRead.serialNumber = 5200101;
    asRead.trip = sim::SimWaveTrip(30, false, asRead.serialNumber);
    // 59 seconds since the last sample here and 0 in the later setup, so the two look like one
    // logger just before and just after its 31st sample.
    asRead.trip.sinceLastSampleSeconds = 59;
    sim::TSimLoggerSetup later = asRead;  // a period on: the same start, one sample more
    later.trip = sim::SimWaveTrip(31, false, later.serialNumber);
    later.trip.sinceLastSampleSeconds = 0;
    // The position in this list is the index used below: 0 is the logger as read, 1 the same
    // logger later.
    sim::TSimLine line({asRead, later});
    ASSERT_TRUE(line.Start());
    GlobalComPortMap().Assign(kCOMNumber, line.DevicePath());
    TLoggerOperationServices services;
    // Choosing the port is the moment at which the loggers are swapped. The read still finds
    // logger 0; the first choice made during the re-use presents logger 1, and the check on
    // Presented keeps later choices from repeating it.
    services.chooseCOMPort = [&line] {
        if (LoggerOperationName() == QStringLiteral("reuse logger") && line.Presented() == 0)
            line.Present(1);
        return kCOMNumber;
    };
    services.capsLockOn = [] { return false; };
    SetLoggerOperationServices(services);
    FPresenter.Answers = {TMessageAnswer{mrNo, false}};  // the trip read: not saved first
    TCommandLineOptions options;
    options.Action = options.Read = options.Reuse = true;
    TCommandLineActions actions(options, FHooks);
    ASSERT_TRUE(actions.Run());
    EXPECT_NE(actions.Result(), KV6Result::OK);
    EXPECT_TRUE(Shown(QStringLiteral("Logger ?5200101 was not re-used: The logger holds 31 samples; 30 were read.")))
        << Texts().join(QLatin1Char('|')).toStdString();
    // Mode 2 is logging. A re-use that went ahead would have changed the logger in the reader, and
    // logger 0 is checked as well.
    EXPECT_EQ(line.Mode(1), 2) << "still logging, its samples kept";
    EXPECT_EQ(line.Mode(0), 2);
    // Closed here rather than left to TearDown, because the line is a local object and is gone by
    // then.
    FFacade->CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
    line.Stop();
}

TEST_F(CommandLineReuseTest, TheAnswerToReadingFirstDecidesWhetherStartRuns)
{
    for (const int answer : {mrNo, mrCancel}) {
        SCOPED_TRACE(answer == mrNo ? "No" : "Cancel");
        // A new simulator per answer, because the No pass leaves its logger started.
        AttachStoppedLoggerWithATrip();
        FPresenter.Requests.clear();
        FPresenter.Answers = {TMessageAnswer{answer, false}};
        TCommandLineOptions options;
        // Read is left out on purpose of the question: the trip in the logger is unread when the
        // re-use begins.
        options.Action = options.Reuse = options.Start = true;
        TCommandLineActions actions(options, FHooks);
        ASSERT_TRUE(actions.Run());
        ASSERT_FALSE(FPresenter.Requests.empty());
        EXPECT_TRUE(FPresenter.Requests.front().Text.startsWith(
            QStringLiteral("The data from this logger has not been recently read.")));
        // Taken from the simulator itself, so it shows what the logger did and not what the
        // actions reported. It must be read before the simulator is stopped.
        const int mode = LoggerMode();
        if (answer == mrNo) {
            EXPECT_EQ(actions.Result(), KV6Result::OK) << Texts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(mode == 1 || mode == 2) << mode; // started: counting down its delay or logging
            EXPECT_FALSE(Shown(QStringLiteral("Unable to carry out")));
        } else {
            EXPECT_EQ(actions.Result(), KV6Result::Canceled);
            EXPECT_EQ(mode, kStopped);
            // One report covers both the cancelled re-use and the start that was skipped because
            // of it.
            EXPECT_EQ(Texts().filter(QStringLiteral("Unable to carry out command-line functions")).size(), 1)
                << Texts().join(QLatin1Char('|')).toStdString();
        }
        FJov->Stop();
        CloseWindows();
    }
}

} // namespace
} // namespace kvw
