// Parameters written through the dialog's OK, read back by a fresh query, for each family and
// from a named parameter set saved in the dialog; a case-colour mismatch asked about.

#include "loggermodel/KVWNamedParameterSetsUserData.h"
#include "loggersim/OrvoSimLoggerModel.h"
#include "loggerops/parameters/ParametersDialogFixture.h"
#include "shell/controls/ValueEntryFrames.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

namespace kvw::test {
namespace {

class EveryFamily : public ParametersDialogTest, public ::testing::WithParamInterface<Family> {};

// The dialog shows the queried logger's parameters; changed values written through OK read back
// equal from a fresh query.
TEST_P(EveryFamily, ShowsTheLoggersParametersAndWritesTheChangedOnes)
{
    const Family& family = GetParam();
    Attach({ReadyLogger(family)});
    const TReadBack before = Query();
    const bool pavo = family.model == sim::TSimModel::Pavo;
    bool written = false;
    ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
        EXPECT_EQ(form.SamplePeriodTimePicker()->value(), before.period);
        EXPECT_EQ(form.StartDelayTimePicker()->value(), before.delay);
        EXPECT_EQ(form.Channel(1).AlarmDelay->value(), before.alarmDelay);
        EXPECT_NEAR(form.Channel(1).UpperTemperature->GetCelsiusValue(), before.upper, 0.01);
        EXPECT_TRUE(form.LoggingRadio(1)->isVisibleTo(&form));
        EXPECT_EQ(form.LoggingRadio(2)->isVisibleTo(&form), family.humidity) << "only the channels it has";
        EXPECT_EQ(form.StartAtDateAndTimeRadio()->isEnabled(), !pavo);
        EXPECT_EQ(form.YoltLoggingRangeGroup()->isVisibleTo(&form), pavo);
        EXPECT_EQ(form.PassphraseStatusLabel()->text(), "Any existing passphrase in the logger will not be altered");
        EXPECT_FALSE(form.LoggerMimicImage()->pixmap().isNull());
        if (Facade().GetStartOnUTCDateTime() < LoggerOperationServices().nowUTC()) {
            EXPECT_EQ(form.StartDatePicker()->date(), QDate::currentDate().addDays(1)) << "a past start shows tomorrow";
        }
        EXPECT_TRUE(form.grab().save(ArtefactPath(QStringLiteral("parameters-%1").arg(family.name))));
        Change(form, 120, QStringLiteral("Dock 7"));
        form.OKButton()->click();
        written = form.result() == QDialog::Accepted && !form.isVisible();
    }));
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    EXPECT_TRUE(written);
    ExpectWritten(Query(), 120, QStringLiteral("Dock 7"));
}

INSTANTIATE_TEST_SUITE_P(Parameters, EveryFamily, ::testing::Values(kJov, kOrvo, kPavo),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

// A set saved from the dialog programs a second logger the same way.
TEST_F(ParametersDialogTest, ASetSavedFromTheDialogProgramsAnotherLoggerTheSameWay)
{
    for (const Family& family : {kJov, kOrvo}) {
        SCOPED_TRACE(family.name);
        Attach({ReadyLogger(family, 1111111), ReadyLogger(family, 2222222)});
        FileDialog.Name = QStringLiteral("Cold Store %1").arg(family.name);
        ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
            Change(form, 240, QStringLiteral("From a set"));
            form.NPSFrame()->NPSSaveAsButton()->click();
            EXPECT_TRUE(UserNPSFileExists(FileDialog.Name));
            const QStringList memo = form.UserDataLines();
            EXPECT_EQ(FindNPSNameInMemo(&memo), FileDialog.Name);
            form.OKButton()->click();
            EXPECT_FALSE(form.isVisible());
        }));
        EXPECT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
        const TReadBack first = Query();
        ExpectWritten(first, 240, QStringLiteral("From a set"));

        Line->Present(1);
        const TReadBack fresh = Query();
        EXPECT_NE(fresh.period, 240);
        ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
            form.NPSFrame()->SelectNPSInCombo(FileDialog.Name);
            form.NPSFrame()->HistoryComboFrame1ComboSelect();
            EXPECT_EQ(form.SamplePeriodTimePicker()->value(), 240) << "the set is in the controls";
            form.OKButton()->click();
            EXPECT_FALSE(form.isVisible());
        }));
        EXPECT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
        const TReadBack second = Query();
        ExpectWritten(second, 240, QStringLiteral("From a set"));
        EXPECT_EQ(Facade().GetSerialNumber(), 2222222u);
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
    }
}

// A general-use logger whose set has another colour than its case is asked: No writes nothing
// and keeps the dialog open, Yes writes.
TEST_F(ParametersDialogTest, AGeneralUseLoggerIsAskedAboutACaseColourMismatch)
{
    TNamedParameterSet blue;
    blue.Colour = 0xFF0000;  // the Orvo simulator's case is yellow
    blue.SamplePeriod = 180 / 86400.0;
    blue.UserData = QStringLiteral("\"Blue goods\",,,,\"#Blue\"");
    ASSERT_TRUE(RequireNPSSaveOK(QStringLiteral("test"), QStringLiteral("Blue"), blue));
    Attach({ReadyLogger(kOrvo)});
    const TReadBack before = Query();
    for (const TMsgDlgBtn answer : {mbNo, mbYes}) {
        Shown.clear();
        Answers = {answer};
        bool open = true;
        ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
            form.NPSFrame()->SelectNPSInCombo(QStringLiteral("Blue"));
            form.NPSFrame()->HistoryComboFrame1ComboSelect();
            form.OKButton()->click();
            open = form.isVisible();
        }));
        ASSERT_FALSE(Shown.isEmpty());
        EXPECT_TRUE(Shown.first().startsWith("Named Parameter Set Color Mismatch")) << Shown.first().toStdString();
        EXPECT_EQ(open, answer == mbNo);
        EXPECT_EQ(Query().period, answer == mbNo ? before.period : 180);
    }
}

}  // namespace
}  // namespace kvw::test
