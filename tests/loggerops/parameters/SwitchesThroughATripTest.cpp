// The switches written through the parameters dialog hold through a whole trip: a query while the
// logger logs, the stop, the read and the trip saved and loaded again all show each switch as it
// was written, for each family and for two patterns (every switch on, safe-range entry and a start
// at a date and time where the family has them; every other switch, a start after the delay), so
// that a switch lost, cleared by the logger or taken for its neighbour shows.

#include "loggerops/parameters/ParametersDialogFixture.h"

#include "datafiles/KV6LoadDataFileByExtension.h"
#include "datafiles/KV6SaveDatafiles.h"
#include "foundation/DateTimeValue.h"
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

// What was written: each switch the dialog offers (-1 for one it does not), the safe-range entry
// of channel 1 and the start at a date and time.
struct TWritten {
    std::array<int, TProgramParametersForm::EnableCount> enables{};
    int safeRange = -1;
    int startAtTime = -1;
    TDateTime startUTC = 0;  // when startAtTime is 1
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
        GlobalSettings().SerialPorts.Devices[kCOMNumber] = Line->DevicePath();
        TLoggerInterfaceServices clock;
        clock.nowUTC = [this] { return ShiftedNowUTC(); };
        clock.lineMs = [this] { return sim::SteadyMs() + shiftMs.load(); };
        Facade().SetServices(clock);
    }

    TDateTime ShiftedNowUTC() const { return NowUTC() + double(shiftMs.load()) / 86400'000; }

    // Sets the switches the dialog offers to the pattern and writes them with OK.
    TWritten Program(bool everyOther)
    {
        TWritten written;
        written.enables.fill(-1);
        const ::testing::AssertionResult shown = ProgramParameters([&](TProgramParametersForm& form) {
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
            // The channel's group sits on a page of its own: the switch is offered when it is enabled.
            QCheckBox* safeRange = form.Channel(1).SREEnable;
            if (safeRange && safeRange->isEnabled())
                safeRange->setChecked(!everyOther);
            if (form.StartAtDateAndTimeRadio()->isEnabled()) {
                written.startAtTime = everyOther ? 0 : 1;
                if (everyOther) {
                    form.StartAfterDelayRadio()->setChecked(true);
                } else {
                    // A minute and a half ahead on the logger's clock, in whole seconds of local time.
                    QDateTime utc = DateTimeToQDateTime(ShiftedNowUTC() + 90.0 / 86400, Qt::UTC);
                    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
                    const QDateTime local = utc.toLocalTime();
                    form.StartAtDateAndTimeRadio()->setChecked(true);
                    form.StartDatePicker()->setDate(local.date());
                    form.StartTimePicker()->setTime(local.time());
                    written.startUTC = QDateTimeToDateTime(local.toUTC());
                }
            }
            // What the dialog holds at OK, after its own rules between the switches.
            for (int i = 0; i < TProgramParametersForm::EnableCount; ++i) {
                QCheckBox* box = form.EnableCheckBox(i);
                if (box->isVisibleTo(&form) && box->isEnabled())
                    written.enables[std::size_t(i)] = box->isChecked() ? 1 : 0;
            }
            if (safeRange && safeRange->isEnabled())
                written.safeRange = safeRange->isChecked() ? 1 : 0;
            form.OKButton()->click();
        });
        EXPECT_TRUE(shown);
        // An Orvo set to start at a time asks first, and is started by the write.
        for (const QString& text : Shown)
            EXPECT_TRUE(text.startsWith("\"Start at this date and time\" is enabled.")) << text.toStdString();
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
        if (written.startAtTime >= 0) {
            EXPECT_EQ(Facade().GetStartOnDateTimeEnable(), written.startAtTime == 1) << "start at a time";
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
        if (written.startAtTime >= 0) {
            EXPECT_EQ(d.StartOnDateTimeEnable, written.startAtTime == 1) << "start at a time";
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
        Shown.clear();
        Answers = {mbYes};
        const TWritten written = Program(everyOther);
        int offered = 0;
        for (int value : written.enables)
            offered += value >= 0 ? 1 : 0;
        EXPECT_GE(offered, 3) << "the switches of the family";
        const bool startedByTheWrite = Line->Mode(0) != 0;
        Query();
        ExpectLogger(written, "query after the parameters");

        Shown.clear();
        if (!startedByTheWrite) {
            Answers = {mbYes};
            Command("StartLogger");
        }
        ASSERT_TRUE(Line->Mode(0) == 1 || Line->Mode(0) == 2) << Shown.join('|').toStdString();
        Query();
        ExpectLogger(written, "query in the start delay");
        // The minute's delay (or the start time) and a sample or two.
        shiftMs += written.startAtTime == 1
                       ? std::llround((written.startUTC - ShiftedNowUTC()) * 86400'000) + 90'000
                       : 150'000;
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

        // The trip as saved and loaded again.
        TKV6LoggerDataSet saved = Window().DataSet();
        const QString file = Data.filePath(QStringLiteral("switches.kvx"));
        TKV6InterfaceResult result = 0;
        SaveDatasetToKVXFile(saved, file, result);
        ASSERT_EQ(result, 0);
        TKV6LoggerDataSet loaded;
        QString text;
        LoadLocalDataFile(file, text, result, loaded);
        ASSERT_EQ(result, 0) << text.toStdString();
        ExpectDataSet(loaded, written, "the saved trip");
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
    }
}

INSTANTIATE_TEST_SUITE_P(Switches, SwitchesThroughATrip, ::testing::Values(kJov, kOrvo, kPavo),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvw::test
