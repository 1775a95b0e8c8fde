// The checks, warnings and pass-phrase status of the parameters dialog, and the case-colour
// decision, as tables of the values that should raise each of them.

#include "loggerops/KV6NPSColourEnforcement.h"
#include "loggerops/KV6ParameterValidation.h"

#include "support/QStringPrinter.h"
#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace kvw::test {
namespace {

// The tables take their loggers from these three classes, because the limits on period, delay and
// temperature differ between them. The two rows that need another class name it in full.
constexpr TKV6LoggerClass kJov = KV6LoggerClass::Jov3a;
constexpr TKV6LoggerClass kPavo = KV6LoggerClass::Pavo;
constexpr TKV6LoggerClass kOrvo = KV6LoggerClass::Orvo;
// Times are day numbers with a fraction, so adding 1 is a day and 1.0 / 24 is an hour. The value
// is fixed and passed in through the parameter values, so no case depends on the day the test
// runs.
constexpr double kNow = 46000.5;

// Values that pass every check: limits well inside a -40..85 sensor, start after a delay.
TParameterValues Good(TKV6LoggerClass cls)
{
    // Each table row changes one or a few of these fields, so a failure comes from the row's own
    // change. A default here that broke a check would upset the rows that expect no failure.
    TParameterValues v;
    v.LoggerClass = cls;
    v.LoggingMode = 1;
    v.SamplePeriodSeconds = 60;
    v.StartDelaySeconds = 60;
    v.StartLocal = kNow + 1;
    // Local time runs an hour ahead of UTC here, so a check that mixed the two clocks would be an
    // hour out.
    v.NowUTC = kNow - 1.0 / 24;
    v.StartUTC = v.NowUTC + 1;
    // The four entries are channels 1 to 4 at indexes 0 to 3: temperature, humidity, temperature,
    // humidity. Index 2 is therefore the third channel, which the messages call the second
    // temperature channel.
    v.Upper = {30, 60, 30, 60};
    v.Lower = {-10, 30, -10, 30};
    // Temperature limits must stay 5 degrees inside the sensor's range, so 85 and -40 allow -35 to
    // 80. Humidity has no such margin and may use the full 0 to 100.
    v.SensorMaximum = {85, 100, 85, 100};
    v.SensorMinimum = {-40, 0, -40, 0};
    // A Pavo is checked against this pair instead of the sensor's range. The maximum follows from
    // the minimum and a step of 0.2: -10 + 253 × 0.2 = 40.6.
    v.YoltMinimum = -10;
    v.YoltMaximum = 40.6;
    return v;
}

// One row: a change to otherwise good values, and the failure that should then head the list. The
// text is compared as a prefix, so a row may stop before a part that varies, such as a date.
struct CheckCase {
    const char* name;
    TKV6LoggerClass cls;
    std::function<void(TParameterValues&)> change;
    QString first;  // the first failure's text; empty: none
    TParameterControl control;
    int help;
};

// Each row gets fresh values from Good, applies its change and looks at the first failure
// returned. Rows at a bound come in pairs, one value just allowed and the next refused, so a
// changed comparison shows up.
TEST(ParameterValidation, EachCheckFailsOnTheValuesThatShouldRaiseIt)
{
    // The expected texts are written with a decimal point, as in 80.00 °C, so the locale is held
    // while they are made.
    const test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));  // the texts' numbers
    using C = TParameterControl;
    // A Jov period must be even and may reach 131070, which is 2 × 65535; 3 is refused as odd,
    // while 1 gets the plain invalid message. A Pavo is refused at 65536, and an Orvo accepts both
    // 1 and 3. The longest delays are 131070 for Jov, 65535 for Pavo and 16777215, or 2^24 - 1,
    // for Orvo, and 9 seconds is too short for all three.
    const std::vector<CheckCase> cases = {
        {"Jov 3 s", kJov, [](auto& v) { v.SamplePeriodSeconds = 3; }, "Sample period must be multiple of 2 seconds",
         C::SamplePeriod, 50170},
        {"Jov 1 s", kJov, [](auto& v) { v.SamplePeriodSeconds = 1; }, "Invalid sample period", C::SamplePeriod, 50170},
        {"Pavo 1 s", kPavo, [](auto& v) { v.SamplePeriodSeconds = 1; }, "Invalid sample period", C::SamplePeriod, 50170},
        {"Orvo 1 s", kOrvo, [](auto& v) { v.SamplePeriodSeconds = 1; }, "", C::None, 0},
        {"Orvo 3 s", kOrvo, [](auto& v) { v.SamplePeriodSeconds = 3; }, "", C::None, 0},
        {"Jov longest period", kJov, [](auto& v) { v.SamplePeriodSeconds = 131070; }, "", C::None, 0},
        {"Pavo period too long", kPavo, [](auto& v) { v.SamplePeriodSeconds = 65536; }, "Invalid sample period",
         C::SamplePeriod, 50170},
        {"Jov delay 9 s", kJov, [](auto& v) { v.StartDelaySeconds = 9; }, "Invalid start delay", C::StartDelay, 50170},
        {"Pavo delay 9 s", kPavo, [](auto& v) { v.StartDelaySeconds = 9; }, "Invalid start delay", C::StartDelay, 50170},
        {"Orvo delay 9 s", kOrvo, [](auto& v) { v.StartDelaySeconds = 9; }, "Invalid start delay", C::StartDelay, 50170},
        {"Jov delay maximum", kJov, [](auto& v) { v.StartDelaySeconds = 131070; }, "", C::None, 0},
        {"Jov delay past maximum", kJov, [](auto& v) { v.StartDelaySeconds = 131072; }, "Invalid start delay",
         C::StartDelay, 50170},
        {"Pavo delay maximum", kPavo, [](auto& v) { v.StartDelaySeconds = 65535; }, "", C::None, 0},
        {"Pavo delay past maximum", kPavo, [](auto& v) { v.StartDelaySeconds = 65536; }, "Invalid start delay",
         C::StartDelay, 50170},
        {"Orvo delay maximum", kOrvo, [](auto& v) { v.StartDelaySeconds = 16777215; }, "", C::None, 0},
        {"Orvo delay past maximum", kOrvo, [](auto& v) { v.StartDelaySeconds = 16777216; }, "Invalid start delay",
         C::StartDelay, 50170},
        {"start passed", kOrvo,
         [](auto& v) {
             v.StartAtDateTime = true;
             // A hundredth of a day is 14.4 minutes, so the start lies that far in the past.
             v.StartUTC = v.NowUTC - 0.01;
         },
         "Start time and date has already passed", C::StartDate, 50290},
        {"a start in the repeated hour, earlier on the wall clock, is still ahead", kJov,
         [](auto& v) {
             v.StartAtDateTime = true;
             // When clocks go back, an hour is repeated and a later moment can show an earlier
             // wall time. Here the wall clock puts the start 14.4 minutes ago, but in UTC it is
             // 43.2 minutes ahead. The check must compare the UTC pair, or it would refuse a valid
             // start.
             v.StartLocal = kNow - 0.01;
             v.StartUTC = v.NowUTC + 0.03;
         },
         "", C::None, 0},
        {"a start at a date needs no delay (Jov)", kJov,
         [](auto& v) {
             v.StartAtDateTime = true;
             // A delay of 0 would be refused by itself; the start date takes its place, so the
             // delay check must be skipped.
             v.StartDelaySeconds = 0;
         },
         "", C::None, 0},
        {"a start at a date needs no delay (Orvo)", kOrvo,
         [](auto& v) {
             v.StartAtDateTime = true;
             v.StartDelaySeconds = 0;
         },
         "", C::None, 0},
        {"a Pavo, which has no start at a date, needs its delay", kPavo,
         [](auto& v) {
             // The flag has no effect on a Pavo, so its delay of 0 is still checked and refused.
             v.StartAtDateTime = true;
             v.StartDelaySeconds = 0;
         },
         "Invalid start delay", C::StartDelay, 50170},
        {"Pavo ignores the start date", kPavo,
         [](auto& v) {
             v.StartAtDateTime = true;
             // The same past start that an Orvo refuses passes here, because the date is not
             // looked at for this class.
             v.StartUTC = v.NowUTC - 0.01;
         },
         "", C::None, 0},
        {"start after calibration expiry", kJov,
         [](auto& v) {
             v.StartAtDateTime = true;
             v.RecalStatus = 5;
             // The start stays one day ahead, so an expiry half a day ahead falls before it. The
             // expected text ends just before the date, which keeps the row free of date
             // formatting.
             v.RecalExpiryUTC = v.NowUTC + 0.5;
         },
         "Start time and date is past calibration expiry date of ", C::StartDate, 50290},
        {"start after expiry, no recalibration", kJov,
         [](auto& v) {
             v.StartAtDateTime = true;
             // The dates equal those of the row above; the status alone turns the expiry check
             // off.
             v.RecalStatus = 3;
             v.RecalExpiryUTC = v.NowUTC + 0.5;
         },
         "", C::None, 0},
        {"upper limit exactly 5 below the maximum", kJov, [](auto& v) { v.Upper[0] = 80; }, "", C::None, 0},
        {"upper limit a hundredth more", kJov, [](auto& v) { v.Upper[0] = 80.01; },
         "Upper temperature limit is above maximum range of logger (80.00 °C)", C::UpperLimit1, 907804},
        {"lower limit below minimum + 5", kOrvo, [](auto& v) { v.Lower[0] = -35.01; },
         "Lower temperature limit is below minimum range of logger (-35.00 °C)", C::LowerLimit1, 907805},
        {"shown in Fahrenheit", kOrvo,
         [](auto& v) {
             // Limits are held in Celsius whatever the display unit. 81 is over the bound of 80
             // °C, and the message converts that bound: 80 × 1.8 + 32 = 176 °F.
             v.Fahrenheit = true;
             v.Upper[0] = 81;
         },
         "Upper temperature limit is above maximum range of logger (176.00 °F)", C::UpperLimit1, 907804},
        {"humidity mode leaves channel 1 alone", kJov,
         [](auto& v) {
             // Mode 2 does not log channel 1, so even a limit of 200 there must not stop the
             // write.
             v.LoggingMode = 2;
             v.Upper[0] = 200;
         },
         "", C::None, 0},
        {"second channel", kOrvo,
         [](auto& v) {
             v.LoggingMode = 4;
             v.Upper[0] = 200;
             // Channel 1 also holds an impossible limit, but mode 4 does not log it, so the first
             // failure must name the third channel.
             v.Upper[2] = 81;
         },
         "Upper temperature (second channel) limit is above maximum range of logger (80.00 °C)", C::UpperLimit3,
         907804},
        {"Yolt upper", kPavo, [](auto& v) { v.Upper[0] = 41; },
         "Upper temperature limit is above maximum range of logger (40.60 °C)", C::UpperLimit1, 907804},
        {"Yolt lower", kPavo, [](auto& v) { v.Lower[0] = -11; },
         "Lower temperature limit is below minimum range of logger (-10.00 °C)", C::LowerLimit1, 907805},
        {"lower limit above the upper", kJov,
         [](auto& v) {
             // Both values lie well inside the logger's range, so the crossing is the one thing
             // wrong. Equal limits, in the next row, are allowed by this check.
             v.Upper[0] = 8;
             v.Lower[0] = 9;
         },
         "The lower limit of Temperature [1] (9.00 °C) is above its upper limit (8.00 °C)", C::LowerLimit1, 907805},
        {"equal limits", kOrvo, [](auto& v) { v.Upper[0] = v.Lower[0] = 5; }, "", C::None, 0},
        {"humidity limits crossed", kOrvo,
         [](auto& v) {
             v.LoggingMode = 3;
             v.Upper[1] = 30;
             // The expected text stops after the first digits of the number, so this row does not
             // fix how humidity is formatted.
             v.Lower[1] = 70;
         },
         "The lower limit of Humidity [2] (70", C::LowerLimit2, 907805},
        {"second channel crossed", kOrvo,
         [](auto& v) {
             v.LoggingMode = 5;
             // This is above the upper limit of 30 set by Good. A later row makes the same change
             // in mode 1, where channel 3 is not logged, and expects no failure.
             v.Lower[2] = 31;
         },
         "The lower limit of Temperature [3] (31.00 °C) is above its upper limit (30.00 °C)", C::LowerLimit3, 907805},
        {"a channel not logged is not checked", kOrvo, [](auto& v) { v.Lower[2] = 31; }, "", C::None, 0},
        {"Pavo limits crossed", kPavo, [](auto& v) { v.Lower[0] = 31; },
         "The lower limit of Temperature [1] (31.00 °C)", C::LowerLimit1, 907805},
        {"passphrase not confirmed", kJov, [](auto& v) { v.Passphrase = "secret"; }, "Password is not verified",
         C::Confirm, 50250},
        {"confirm without passphrase", kOrvo, [](auto& v) { v.Confirm = "secret"; }, "Password is not verified",
         C::Passphrase, 50250},
        {"passphrase too long", kPavo,
         [](auto& v) { v.Passphrase = v.Confirm = QString(33, QLatin1Char('x')); }, "Passphrase exceeds 32 characters",
         C::Passphrase, 50240},
        {"different phrases", kOrvo,
         [](auto& v) {
             v.Passphrase = "secret";
             // The phrases differ in the case of one letter, so the comparison must respect case.
             v.Confirm = "Secret";
         },
         "Password and confirm are different", C::Confirm, 50230},
        {"same phrase, blanks trimmed", kOrvo,
         [](auto& v) {
             // One phrase has a blank at the end and the other at the start; they match because
             // both are trimmed before they are compared.
             v.Passphrase = "secret ";
             v.Confirm = " secret";
         },
         "", C::None, 0},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        TParameterValues v = Good(c.cls);
        c.change(v);
        const std::vector<TValidationFailure> failures = ValidateParameters(v);
        // A row without a text demands an empty list, so a failure of any kind breaks it. The
        // message after the macro is evaluated when the expectation fails, and then the list has a
        // front element to show.
        if (c.first.isEmpty()) {
            EXPECT_TRUE(failures.empty()) << failures.front().Text.toStdString();
            continue;
        }
        // This must stop the test on an empty list, because the lines below call front(), which is
        // undefined on an empty vector.
        ASSERT_FALSE(failures.empty());
        EXPECT_TRUE(failures.front().Text.startsWith(c.first)) << failures.front().Text.toStdString();
        EXPECT_EQ(failures.front().Control, c.control);
        EXPECT_EQ(failures.front().HelpContext, c.help);
    }
}

// Two faults on different pages are both reported, and the order of the list follows the pages. A
// caller that jumps to the first failure thus lands on the earlier page.
TEST(ParameterValidation, TheLoggingPagesFailureComesBeforeTheLimitsPages)
{
    TParameterValues v = Good(kJov);
    v.SamplePeriodSeconds = 3;
    // The limit of 100 is over the bound of 80 and the odd period of 3 is invalid for a Jov, which
    // gives one failure for each page.
    v.Upper[0] = 100;
    const std::vector<TValidationFailure> failures = ValidateParameters(v);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(ParameterControlPage(failures[0].Control), 0);
    EXPECT_EQ(ParameterControlPage(failures[1].Control), 1);
}

// The function returns the trimmed phrase when both entries agree and an empty string otherwise.
// An empty result therefore means there is nothing to send, while "0" has to come through
// unchanged because it is a request in itself.
TEST(ParameterValidation, APendingPassPhraseOnlyForAValidPair)
{
    EXPECT_EQ(PendingPassPhraseOf(" Cold chain ", "Cold chain"), "Cold chain");
    EXPECT_EQ(PendingPassPhraseOf("0", "0"), "0") << "asks the logger to remove its phrase";
    EXPECT_EQ(PendingPassPhraseOf("", ""), "");
    EXPECT_EQ(PendingPassPhraseOf("a", "b"), "");
    EXPECT_EQ(PendingPassPhraseOf("a", ""), "");
}

// The status under the two entry fields is settled by an order of tests, and several rows meet
// more than one condition. Their expected labels fix which one wins.
TEST(ParameterValidation, PassPhraseStatusOfEveryState)
{
    // A single blank counts as empty. The control character in "x\x01y" makes that field invalid,
    // and so do the 34 characters of the long confirm entry, two more than allowed; both rows also
    // differ from their partner, yet invalid is reported before a mismatch. "0" with "00" still
    // means removal, although the two texts are not equal.
    const struct {
        const char* passphrase;
        const char* confirm;
        const char* label;
    } cases[] = {
        {"", " ", "Any existing passphrase in the logger will not be altered"},
        {"", "x", "\"Passphrase\" field is blank"},
        {"x", "", "\"Confirm\" field is blank"},
        {"x\x01y", "x", "The \"Passphrase\" field is invalid"},
        {"x", "0123456789012345678901234567890123", "The \"Confirm\" field is invalid"},
        {"0", "00", "Any existing passphrase will be removed"},
        {"abc", "abc", "The passphrase in the logger will be updated"},
        {"abc", "abd", "\"Passphrase\" and \"Confirm\" fields do not match"},
    };
    for (const auto& c : cases) {
        const TPassphraseStatus status = PassphraseStatusFor(QString::fromLatin1(c.passphrase), QString::fromLatin1(c.confirm));
        EXPECT_EQ(status.Label, QString::fromLatin1(c.label)) << c.passphrase << "/" << c.confirm;
        // The wording of the hint is left open; it must just run over more than one line.
        EXPECT_EQ(status.Hint.count(QLatin1Char('\n')) >= 1, true) << c.label;
    }
}

// One row for the warning panel, built like the rows of the check table but with the control that
// gets the asterisk. None means that the warning belongs to no single field.
struct WarningCase {
    const char* name;
    TKV6LoggerClass cls;
    std::function<void(TParameterValues&)> change;
    QString startsWith;  // empty: the panel is hidden
    TParameterControl asterisk;
};

// The panel has room for one warning, so the function returns the first that applies. Unlike the
// checks, these lines also cover states that do not prevent writing, such as an Orvo starting at a
// date.
TEST(ParameterValidation, TheWarningPanelShowsTheFirstLineThatApplies)
{
    const test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));  // the texts' numbers
    using C = TParameterControl;
    const std::vector<WarningCase> cases = {
        {"nothing", kOrvo, [](auto&) {}, "", C::None},
        {"locked beats everything", kJov,
         [](auto& v) {
             v.Locked = true;
             // This limit would raise the upper temperature warning by itself; the lock has to
             // come first, since nothing can be saved anyway.
             v.Upper[0] = 100;
         },
         "IMPORTANT: This logger is locked.  You will not be able to save the parameters.", C::None},
        {"upper", kJov, [](auto& v) { v.Upper[0] = 81; },
         // The bound named is the one the check before writing refuses beyond.
         "WARNING: The upper temperature limit is set to 81.00 °C which is higher than the maximum temperature this "
         "logger can record (80.00 °C). The logger may not indicate if the upper limit has been exceeded, and you "
         "will be unable to see temperature values above 80.00 °C",
         C::UpperLimit1},
        {"lower", kOrvo, [](auto& v) { v.Lower[0] = -36; }, "WARNING: The lower temperature limit is set to -36.00 °C",
         C::LowerLimit1},
        {"second channel", kOrvo,
         [](auto& v) {
             // The third channel is looked at because mode 5 logs it; in the mode 1 of Good its
             // limit would not count.
             v.LoggingMode = 5;
             v.Upper[2] = 82;
         },
         "WARNING: The upper temperature (second channel) is set to 82.00 °C", C::UpperLimit3},
        {"Yolt range", kPavo, [](auto& v) { v.Upper[0] = 45; },
         "WARNING: The upper temperature limit (45.00 °C) is set higher than the maximum temperature this logger can "
         "record (40.60 °C).",
         C::UpperLimit1},
        {"start not in the future", kJov,
         [](auto& v) {
             v.StartAtDateTime = true;
             // A start equal to the present moment already counts as not in the future, so the
             // comparison has to include equality.
             v.StartUTC = v.NowUTC;
         },
         "WARNING: The \"Start on Date\" option is enabled but the date specified is not in the future.", C::StartDelay},
        {"start more than a year away", kJov,
         [](auto& v) {
             v.StartAtDateTime = true;
             // 366 days is more than a year by any count, leap years included, so the row does not
             // depend on where the exact bound lies.
             v.StartUTC = v.NowUTC + 366;
         },
         "WARNING: The \"Start on Date\" option is enabled and the date specified is more than one year away.",
         C::StartDelay},
        {"Orvo start at a date", kOrvo, [](auto& v) { v.StartAtDateTime = true; },
         "WARNING: You are using a Orvo logger and have enabled the \"Start on Date\" option.", C::StartDelay},
        {"designated use, transport", kOrvo,
         [](auto& v) {
             // The mode keeps its default here and the text speaks of saving; with mode 1, in the
             // next row, it says that the parameters have been modified.
             v.DesignatedUse = true;
             v.Owner = "ACME";
         },
         "WARNING: This logger has been configured for designated use by its owner (ACME). If you save the parameters",
         C::None},
        {"designated use, other mode", kOrvo,
         [](auto& v) {
             v.DesignatedUse = true;
             // No owner is set, so the text shows empty brackets instead of leaving them out.
             v.DesignatedUseMode = 1;
         },
         "WARNING: This logger has been configured for designated use by its owner (). The parameters have been "
         "modified",
         C::None},
        {"Jov class 1 with firmware 3.x.10", KV6LoggerClass::Jov1Jov3,
         [](auto& v) {
             // The firmware warning needs the logger class as well as these numbers: the row below
             // has the same firmware on a Jov3a and expects no warning.
             v.FirmwareMajor = 3;
             v.FirmwareRelease = 10;
         },
         "ATTENTION: There are some limitations to the functionality of the limit delay option", C::AlarmDelay1},
        {"Jov class 2 with the same firmware", kJov,
         [](auto& v) {
             v.FirmwareMajor = 3;
             v.FirmwareRelease = 10;
         },
         "", C::None},
    };
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(c.name);
        TParameterValues v = Good(c.cls);
        c.change(v);
        const TParameterWarning w = ParameterWarningFor(v);
        // For a hidden panel the text alone decides, and the asterisk is not looked at.
        if (c.startsWith.isEmpty()) {
            EXPECT_TRUE(w.Text.isEmpty()) << w.Text.toStdString();
            continue;
        }
        EXPECT_TRUE(w.Text.startsWith(c.startsWith)) << w.Text.toStdString();
        EXPECT_EQ(w.Asterisk, c.asterisk);
    }
}

// One range per channel of the logger serves the warning, the clamp and the check alike.
TEST(ParameterValidation, OneLimitRangeServesTheWarningAndTheCheck)
{
    const test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));  // the texts' numbers
    struct Case {
        const char* name;
        TKV6LoggerClass cls;
        int channel;
        double minimum;
        double maximum;
    };
    // A sensor of -75 to 135 gives -70 to 130, and one of -40 to 85 gives -35 to 80. Humidity
    // keeps its full range and a Pavo takes its Yolt pair. With no sensor declared, or no logger,
    // the range opens to ±1000, so there is still a range to compare against.
    const Case cases[] = {
        {"Jov temperature, 5 inside the sensor", kJov, 1, -70, 130},
        {"Orvo second temperature", kOrvo, 3, -35, 80},
        {"humidity", kOrvo, 2, 0, 100},
        {"Pavo: the Yolt range", kPavo, 1, -10, 40.6},
        {"no declared sensor", kJov, 3, -1000, 1000},
        {"no logger", KV6LoggerClass::NoLogger, 1, -1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TParameterValues v = Good(c.cls);
        v.SensorMaximum = {135, 100, 85, 100};
        v.SensorMinimum = {-75, 0, -40, 0};
        if (c.cls == kOrvo)
            v.SensorMaximum[0] = 85, v.SensorMinimum[0] = -40;
        // The view compares characters; a plain == between the two C strings would compare their
        // addresses. Setting both bounds to 0 is how a channel without a declared sensor is
        // represented.
        if (std::string_view(c.name) == "no declared sensor")
            v.SensorMaximum[2] = v.SensorMinimum[2] = 0;
        // Channels count from 1 while the arrays count from 0, so channel 3 reads index 2.
        const TLimitRange range = ChannelLimitRange(v, c.channel);
        EXPECT_DOUBLE_EQ(range.Minimum, c.minimum);
        EXPECT_DOUBLE_EQ(range.Maximum, c.maximum);
    }
    // A Jov sensor of -75..135: 132 is warned about and refused against 130, -72 against -70.
    TParameterValues v = Good(kJov);
    v.SensorMaximum[0] = 135;
    v.SensorMinimum[0] = -75;
    // The value lies inside the sensor's 135 but beyond the usable 130, which shows that warning
    // and check both apply the margin of 5.
    v.Upper[0] = 132;
    EXPECT_TRUE(ParameterWarningFor(v).Text.contains(QStringLiteral("can record (130.00 °C)")))
        << ParameterWarningFor(v).Text.toStdString();
    ASSERT_FALSE(ValidateParameters(v).empty());
    EXPECT_EQ(ValidateParameters(v).front().Text,
              QStringLiteral("Upper temperature limit is above maximum range of logger (130.00 °C)"));
    // The upper limit goes back into range, so that the lower one is the only fault left for the
    // warning and the check to name.
    v.Upper[0] = 30;
    v.Lower[0] = -72;
    EXPECT_TRUE(ParameterWarningFor(v).Text.contains(QStringLiteral("can record (-70.00 °C)")))
        << ParameterWarningFor(v).Text.toStdString();
    EXPECT_EQ(ValidateParameters(v).front().Text,
              QStringLiteral("Lower temperature limit is below minimum range of logger (-70.00 °C)"));
    // The entered 250 and the replacement 100 are both passed in; the function adds the channel's
    // range to the text and does not change the values.
    EXPECT_EQ(LimitClampedText(v, 2, true, 250, 100),
              QStringLiteral("WARNING: The upper limit of Humidity [2] (250.00 %RH) lies outside the limits this "
                             "logger can use (0.00 %RH to 100.00 %RH) and has been set to 100.00 %RH."));
}

// Limits that make every sample alarm are found on the channels the mode programs only.
TEST(ParameterValidation, AlarmingLimitsNameTheirChannel)
{
    const test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));  // the texts' numbers
    // Channel 1 has equal limits, channel 2 crossed ones, channel 3 limits 0.0005 apart and
    // channel 4 equal ones. The mode passed below picks which of these count, and the number of
    // lines shows that the others were left out.
    const std::array<double, 4> upper{0, 60, 5, 50};
    const std::array<double, 4> lower{0, 70, 5.0005, 50};
    EXPECT_EQ(AlarmingLimitLines(1, upper, lower, false),
              QStringList{QStringLiteral("Temperature [1]: the upper and the lower limit are both 0.00 °C")});
    EXPECT_EQ(AlarmingLimitLines(2, upper, lower, false),
              QStringList{QStringLiteral("Humidity [2]: the lower limit 70.00 %RH is above the upper limit 60.00 %RH")});
    EXPECT_EQ(AlarmingLimitLines(4, upper, lower, true).size(), 1);  // equal within the entries' precision
    EXPECT_EQ(AlarmingLimitLines(5, upper, lower, false).size(), 2);
    // With ordinary limits the list must be empty, which callers can take as nothing to ask about.
    EXPECT_TRUE(AlarmingLimitLines(1, {40, 60, 40, 60}, {-15, 30, -15, 30}, false).isEmpty());
}

TEST(ParameterValidation, YoltRangeAndRecordDuration)
{
    // The arguments are the minimum in Celsius, the step and whether the steps are Fahrenheit. The
    // result is in Celsius in both cases.
    EXPECT_NEAR(YoltMaximumTemperature(-10, 0.2, false), 40.6, 1e-9);
    // In Fahrenheit the steps are Fahrenheit degrees: 14 °F + 253 × 0.5 °F = 140.5 °F.
    EXPECT_NEAR(YoltMaximumTemperature(-10, 0.5, true), (140.5 - 32) / 1.8, 1e-6);
    EXPECT_EQ(YoltResolutionTexts(false).first(), "0.05");
    EXPECT_EQ(YoltResolutionTexts(true).last(), "1.00");
    EXPECT_EQ(YoltResolutionFromText("0.50"), 0.5);
    // Text that is not a number falls back to a step of 0.2 instead of giving 0, which would
    // shrink the range to a single value.
    EXPECT_EQ(YoltResolutionFromText("abc"), 0.2);
    // A period of 1 second is invalid for a Pavo but valid for an Orvo, and 140000 exceeds the Jov
    // maximum of 131070. This agrees with the period checks above.
    EXPECT_EQ(RecordDurationText(kPavo, 1000, 1), "???");
    EXPECT_NE(RecordDurationText(kOrvo, 1000, 1), "???");
    EXPECT_EQ(RecordDurationText(kJov, 1000, 140000), "???");
}

// Designated use demands a named set with an existing file, an assigned colour and a match, and
// ignores the prompt setting. General use passes when the prompt is off, the name is empty or no
// colour is assigned, and a mismatch leads to a question instead of a refusal.
TEST(ColourEnforcement, DecisionForEachKindOfLoggerAndSet)
{
    using O = TColourCheckOutcome;
    // The arguments follow the order in which the facts are found out, from the logger's use to
    // the comparison of the colours, so each row of the table reads as one course of events.
    const auto facts = [](bool du, bool prompt, const char* name, bool exists, bool read, int code, bool match) {
        TColourCheckFacts f;
        f.DesignatedUse = du;
        f.PromptColourMismatch = prompt;
        f.NPSName = QString::fromLatin1(name);
        f.FileExists = exists;
        f.ColourRead = read;
        f.ColourCode = code;
        f.ColoursMatch = match;
        return f;
    };
    // Codes 6 and 2 count as no colour assigned, while 0xFF and 0xFF0000 count as colours. One row
    // marks the colour as unreadable but matching, to show that a failed read outweighs the match.
    const struct {
        const char* name;
        TColourCheckFacts f;
        O outcome;
    } cases[] = {
        {"designated use without a name", facts(true, true, "", false, false, 0, false), O::IDNotFound},
        {"designated use, no file", facts(true, true, "Red", false, false, 0, false), O::FileNotFound},
        {"designated use, colour code 6", facts(true, true, "Red", true, true, 6, false), O::ColourNotAssigned},
        {"designated use, colour unreadable", facts(true, true, "Red", true, false, 0xFF, true), O::ColourNotAssigned},
        {"designated use, match", facts(true, false, "Red", true, true, 0xFF, true), O::Pass},
        {"designated use, mismatch", facts(true, false, "Red", true, true, 0xFF, false), O::Mismatch},
        {"general use, prompt off, file missing", facts(false, false, "Red", false, false, 0, false), O::Pass},
        {"general use, no name", facts(false, true, "", false, false, 0, false), O::Pass},
        {"general use, file missing", facts(false, true, "Red", false, false, 0, false), O::FileNotFound},
        {"general use, no colour", facts(false, true, "Red", true, true, 2, false), O::Pass},
        {"general use, unreadable colour", facts(false, true, "Red", true, false, 0, false), O::Pass},
        {"general use, mismatch", facts(false, true, "Red", true, true, 0xFF0000, false), O::AskMismatch},
        {"general use, match", facts(false, true, "Red", true, true, 0xFF, true), O::Pass},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColourCheckOutcome(c.f), c.outcome) << c.name;
}

TEST(ColourEnforcement, MessagesNameTheSetAndTheLogger)
{
    namespace M = KV6NPSColourEnforcementMessages;
    TColourMessageFacts f;
    // The tab is there on purpose: the details must show it in a visible form, which is checked
    // below.
    f.Owner = QStringLiteral("AC\tME");
    f.NPSName = QStringLiteral("Frozen");
    f.FileName = QStringLiteral("/nps/Frozen.nps");
    f.CaseColour = 0x0000FF;
    f.NPSColourCode = 0xFF0000;
    // The messages separate their lines with carriage returns, so the split gives one entry per
    // line and index 1 is the second line.
    const QStringList mismatch = M::MismatchText(f).split(QLatin1Char('\r'));
    EXPECT_TRUE(mismatch[1].endsWith("The Named Parameter Set in this logger \"Frozen\"")) << mismatch[1].toStdString();
    EXPECT_EQ(mismatch.last(), "Data that starts with \"#\").");
    EXPECT_EQ(M::IDNotFoundText().split(QLatin1Char('\r')).last(), "NPS file.");
    EXPECT_TRUE(M::FileNotFoundText(f).contains("\r   /nps/Frozen.nps\r"));
    // The second line is a rule of exactly 71 underscores.
    EXPECT_EQ(M::MismatchQuestion(f).split(QLatin1Char('\r'))[1], QString(71, QLatin1Char('_')));
    const QString details = M::Details(f);
    EXPECT_TRUE(details.startsWith("    Owner   : ")) << details.toStdString();
    EXPECT_FALSE(details.contains(QLatin1Char('\t'))) << "control characters are shown by name";
    // The facts above do not mark the file as existing, so the details must say No even though a
    // file name is given.
    EXPECT_TRUE(details.contains("    Exists?  : No\r"));
}

}  // namespace
}  // namespace kvw::test
