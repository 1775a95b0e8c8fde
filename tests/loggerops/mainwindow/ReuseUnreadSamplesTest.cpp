// A re-use from the window of a logger that logged on after its trip was read and saved says how
// many samples it would erase, with No as its default; only Yes erases them.

#include "loggerops/mainwindow/LoggerJourneyFixture.h"

#include "foundation/UTCDateAndTimeUtilities.h"
#include "support/FileDialogAnswer.h"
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

}  // namespace
}  // namespace kvw::test
