// What a script's run says about each logger it met, on standard error and in the event log, is
// what a query of that logger shows afterwards: the built program is run on simulated loggers, one
// swapped in or its answer lost at a counted exchange of the run.

#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggersim/JovSimLoggerModel.h"
#include "shell/CommandLineLoggerRun.h"
#include "support/QStringPrinter.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace kvw {
namespace {

class CommandLineAccounts : public CommandLineLoggerRun
{
protected:
    // One run of `arguments` on a fresh line of `loggers`, `faults` armed (a swap puts in the
    // second); its status, its standard error from a clean start and the exchanges it took.
    struct TRun {
        int status = -1;
        QString errors;
        QString events;
        std::int64_t exchanges = 0;
    };
    TRun RunScript(const std::vector<sim::TSimLoggerSetup>& loggers, const QStringList& arguments,
                   const sim::TSimExchangeFaults& faults = {})
    {
        if (Line)
            Line->Stop();
        StartLine(loggers);
        Line->ArmExchangeFaults(faults, 1);
        return RunOnLine(arguments);
    }
    // A run of `arguments` on the same line with the first logger back in the reader, no fault armed.
    TRun RunAgainOnFirst(const QStringList& arguments)
    {
        Reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        Line->ArmExchangeFaults({});
        Line->Present(0);
        return RunOnLine(arguments);
    }
    TRun RunOnLine(const QStringList& arguments)
    {
        RemoveEventLogs();
        FErrors.clear();
        FOutput.clear();
        Start(arguments);
        return {.status = Status(), .errors = Errors(), .events = EventLog(),
                .exchanges = Line->ExchangeCount()};
    }
    // Up to `count` exchanges spread evenly over `first`..`last`: each run starts the program anew,
    // so a route is sampled rather than walked (the every-exchange routes walk it).
    static std::vector<std::int64_t> SpreadOver(std::int64_t first, std::int64_t last, std::int64_t count)
    {
        std::vector<std::int64_t> positions;
        const std::int64_t span = last - first + 1;
        for (std::int64_t i = 0; i < std::min(count, span); ++i)
            positions.push_back(first + i * span / std::min(count, span));
        return positions;
    }
    QStringList ReadSaveReuse(const QString& saved, bool start) const
    {
        QStringList arguments{QStringLiteral("/READ"), QStringLiteral("/SAVE"), saved, QStringLiteral("/REUSE")};
        if (start)
            arguments << QStringLiteral("/START");
        return arguments << QStringLiteral("/EXIT");
    }
};

struct TFamily {
    const char* name;
    sim::TSimModel model;
};

// A script reads each failure once: a reason an operation's message gave is not given again by the
// run's closing message.
void ExpectEachFailureToldOnce(const QString& errors)
{
    static const QRegularExpression closing(QStringLiteral("Unable to carry out command-line functions\\n\\(([^\\n]*)\\)"));
    const QRegularExpressionMatch m = closing.match(errors);
    if (m.hasMatch()) {
        EXPECT_EQ(errors.count(m.captured(1)), 1) << "told twice: " << m.captured(1).toStdString() << "\n"
                                                  << errors.toStdString();
    }
}

// A logger that fell silent, or whose information could not be read, is named: the logger meant, or,
// before its serial number was first read (`firstRead`), as one whose serial number was not read.
void ExpectSilenceNamesTheLoggerMeant(const QString& errors, std::uint32_t meant, bool firstRead = false)
{
    static const QRegularExpression silent(QStringLiteral("No response from logger|Error reading logger information"));
    for (const QString& line : errors.split(QLatin1Char('\n'))) {
        if (line.contains(silent)) {
            EXPECT_TRUE(line.contains(LoggerSerialNumberText(meant)) ||
                        (firstRead && line.contains(QStringLiteral("serial number not read"))))
                << line.toStdString() << "\n" << errors.toStdString();
        }
    }
}

class CommandLineAccountsOfEachFamily : public CommandLineAccounts, public testing::WithParamInterface<TFamily> {};

// The second logger put in during the START that follows a re-use, at exchanges spread over it:
// standard error says what became of the first logger as a query then finds it (re-used and not
// started, started, or either when the answer came from the other logger), never that a read lost
// its data, and the file keeps its trip.
TEST_P(CommandLineAccountsOfEachFamily, AStartRefusedAfterAReuseTellsTheReuseOnStandardError)
{
    constexpr std::uint32_t kFirst = 4008206;
    constexpr std::uint32_t kSecond = 4008207;
    const TFamily& family = GetParam();
    const std::vector<sim::TSimLoggerSetup> loggers{StoppedLogger(family.model, kFirst, 40),
                                                    StoppedLogger(family.model, kSecond, 40)};
    const QString saved = Path(QStringLiteral("f.kvx"));
    const TRun reused = RunScript(loggers, ReadSaveReuse(saved, false));
    ASSERT_EQ(reused.status, 0) << reused.errors.toStdString();
    const TRun started = RunScript(loggers, ReadSaveReuse(saved, true));
    ASSERT_EQ(started.status, 0) << started.errors.toStdString();
    std::cout << family.name << ": the start takes exchanges " << reused.exchanges + 1 << " to " << started.exchanges
              << std::endl;
    const QString left = QStringLiteral("Logger %1 was re-used but NOT started").arg(LoggerSerialNumberText(kFirst));
    const QString mayHave = QStringLiteral("Logger %1 may have been started").arg(LoggerSerialNumberText(kFirst));
    int leftReady = 0;
    for (const std::int64_t n : SpreadOver(reused.exchanges + 1, started.exchanges - 1, 12)) {
        SCOPED_TRACE(testing::Message() << "swap after exchange " << n);
        const TRun run = RunScript(loggers, ReadSaveReuse(saved, true), {.swapAfter = n});
        const std::string why = run.errors.toStdString() + run.events.toStdString();
        EXPECT_FALSE(run.errors.contains(LoggerChangedDuringReadText())) << why;
        const TKV6LoggerDataSet trip = LoadSaved(saved);
        EXPECT_EQ(std::uint32_t(trip.SerialNumber), kFirst);
        EXPECT_EQ(trip.SamplesLogged, 40);
        const test::TAccountSurfaces told{.standardError = run.errors, .eventLog = run.events, .failed = run.status != 0};
        test::ExpectEveryLineNamesItsLogger(told);
        test::ExpectEventLinesNameTheirLoggerOnce(run.events);
        const test::TLoggerHeld first = Held(0, KV6LoggerMode::Stopped);
        test::ExpectOneAccountOfLogger(told, first);
        const test::TLoggerHeld second = Held(1, KV6LoggerMode::Stopped);
        test::ExpectOneAccountOfLogger(told, second);
        if (!run.errors.contains(QStringLiteral(" instead of "))) {
            EXPECT_EQ(TKV6LoggerMode(second.queried.LoggerMode), KV6LoggerMode::Stopped) << why;
            EXPECT_EQ(second.queried.SamplesLogged, 40) << why;
        }
        // Each line once.
        EXPECT_LE(run.events.count(left), 1) << why;
        EXPECT_LE(run.events.count(mayHave), 1) << why;
        if (TKV6LoggerMode(first.queried.LoggerMode) == KV6LoggerMode::Ready) {
            ++leftReady;
            EXPECT_EQ(run.status, 1) << why;
            EXPECT_TRUE(run.errors.contains(left) || run.errors.contains(mayHave)) << why;
        }
    }
    EXPECT_GT(leftReady, 0);
}

INSTANTIATE_TEST_SUITE_P(Families, CommandLineAccountsOfEachFamily,
                         testing::Values(TFamily{"Jov3a", sim::TSimModel::Jov3a}, TFamily{"Orvo", sim::TSimModel::Orvo},
                                         TFamily{"Pavo", sim::TSimModel::Pavo}),
                         [](const testing::TestParamInfo<TFamily>& info) { return std::string(info.param.name); });

// The other Jov put in at exchanges spread over a script's re-use after its read: the first is never
// left without its sample period unnamed. Where it is, standard error and the event log name it and
// what it needs; put back, a start is refused in its name, and a script's re-use makes it ready and
// says so.
TEST_F(CommandLineAccounts, AJovLeftWithoutItsPeriodIsNamedAndNotStarted)
{
    constexpr std::uint32_t kFirst = 3701;
    const std::vector<sim::TSimLoggerSetup> loggers{StoppedLogger(sim::TSimModel::Jov3a, kFirst, 10),
                                                    StoppedLogger(sim::TSimModel::Jov3a, 3702, 10)};
    const QString saved = Path(QStringLiteral("f.kvx"));
    const TRun read = RunScript(loggers, {QStringLiteral("/READ"), QStringLiteral("/SAVE"), saved, QStringLiteral("/EXIT")});
    ASSERT_EQ(read.status, 0) << read.errors.toStdString();
    const TRun reused = RunScript(loggers, ReadSaveReuse(saved, false));
    ASSERT_EQ(reused.status, 0) << reused.errors.toStdString();
    const QString first = LoggerSerialNumberText(kFirst);
    const auto needsItsPeriod = [&first](const QString& told) {
        return told.contains(first) && told.contains(QStringLiteral("sample period")) &&
               told.contains(QStringLiteral("not ready for use"));
    };
    // A re-use cut short by the swap could not read back what it wrote: it may not have been set.
    const auto mayNeedItsPeriod = [&first, &needsItsPeriod](const QString& told) {
        return needsItsPeriod(told) || (told.contains(first) && told.contains(QStringLiteral("sample period may not "
                                                                                             "have been set")));
    };
    int leftUnset = 0;
    for (const std::int64_t n : SpreadOver(read.exchanges + 1, reused.exchanges, 16)) {
        SCOPED_TRACE(testing::Message() << "swap after exchange " << n);
        const TRun run = RunScript(loggers, ReadSaveReuse(saved, true), {.swapAfter = n});
        const std::string why = run.errors.toStdString() + run.events.toStdString();
        const test::TAccountSurfaces told{.standardError = run.errors, .eventLog = run.events, .failed = run.status != 0};
        test::ExpectEveryLineNamesItsLogger(told);
        test::ExpectEventLinesNameTheirLoggerOnce(run.events);
        const test::TLoggerHeld held = Held(0, KV6LoggerMode::Stopped);
        test::ExpectOneAccountOfLogger(told, held);
        if (TKV6LoggerMode(held.queried.LoggerMode) != KV6LoggerMode::Ready || held.queried.SamplePeriod > 0)
            continue;
        ++leftUnset;
        EXPECT_EQ(run.status, 1) << why;
        EXPECT_TRUE(mayNeedItsPeriod(run.errors)) << why;
        EXPECT_TRUE(mayNeedItsPeriod(run.events)) << why;

        const TRun start = RunAgainOnFirst({QStringLiteral("/START"), QStringLiteral("/EXIT")});
        EXPECT_EQ(start.status, 1) << start.errors.toStdString();
        EXPECT_TRUE(needsItsPeriod(start.errors)) << start.errors.toStdString();
        EXPECT_TRUE(needsItsPeriod(start.events)) << start.events.toStdString();

        // A script's re-use makes it ready, with a period, and says so.
        const TRun reuse = RunAgainOnFirst({QStringLiteral("/REUSE"), QStringLiteral("/EXIT")});
        const std::string reuseWhy = reuse.errors.toStdString() + reuse.events.toStdString();
        const test::TLoggerHeld ready = Held(0, KV6LoggerMode::Ready);
        EXPECT_EQ(reuse.status, 0) << reuseWhy;
        EXPECT_EQ(TKV6LoggerMode(ready.queried.LoggerMode), KV6LoggerMode::Ready) << reuseWhy;
        EXPECT_GT(ready.queried.SamplePeriod, 0.5 / 86400) << reuseWhy;
        for (const QString& told : {reuse.errors, reuse.events}) {
            EXPECT_TRUE(told.contains(first) && told.contains(QStringLiteral("sample period")) &&
                        told.contains(QStringLiteral("ready for use")) && !told.contains(QStringLiteral("not ready")))
                << reuseWhy;
        }
        const test::TAccountSurfaces toldReady{.standardError = reuse.errors, .eventLog = reuse.events};
        test::ExpectEveryLineNamesItsLogger(toldReady);
        test::ExpectEventLinesNameTheirLoggerOnce(reuse.events);
        test::ExpectOneAccountOfLogger(toldReady, ready);
    }
    EXPECT_GT(leftUnset, 0) << "no swap left the first logger without its period";
}

sim::TSimLoggerSetup LoggingLogger(sim::TSimModel model, std::uint32_t serial, int samples)
{
    sim::TSimLoggerSetup setup = CommandLineLoggerRun::StoppedLogger(model, serial, samples);
    setup.trip.stopped = false;
    return setup;
}

// A logger of another family put in at exchanges spread over a stop: the run names each
// logger by its serial number (never one it could not have read) and tells each one state, the
// state a query finds.
TEST_F(CommandLineAccounts, ALoggerOfAnotherFamilyIsNamedByItsNumberOrAsNotIdentified)
{
    const std::vector<sim::TSimLoggerSetup> loggers{LoggingLogger(sim::TSimModel::Jov3a, 4109001, 10),
                                                    LoggingLogger(sim::TSimModel::Pavo, 4109002, 10)};
    const QStringList stop{QStringLiteral("/STOP"), QStringLiteral("/EXIT")};
    const TRun clean = RunScript(loggers, stop);
    ASSERT_EQ(clean.status, 0) << clean.errors.toStdString();
    for (const std::int64_t n : SpreadOver(1, clean.exchanges - 1, 12)) {
        SCOPED_TRACE(testing::Message() << "swap after exchange " << n);
        const TRun run = RunScript(loggers, stop, {.swapAfter = n});
        ExpectEachFailureToldOnce(run.errors);
        ExpectSilenceNamesTheLoggerMeant(run.errors, 4109001, true);
        const test::TAccountSurfaces told{.standardError = run.errors, .eventLog = run.events, .failed = run.status != 0};
        test::ExpectEveryLineNamesItsLogger(told);
        test::ExpectEventLinesNameTheirLoggerOnce(run.events);
        test::ExpectOneAccountOfLogger(told, Held(0, KV6LoggerMode::Logging));
        test::ExpectOneAccountOfLogger(told, Held(1, KV6LoggerMode::Logging));
    }
}

// A Pavo put in where a stop asks the Jov identified whether it holds a pass phrase: the Jov is
// named as the logger that fell silent.
TEST_F(CommandLineAccounts, ALoggerSilentAtThePassPhraseCheckIsNamed)
{
    constexpr std::uint32_t kJov = 4109001;
    const std::vector<sim::TSimLoggerSetup> loggers{LoggingLogger(sim::TSimModel::Jov3a, kJov, 10),
                                                    LoggingLogger(sim::TSimModel::Pavo, 4109002, 10)};
    const QStringList stop{QStringLiteral("/STOP"), QStringLiteral("/EXIT")};
    // The check follows the question whether to stop: a few exchanges either side of where it falls.
    constexpr std::int64_t kFirst = 20;
    constexpr std::int64_t kLast = 24;
    int silent = 0;
    for (std::int64_t n = kFirst; n <= kLast; ++n) {
        SCOPED_TRACE(testing::Message() << "swap after exchange " << n);
        const TRun run = RunScript(loggers, stop, {.swapAfter = n});
        if (run.errors.contains(QStringLiteral("No response from logger"))) {
            ++silent;
            std::cout << "silent at the check after exchange " << n << std::endl;
        }
        ExpectSilenceNamesTheLoggerMeant(run.errors, kJov, true);
        ExpectEachFailureToldOnce(run.errors);
    }
    EXPECT_GT(silent, 0) << "no swap fell at the pass phrase check";
}

// The answer to exchanges spread over a stop given its right pass phrase lost: a lost answer is
// never told as a wrong phrase, and every line names the logger and tells the state it is in.
TEST_F(CommandLineAccounts, ALostAnswerToTheRightPassPhraseIsNotARefusal)
{
    sim::TSimLoggerSetup pavo = LoggingLogger(sim::TSimModel::Pavo, 4109003, 10);
    pavo.passPhrase = QStringLiteral("secret");
    const QStringList stop{QStringLiteral("/STOP"), QStringLiteral("/PASSWORD"), QStringLiteral("secret"),
                           QStringLiteral("/EXIT")};
    const TRun clean = RunScript({pavo}, stop);
    ASSERT_EQ(clean.status, 0) << clean.errors.toStdString();
    std::cout << "the stop takes " << clean.exchanges << " exchanges" << std::endl;
    for (const std::int64_t n : SpreadOver(1, clean.exchanges, 16)) {
        SCOPED_TRACE(testing::Message() << "answer " << n << " lost");
        const TRun run = RunScript({pavo}, stop, {.lostAnswer = n});
        const std::string why = run.errors.toStdString() + run.events.toStdString();
        EXPECT_FALSE(run.errors.contains(QStringLiteral("Incorrect command-line passphrase"))) << why;
        EXPECT_FALSE(run.events.contains(QStringLiteral("Incorrect command-line passphrase"))) << why;
        const test::TAccountSurfaces told{.standardError = run.errors, .eventLog = run.events, .failed = run.status != 0};
        test::ExpectEveryLineNamesItsLogger(told);
        test::ExpectEventLinesNameTheirLoggerOnce(run.events);
        test::ExpectOneAccountOfLogger(told, Held(0, KV6LoggerMode::Logging));
    }
}

// A script's save is in the event log once, between the read of the trip and the re-use that erases
// it, with the file and the trip's figures: the log shows the trip kept before it was erased.
TEST_F(CommandLineAccounts, AScriptsSaveIsLoggedOnceBetweenTheReadAndTheReuse)
{
    constexpr std::uint32_t kSerial = 9301;
    const QString saved = Path(QStringLiteral("kept.kvx"));
    const TRun run = RunScript({StoppedLogger(sim::TSimModel::Jov3a, kSerial, 10)}, ReadSaveReuse(saved, false));
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    const std::string why = run.events.toStdString();
    const QString serial = LoggerSerialNumberText(kSerial);
    const QString saveLine = QStringLiteral("KVX file saved to: %1;").arg(QFileInfo(saved).absoluteFilePath());
    EXPECT_EQ(run.events.count(QStringLiteral("KVX file saved to: ")), 1) << why;
    const qsizetype savedAt = run.events.indexOf(saveLine);
    ASSERT_GE(savedAt, 0) << why;
    const QString line = run.events.mid(savedAt, run.events.indexOf(QLatin1Char('\n'), savedAt) - savedAt);
    EXPECT_TRUE(line.contains(QStringLiteral(";Logger,%1;").arg(serial))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral(";Samples,10;"))) << line.toStdString();
    const qsizetype readAt = run.events.indexOf(QStringLiteral("Logger samples read: %1;").arg(serial));
    const qsizetype reusedAt = run.events.indexOf(QStringLiteral("Logger reused: %1;").arg(serial));
    EXPECT_TRUE(readAt >= 0 && readAt < savedAt) << why;
    EXPECT_GT(reusedAt, savedAt) << why;
    EXPECT_EQ(LoadSaved(saved).SamplesLogged, 10);
    test::ExpectEventLinesNameTheirLoggerOnce(run.events);
}

// Failures of scripts, each told once on standard error: the operation's message, then the run's
// closing message, which adds the operation's account only where the message did not give it (a
// step's failure: what it means for the logger). The start-up log keeps the reason.
TEST_F(CommandLineAccounts, EachFailureIsToldOnceOnStandardError)
{
    sim::TSimLoggerSetup none;
    none.model = sim::TSimModel::None;
    sim::TSimLoggerSetup locked = LoggingLogger(sim::TSimModel::Pavo, 9305, 10);
    locked.passPhrase = QStringLiteral("secret");
    struct TCase {
        const char* name;
        sim::TSimLoggerSetup logger;
        QStringList arguments;
        QString told;         // the operation's message
        bool accountAdded;    // the closing message gives the operation's account
    };
    const TCase cases[] = {
        {"stop without a logger", none, {QStringLiteral("/STOP")}, QStringLiteral("Error identifying logger (No response)"),
         true},
        {"read without a logger", none, {QStringLiteral("/READ")}, QStringLiteral("Error identifying logger (No response)"),
         true},
        {"a wrong pass phrase", locked, {QStringLiteral("/STOP"), QStringLiteral("/PASSWORD"), QStringLiteral("wrong")},
         QStringLiteral("Incorrect command-line passphrase"), true},
        {"a start refused by the logger", LoggingLogger(sim::TSimModel::Jov3a, 9306, 10), {QStringLiteral("/START")},
         QStringLiteral("Error starting logger (Cannot start logger as logger already started and is logging)\n\n"
                        "Logger ?0009306"),
         false},
    };
    const QString closing = QStringLiteral("Unable to carry out command-line functions");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = RunScript({c.logger}, c.arguments + QStringList{QStringLiteral("/EXIT")});
        const std::string why = run.errors.toStdString();
        EXPECT_EQ(run.status, 1) << why;
        EXPECT_EQ(run.errors.count(c.told), 1) << why;
        EXPECT_EQ(run.errors.count(closing), 1) << why;
        EXPECT_EQ(run.errors.contains(closing + QStringLiteral("\n(")), c.accountAdded) << why;
        ExpectEachFailureToldOnce(run.errors);
        const QString log = StartupLog();
        EXPECT_TRUE(log.contains(closing)) << log.toStdString();
    }
}

// A stop of a logger already stopped has nothing to do: told and recorded as information that names
// the logger, with no error, in a run that ends with status 0 and goes on to its read.
TEST_F(CommandLineAccounts, AStopOfALoggerAlreadyStoppedIsInformation)
{
    const TFamily families[] = {{"Jov3a", sim::TSimModel::Jov3a}, {"Orvo", sim::TSimModel::Orvo},
                                {"Pavo", sim::TSimModel::Pavo}};
    constexpr std::uint32_t kSerial = 9307;
    const QString told = QStringLiteral("Logger %1 is already stopped: nothing to do").arg(LoggerSerialNumberText(kSerial));
    static const QRegularExpression information(QStringLiteral("^\\s*\\d+\\.\\d+I(.*)$"),
                                                QRegularExpression::MultilineOption);
    static const QRegularExpression errorLine(QStringLiteral("^\\s*\\d+\\.\\d+E"), QRegularExpression::MultilineOption);
    for (const TFamily& family : families) {
        SCOPED_TRACE(family.name);
        const QString saved = Path(QStringLiteral("stopped-%1.kvx").arg(QString::fromLatin1(family.name)));
        const TRun run = RunScript({StoppedLogger(family.model, kSerial, 10)},
                                   {QStringLiteral("/STOP"), QStringLiteral("/READ"), QStringLiteral("/SAVE"), saved,
                                    QStringLiteral("/EXIT")});
        const std::string why = run.errors.toStdString() + run.events.toStdString();
        EXPECT_EQ(run.status, 0) << why;
        EXPECT_EQ(run.errors.count(QStringLiteral("Information: ") + told), 1) << why;
        EXPECT_FALSE(run.errors.contains(QStringLiteral("Error stopping"))) << why;
        EXPECT_FALSE(run.errors.contains(QStringLiteral("Error: Logger"))) << why;
        QStringList recorded;
        for (auto it = information.globalMatch(run.events); it.hasNext();)
            recorded << it.next().captured(1).trimmed();
        EXPECT_EQ(recorded.count(told), 1) << why;
        EXPECT_FALSE(run.events.contains(errorLine)) << why;
        EXPECT_EQ(LoadSaved(saved).SamplesLogged, 10) << why;
        const test::TAccountSurfaces surfaces{.standardError = run.errors, .eventLog = run.events};
        test::ExpectEventLinesNameTheirLoggerOnce(run.events);
        test::ExpectOneAccountOfLogger(surfaces, Held(0, KV6LoggerMode::Stopped));
    }
}

// A Jov whose re-use was cut short before its period was written is re-used by a script and given the
// "Defaults" set's period: a success, told as such, in a run that ends with status 0.
TEST_F(CommandLineAccounts, AReuseThatGivesTheDefaultsPeriodIsNoError)
{
    constexpr std::uint32_t kSerial = 9304;
    constexpr std::uint8_t kReuseCommand = 0x0A;
    StartLine({StoppedLogger(sim::TSimModel::Jov3a, kSerial, 10)});
    // The logger took a re-use whose writes never came: ready, without a period.
    Line->WithJov(0, [](sim::TJovSimFirmware& f) { sim::JovSimLoggerCommand(f, kReuseCommand); });
    const TRun run = RunOnLine({QStringLiteral("/REUSE"), QStringLiteral("/EXIT")});
    const std::string why = run.errors.toStdString() + run.events.toStdString();
    EXPECT_EQ(run.status, 0) << why;
    const QString given =
        QStringLiteral("Logger %1 was re-used and given the sample period").arg(LoggerSerialNumberText(kSerial));
    EXPECT_EQ(run.errors.count(given), 1) << why;
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Information: ") + given)) << why;
    EXPECT_FALSE(run.errors.contains(QStringLiteral("Error: Logger"))) << why;
    EXPECT_FALSE(run.errors.contains(QStringLiteral("Unable to carry out"))) << why;
    EXPECT_EQ(run.events.count(given), 1) << why;
    const test::TLoggerHeld held = Held(0, KV6LoggerMode::Ready);
    EXPECT_EQ(TKV6LoggerMode(held.queried.LoggerMode), KV6LoggerMode::Ready);
    EXPECT_GT(held.queried.SamplePeriod, 0.5 / 86400);
}

// A Pavo put in at exchanges spread over a Jov's re-use and start after its read and save: each
// failure names the Jov meant, once.
TEST_F(CommandLineAccounts, AReuseThatMeetsAnotherFamilyNamesTheLoggerMeant)
{
    constexpr std::uint32_t kJov = 9302;
    const std::vector<sim::TSimLoggerSetup> loggers{StoppedLogger(sim::TSimModel::Jov3a, kJov, 10),
                                                    StoppedLogger(sim::TSimModel::Pavo, 9303, 10)};
    const QString saved = Path(QStringLiteral("c4.kvx"));
    const TRun read = RunScript(loggers, {QStringLiteral("/READ"), QStringLiteral("/SAVE"), saved, QStringLiteral("/EXIT")});
    ASSERT_EQ(read.status, 0) << read.errors.toStdString();
    const TRun clean = RunScript(loggers, ReadSaveReuse(saved, true));
    ASSERT_EQ(clean.status, 0) << clean.errors.toStdString();
    int silent = 0;
    for (const std::int64_t n : SpreadOver(read.exchanges + 1, clean.exchanges - 1, 12)) {
        SCOPED_TRACE(testing::Message() << "swap after exchange " << n);
        const TRun run = RunScript(loggers, ReadSaveReuse(saved, true), {.swapAfter = n});
        silent += run.errors.contains(QStringLiteral("Error reading logger information")) ||
                  run.errors.contains(QStringLiteral("No response from logger"));
        ExpectEachFailureToldOnce(run.errors);
        ExpectSilenceNamesTheLoggerMeant(run.errors, kJov);
        const test::TAccountSurfaces told{.standardError = run.errors, .eventLog = run.events, .failed = run.status != 0};
        test::ExpectEveryLineNamesItsLogger(told);
        test::ExpectEventLinesNameTheirLoggerOnce(run.events);
        EXPECT_EQ(run.events.count(QStringLiteral("KVX file saved to: ")), 1) << run.events.toStdString();
    }
    std::cout << silent << " runs met the Pavo in silence" << std::endl;
}

}  // namespace
}  // namespace kvw
