// What the automatic mode writes into a logger: told in the log and the event log, held to the
// logger's range, refused when a limit is no number, and asked about when it would stop a channel
// the logger logs. Nobody at a display to answer leaves the logger as it was.

#include "AutoModeFixture.h"
#include "support/TestSupport.h"

#include "foundation/UserInterfacePresenter.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"

#include <QDir>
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
// the first logger changes it asks once, naming the logger and its humidity channel. No, or nobody
// at a display, leaves the logger stopped with its trip; Yes programs it and every later logger of
// the show, and the log and the event log say what each was given.
TEST_F(AutoModeParameters, ASetThatStopsAChannelIsAskedAboutOnceAndWhatIsWrittenIsTold)
{
    struct TCase {
        const char* name;
        int answer;  // 0: no display
    };
    std::uint32_t serial = 4100301;
    for (const TCase& c : {TCase{"no", mrNo}, TCase{"no display", 0}, TCase{"yes", mrYes}}) {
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
            const QString asked = Presenter.Requests[0].Text;
            EXPECT_TRUE(asked.contains(QStringLiteral("Orvo ")) && asked.contains(QString::number(first)))
                << asked.toStdString();
            EXPECT_TRUE(asked.contains(QStringLiteral("Humidity [2]"))) << asked.toStdString();
            EXPECT_TRUE(asked.contains(QStringLiteral("\"Defaults\""))) << asked.toStdString();
        }
        const QStringList written = MemoLines(QStringLiteral("Parameters written to logger Orvo"));
        if (c.answer != mrYes) {
            EXPECT_TRUE(memo.contains(QStringLiteral("Parameters not loaded: the logger would stop logging Humidity [2]")))
                << memo.toStdString();
            EXPECT_TRUE(memo.endsWith(QStringLiteral("Auto mode cancelled because of errors"))) << memo.toStdString();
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
// the logger as it was.
TEST_F(AutoModeParameters, LimitsAreHeldToTheLoggersRangeAndALimitThatIsNoNumberRefusesTheSet)
{
    struct TCase {
        const char* name;
        sim::TSimModel model;
        double upper;
        double lower;
        bool refused;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TCase cases[] = {
        {"Jov3a", sim::TSimModel::Jov3a, 500.0, -500.0, false},
        {"Orvo", sim::TSimModel::Orvo, 167499.0, -60.0, false},
        {"Pavo", sim::TSimModel::Pavo, 40.0, -30.0, false},
        {"no number", sim::TSimModel::Jov3a, nan, -5.0, true},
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
        SaveSet(QStringLiteral("Wide set"), set);
        AutoModeSettings& a = GlobalSettings().AutoMode;
        a.LoadParameters = true;
        a.LoadDefaults = false;
        a.NPSID = QStringLiteral("Wide set");
        script = {0};
        Run();

        const QString memo = MemoText();
        TKV6LoggerInterface reader;
        QueryUnit(reader, 0);
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        if (c.refused) {
            const QString error = QStringLiteral("Parameter set \"Wide set\" not loaded: the upper limit of Temperature [1] is no number");
            EXPECT_TRUE(memo.contains(error)) << memo.toStdString();
            EXPECT_FALSE(EventLines().filter(error).isEmpty());
            EXPECT_TRUE(memo.endsWith(QStringLiteral("Auto mode cancelled because of errors"))) << memo.toStdString();
            EXPECT_FALSE(reader.GetUserData().contains(QStringLiteral("Wide set"))) << "not programmed";
            reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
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

}  // namespace
}  // namespace kvw::test
