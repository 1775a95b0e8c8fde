// The automatic mode finds a logger of every family, and acts only on the logger it identified:
// a logger put in the reader in its place between two steps, or during the read, is left as it is
// and is the next logger of the run.

#include "AutoModeFixture.h"
#include "foundation/ScriptedPresenter.h"
#include "loggercomms/facade/KV6LoggerIdentityCheck.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggerops/KV6LoggerPasswordCheckingRoutines.h"
#include "loggerops/KV6PasswordDialog.h"
#include "support/TestSupport.h"

#include <QProgressBar>
#include <QTextBlock>

#include <cmath>
#include <utility>

namespace kvw::test {
namespace {

class AutoModeIdentity : public AutoModeJourney {
protected:
    void SetUp() override
    {
        UseTestFolders();
        stopWhenScriptDone = true;
        AutoModeSettings& a = GlobalSettings().AutoMode;
        a.ReadLogger = a.SaveKVFile = a.ReuseLogger = a.StartLogger = true;
    }

    static sim::TSimLoggerSetup Stopped(sim::TSimModel model, std::uint32_t serial, bool humidity, int samples = 60)
    {
        sim::TSimLoggerSetup setup;
        setup.model = model;
        setup.serialNumber = serial;
        setup.humiditySensor = humidity;
        setup.trip = sim::SimWaveTrip(samples, humidity, setup.serialNumber);
        setup.trip.stopped = true;
        return setup;
    }

    QString TripFile(int unit) const
    {
        return KVXFolder() + QStringLiteral("/S_%1.kvx").arg(line->Setup(unit).serialNumber);
    }

    QStringList EventLines() const
    {
        QStringList lines;
        for (std::int64_t i = 1; i <= eventLog->GetTotalLines(); ++i)
            lines << eventLog->GetLine(i);
        return lines;
    }
};

// Jov1 and Jov3 loggers answer at another rate than the other families: each is found, read,
// saved, re-used and started in turn with the others.
TEST_F(AutoModeIdentity, ALoggerOfEveryFamilyIsFoundAndRunThrough)
{
    StartLine({Stopped(sim::TSimModel::Jov3, 3100401, true), Stopped(sim::TSimModel::Jov1, 3100402, false),
               Stopped(sim::TSimModel::Jov3a, 3100403, false), Stopped(sim::TSimModel::Jov3, 3100404, false),
               Stopped(sim::TSimModel::Orvo, 3100405, true), Stopped(sim::TSimModel::Pavo, 3100406, false)});
    script = {0, 1, 2, 3, 4, 5};
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);

    const QString memo = MemoText();
    EXPECT_EQ(memo.count(QStringLiteral("Identified Jov1-Jov3 logger ")), 3) << memo.toStdString();
    EXPECT_EQ(memo.count(QStringLiteral("Completed.  REMOVE LOGGER.")), 6) << memo.toStdString();
    EXPECT_FALSE(memo.contains(QStringLiteral("Timed out"))) << memo.toStdString();
    for (int unit = 0; unit < line->Count(); ++unit) {
        SCOPED_TRACE(unit);
        ExpectTripFile(TripFile(unit), unit);
        EXPECT_EQ(line->Mode(unit), 1) << "counting down its start delay";
    }
}

class AutoModeSwap : public AutoModeIdentity, public testing::WithParamInterface<sim::TSimModel> {};

// The operator swaps the logger after its trip was saved, before the re-use: the second logger
// keeps its trip, the first is not re-used, and the run goes on with the second.
TEST_P(AutoModeSwap, ALoggerSwappedBeforeTheReuseIsLeftAsItIsAndRunNext)
{
    StartLine({Stopped(GetParam(), 3100501, false), Stopped(GetParam(), 3100502, false)});
    script = {0};
    bool swapped = false;
    const QMetaObject::Connection watch = QObject::connect(&Mode().Memo(), &QPlainTextEdit::textChanged, [&] {
        if (!swapped && MemoText().endsWith(QStringLiteral("Reusing logger."))) {
            swapped = true;
            line->Present(1);
        }
    });
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    QObject::disconnect(watch);
    ASSERT_TRUE(swapped) << MemoText().toStdString();

    const QString memo = MemoText();
    EXPECT_TRUE(memo.contains(QStringLiteral("The logger in the reader is not the one read"))) << memo.toStdString();
    EXPECT_FALSE(memo.contains(QStringLiteral("cancelled"))) << memo.toStdString();
    EXPECT_EQ(memo.count(QStringLiteral("Completed.  REMOVE LOGGER.")), 1) << memo.toStdString();
    EXPECT_EQ(line->Mode(0), 3) << "the first keeps its trip";
    EXPECT_EQ(line->Mode(1), 1) << "the second was run through as the next logger";
    ExpectTripFile(TripFile(0), 0);
    ExpectTripFile(TripFile(1), 1);
    EXPECT_FALSE(EventLines().filter(QStringLiteral("is not the one read")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Families, AutoModeSwap, testing::Values(sim::TSimModel::Jov3a, sim::TSimModel::Orvo),
                         [](const testing::TestParamInfo<sim::TSimModel>& info) {
                             return sim::SimModelName(info.param).toStdString();
                         });

// A step boundary of a logger's turn: the operator swaps loggers once the log shows `line`.
struct TSwapStep {
    const char* name;
    const char* line;
    bool reused;      // the first logger took the re-use before the swap
    bool programmed;  // and the parameters
    const char* left;  // what the log then says of it, after its serial number
};

const TSwapStep kSwapSteps[] = {
    {"AfterTheRead", "Saving KVX file", false, false, nullptr},
    {"AfterTheSave", "Reusing logger.", false, false, nullptr},
    {"AfterTheReuse", "Loading default parameters.", true, false,
     " was re-used but NOT programmed or started: program and start it before use"},
    {"AfterTheParameterWrite", "Parameters written", true, true,
     " was re-used and programmed but NOT started: start it before use"},
    {"DuringTheStart", "Starting logger.", true, true,
     " was re-used and programmed but NOT started: start it before use"},
};

class AutoModeSwapAtEveryStep : public AutoModeIdentity,
                                public testing::WithParamInterface<std::tuple<sim::TSimModel, TSwapStep>> {
protected:
    static constexpr TDateTime kPeriodWritten = 150.0 / 86400.0;

    // Logger `unit` as a query from outside the mode reads it.
    TKV6LoggerInterface& Query(int unit)
    {
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        QueryUnit(reader, unit);
        EXPECT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        return reader;
    }
    TKV6LoggerInterface reader;
};

// Whatever step the second logger comes at, no change meant for the first reaches it: the first
// keeps what it was given before the swap and the log says what it still needs; the second is run
// through as the next logger. Both are read afterwards by a query.
TEST_P(AutoModeSwapAtEveryStep, NoChangeReachesTheOtherLoggerAndTheFirstIsToldAsLeft)
{
    const auto [model, step] = GetParam();
    const std::uint32_t first = 3100701;
    StartLine({Stopped(model, first, false), Stopped(model, first + 1, false)});
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a.LoadParameters = a.LoadDefaults = true;
    ASSERT_TRUE(InitialiseDefaultsNPS());
    DefaultsNamedParameterSet().SamplePeriod = kPeriodWritten;
    script = {0};
    bool swapped = false;
    const QMetaObject::Connection watch = QObject::connect(&Mode().Memo(), &QPlainTextEdit::textChanged, [&] {
        const QString last = Mode().Memo().document()->lastBlock().text();
        if (!swapped && line->Presented() == 0 && last.contains(QString::fromLatin1(step.line))) {
            swapped = true;
            line->Present(1);
        }
    });
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    QObject::disconnect(watch);
    ASSERT_TRUE(swapped) << MemoText().toStdString();

    const QString memo = MemoText();
    // Before a change, or read back after one: the logger in the reader is named as left as it is.
    EXPECT_TRUE(memo.contains(NotTheLoggerReadText()) ||
                memo.contains(QStringLiteral("then another logger answered in its place and was left as it is")))
        << memo.toStdString();
    EXPECT_FALSE(memo.contains(QStringLiteral("cancelled"))) << memo.toStdString();
    EXPECT_EQ(memo.count(QStringLiteral("Completed.  REMOVE LOGGER.")), 1) << memo.toStdString();
    if (step.left) {
        const QString left = QStringLiteral("Logger ?%1").arg(first, 7, 10, QLatin1Char('0')) + QString::fromLatin1(step.left);
        EXPECT_TRUE(memo.contains(left)) << memo.toStdString();
        EXPECT_FALSE(EventLines().filter(left).isEmpty());
    } else {
        EXPECT_FALSE(memo.contains(QStringLiteral("but NOT"))) << memo.toStdString();
    }
    ExpectTripFile(TripFile(0), 0);
    ExpectTripFile(TripFile(1), 1);

    const TKV6LoggerInterface& firstNow = Query(0);
    EXPECT_EQ(firstNow.GetLoggerMode(), step.reused ? KV6LoggerMode::Ready : KV6LoggerMode::Stopped);
    EXPECT_EQ(std::abs(firstNow.GetSamplePeriod() - kPeriodWritten) < 1e-6, step.programmed);
    const TKV6LoggerInterface& secondNow = Query(1);
    EXPECT_TRUE(secondNow.GetLoggerMode() == KV6LoggerMode::StartDelay ||
                secondNow.GetLoggerMode() == KV6LoggerMode::Logging)
        << int(secondNow.GetLoggerMode());
    EXPECT_NEAR(secondNow.GetSamplePeriod(), kPeriodWritten, 1e-6);
    reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
    // The event log holds what a run without a display shows nowhere else.
    const QString second = LoggerSerialNumberText(first + 1);
    EXPECT_EQ(EventLines().filter(QStringLiteral("[AUTO MODE] Logger reused: ") + second).size(), 1);
    EXPECT_EQ(EventLines().filter(QStringLiteral("[AUTO MODE] Logger started: ") + second).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, AutoModeSwapAtEveryStep,
    testing::Combine(testing::Values(sim::TSimModel::Jov3a, sim::TSimModel::Orvo), testing::ValuesIn(kSwapSteps)),
    [](const testing::TestParamInfo<std::tuple<sim::TSimModel, TSwapStep>>& info) {
        return sim::SimModelName(std::get<0>(info.param)).toStdString() + std::get<1>(info.param).name;
    });

// Answers as the fixture's presenter does, the operator first acting while the question is shown.
class TOperatorAtTheQuestion : public TScriptedPresenter {
public:
    std::function<void()> whileShown;
    TMessageAnswer ShowMessage(const TMessageRequest& request) override
    {
        if (whileShown)
            std::exchange(whileShown, {})();
        return TScriptedPresenter::ShowMessage(request);
    }
};

// The operator puts a logger of another family in while the question about the channel the set
// stops is on screen, then answers Yes: nothing is asked of the logger now in the reader (which has
// no pass phrase to give) before it is found to be another; the first keeps its trip, the second
// is run as the next logger.
TEST_F(AutoModeIdentity, ALoggerPutInWhileAQuestionIsShownIsAskedNothing)
{
    StartLine({Stopped(sim::TSimModel::Orvo, 3100801, true), Stopped(sim::TSimModel::Jov3a, 3100802, false)});
    GlobalSettings().AutoMode.LoadParameters = GlobalSettings().AutoMode.LoadDefaults = true;
    ASSERT_TRUE(InitialiseDefaultsNPS());
    TOperatorAtTheQuestion presenter;
    presenter.Answers = {{mrYes}};
    presenter.whileShown = [this] { line->Present(1); };
    int passPhraseDialogs = 0;
    SetPasswordDialogShownHook([&](TSubmitPasswordDialog& dialog) {
        ++passPhraseDialogs;
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.CancelBtn()->click(); });
    });
    script = {0};
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    SetPasswordDialogShownHook({});

    const QString memo = MemoText();
    ASSERT_EQ(presenter.Requests.size(), 1u) << memo.toStdString();
    EXPECT_TRUE(presenter.Requests[0].Text.contains(QStringLiteral("Humidity"))) << presenter.Requests[0].Text.toStdString();
    EXPECT_EQ(passPhraseDialogs, 0);
    EXPECT_TRUE(memo.contains(NotTheLoggerReadText())) << memo.toStdString();
    EXPECT_FALSE(memo.contains(QStringLiteral("cancelled"))) << memo.toStdString();
    EXPECT_EQ(line->Mode(0), 3) << "the first keeps its trip";
    ExpectTripFile(TripFile(0), 0);
    ExpectTripFile(TripFile(1), 1);
    EXPECT_EQ(line->Mode(1), 1) << "the second was run through as the next logger";
}

// A logger swapped while its samples are read: the mixed trip is not saved and neither logger is
// changed by that turn; the logger now in the reader is read, saved, re-used and started next.
// Early in a Jov read, or late in an Orvo read against another logger's memory pointers.
TEST_F(AutoModeIdentity, ALoggerSwappedDuringTheReadGivesNoFileAndIsRunNext)
{
    struct Case {
        sim::TSimModel model;
        int samples;
        int otherSamples;
        int fromPercent;  // the swap comes once the bar shows this much of the read
        std::uint32_t serial;
    };
    for (const Case& c :
         {Case{sim::TSimModel::Jov3a, 3000, 3000, 10, 3100601}, Case{sim::TSimModel::Orvo, 3000, 20000, 90, 3100611}}) {
        SCOPED_TRACE(sim::SimModelName(c.model).toStdString());
        StartLine({Stopped(c.model, c.serial, false, c.samples), Stopped(c.model, c.serial + 1, false, c.otherSamples)});
        script = {0};
        Mode().Memo().clear();
        QProgressBar& bar = Mode().ProgressBar();
        const QMetaObject::Connection watch = QObject::connect(&bar, &QProgressBar::valueChanged, [&](int value) {
            if (value >= c.fromPercent && value < 100 && line->Presented() == 0)
                line->Present(1);
        });
        RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
        QObject::disconnect(watch);

        const QString memo = MemoText();
        ASSERT_TRUE(memo.contains(QStringLiteral("The logger in the reader changed during the read"))) << memo.toStdString();
        EXPECT_FALSE(memo.contains(QStringLiteral("Data format error"))) << memo.toStdString();
        EXPECT_FALSE(QFileInfo::exists(TripFile(0)));
        EXPECT_EQ(line->Mode(0), 3);
        ExpectTripFile(TripFile(1), 1);
        EXPECT_EQ(line->Mode(1), 1);
        TearDown();
    }
}

// A logging logger the mode stopped whose read was then dropped is told as stopped and unread, in
// the log window and the event log: its trip is still in it, and only a read keeps it.
TEST_F(AutoModeIdentity, ALoggerStoppedWhoseReadWasDroppedIsToldStoppedAndUnread)
{
    GlobalSettings().AutoMode.StopLogger = true;
    sim::TSimLoggerSetup logging = Stopped(sim::TSimModel::Jov3a, 3100701, false, 3000);
    logging.trip.stopped = false;
    StartLine({logging, Stopped(sim::TSimModel::Jov3a, 3100702, false, 3000)});
    script = {0};
    QProgressBar& bar = Mode().ProgressBar();
    const QMetaObject::Connection watch = QObject::connect(&bar, &QProgressBar::valueChanged, [&](int value) {
        if (value >= 10 && value < 100 && line->Presented() == 0)
            line->Present(1);
    });
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    QObject::disconnect(watch);

    const QString told = QStringLiteral("Logger ?3100701 was stopped but NOT read: read it before use");
    const QString memo = MemoText();
    EXPECT_TRUE(memo.contains(QStringLiteral("changed during the read"))) << memo.toStdString();
    EXPECT_TRUE(memo.contains(told)) << memo.toStdString();
    EXPECT_TRUE(EventLines().join(QLatin1Char('\n')).contains(told)) << memo.toStdString();
    EXPECT_EQ(line->Mode(0), 3);
    EXPECT_FALSE(QFileInfo::exists(TripFile(0)));
}

}  // namespace
}  // namespace kvw::test
