// The parameters dialog through the main window's "Parameters" command: what it shows, what it
// refuses, and that refused or cancelled writes leave the logger as it was.

#include "loggermodel/KVWNamedParameterSetsUserData.h"
#include "loggersim/OrvoSimLoggerModel.h"
#include "loggerops/parameters/ParametersDialogFixture.h"
#include "controls/ValueEntryFrames.h"
#include "foundation/DateTimeValue.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "support/ScopedLocale.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimeZone>

namespace kvw::test {
namespace {

// Values the checks refuse, and questions the user cancels: the dialog stays open with the
// failing control focused and the logger keeps its parameters.
TEST_F(ParametersDialogTest, RefusedOrCancelledWritesLeaveTheLoggerAsItWas)
{
    const ScopedLocale english(QLocale::c());  // the texts below hold "." decimals
    struct Case {
        const char* name;
        Family family;
        std::function<void(TProgramParametersForm&)> change;
        std::deque<TMsgDlgBtn> answers;
        QString shownStartsWith;
        QString focused;  // object name of the focused control, or empty
    };
    const std::vector<Case> cases = {
        {"Jov 3 s", kJov, [](auto& f) { f.SamplePeriodTimePicker()->setValue(3); }, {},
         "Sample period must be multiple of 2 seconds", "SamplePeriodTimePicker"},
        {"start delay 9 s", kOrvo, [](auto& f) { f.StartDelayTimePicker()->setValue(9); }, {}, "Invalid start delay",
         "STartDelayTimePicker"},
        {"passphrase not confirmed", kOrvo, [](auto& f) { f.PasswordEdit()->setText("secret"); }, {},
         "Password is not verified", "Confirm_edit_box"},
        {"upper limit above the sensor", kJov,
         [](auto& f) { f.Channel(1).UpperTemperature->SetCelsiusValue(200.0F); }, {},
         "Upper temperature limit is above maximum range of logger", "ValueSpin"},
        {"lower limit above the upper", kOrvo,
         [](auto& f) {
             f.Channel(1).UpperTemperature->SetCelsiusValue(8.0F);
             f.Channel(1).LowerTemperature->SetCelsiusValue(9.0F);
         },
         {}, "The lower limit of Temperature [1] (9.00 °C) is above its upper limit (8.00 °C)", "ValueSpin"},
        {"humidity limits crossed", kOrvo,
         [](auto& f) {
             f.LoggingRadio(3)->setChecked(true);
             f.Channel(2).UpperHumidity->SetValue(30.0F);
             f.Channel(2).LowerHumidity->SetValue(70.0F);
         },
         {}, "The lower limit of Humidity [2] (70", "Channel2LowerLimit"},
        {"Orvo start at a date: No", kOrvo,
         [](auto& f) {
             f.StartAtDateAndTimeRadio()->setChecked(true);
             f.SamplePeriodTimePicker()->setValue(300);
         },
         {mbNo}, "\"Start at this date and time\" is enabled.  The logger will start at:", ""},
        {"no file for the named set: Cancel", kOrvo,
         [](auto& f) {
             QStringList lines = f.UserDataLines();
             PutNPSNameInUserDataMemoLine5(lines, QStringLiteral("Nowhere"));
             f.SetUserDataLines(lines);
             f.SamplePeriodTimePicker()->setValue(300);
             GlobalSettings().Prompts.ColourMismatch = false;
         },
         {mbCancel}, "This logger contains parameters from a Parameter Set \"Nowhere\" ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlobalSettings().Prompts.ColourMismatch = true;
        Attach({ReadyLogger(c.family)});
        const TReadBack before = Query();
        Shown.clear();
        Answers = c.answers;
        ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
            c.change(form);
            form.OKButton()->click();
            EXPECT_TRUE(form.isVisible()) << "the dialog stays open";
            if (!c.focused.isEmpty()) {
                ASSERT_NE(form.focusWidget(), nullptr);
                EXPECT_EQ(form.focusWidget()->objectName(), c.focused);
            }
        }));
        ASSERT_FALSE(Shown.isEmpty());
        EXPECT_TRUE(Shown.first().startsWith(c.shownStartsWith)) << Shown.first().toStdString();
        const TReadBack after = Query();
        EXPECT_EQ(after.period, before.period) << "nothing written";
        EXPECT_EQ(after.delay, before.delay);
    }
}

// The warning panel follows the controls.
TEST_F(ParametersDialogTest, TheWarningPanelFollowsTheControls)
{
    const ScopedLocale english(QLocale::c());  // the texts below hold "." decimals
    Attach({ReadyLogger(kOrvo)});
    ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
        form.Channel(1).UpperTemperature->frRealValueEntry()->ValueSpin()->setText(QStringLiteral("200"));
        EXPECT_TRUE(form.WarningPanel()->isVisibleTo(&form));
        EXPECT_TRUE(form.WarningLabel()->text().startsWith("WARNING: The upper temperature limit is set to 200.00 °C"))
            << form.WarningLabel()->text().toStdString();
        form.Pages()->setCurrentIndex(TProgramParametersForm::kLimitsPage);
        EXPECT_TRUE(form.Channel(1).UpperAsterisk->isVisibleTo(&form));
        EXPECT_TRUE(form.grab().save(GrabPath(QStringLiteral("parameters-warning"))));
        form.Channel(1).UpperTemperature->frRealValueEntry()->ValueSpin()->setText(QStringLiteral("30"));
        EXPECT_FALSE(form.WarningPanel()->isVisibleTo(&form));
        form.PasswordEdit()->setText(QStringLiteral("0"));
        form.ConfirmEdit()->setText(QStringLiteral("0"));
        EXPECT_EQ(form.PassphraseStatusLabel()->text(), "Any existing passphrase will be removed");
    }));
}

// The warning about a start at a date reads the logger clock, as every other date of the dialog: on
// a clock two days ahead of the wall clock's, a start tomorrow by the wall clock is not in the future.
TEST_F(ParametersDialogTest, TheStartWarningReadsTheLoggerClock)
{
    Attach({ReadyLogger(kJov)});
    const TLoggerOperationServices kept = LoggerOperationServices();
    TLoggerOperationServices ahead = kept;  // the local wall clock is left as it is
    ahead.nowUTC = [] { return NowUTC() + 2.0; };
    SetLoggerOperationServices(ahead);
    ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
        form.Channel(1).UpperTemperature->SetCelsiusValue(5.0F);
        form.Channel(1).LowerTemperature->SetCelsiusValue(-2.0F);
        form.Channel(2).UpperHumidity->SetValue(80.0F);
        form.Channel(2).LowerHumidity->SetValue(20.0F);
        form.StartAtDateAndTimeRadio()->setChecked(true);
        const QDateTime tomorrow = QDateTime::currentDateTime().addDays(1);
        form.StartDatePicker()->setDate(tomorrow.date());
        form.StartTimePicker()->setTime(tomorrow.time());
        EXPECT_TRUE(form.WarningLabel()->text().startsWith(
            "WARNING: The \"Start on Date\" option is enabled but the date specified is not in the future."))
            << form.WarningLabel()->text().toStdString();
    }));
    SetLoggerOperationServices(kept);
}

// One range per logger serves the entry's clamp, the warning and the check: a limit typed beyond it
// is set to the range's end and told, in the warning panel and once more by OK, which writes nothing
// then; the next OK writes the clamped limit.
TEST_F(ParametersDialogTest, ALimitTypedBeyondTheLoggersRangeIsClampedAndTold)
{
    struct Case {
        const char* name;
        Family family;
        int channel;
        bool upper;
        const char* typed;
    };
    const Case cases[] = {
        {"Orvo upper", kOrvo, 1, true, "99999"},   {"Orvo lower", kOrvo, 1, false, "-99999"},
        {"humidity upper", kOrvo, 2, true, "250"}, {"humidity lower", kOrvo, 2, false, "-5"},
        {"Jov upper", kJov, 1, true, "132"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Attach({ReadyLogger(c.family)});
        Shown.clear();
        double bound = 0;
        bool told = false;
        bool written = false;
        ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
            form.LoggingRadio(c.channel == 2 ? 3 : 1)->setChecked(true);
            const TLimitRange range = ChannelLimitRange(form.GatherValues(), c.channel);
            bound = c.upper ? range.Maximum : range.Minimum;
            form.Pages()->setCurrentIndex(TProgramParametersForm::kLimitsPage);
            TFSpinEdit* spin = form.LimitSpin(c.channel, c.upper);
            spin->selectAll();
            QTest::keyClicks(spin, QString::fromLatin1(c.typed));
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(spin, &out);
            EXPECT_NEAR(form.LimitValue(c.channel, c.upper), bound, 0.01);
            const QString warning = form.WarningLabel()->text();
            told = warning.contains(QStringLiteral("lies outside the limits this logger can use")) &&
                   warning.contains(LimitValueText(c.channel, bound, form.UnitsFahrenheit()));
            EXPECT_TRUE(told) << warning.toStdString();
            form.OKButton()->click();
            EXPECT_TRUE(form.isVisible()) << "the clamp is told before anything is written";
            form.OKButton()->click();
            written = !form.isVisible();
        }));
        ASSERT_FALSE(Shown.isEmpty());
        EXPECT_TRUE(Shown.first().contains(QStringLiteral("has been set to"))) << Shown.first().toStdString();
        EXPECT_TRUE(written) << Shown.join('|').toStdString();
        Query();
        const double stored = c.upper ? Facade().GetUpperLimit(c.channel) : Facade().GetLowerLimit(c.channel);
        EXPECT_NEAR(stored, bound, kLimitTolerance);
    }
}

// Equal limits would make every sample of the trip alarm: OK asks, naming the channel; No writes
// nothing and keeps the dialog open, Yes writes them.
TEST_F(ParametersDialogTest, EqualLimitsAreAskedAboutBeforeTheyAreWritten)
{
    Attach({ReadyLogger(kOrvo)});
    const TReadBack before = Query();
    ASSERT_GT(before.upper, 1.0);
    for (const TMsgDlgBtn answer : {mbNo, mbYes}) {
        SCOPED_TRACE(answer == mbNo ? "No" : "Yes");
        Shown.clear();
        Answers = {answer};
        bool closed = false;
        ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
            form.LoggingRadio(1)->setChecked(true);
            form.Channel(1).UpperTemperature->SetCelsiusValue(0.0F);
            form.Channel(1).LowerTemperature->SetCelsiusValue(0.0F);
            form.OKButton()->click();
            closed = !form.isVisible();
        }));
        ASSERT_EQ(Shown.size(), 1) << Shown.join('|').toStdString();
        EXPECT_TRUE(Shown[0].contains(QStringLiteral("Temperature [1]: the upper and the lower limit are both ") +
                                      LimitValueText(1, 0.0, false)))
            << Shown[0].toStdString();
        const TReadBack after = Query();
        EXPECT_EQ(closed, answer == mbYes);
        EXPECT_NEAR(after.upper, answer == mbYes ? 0.0 : before.upper, 0.01);
        EXPECT_NEAR(after.lower, answer == mbYes ? 0.0 : before.lower, 0.01);
    }
}

// A logger that is not Ready gets the mode error and no dialog.
TEST_F(ParametersDialogTest, ALoggingLoggerGetsTheModeErrorAndNoDialog)
{
    sim::TSimLoggerSetup setup = ReadyLogger(kOrvo);
    setup.trip = sim::SimWaveTrip(30, true, setup.serialNumber);
    Attach({setup});
    EXPECT_FALSE(ProgramParameters([](TProgramParametersForm&) {}));
    ASSERT_EQ(Shown.size(), 1) << Shown.join('|').toStdString();
    EXPECT_TRUE(Shown[0].contains("Unable to program logger parameters")) << Shown[0].toStdString();
    EXPECT_TRUE(Shown[0].contains("The logger parameters cannot be altered if:"));
}

// A designated-use logger (Medical Red) whose user data names no set is refused.
TEST_F(ParametersDialogTest, ADesignatedUseLoggerWithoutASetNameIsRefused)
{
    Attach({ReadyLogger(kOrvo)});
    Line->WithPacket(0, [](sim::TPacketSimFirmware& f) {
        f.Area(0)[std::size_t(sim::kOrvoSimAddressB) + 16 + 421] = 13;
    });
    const TReadBack before = Query();
    Shown.clear();
    ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
        EXPECT_TRUE(form.WarningLabel()->text().startsWith("WARNING: This logger has been configured for designated use"));
        form.SetUserDataLines({QStringLiteral("no set named")});
        form.SamplePeriodTimePicker()->setValue(360);
        form.OKButton()->click();
        EXPECT_TRUE(form.isVisible());
    }));
    ASSERT_FALSE(Shown.isEmpty());
    EXPECT_TRUE(Shown.first().contains("no Named Parameter Set name specified in the user data.")) << Shown.first().toStdString();
    EXPECT_EQ(Query().period, before.period);
}

// The dialog writes only the logger it was filled from: another one put in the reader while the
// dialog is open is refused and keeps its parameters.
TEST_F(ParametersDialogTest, AnotherLoggerPutInTheReaderIsNotWrittenWithTheseParameters)
{
    Attach({ReadyLogger(kOrvo, 1111111), ReadyLogger(kOrvo, 2222222)});
    Line->Present(1);
    const TReadBack before = Query();
    Line->Present(0);
    Shown.clear();
    ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
        form.SamplePeriodTimePicker()->setValue(300);
        Line->Present(1);
        form.OKButton()->click();
        EXPECT_TRUE(form.isVisible());
    }));
    ASSERT_FALSE(Shown.isEmpty());
    EXPECT_TRUE(Shown.first().startsWith("The logger in the reader (")) << Shown.first().toStdString();
    EXPECT_EQ(Query().period, before.period);
    EXPECT_EQ(Facade().GetSerialNumber(), 2222222u);
}

// A locked logger: the dialog only shows its parameters; OK and Apply write nothing.
TEST_F(ParametersDialogTest, ALockedLoggersParametersCannotBeSaved)
{
    Attach({ReadyLogger(kOrvo)});
    Line->WithPacket(0, [](sim::TPacketSimFirmware& f) {
        f.Area(0)[std::size_t(sim::kOrvoSimAddressB) + 16 + 445] |= 1;
    });
    const TReadBack before = Query();
    Shown.clear();
    ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
        EXPECT_TRUE(form.FormIsLocked());
        EXPECT_EQ(form.WarningLabel()->text(),
                  "IMPORTANT: This logger is locked.  You will not be able to save the parameters.");
        for (int i = 0; i < TProgramParametersForm::EnableCount; ++i)
            EXPECT_FALSE(form.EnableCheckBox(i)->isEnabled()) << i;
        EXPECT_FALSE(form.OKButton()->isEnabled());
        form.SamplePeriodTimePicker()->setValue(300);
        form.ApplyButton()->click();
        EXPECT_TRUE(form.isVisible());
    }));
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    EXPECT_EQ(Query().period, before.period);
}

// "Save Defaults" makes the controls the logging defaults; "Load Defaults" brings them back.
TEST_F(ParametersDialogTest, SaveAndLoadDefaults)
{
    Attach({ReadyLogger(kOrvo)});
    ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
        form.SamplePeriodTimePicker()->setValue(420);
        form.Channel(1).AlarmDelay->setValue(7);
        form.SaveDefaultsButton()->click();
        EXPECT_NEAR(DefaultsNamedParameterSet().SamplePeriod * 86400, 420, 1e-6);
        EXPECT_TRUE(QFileInfo::exists(GetUserNPSFileName(QString::fromLatin1(kDefaultsNPSName))));
        form.SamplePeriodTimePicker()->setValue(60);
        form.Channel(1).AlarmDelay->setValue(1);
        form.LoadDefaultsButton()->click();
        EXPECT_EQ(form.SamplePeriodTimePicker()->value(), 420);
        EXPECT_EQ(form.Channel(1).AlarmDelay->value(), 7);
    }));
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
}

}  // namespace
// A start typed into the pickers, the date in the locale's own short format (German "dd.MM.yy", US
// "M/d/yy") and then the time, is the start kept: typed with the cursor at the start, inside the
// first part, or over the whole text selected. One typed already past is refused at OK, named as
// read in the display zone, and the dialog stays open.
TEST_F(ParametersDialogTest, AStartTypedInTheLocalesShortFormatIsKept)
{
    Attach({ReadyLogger(kJov)});
    for (const char* name : {"de_DE", "en_US"}) {
        const ScopedLocale locale{QLocale(QString::fromLatin1(name))};
        RunProgramAgain();  // its dialogs made in the locale, as a user's are
        Shown.clear();
        ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
            form.StartAtDateAndTimeRadio()->setChecked(true);
            QDateEdit* date = form.StartDatePicker();
            QTimeEdit* time = form.StartTimePicker();
            ASSERT_EQ(date->displayFormat(), QLocale().dateFormat(QLocale::ShortFormat)) << name;
            const QDate wanted = QDate::currentDate().addDays(45);
            const QString typed = QLocale().toString(wanted, QLocale::ShortFormat);
            const auto typeInto = [](QDateTimeEdit* edit, int entry, const QString& text) {
                edit->setFocus();
                auto* line = edit->findChild<QLineEdit*>();
                if (entry == 2)
                    edit->selectAll();
                else
                    line->setCursorPosition(entry);
                QTest::keyClicks(edit, text);
            };
            for (const int entry : {0, 1, 2}) {
                SCOPED_TRACE(std::string(name) + " entry " + std::to_string(entry) + ": " + typed.toStdString());
                date->setDate(QDate::currentDate().addDays(3));
                time->setTime(QTime(17, 5, 40));
                typeInto(date, entry, typed);
                typeInto(time, entry, QStringLiteral("09:30:00"));
                EXPECT_EQ(date->date(), wanted) << date->text().toStdString();
                EXPECT_EQ(time->time(), QTime(9, 30)) << time->text().toStdString();
            }

            const QDate past = QDate::currentDate().addDays(-2);
            date->setDate(QDate::currentDate().addDays(3));
            typeInto(date, 2, QLocale().toString(past, QLocale::ShortFormat));
            typeInto(time, 2, QStringLiteral("09:30:00"));
            form.OKButton()->click();
            EXPECT_TRUE(form.isVisible());
            ASSERT_EQ(Shown.size(), 1) << ShownText();
            const QDateTime typedAt(past, QTime(9, 30), QTimeZone::systemTimeZone());
            EXPECT_TRUE(Shown.front().contains(QStringLiteral("already passed"))) << ShownText();
            EXPECT_TRUE(Shown.front().contains(UTCToDisplayStampZoneText(QDateTimeToDateTime(typedAt.toUTC()))))
                << ShownText();
        }));
    }
}

}  // namespace kvw::test
