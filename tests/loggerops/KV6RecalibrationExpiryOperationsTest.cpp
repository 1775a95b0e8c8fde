// The battery and calibration checks before a start or a re-use, with the values a simulated Jov
// logger reports.

#include "LoggerOpsFixture.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "loggerops/KV6RecalibrationExpiryOperations.h"

namespace kvw::test {
namespace {

// The values sit on both sides of each limit: 5.0 gives no alert and 4.9 is low, -2.5 is still low
// and -2.6 is exhausted. A percentage below zero is thus a valid input.
TEST(BatteryAlert, LimitsAreStrictlyBelow)
{
    const std::vector<std::pair<double, TBatteryAlert>> cases = {
        {50.0, TBatteryAlert::None}, {5.0, TBatteryAlert::None},       {4.9, TBatteryAlert::Low},
        {-2.5, TBatteryAlert::Low},  {-2.6, TBatteryAlert::Exhausted},
    };
    for (const auto& [percent, alert] : cases)
        EXPECT_EQ(BatteryAlertFor(percent), alert) << percent;
}

// Each test programs an expiry into the simulated Jov's memory, has the program read it back, and
// then runs the checks with scripted answers. The logger is attached last in SetUp, after the base
// class has built the interface it is reached through.
class RecalCheckTest : public LoggerOpsTest {
protected:
    void SetUp() override
    {
        LoggerOpsTest::SetUp();
        facade->SetPreferredLoggerClass(KV6LoggerClass::Jov3a);
        SetLoggerOperationsInterface(facade.get());
        AttachJov();
    }

    // A calibration period of a year whose expiry was programmed that many days from now.
    void ProgramExpiry(double daysFromNow)
    {
        const std::uint32_t expiry = DateTimeToMinutes2010(NowUTC() + daysFromNow);
        // Made 400 days ago with a period of 365 days, the calibration would have run out 35 days
        // ago. Tests with a later expiry still expect it to be valid, so the status must follow
        // the stored expiry and not this sum.
        const std::uint32_t made = DateTimeToMinutes2010(NowUTC() - 400);
        jov->With([&](sim::TJovSimFirmware& f) {
            auto& e = f.External();
            for (int i = 0; i < 3; ++i) {
                // Both times are stored as minutes in three bytes, lowest first, so the shift
                // takes 8 more bits on each pass.
                e[std::size_t(222 + i)] = std::uint8_t(expiry >> (8 * i));
                e[std::size_t(225 + i)] = std::uint8_t(made >> (8 * i));
            }
            e[228] = 0;
            // The period takes two bytes, low one first: 365 is 1 × 256 + 109, so 109 goes here
            // and 1 into the next.
            e[229] = 365 & 0xFF;
            e[230] = 365 >> 8;
        });
        // The logger has to be read again, or the interface would not know the new expiry. A
        // failed ASSERT leaves this helper but not the calling test, which is why the tests check
        // the status themselves next.
        ASSERT_TRUE(CheckForLoggerAndLeaveOpenOK(QStringLiteral("test")));
    }
};

// An expired calibration leaves no choice: both checks return false and show an error, each with
// its own wording but the same help page.
TEST_F(RecalCheckTest, AnExpiredCalibrationStopsStartAndReuse)
{
    ProgramExpiry(-1.0);
    ASSERT_EQ(facade->GetRecalExpiryStatus(), RecalExpiry::Expired);
    EXPECT_FALSE(CheckForRecalExpiryOnStartLogger(QStringLiteral("DoStartLogger"), *facade, LoggerNamedBy(*facade)));
    EXPECT_EQ(facade->LastResultCode(), kCalibrationPeriodExpired);
    EXPECT_FALSE(CheckForRecalExpiryOnReuseLogger(QStringLiteral("DoReuseLogger"), *facade));
    const QStringList errors = Errors();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith("This logger's calibration expired ")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith(" ago. The logger cannot be used.  Return the logger for calibration."));
    EXPECT_TRUE(errors[1].startsWith("The recalibration period expired ")) << errors[1].toStdString();
    EXPECT_TRUE(errors[1].endsWith(" ago. This logger cannot be used.  Return the logger for recalibration."));
    for (const TMessageRequest& r : presenter.Requests)
        EXPECT_EQ(r.HelpContext, CheckHelp::RecalExpired);
}

TEST_F(RecalCheckTest, AnExpiryWithinThreeWeeksAsksAndCancelStops)
{
    ProgramExpiry(10.0);
    ASSERT_EQ(facade->GetRecalExpiryStatus(), RecalExpiry::Warning);
    // The answers are used up in the order of the three calls below: cancel at start, OK at start,
    // cancel at re-use.
    presenter.Answers = {{mrCancel, false}, {mrOk, false}, {mrCancel, false}};
    EXPECT_FALSE(CheckForRecalExpiryOnStartLogger(QStringLiteral("DoStartLogger"), *facade, LoggerNamedBy(*facade)));
    EXPECT_TRUE(CheckForRecalExpiryOnStartLogger(QStringLiteral("DoStartLogger"), *facade, LoggerNamedBy(*facade)));
    EXPECT_FALSE(CheckForRecalExpiryOnReuseLogger(QStringLiteral("DoReuseLogger"), *facade));
    ASSERT_EQ(presenter.Requests.size(), 3u);
    EXPECT_TRUE(presenter.Requests[0].Text.startsWith("This logger's calibration expires in "));
    EXPECT_EQ(presenter.Requests[0].HelpContext, CheckHelp::RecalWarningOnStart);
    EXPECT_TRUE(presenter.Requests[2].Text.startsWith("The recalibration period on this logger will expire in "));
    // The warning at re-use opens the same help page as an expired calibration, unlike the warning
    // at start.
    EXPECT_EQ(presenter.Requests[2].HelpContext, CheckHelp::RecalExpired);
    EXPECT_TRUE(HasButton(presenter.Requests[0].Buttons, mbCancel));
}

TEST_F(RecalCheckTest, TheReminderWithinThePeriodCanBeSwitchedOff)
{
    ProgramExpiry(100.0);
    ASSERT_EQ(facade->GetRecalExpiryStatus(), RecalExpiry::InPeriod);
    EXPECT_TRUE(CheckForRecalExpiryOnReuseLogger(QStringLiteral("DoReuseLogger"), *facade)) << "no question on re-use";
    // Within the period a re-use goes ahead without a dialog, so the one request counted further
    // down comes from the start check.
    EXPECT_TRUE(presenter.Requests.empty());

    presenter.Answers = {{mrOk, true}};  // "Don't tell me about this again." ticked
    EXPECT_TRUE(CheckForRecalExpiryOnStartLogger(QStringLiteral("DoStartLogger"), *facade, LoggerNamedBy(*facade)));
    ASSERT_EQ(presenter.Requests.size(), 1u);
    EXPECT_EQ(presenter.Requests[0].CheckBoxText, "Don't tell me about this again.");
    // Ticking the box clears the program's own setting. The base fixture puts the settings back
    // afterwards, so later tests still get the reminder.
    EXPECT_FALSE(GlobalSettings().Prompts.RecalibrateLogger);

    EXPECT_TRUE(CheckForRecalExpiryOnStartLogger(QStringLiteral("DoStartLogger"), *facade, LoggerNamedBy(*facade)));
    EXPECT_EQ(presenter.Requests.size(), 1u) << "not asked again";
    // With the question skipped, the check must still leave the logger ready for the start that
    // follows.
    EXPECT_EQ(facade->LastResultCode(), KV6Result::OK) << "the logger was woken again";
}

}  // namespace
}  // namespace kvw::test
