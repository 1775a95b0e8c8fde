#include "AutoModeFixture.h"
#include "support/TestSupport.h"

#include "datafiles/KV6LoadDataFileByExtension.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "distribution/QueuedJobs.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggermodel/KV6CaseColours.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "loggermodel/KVWNamedParameterSetsUserData.h"
#include "loggersim/OrvoSimLoggerModel.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProgressBar>
#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace kvw::test {
namespace {

class AutoMode : public AutoModeJourney {
protected:
    void SetUp() override
    {
        UseTestFolders();
        stopWhenScriptDone = true;
    }

    QString Documents() const { return Home.path(); }

    // A logger of `model` as it leaves the factory: ready, no trip.
    static sim::TSimLoggerSetup Fresh(sim::TSimModel model, std::uint32_t serial)
    {
        sim::TSimLoggerSetup setup;
        setup.model = model;
        setup.serialNumber = serial;
        return setup;
    }
};

TEST_F(AutoMode, ProcessesEachLoggerOnTheLineAndReachesTheCommand)
{
    StartLine({StoppedJov(1100201), LoggingJov(2200301)});
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a.StopLogger = a.ReadLogger = a.SaveKVFile = a.SaveReportAsPDF = a.ReuseLogger = a.StartLogger = true;
    script = {0, 1};
    stopWhenScriptDone = false;  // the run ends by itself once no logger comes
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    grab.save(kvw::test::ArtefactPath(QStringLiteral("automode-two-loggers.png")));

    const QString memo = MemoText();
    EXPECT_TRUE(memo.contains(QStringLiteral("Welcome to Kelvanorix Auto Mode."))) << memo.toStdString();
    EXPECT_EQ(memo.count(QStringLiteral("Identified Jov3a logger ")), 2) << memo.toStdString();
    EXPECT_EQ(memo.count(QStringLiteral("Completed.  REMOVE LOGGER.")), 2) << memo.toStdString();
    EXPECT_TRUE(memo.endsWith(QStringLiteral("Timed out waiting for logger"))) << memo.toStdString();
    EXPECT_EQ(a.SequenceNumber, 2);

    // Each trip saved as a verified file holding what the logger recorded, and its report.
    const QStringList kvx = FilesUnder(Documents(), QStringLiteral("*.kvx"));
    ASSERT_EQ(kvx.size(), 2) << kvx.join(u' ').toStdString();
    for (int i = 0; i < 2; ++i) {
        TKV6LoggerDataSet loaded;
        QString text;
        TKV6InterfaceResult result = 99;
        LoadLocalDataFile(kvx[i], text, result, loaded);
        ASSERT_EQ(result, 0) << kvx[i].toStdString() << " " << text.toStdString();
        const int unit = std::uint32_t(loaded.SerialNumber) == line->Setup(0).serialNumber ? 0 : 1;
        EXPECT_EQ(loaded.SamplesLogged, int(line->Recorded(unit).temperatures.size())) << kvx[i].toStdString();
    }
    const QStringList pdf = FilesUnder(Documents(), QStringLiteral("*.pdf"));
    ASSERT_EQ(pdf.size(), 2);
    for (const QString& file : pdf) {
        QProcess qpdf;
        qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
        ASSERT_TRUE(qpdf.waitForFinished());
        EXPECT_EQ(qpdf.exitCode(), 0) << file.toStdString() << qpdf.readAllStandardOutput().toStdString();
    }

    // Both re-used and started again: counting down their start delay.
    EXPECT_EQ(line->Mode(0), 1);
    EXPECT_EQ(line->Mode(1), 1);
    const QStringList events = AutoEvents();
    // One line a save, which names the file and holds the trip's figures.
    EXPECT_EQ(events.filter(QStringLiteral("KVX file saved to: ")).size(), 2) << events.join(u'\n').toStdString();
    for (const QString& file : kvx) {
        const QStringList saved = events.filter(QStringLiteral("KVX file saved to: %1;").arg(file));
        ASSERT_EQ(saved.size(), 1) << file.toStdString() << "\n" << events.join(u'\n').toStdString();
        EXPECT_TRUE(saved[0].contains(QStringLiteral(";Samples,"))) << saved[0].toStdString();
    }
    EXPECT_EQ(events.filter(QStringLiteral("Report file saved to: ")).size(), 2);
    EXPECT_FALSE(LoggerOperationsInterface()->LoggerInterfaceIsOpen());
    EXPECT_TRUE(KV6DataWindows().empty());  // the work window lives only while the mode is shown
}

// A first run as shipped: the "Defaults" set a first start makes (it has no colour), the colour
// prompt on, and the operator ticks read, save, PDF report, re-use and start. Three loggers in
// turn are each read, saved, re-used, programmed and started.
TEST_F(AutoMode, ShippedOptionsReadSaveReuseAndStartThreeLoggersInTurn)
{
    StartLine({StoppedJov(1100221), StoppedJov(1100222), LoggingJov(1100223)});
    GlobalSettings().Files = FilesSettings{};
    GlobalSettings().Prompts = PromptsSettings{};
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a = AutoModeSettings{};
    a.Timeout = 1;
    a.ReadLogger = a.SaveKVFile = a.SaveReportAsPDF = a.ReuseLogger = a.StartLogger = true;
    a.StopLogger = true;  // the third is still logging
    ASSERT_TRUE(InitialiseDefaultsNPS());
    ASSERT_LE(DefaultsNamedParameterSet().Colour, NPSColour::NotSpecified);
    script = {0, 1, 2};
    Presenter.Answers = {{mrYes}};
    // The operator scrolls back through the log while the second logger is awaited.
    bool scrolledBack = false;
    onPoll = [&](const QString& status) {
        QScrollBar* scroll = Mode().Memo().verticalScrollBar();
        if (!scrolledBack && status.startsWith(QStringLiteral("Ready")) && scroll->maximum() > 0) {
            scroll->setValue(0);
            scrolledBack = true;
        }
    };
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    grab.save(kvw::test::ArtefactPath(QStringLiteral("automode-shipped-options.png")));
    ASSERT_TRUE(scrolledBack);

    const QString memo = MemoText();
    EXPECT_FALSE(memo.contains(QStringLiteral("Error"))) << memo.toStdString();
    // The logger that still logged is stopped with a line in the log and the event log.
    EXPECT_EQ(memo.count(QStringLiteral("Stopping logger...")), 1) << memo.toStdString();
    EXPECT_EQ(AutoEvents().filter(QStringLiteral("Logger stopped: ?%1").arg(line->Setup(2).serialNumber, 7, 10, QLatin1Char('0'))).size(), 1)
        << AutoEvents().join(u'\n').toStdString();
    EXPECT_EQ(memo.count(QStringLiteral("Loading parameter set \"Defaults\" from file.")), 3) << memo.toStdString();
    EXPECT_EQ(memo.count(QStringLiteral("Loading parameters from \"Defaults\".")), 3) << memo.toStdString();
    EXPECT_EQ(memo.count(QStringLiteral("Completed.  REMOVE LOGGER.")), 3) << memo.toStdString();
    EXPECT_TRUE(Mode().ErrorText().isEmpty()) << Mode().ErrorText().toStdString();
    const QStringList kvx = FilesUnder(Documents(), QStringLiteral("*.kvx"));
    ASSERT_EQ(kvx.size(), 3) << kvx.join(u' ').toStdString();
    for (int unit = 0; unit < 3; ++unit) {
        const QStringList own = kvx.filter(QString::number(line->Setup(unit).serialNumber));
        ASSERT_EQ(own.size(), 1) << kvx.join(u' ').toStdString();
        ExpectTripFile(own[0], unit);
        EXPECT_EQ(line->Mode(unit), 1) << "counting down its start delay";
        // Each file names itself, not the file saved before it.
        QByteArray fields;
        ASSERT_EQ(RunPython(QStringLiteral("datafiles/read_kvx_fields.py"), {}, &fields, ReadFileBytes(own[0])), 0);
        const QString named = QJsonDocument::fromJson(fields).object().value(QLatin1String("dataFileID")).toString();
        EXPECT_EQ(QFileInfo(named).canonicalFilePath(), QFileInfo(own[0]).canonicalFilePath()) << named.toStdString();
    }
    EXPECT_EQ(FilesUnder(Documents(), QStringLiteral("*.pdf")).size(), 3);
    // The shipped "Defaults" set programs a set's own initial limits, never 0 and 0; it logs
    // temperature only, which is asked about once, for the third logger that logged humidity too.
    ASSERT_EQ(Presenter.Requests.size(), 1u) << DialogTexts().join(u'|').toStdString();
    EXPECT_TRUE(Presenter.Requests[0].Text.contains(QString::number(line->Setup(2).serialNumber)))
        << Presenter.Requests[0].Text.toStdString();
    EXPECT_TRUE(Presenter.Requests[0].Text.contains(QStringLiteral("Humidity [2]")));
    TKV6LoggerInterface reader;
    for (int unit = 0; unit < 3; ++unit) {
        SCOPED_TRACE(unit);
        QueryUnit(reader, unit);
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        EXPECT_NEAR(reader.GetUpperLimit(1), 40.0, 0.1);
        EXPECT_NEAR(reader.GetLowerLimit(1), -15.0, 0.1);
        EXPECT_EQ(reader.GetAlarmDelay(1), 5);
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
    }
    line->Present(-1);
    // The log shows its newest line again.
    const QScrollBar* scroll = Mode().Memo().verticalScrollBar();
    EXPECT_GT(scroll->maximum(), 0);
    EXPECT_EQ(scroll->value(), scroll->maximum());
}

TEST_F(AutoMode, CommandLineRouteStartsAtOnce)
{
    StartLine({StoppedJov(1100202)});
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a.ReadLogger = a.SaveKVFile = true;
    script = {0};
    ASSERT_TRUE(static_cast<bool>(Form().AutoModeStarter()));
    RunAutoMode([this] { Form().AutoModeStarter()(true); }, false);
    EXPECT_TRUE(MemoText().contains(QStringLiteral("Identified Jov3a logger"))) << MemoText().toStdString();
    EXPECT_EQ(FilesUnder(Documents(), QStringLiteral("*.kvx")).size(), 1);
    EXPECT_EQ(line->Mode(0), 3);  // read only: still stopped
}

TEST_F(AutoMode, StartRefusesWithoutOptionsAndAsksAboutReuseWithoutSaving)
{
    StartLine({});
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    EXPECT_EQ(Mode().StatusText(), QStringLiteral("No Auto Mode options are enabled"));
    EXPECT_FALSE(MemoText().contains(QStringLiteral("Waiting for next logger.")));

    GlobalSettings().AutoMode.ReuseLogger = true;
    Presenter.Answers = {{mrNo}};
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    ASSERT_EQ(Presenter.Requests.size(), 1u);
    EXPECT_TRUE(Presenter.Requests[0].Text.contains(QStringLiteral("but no options have been set to save data")));
    EXPECT_FALSE(MemoText().contains(QStringLiteral("Waiting for next logger.")));
}

// A logger that fails after its read (its calibration has expired, so it may not be started):
// its trip is saved first, the run stops with the error, and a new Start goes on with the next.
TEST_F(AutoMode, FailedLoggerKeepsItsDataAndTheNextIsProcessedAfterStart)
{
    sim::TSimLoggerSetup expired = StoppedJov(1100206);
    expired.recalibration = sim::TSimRecal::Expired;
    StartLine({expired, StoppedJov(1100203)});
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a.ReadLogger = a.SaveKVFile = a.ReuseLogger = a.StartLogger = true;
    script = {0};
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    const QString memo = MemoText();
    EXPECT_TRUE(memo.contains(QStringLiteral("Error: "))) << memo.toStdString();
    EXPECT_TRUE(memo.endsWith(QStringLiteral("Auto mode cancelled because of errors"))) << memo.toStdString();
    EXPECT_FALSE(Mode().ErrorText().isEmpty());
    EXPECT_EQ(FilesUnder(Documents(), QStringLiteral("*.kvx")).size(), 1);
    // Its trip was kept in that file: the turn's end tells no unsaved trip.
    EXPECT_FALSE(memo.contains(QStringLiteral("was NOT saved"))) << memo.toStdString();
    EXPECT_EQ(line->Mode(0), 0);  // re-used, not started

    line->Present(-1);
    script = {1};
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    EXPECT_TRUE(MemoText().contains(QStringLiteral("Identified Jov3a logger ?1100203"))) << MemoText().toStdString();
    EXPECT_EQ(FilesUnder(Documents(), QStringLiteral("*.kvx")).size(), 2);
    EXPECT_EQ(line->Mode(1), 1);
}

// A trip that cannot be written is not erased by the re-use after it.
TEST_F(AutoMode, UnsavedTripIsNotReused)
{
    StartLine({StoppedJov(1100204)});
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a.ReadLogger = a.SaveKVFile = a.ReuseLogger = true;
    ASSERT_TRUE(QDir(Home.path()).mkpath(QStringLiteral("Documents/Kelvanorix/AutoKV/S_1100204.kvx")));
    script = {0};
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    EXPECT_TRUE(MemoText().contains(QStringLiteral("Error: "))) << MemoText().toStdString();
    EXPECT_EQ(line->Mode(0), 3);  // still stopped, its trip kept
    EXPECT_FALSE(AutoEvents().filter(QStringLiteral("Unable to save KVX file to: ")).isEmpty());
    // The read trip is said to be unsaved, and where it is; that window outlives the mode's.
    const QString unsaved =
        QStringLiteral("The trip read from logger ?1100204 was NOT saved: it is in the Auto Mode's data window, unsaved");
    EXPECT_EQ(MemoText().count(unsaved), 1) << MemoText().toStdString();
    QStringList events;
    for (std::int64_t i = 1; i <= eventLog->GetTotalLines(); ++i)
        events << eventLog->GetLine(i);
    EXPECT_EQ(events.filter(unsaved).size(), 1);
    int kept = 0;
    for (QMdiSubWindow* child : KV6MDIChildren()) {
        auto* window = dynamic_cast<TKV6MDIChildDataForm*>(child);
        if (window && window->DataSet().SerialNumber == 1100204 && !window->DataSaved() &&
            window->DataSet().SamplesLogged == int(line->Recorded(0).temperatures.size()))
            ++kept;
        if (window)
            window->DiscardChild();
    }
    EXPECT_EQ(kept, 1);
}

// Stop pressed once a logging logger was stopped and read, while its report is written and before
// any data file: the logger is told stopped and not re-used or started, and its trip told not saved
// and where it is, the window that holds it outliving the mode's.
TEST_F(AutoMode, StopAfterTheReadTellsTheTripUnsaved)
{
    StartLine({LoggingJov(1100206)});
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a.StopLogger = a.ReadLogger = a.SaveReportAsPDF = a.ReuseLogger = a.StartLogger = true;
    script = {0};
    bool stopped = false;
    const QMetaObject::Connection watch = QObject::connect(&Mode().Memo(), &QPlainTextEdit::textChanged, [&] {
        const QString last = Mode().Memo().document()->lastBlock().text();
        if (!stopped && last.contains(QStringLiteral("Saving PDF report file"))) {
            stopped = true;
            QTest::mouseClick(&Button("StopButton"), Qt::LeftButton);
        }
    });
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    QObject::disconnect(watch);
    ASSERT_TRUE(stopped) << MemoText().toStdString();
    const QString memo = MemoText();
    EXPECT_EQ(memo.count(QStringLiteral("Logger ?1100206 was stopped but NOT re-used or started")), 1)
        << memo.toStdString();
    EXPECT_EQ(memo.count(QStringLiteral("The trip read from logger ?1100206 was NOT saved: it is in the Auto Mode's "
                                        "data window, unsaved")),
              1)
        << memo.toStdString();
    EXPECT_TRUE(FilesUnder(Documents(), QStringLiteral("*.kvx")).isEmpty());
    EXPECT_EQ(line->Mode(0), 3);  // stopped, its trip still in it
    int kept = 0;
    for (QMdiSubWindow* child : KV6MDIChildren()) {
        auto* window = dynamic_cast<TKV6MDIChildDataForm*>(child);
        if (window && window->DataSet().SerialNumber == 1100206 && !window->DataSaved() &&
            window->DataSet().SamplesLogged == int(line->Recorded(0).temperatures.size()))
            ++kept;
        if (window)
            window->DiscardChild();
    }
    EXPECT_EQ(kept, 1);
}

// Stop while a logger's start delay is waited out: the run ends at once, the port is closed and
// the logger is left as it was.
TEST_F(AutoMode, StopDuringAnOperationStopsCleanly)
{
    sim::TSimLoggerSetup waiting;
    waiting.model = sim::TSimModel::Jov3a;
    waiting.serialNumber = 1100205;
    StartLine({waiting});
    line->WithJov(0, [](sim::TJovSimFirmware&) {});
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a.ReadLogger = a.StartLogger = true;
    a.ReadLogger = false;
    script = {0};
    bool stopped = false;
    onPoll = [&](const QString& status) {
        if (status.startsWith(QStringLiteral("Waiting for start delay")) && !stopped) {
            stopped = true;
            QTest::mouseClick(&Button("StopButton"), Qt::LeftButton);
        }
    };
    // The first run starts the logger; the second finds it counting down and is stopped there.
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    ASSERT_EQ(line->Mode(0), 1) << MemoText().toStdString();
    line->Present(-1);
    script = {0};
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    EXPECT_TRUE(stopped) << MemoText().toStdString();
    EXPECT_TRUE(MemoText().endsWith(QStringLiteral("Auto Mode OFF.  Click on START"))) << MemoText().toStdString();
    EXPECT_FALSE(LoggerOperationsInterface()->LoggerInterfaceIsOpen());
    EXPECT_EQ(line->Mode(0), 1);
}

TEST_F(AutoMode, MemoKeepsBelowTenThousandLines)
{
    StartLine({});
    for (int i = 0; i < 10050; ++i)
        Mode().AddMemoLine(QStringLiteral("line %1").arg(i));
    const int blocks = Mode().Memo().document()->blockCount();
    EXPECT_LE(blocks, 10000);
    EXPECT_GE(blocks, 9000);
    EXPECT_TRUE(Mode().Memo().toPlainText().endsWith(QStringLiteral("line 10049")));
}

// Each entry stays one line of the log window however long it is, so that no serial number is
// parted at its "?" from its digits.
TEST_F(AutoMode, ALongEntryKeepsItsSerialNumbersOnOneLine)
{
    StartLine({});
    Mode().resize(640, 480);
    Mode().show();
    const QString entry = QStringLiteral("The logger in the reader changed during the read; its data was not kept "
                                         "(logger ?0005001 read, logger ?0005002 in the reader)");
    Mode().AddMemoLine(entry);
    QPlainTextEdit& memo = Mode().Memo();
    ASSERT_LT(memo.viewport()->width(), QFontMetrics(memo.font()).horizontalAdvance(entry)) << "longer than the window";
    const QTextBlock block = memo.document()->lastBlock();
    memo.document()->documentLayout()->blockBoundingRect(block);  // laid out now
    ASSERT_NE(block.layout(), nullptr);
    EXPECT_EQ(block.layout()->lineCount(), 1);
    Mode().hide();
}

// The uploads and the e-mail are only queued by the mode; their threads send them later.
TEST_F(AutoMode, QueuesUploadsAndEmailOfEachTrip)
{
    StartLine({StoppedJov(1100207)});
    UseLocalSMTP(QStringLiteral("Ann Smith <ann@example.com>"), QStringLiteral("bob@example.com"));
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a.ReadLogger = a.WebSaveKVFile = a.WebSaveReportAsPDF = a.EmailKVFile = a.EmailPDF = true;
    script = {0};
    const int uploadsBefore = WebSaveJobQueue().Count();
    const int mailsBefore = SMTPEmailJobQueue().Count();
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    const QString memo = MemoText();
    EXPECT_TRUE(memo.contains(QStringLiteral("Emailing KVX data file and PDF report file"))) << memo.toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("Completed.  REMOVE LOGGER."))) << memo.toStdString();
    ASSERT_EQ(WebSaveJobQueue().Count(), uploadsBefore + 2);
    ASSERT_EQ(SMTPEmailJobQueue().Count(), mailsBefore + 1);
    const auto& mail = SMTPEmailJobQueue().Item(SMTPEmailJobQueue().Count() - 1);
    EXPECT_TRUE(mail->AttachmentNames.contains(QStringLiteral(".kvx"))) << mail->AttachmentNames.toStdString();
    EXPECT_TRUE(mail->AttachmentNames.contains(QStringLiteral(".pdf"))) << mail->AttachmentNames.toStdString();
    const QStringList events = AutoEvents();
    EXPECT_EQ(events.filter(QStringLiteral("saved to web: ")).size(), 2) << events.join(u'\n').toStdString();
    EXPECT_EQ(events.filter(QStringLiteral("Emailed KVX data file and PDF report file")).size(), 1);
    // The files e-mailed outside kiosk operation are kept in the ordinary folders.
    EXPECT_EQ(FilesUnder(Documents(), QStringLiteral("*.kvx")).size(), 1);
    SMTPEmailJobQueue().DeleteAllJobs();
    WebSaveJobQueue().DeleteAllJobs();
}

// Each logger leaves the mode programmed with the named set, as read back from it afterwards.
TEST_F(AutoMode, ProgramsEachLoggerWithTheNamedSet)
{
    StartLine({Fresh(sim::TSimModel::Jov3a, 1100209), Fresh(sim::TSimModel::Jov3a, 1100210)});

    TNamedParameterSet set;
    set.UserData = QStringLiteral("\"Dock 3\",\"Chilled goods\"");
    set.SamplePeriod = 2.0 / 1440;
    set.StartDelay = 4.0 / 1440;
    set.StartWithButton = true;
    set.UpperLimit[0] = 12.0;
    set.LowerLimit[0] = -2.0;
    set.AlarmDelay[0] = 2;
    TKV6LoggerInterface reader;
    const auto readUnit = [&](int unit) { QueryUnit(reader, unit); };
    // The set carries the colour of the loggers' case, as the mode checks it.
    readUnit(0);
    ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
    set.Colour = ColourToNPSColour(static_cast<std::int32_t>(CaseIDColour(reader.GetCaseAppearance())));
    reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
    line->Present(-1);

    const QString file = GetUserNPSFileName(QStringLiteral("Dock set"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QString errorText, errorKind;
    ASSERT_TRUE(NPSSaveOK(QStringLiteral("test"), QStringLiteral("Dock set"), file, errorText, errorKind, set))
        << errorText.toStdString();
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a.LoadParameters = true;
    a.NPSID = QStringLiteral("Dock set");
    script = {0, 1};
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    const QString memo = MemoText();
    EXPECT_EQ(memo.count(QStringLiteral("Loading parameters from \"Dock set\".")), 2) << memo.toStdString();
    EXPECT_FALSE(memo.contains(QStringLiteral("Error"))) << memo.toStdString();

    for (int unit = 0; unit < 2; ++unit) {
        SCOPED_TRACE(unit);
        readUnit(unit);
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        EXPECT_EQ(reader.GetSerialNumber(), line->Setup(unit).serialNumber);
        EXPECT_EQ(reader.GetLoggerMode(), KV6LoggerMode::Ready);
        EXPECT_NEAR(reader.GetSamplePeriod(), set.SamplePeriod, 1e-9);
        EXPECT_NEAR(reader.GetStartDelay(), set.StartDelay, 1e-9);
        EXPECT_TRUE(reader.GetStartWithButton());
        EXPECT_NEAR(reader.GetUpperLimit(1), 12.0, 0.1);
        EXPECT_NEAR(reader.GetLowerLimit(1), -2.0, 0.1);
        EXPECT_EQ(reader.GetAlarmDelay(1), 2);
        const QString userData = reader.GetUserData();
        EXPECT_TRUE(userData.contains(QStringLiteral("Dock 3"))) << userData.toStdString();
        EXPECT_TRUE(userData.endsWith(QStringLiteral(",\"#'Dock set'\""))) << userData.toStdString();  // line 5
    }
    reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
}

// A set whose limits would make every sample alarm (an older "Defaults" with 0 and 0) is asked about
// before any logger changes, naming the channel: No leaves the logger as it was and stops the run as
// the operator's choice, not as an error; Yes stands for every later logger of that run, as the
// question says, and a new Start in the same show asks again.
TEST_F(AutoMode, AsksOnceARunBeforeProgrammingLimitsThatMakeEverySampleAlarm)
{
    StartLine({Fresh(sim::TSimModel::Jov3a, 1100211), Fresh(sim::TSimModel::Jov3a, 1100212),
               Fresh(sim::TSimModel::Jov3a, 1100213)});
    TNamedParameterSet set;
    set.UpperLimit[0] = 0.0;
    set.LowerLimit[0] = 0.0;
    set.AlarmDelay[0] = 0;
    ASSERT_TRUE(RequireNPSSaveOK(QStringLiteral("test"), QStringLiteral("Zero set"), set));
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a.LoadParameters = true;
    a.NPSID = QStringLiteral("Zero set");

    script = {0};
    Presenter.Answers = {{mrNo}};
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    ASSERT_EQ(Presenter.Requests.size(), 1u);
    EXPECT_TRUE(Presenter.Requests[0].Text.contains(QStringLiteral("Temperature [1]"))) << Presenter.Requests[0].Text.toStdString();
    EXPECT_TRUE(Presenter.Requests[0].Text.contains(QStringLiteral("\"Zero set\"")));
    const QString chosen = QStringLiteral("Parameters not loaded: with the limits of \"Zero set\" every sample would "
                                          "raise an alarm, and the answer was No. Logger Jov3a %1 is left as it was.")
                               .arg(LoggerSerialNumberText(1100211));
    QString memo = MemoText();
    EXPECT_TRUE(memo.contains(chosen)) << memo.toStdString();
    EXPECT_TRUE(memo.endsWith(QStringLiteral("Auto mode stopped as chosen"))) << memo.toStdString();
    EXPECT_FALSE(memo.contains(QStringLiteral("Error"))) << memo.toStdString();
    EXPECT_FALSE(memo.contains(QStringLiteral("cancelled"))) << memo.toStdString();
    EXPECT_TRUE(Mode().ErrorText().isEmpty()) << Mode().ErrorText().toStdString();
    EXPECT_FALSE(memo.contains(QStringLiteral("Loading parameters from"))) << memo.toStdString();
    const QStringList events = AutoEvents();
    EXPECT_EQ(events.filter(chosen).size(), 1) << events.join(u'\n').toStdString();
    EXPECT_TRUE(events.filter(QStringLiteral("Error")).isEmpty()) << events.join(u'\n').toStdString();
    TKV6LoggerInterface reader;
    QueryUnit(reader, 0);
    ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
    EXPECT_FALSE(reader.GetUserData().contains(QStringLiteral("Zero set")));
    reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
    line->Present(-1);

    script = {0, 1};
    Presenter.Requests.clear();
    Presenter.Answers = {{mrYes}, {mrYes}};
    bool restarted = false;
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true, [&] {
        if (std::exchange(restarted, true))
            return false;
        EXPECT_EQ(Presenter.Requests.size(), 1u) << "one question for both loggers of the run";
        script = {2};
        return true;
    });
    ASSERT_TRUE(restarted);
    ASSERT_EQ(Presenter.Requests.size(), 2u) << "asked again after Stop and Start";
    for (const TMessageRequest& asked : Presenter.Requests)
        EXPECT_TRUE(asked.Text.contains(QStringLiteral("Yes stands for this logger and every later one of this run")))
            << asked.Text.toStdString();
    memo = MemoText();
    EXPECT_EQ(memo.count(QStringLiteral("Loading parameters from \"Zero set\".")), 3) << memo.toStdString();
    for (int unit = 0; unit < 3; ++unit) {
        SCOPED_TRACE(unit);
        QueryUnit(reader, unit);
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        EXPECT_NEAR(reader.GetUpperLimit(1), 0.0, 0.1);
        EXPECT_NEAR(reader.GetLowerLimit(1), 0.0, 0.1);
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
    }
}

// A set of another colour than the logger's case stops the run before anything is written: with
// [Prompts] ColourMismatch on for any logger, and always for a designated-use case.
TEST_F(AutoMode, AColourMismatchEndsTheRunAndWritesNothing)
{
    constexpr std::uint8_t kMedicalRedCase = 13;
    ASSERT_TRUE(CaseIDIsDesignatedUse(kMedicalRedCase));
    struct TCase
    {
        const char* Name;
        sim::TSimModel Model;
        std::uint32_t SerialNumber;
        bool DesignatedUse;
        bool ColourMismatchPrompt;
    };
    const TCase cases[] = {
        {"general use, prompt on", sim::TSimModel::Jov3a, 1100211, false, true},
        {"designated use, prompt off", sim::TSimModel::Orvo, 0xD04DD2B4, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        StartLine({Fresh(c.Model, c.SerialNumber)});
        if (c.DesignatedUse)
            line->WithPacket(0, [](sim::TPacketSimFirmware& f) {
                constexpr std::size_t kCaseIDByte = sim::kOrvoSimAddressB + 16 + 421;
                f.Area(0)[kCaseIDByte] = kMedicalRedCase;
            });
        TKV6LoggerInterface reader;
        QueryUnit(reader, 0);
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        ASSERT_EQ(CaseIDIsDesignatedUse(reader.GetCaseAppearance()), c.DesignatedUse);
        const auto caseColour = static_cast<std::int32_t>(CaseIDColour(reader.GetCaseAppearance()));
        const double periodBefore = reader.GetSamplePeriod();
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        line->Present(-1);

        TNamedParameterSet set;
        set.SamplePeriod = periodBefore * 2;
        for (int id = 1; id < kCaseIDCount; ++id) {
            const auto other = static_cast<std::int32_t>(CaseIDColour(id));
            if (!CaseColoursMatch(caseColour, other)) {
                set.Colour = ColourToNPSColour(other);
                break;
            }
        }
        ASSERT_NE(set.Colour, NPSColour::NotSpecified);
        const QString file = GetUserNPSFileName(QStringLiteral("Other colour"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QString errorText, errorKind;
        ASSERT_TRUE(NPSSaveOK(QStringLiteral("test"), QStringLiteral("Other colour"), file, errorText, errorKind, set))
            << errorText.toStdString();
        GlobalSettings().Prompts.ColourMismatch = c.ColourMismatchPrompt;
        AutoModeSettings& a = GlobalSettings().AutoMode;
        a.LoadParameters = true;
        a.NPSID = QStringLiteral("Other colour");
        script = {0};
        Mode().Memo().clear();
        RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
        const QString memo = MemoText();
        EXPECT_TRUE(memo.contains(QStringLiteral("Color mismatch between logger ("))) << memo.toStdString();
        EXPECT_TRUE(memo.contains(QStringLiteral("Error: (Auto Mode) color mismatch"))) << memo.toStdString();

        QueryUnit(reader, 0);
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        EXPECT_NEAR(reader.GetSamplePeriod(), periodBefore, 1e-9);
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        line->Stop();
    }
}

// A set that cannot be had ends the run before the logger is changed: its trip is saved and it is
// neither re-used nor started. Shown again, the window starts without the last run's error.
TEST_F(AutoMode, MissingNamedParameterSetEndsTheRunBeforeTheLoggerIsReused)
{
    StartLine({StoppedJov(1100208)});
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a.ReadLogger = a.SaveKVFile = a.ReuseLogger = a.StartLogger = true;
    a.LoadParameters = true;
    a.NPSID = QStringLiteral("No such set");
    script = {0};
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    const QString memo = MemoText();
    EXPECT_TRUE(memo.contains(QStringLiteral("Loading parameter set \"No such set\" from file."))) << memo.toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("Error: (Auto Mode) Named Parameter Set not found"))) << memo.toStdString();
    EXPECT_FALSE(memo.contains(QStringLiteral("Reusing logger."))) << memo.toStdString();
    EXPECT_TRUE(memo.endsWith(QStringLiteral("Auto mode cancelled because of errors")));
    EXPECT_EQ(FilesUnder(Documents(), QStringLiteral("*.kvx")).size(), 1);
    EXPECT_EQ(line->Mode(0), 3) << "still stopped, its trip kept";
    EXPECT_FALSE(Mode().ErrorText().isEmpty());

    line->Present(-1);
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, false);
    EXPECT_TRUE(Mode().ErrorText().isEmpty()) << Mode().ErrorText().toStdString();
    EXPECT_TRUE(Mode().StatusText().isEmpty()) << Mode().StatusText().toStdString();
}

}  // namespace
}  // namespace kvw::test
