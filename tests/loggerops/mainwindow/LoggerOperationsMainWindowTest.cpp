// The logger operations as a user meets them: the real main window, set up as the program sets it
// up, its commands triggered as from the menus, every family of logger played by the simulator on
// a pseudo-terminal. Pictures of what the user sees are kept in the build folder.

#include "loggerops/mainwindow/LoggerJourneyFixture.h"

#include "shell/ApplicationForms.h"
#include "shell/KVWGlobalDeclarations.h"
#include "shell/KVWMainActions.h"
#include "shell/KVWMainStatusBar.h"
#include "shell/KVWMainWindowSetUp.h"

#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/views/KV6SummaryView.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/views/PageTexts.h"
#include "datafiles/KV6FormattedFoldersAndFilenames.h"
#include "datafiles/KV6LoadDataFileByExtension.h"
#include "datafiles/KV6SaveDatafiles.h"
#include "datawindow/graph/GraphPaintContext.h"
#include "datawindow/graph/GraphPictures.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "foundation/EventLogFile.h"
#include "foundation/KVWEventLog.h"
#include "foundation/ODShell.h"
#include "foundation/ScopedTimeZone.h"
#include "foundation/TimezoneUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/ui/KV6ProgressForm.h"
#include "foundation/ui/QtUserInterfacePresenter.h"
#include "foundation/ui/kwmsgdlg.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggerops/KV6LoggerPasswordCheckingRoutines.h"
#include "loggermodel/MetaStringsRoutines.h"
#include "loggersim/SimLogger.h"
#include "platform/ComPortMapping.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"

#include "support/QStringPrinter.h"
#include "support/TestSupport.h"
#include "support/TestPaths.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <deque>
#include <memory>

namespace kvw::test {
namespace {

constexpr int kCOMNumber = 63;

struct Family {
    const char* name;
    sim::TSimModel model;
    bool humidity;
    double tolerance;  // Jov values pass through the program's own sensor curves
};

const Family kFamilies[] = {
    {"Jov1", sim::TSimModel::Jov1, false, 0.01},  {"Jov3", sim::TSimModel::Jov3, true, 0.01},
    {"Jov3a", sim::TSimModel::Jov3a, true, 0.01}, {"Orvo", sim::TSimModel::Orvo, true, 1e-9},
    {"Pavo", sim::TSimModel::Pavo, false, 1e-9},
};

QString GrabPath(const QString& name)
{
    return kvw::test::ArtefactPath(QStringLiteral("loggerops/") + name + QStringLiteral(".png"));
}

// Distinct colours in an image: a window that drew its page has many.
int ColourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

class LoggerMainWindowTest : public LoggerJourney {
protected:
    LoggerMainWindowTest() : LoggerJourney(kCOMNumber) {}

    void SetUp() override
    {
        LoggerJourney::SetUp();
        // The reminder that a logger's calibration is due is one of these journeys.
        GlobalSettings().Prompts.RecalibrateLogger = true;
    }

    static sim::TSimLoggerSetup Logger(const Family& family, int samples, bool stopped)
    {
        sim::TSimLoggerSetup setup;
        setup.model = family.model;
        setup.humiditySensor = family.humidity;
        setup.trip = sim::SimWaveTrip(samples, family.humidity, setup.serialNumber);
        setup.trip.stopped = stopped;
        return setup;
    }

    QStringList EventLines() const { return LoggerJourney::EventLines(QStringLiteral("Logger ")); }
    QString InformationPanel() { return Form().StatusPanels().PanelText(TKVMainStatusBar::kInformationPanel).trimmed(); }
    void Grab(const QString& name)
    {
        const QImage image = Form().grab().toImage();
        EXPECT_TRUE(image.save(GrabPath(name)));
        EXPECT_GT(ColourCount(Window().grab().toImage()), 8) << "the window shows its page";
    }
};

class EveryFamily : public LoggerMainWindowTest, public ::testing::WithParamInterface<Family> {};

void ExpectSamples(const TDynamicArrayOfDouble& got, const std::vector<double>& want, double tolerance)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_NEAR(got[i], want[i], tolerance) << "sample " << i;
}

// Query, stop, read, re-use and start from the menus, each with its confirmation, the logger's
// mode afterwards and its event-log line.
TEST_P(EveryFamily, QueryStopReadReuseAndStartFromTheMenus)
{
    const Family& family = GetParam();
    Attach({Logger(family, 120, false)});
    GlobalSettings().Preferences.ReadTemperatureOnLoggerQuery = true;
    GlobalSettings().Prompts.RecalibrateLogger = false;  // the reminder has a test of its own

    Command("QueryLogger");
    ASSERT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    TKV6MDIChildDataForm& window = Window();
    EXPECT_EQ(window.DataSet().DataSource, KV6DataSetSource::Kernel);
    EXPECT_EQ(window.DataSet().LoggerMode, KV6LoggerMode::Logging);
    EXPECT_EQ(window.GetChildActiveTab(), 0);
    EXPECT_EQ(Form().MDIArea()->activeSubWindow(), &window);
    EXPECT_EQ(window.windowTitle(), "Logger " + window.DataSet().FormattedSerialNumber);
    EXPECT_TRUE(window.AdHocValueValid(1)) << "the current temperature";
    EXPECT_EQ(window.AdHocValueValid(2), family.humidity);
    EXPECT_FALSE(SummaryHeader(window.DataSet()).Title.isEmpty());
    EXPECT_EQ(Form().StatusPanels().PanelText(5), QStringLiteral("COM%1 (%2)").arg(kCOMNumber).arg(Line->DevicePath().mid(5)));
    Grab(QStringLiteral("%1-query").arg(family.name));

    Answers = {mbYes};
    Command("StopLogger");
    EXPECT_EQ(ShownFirstLines(), QStringList{"Do you wish to stop the Kelvanorix logger ?"});
    EXPECT_TRUE(Shown[0].contains("Logger " + window.DataSet().FormattedSerialNumber)) << ShownText();
    EXPECT_EQ(Line->Mode(0), 3);
    EXPECT_EQ(window.DataSet().LoggerMode, KV6LoggerMode::Stopped);

    Shown.clear();
    Command("ReadLogger");
    ASSERT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    const TKV6LoggerDataSet& d = window.DataSet();
    ASSERT_EQ(d.DataSource, KV6DataSetSource::Logger);
    const sim::TSimRecorded& recorded = Line->Recorded(0);
    ExpectSamples(d.Channel(1).Samples, recorded.temperatures, family.tolerance);
    ExpectSamples(d.Channel(2).Samples, recorded.humidities, family.tolerance);
    double sum = 0;
    for (double v : recorded.temperatures)
        sum += v;
    EXPECT_NEAR(d.Channel(1).Statistics[ChannelStatistics::AllSamples].Mean,
                sum / double(recorded.temperatures.size()), 0.01);
    window.SetChildActiveTab(1);
    Grab(QStringLiteral("%1-read").arg(family.name));

    Shown.clear();
    Answers = {mbNo, mbYes, mbNo};  // the unsaved read: no; re-use it: yes; read it again first: no
    Command("ReuseLogger");
    ASSERT_EQ(Shown.size(), 3) << Shown.join('|').toStdString();
    // The trip read just now is not saved: the window asks before it takes the logger's summary,
    // which the re-use question then names.
    EXPECT_EQ(ShownFirstLines()[1], "Do you wish to re-use the Kelvanorix logger ?");
    EXPECT_EQ(Line->Mode(0), 0);
    EXPECT_EQ(window.windowTitle(), "Logger " + window.DataSet().FormattedSerialNumber) << "the logger, re-used";

    Shown.clear();
    Answers = {mbYes};
    Command("StartLogger");
    EXPECT_EQ(ShownFirstLines(), QStringList{"Do you wish to start the Kelvanorix logger ?"});
    EXPECT_TRUE(Line->Mode(0) == 1 || Line->Mode(0) == 2) << Line->Mode(0);

    const QStringList lines = EventLines();
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains("vLogger stopped: " + d.FormattedSerialNumber + ";Sample Period,"));
    EXPECT_TRUE(lines[1].contains("vLogger samples read: " + d.FormattedSerialNumber + ";"));
    EXPECT_TRUE(lines[2].contains("vLogger reused: "));
    EXPECT_TRUE(lines[3].contains("vLogger started: "));
    EXPECT_FALSE(LoggerOperationBusy());
}

// The Summary's limit lines show the logger's own alarm flags. A logger raises a flag for any
// sample it takes beyond that limit, so a trip read with a warm spell says "(exceeded)" exactly
// where the Statistics page counts samples beyond the limit. (The Jov loggers leave the factory
// with both temperature limits at 0.00 °C, so every sample of theirs lies above.)
TEST_P(EveryFamily, LimitLinesAgreeWithTheSamplesBeyondTheLimits)
{
    const Family& family = GetParam();
    sim::TSimLoggerSetup setup = Logger(family, 120, true);
    for (std::size_t k = 40; k < 44; ++k)
        setup.trip.temperatures[k] = 12.0;  // above the 8.00 °C of the other families
    Attach({setup});
    GlobalSettings().Prompts.RecalibrateLogger = false;

    Command("ReadLogger");
    ASSERT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    TKV6MDIChildDataForm& window = Window();
    const TKV6LoggerDataSet& d = window.DataSet();
    ASSERT_EQ(d.DataSource, KV6DataSetSource::Logger);
    window.SetChildActiveTab(0);
    Grab(QStringLiteral("%1-limits-summary").arg(family.name));

    const QString summary = test::PaintPage(*window.SummaryPage(), {1000, 1600}).Strings().join(u'|');
    for (int channel = 1; channel <= (family.humidity ? 2 : 1); ++channel) {
        const TKV6LoggerChannel& c = d.Channel(channel);
        const TStatisticsRecord2& all = c.Statistics[ChannelStatistics::AllSamples];
        ASSERT_EQ(all.Status, 0) << channel;
        ASSERT_EQ(c.DisplayUpperLimit, c.UpperLimit) << channel;
        EXPECT_EQ(c.UpperLimitExceeded, all.CountAbove > 0) << "channel " << channel << " above " << all.CountAbove;
        EXPECT_EQ(c.LowerLimitExceeded, all.CountBelow > 0) << "channel " << channel << " below " << all.CountBelow;
        for (const auto& [which, exceeded] : {std::pair{"Upper", c.UpperLimitExceeded}, {"Lower", c.LowerLimitExceeded}}) {
            const QRegularExpression line(QStringLiteral("\\|%1 %2 Limit\\|[^|]+\\|\\(%3\\)")
                                              .arg(d.ChannelCaption(channel), QString::fromLatin1(which),
                                                   exceeded ? QStringLiteral("exceeded") : QStringLiteral("not exceeded")));
            EXPECT_TRUE(line.match(summary).hasMatch()) << which << " " << channel << ": " << summary.toStdString();
        }
    }
    EXPECT_TRUE(d.Channel(1).UpperLimitExceeded) << "the warm spell";
}

INSTANTIATE_TEST_SUITE_P(LoggerOperations, EveryFamily, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

// A trip read from the logger opens on the Graph tab with its whole trace in view: every sample
// right of the value labels and above the time labels, the flags above the highest whole, and the
// program's name clear of the value labels.
TEST_P(EveryFamily, AReadTripOpensWithItsWholeTraceInView)
{
    const Family& family = GetParam();
    Attach({Logger(family, 120, true)});
    GlobalSettings().Prompts.RecalibrateLogger = false;
    Command("ReadLogger");
    ASSERT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    TKV6MDIChildDataForm& window = Window();
    window.SetChildActiveTab(ChildTab::Graph);
    QCoreApplication::processEvents();
    Grab(QStringLiteral("%1-read-graph").arg(family.name));

    const TKV6LoggerDataSet& d = window.DataSet();
    const TGraphView view = GraphViewOf(d);
    ASSERT_GT(view.Width, 200);
    const TGraphLayerStack& layers = window.Graph().GraphImage().Layers();
    const auto inkBox = [&](int layer) {
        QRect box;
        for (int y = 0; y < view.Height; ++y)
            for (int x = 0; x < view.Width; ++x)
                if (qAlpha(layers.Fixed(layer).PixelAt(x, y)) > 0)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect valueLabels = inkBox(GraphLayer::ValueLabels);
    EXPECT_FALSE(inkBox(GraphLayer::Legend).intersects(valueLabels));
    const int axisLine = QFontMetrics(CurrentGraphSettings().AxisFont).boundingRect(QStringLiteral("Mg")).height();
    const int flag = GraphFlagPicture(5).height();
    EXPECT_GT(view.XAtTime(d.LDSDateOfLastSample), view.Width - 60) << "the trip fills the width it opens in";
    for (int channel : {1, 2}) {
        if (d.Channel(channel).Samples.empty())
            continue;
        for (std::int32_t sample = 1; sample <= d.SamplesLogged; ++sample) {
            const double value = d.GetSampleValue(channel, sample);  // Celsius: humidity stands at its number
            const int x = view.XAtTime(d.SampleTime(sample));
            const int y = view.YAtValue(value);
            ASSERT_TRUE(x > valueLabels.right() + 2 && x < view.Width - 2)
                << "channel " << channel << " sample " << sample;
            ASSERT_TRUE(y >= flag && y + 2 < view.Height - 2 * axisLine - 9)
                << "channel " << channel << " sample " << sample << " y " << y;
        }
    }
}

// A read into a window whose Graph tab was shown before and is behind the Summary now: the graph
// it opens on is drawn to the size it is shown at, so the time labels stand inside it.
TEST_F(LoggerMainWindowTest, AReadIntoAWindowWhoseGraphWasShownBeforeDrawsTheGraphAtItsSize)
{
    Attach({Logger(kFamilies[2], 120, true)});
    GlobalSettings().Prompts.RecalibrateLogger = false;
    Command("QueryLogger");
    ASSERT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    TKV6MDIChildDataForm& window = Window();
    window.SetChildActiveTab(ChildTab::Graph);
    QCoreApplication::processEvents();
    window.SetChildActiveTab(ChildTab::Summary);
    QCoreApplication::processEvents();
    Command("ReadLogger");
    ASSERT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    ASSERT_EQ(&Window(), &window) << "the read is shown in the same window";
    window.SetChildActiveTab(ChildTab::Graph);
    QCoreApplication::processEvents();
    Grab(QStringLiteral("read-into-a-window-shown-before"));
    const QWidget& image = window.Graph().GraphImage();
    ASSERT_TRUE(image.isVisible());
    const TGraphView view = GraphViewOf(window.DataSet());
    EXPECT_EQ(QSize(view.Width, view.Height), image.size());
}

// A temperature and humidity Jov3 stopped after 300 one-minute samples with a marker after the
// hundredth: the query, the read and the saved file tell one count, one start and one first sample.
TEST_F(LoggerMainWindowTest, AQueryTheReadAndTheSavedFileAgreeOnTheTrip)
{
    sim::TSimLoggerSetup setup = Logger(kFamilies[1], 300, true);
    setup.trip.markersAfter = {100};
    Attach({setup});
    GlobalSettings().Prompts.RecalibrateLogger = false;
    Command("QueryLogger");
    ASSERT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    const TKV6LoggerDataSet query = Window().DataSet();
    EXPECT_EQ(query.SamplesLogged, 300);

    Command("ReadLogger");
    ASSERT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    TKV6LoggerDataSet& read = Window().DataSet();
    ASSERT_EQ(read.DataSource, KV6DataSetSource::Logger);
    const QString file = Data.filePath(QStringLiteral("trip.kvx"));
    TKV6InterfaceResult result = KV6Result::UnknownError;
    SaveDatasetToKVXFile(read, file, result);
    ASSERT_EQ(result, KV6Result::OK);
    TKV6LoggerDataSet saved;
    QString text;
    LoadLocalDataFile(file, text, result, saved);
    ASSERT_EQ(result, KV6Result::OK) << text.toStdString();

    constexpr double kSeconds = 2.5 / 86400;  // the logger counts in 2-second steps
    for (const TKV6LoggerDataSet* look : {&read, &saved}) {
        EXPECT_EQ(look->SamplesLogged, query.SamplesLogged);
        EXPECT_NEAR(look->LDSDateStarted, query.LDSDateStarted, kSeconds);
        EXPECT_NEAR(look->LDSDateOfFirstSample, query.LDSDateOfFirstSample, kSeconds);
        EXPECT_NEAR(look->LDSDateOfLastSample, query.LDSDateOfLastSample, kSeconds);
    }
    EXPECT_NEAR(query.LDSDateOfFirstSample - query.LDSDateStarted, 1.0 / 1440, kSeconds)
        << "the first sample falls when the one-minute start delay has run out";
}

// A Jov3a started from the menus with its one-minute start delay tells one start at a query in the
// delay, a query while it logs, after the stop and in the read. The logger's clock and the
// program's run on together.
TEST_F(LoggerMainWindowTest, AStartedLoggerShowsOneStartAtEveryLook)
{
    std::atomic<std::int64_t> shiftMs{0};
    sim::TSimLoggerSetup setup;
    setup.model = sim::TSimModel::Jov3a;
    setup.humiditySensor = true;
    Line = std::make_unique<sim::TSimLine>(std::vector{setup}, [&] { return sim::SteadyMs() + shiftMs.load(); });
    ASSERT_TRUE(Line->Start()) << Line->Pump().LastError().toStdString();
    GlobalSettings().SerialPorts.Devices[kCOMNumber] = Line->DevicePath();
    const auto now = [&] { return NowUTC() + double(shiftMs.load()) / 86400'000; };
    TLoggerInterfaceServices clock;
    clock.nowUTC = now;
    clock.lineMs = [&] { return sim::SteadyMs() + shiftMs.load(); };
    GlobalObjects().LoggerInterface->SetServices(clock);
    GlobalSettings().Prompts.RecalibrateLogger = false;

    Answers = {mbYes};
    const TDateTime before = now();
    Command("StartLogger");
    ASSERT_EQ(ShownFirstLines(), QStringList{"Do you wish to start the Kelvanorix logger ?"});
    const TDateTime after = now();
    // The start fell somewhere in the command, however long a busy machine made it take.
    constexpr double kSeconds = 2.5 / 86400;  // the logger counts in 2-second steps
    const auto expectStartWithin = [&](TDateTime told, double offset, const char* look) {
        EXPECT_GE(told, before + offset - kSeconds) << look;
        EXPECT_LE(told, after + offset + kSeconds) << look;
    };
    const auto expectStart = [&](const char* look) {
        expectStartWithin(Window().DataSet().LDSDateStarted, 0, look);
    };

    shiftMs += 30'000;
    Shown.clear();
    Command("QueryLogger");
    ASSERT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    ASSERT_EQ(Window().DataSet().LoggerMode, KV6LoggerMode::StartDelay);
    expectStart("query in the start delay");

    shiftMs += 270'000;  // the delay and four periods have run out
    Command("QueryLogger");
    ASSERT_EQ(Window().DataSet().LoggerMode, KV6LoggerMode::Logging);
    expectStart("query while logging");
    EXPECT_EQ(Window().DataSet().SamplesLogged, 5);

    Answers = {mbYes};
    Command("StopLogger");
    shiftMs += 600'000;
    Command("QueryLogger");
    ASSERT_EQ(Window().DataSet().LoggerMode, KV6LoggerMode::Stopped);
    expectStart("query after the stop");
    const TKV6LoggerDataSet stopped = Window().DataSet();

    Shown.clear();
    Command("ReadLogger");
    ASSERT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    expectStart("read");
    const TKV6LoggerDataSet& read = Window().DataSet();
    EXPECT_EQ(read.SamplesLogged, stopped.SamplesLogged);
    EXPECT_EQ(read.SamplesLogged, 5);
    expectStartWithin(read.LDSDateOfFirstSample, 1.0 / 1440, "first sample");
    EXPECT_NEAR(stopped.LDSDateOfFirstSample, read.LDSDateOfFirstSample, kSeconds);
}

// A protected logger asks for its phrase; a wrong one is refused and the logger keeps logging; no
// phrase reaches the debug or the event log.
TEST_F(LoggerMainWindowTest, APassPhraseProtectedLoggerAsksForItsPhrase)
{
    const QString phrase = QStringLiteral("Cold chain 42");
    for (const Family& family : {kFamilies[2], kFamilies[3], kFamilies[4]}) {
        SCOPED_TRACE(family.name);
        sim::TSimLoggerSetup setup = Logger(family, 60, false);
        setup.passPhrase = phrase;
        Attach({setup});
        QStringList debugLines;
        ODSSetSink([&](const QString& line) { debugLines << line; });
        ODSInit(QString(), false, false, true);
        GlobalProgramState().DebugOptions.Switches = {1, 1, 1, 1};

        QStringList messages;
        std::deque<QString> typed = {QStringLiteral("cold chain 42"), QStringLiteral("<cancel>")};
        SetPasswordDialogShownHook([&](TSubmitPasswordDialog& dialog) {
            QTimer::singleShot(0, &dialog, [&] {
                while (!typed.empty() && dialog.isVisible()) {
                    const QString entry = typed.front();
                    typed.pop_front();
                    if (entry == QLatin1String("<cancel>")) {
                        dialog.CancelBtn()->click();
                        return;
                    }
                    dialog.PassphraseEdit()->setText(entry);
                    dialog.OKBtn()->click();
                    messages << dialog.MessageText();
                }
            });
        });
        Shown.clear();
        Answers = {mbYes};
        Command("StopLogger");
        EXPECT_EQ(messages, QStringList{"Incorrect passphrase"});
        EXPECT_EQ(ShownFirstLines(), QStringList{"Do you wish to stop the Kelvanorix logger ?"})
            << "a cancel adds no message";
        EXPECT_EQ(Line->Mode(0), 2) << "still logging";

        typed = {phrase};
        messages.clear();
        Answers = {mbYes};
        Command("StopLogger");
        EXPECT_EQ(messages, QStringList{QString()});
        EXPECT_EQ(Line->Mode(0), 3);

        ODSInit(QString(), false, false, false);
        ODSSetSink({});
        GlobalProgramState().DebugOptions = {};
        ASSERT_FALSE(debugLines.isEmpty());
        for (const QString& line : debugLines + EventLines())
            ASSERT_FALSE(line.contains(phrase, Qt::CaseInsensitive)) << line.toStdString();
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
    }
}

// A low battery warns before a start, and Cancel leaves the logger as it is; an expired calibration
// stops it; a calibration within its period reminds the user.
TEST_F(LoggerMainWindowTest, BatteryAndCalibrationChecksBeforeStartAndReuse)
{
    GlobalSettings().Summary.ShowBatteryStatus = true;
    GlobalSettings().Summary.WarnWhenBatteryExhausted = true;
    struct Case {
        const char* name;
        int battery;
        sim::TSimRecal recal;
        QString startsWith;
    };
    const std::vector<Case> cases = {
        {"low battery", 3, sim::TSimRecal::OK, "This logger's battery is nearly exhausted."},
        {"expired calibration", 90, sim::TSimRecal::Expired, "This logger's calibration expired "},
        {"calibration due", 90, sim::TSimRecal::OK, "This logger's calibration expires in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::TSimLoggerSetup setup;
        setup.model = sim::TSimModel::Orvo;
        setup.batteryPercent = c.battery;
        setup.recalibration = c.recal;
        Attach({setup});
        Shown.clear();
        ShownUnderProgress.clear();
        Answers = {mbYes, mbCancel};
        Command("StartLogger");
        ASSERT_EQ(Shown.size(), 2) << Shown.join('|').toStdString();
        EXPECT_TRUE(Shown[1].startsWith(c.startsWith)) << Shown[1].toStdString();
        EXPECT_EQ(ShownUnderProgress, QStringList()) << "the warning is not hidden by the progress window";
        EXPECT_EQ(Line->Mode(0), 0) << "not started";
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
    }
}

TEST_F(LoggerMainWindowTest, ASecondCommandDuringAReadIsTurnedAwayAndAbortLeavesNoTrip)
{
    Attach({Logger(kFamilies[2], 2000, true)});
    // Every progress report of the read reaches the window: the clock moves on a second each look.
    TLoggerOperationServices services = LoggerOperationServices();
    services.monotonicMs = [now = std::int64_t(0)]() mutable { return now += 1000; };
    SetLoggerOperationServices(services);
    // Once the samples come in: the stop command, then the progress window's abort button.
    TfrmNonModalProgress* progress = Presenter.ProgressForm();
    bool stopTried = false;
    QString panel;
    const QMetaObject::Connection watch =
        QObject::connect(progress->ProgressBar1(), &QProgressBar::valueChanged, [&](int position) {
            if (stopTried || position == 0 || !progress->Text().startsWith(QStringLiteral("Reading R")))
                return;
            stopTried = true;
            Command("StopLogger");
            panel = InformationPanel();
            ASSERT_TRUE(progress->AbortSpeedButton()->isVisible());
            progress->AbortSpeedButton()->click();
        });
    Command("ReadLogger");
    QObject::disconnect(watch);
    ASSERT_TRUE(stopTried);
    EXPECT_EQ(panel, "Logger operation is already underway (read logger)");
    EXPECT_EQ(Line->Mode(0), 3);
    ASSERT_EQ(Shown.size(), 1) << Shown.join('|').toStdString();
    EXPECT_EQ(Shown[0], "Error reading logger (Aborted)");
    EXPECT_NE(Window().DataSet().DataSource, KV6DataSetSource::Logger);
    Grab(QStringLiteral("aborted-read"));
}

// Lost, flipped and late bytes: a read gives the recorded trip or the read error, never other
// samples as a good read. Seeds 21 and 97 fail a Jov's sample block on every attempt, the logger
// answering its serial number after it.
TEST_F(LoggerMainWindowTest, LineFaultsGiveTheTripOrTheReadError)
{
    for (const Family& family : kFamilies) {
        for (std::uint32_t seed : {21u, 22u, 97u}) {
            SCOPED_TRACE(testing::Message() << family.name << " seed " << seed);
            Attach({Logger(family, 150, true)});
            Line->SetFaults({.drop = 0.002, .flip = 0.002, .stall = 0.001, .seed = seed});
            Shown.clear();
            Command("ReadLogger");
            TKV6MDIChildDataForm& window = Window();
            if (window.DataSet().DataSource == KV6DataSetSource::Logger) {
                EXPECT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
                ExpectSamples(window.DataSet().Channel(1).Samples, Line->Recorded(0).temperatures, family.tolerance);
                ExpectSamples(window.DataSet().Channel(2).Samples, Line->Recorded(0).humidities, family.tolerance);
            } else {
                ASSERT_FALSE(Shown.isEmpty());
                EXPECT_TRUE(Shown.back().startsWith("Error ")) << Shown.back().toStdString();
            }
            EXPECT_FALSE(LoggerOperationBusy());
            window.DiscardChild();
        }
    }
}

TEST_F(LoggerMainWindowTest, APortThatIsNotThereIsToldAtOnce)
{
    GlobalSettings().SerialPorts.Devices[kCOMNumber] = Data.filePath(QStringLiteral("ttyUSB7"));
    Command("QueryLogger");
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_TRUE(Shown[0].startsWith(QStringLiteral("Unable to open COM%1").arg(kCOMNumber))) << Shown[0].toStdString();
    EXPECT_TRUE(Shown[0].contains("ttyUSB7 does not exist"));
    EXPECT_FALSE(LoggerOperationBusy());
}

// After a logger operation failed, "%Error%" and "%ExtError%" in a file-name format and in an
// e-mail's subject and body carry that failure, as the main window set them up at start. The
// logger stops answering once its samples are being read.
TEST_F(LoggerMainWindowTest, FileNamesAndEmailTextsCarryTheLastLoggerError)
{
    Attach({Logger(kFamilies[2], 2000, true)});
    // Every progress report of the read reaches the window: the clock moves on a second each look.
    TLoggerOperationServices services = LoggerOperationServices();
    services.monotonicMs = [now = std::int64_t(0)]() mutable { return now += 1000; };
    SetLoggerOperationServices(services);
    const TKV6LoggerDataSet noData;
    EXPECT_EQ(ReplaceEmailSubjectMetaStrings(&noData, QStringLiteral("[%Error%]"), {}, {}, {}), "[]");
    TfrmNonModalProgress* progress = Presenter.ProgressForm();
    const QMetaObject::Connection cut =
        QObject::connect(progress->ProgressBar1(), &QProgressBar::valueChanged, [&](int position) {
            if (position > 0 && progress->Text().startsWith(QStringLiteral("Reading R")))
                Line->SetFaults({.drop = 1.0});
        });
    Command("ReadLogger");
    QObject::disconnect(cut);
    ASSERT_EQ(Shown.size(), 1) << Shown.join('|').toStdString();
    const TKV6LoggerInterface& facade = *LoggerOperationsInterface();
    const QString code = facade.GetLastErrorCodeText();
    const QString text = facade.GetLastErrorText();
    ASSERT_FALSE(code.isEmpty());
    EXPECT_TRUE(Shown[0].startsWith(QStringLiteral("Error reading logger (%1)").arg(code))) << Shown[0].toStdString();

    GlobalSettings().Files.DefaultKVFilename = QStringLiteral("\"Failed %Error%\"");
    EXPECT_EQ(FormattedKVXFileName(noData), QStringLiteral("Failed %1.kvx").arg(code));
    EXPECT_EQ(ReplaceEmailSubjectMetaStrings(&noData, QStringLiteral("Logger: %Error%"), {}, {}, {}),
              QStringLiteral("Logger: ") + code);
    const QString body = ReplaceEmailBodyMetaStrings(&noData, QStringLiteral("%Error%\r\n[%ExtError%]"), {}, {}, {});
    EXPECT_EQ(body.split(QRegularExpression(QStringLiteral("\r?\n"))).mid(0, 2),
              QStringList({code, u'[' + text + u']'}));
}

QStringList Numbers(const QString& text, const QString& pattern)
{
    QStringList numbers;
    for (auto it = QRegularExpression(pattern).globalMatch(text); it.hasNext();)
        numbers << it.next().captured(0);
    return numbers;
}

// Read from a Jov3a logger, every temperature and humidity of the trip prints alike on the Values
// tab, in the text export and in the printed values, sample by sample; the humidities are steps of
// 1/32, so many lie exactly on a half of the last decimal. The export keeps its one decimal for
// humidity.
TEST_F(LoggerMainWindowTest, EveryReadValuePrintsAlikeOnScreenInTheExportAndInThePDF)
{
    sim::TSimLoggerSetup setup = Logger(kFamilies[2], 400, true);
    setup.trip.periodSeconds = 300;
    Attach({setup});
    GlobalSettings().Prompts.RecalibrateLogger = false;
    Command("ReadLogger");
    ASSERT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    TKV6MDIChildDataForm& window = Window();
    const TKV6LoggerDataSet& d = window.DataSet();
    ASSERT_EQ(d.SamplesLogged, 400);
    QStringList twoDecimals, exported;
    int halves = 0;
    for (std::int32_t i = 1; i <= d.SamplesLogged; ++i) {
        const double t = d.GetSampleValue(1, i), h = d.GetSampleValue(2, i);
        twoDecimals << test::ExactlyRoundedText(t, 2) << test::ExactlyRoundedText(h, 2);
        exported << test::ExactlyRoundedText(t, 2) << test::ExactlyRoundedText(h, 1);
        halves += test::ExactlyRoundedText(h * 1000, 0).endsWith(u'5') ? 1 : 0;
    }
    ASSERT_GT(halves, 20) << "humidities on an exact half";
    // The screen and the printout write the locale's decimal mark, the export a point.
    const QString mark = QRegularExpression::escape(QLocale().decimalPoint());
    QStringList shown = twoDecimals;
    shown.replaceInStrings(QStringLiteral("."), QLocale().decimalPoint());

    window.SetChildActiveTab(ChildTab::Values);
    Grab(QStringLiteral("Jov3a-values"));
    const test::TPageRecord screen = test::PaintPage(*window.ValuesPage(), {1000, 3000});
    EXPECT_EQ(screen.Strings().filter(QRegularExpression(QStringLiteral("^-?\\d+%1\\d\\d$").arg(mark))),
              shown);

    GlobalSettings().Prompts.ExportFilename = false;
    GlobalSettings().Preferences.ExportFilesFolder = Data.path() + u'/';
    Form().Actions().UpdateCommandStates();
    Command("Export");
    const QStringList files = QDir(Data.path()).entryList({QStringLiteral("*.PRN")}, QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(u'|').toStdString();
    const QString text = QString::fromUtf8(test::ReadFileBytes(Data.filePath(files.front())));
    EXPECT_EQ(Numbers(text, QStringLiteral("-?\\d+\\.\\d+")), exported);

    PrintingSettings& printing = GlobalSettings().Printing;
    printing.Summary = printing.Statistics = printing.Graph = printing.Comments = false;
    printing.Values = true;
    const QString pdf = Data.filePath(QStringLiteral("read.pdf"));
    ASSERT_TRUE(DataWindowHost().RenderPDFReport(window, pdf));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_EQ(Numbers(printed, QStringLiteral("-?\\d+%1\\d\\d\\b").arg(mark)), shown);
}

// An Orvo and a Pavo started and then queried from the menus record and show the computer's own
// zone: the Orvo keeps the zone's row of the table (by its name, or by its offsets and daylight
// rule; "Unknown" where no row has them), and the Summary names the zone each trip was recorded in.
TEST_F(LoggerMainWindowTest, AStartAndTheNextQueryTellTheComputersZone)
{
    struct Case {
        const char* zone;
        const char* row;
        const char* formerId = nullptr;
    } const cases[] = {
        {"Europe/London", "GMT"},           {"Europe/Berlin", "W. Europe"},
        {"Europe/Lisbon", "GMT"},           {"America/New_York", "Eastern"},
        {"America/Sao_Paulo", "E. South America"}, {"America/St_Johns", "Newfoundland"},
        {"Asia/Kolkata", "India", "Asia/Calcutta"}, {"Asia/Kathmandu", "Nepal", "Asia/Katmandu"},
        {"Australia/Sydney", "AUS Eastern"}, {"Australia/Lord_Howe", "Unknown"},
        {"Pacific/Auckland", "New Zealand"}, {"UTC", "Greenwich"},
    };
    GlobalSettings().Prompts.RecalibrateLogger = false;
    // The simulated loggers' clock runs ahead by this; static, so it outlives a failed test's line.
    static std::atomic<std::int64_t> shiftMs{0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const ScopedTimeZone zone(c.zone);
        // The zone's offset and its Windows name (the daylight one while daylight saving is in
        // force), as Qt's zone database gives them.
        const QTimeZone qtZone(c.zone);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const int offset = qtZone.offsetFromUtc(now) / 60;
        QString name = QString::fromLatin1(QTimeZone::ianaIdToWindowsId(c.zone));
        if (name.isEmpty() && c.formerId)  // Qt's table knows the zone by its earlier name
            name = QString::fromLatin1(QTimeZone::ianaIdToWindowsId(c.formerId));
        if (name.isEmpty())
            name = QString::fromLatin1(c.zone);
        const QString offsetText = QStringLiteral("%1%2%3")
                                       .arg(QChar(offset < 0 ? u'-' : u'+'))
                                       .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                                       .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
        // An Orvo's start zone is named by the abbreviation the zone of its row (the Windows zone
        // "<row> Standard Time") gives the offset, where the zone database has one in letters.
        const QTimeZone rowZone(QTimeZone::windowsIdToDefaultIanaId(QByteArray(c.row) + " Standard Time"));
        const QString rowAbbreviation = rowZone.isValid() ? rowZone.abbreviation(now) : QString();
        if (qtZone.isDaylightTime(now))
            name.replace(QStringLiteral("Standard"), QStringLiteral("Daylight"));
        // A zone without a row ("Unknown") is named by the zone the trip was read in, here.
        const bool noRow = QLatin1String(c.row) == QLatin1String("Unknown");
        const QString startName = !rowAbbreviation.isEmpty() && rowAbbreviation.front().isLetter() &&
                                          rowZone.offsetFromUtc(now) == offset * 60
                                      ? rowAbbreviation
                                  : noRow ? name
                                          : QString::fromLatin1(c.row);
        const QString recorded = QStringLiteral("%1 (%2)").arg(name, offsetText);
        for (const sim::TSimModel model : {sim::TSimModel::Orvo, sim::TSimModel::Pavo}) {
            sim::TSimLoggerSetup setup;
            setup.model = model;
            shiftMs = 0;
            if (Line)
                Line->Stop();
            Line = std::make_unique<sim::TSimLine>(std::vector{setup}, [&] { return sim::SteadyMs() + shiftMs.load(); });
            ASSERT_TRUE(Line->Start()) << Line->Pump().LastError().toStdString();
            GlobalSettings().SerialPorts.Devices[kCOMNumber] = Line->DevicePath();
            Answers = {mbYes};
            Command("StartLogger");
            shiftMs += 90'000;  // past the start delay: the Summary tells the start
            Shown.clear();
            Command("QueryLogger");
            ASSERT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
            TKV6MDIChildDataForm& window = Window();
            const TKV6LoggerDataSet& d = window.DataSet();
            ASSERT_EQ(d.LoggerMode, KV6LoggerMode::Logging);
            EXPECT_NEAR(d.TimeZoneOffsetSamplesRead * 1440, offset, 1e-6);
            const QString summary = test::PaintPage(*window.SummaryPage(), {1000, 1600}).Strings().join(u'|');
            // An Orvo keeps the zone it was started in: the trip was recorded there.
            const QString recordedIn = model != sim::TSimModel::Orvo ? QStringLiteral("Not kept by this logger - read in ") + recorded
                                                                     : QStringLiteral("%1 (%2)").arg(startName, offsetText);
            EXPECT_TRUE(summary.contains(QStringLiteral("Recorded in timezone:|") + recordedIn))
                << summary.toStdString() << " / " << recordedIn.toStdString();
            if (model == sim::TSimModel::Orvo) {
                EXPECT_EQ(TimezoneName(d.TimeZoneIDStarted), QString::fromLatin1(c.row));
                EXPECT_NEAR(d.TimeZoneOffsetStarted * 1440, offset, 1e-6);
                const QString started = offsetText + QStringLiteral(" (probably ") + startName + u')';
                EXPECT_TRUE(summary.contains(QStringLiteral("Started in timezone:|") + started)) << summary.toStdString();
            }
            window.DiscardChild();
            Line->Stop();
            Line.reset();
        }
    }
}

}  // namespace
}  // namespace kvw::test
