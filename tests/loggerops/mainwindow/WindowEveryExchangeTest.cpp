// The window's logger commands (Start, Stop and Reuse Logger, and the Parameters dialog's OK) as a
// user gives them, with another logger put in the reader after each exchange of the command in
// turn (for good), or with the answer to each exchange lost. The faults count from the moment the
// user's command is given: the question answered, or OK clicked. Afterwards both loggers are
// queried: no logger but the one the window showed and the question named was changed unless the
// run names the other, each logger is in the state the messages and the event log say, none logs
// at period 0, and the window is not left titled with another logger unless the run names it.

#include "loggerops/parameters/ParametersDialogFixture.h"

#include "loggermodel/KV6SerialNumbers.h"
#include "loggerops/KV6PasswordDialog.h"
#include "support/LoggerAccountChecks.h"
#include "support/LoggerSentenceChecks.h"
#include "loggersim/JovSimFirmware.h"
#include "loggersim/PacketSimFirmware.h"
#include "settings/ProgramState.h"
#include "support/EveryExchangeHarness.h"
#include "support/VirtualLineClock.h"

#include <QRegularExpression>

#include <optional>

namespace kvw::test {
namespace {

constexpr int kWrittenPeriod = 120;
const QString kWrittenLine = QStringLiteral("Every exchange");

// ReuseLogging: the re-use of a logger still logging, which the user agrees to stop first.
enum class TWindowRoute { Start, Stop, Reuse, ReuseLogging, Parameters };

struct TWindowCase {
    std::string name;
    TWindowRoute route;
    Family family;
    bool lost;  // the answer lost; otherwise the second logger put in for good
    // The second logger's family, where it is not the first one's.
    std::optional<Family> secondFamily = std::nullopt;

    const Family& FamilyOf(std::uint32_t serial) const;
};

void PrintTo(const TWindowCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr std::uint32_t kFirst = 4300201;   // in the reader, shown and named
constexpr std::uint32_t kSecond = 4300202;  // put in by the fault

const Family& TWindowCase::FamilyOf(std::uint32_t serial) const
{
    return serial == kSecond && secondFamily ? *secondFamily : family;
}

struct TRouteTexts {
    const char* command;
    int modeBefore;  // the simulator's: 0 Ready, 1 Start delay, 2 Logging, 3 Stopped
    const char* doneLine;
};

TRouteTexts TextsOf(TWindowRoute route)
{
    switch (route) {
    case TWindowRoute::Start:
        return {"StartLogger", 0, "Logger started: "};
    case TWindowRoute::Stop:
        return {"StopLogger", 2, "Logger stopped: "};
    case TWindowRoute::Reuse:
        return {"ReuseLogger", 3, "Logger reused: "};
    case TWindowRoute::ReuseLogging:
        return {"ReuseLogger", 2, "Logger reused: "};
    case TWindowRoute::Parameters:
        break;
    }
    return {"ProgramParameters", 0, "Logger programmed: "};
}

// A logger as a fresh query reads it.
struct TQueried {
    TKV6LoggerMode mode = KV6LoggerMode::Unknown;
    int samples = -1;
    TReadBack values;
    TKV6LoggerDataSet information;
};

TKV6LoggerClass ClassOf(const Family& family)
{
    return family.model == sim::TSimModel::Orvo   ? KV6LoggerClass::Orvo
           : family.model == sim::TSimModel::Pavo ? KV6LoggerClass::Pavo
                                                  : KV6LoggerClass::Jov3a;
}

bool Started(TKV6LoggerMode mode)
{
    return mode == KV6LoggerMode::StartDelay || mode == KV6LoggerMode::Logging;
}

bool SameValues(const TReadBack& a, const TReadBack& b)
{
    return a.period == b.period && a.delay == b.delay && a.userLine1 == b.userLine1 &&
           std::abs(a.upper - b.upper) < 0.01 && std::abs(a.lower - b.lower) < 0.01 && a.alarmDelay == b.alarmDelay &&
           a.loopOverwrite == b.loopOverwrite && a.startWithButton == b.startWithButton;
}

// A logger holds what it held: its mode, its parameters, and while it does not log its samples.
bool SameHeld(const TQueried& now, const TQueried& before)
{
    return now.mode == before.mode && SameValues(now.values, before.values) &&
           (now.mode == KV6LoggerMode::Logging || now.samples == before.samples);
}

// What one run left: every message shown, the event log's new lines, the window's title.
struct TWindowOutcome {
    QString lines;
    QString events;
    QString title;
};

class WindowEveryExchange : public ParametersDialogTest, public ::testing::WithParamInterface<TWindowCase> {
protected:
    void SetUp() override
    {
        ParametersDialogTest::SetUp();
        // The faults are armed when the command's question is shown: nothing is said on the line
        // until it is answered.
        Presenter.SetFormShownHook(AnswerInTurn(Shown, Answers, [this](TMessageForm& form) {
            if (Pending && form.MessageLabel()->text().startsWith(QStringLiteral("Do you wish to"))) {
                Arm();
                if (Route == TWindowRoute::Reuse || Route == TWindowRoute::ReuseLogging)
                    SaveShownTrip();
            }
        }));
        // No logger here has a pass phrase: one asked for is a fault (an answer lost taken for a
        // refusal), cancelled so that the run ends.
        SetPasswordDialogShownHook([this](TSubmitPasswordDialog& dialog) {
            ADD_FAILURE() << "a pass phrase was asked for on a logger without one";
            Shown << QStringLiteral("[pass phrase asked]");
            QTimer::singleShot(0, &dialog, [&dialog] { dialog.CancelBtn()->click(); });
        });
    }

    sim::TSimLoggerSetup Logger(const TWindowCase& c, std::uint32_t serial) const
    {
        sim::TSimLoggerSetup setup = ReadyLogger(c.FamilyOf(serial), serial);
        // The first Orvo on the firmware that settles after a mode command, the other on a later one.
        if (serial == kFirst)
            setup.orvoFirmware = sim::kOrvoLastSettlingFirmware;
        const int mode = TextsOf(c.route).modeBefore;
        if (mode != 0) {
            setup.trip = sim::SimWaveTrip(serial == kFirst ? 30 : 40, c.FamilyOf(serial).humidity, setup.serialNumber);
            setup.trip.stopped = mode == 3;
            // Another period than the first's, so that the first's written to it shows.
            if (serial == kSecond)
                setup.trip.periodSeconds = 90;
        }
        return setup;
    }

    // The way a user meets a re-use: the trip read and saved a moment before, so that the re-use
    // asks nothing more. The read it offers otherwise is tried by the command line's and the
    // facade's every-exchange tests.
    void SaveShownTrip()
    {
        const TKV6LoggerDataSet& shown = Window().DataSet();
        GlobalProgramState().SavedLoggerTrips = {{.LoggerClass = shown.LoggerClass,
                                                  .SerialNumber = std::uint32_t(shown.SerialNumber),
                                                  .TripStart = shown.LDSDateStarted,
                                                  .SamplesLogged = shown.SamplesLogged,
                                                  .SavedUTC = LoggerOperationServices().nowUTC()}};
    }

    void Arm()
    {
        Line->ArmExchangeFaults(*Pending, 1);
        ArmedAt = Line->ExchangeCount();
        Pending.reset();
    }

    // One run of the route on fresh loggers, `faults` armed when the user's command is given.
    // The clean run paints the window as a user sees it; offscreen nobody sees the runs with a
    // fault, whose checks are the loggers, the messages, the event log and the title: they are
    // spared the painting.
    TWindowOutcome Run(const TWindowCase& c, const sim::TSimExchangeFaults& faults, bool painted)
    {
        Form().setUpdatesEnabled(painted);
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
        Attach({Logger(c, kFirst), Logger(c, kSecond)});
        Shown.clear();
        Answers.clear();
        Route = c.route;
        // An event log of the run's own: the lines it left, and no bound on the test's length.
        SetProgramEventLog(nullptr);
        CloseEventLogFile(Log);
        Log = OpenEventLogFile(Data.path(), QStringLiteral("Run %1 Event Log ").arg(++Runs), 1000, false);
        SetProgramEventLog(Log.get());
        Pending = faults;
        ArmedAt = -1;
        if (c.route == TWindowRoute::Parameters) {
            EXPECT_TRUE(ProgramParameters([this](TProgramParametersForm& form) {
                Change(form, kWrittenPeriod, kWrittenLine);
                Arm();
                form.OKButton()->click();
            }));
        } else {
            // A logger still logging is stopped first, after a question of its own.
            Answers = c.route == TWindowRoute::ReuseLogging ? std::deque<TMsgDlgBtn>{mbYes, mbYes}
                                                            : std::deque<TMsgDlgBtn>{mbYes};
            Command(TextsOf(c.route).command);
        }
        EXPECT_FALSE(Pending) << "the command was given";
        TWindowOutcome outcome;
        outcome.lines = Shown.join(QLatin1Char('\n'));
        outcome.events = EventLines().join(QLatin1Char('\n'));
        outcome.title = Window().windowTitle();
        Exchanges = Line->ExchangeCount() - ArmedAt;
        Line->ArmExchangeFaults({});
        return outcome;
    }

    // Logger `unit` as a query of its own reads it, through an interface of the test's.
    TQueried QueryUnit(int unit)
    {
        Line->Present(unit);
        GlobalComPortMap().Assign(COMPort, Line->DevicePath());
        TKV6LoggerInterface reader;
        reader.SetServices(OnLineClock(JourneyClock));
        reader.OpenPort(COMPort);
        reader.SetPreferredLoggerClass(ClassOf(GetParam().FamilyOf(unit == 0 ? kFirst : kSecond)));
        reader.SetLoggerClass(KV6LoggerClass::NotIdentified);
        reader.IDLoggerClassTypeVersionSerialNumberLocked();
        reader.ReadKernelInformation();
        EXPECT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        EXPECT_EQ(reader.GetSerialNumber(), unit == 0 ? kFirst : kSecond);
        TQueried q;
        q.mode = reader.GetLoggerMode();
        q.samples = reader.GetSamplesLogged();
        TReadBack& r = q.values;
        r.period = int(std::lround(reader.GetSamplePeriod() * 86400));
        r.delay = int(std::lround(reader.GetStartDelay() * 86400));
        r.userLine1 = reader.GetUserData().section(QLatin1Char(','), 0, 0).remove(QLatin1Char('"')).trimmed();
        r.upper = reader.GetUpperLimit(1);
        r.lower = reader.GetLowerLimit(1);
        r.alarmDelay = reader.GetAlarmDelay(1);
        r.loopOverwrite = reader.GetLoopOverwrite();
        r.startWithButton = reader.GetStartWithButton();
        EXPECT_TRUE(reader.CopyLoggerInformationToDataSet(QStringLiteral("test"), q.information));
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        return q;
    }

    // Writes and mode commands that reached logger `unit` since the line was made.
    int ChangesMadeTo(int unit)
    {
        int changes = 0;
        Line->WithJov(unit, [&](sim::TJovSimFirmware& f) {
            changes += int(f.InternalWriteLog().size() + f.ExternalWriteLog().size());
        });
        Line->WithPacket(unit, [&](sim::TPacketSimFirmware& f) {
            changes += int(f.WriteLog().size());
            for (const sim::TPacketSimCommand& command : f.Commands())
                changes += command.command == f.kStart || command.command == f.kStop || command.command == f.kReuse;
        });
        return changes;
    }

    // True when the logger put in was changed. `faults`: the run's.
    bool CheckInvariants(const TWindowCase& c, const TWindowOutcome& o, TFaultSpan faults);

    std::optional<sim::TSimExchangeFaults> Pending;
    std::int64_t ArmedAt = -1;
    std::int64_t Exchanges = 0;
    int Runs = 0;
    TWindowRoute Route = TWindowRoute::Start;
    TQueried Before[2];
};

// The positions at which the logger put in for good is changed, as the route reaches it: the
// exchange between the last identity read and a command or a write that completes it. A start and a
// stop are one such place. A Jov's re-use is guarded by a challenge over the logger's own counter,
// which another fails, an Orvo's or a Pavo's is not; the re-use of a logger still logging makes its
// stop first, one place more. A Jov's parameters write is reached at two places; an Orvo's or a
// Pavo's writes carry a key the other does not hold. A Jov3a and a Pavo take none of each other's.
std::size_t PositionsReachingTheOther(const TWindowCase& c)
{
    const bool jov = c.family.model == sim::TSimModel::Jov3a;
    const bool otherJov = c.FamilyOf(kSecond).model == sim::TSimModel::Jov3a;
    if (c.lost || jov != otherJov)
        return 0;
    switch (c.route) {
    case TWindowRoute::Start:
    case TWindowRoute::Stop:
        return 1;
    case TWindowRoute::Reuse:
        return jov ? 0 : 1;
    case TWindowRoute::ReuseLogging:
        return jov ? 1 : 2;
    case TWindowRoute::Parameters:
        break;
    }
    return jov ? 2 : 0;
}

// A failed run tells a logger it changed: the logger the window shows by the state it may be in,
// the other by its serial number too.
bool Told(const TWindowOutcome& o, const QString& serial, bool shown)
{
    const QString all = o.lines + QLatin1Char('\n') + o.events;
    if (!shown && !all.contains(serial))
        return false;
    for (const char* words : {"may have", "may hold part", "Query both loggers", "was started", "was stopped",
                              "was re-used", "in its place"})
        if (all.contains(QString::fromLatin1(words)))
            return true;
    return false;
}

bool WindowEveryExchange::CheckInvariants(const TWindowCase& c, const TWindowOutcome& o, TFaultSpan faults)
{
    const std::string why = (o.lines + QStringLiteral("\n-- event log --\n") + o.events).toStdString();
    const TRouteTexts texts = TextsOf(c.route);
    const std::uint32_t serials[] = {kFirst, kSecond};
    const bool parameters = c.route == TWindowRoute::Parameters;
    bool otherChanged = false;
    test::ExpectEveryLineNamesItsLogger({.windowMessage = o.lines, .eventLog = o.events});
    ExpectEverySentenceHolds({.windowMessage = o.lines, .eventLog = o.events},
                             {{kFirst, Line->CommandsTaken(0)}, {kSecond, Line->CommandsTaken(1)}}, faults);
    for (int unit = 0; unit < 2; ++unit) {
        const QString serial = LoggerSerialNumberText(serials[unit]);
        SCOPED_TRACE("logger " + serial.toStdString());
        const int mode = Line->Mode(unit);
        const bool done = o.events.contains(QString::fromLatin1(texts.doneLine) + serial);
        // A logger in another mode, or reached by a write or a command, is queried; the logger
        // put in always is, and is compared with what it held.
        bool changed = mode != texts.modeBefore || (unit == 0 && ChangesMadeTo(unit) > 0);
        std::optional<TQueried> q;
        if (changed || done || unit == 1 || parameters) {
            q = QueryUnit(unit);
            if (Started(q->mode)) {
                EXPECT_GT(q->values.period, 0) << "logs at period 0\n" << why;
            }
            if (parameters || unit == 1)
                changed = !SameHeld(*q, Before[unit]);
            // The window's messages and the event log tell it one state, the state it is in.
            test::ExpectOneAccountOfLogger({.windowMessage = o.lines, .eventLog = o.events},
                                           {serials[unit], TKV6LoggerMode(texts.modeBefore + 1), q->information});
        }
        otherChanged = otherChanged || (unit == 1 && changed);
        if (done) {  // told as done: it is
            switch (c.route) {
            case TWindowRoute::Start:
                EXPECT_TRUE(Started(q->mode)) << int(q->mode) << "\n" << why;
                break;
            case TWindowRoute::Stop:
                EXPECT_EQ(q->mode, KV6LoggerMode::Stopped) << why;
                break;
            case TWindowRoute::Reuse:
            case TWindowRoute::ReuseLogging: {
                EXPECT_EQ(q->mode, KV6LoggerMode::Ready) << why;
                // Unless told its period may not have been set (its writes went to a logger that does
                // not answer a Jov's, or were not read back).
                const QRegularExpression unsetTold(
                    QStringLiteral("Logger %1 was re-used,? but its [^\\n]*(?:may not have been|could not be) set")
                        .arg(QRegularExpression::escape(serial)));
                if (!(o.lines + o.events).contains(unsetTold)) {
                    EXPECT_GT(q->values.period, 0) << why;
                }
                break;
            }
            case TWindowRoute::Parameters: {
                SCOPED_TRACE(why);
                ExpectWritten(q->values, kWrittenPeriod, kWrittenLine);
                break;
            }
            }
        } else if (changed) {
            EXPECT_TRUE(Told(o, serial, unit == 0)) << "changed and not told: mode " << mode << "\n" << why;
        }
    }
    // The window shows the logger it acted on, or says which other one answered.
    const QString second = LoggerSerialNumberText(kSecond);
    if (o.title.contains(second)) {
        EXPECT_TRUE((o.lines + o.events).contains(second)) << o.title.toStdString() << "\n" << why;
    } else {
        EXPECT_TRUE(o.title.contains(LoggerSerialNumberText(kFirst))) << o.title.toStdString();
    }
    return otherChanged;
}

TEST_P(WindowEveryExchange, EachLoggerEndsAsTheWindowSays)
{
    const TWindowCase c = GetParam();
    // Both loggers as they are before any command.
    Attach({Logger(c, kFirst), Logger(c, kSecond)});
    Before[0] = QueryUnit(0);
    Before[1] = QueryUnit(1);

    TEveryExchangeSweep<TWindowOutcome> sweep;
    sweep.name = c.name;
    sweep.fault.kind = c.lost ? TExchangeFault::Kind::Lost : TExchangeFault::Kind::Swap;
    sweep.route = [this, &c](const sim::TSimExchangeFaults& faults, std::int64_t position) {
        return Run(c, faults, position == 0);
    };
    sweep.exchanges = [this] { return Exchanges; };
    sweep.check = [this, &c, fault = sweep.fault](const TWindowOutcome& o, std::int64_t position) {
        if (position == 0) {
            EXPECT_TRUE(o.events.contains(QString::fromLatin1(TextsOf(c.route).doneLine) + LoggerSerialNumberText(kFirst)))
                << o.lines.toStdString() << "\n" << o.events.toStdString();
            const std::size_t questions = c.route == TWindowRoute::Parameters     ? 0
                                          : c.route == TWindowRoute::ReuseLogging ? 2
                                                                                  : 1;
            EXPECT_EQ(std::size_t(Shown.size()), questions) << "the command's questions alone: "
                                                                               << ShownText();
        }
        return CheckInvariants(c, o, TFaultSpan::Of(fault.At(position)));
    };
    sweep.cap = PositionsReachingTheOther(c);
    SweepEveryExchange(sweep);
}

std::vector<TWindowCase> WindowCases()
{
    const std::pair<const char*, TWindowRoute> routes[] = {{"Start", TWindowRoute::Start},
                                                           {"Stop", TWindowRoute::Stop},
                                                           {"Reuse", TWindowRoute::Reuse},
                                                           {"ReuseLogging", TWindowRoute::ReuseLogging},
                                                           {"Parameters", TWindowRoute::Parameters}};
    const Family families[] = {kJov, kOrvo, kPavo};
    std::vector<TWindowCase> cases;
    for (const auto& [name, route] : routes)
        for (const Family& family : families)
            for (const bool lost : {false, true})
                cases.push_back({std::string(name) + family.name + (lost ? "Lost" : "Swap"), route, family, lost});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Routes, WindowEveryExchange, ::testing::ValuesIn(WindowCases()),
                         [](const ::testing::TestParamInfo<TWindowCase>& info) { return info.param.name; });

// Another family put in: an Orvo and a Pavo read each other's packets, a Jov3a and a Pavo share
// their rate alone.
std::vector<TWindowCase> FamilyPairCases()
{
    const std::pair<const char*, TWindowRoute> routes[] = {{"Stop", TWindowRoute::Stop},
                                                           {"ReuseLogging", TWindowRoute::ReuseLogging}};
    const std::pair<Family, Family> pairs[] = {{kOrvo, kPavo}, {kPavo, kOrvo}, {kJov, kPavo}, {kPavo, kJov}};
    std::vector<TWindowCase> cases;
    for (const auto& [name, route] : routes)
        for (const auto& [first, second] : pairs)
            cases.push_back({std::string(name) + first.name + "Then" + second.name, route, first, false, second});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(FamilyPairs, WindowEveryExchange, ::testing::ValuesIn(FamilyPairCases()),
                         [](const ::testing::TestParamInfo<TWindowCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kvw::test
