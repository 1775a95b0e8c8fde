// Parameters written through the dialog's OK, read back by a fresh query, for each family and
// from a named parameter set saved in the dialog; a case-colour mismatch asked about.

#include "foundation/DateTimeValue.h"
#include "loggermodel/KVWNamedParameterSetsUserData.h"
#include "foundation/StringUtilities.h"
#include "loggermodel/MetaStringsRoutines.h"
#include "loggersim/OrvoSimLoggerModel.h"
#include "loggersim/PavoSimLoggerModel.h"
#include "loggerops/parameters/ParametersDialogFixture.h"
#include "loggercomms/DebugLines.h"
#include "shell/KVWDebugPage.h"
#include "controls/ValueEntryFrames.h"

#include <QAction>
#include <QDateEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTimeEdit>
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
    // The dialog's "tomorrow" and the one expected come from one reading, whatever midnight does.
    TLoggerOperationServices services = LoggerOperationServices();
    const TDateTime localNow = services.localNow();
    services.localNow = [localNow] { return localNow; };
    SetLoggerOperationServices(services);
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
            EXPECT_EQ(form.StartDatePicker()->date(), DateTimeToQDateTime(localNow).date().addDays(1))
                << "a past start shows tomorrow";
        }
        EXPECT_TRUE(form.grab().save(GrabPath(QStringLiteral("parameters-%1").arg(family.name))));
        Change(form, 120, QStringLiteral("Dock 7"));
        form.OKButton()->click();
        written = form.result() == QDialog::Accepted && !form.isVisible();
    }));
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    EXPECT_TRUE(written);
    ExpectWritten(Query(), 120, QStringLiteral("Dock 7"));
    // The change is in the event log, once, naming the logger.
    const QStringList lines = EventLines(QStringLiteral("Logger programmed: "));
    ASSERT_EQ(lines.size(), 1) << EventLines().join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains("Logger programmed: " + Facade().GetSerialNumberText() + ";Sample Period,0:02:00;"))
        << lines[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Parameters, EveryFamily, ::testing::Values(kJov, kOrvo, kPavo),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

// Every programmable value the facade holds, in the logger's own units, to compare two reads.
QStringList HeldParameters(const TKV6LoggerInterface& f)
{
    const auto number = [](double v) { return QString::number(v, 'g', 17); };
    QStringList held{QStringLiteral("mode %1").arg(f.GetLoggingMode()),
                     QStringLiteral("period ") + number(f.GetSamplePeriod()),
                     QStringLiteral("delay ") + number(f.GetStartDelay()),
                     QStringLiteral("user data ") + f.GetUserData(),
                     QStringLiteral("fahrenheit %1").arg(f.GetUnitsFahrenheit()),
                     QStringLiteral("minimum ") + number(f.GetMinimumTemperature()),
                     QStringLiteral("resolution ") + number(f.GetResolution()),
                     QStringLiteral("flags %1%2%3%4%5%6%7")
                         .arg(f.GetLoopOverwrite())
                         .arg(f.GetStartWithButton())
                         .arg(f.GetStopWithButton())
                         .arg(f.GetMarkWithButton())
                         .arg(f.GetReuseWithButton())
                         .arg(f.GetEnableLED())
                         .arg(f.GetUpperLimitExternalAlarm())};
    for (int channel = 1; channel <= 2; ++channel)
        held << QStringLiteral("channel %1: %2 %3 %4 %5 %6 %7")
                    .arg(channel)
                    .arg(number(f.GetUpperLimit(channel)), number(f.GetLowerLimit(channel)))
                    .arg(f.GetAlarmDelay(channel))
                    .arg(f.GetSREEnable(channel))
                    .arg(f.GetSREDelay(channel))
                    .arg(f.GetSRELimit(channel));
    return held;
}

class EachTemperatureLogger : public ParametersDialogTest, public ::testing::WithParamInterface<Family> {};

// The dialog shows what the logger holds, and OK with nothing changed leaves the logger as it was:
// a value the dialog cannot show as it stands must not be replaced by one the user never chose.
// A Pavo holds a Yolt resolution of 0.25, which is not one of the dialog's usual steps.
TEST_P(EachTemperatureLogger, OKWithNothingChangedKeepsEveryValueTheLoggerHeld)
{
    const Family& family = GetParam();
    Attach({ReadyLogger(family)});
    Query();
    // Limits the logger holds in its own steps, which need not be the dialog's.
    Answers = {mbYes};
    ASSERT_TRUE(ProgramParameters([](TProgramParametersForm& form) {
        form.Channel(1).UpperTemperature->SetCelsiusValue(4.3F);
        form.Channel(1).LowerTemperature->SetCelsiusValue(-1.7F);
        form.OKButton()->click();
    }));
    Query();
    const QStringList before = HeldParameters(Facade());
    if (family.model == sim::TSimModel::Pavo) {
        ASSERT_EQ(Facade().GetResolution(), sim::TPavoSimIdentity{}.resolution / 100.0);
    }
    Answers = {mbYes};  // a new Jov's limits of 0 and 0 are asked about
    ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
        if (family.model == sim::TSimModel::Pavo) {
            EXPECT_EQ(form.YoltResolutionCombo()->currentText(),
                      QString::number(sim::TPavoSimIdentity{}.resolution / 100.0, 'f', 2));
        }
        form.OKButton()->click();
        EXPECT_FALSE(form.isVisible()) << ShownText();
    }));
    Query();
    EXPECT_EQ(HeldParameters(Facade()), before);
}

INSTANTIATE_TEST_SUITE_P(Parameters, EachTemperatureLogger,
                         ::testing::Values(Family{"Jov3a", sim::TSimModel::Jov3a, false},
                                           Family{"Orvo", sim::TSimModel::Orvo, false}, kPavo),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

// The Debug page's "Packet" and "Command" boxes reach the engines: a query (a read) and a write of
// the parameters trace what each channel names, and nothing of the other channel.
TEST_F(ParametersDialogTest, PacketAndCommandChannelsTraceTheirLinesOfAReadAndAWrite)
{
    constexpr int kPacketBox = 3;
    constexpr int kCommandBox = 4;
    struct TCase {
        const Family& family;
        int box;
        const char* readLine;   // a pattern some line of the read matches; none when empty
        const char* writeLine;  // ... of the write
        const char* otherLine;  // a pattern of the other channel, which no line may match; none when empty
    };
    const TCase cases[] = {
        {kOrvo, kPacketBox, "Command \\(Read Memory\\), Result: \"OK\", Response: \\d+ bytes in ",
         "SendOrvoCommandPacketNoRetries - Write Memory .*, [0-9A-F]{4}$",
         "\\) Write \\d+ bytes? to Code address [0-9a-f]{4}: "},
        {kOrvo, kCommandBox, "", "\\(Write\\w+\\) Write \\d+ bytes? to Code address [0-9a-f]{4}: ",
         "SendOrvoCommandPacketNoRetries - "},
        {kPavo, kCommandBox, "Read \\d+ from \\w+ \\[[0-9A-Fa-f]{4}\\]", "Write to \\w+: ", ""},
        {kJov, kCommandBox, "Set Jov1Jov3 interface result", "Writing fragment ", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.family.name) + (c.box == kPacketBox ? " packets" : " commands"));
        Attach({ReadyLogger(c.family)});
        QCheckBox* box = Form().DebugPage().Box(c.box);
        box->click();
        ASSERT_TRUE(box->isChecked());
        const auto matching = [](const QStringList& lines, const char* pattern) {
            return *pattern == 0 ? 0 : lines.filter(QRegularExpression(QString::fromLatin1(pattern))).size();
        };
        {
            DebugLines read;
            Query();
            const QStringList lines = read.Messages();
            EXPECT_EQ(matching(lines, c.readLine) > 0, *c.readLine != 0) << lines.join('\n').toStdString();
            EXPECT_EQ(matching(lines, c.otherLine), 0) << lines.join('\n').toStdString();
        }
        {
            DebugLines write;
            ASSERT_TRUE(ProgramParameters([](TProgramParametersForm& form) {
                Change(form, 120, QStringLiteral("Traced"));
                form.OKButton()->click();
            }));
            const QStringList lines = write.Messages();
            EXPECT_GT(matching(lines, c.writeLine), 0) << lines.join('\n').toStdString();
            EXPECT_EQ(matching(lines, c.otherLine), 0) << lines.join('\n').toStdString();
        }
        EXPECT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
        box->click();
    }
}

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

// An Orvo logger set to start at a date and time asks first; Yes writes it and the logger waits
// for its start.
TEST_F(ParametersDialogTest, AnOrvoLoggerSetToStartAtATimeStartsCountingDownAfterYes)
{
    Attach({ReadyLogger(kOrvo)});
    Query();
    Answers = {mbYes};
    ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
        form.StartAtDateAndTimeRadio()->setChecked(true);
        const QDateTime start = QDateTime::currentDateTime().addSecs(3600);
        form.StartTimePicker()->setTime(start.time());
        form.StartDatePicker()->setDate(start.date().addDays(1));
        EXPECT_TRUE(form.WarningLabel()->text().startsWith("WARNING: You are using a Orvo logger"));
        form.OKButton()->click();
        EXPECT_FALSE(form.isVisible());
    }));
    ASSERT_EQ(Shown.size(), 1) << Shown.join('|').toStdString();
    EXPECT_TRUE(Shown[0].startsWith("\"Start at this date and time\" is enabled.")) << Shown[0].toStdString();
    EXPECT_EQ(Line->Mode(0), 1) << "waiting for its start";
    const QStringList lines = EventLines(QStringLiteral("Logger programmed: ") + Facade().GetSerialNumberText());
    ASSERT_EQ(lines.size(), 1) << EventLines().join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(";Start At,")) << lines[0].toStdString();
}

// The logger's settings differ from the set's file: No writes the logger and leaves the file.
TEST_F(ParametersDialogTest, NoToUpdatingTheSetsFileWritesTheLoggerOnly)
{
    TNamedParameterSet chill;
    chill.SamplePeriod = 240 / 86400.0;
    ASSERT_TRUE(RequireNPSSaveOK(QStringLiteral("test"), QStringLiteral("Chill"), chill));
    Attach({ReadyLogger(kOrvo)});
    Query();
    Answers = {mbNo};
    ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
        QStringList lines = form.UserDataLines();
        PutNPSNameInUserDataMemoLine5(lines, QStringLiteral("Chill"));
        form.SetUserDataLines(lines);
        form.SamplePeriodTimePicker()->setValue(300);
        form.OKButton()->click();
        EXPECT_FALSE(form.isVisible());
    }));
    ASSERT_EQ(Shown.size(), 1) << Shown.join('|').toStdString();
    EXPECT_TRUE(Shown[0].contains("The settings that differ are:")) << Shown[0].toStdString();
    EXPECT_TRUE(Shown[0].contains("Sample Period")) << Shown[0].toStdString();
    EXPECT_EQ(Query().period, 300);
    TNamedParameterSet inFile;
    ASSERT_TRUE(LoadUserNPSFile(QStringLiteral("test"), QStringLiteral("Chill"), inFile));
    EXPECT_NEAR(inFile.SamplePeriod * 86400, 240, 1e-6);
}

// Another logger put in while the dialog is open: OK writes neither, and the refusal is kept in the
// event log under the logger whose parameters were shown.
TEST_F(ParametersDialogTest, AWriteRefusedForAnotherLoggerInTheReaderIsKeptInTheEventLog)
{
    Attach({ReadyLogger(kPavo, 4300301), ReadyLogger(kPavo, 4300302)});
    Query();
    ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
        form.SamplePeriodTimePicker()->setValue(300);
        Line->Present(1);
        form.OKButton()->click();
    }));
    ASSERT_EQ(Shown.filter(QStringLiteral("is not the logger whose parameters are shown")).size(), 1) << ShownText();
    const QStringList refused = EventLines(QStringLiteral("Logger ?4300301: parameters not written: "));
    ASSERT_EQ(refused.size(), 1) << EventLines().join(u'\n').toStdString();
    EXPECT_TRUE(refused[0].contains(QStringLiteral("?4300302"))) << refused[0].toStdString();
    EXPECT_TRUE(EventLines(QStringLiteral("Logger programmed: ")).isEmpty());
    for (const int unit : {1, 0}) {
        Line->Present(unit);
        EXPECT_NE(Query().period, 300) << "unit " << unit;
    }
}

// Meta strings: the pop-up fills the five lines with tokens; tokens written reach the logger
// expanded with its own serial number and owner.
TEST_F(ParametersDialogTest, MetaStringTokensReachTheLoggerExpanded)
{
    Attach({ReadyLogger(kOrvo)});
    Query();
    ASSERT_TRUE(ProgramParameters([&](TProgramParametersForm& form) {
        QAction* add = form.UserDataPopup()->findChild<QAction*>(QStringLiteral("PopupAddMetastrings"));
        ASSERT_NE(add, nullptr);
        add->trigger();
        const QStringList lines = form.UserDataLines();
        ASSERT_EQ(lines.size(), 5);
        for (const QString& line : lines)
            EXPECT_EQ(line.size(), 40) << line.toStdString();
        EXPECT_TRUE(lines[3].startsWith("%SN% %Firmware% %%TEMP%%"));
        form.SetUserDataLines({QStringLiteral("Probe A"), QStringLiteral("%SN% %Owner%")});
        form.OKButton()->click();
        EXPECT_FALSE(form.isVisible());
    }));
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    Query();
    TCommaTextStringList stored;
    stored.SetCommaText(Facade().GetUserData());
    ASSERT_GE(stored.size(), 2);
    EXPECT_EQ(EncodedUserDataToDisplayText(stored[1]).trimmed(),
              Facade().GetSerialNumberText() + QLatin1Char(' ') + Facade().GetOwner().trimmed())
        << stored[1].toStdString();
    ASSERT_TRUE(ProgramParameters([](TProgramParametersForm& form) {
        EXPECT_EQ(form.UserDataLines().value(1).trimmed(), "%SN% %Owner%") << "shown as tokens again";
    }));
}

}  // namespace
}  // namespace kvw::test
