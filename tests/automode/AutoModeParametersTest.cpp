// What the automatic mode writes into a logger: told in the log and the event log, held to the
// logger's range, refused when a limit is no number, and asked about when it would stop a channel
// the logger logs. Nobody at a display to answer leaves the logger as it was.

#include "AutoModeFixture.h"
#include "support/ScopedLocale.h"
#include "support/TestSupport.h"

#include "automode/KV6AutoModeSequence.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/UserInterfacePresenter.h"
#include "foundation/XMLConfigurationFiles.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "loggerops/KV6LoggerSettingChanges.h"
#include "loggerops/KV6ParameterValidation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <optional>

namespace kvw::test {
namespace {

constexpr int kReady = 0;
constexpr int kLogging = 2;
constexpr int kStopped = 3;

class AutoModeParametersJourney : public AutoModeJourney {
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
            setup.trip = sim::SimWaveTrip(30, true, setup.serialNumber);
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

// Every setting a parameter write can change is named with its old and new value, as the logger
// holds them before and after. The settings are not listed here: they are the keys of the set's
// own file, each key (and each channel of a channel key that the logger has) changed alone from
// set A's text to set B's and written by the mode's own write step onto a logger holding A.
// Wherever the write changed a byte of the logger's memory, what the logger reads back names each
// change, from what to what; a new key of the file that B leaves as A has it fails, until B gives
// it a value of its own. The mode itself tells exactly what the logger reads back.
class AutoModeParameters : public AutoModeParametersJourney {
protected:
    struct TMutation {
        QString key;
        int item = -1;  // the channel's item of a channel key; -1: the whole text
        QString text;   // B's text for it
    };

    static TNamedParameterSet SetA(bool twoChannels)
    {
        TNamedParameterSet a;
        a.Colour = NPSColour::NotSpecified;
        a.UserData = QStringLiteral("\"Dock 3\"");
        a.LoggingMode = twoChannels ? 3 : 1;
        a.SamplePeriod = 1.0 / 1440;
        a.StartDelay = 1.0 / 1440;
        a.StartOnUTCDateTime = NowUTC() + 30;
        a.MinTemperature = -20.0;  // a Pavo logger's range: 253 steps of 0.2 from here
        a.Resolution = 0.2;
        for (std::size_t i = 0; i < a.UpperLimit.size(); ++i) {
            const bool humidity = i % 2 == 1;
            a.UpperLimit[i] = humidity ? 80.0 : 25.0;
            a.LowerLimit[i] = humidity ? 20.0 : -5.0;
            a.AlarmDelay[i] = 2;
            a.SREEnable[i] = true;
            a.SREDelay[i] = 2;
            a.SRELimit[i] = 3;
        }
        return a;
    }

    // Another value for every key: each set alone is one a logger of its family takes, but for a
    // logging mode that needs a sensor the logger lacks, which is refused before anything changes.
    static TNamedParameterSet SetB(bool twoChannels)
    {
        TNamedParameterSet b = SetA(twoChannels);
        b.Colour = 0x00A0A0;
        b.Created = b.Modified = b.Accessed = 45000.0;
        b.UserData = QStringLiteral("\"Dock 4\"");
        b.Password = QStringLiteral("Other phrase 7");
        b.LoggingMode = twoChannels ? 1 : 3;
        b.SamplePeriod = 2.0 / 1440;
        b.StartDelay = 3.0 / 1440;
        b.StartOnDateTimeEnable = true;
        b.StartOnUTCDateTime = NowUTC() + 40;
        b.LoopOverwrite = b.StartWithButton = b.StopWithButton = b.MarkWithButton = b.ReuseWithButton = true;
        b.MarkWithEvent = b.EnableLED = b.LowerLimitExternalAlarm = b.UpperLimitExternalAlarm = true;
        b.SREExternalAlarm = b.LowBatteryExternalAlarm = true;
        b.MinTemperature = -25.0;
        b.Resolution = 0.5;
        b.Fahrenheit = true;
        for (std::size_t i = 0; i < b.UpperLimit.size(); ++i) {
            b.LoggedParameter[i] = b.LoggedParameter[i] == 1 ? 2 : 1;
            b.UpperLimit[i] += 3.0;
            b.LowerLimit[i] -= 3.0;
            b.AlarmDelay[i] = 4;
            b.SREEnable[i] = false;
            b.SREDelay[i] = 4;
            b.SRELimit[i] = 5;
        }
        return b;
    }

    static TXMLConfiguration SetFile(const QString& name, const TNamedParameterSet& set)
    {
        SaveSet(name, set);
        TXMLConfiguration file(QStringLiteral("KelvanorixNPS"));
        file.LoadFromFile(GetUserNPSFileName(name));
        return file;
    }

    // One change of B for each key of A's file; a channel key for each of the `channels` first.
    static std::vector<TMutation> Mutations(const TXMLConfiguration& a, const TXMLConfiguration& b, int channels)
    {
        std::vector<TMutation> mutations;
        QDomDocument document;
        document.setContent(a.XMLText());
        for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString key = e.tagName();
            const QString was = a.ReadText(key, QString());
            const QString other = b.ReadText(key, QString());
            EXPECT_NE(was, other) << key.toStdString() << ": set B must change it, and the write's change of it be told";
            if (CommaTextCount(was) != kNPSChannelCount) {
                mutations.push_back({key, -1, other});
                continue;
            }
            for (int item = 0; item < channels; ++item)
                if (CommaTextItem(was, item) != CommaTextItem(other, item))
                    mutations.push_back({key, item, CommaTextItem(other, item)});
        }
        return mutations;
    }

    // A's file with the one change, under the name the mode loads.
    static void WriteMutation(const QString& fileA, const TMutation& m, const QString& fileName)
    {
        TXMLConfiguration file(QStringLiteral("KelvanorixNPS"));
        file.LoadFromFile(fileA);
        QString text = m.text;
        if (m.item >= 0) {
            QStringList items = SplitCommaItems(file.ReadText(m.key, QString()));
            items[m.item] = m.text;
            text = JoinCommaItems(items);
        }
        file.WriteText(m.key, text);
        ASSERT_TRUE(file.SaveToFile(fileName));
    }

    // The logger's whole memory as the simulator holds it, and the bytes of it the computer wrote
    // since the last look: a counter or clock the logger keeps itself is no setting.
    struct TMemory {
        std::vector<std::uint8_t> bytes;
        std::vector<std::size_t> written;
    };
    TMemory Memory(int unit)
    {
        TMemory m;
        line->WithJov(unit, [&](sim::TJovSimFirmware& f) {
            m.bytes.assign(f.Internal().begin(), f.Internal().end());
            m.bytes.insert(m.bytes.end(), f.External().begin(), f.External().end());
            for (const auto& w : f.InternalWriteLog())
                m.written.push_back(w.address);
            for (const auto& w : f.ExternalWriteLog())
                for (std::size_t i = 0; i < w.count; ++i)
                    m.written.push_back(f.Internal().size() + w.address + i);
            f.ClearInternalWriteLog();
            f.ClearExternalWriteLog();
        });
        line->WithPacket(unit, [&](sim::TPacketSimFirmware& f) {
            std::vector<std::size_t> starts;
            for (int area = 0; area < 5; ++area) {
                starts.push_back(m.bytes.size());
                m.bytes.insert(m.bytes.end(), f.Area(area).begin(), f.Area(area).end());
            }
            for (const auto& w : f.WriteLog())
                for (std::size_t i = 0; i < w.count; ++i)
                    m.written.push_back(starts[std::size_t(w.area)] + w.address + i);
            f.ClearWriteLog();
        });
        return m;
    }

    // The bytes the last write changed: "offset: old -> new", empty for none.
    static QString WrittenChanges(const TMemory& before, const TMemory& after)
    {
        QStringList changed;
        for (const std::size_t at : after.written)
            if (at < before.bytes.size() && before.bytes[at] != after.bytes[at])
                changed << QStringLiteral("%1: %2 -> %3").arg(at).arg(before.bytes[at]).arg(after.bytes[at]);
        changed.removeDuplicates();
        return changed.join(QStringLiteral(", "));
    }

    // The settings the logger of `unit` holds, read by a query of its own.
    TLoggerSettings Query(int unit)
    {
        TKV6LoggerInterface reader;
        OnLine(reader);
        QueryUnit(reader, unit);
        EXPECT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        TLoggerSettings settings = LoggerSettingsOf(reader);
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        line->Present(-1);
        return settings;
    }

    // Writes the set as the mode's write step does, then reads the logger back.
    static void WriteAndReadBack(TKV6LoggerInterface& reader, const TNamedParameterSet& set)
    {
        QString error;
        ASSERT_EQ(AutoModeSteps().writeParameters(reader, reader.GetSerialNumber(), set, error), 0) << error.toStdString();
        reader.ReadKernelInformation();
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
    }

    void ExpectEachSettingNamed(sim::TSimModel model, bool twoChannels)
    {
        GlobalSettings().Prompts.ColourMismatch = false;
        const TXMLConfiguration a = SetFile(QStringLiteral("Base"), SetA(twoChannels));
        const TXMLConfiguration b = SetFile(QStringLiteral("Other"), SetB(twoChannels));
        const std::vector<TMutation> mutations = Mutations(a, b, twoChannels ? 2 : 1);
        const QString fileA = GetUserNPSFileName(QStringLiteral("Base"));
        const QString fileK = GetUserNPSFileName(QStringLiteral("One change"));
        TNamedParameterSet setA;
        ASSERT_TRUE(ReadNPSFile(QStringLiteral("test"), fileA, setA));
        // A logger that a change leaves other than Ready (a start at a date starts an Orvo) is
        // replaced by the next; the last takes the mode's own turn.
        constexpr int kLoggers = 4;
        std::vector<sim::TSimLoggerSetup> loggers;
        for (int i = 0; i < kLoggers; ++i) {
            sim::TSimLoggerSetup setup;
            setup.model = model;
            setup.serialNumber = 4200001 + std::uint32_t(i);
            setup.humiditySensor = twoChannels;
            loggers.push_back(setup);
        }
        // On the line's clock: the writes' pauses and the reads back cost no wall time.
        StartLine(loggers, std::make_shared<sim::TSimLineClock>());

        int unit = 0;
        TKV6LoggerInterface reader;
        OnLine(reader);
        QueryUnit(reader, unit);
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        for (const TMutation& m : mutations) {
            SCOPED_TRACE((m.key + (m.item < 0 ? QString() : QStringLiteral("[%1]").arg(m.item + 1)) +
                          QStringLiteral(" -> ") + m.text)
                             .toStdString());
            if (reader.GetLoggerMode() != KV6LoggerMode::Ready) {
                ASSERT_LT(++unit, kLoggers - 1);
                reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
                QueryUnit(reader, unit);
                ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
            }
            WriteMutation(fileA, m, fileK);
            TNamedParameterSet set;
            ASSERT_TRUE(ReadNPSFile(QStringLiteral("test"), fileK, set));
            bool lacksSensor = false;  // refused by name before anything changes
            for (int channel = 1; channel <= 3; ++channel)
                lacksSensor |= LoggingModeLogsChannel(set.LoggingMode, channel) && !reader.LoggerHasParameter(channel);
            if (lacksSensor)
                continue;
            WriteAndReadBack(reader, setA);
            const TLoggerSettings before = LoggerSettingsOf(reader);
            const TMemory memoryBefore = Memory(unit);
            WriteAndReadBack(reader, set);
            const QString written = WrittenChanges(memoryBefore, Memory(unit));
            const QStringList changes = ChangedSettingTexts(before, LoggerSettingsOf(reader));
            if (written.isEmpty()) {
                EXPECT_TRUE(changes.isEmpty()) << changes.join(u'|').toStdString();
                continue;
            }
            EXPECT_FALSE(changes.isEmpty()) << "the write changed the logger (" << written.toStdString()
                                            << ") and no setting read back tells it";
            for (const QString& change : changes) {
                const QRegularExpressionMatch named =
                    QRegularExpression(QStringLiteral("^(.+) from (.*) to (.*)$")).match(change);
                ASSERT_TRUE(named.hasMatch()) << change.toStdString();
                EXPECT_NE(named.captured(2), named.captured(3)) << change.toStdString();
            }
        }
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        line->Present(-1);

        // The mode's turn on a new logger: what it tells is what the logger reads back.
        const int last = kLoggers - 1;
        const TLoggerSettings before = Query(last);
        AutoModeSettings& settings = GlobalSettings().AutoMode;
        settings.LoadParameters = true;
        settings.LoadDefaults = false;
        settings.NPSID = QStringLiteral("Base");
        script = {last};
        Run();
        const QStringList expected = ChangedSettingTexts(before, Query(last));
        ASSERT_FALSE(expected.isEmpty());
        const QStringList told = MemoLines(QStringLiteral("Settings changed in logger "));
        ASSERT_EQ(told.size(), 1) << MemoText().toStdString();
        EXPECT_TRUE(told[0].endsWith(QStringLiteral("%1: %2").arg(line->Setup(last).serialNumber).arg(expected.join(QStringLiteral("; ")))))
            << told[0].toStdString() << "\nread back: " << expected.join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(EventLines().filter(told[0]).size(), 1) << EventLines().join(u'\n').toStdString();
    }

    // A logger with a trip of 60 samples, stopped or still logging, alone on the line.
    sim::TSimLoggerSetup StartTripLine(sim::TSimModel model, std::uint32_t serial, bool logging)
    {
        sim::TSimLoggerSetup setup = Logger(model, serial, false);
        setup.trip = sim::SimWaveTrip(60, false, setup.serialNumber);
        setup.trip.stopped = !logging;
        StartLine({setup});
        return setup;
    }

    // A whole turn that stops (when asked), reads, saves, re-uses, programs `set` as `name` and starts.
    void RunWholeTurnWithSet(const QString& name, const TNamedParameterSet& set, bool stop)
    {
        SaveSet(name, set);
        AutoModeSettings& a = GlobalSettings().AutoMode;
        a.ReadLogger = a.SaveKVFile = a.ReuseLogger = a.StartLogger = true;
        a.StopLogger = stop;
        a.LoadParameters = true;
        a.LoadDefaults = false;
        a.NPSID = name;
        script = {0};
        Run();
    }
};

// As shipped ("Defaults", temperature only) the mode meets temperature and humidity loggers: before
// each logger changes it asks, naming that logger and its humidity channel. No, which is also what
// Enter, Escape and a run without a display answer, stops the run as the operator's choice and leaves
// the logger stopped with its trip; Yes programs that logger only, and the log and the event log say
// what each was given and which of its settings changed, from what to what. A logger the step cannot
// program (not re-used, so not Ready) is not asked about at all.
TEST_F(AutoModeParameters, ASetThatStopsAChannelIsAskedAboutForEachLoggerAndWhatIsWrittenIsTold)
{
    struct TCase {
        const char* name;
        int answer;  // 0: no display; -1: the dialog's default, as Enter gives it
        bool reuse = true;
    };
    std::uint32_t serial = 4100301;
    for (const TCase& c : {TCase{"no", mrNo}, TCase{"enter", -1}, TCase{"no display", 0}, TCase{"yes", mrYes},
                           TCase{"not ready", mrYes, false}}) {
        SCOPED_TRACE(c.name);
        const std::uint32_t first = serial++;
        const std::uint32_t second = serial++;
        StartLine({Logger(sim::TSimModel::Orvo, first, true), Logger(sim::TSimModel::Orvo, second, true)});
        AutoModeSettings& a = GlobalSettings().AutoMode;
        a = AutoModeSettings{};
        a.Timeout = 1;
        a.ReadLogger = a.SaveKVFile = true;
        a.ReuseLogger = c.reuse;
        ASSERT_TRUE(a.LoadParameters);
        ASSERT_TRUE(InitialiseDefaultsNPS());
        Presenter.Requests.clear();
        Presenter.Answers.clear();
        if (c.answer > 0)
            Presenter.Answers = {{c.answer}, {c.answer}};
        TConsolePresenter console;
        if (c.answer == 0)
            SetUserInterfacePresenter(&console);
        script = {0, 1};
        Run();
        SetUserInterfacePresenter(&Presenter);

        const QString memo = MemoText();
        if (!c.reuse) {
            EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(u'|').toStdString();
            EXPECT_TRUE(memo.contains(QStringLiteral("Error: Cannot program parameters unless logger is \"Ready\"")))
                << memo.toStdString();
            EXPECT_EQ(line->Mode(0), kStopped);
            TearDown();
            continue;
        }
        if (c.answer != 0) {
            ASSERT_EQ(Presenter.Requests.size(), c.answer == mrYes ? 2u : 1u) << DialogTexts().join(u'|').toStdString();
            for (std::size_t i = 0; i < Presenter.Requests.size(); ++i) {
                const TMessageRequest& request = Presenter.Requests[i];
                EXPECT_EQ(request.DefaultButton, mbNo) << "the default leaves the logger as it was";
                EXPECT_EQ(request.EscapeButton, mbNo);
                const QString asked = request.Text;
                EXPECT_TRUE(asked.contains(QStringLiteral("Orvo ") + LoggerSerialNumberText(i == 0 ? first : second)))
                    << asked.toStdString();
                EXPECT_TRUE(asked.contains(QStringLiteral("Humidity [2]"))) << asked.toStdString();
                EXPECT_TRUE(asked.contains(QStringLiteral("\"Defaults\""))) << asked.toStdString();
            }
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
        // What changed: the channel no longer logged has no line of its own, the user data names
        // its line, old and new.
        const QStringList changed = MemoLines(QStringLiteral("Settings changed in logger Orvo"));
        ASSERT_EQ(changed.size(), 2) << memo.toStdString();
        for (const QString& text : changed) {
            EXPECT_TRUE(text.contains(QStringLiteral("logging from Temperature, Humidity to Temperature")))
                << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("of Humidity"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("; user data line 5 from \"\" to \"#Defaults\"")))
                << text.toStdString();
        }
        const QStringList events = EventLines().filter(QStringLiteral("[AUTO MODE]"));
        for (const QString& text : written + changed)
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
            const QString serialText = LoggerSerialNumberText(serial - 1);
            ASSERT_EQ(c.model, sim::TSimModel::Jov3a);
            const QString error = QStringLiteral("Parameter set \"%1\" not loaded into logger Jov3a %2: the upper limit "
                                                 "of Temperature [1] is no number")
                                      .arg(name, serialText);
            EXPECT_TRUE(memo.contains(error)) << memo.toStdString();
            EXPECT_FALSE(EventLines().filter(error).isEmpty());
            EXPECT_FALSE(memo.contains(QStringLiteral("Error:"))) << "told once, by name\n" << memo.toStdString();
            EXPECT_TRUE(memo.endsWith(QStringLiteral("Auto mode cancelled because of errors"))) << memo.toStdString();
            // The end of the run is in the event log too, with the logger whose turn ended it.
            EXPECT_EQ(EventLines()
                          .filter(QStringLiteral("[AUTO MODE] Auto mode cancelled because of errors at logger %1")
                                      .arg(serialText))
                          .size(),
                      1)
                << EventLines().join(u'\n').toStdString();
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
        const QStringList whole = MemoText().split(u'\n').filter(told[0]);
        ASSERT_EQ(whole.size(), 1) << memo.toStdString();
        EXPECT_TRUE(whole[0].contains(QStringLiteral(" %1: WARNING").arg(reader.GetSerialNumberText())))
            << "names the logger: " << whole[0].toStdString();
        EXPECT_EQ(EventLines().filter(told[0]).size(), 1)
            << told[0].toStdString() << "\n" << EventLines().join(u'\n').toStdString();
        EXPECT_EQ(MemoLines(QStringLiteral("Parameters written to logger")).size(), 1) << memo.toStdString();
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        TearDown();
    }
}

// A set that asks for a sensor the logger lacks is refused by name before the first change, in every
// family: the trip is read and saved, the logger is neither re-used nor programmed and keeps its
// trip; a logger still logging is not even stopped. The refusal is the turn's last word: no generic
// error follows it.
TEST_F(AutoModeParameters, ASetNeedingASensorTheLoggerLacksIsRefusedBeforeTheLoggerChanges)
{
    struct TCase {
        sim::TSimModel model;
        const char* loggerName;
        int loggingMode;
        const char* missing;
        bool logging = false;
    };
    const TCase cases[] = {
        {sim::TSimModel::Jov3a, "Jov3a", 3, "humidity sensor"},
        {sim::TSimModel::Orvo, "Orvo", 5, "second temperature sensor"},
        {sim::TSimModel::Pavo, "Pavo", 3, "humidity sensor"},
        {sim::TSimModel::Pavo, "Pavo", 3, "humidity sensor", true},
    };
    std::uint32_t serial = 4100501;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.loggerName);
        SCOPED_TRACE(c.logging);
        const sim::TSimLoggerSetup setup = StartTripLine(c.model, serial++, c.logging);
        TNamedParameterSet set;
        set.Colour = NPSColour::NotSpecified;
        set.LoggingMode = c.loggingMode;
        RunWholeTurnWithSet(QStringLiteral("Both channels"), set, c.logging);

        const QString memo = MemoText();
        const QString refusal = QStringLiteral("Parameter set \"Both channels\" not loaded into logger %1 %2: this "
                                               "logger has no %3")
                                    .arg(QLatin1String(c.loggerName), LoggerSerialNumberText(setup.serialNumber),
                                         QLatin1String(c.missing));
        EXPECT_EQ(MemoLines(refusal).size(), 1) << memo.toStdString();
        EXPECT_EQ(EventLines().filter(refusal).size(), 1) << EventLines().join(u'\n').toStdString();
        EXPECT_EQ(Mode().ErrorText(), refusal);
        EXPECT_FALSE(memo.contains(QStringLiteral("Reusing logger."))) << memo.toStdString();
        EXPECT_FALSE(memo.contains(QStringLiteral("Error:"))) << memo.toStdString();
        EXPECT_TRUE(EventLines().filter(QStringLiteral("Function not supported")).isEmpty())
            << EventLines().join(u'\n').toStdString();
        EXPECT_TRUE(memo.endsWith(QStringLiteral("Auto mode cancelled because of errors"))) << memo.toStdString();
        EXPECT_EQ(line->Mode(0), c.logging ? kLogging : kStopped) << "left as it was";
        if (c.logging) {
            TearDown();
            continue;
        }
        ExpectTripFile(KVXFolder() + QStringLiteral("/S_%1.kvx").arg(setup.serialNumber), 0);
        TKV6LoggerInterface reader;
        QueryUnit(reader, 0);
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        EXPECT_EQ(reader.GetSamplesLogged(), int(line->Recorded(0).temperatures.size())) << "its trip kept";
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        TearDown();
    }
}

// A set whose start date is already past is refused by name before the first change, as a set
// the logger's sensors do not fit is: a logger still logging is not stopped, a stopped one keeps
// its trip and is not re-used, and the date is told in the display zone with its name.
TEST_F(AutoModeParameters, ASetWhoseStartDateIsPastIsRefusedBeforeTheLoggerChanges)
{
    struct TCase {
        sim::TSimModel model;
        const char* loggerName;
        bool logging;
    };
    const TCase cases[] = {
        {sim::TSimModel::Jov3a, "Jov3a", true},
        {sim::TSimModel::Orvo, "Orvo", false},
        {sim::TSimModel::Pavo, "Pavo", false},
    };
    std::uint32_t serial = 4100551;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.loggerName);
        const sim::TSimLoggerSetup setup = StartTripLine(c.model, serial++, c.logging);
        TNamedParameterSet set;
        set.Colour = NPSColour::NotSpecified;
        set.LoggingMode = 1;
        set.StartOnDateTimeEnable = true;
        const QDateTime past = QDateTime::currentDateTimeUtc().addSecs(-3600);
        const QDateTime start(past.date(), QTime(past.time().hour(), 0), Qt::UTC);
        set.StartOnUTCDateTime = QDateTimeToDateTime(start);
        RunWholeTurnWithSet(QStringLiteral("Past start"), set, true);

        const QString memo = MemoText();
        const QString serialText = LoggerSerialNumberText(setup.serialNumber);
        const QString refusal = QStringLiteral("Parameter set \"Past start\" not loaded into logger %1 %2: its start at ")
                                    .arg(QLatin1String(c.loggerName), serialText);
        const QStringList told = MemoLines(refusal);
        ASSERT_EQ(told.size(), 1) << memo.toStdString();
        // The date as the display zone gives it, from Qt's zone data rather than the program's.
        const QString shown = start.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_TRUE(told[0].contains(shown + QLatin1Char(' '))) << told[0].toStdString() << " / " << shown.toStdString();
        EXPECT_TRUE(told[0].contains(QStringLiteral("is not in the future"))) << told[0].toStdString();
        EXPECT_EQ(EventLines().filter(refusal).size(), 1) << EventLines().join(u'\n').toStdString();
        EXPECT_FALSE(memo.contains(QStringLiteral("Reusing logger."))) << memo.toStdString();
        EXPECT_FALSE(memo.contains(QStringLiteral("Stopping logger"))) << memo.toStdString();
        EXPECT_TRUE(EventLines().filter(QStringLiteral("not in future")).isEmpty())
            << EventLines().join(u'\n').toStdString();
        EXPECT_FALSE(memo.contains(QStringLiteral("Error:"))) << "told once, by name\n" << memo.toStdString();
        EXPECT_TRUE(memo.endsWith(QStringLiteral("Auto mode cancelled because of errors"))) << memo.toStdString();
        EXPECT_EQ(line->Mode(0), c.logging ? kLogging : kStopped) << "left as it was";
        TKV6LoggerInterface reader;
        QueryUnit(reader, 0);
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        EXPECT_GE(reader.GetSamplesLogged(), int(line->Recorded(0).temperatures.size())) << "its trip kept";
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        TearDown();
    }
}

// After the write the windows show what the logger now holds, as a query afterwards reads it: the
// work window and the main window's live logger window alike, in English and in German.
TEST_F(AutoModeParameters, TheWindowsShowWhatTheLoggerHoldsAfterTheWrite)
{
    struct TCase {
        const char* name;
        sim::TSimModel model;
        int language;
        QLocale locale;
        const char* cLocale;
    };
    const TCase cases[] = {
        {"English Jov3", sim::TSimModel::Jov3, 1, QLocale(QLocale::English, QLocale::UnitedKingdom), "C.UTF-8"},
        {"German Jov3a", sim::TSimModel::Jov3a, 5, QLocale(QLocale::German, QLocale::Germany), "de_DE.UTF-8"},
    };
    const int language = CurrentLanguage();
    std::uint32_t serial = 4100701;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ScopedProcessLocale locale(c.cLocale, c.locale);
        ASSERT_TRUE(locale.Active()) << "scripts/setup makes the de_DE.UTF-8 locale";
        SetCurrentLanguage(c.language);
        sim::TSimLoggerSetup fresh;
        fresh.model = c.model;
        fresh.serialNumber = serial++;
        StartLine({fresh});
        TNamedParameterSet set;
        set.Colour = NPSColour::NotSpecified;
        set.SamplePeriod = 2.5 / 1440;
        set.UpperLimit[0] = 40.0;
        set.LowerLimit[0] = -15.0;
        set.AlarmDelay[0] = 5;
        SaveSet(QStringLiteral("Period set"), set);
        AutoModeSettings& a = GlobalSettings().AutoMode;
        a.LoadParameters = true;
        a.LoadDefaults = false;
        a.NPSID = QStringLiteral("Period set");
        // The live logger window as the main window's query leaves it, before the mode starts.
        TKV6LoggerDataSet work;
        std::optional<TKV6LoggerDataSet> live;
        onPoll = [&](const QString& status) {
            if (!status.startsWith(QStringLiteral("Completed")) || !Mode().WorkWindow())
                return;
            work = Mode().WorkWindow()->DataSet();
            if (const TKV6MDIChildDataForm* window = FindLiveLoggerKV6MDIChild())
                live = window->DataSet();
        };
        script = {0};
        Run();
        onPoll = {};
        SetCurrentLanguage(language);
        ASSERT_TRUE(MemoText().contains(QStringLiteral("Parameters written to logger"))) << MemoText().toStdString();
        ASSERT_TRUE(live.has_value());

        TKV6LoggerInterface reader;
        QueryUnit(reader, 0);
        ASSERT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        EXPECT_NEAR(reader.GetSamplePeriod(), set.SamplePeriod, 1e-9) << "the logger holds the set";
        for (const TKV6LoggerDataSet* shown : {&work, &*live}) {
            EXPECT_EQ(std::uint32_t(shown->SerialNumber), fresh.serialNumber);
            EXPECT_NEAR(shown->SamplePeriod, reader.GetSamplePeriod(), 1e-9);
            EXPECT_NEAR(shown->Channel(1).UpperLimit, reader.GetUpperLimit(1), 1e-6);
            EXPECT_NEAR(shown->Channel(1).LowerLimit, reader.GetLowerLimit(1), 1e-6);
            EXPECT_EQ(shown->Channel(1).AlarmDelay, reader.GetAlarmDelay(1));
        }
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        TearDown();
    }
}

// A setting added to what the write changes, in any family, fails until it has its line.
TEST_F(AutoModeParameters, EachSettingTheWriteChangesIsNamed)
{
    for (const auto& [model, twoChannels] : {std::pair{sim::TSimModel::Jov3a, true}, std::pair{sim::TSimModel::Orvo, true},
                                             std::pair{sim::TSimModel::Pavo, false}}) {
        SCOPED_TRACE(sim::SimModelName(model).toStdString());
        ExpectEachSettingNamed(model, twoChannels);
        TearDown();
    }
}

}  // namespace
}  // namespace kvw::test
