// What the automatic mode writes into a logger: told in the log and the event log, held to the
// logger's range, refused when a limit is no number, and asked about when it would stop a channel
// the logger logs. Nobody at a display to answer leaves the logger as it was.

#include "AutoModeFixture.h"
#include "support/TestSupport.h"

#include "foundation/UserInterfacePresenter.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace kvw::test {
namespace {

constexpr int kReady = 0;
constexpr int kStopped = 3;

class AutoModeParameters : public AutoModeJourney {
protected:
    void SetUp() override
    {
        UseTestFolders();
        stopWhenScriptDone = true;
    }
    void TearDown() override
    {
        SetUserInterfacePresenter(&Presenter);
        AutoModeJourney::TearDown();
    }

    void Run()
    {
        Mode().Memo().clear();
        RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    }

    static sim::TSimLoggerSetup Logger(sim::TSimModel model, std::uint32_t serial, bool humidityTrip)
    {
        sim::TSimLoggerSetup setup;
        setup.model = model;
        setup.serialNumber = serial;
        setup.humiditySensor = humidityTrip;
        if (humidityTrip) {
            setup.trip = sim::SimWaveTrip(30, true);
            setup.trip.stopped = true;
        }
        return setup;
    }

    static void SaveSet(const QString& name, const TNamedParameterSet& set)
    {
        const QString file = GetUserNPSFileName(name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QString errorText, errorKind;
        ASSERT_TRUE(NPSSaveOK(QStringLiteral("test"), name, file, errorText, errorKind, set)) << errorText.toStdString();
    }

    // The log's lines from `from` on, without their numbers and times.
    QStringList MemoLines(const QString& from)
    {
        QStringList lines;
        for (const QString& text : MemoText().split(u'\n'))
            if (const qsizetype at = text.indexOf(from); at >= 0)
                lines << text.mid(at);
        return lines;
    }
    // As the log shows them: its plain text has ordinary spaces for the unbreakable ones.
    QStringList EventLines() const
    {
        QStringList lines;
        for (std::int64_t i = 1; i <= eventLog->GetTotalLines(); ++i)
            lines << eventLog->GetLine(i).replace(QChar(0xA0), u' ');
        return lines;
    }
};

// As shipped ("Defaults", temperature only) the mode meets temperature and humidity loggers: before
// the first logger changes it asks once, naming the logger and its humidity channel. No, which is
// also what Enter and a run without a display answer, stops the run as the operator's choice and
// leaves the logger stopped with its trip; Yes programs it and every later logger of the show, and
// the log and the event log say what each was given.
TEST_F(AutoModeParameters, ASetThatStopsAChannelIsAskedAboutOnceAndWhatIsWrittenIsTold)
{
    struct TCase {
        const char* name;
        int answer;  // 0: no display; -1: the dialog's default, as Enter gives it
    };
    std::uint32_t serial = 4100301;
    for (const TCase& c : {TCase{"no", mrNo}, TCase{"enter", -1}, TCase{"no display", 0}, TCase{"yes", mrYes}}) {
        SCOPED_TRACE(c.name);
        const std::uint32_t first = serial++;
        StartLine({Logger(sim::TSimModel::Orvo, first, true), Logger(sim::TSimModel::Orvo, serial++, true)});
        AutoModeSettings& a = GlobalSettings().AutoMode;
        a = AutoModeSettings{};
        a.Timeout = 1;
        a.ReadLogger = a.SaveKVFile = a.ReuseLogger = true;
        ASSERT_TRUE(a.LoadParameters);
        ASSERT_TRUE(InitialiseDefaultsNPS());
        Presenter.Requests.clear();
        Presenter.Answers.clear();
        if (c.answer > 0)
            Presenter.Answers = {{c.answer}};
        TConsolePresenter console;
        if (c.answer == 0)
            SetUserInterfacePresenter(&console);
        script = {0, 1};
        Run();
        SetUserInterfacePresenter(&Presenter);

        const QString memo = MemoText();
        if (c.answer != 0) {
            ASSERT_EQ(Presenter.Requests.size(), 1u) << DialogTexts().join(u'|').toStdString();
            EXPECT_EQ(Presenter.Requests[0].DefaultButton, mbNo) << "the default leaves the logger as it was";
            const QString asked = Presenter.Requests[0].Text;
            EXPECT_TRUE(asked.contains(QStringLiteral("Orvo ")) && asked.contains(QString::number(first)))
                << asked.toStdString();
            EXPECT_TRUE(asked.contains(QStringLiteral("Humidity [2]"))) << asked.toStdString();
            EXPECT_TRUE(asked.contains(QStringLiteral("\"Defaults\""))) << asked.toStdString();
        }
        const QStringList written = MemoLines(QStringLiteral("Parameters written to logger Orvo"));
        if (c.answer != mrYes) {
            // The operator's choice, told as one: no error, the run stopped.
            const QStringList chosen = MemoLines(QStringLiteral("Parameters not loaded: the logger would stop logging "
                                                                "Humidity [2], and the answer was No. Logger Orvo "));
            ASSERT_EQ(chosen.size(), 1) << memo.toStdString();
            EXPECT_TRUE(chosen[0].endsWith(QStringLiteral("%1 is left as it was.").arg(first))) << chosen[0].toStdString();
            EXPECT_EQ(EventLines().filter(chosen[0]).size(), 1) << EventLines().join(u'\n').toStdString();
            EXPECT_TRUE(memo.endsWith(QStringLiteral("Auto mode stopped as chosen"))) << memo.toStdString();
            EXPECT_FALSE(memo.contains(QStringLiteral("Error"))) << memo.toStdString();
            EXPECT_TRUE(Mode().ErrorText().isEmpty()) << Mode().ErrorText().toStdString();
            EXPECT_TRUE(written.isEmpty());
            EXPECT_EQ(line->Mode(0), kStopped) << "left as it was, its trip unread and kept";
            TearDown();
            continue;
        }
        EXPECT_EQ(memo.count(QStringLiteral("Completed.  REMOVE LOGGER.")), 2) << memo.toStdString();
        ASSERT_EQ(written.size(), 2) << memo.toStdString();
        for (const QString& text : written) {
            EXPECT_TRUE(text.contains(QStringLiteral("from \"Defaults\": sample period "))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("; start delay "))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("; Temperature [1] "))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral(", alarm delay 5 samples"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("Humidity"))) << text.toStdString();
        }
        const QStringList events = EventLines().filter(QStringLiteral("[AUTO MODE]"));
        for (const QString& text : written)
            EXPECT_EQ(events.filter(text).size(), 1) << text.toStdString() << "\n" << events.join(u'\n').toStdString();
        // The loggers hold what the log says.
        TKV6LoggerInterface reader;
        for (int unit = 0; unit < 2; ++unit) {
            SCOPED_TRACE(unit);
            QueryUnit(reader, unit);
            ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
            EXPECT_EQ(reader.GetLoggerMode(), KV6LoggerMode::Ready);
            EXPECT_EQ(reader.GetLoggingMode(), 1);
            EXPECT_TRUE(written[unit].contains(reader.GetSerialNumberText())) << written[unit].toStdString();
            EXPECT_NEAR(reader.GetUpperLimit(1), DefaultsNamedParameterSet().UpperLimit[0], 0.1);
            EXPECT_NEAR(reader.GetLowerLimit(1), DefaultsNamedParameterSet().LowerLimit[0], 0.1);
            EXPECT_NEAR(reader.GetSamplePeriod(), DefaultsNamedParameterSet().SamplePeriod, 1e-9);
            reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        }
        TearDown();
    }
}

// A set's limits beyond what a logger can use are set to the nearest it can, and the log and the
// event log say so; a limit the set's file holds as no number refuses the set by name and leaves
// the logger as it was, on the named-set route as on "load defaults", where the file was read at
// start-up and its reader took the default for that limit.
TEST_F(AutoModeParameters, LimitsAreHeldToTheLoggersRangeAndALimitThatIsNoNumberRefusesTheSet)
{
    struct TCase {
        const char* name;
        sim::TSimModel model;
        double upper;
        double lower;
        bool refused;
        bool defaults = false;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TCase cases[] = {
        {"Jov3a", sim::TSimModel::Jov3a, 500.0, -500.0, false},
        {"Orvo", sim::TSimModel::Orvo, 167499.0, -60.0, false},
        {"Pavo", sim::TSimModel::Pavo, 40.0, -30.0, false},
        {"no number", sim::TSimModel::Jov3a, nan, -5.0, true},
        {"no number in Defaults", sim::TSimModel::Jov3a, nan, -5.0, true, true},
    };
    std::uint32_t serial = 4100401;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartLine({Logger(c.model, serial++, false)});
        TNamedParameterSet set;
        set.Colour = NPSColour::NotSpecified;
        set.LoggingMode = 1;
        set.UpperLimit[0] = c.upper;
        set.LowerLimit[0] = c.lower;
        set.MinTemperature = -10.0;  // a Pavo logger's range: 253 steps of 0.1 from here
        set.Resolution = 0.1;
        const QString name = c.defaults ? QStringLiteral("Defaults") : QStringLiteral("Wide set");
        SaveSet(name, set);
        AutoModeSettings& a = GlobalSettings().AutoMode;
        a.LoadParameters = true;
        a.LoadDefaults = c.defaults;
        a.NPSID = name;
        if (c.defaults) {
            ASSERT_TRUE(InitialiseDefaultsNPS());
            ASSERT_TRUE(std::isfinite(DefaultsNamedParameterSet().UpperLimit[0])) << "the reader's default";
        }
        script = {0};
        Run();

        const QString memo = MemoText();
        TKV6LoggerInterface reader;
        QueryUnit(reader, 0);
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        if (c.refused) {
            const QString error =
                QStringLiteral("Parameter set \"%1\" not loaded: the upper limit of Temperature [1] is no number").arg(name);
            EXPECT_TRUE(memo.contains(error)) << memo.toStdString();
            EXPECT_FALSE(EventLines().filter(error).isEmpty());
            EXPECT_TRUE(memo.endsWith(QStringLiteral("Auto mode cancelled because of errors"))) << memo.toStdString();
            EXPECT_FALSE(reader.GetUserData().contains(name)) << "not programmed";
            EXPECT_FALSE(memo.contains(QStringLiteral("Parameters written"))) << memo.toStdString();
            reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
            if (c.defaults) {
                ASSERT_TRUE(QFile::remove(GetUserNPSFileName(name)));
                ASSERT_TRUE(InitialiseDefaultsNPS());
            }
            TearDown();
            continue;
        }
        EXPECT_TRUE(Mode().ErrorText().isEmpty()) << memo.toStdString();
        // The range the logger declares: its sensor's less a 5-degree margin, or a Pavo's Yolt range.
        const bool pavo = c.model == sim::TSimModel::Pavo;
        const double top = pavo ? -10.0 + 253 * 0.1 : reader.GetSensorRangeMaximum(1) - 5.0;
        const double bottom = pavo ? -10.0 : reader.GetSensorRangeMinimum(1) + 5.0;
        ASSERT_LT(top, c.upper);
        EXPECT_NEAR(reader.GetUpperLimit(1), top, 0.1);
        EXPECT_NEAR(reader.GetLowerLimit(1), std::max(bottom, c.lower), 0.1);
        const QStringList told = MemoLines(QStringLiteral("WARNING: The upper limit of Temperature [1]"));
        ASSERT_EQ(told.size(), 1) << memo.toStdString();
        EXPECT_TRUE(told[0].contains(QStringLiteral("has been set to"))) << told[0].toStdString();
        EXPECT_EQ(EventLines().filter(told[0]).size(), 1)
            << told[0].toStdString() << "\n" << EventLines().join(u'\n').toStdString();
        EXPECT_EQ(MemoLines(QStringLiteral("Parameters written to logger")).size(), 1) << memo.toStdString();
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        TearDown();
    }
}

// A set that asks for a sensor the logger lacks is refused by name before the first change: the
// trip is read and saved, the logger is neither re-used nor programmed and keeps its trip.
TEST_F(AutoModeParameters, ASetNeedingASensorTheLoggerLacksIsRefusedBeforeTheLoggerChanges)
{
    struct TCase {
        sim::TSimModel model;
        const char* loggerName;
        int loggingMode;
        const char* missing;
    };
    const TCase cases[] = {
        {sim::TSimModel::Jov3a, "Jov3a", 3, "humidity sensor"},
        {sim::TSimModel::Orvo, "Orvo", 5, "second temperature sensor"},
    };
    std::uint32_t serial = 4100501;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.loggerName);
        sim::TSimLoggerSetup setup = Logger(c.model, serial++, false);
        setup.trip = sim::SimWaveTrip(60, false);
        setup.trip.stopped = true;
        StartLine({setup});
        TNamedParameterSet set;
        set.Colour = NPSColour::NotSpecified;
        set.LoggingMode = c.loggingMode;
        SaveSet(QStringLiteral("Both channels"), set);
        AutoModeSettings& a = GlobalSettings().AutoMode;
        a.ReadLogger = a.SaveKVFile = a.ReuseLogger = a.StartLogger = true;
        a.LoadParameters = true;
        a.LoadDefaults = false;
        a.NPSID = QStringLiteral("Both channels");
        script = {0};
        Run();

        const QString memo = MemoText();
        const QStringList refused = MemoLines(
            QStringLiteral("Parameter set \"Both channels\" not loaded into logger %1 ").arg(QLatin1String(c.loggerName)));
        ASSERT_EQ(refused.size(), 1) << memo.toStdString();
        EXPECT_TRUE(refused[0].endsWith(
            QStringLiteral("%1: this logger has no %2").arg(setup.serialNumber).arg(QLatin1String(c.missing))))
            << refused[0].toStdString();
        EXPECT_EQ(EventLines().filter(refused[0]).size(), 1) << EventLines().join(u'\n').toStdString();
        EXPECT_FALSE(memo.contains(QStringLiteral("Reusing logger."))) << memo.toStdString();
        EXPECT_TRUE(memo.endsWith(QStringLiteral("Auto mode cancelled because of errors"))) << memo.toStdString();
        EXPECT_EQ(line->Mode(0), kStopped) << "left as it was";
        ExpectTripFile(KVXFolder() + QStringLiteral("/S_%1.kvx").arg(setup.serialNumber), 0);
        TKV6LoggerInterface reader;
        QueryUnit(reader, 0);
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        EXPECT_EQ(reader.GetSamplesLogged(), int(line->Recorded(0).temperatures.size())) << "its trip kept";
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        TearDown();
    }
}

// Every setting the write changes is named with its old and new value, in the log and the event
// log: a Pavo logger's resolution and range, an Orvo logger's LED among them. A write that changes
// nothing names nothing.
TEST_F(AutoModeParameters, EachSettingTheWriteChangesIsNamed)
{
    StartLine({Logger(sim::TSimModel::Pavo, 4100601, false), Logger(sim::TSimModel::Orvo, 4100602, false)});
    TKV6LoggerInterface reader;
    QueryUnit(reader, 0);
    ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
    const double resolution = reader.GetResolution();
    const double bottom = reader.GetMinimumTemperature();
    QueryUnit(reader, 1);
    ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
    const bool led = reader.GetEnableLED();
    reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
    line->Present(-1);
    TNamedParameterSet set;
    set.Colour = NPSColour::NotSpecified;
    set.LoggingMode = 1;
    set.UpperLimit[0] = 30.0;
    set.LowerLimit[0] = -5.0;
    set.MinTemperature = -40.0;
    set.Resolution = 0.5;
    set.EnableLED = !led;
    ASSERT_NE(resolution, 0.5);
    ASSERT_NE(bottom, -40.0);
    SaveSet(QStringLiteral("Coarse"), set);
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a.LoadParameters = true;
    a.LoadDefaults = false;
    a.NPSID = QStringLiteral("Coarse");
    const auto onOff = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };

    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "changed" : "written again");
        script = {0, 1};
        Run();
        EXPECT_EQ(MemoText().count(QStringLiteral("Completed.  REMOVE LOGGER.")), 2) << MemoText().toStdString();
        const QStringList pavo = MemoLines(QStringLiteral("Settings changed in logger Pavo "));
        const QStringList orvo = MemoLines(QStringLiteral("Settings changed in logger Orvo "));
        if (!first) {
            EXPECT_TRUE(pavo.isEmpty() && orvo.isEmpty()) << MemoText().toStdString();
            break;
        }
        ASSERT_EQ(pavo.size(), 1) << MemoText().toStdString();
        ASSERT_EQ(orvo.size(), 1) << MemoText().toStdString();
        EXPECT_TRUE(pavo[0].contains(QStringLiteral("resolution from %1 \u00B0C to %2 \u00B0C")
                                         .arg(QLocale().toString(resolution), QLocale().toString(0.5))))
            << pavo[0].toStdString();
        EXPECT_TRUE(pavo[0].contains(QStringLiteral("temperature range from "))) << pavo[0].toStdString();
        EXPECT_TRUE(orvo[0].contains(QStringLiteral("LED from %1 to %2").arg(onOff(led), onOff(!led))))
            << orvo[0].toStdString();
        for (const QString& text : {pavo[0], orvo[0]})
            EXPECT_EQ(EventLines().filter(text).size(), 1) << EventLines().join(u'\n').toStdString();
        // The loggers hold what the lines say.
        QueryUnit(reader, 0);
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        EXPECT_NEAR(reader.GetResolution(), 0.5, 1e-9);
        EXPECT_NEAR(reader.GetMinimumTemperature(), -40.0, 0.01);
        QueryUnit(reader, 1);
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        EXPECT_EQ(reader.GetEnableLED(), !led);
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        line->Present(-1);
    }
}

}  // namespace
}  // namespace kvw::test
