// The parameters dialog under a German locale, the C library's numeric settings included, as a user
// with that locale meets it: the limits shown are the logger's, and OK without a change writes back
// exactly what the logger held.

#include "loggerops/parameters/ParametersDialogFixture.h"
#include "support/ScopedLocale.h"

#include <array>
#include <optional>

namespace kvw::test {
namespace {

class GermanParametersTest : public ParametersDialogTest {
protected:
    void SetUp() override
    {
        german_.emplace("de_DE.UTF-8", QLocale(QLocale::German, QLocale::Germany));
        ASSERT_TRUE(german_->Active()) << "scripts/setup makes the de_DE.UTF-8 locale";
        ParametersDialogTest::SetUp();
        setUp_ = true;
    }

    void TearDown() override
    {
        if (setUp_)
            ParametersDialogTest::TearDown();
        german_.reset();
    }

    // Everything OK writes back, read by a fresh query.
    struct TEveryValue {
        int period = 0;
        int delay = 0;
        int mode = 0;
        std::array<double, 2> upper{};
        std::array<double, 2> lower{};
        std::array<int, 2> alarmDelay{};

        bool operator==(const TEveryValue&) const = default;
    };

    TEveryValue QueryEveryValue()
    {
        Query();
        const TKV6LoggerInterface& f = Facade();
        TEveryValue v;
        v.period = int(std::lround(f.GetSamplePeriod() * 86400));
        v.delay = int(std::lround(f.GetStartDelay() * 86400));
        v.mode = f.GetLoggingMode();
        for (int channel = 1; channel <= 2; ++channel) {
            const auto i = std::size_t(channel - 1);
            v.upper.at(i) = f.GetUpperLimit(channel);
            v.lower.at(i) = f.GetLowerLimit(channel);
            v.alarmDelay.at(i) = f.GetAlarmDelay(channel);
        }
        return v;
    }

private:
    std::optional<ScopedProcessLocale> german_;
    bool setUp_ = false;
};

// A stopped humidity logger re-used from the menu, then Parameters and OK without a change.
TEST_F(GermanParametersTest, OKWithoutAChangeKeepsEveryLimitDelayAndPeriod)
{
    sim::TSimLoggerSetup setup = ReadyLogger(kOrvo);
    setup.trip = sim::SimWaveTrip(12, true, setup.serialNumber);
    setup.trip.stopped = true;
    Attach({setup});
    Answers = {mbYes, mbNo};  // re-use it; read and save the trip first: no
    Command("ReuseLogger");
    ASSERT_EQ(Line->Mode(0), 0) << Shown.join('|').toStdString();

    const TEveryValue before = QueryEveryValue();
    ASSERT_EQ(before.mode, 3) << "temperature and humidity";
    ASSERT_NEAR(before.upper[0], 8.0, 0.01);
    ASSERT_NEAR(before.lower[0], 2.0, 0.01);
    ASSERT_NEAR(before.upper[1], 70.0, 0.01);
    ASSERT_NEAR(before.lower[1], 30.0, 0.01);

    Shown.clear();
    bool written = false;
    ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
        const TChannelControls& temperature = form.Channel(1);
        const TChannelControls& humidity = form.Channel(2);
        EXPECT_EQ(temperature.UpperTemperature->frRealValueEntry()->ValueSpin()->text(), "8,00");
        EXPECT_EQ(temperature.LowerTemperature->frRealValueEntry()->ValueSpin()->text(), "2,00");
        EXPECT_EQ(humidity.UpperHumidity->text(), "70,00");
        EXPECT_EQ(humidity.LowerHumidity->text(), "30,00");
        EXPECT_EQ(form.SamplePeriodTimePicker()->value(), before.period);
        EXPECT_EQ(form.StartDelayTimePicker()->value(), before.delay);
        form.Pages()->setCurrentIndex(1);
        EXPECT_TRUE(form.grab().save(GrabPath(QStringLiteral("parameters-limits-de_DE"))));
        form.OKButton()->click();
        written = form.result() == QDialog::Accepted && !form.isVisible();
    }));
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    EXPECT_TRUE(written);
    const TEveryValue after = QueryEveryValue();
    EXPECT_EQ(after, before) << "upper " << after.upper[0] << " / " << after.upper[1] << ", lower " << after.lower[0]
                             << " / " << after.lower[1];
}

// A decimal typed with a point is that decimal under a decimal comma too, never ten times it; the
// comma still works.
TEST_F(GermanParametersTest, ADecimalTypedWithAPointIsWrittenAsTyped)
{
    Attach({ReadyLogger(kOrvo)});
    Shown.clear();
    ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
        form.LoggingRadio(3)->setChecked(true);
        form.Pages()->setCurrentIndex(TProgramParametersForm::kLimitsPage);
        const auto type = [](TFSpinEdit* spin, const char* text) {
            spin->selectAll();
            QTest::keyClicks(spin, QString::fromLatin1(text));
        };
        type(form.LimitSpin(1, true), "12.5");
        type(form.LimitSpin(1, false), "1.5");
        type(form.LimitSpin(2, true), "65.5");
        type(form.LimitSpin(2, false), "30,5");
        form.OKButton()->click();
        EXPECT_FALSE(form.isVisible());
    }));
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    const TEveryValue after = QueryEveryValue();
    EXPECT_NEAR(after.upper[0], 12.5, 0.01);
    EXPECT_NEAR(after.lower[0], 1.5, 0.01);
    EXPECT_NEAR(after.upper[1], 65.5, 0.01);
    EXPECT_NEAR(after.lower[1], 30.5, 0.01);
}

}  // namespace
}  // namespace kvw::test
