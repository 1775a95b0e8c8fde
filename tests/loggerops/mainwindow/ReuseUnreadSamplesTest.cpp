// A re-use from the window of a logger that logged on after its trip was read and saved says how
// many samples it would erase, with No as its default; only Yes erases them.

#include "loggerops/mainwindow/LoggerJourneyFixture.h"

#include "foundation/UTCDateAndTimeUtilities.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "platform/ComPortMapping.h"
#include "support/FileDialogAnswer.h"
#include "support/LoggerAccountChecks.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cmath>

namespace kvw::test {
namespace {

class ReuseUnreadSamplesTest : public LoggerJourney {
protected:
    ReuseUnreadSamplesTest() : LoggerJourney(67) {}

    void SetUp() override
    {
        LoggerJourney::SetUp();
        // The default button of each question that warns of an erase.
        Presenter.SetFormShownHook(AnswerInTurn(Shown, Answers, [this](TMessageForm& form) {
            if (form.MessageLabel()->text().contains(QStringLiteral("erases")))
                EraseDefaults.push_back(form.Button(mbNo) != nullptr && form.Button(mbNo)->isDefault());
            if (BeforeAnswer)
                BeforeAnswer(form);
        }));
    }

    // The logger, started from the window with the line's clock and the program's moved on together.
    void StartOnAClockOfOurOwn(sim::TSimModel model)
    {
        static std::atomic<std::int64_t> shift{0};  // outlives a failed test's line
        shift = 0;
        ShiftMs = &shift;
        sim::TSimLoggerSetup setup;
        setup.model = model;
        if (Line)
            Line->Stop();
        Line = std::make_unique<sim::TSimLine>(std::vector{setup}, [] { return sim::SteadyMs() + shift.load(); });
        ASSERT_TRUE(Line->Start()) << Line->Pump().LastError().toStdString();
        GlobalSettings().SerialPorts.Devices[67] = Line->DevicePath();
        TLoggerInterfaceServices clock;
        clock.nowUTC = [] { return NowUTC() + double(shift.load()) / 86400'000; };
        GlobalObjects().LoggerInterface->SetServices(clock);
        Answers = {mbYes};
        Command("StartLogger");
        ASSERT_TRUE(Line->Mode(0) == 1 || Line->Mode(0) == 2) << ShownText();
        Command("QueryLogger");
        DelayS = std::lround(Window().DataSet().StartDelay * 86400);
        PeriodS = std::lround(Window().DataSet().SamplePeriod * 86400);
        ASSERT_GT(PeriodS, 0);
    }

    void SaveTo(const QString& file)
    {
        Form().Actions().UpdateCommandStates();
        QTimer::singleShot(0, [file] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            test::ChooseInFileDialog(*dialog, file);
        });
        Command("SaveFile");
        ASSERT_TRUE(QFileInfo::exists(file)) << ShownText();
    }

    // The logger as a reader of the test's own reads it, on the program's clock, the program's port
    // closed.
    TKV6LoggerDataSet Queried()
    {
        GlobalComPortMap().Assign(67, Line->DevicePath());
        TKV6LoggerInterface reader;
        TLoggerInterfaceServices clock;
        clock.nowUTC = [this] { return NowUTC() + double(ShiftMs->load()) / 86400'000; };
        reader.SetServices(clock);
        reader.OpenPort(67);
        reader.SetLoggerClass(KV6LoggerClass::NotIdentified);
        reader.IDLoggerClassTypeVersionSerialNumberLocked();
        reader.ReadKernelInformation();
        EXPECT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        TKV6LoggerDataSet queried;
        EXPECT_TRUE(reader.CopyLoggerInformationToDataSet(QStringLiteral("test"), queried));
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        return queried;
    }

    // The event log's last "Logger stopped" line of logger `queried` says what the logger holds.
    void ExpectStopRecordOf(const TKV6LoggerDataSet& queried)
    {
        const QStringList lines = EventLines(QStringLiteral("Logger stopped: ") + queried.FormattedSerialNumber + u';');
        ASSERT_FALSE(lines.isEmpty()) << EventLines().join(u'\n').toStdString();
        ExpectRecordFigures(lines.back(), queried);
        EXPECT_FALSE(lines.back().contains(QStringLiteral(";User,;"))) << "the account is named";
    }

    std::atomic<std::int64_t>* ShiftMs = nullptr;
    long DelayS = 0;
    long PeriodS = 0;
    std::vector<bool> EraseDefaults;
    std::function<void(TMessageForm&)> BeforeAnswer;
};

TEST_F(ReuseUnreadSamplesTest, AReuseSaysHowManySamplesItWouldEraseUnsaved)
{
    for (const sim::TSimModel model : {sim::TSimModel::Jov3a, sim::TSimModel::Orvo}) {
        SCOPED_TRACE(sim::SimModelName(model).toStdString());
        StartOnAClockOfOurOwn(model);
        // Ten samples taken, half a period before the eleventh.
        *ShiftMs += (DelayS + 9 * PeriodS + PeriodS / 2) * 1000;
        Shown.clear();
        Command("ReadLogger");
        ASSERT_TRUE(Shown.isEmpty()) << ShownText();
        ASSERT_EQ(Window().DataSet().SamplesLogged, 10);
        SaveTo(Data.filePath(QStringLiteral("%1.kvx").arg(sim::SimModelName(model))));

        *ShiftMs += PeriodS * 1000;  // the eleventh
        Answers = {mbYes};
        Command("StopLogger");
        ASSERT_EQ(Line->Mode(0), 3) << ShownText();

        Shown.clear();
        EraseDefaults.clear();
        Answers = {mbNo};
        Command("ReuseLogger");
        ASSERT_EQ(Shown.size(), 1) << ShownText();
        EXPECT_TRUE(Shown[0].startsWith("Do you wish to re-use the Kelvanorix logger ?")) << ShownText();
        EXPECT_TRUE(Shown[0].contains("The logger holds 11 samples; 10 were read and saved. Re-using it erases all of "
                                      "them."))
            << ShownText();
        EXPECT_EQ(EraseDefaults, std::vector<bool>{true}) << "No is the default";
        EXPECT_EQ(Line->Mode(0), 3) << "not re-used";

        // Yes erases them; the question to read them first comes as for any trip not saved.
        Shown.clear();
        Answers = {mbYes, mbNo};
        Command("ReuseLogger");
        ASSERT_EQ(Shown.size(), 2) << ShownText();
        EXPECT_TRUE(Shown[1].startsWith("The data from this logger has not been recently read.")) << ShownText();
        EXPECT_EQ(Line->Mode(0), 0);
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
    }
}

// A logging logger read and saved on the re-use's own offer, then stopped by it, took a sample
// between the read and the stop: the re-use says so before erasing it.
TEST_F(ReuseUnreadSamplesTest, ASampleTakenBetweenTheReadAndTheStopIsToldBeforeTheReuse)
{
    for (const sim::TSimModel model : {sim::TSimModel::Jov3a, sim::TSimModel::Orvo}) {
        SCOPED_TRACE(sim::SimModelName(model).toStdString());
        StartOnAClockOfOurOwn(model);
        *ShiftMs += (DelayS + 9 * PeriodS + PeriodS / 2) * 1000;  // ten samples
        // The eleventh comes while the stop is asked about.
        BeforeAnswer = [this](TMessageForm& form) {
            if (form.MessageLabel()->text().startsWith(QStringLiteral("This logger must be stopped")))
                *ShiftMs += PeriodS * 1000;
        };
        const QString file = Data.filePath(QStringLiteral("before-reuse-%1.kvx").arg(sim::SimModelName(model)));
        QTimer saveDialog;
        QObject::connect(&saveDialog, &QTimer::timeout, [file] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                test::ChooseInFileDialog(*dialog, file);
        });
        saveDialog.start(20);
        Shown.clear();
        EraseDefaults.clear();
        Answers = {mbYes, mbYes, mbYes, mbNo};  // re-use; read it first; stop it; erase the sample unsaved: no
        Command("ReuseLogger");
        saveDialog.stop();
        BeforeAnswer = {};
        EXPECT_TRUE(QFileInfo::exists(file));
        EXPECT_EQ(Line->Mode(0), 3) << "stopped, not re-used: " << ShownText();
        ASSERT_EQ(Shown.size(), 4) << ShownText();
        EXPECT_TRUE(Shown[3].contains("The logger holds 11 samples; 10 were read and saved. Re-using it erases all of "
                                      "them."))
            << ShownText();
        EXPECT_EQ(EraseDefaults, std::vector<bool>{true});
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
    }
}

// A logger that takes a sample while its stop is asked about is recorded, stopped, with that sample:
// the record's count and last sample are those a query finds, and the window shows them. So is the
// stop a re-use makes of a logger still logging, which then holds a sample its saved trip lacks.
TEST_F(ReuseUnreadSamplesTest, TheRecordOfAStopHoldsWhatTheLoggerHoldsAfterIt)
{
    for (const sim::TSimModel model : {sim::TSimModel::Jov3a, sim::TSimModel::Orvo}) {
        SCOPED_TRACE(sim::SimModelName(model).toStdString());
        StartOnAClockOfOurOwn(model);
        *ShiftMs += (DelayS + 6 * PeriodS + PeriodS / 2) * 1000;  // seven samples
        Command("QueryLogger");
        ASSERT_EQ(Window().DataSet().SamplesLogged, 7);
        BeforeAnswer = [this](TMessageForm& form) {
            if (form.MessageLabel()->text().startsWith(QStringLiteral("Do you wish to stop")) ||
                form.MessageLabel()->text().startsWith(QStringLiteral("This logger must be stopped")))
                *ShiftMs += PeriodS * 1000;
        };
        Answers = {mbYes};
        Command("StopLogger");
        ASSERT_EQ(Line->Mode(0), 3) << ShownText();
        const TKV6LoggerDataSet stopped = Queried();
        EXPECT_EQ(stopped.SamplesLogged, 8);
        EXPECT_EQ(Window().DataSet().SamplesLogged, 8) << "the Summary shows the logger as stopped";
        ExpectStopRecordOf(stopped);

        // Read and saved, started again, then stopped by a re-use that is declined once it tells of
        // the sample taken during its question.
        const QString file = Data.filePath(QStringLiteral("stopped-%1.kvx").arg(sim::SimModelName(model)));
        Answers = {mbYes, mbNo};
        Command("ReuseLogger");
        ASSERT_EQ(Line->Mode(0), 0) << ShownText();
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
        Answers = {mbYes};
        Command("StartLogger");
        *ShiftMs += (DelayS + 4 * PeriodS + PeriodS / 2) * 1000;  // five samples
        Command("ReadLogger");
        ASSERT_EQ(Window().DataSet().SamplesLogged, 5);
        SaveTo(file);
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
        const qsizetype before = EventLines().size();
        Answers = {mbYes, mbYes, mbNo};  // re-use (its trip just saved); stop it; erase the sample unsaved: no
        Command("ReuseLogger");
        BeforeAnswer = {};
        ASSERT_EQ(Line->Mode(0), 3) << "stopped, not re-used: " << ShownText();
        const TKV6LoggerDataSet reuseStopped = Queried();
        EXPECT_EQ(reuseStopped.SamplesLogged, 6);
        EXPECT_EQ(Window().DataSet().SamplesLogged, 6) << "the Summary shows the logger as stopped";
        ASSERT_EQ(EventLines().mid(before).filter(QStringLiteral("Logger stopped: ")).size(), 1);
        ExpectStopRecordOf(reuseStopped);
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
    }
}

}  // namespace
}  // namespace kvw::test
