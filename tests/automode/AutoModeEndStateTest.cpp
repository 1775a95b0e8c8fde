// What the automatic mode says of a logger at the end of its turn is the state the logger is in: a
// logger set to start at a date is told as such, not as a failed start; a logger the mode stopped
// and did not read, or may have stopped, is named with what the operator must do. The loggers are
// looked at afterwards in the simulator itself.

#include "AutoModeFixture.h"
#include "foundation/ScopedTimeZone.h"
#include "support/LoggerAccountChecks.h"
#include "support/TestSupport.h"

#include "foundation/UTCDateAndTimeUtilities.h"
#include "loggercomms/facade/KV6LoggerIdentityCheck.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"

#include <QProgressBar>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTimeZone>
#include <QTemporaryFile>

#include <unistd.h>

namespace kvw::test {
namespace {

constexpr int kSimStopped = 3;  // the simulator's own mode byte

class AutoModeEndState : public AutoModeJourney {
protected:
    void SetUp() override
    {
        UseTestFolders();
        stopWhenScriptDone = true;
    }

    void Run()
    {
        Mode().Memo().clear();
        RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    }
    // As the command line's /AUTO opens it: started at once.
    void RunFromCommandLine()
    {
        Mode().Memo().clear();
        RunAutoMode([this] { Form().AutoModeStarter()(true); }, false);
    }

    QStringList EventLines() const
    {
        QStringList lines;
        for (std::int64_t i = 1; i <= eventLog->GetTotalLines(); ++i)
            lines << eventLog->GetLine(i);
        return lines;
    }
    QString TripFile(int unit) const
    {
        return KVXFolder() + QStringLiteral("/S_%1.kvx").arg(line->Setup(unit).serialNumber);
    }
    // The line told of logger `unit`: in the log and in the event log.
    void ExpectTold(int unit, const QString& state)
    {
        const QString text = QStringLiteral("Logger ") + LoggerSerialNumberText(line->Setup(unit).serialNumber) + state;
        EXPECT_TRUE(MemoText().contains(text)) << text.toStdString() << "\n" << MemoText().toStdString();
        EXPECT_FALSE(EventLines().filter(text).isEmpty()) << text.toStdString() << "\n"
                                                          << EventLines().join(u'\n').toStdString();
    }

    // Logger `unit`'s mode as a query from outside the mode reads it.
    TKV6LoggerMode QueriedMode(int unit)
    {
        TKV6LoggerInterface reader;
        QueryUnit(reader, unit);
        EXPECT_EQ(reader.LastResultCode(), 0) << reader.LastResultText().toStdString();
        const TKV6LoggerMode mode = reader.GetLoggerMode();
        reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        line->Present(-1);
        return mode;
    }

    static sim::TSimLoggerSetup Logger(sim::TSimModel model, std::uint32_t serial, int samples, bool stopped)
    {
        sim::TSimLoggerSetup setup;
        setup.model = model;
        setup.serialNumber = serial;
        setup.trip = sim::SimWaveTrip(samples, false, setup.serialNumber);
        setup.trip.stopped = stopped;
        return setup;
    }
};

// A stopped logger read, saved, re-used and given the "Defaults" set with a start at a date about
// 100 s ahead (and a start delay of 60 s, which the date overrides), by a user in Berlin: its turn
// completes, the log and the event log give that date in Berlin's time with its zone, nothing is
// told as an error or as a start still to be made, and the logger starts by itself once its clock
// passes the date. A Jov waits Ready for its date; an Orvo is started by the write and counts down
// to it.
TEST_F(AutoModeEndState, ALoggerSetToStartAtADateIsToldItsDateAndStartsByItself)
{
    struct Case {
        sim::TSimModel model;
        TKV6LoggerMode waiting;  // its mode while it waits for the date
    };
    std::uint32_t serial = 4009301;
    for (const Case& c : {Case{sim::TSimModel::Jov3a, KV6LoggerMode::Ready},
                          Case{sim::TSimModel::Orvo, KV6LoggerMode::StartDelay}}) {
        SCOPED_TRACE(sim::SimModelName(c.model).toStdString());
        const ScopedTimeZone inBerlin("Europe/Berlin");
        const QTimeZone berlin("Europe/Berlin");
        StartLine({Logger(c.model, serial++, 60, true)});
        AutoModeSettings& a = GlobalSettings().AutoMode;
        a.ReadLogger = a.SaveKVFile = a.ReuseLogger = a.StartLogger = true;
        a.LoadParameters = a.LoadDefaults = true;
        ASSERT_TRUE(InitialiseDefaultsNPS());
        TNamedParameterSet& set = DefaultsNamedParameterSet();
        const QDateTime startAt = QDateTime::currentDateTimeUtc().addSecs(100);
        set.StartOnDateTimeEnable = true;
        set.StartOnUTCDateTime = NowUTC() + 100.0 / 86400.0;
        set.StartDelay = 60.0 / 86400.0;
        script = {0};
        Run();

        const QString memo = MemoText();
        EXPECT_TRUE(memo.contains(QStringLiteral("Completed.  REMOVE LOGGER."))) << memo.toStdString();
        for (const char* wrong : {"Error", "NOT started", "failed to start", "cancelled"})
            EXPECT_FALSE(memo.contains(QString::fromLatin1(wrong))) << wrong << "\n" << memo.toStdString();
        EXPECT_TRUE(Mode().ErrorText().isEmpty()) << Mode().ErrorText().toStdString();
        // Told in the user's zone, as the date was given, with that zone's name.
        const QRegularExpression told(QStringLiteral("Logger (\\?\\d{7}) is programmed to start at "
                                                     "(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) (\\S+)"));
        const QRegularExpressionMatch match = told.match(memo);
        ASSERT_TRUE(match.hasMatch()) << memo.toStdString();
        EXPECT_EQ(match.captured(1), LoggerSerialNumberText(line->Setup(0).serialNumber));
        EXPECT_EQ(match.captured(3), berlin.abbreviation(startAt)) << memo.toStdString();
        QDateTime toldAt = QDateTime::fromString(match.captured(2), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        toldAt.setTimeZone(berlin);
        // A Jov keeps the date in two-second steps from its activation.
        EXPECT_LE(std::abs(toldAt.secsTo(startAt)), 3) << match.captured(2).toStdString();
        EXPECT_FALSE(EventLines().filter(match.captured(0)).isEmpty()) << EventLines().join(u'\n').toStdString();
        // So does every date the event log gives of it, beside the log's local times: the parameters
        // written, the logger programmed, the setting changed.
        const QRegularExpression stamp(QStringLiteral("(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) ([^;,)\\s]+)"));
        QStringList dated;
        for (const QString& event : EventLines().filter(match.captured(1))) {
            for (const QRegularExpressionMatch& m : stamp.globalMatch(event)) {
                QDateTime at = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                at.setTimeZone(berlin);
                EXPECT_LE(std::abs(at.secsTo(startAt)), 3) << event.toStdString();
                EXPECT_EQ(m.captured(2), berlin.abbreviation(startAt)) << event.toStdString();
                dated << event;
            }
        }
        for (const char* record : {"Parameters written", "Logger programmed: ", "start at a date and time from off to "})
            EXPECT_FALSE(dated.filter(QString::fromLatin1(record)).isEmpty()) << record << "\n" << EventLines().join(u'\n').toStdString();

        EXPECT_EQ(QueriedMode(0), c.waiting);
        fakeMs += 120000;
        EXPECT_EQ(QueriedMode(0), KV6LoggerMode::Logging) << "started by itself at the date";
        TearDown();
    }
    ASSERT_TRUE(InitialiseDefaultsNPS());
}

// A logging logger the mode stopped whose trip was then not read: the logger in the reader changed
// during the read (the mode started from the command line, whose standard error gets the line too),
// or the line failed during it. The logger stays stopped, no file holds its trip, and the log, the
// event log and standard error name it as stopped and unread.
TEST_F(AutoModeEndState, ALoggerStoppedWhoseReadWasDroppedIsToldStoppedAndUnread)
{
    struct Case {
        const char* name;
        bool swap;  // another logger put in during the read; otherwise every byte lost
    };
    std::uint32_t serial = 4009401;
    for (const Case& c : {Case{"logger changed during the read", true}, Case{"read failed", false}}) {
        SCOPED_TRACE(c.name);
        StartLine({Logger(sim::TSimModel::Jov3a, serial, 3000, false), Logger(sim::TSimModel::Jov3a, serial + 1, 60, true)});
        serial += 2;
        AutoModeSettings& a = GlobalSettings().AutoMode;
        a.StopLogger = a.ReadLogger = a.SaveKVFile = true;
        script = {0};
        QProgressBar& bar = Mode().ProgressBar();
        const QMetaObject::Connection watch = QObject::connect(&bar, &QProgressBar::valueChanged, [&](int value) {
            if (value < 10 || value >= 100 || line->Presented() != 0)
                return;
            if (c.swap)
                line->Present(1);
            else
                line->SetFaults({.drop = 1.0});
        });
        TCapturedStandardError standardError;
        if (c.swap)
            RunFromCommandLine();
        else
            Run();
        const QString errors = standardError.Text();
        QObject::disconnect(watch);
        line->SetFaults({});

        const QString memo = MemoText();
        EXPECT_TRUE(memo.contains(c.swap ? QStringLiteral("changed during the read") : QStringLiteral("Read error: ")))
            << memo.toStdString();
        const QString stopped = QStringLiteral(" was stopped but NOT read: read it before use");
        ExpectTold(0, stopped);
        if (c.swap) {
            EXPECT_TRUE(errors.contains(LoggerSerialNumberText(line->Setup(0).serialNumber) + stopped))
                << errors.toStdString();
        }
        EXPECT_EQ(line->Mode(0), kSimStopped);
        EXPECT_FALSE(QFileInfo::exists(TripFile(0)));
        TearDown();
    }
}

// A stop whose answers after it are lost: read back again, a logger that stopped is read and saved
// as any other, also when it answers only after a while; one that never answers again ends the run
// saying that it may have been stopped and must be queried; so does one for which another logger
// answers, which is then run as the next logger.
TEST_F(AutoModeEndState, AStopWhoseAnswerWasLostIsReadBackOrToldAsMayHaveStopped)
{
    struct Case {
        const char* name;
        std::size_t lost;  // answers lost once the logger took the stop
        bool answersAgain;
        bool swap;  // another logger put in while the first does not answer
    };
    std::uint32_t serial = 4009501;
    for (const Case& c : {Case{"answers held a while", 12, true, false}, Case{"every answer lost", 1000, false, false},
                          Case{"another logger put in", 1000, false, true}}) {
        SCOPED_TRACE(c.name);
        StartLine({Logger(sim::TSimModel::Orvo, serial, 40, false), Logger(sim::TSimModel::Orvo, serial + 1, 30, true)});
        serial += 2;
        line->WithPacket(0, [&](sim::TPacketSimFirmware& f) {
            f.Config().faultsAfterModeCommand.assign(c.lost, {sim::TPacketSimFaultKind::Silent});
        });
        AutoModeSettings& a = GlobalSettings().AutoMode;
        a.StopLogger = a.ReadLogger = a.SaveKVFile = true;
        a.Timeout = c.answersAgain ? 60 : 1;  // the mode's own clock: a minute of polls for the logger to answer
        script = {0};
        bool swapped = false;
        const QMetaObject::Connection watch = QObject::connect(&Mode().Memo(), &QPlainTextEdit::textChanged, [&] {
            const QString last = Mode().Memo().document()->lastBlock().text();
            // Put in while the mode waits for the first to answer.
            if (c.swap && !swapped && last.contains(QStringLiteral("Waiting for logger "))) {
                swapped = true;
                line->Present(1);
            }
        });
        Run();
        QObject::disconnect(watch);
        EXPECT_EQ(swapped, c.swap) << MemoText().toStdString();

        const QString memo = MemoText();
        EXPECT_EQ(line->Mode(0), kSimStopped) << memo.toStdString();
        if (c.answersAgain) {
            EXPECT_TRUE(memo.contains(QStringLiteral("Completed.  REMOVE LOGGER."))) << memo.toStdString();
            EXPECT_TRUE(Mode().ErrorText().isEmpty()) << Mode().ErrorText().toStdString();
            ExpectTripFile(TripFile(0), 0);
            const QString stopped = QStringLiteral("[AUTO MODE] Logger stopped: ") + LoggerSerialNumberText(line->Setup(0).serialNumber);
            EXPECT_EQ(EventLines().filter(stopped).size(), 1) << EventLines().join(u'\n').toStdString();
        } else if (!c.swap) {
            ExpectTold(0, QStringLiteral(" may have been stopped, but its answer was lost"));
            EXPECT_FALSE(memo.contains(QStringLiteral("Error: "))) << memo.toStdString();
            EXPECT_TRUE(memo.endsWith(QStringLiteral("Auto mode stopped: query the logger before going on")))
                << memo.toStdString();
            EXPECT_FALSE(QFileInfo::exists(TripFile(0)));
        } else {
            // The other logger, found stopped as the command leaves a logger, is named as one that may
            // have taken the stop: both are to be queried.
            ExpectTold(0, QStringLiteral(" may have been stopped, or logger ") +
                              LoggerSerialNumberText(line->Setup(1).serialNumber) +
                              QStringLiteral(" instead of it: "));
            EXPECT_FALSE(QFileInfo::exists(TripFile(0)));
            ExpectTripFile(TripFile(1), 1);
            EXPECT_EQ(line->Mode(1), kSimStopped);
        }
        TearDown();
    }
}

// An Orvo set to start at a date, stopped once it started and then read, saved and re-used, whose
// answers to the writes that switch the start at a date off are refused: the log and the event log
// name it and tell it re-used with its start at a date kept, the state a query finds.
TEST_F(AutoModeEndState, ADatedStartKeptOverAReuseIsToldByTheLoggersNumber)
{
    const ScopedTimeZone inBerlin("Europe/Berlin");
    StartLine({Logger(sim::TSimModel::Orvo, 4009601, 60, true)});
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a.ReadLogger = a.SaveKVFile = a.ReuseLogger = a.StartLogger = true;
    a.LoadParameters = a.LoadDefaults = true;
    ASSERT_TRUE(InitialiseDefaultsNPS());
    TNamedParameterSet& set = DefaultsNamedParameterSet();
    set.StartOnDateTimeEnable = true;
    set.StartOnUTCDateTime = NowUTC() + 100.0 / 86400.0;
    script = {0};
    Run();
    ASSERT_EQ(QueriedMode(0), KV6LoggerMode::StartDelay) << MemoText().toStdString();
    fakeMs += 120000;
    a.ReadLogger = a.SaveKVFile = a.ReuseLogger = a.StartLogger = a.LoadParameters = a.LoadDefaults = false;
    a.StopLogger = true;
    script = {0};
    Run();
    ASSERT_EQ(line->Mode(0), kSimStopped) << MemoText().toStdString();

    // After the re-use's answer: its serial number, mode and serial number again read back, then
    // every answer refused while the mode switches the start at a date off.
    line->WithPacket(0, [](sim::TPacketSimFirmware& f) {
        f.Config().faultsAfterModeCommand = {{}, {}, {}};
        f.Config().faultsAfterModeCommand.resize(8, {sim::TPacketSimFaultKind::Result, 0x0B});
    });
    a.StopLogger = false;
    a.ReadLogger = a.SaveKVFile = a.ReuseLogger = true;
    const qsizetype linesBefore = EventLines().size();
    script = {0};
    Run();
    const QString memo = MemoText();
    const QString events = EventLines().mid(linesBefore).join(u'\n');
    const QString kept = QStringLiteral("Logger %1 was re-used, but its start at a date could not be switched off")
                             .arg(LoggerSerialNumberText(line->Setup(0).serialNumber));
    EXPECT_EQ(memo.count(kept), 1) << memo.toStdString();
    EXPECT_EQ(events.count(kept), 1) << events.toStdString();
    const test::TAccountSurfaces told{.autoModeLog = memo, .eventLog = events};
    test::ExpectEveryLineNamesItsLogger(told);
    test::ExpectEventLinesNameTheirLoggerOnce(events);
    test::TLoggerHeld held{.serialNumber = line->Setup(0).serialNumber, .before = KV6LoggerMode::Stopped};
    TKV6LoggerInterface reader;
    QueryUnit(reader, 0);
    EXPECT_TRUE(reader.CopyLoggerInformationToDataSet(QStringLiteral("test"), held.queried));
    reader.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
    EXPECT_EQ(TKV6LoggerMode(held.queried.LoggerMode), KV6LoggerMode::Ready);
    EXPECT_TRUE(held.queried.StartOnDateTimeEnable);
    test::ExpectOneAccountOfLogger(told, held);
    ASSERT_TRUE(InitialiseDefaultsNPS());
}

}  // namespace
}  // namespace kvw::test
