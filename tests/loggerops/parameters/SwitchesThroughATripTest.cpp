// The switches written through the parameters dialog hold through a whole trip: a query while the
// logger logs, the stop and the read all show each switch as it was written, for each family and
// for two patterns (every switch on; every other one), so that a switch lost, cleared by the
// logger or taken for its neighbour shows.

#include "loggerops/parameters/ParametersDialogFixture.h"

#include "foundation/UTCDateAndTimeUtilities.h"

#include <atomic>

namespace kvw::test {
namespace {

struct TSwitch {
    const char* name;
    bool (TKV6LoggerInterface::*logger)() const;
    bool TKV6LoggerDataSet::*dataSet;
};

// In the order of the dialog's " Enables " group.
const TSwitch kSwitches[TProgramParametersForm::EnableCount] = {
    {"loop overwrite", &TKV6LoggerInterface::GetLoopOverwrite, &TKV6LoggerDataSet::LoopOverwrite},
    {"start with button", &TKV6LoggerInterface::GetStartWithButton, &TKV6LoggerDataSet::StartWithButton},
    {"stop with button", &TKV6LoggerInterface::GetStopWithButton, &TKV6LoggerDataSet::StopWithButton},
    {"mark with button", &TKV6LoggerInterface::GetMarkWithButton, &TKV6LoggerDataSet::MarkWithButton},
    {"mark with event", &TKV6LoggerInterface::GetMarkWithEvent, &TKV6LoggerDataSet::MarkWithEvent},
    {"re-use with button", &TKV6LoggerInterface::GetReuseWithButton, &TKV6LoggerDataSet::ReuseWithButton},
    {"LED", &TKV6LoggerInterface::GetEnableLED, &TKV6LoggerDataSet::EnableLED},
    {"lower limit alarm", &TKV6LoggerInterface::GetLowerLimitExternalAlarm, &TKV6LoggerDataSet::LowerLimitExternalAlarm},
    {"upper limit alarm", &TKV6LoggerInterface::GetUpperLimitExternalAlarm, &TKV6LoggerDataSet::UpperLimitExternalAlarm},
    {"safe-range alarm", &TKV6LoggerInterface::GetSREExternalAlarm, &TKV6LoggerDataSet::SREExternalAlarm},
    {"low battery alarm", &TKV6LoggerInterface::GetLowBatteryExternalAlarm, &TKV6LoggerDataSet::LowBatteryExternalAlarm},
};

// What was written: each switch the dialog offers (-1 for one it does not), and the safe-range
// entry of channel 1.
struct TWritten {
    std::array<int, TProgramParametersForm::EnableCount> enables{};
    int safeRange = -1;
};

class SwitchesThroughATrip : public ParametersDialogTest, public ::testing::WithParamInterface<Family> {
protected:
    // A Ready logger on a line whose clock the test moves on; the Jov engine's clock moves with it.
    void AttachWithClock(const Family& family)
    {
        if (Line)
            Line->Stop();
        Line = std::make_unique<sim::TSimLine>(std::vector{ReadyLogger(family)},
                                               [this] { return sim::SteadyMs() + shiftMs.load(); });
        ASSERT_TRUE(Line->Start()) << Line->Pump().LastError().toStdString();
        Line->WithJov(0, [](sim::TJovSimFirmware& f) { f.Config().partialCommandResetMs = 2000; });
        GlobalSettings().SerialPorts.Devices[kCOMNumber] = Line->DevicePath();
        Facade().JovEngine().SetClock([this] { return NowUTC() + double(shiftMs.load()) / 86400'000; });
    }

    // Sets the switches the dialog offers to the pattern and writes them with OK.
    TWritten Program(bool everyOther)
    {
        TWritten written;
        written.enables.fill(-1);
        const bool shown = ProgramParameters([&](TProgramParametersForm& form) {
            form.SamplePeriodTimePicker()->setValue(60);
            form.StartDelayTimePicker()->setValue(60);
            // A simulated logger comes with limits of 0 and 0, which would be asked about.
            form.Channel(1).UpperTemperature->SetCelsiusValue(5.0F);
            form.Channel(1).LowerTemperature->SetCelsiusValue(-2.0F);
            form.Channel(2).UpperHumidity->SetValue(80.0F);
            form.Channel(2).LowerHumidity->SetValue(20.0F);
            for (int i = 0; i < TProgramParametersForm::EnableCount; ++i) {
                QCheckBox* box = form.EnableCheckBox(i);
                if (box->isVisibleTo(&form) && box->isEnabled())
                    box->setChecked(!everyOther || i % 2 == 0);
            }
            QCheckBox* safeRange = form.Channel(1).SREEnable;
            if (safeRange && safeRange->isVisibleTo(&form) && safeRange->isEnabled())
                safeRange->setChecked(!everyOther);
            // What the dialog holds at OK, after its own rules between the switches.
            for (int i = 0; i < TProgramParametersForm::EnableCount; ++i) {
                QCheckBox* box = form.EnableCheckBox(i);
                if (box->isVisibleTo(&form) && box->isEnabled())
                    written.enables[std::size_t(i)] = box->isChecked() ? 1 : 0;
            }
            if (safeRange && safeRange->isVisibleTo(&form) && safeRange->isEnabled())
                written.safeRange = safeRange->isChecked() ? 1 : 0;
            form.OKButton()->click();
        });
        EXPECT_TRUE(shown);
        EXPECT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
        return written;
    }

    void ExpectLogger(const TWritten& written, const char* look)
    {
        SCOPED_TRACE(look);
        for (int i = 0; i < TProgramParametersForm::EnableCount; ++i)
            if (written.enables[std::size_t(i)] >= 0) {
                EXPECT_EQ((Facade().*kSwitches[i].logger)(), written.enables[std::size_t(i)] == 1) << kSwitches[i].name;
            }
        if (written.safeRange >= 0) {
            EXPECT_EQ(Facade().GetSREEnable(1), written.safeRange == 1) << "safe-range entry";
        }
    }

    void ExpectDataSet(const TKV6LoggerDataSet& d, const TWritten& written, const char* look)
    {
        SCOPED_TRACE(look);
        for (int i = 0; i < TProgramParametersForm::EnableCount; ++i)
            if (written.enables[std::size_t(i)] >= 0) {
                EXPECT_EQ(d.*kSwitches[i].dataSet, written.enables[std::size_t(i)] == 1) << kSwitches[i].name;
            }
        if (written.safeRange >= 0) {
            EXPECT_EQ(d.Channel(1).SREEnable, written.safeRange == 1) << "safe-range entry";
        }
    }

    TKV6MDIChildDataForm& Window()
    {
        const std::vector<TKV6MDIChildDataForm*> windows = KV6DataWindows();
        EXPECT_EQ(windows.size(), 1u);
        return *windows.front();
    }

    std::atomic<std::int64_t> shiftMs{0};
};

TEST_P(SwitchesThroughATrip, EverySwitchHoldsFromTheParametersToTheRead)
{
    const Family& family = GetParam();
    for (const bool everyOther : {false, true}) {
        SCOPED_TRACE(everyOther ? "every other switch" : "every switch");
        AttachWithClock(family);
        Query();
        const TWritten written = Program(everyOther);
        int offered = 0;
        for (int value : written.enables)
            offered += value >= 0 ? 1 : 0;
        EXPECT_GE(offered, 3) << "the switches of the family";
        Query();
        ExpectLogger(written, "query after the parameters");

        Shown.clear();
        Answers = {mbYes};
        Command("StartLogger");
        ASSERT_TRUE(Line->Mode(0) == 1 || Line->Mode(0) == 2) << Shown.join('|').toStdString();
        shiftMs += 150'000;  // the minute's delay and a sample or two
        Query();
        ASSERT_EQ(Line->Mode(0), 2);
        ASSERT_EQ(Facade().GetLoggerMode(), KV6LoggerMode::Logging);
        ExpectLogger(written, "query while logging");

        Answers = {mbYes};
        Command("StopLogger");
        ASSERT_EQ(Line->Mode(0), 3) << Shown.join('|').toStdString();
        Query();
        ExpectLogger(written, "query after the stop");

        Shown.clear();
        Command("ReadLogger");
        ASSERT_EQ(Window().DataSet().DataSource, KV6DataSetSource::Logger) << Shown.join('|').toStdString();
        ExpectDataSet(Window().DataSet(), written, "read");
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
    }
}

INSTANTIATE_TEST_SUITE_P(Switches, SwitchesThroughATrip, ::testing::Values(kJov, kOrvo),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvw::test
