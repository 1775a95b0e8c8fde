// Everyday flows through the real main window with simulated loggers: a trip read and not saved
// survives an operation that fails or is cancelled, a re-use right after a read and a save asks
// nothing more, a start on a faulty line is never told as failed when the logger started, and a
// command typed while an operation runs is answered.

#include "loggerops/mainwindow/LoggerJourneyFixture.h"

#include "shell/KVWMainStatusBar.h"

#include "foundation/KV6DelayRoutines.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggerops/KV6PasswordDialog.h"

#include "support/FileDialogAnswer.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace kvw::test {
namespace {

constexpr int kCOMNumber = 64;
constexpr int kReady = 0;
constexpr int kStopped = 3;

class EverydayFlowsTest : public LoggerJourney {
protected:
    EverydayFlowsTest() : LoggerJourney(kCOMNumber) {}

    static sim::TSimLoggerSetup Logger(sim::TSimModel model, int samples, bool stopped)
    {
        sim::TSimLoggerSetup setup;
        setup.model = model;
        setup.humiditySensor = model != sim::TSimModel::Pavo && model != sim::TSimModel::Jov1;
        if (samples > 0) {
            setup.trip = sim::SimWaveTrip(samples, setup.humiditySensor, setup.serialNumber);
            setup.trip.stopped = stopped;
        }
        return setup;
    }
};

// A read trip, left unsaved, stays in its window when the next operation on the window fails or
// is cancelled: only another read, or an operation that changed the logger, replaces it.
TEST_F(EverydayFlowsTest, AFailedOrCancelledOperationLeavesTheUnsavedTripInItsWindow)
{
    const QString phrase = QStringLiteral("Cold chain 42");
    struct Case {
        const char* name;
        sim::TSimModel model;
        bool protectedByPhrase;
        std::function<void()> act;
        const char* firstMessage;
    };
    const std::vector<Case> cases = {
        {"read with the reader gone", sim::TSimModel::Jov3, false,
         [this] {
             Line->Stop();
             Answers = {mbNo};  // save first: no
             Command("ReadLogger");
         },
         "Data read from logger has not yet been saved.  Save first ?"},
        {"re-use, read-first question cancelled", sim::TSimModel::Jov3a, true,
         [this] {
             Answers = {mbNo, mbYes, mbCancel};  // save first: no; re-use: yes; read it first: cancel
             Command("ReuseLogger");
         },
         "Data read from logger has not yet been saved.  Save first ?"},
        {"re-use, pass phrase cancelled", sim::TSimModel::Jov3a, true,
         [this] {
             SetPasswordDialogShownHook([](TSubmitPasswordDialog& dialog) {
                 QTimer::singleShot(0, &dialog, [&dialog] { dialog.CancelBtn()->click(); });
             });
             Answers = {mbNo, mbYes, mbNo};  // save first: no; re-use: yes; read it first: no
             Command("ReuseLogger");
         },
         "Data read from logger has not yet been saved.  Save first ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::TSimLoggerSetup setup = Logger(c.model, 300, true);
        if (c.protectedByPhrase)
            setup.passPhrase = phrase;
        Attach(setup);
        Shown.clear();
        Command("ReadLogger");
        ASSERT_TRUE(Shown.isEmpty()) << ShownText();
        const TKV6LoggerDataSet read = Window().DataSet();
        ASSERT_EQ(read.DataSource, KV6DataSetSource::Logger);
        ASSERT_EQ(read.SamplesLogged, 300);
        Window().SetChildActiveTab(1);
        const QString caption = Window().windowTitle();

        c.act();
        ASSERT_FALSE(Shown.isEmpty());
        // The question names the logger whose read it is about.
        EXPECT_EQ(Shown.front(), QStringLiteral("%1\n\nLogger %2 (%3)")
                                     .arg(QString::fromUtf8(c.firstMessage), read.FormattedSerialNumber,
                                          read.LoggerDescription))
            << ShownText();
        EXPECT_FALSE(LoggerOperationBusy());
        TKV6MDIChildDataForm& window = Window();
        EXPECT_EQ(window.DataSet().DataSource, KV6DataSetSource::Logger);
        EXPECT_EQ(window.DataSet().SamplesLogged, 300);
        EXPECT_EQ(window.DataSet().Channel(1).Samples, read.Channel(1).Samples);
        EXPECT_EQ(window.DataSet().Channel(2).Samples, read.Channel(2).Samples);
        EXPECT_EQ(window.DataSet().SerialNumber, read.SerialNumber);
        EXPECT_FALSE(window.DataSaved()) << "still asks to be saved";
        EXPECT_EQ(window.windowTitle(), caption);
        EXPECT_EQ(window.GetChildActiveTab(), 1);
        if (c.protectedByPhrase) {
            EXPECT_EQ(Line->Mode(0), kStopped) << "nothing re-used";
        }
        SetPasswordDialogShownHook({});
        window.DiscardChild();
    }
}

// Read, save with Ctrl+S and re-use at once: the program knows the trip was just saved and asks
// only whether to re-use (an Orvo's serial number lies above the signed range of the file field).
TEST_F(EverydayFlowsTest, AReuseRightAfterReadingAndSavingAsksNoMoreQuestions)
{
    for (const sim::TSimModel model : {sim::TSimModel::Orvo, sim::TSimModel::Jov3a, sim::TSimModel::Pavo}) {
        SCOPED_TRACE(sim::SimModelName(model).toStdString());
        // In real time: a save takes its moment from the computer's clock, and a line's virtual
        // clock may run further ahead of it than the minute the re-use allows.
        AttachInRealTime(Logger(model, 60, true));
        Shown.clear();
        Command("ReadLogger");
        ASSERT_TRUE(Shown.isEmpty()) << ShownText();
        ASSERT_EQ(Window().DataSet().DataSource, KV6DataSetSource::Logger);
        Form().Actions().UpdateCommandStates();

        const QString file = Data.filePath(QStringLiteral("%1.kvx").arg(sim::SimModelName(model)));
        QTimer::singleShot(0, [file] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            test::ChooseInFileDialog(*dialog, file);
        });
        Command("SaveFile");
        ASSERT_TRUE(QFileInfo::exists(file)) << ShownText();

        Answers = {mbYes, mbNo};  // re-use: yes; a read-first question would be answered No
        Command("ReuseLogger");
        EXPECT_EQ(ShownFirstLines(), QStringList{"Do you wish to re-use the Kelvanorix logger ?"});
        EXPECT_EQ(Line->Mode(0), kReady);
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
    }
}

// Flipped bits on the line: a logger that started is never reported as failing to start, and a
// start that could not be read back says the logger may have started.
TEST_F(EverydayFlowsTest, AStartOnAFaultyLineIsNeverToldAsFailedWhenTheLoggerStarted)
{
    GlobalSettings().Prompts.Starting = false;
    int started = 0;
    for (const sim::TSimModel model : {sim::TSimModel::Jov3a, sim::TSimModel::Orvo}) {
        for (std::uint32_t seed = 1; seed <= 10; ++seed) {
            SCOPED_TRACE(testing::Message() << sim::SimModelName(model).toStdString() << " seed " << seed);
            Attach(Logger(model, 0, false));
            Line->SetFaults({.flip = 0.01, .seed = seed});
            Shown.clear();
            const qsizetype linesBefore = EventLines().size();
            Command("StartLogger");
            Line->SetFaults({});
            const int mode = Line->Mode(0);
            const bool loggerStarted = mode == 1 || mode == 2;
            const bool toldStarted = EventLines().mid(linesBefore).filter(QStringLiteral("Logger started: ")).size() == 1;
            const TKV6InterfaceResult result = LoggerOperationsInterface()->LastResultCode();
            for (const QString& text : Shown)
                EXPECT_FALSE(loggerStarted && text.startsWith(QStringLiteral("Error starting logger"))) << ShownText();
            if (toldStarted) {
                EXPECT_TRUE(loggerStarted) << ShownText();
                // A start whose information then could not be read back is told so, and is no
                // success for the caller.
                const bool readBack = Shown.filter(QStringLiteral("could not be read back")).isEmpty();
                EXPECT_EQ(result == KV6Result::OK, readBack) << ShownText();
            } else if (loggerStarted) {
                EXPECT_EQ(Shown.filter(QStringLiteral(" may have been started")).size(), 1) << ShownText();
            } else {
                EXPECT_NE(result, KV6Result::OK);
                EXPECT_FALSE(Shown.isEmpty());
            }
            started += loggerStarted ? 1 : 0;
            EXPECT_FALSE(LoggerOperationBusy());
            for (TKV6MDIChildDataForm* window : KV6DataWindows())
                window->DiscardChild();
        }
    }
    EXPECT_GT(started, 0);

    // Every answer lost once the logger took the start: it is logging, and the user is told so.
    Attach(Logger(sim::TSimModel::Jov3a, 0, false));
    GlobalObjects().LoggerInterface->SetSettleDelay([this](std::uint32_t milliseconds) {
        Line->SetFaults({.drop = 1.0});
        JourneyClock->SleepMs(milliseconds);
    });
    Shown.clear();
    const qsizetype linesBefore = EventLines().size();
    Command("StartLogger");
    Line->SetFaults({});
    EXPECT_EQ(Line->Mode(0), 1);
    EXPECT_TRUE(EventLines().mid(linesBefore).filter(QStringLiteral("Logger started: ")).isEmpty());
    ASSERT_EQ(Shown.size(), 1) << ShownText();
    // The window still shows the logger it identified, by which the message names it.
    const QString logger = Window().DataSet().FormattedSerialNumber;
    EXPECT_FALSE(logger.isEmpty());
    EXPECT_TRUE(Shown[0].startsWith(QStringLiteral("Logger %1 may have been started").arg(logger))) << ShownText();
    EXPECT_TRUE(Shown[0].contains(QStringLiteral("Query logger %1").arg(logger))) << ShownText();
    EXPECT_EQ(LoggerOperationsInterface()->LastResultText(), Shown[0]);
}

// Alt+R typed while a query takes its readings reaches the main window, which says that a logger
// operation is under way; the query goes on undisturbed.
TEST_F(EverydayFlowsTest, ACommandTypedDuringAQuerySaysTheProgramIsBusy)
{
    Attach(Logger(sim::TSimModel::Jov3, 60, false));
    GlobalSettings().Preferences.ReadTemperatureOnLoggerQuery = true;
    TLoggerOperationServices services = LoggerOperationServices();
    bool typed = false;
    QWidget* typedInto = nullptr;
    services.wait = [&, wait = services.wait](std::uint32_t milliseconds) {
        if (!typed && Presenter.ProgressForm()->isVisible()) {
            typed = true;
            QCoreApplication::processEvents();
            // Where the user's keys go: the window that is active.
            typedInto = QApplication::activeWindow();
            QTest::keyClick(typedInto ? typedInto : QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        }
        wait(milliseconds);
    };
    SetLoggerOperationServices(services);
    Command("QueryLogger");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typedInto, &Form()) << (typedInto ? typedInto->metaObject()->className() : "no active window");
    EXPECT_TRUE(Shown.isEmpty()) << ShownText();
    EXPECT_EQ(Form().StatusPanels().PanelText(TKVMainStatusBar::kInformationPanel).trimmed(),
              "Logger operation is already underway (query logger)");
    EXPECT_EQ(Window().DataSet().DataSource, KV6DataSetSource::Kernel) << "the query's result, no read";
    EXPECT_TRUE(Window().AdHocValueValid(1));
}

}  // namespace
}  // namespace kvw::test
