// Telling the logger read from the one in the reader, saying what told them apart, and what a run
// that ended part way left a logger to be.

#include "foundation/DateTimeValue.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggerops/KV6LoggerIdentity.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggerops/KV6RecalibrationExpiryOperations.h"
#include "foundation/EventLogFile.h"
#include "foundation/KVWEventLog.h"
#include "foundation/ScopedTimeZone.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "loggersim/JovSimFirmware.h"
#include "loggersim/SimLogger.h"
#include "platform/ComPortMapping.h"
#include "support/QStringPrinter.h"
#include "support/VirtualLineClock.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>

#include <gtest/gtest.h>

namespace kvw::test {
namespace {

// Checks how two logger identities are compared, how a mismatch or a half-finished run is put into
// words, and what the facade does when another logger is put in the reader. The first tests
// compare identities made by the helper; the later ones talk through a TKV6LoggerInterface to
// simulated loggers on a TSimLine. There the line is started and its device path mapped to a COM
// number before the port is opened, and Present then changes what is in the reader between calls.
// The port map, the operations interface and the program event log are global, so a test that sets
// one resets it at its end.
TLoggerIdentity Logger(std::uint32_t serial, TDateTime start, int samples, bool logging = false,
                       TKV6LoggerClass loggerClass = KV6LoggerClass::Orvo,
                       std::optional<TDateTime> clockSet = std::nullopt)
{
    // tripKnown is left at the type's default here; a test that wants an identity known by its
    // number alone clears it afterwards.
    TLoggerIdentity identity;
    identity.serialNumber = serial;
    identity.loggerClass = loggerClass;
    identity.tripStart = start;
    identity.clockSet = clockSet;
    identity.samplesLogged = samples;
    identity.logging = logging;
    return identity;
}

// IsSameLogger weighs serial number, family, trip start and sample count together, and each row
// changes as little as possible from the first so that one rule decides it.
TEST(LoggerIdentity, OneTripOfOneLoggerIsTheSameLoggerAndAnythingElseIsNot)
{
    const TDateTime start = EncodeDateTime(2026, 12, 15, 10, 27, 20, 0);
    // A TDateTime counts in days, so one second is 1/86400 and offsets in seconds are multiples of
    // it.
    const TDateTime second = 1.0 / 86400.0;
    // Starts 10 s apart still match and 12 s apart do not, so the tolerance lies between. When
    // both sides carry clockSet, the change in it is taken off first: a start 13 s later with
    // clockSet going from 0 to 13 s leaves 0 s, the same trip, while an unmoved start leaves 13 s
    // the other way and fails. Where the read side has no clockSet, as for a trip from a file,
    // nothing can be taken off and the 13 s count in full.
    struct Case {
        const char* what;
        TLoggerIdentity read;
        TLoggerIdentity now;
        // The sample count is judged by direction: from 120 to 121 passes for a logger that was
        // logging and fails for a stopped one, and from 120 to 119 fails even while logging.
        bool same;
    } cases[] = {
        {"as read", Logger(7, start, 120), Logger(7, start, 120), true},
        {"start worked out 10 s later", Logger(7, start, 120), Logger(7, start + 10 * second, 120), true},
        {"start 12 s later", Logger(7, start, 120), Logger(7, start + 12 * second, 120), false},
        {"start 13 s later across a 13 s setting of the computer's clock", Logger(7, start, 120, false, KV6LoggerClass::Orvo, 0),
         Logger(7, start + 13 * second, 120, false, KV6LoggerClass::Orvo, 13 * second), true},
        {"start unmoved across a 13 s setting", Logger(7, start, 120, false, KV6LoggerClass::Orvo, 0),
         Logger(7, start, 120, false, KV6LoggerClass::Orvo, 13 * second), false},
        {"a trip from a file, start 13 s later", Logger(7, start, 120),
         Logger(7, start + 13 * second, 120, false, KV6LoggerClass::Orvo, 13 * second), false},
        {"another serial", Logger(7, start, 120), Logger(8, start, 120), false},
        {"its number in another family", Logger(7, start, 120), Logger(7, start, 120, false, KV6LoggerClass::Pavo), false},
        {"a Jov1-Jov3 and a Jov3a share the Jov numbers", Logger(7, start, 120, false, KV6LoggerClass::Jov1Jov3),
         Logger(7, start, 120, false, KV6LoggerClass::Jov3a), true},
        {"not identified", Logger(7, start, 120, false, KV6LoggerClass::NotIdentified),
         Logger(7, start, 120, false, KV6LoggerClass::NotIdentified), false},
        {"grew while logging", Logger(7, start, 120, true), Logger(7, start, 121, true), true},
        {"grew while stopped", Logger(7, start, 120), Logger(7, start, 121), false},
        {"shrank while logging", Logger(7, start, 120, true), Logger(7, start, 119, true), false},
    };
    // The argument order matters, since the count may grow from the read to the present but not
    // shrink; swapping the two would turn the "grew while logging" row into a shrinking one.
    for (const Case& c : cases)
        EXPECT_EQ(IsSameLogger(c.read, c.now), c.same) << c.what;

    // Start 0 and no samples disagree with the start and 3 samples compared below, so a match can
    // come only from the trip being left out.
    TLoggerIdentity reused = Logger(7, 0, 0);
    reused.tripKnown = false;
    EXPECT_TRUE(IsSameLogger(reused, Logger(7, start, 3))) << "only the serial number once the run changed the trip";
    EXPECT_FALSE(IsSameLogger(reused, Logger(8, start, 3)));
    // Leaving out the trip does not leave out the family: number 7 as a Jov3a is still not number
    // 7 as an Orvo.
    EXPECT_FALSE(IsSameLogger(reused, Logger(7, start, 3, false, KV6LoggerClass::Jov3a)));
}

TEST(LoggerIdentity, TheMismatchSaysWhatToldTheLoggersApart)
{
    const TDateTime start = EncodeDateTime(2026, 12, 15, 10, 27, 20, 0);
    // Different serial numbers are enough to tell the two apart, so neither family nor trip is
    // added. The number is padded to seven digits, 7 giving 0000007.
    EXPECT_EQ(LoggerMismatchText(QStringLiteral("Changed"), QStringLiteral("read"), Logger(7, start, 120),
                                 Logger(8, start, 120)),
              QStringLiteral("Changed (logger ?0000007 read, logger ?0000008 in the reader)"));
    // With equal numbers the short form would name the same logger twice, so the family is put
    // before each number.
    EXPECT_EQ(LoggerMismatchText(QStringLiteral("Changed"), QStringLiteral("read"), Logger(7, start, 120),
                                 Logger(7, start, 120, false, KV6LoggerClass::Pavo)),
              QStringLiteral("Changed (logger Orvo ?0000007 read, logger Pavo ?0000007 in the reader)"));
    // One serial number: the trips, with the start in UTC whatever the computer's zone.
    EXPECT_EQ(LoggerMismatchText(QStringLiteral("Changed"), QStringLiteral("identified"), Logger(7, start, 120),
                                 Logger(7, start + 12.0 / 86400.0, 3)),
              QStringLiteral("Changed (logger ?0000007 identified with trip started 2026-12-15 10:27:20 UTC, 120 samples, "
                             "in the reader with trip started 2026-12-15 10:27:32 UTC, 3 samples)"));
}

// The state is named by the changes made, what is missing by the changes planned after the last one
// made; a change not read back, or none, is left to the texts that say so.
TEST(LoggerIdentity, ARunEndedPartWayNamesTheStateItLeftAndWhatIsStillToDo)
{
    using C = TLoggerAction;
    // For each row, last is the final change recorded and planned is searched for what follows it:
    // Reuse in {Reuse, Program, Start} leaves Program and Start to be named. When last is not in
    // the plan at all, as with Reuse against {Program, Start}, the whole plan is still to do. An
    // empty text means there is nothing to say.
    struct Case {
        const char* what;
        std::vector<C> planned;
        std::optional<C> last;
        bool sure;
        const char* text;
    } cases[] = {
        {"programmed, start missing", {C::Reuse, C::Program, C::Start}, C::Program, true,
         "Logger ?0000007 was re-used and programmed but NOT started: start it before use"},
        {"re-used, two missing", {C::Reuse, C::Program, C::Start}, C::Reuse, true,
         "Logger ?0000007 was re-used but NOT programmed or started: program and start it before use"},
        {"a Ready logger programmed", {C::Program, C::Start}, C::Program, true,
         "Logger ?0000007 was programmed but NOT started: start it before use"},
        {"re-used without the plan to", {C::Program, C::Start}, C::Reuse, true,
         "Logger ?0000007 was re-used but NOT programmed or started: program and start it before use"},
        {"every change made", {C::Reuse, C::Start}, C::Start, true, ""},
        {"nothing changed", {C::Reuse, C::Start}, std::nullopt, true, ""},
        {"the last change not read back", {C::Reuse, C::Start}, C::Reuse, false, ""},
    };
    for (const Case& c : cases) {
        TLoggerTarget target;
        // The serial number in the expected texts comes from this identity, so the target must
        // have it before the text is asked for.
        target.Matches(Logger(7, 0, 0), true);
        // Without a last change no account is recorded at all, which is how a run that changed
        // nothing looks to the target.
        if (c.last) {
            TLoggerAccount account;
            account.action = *c.last;
            // Only a change that is certain may name the state. MayHaveBeenDone stands for one
            // that was not read back, and the text then stays empty even though Start is still
            // planned.
            account.outcome = c.sure ? TActionOutcome::Done : TActionOutcome::MayHaveBeenDone;
            target.Record(account);
        }
        // Qt compares a null and an empty QString as equal, so either meets the rows that expect
        // no text.
        EXPECT_EQ(LoggerLeftUnfinishedText(target, c.planned), QString::fromLatin1(c.text)) << c.what;
    }
}

// A sample read that failed (a block that did not fit, a pointer past the end) because another
// logger came into the reader says so, whatever family the other is; the read's own failure
// stands when the logger read, or none, answers.
TEST(LoggerIdentity, AFailedReadIsToldAsAChangeWhenAnotherLoggerAnswers)
{
    constexpr int kCOMNumber = 63;
    const auto logger = [](sim::TSimModel model, std::uint32_t serial) {
        sim::TSimLoggerSetup setup;
        setup.model = model;
        setup.serialNumber = serial;
        return setup;
    };
    // The position in this list is the number Present takes: 0 is the logger that was read, 1
    // another Orvo, 2 a Jov3a, and -1 leaves the reader empty.
    sim::TSimLine line({logger(sim::TSimModel::Orvo, 5200101), logger(sim::TSimModel::Orvo, 5200102),
                        logger(sim::TSimModel::Jov3a, 5200103)});
    ASSERT_TRUE(line.Start());
    GlobalComPortMap().Assign(kCOMNumber, line.DevicePath());
    TKV6LoggerInterface facade;
    facade.OpenPort(kCOMNumber);
    facade.SetPreferredLoggerClass(KV6LoggerClass::Orvo);
    facade.IDLoggerClassTypeVersionSerialNumber();
    ASSERT_EQ(facade.LastResultCode(), 0) << facade.LastResultText().toStdString();
    // The global pointer refers to a local object, so it has to be cleared again before the facade
    // goes out of scope.
    SetLoggerOperationsInterface(&facade);
    // With tripKnown false only the number and the family decide, so the trips held by the
    // simulated loggers have no part in the result.
    const TLoggerIdentity read{.serialNumber = 5200101, .loggerClass = KV6LoggerClass::Orvo, .tripKnown = false};
    // Plays the part of the error the failed read left behind; the rows without a text of their
    // own expect it back word for word.
    const QString failure = QStringLiteral("Re-read buffer overrun (20985 vs 400)");
    // A null text means that the read's own failure must survive. Otherwise the text is the tail
    // that follows LoggerChangedDuringReadText and one space.
    struct Case {
        const char* what;
        int inReader;
        TKV6InterfaceResult result;
        const char* text;
    } cases[] = {
        {"the logger read", 0, KV6Result::DataFormatError, nullptr},
        {"another of its family", 1, kNotTheLoggerRead, "(logger ?5200101 read, logger ?5200102 in the reader)"},
        {"another family", 2, kNotTheLoggerRead, "(logger ?5200101 read, logger ?5200103 in the reader)"},
        {"none", -1, KV6Result::DataFormatError, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        line.Present(c.inReader);
        // Every row starts with the facade set for an Orvo, as the failed read would leave it,
        // whatever class the row before ended with.
        facade.SetPreferredLoggerClass(KV6LoggerClass::Orvo);
        facade.SetLoggerClass(KV6LoggerClass::Orvo);
        // The function under test starts from an error already held by the facade, and either
        // keeps that code and text or replaces both.
        facade.SetLoggerError(QStringLiteral("test"), KV6Result::DataFormatError, failure);
        TellLoggerChangedDuringFailedRead(facade, QStringLiteral("test"), read);
        EXPECT_EQ(facade.LastResultCode(), c.result);
        EXPECT_EQ(facade.LastResultText(),
                  c.text ? LoggerChangedDuringReadText() + QLatin1Char(' ') + QString::fromLatin1(c.text) : failure);
    }
    // Taken down in this order: the global pointer goes while the facade still exists, the port is
    // closed while the line still runs, and the map is emptied last so that the COM number does
    // not keep pointing at a device that is gone.
    SetLoggerOperationsInterface(nullptr);
    facade.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
    line.Stop();
    GlobalComPortMap().Load({});
}

// An Orvo and a Pavo frame their packets alike and share the memory commands: one answers the
// other's read of a serial number with bytes of its own memory. The logger found in the reader is
// named in its own family, or said to be not identified; the result the caller holds stays.
TEST(LoggerIdentity, TheLoggerFoundInTheReaderIsNamedInItsOwnFamily)
{
    constexpr int kCOMNumber = 64;
    const auto logger = [](sim::TSimModel model, std::uint32_t serial) {
        sim::TSimLoggerSetup setup;
        setup.model = model;
        setup.serialNumber = serial;
        return setup;
    };
    // The line and the facade's services share this one clock, so both ends of the conversation go
    // by the same time. The services are set before the port is opened.
    const auto clock = std::make_shared<sim::TSimLineClock>();
    sim::TSimLine line({logger(sim::TSimModel::Orvo, 5200201), logger(sim::TSimModel::Orvo, 5200202),
                        logger(sim::TSimModel::Pavo, 5200203), logger(sim::TSimModel::Jov3a, 5200204)},
                       clock);
    ASSERT_TRUE(line.Start());
    GlobalComPortMap().Assign(kCOMNumber, line.DevicePath());
    TKV6LoggerInterface facade;
    facade.SetServices(OnLineClock(clock));
    facade.OpenPort(kCOMNumber);
    const TLoggerIdentity notIdentified{.serialNumber = 0, .loggerClass = KV6LoggerClass::NotIdentified,
                                        .tripKnown = false};
    const auto named = [](std::uint32_t serial, TKV6LoggerClass loggerClass) {
        return TLoggerIdentity{.serialNumber = serial, .loggerClass = loggerClass, .tripKnown = false};
    };
    // In the wrong-family rows found has serial number 0, so the expected 5200203 or 5200201 can
    // only come from asking the reader again in the other family. A Jov read as an Orvo gives "not
    // identified", the same as an empty reader.
    struct Case {
        const char* what;
        int inReader;
        TLoggerIdentity found;  // as the read in the found one's family gave it
        TLoggerIdentity expected;
    } cases[] = {
        {"another Orvo", 1, named(5200202, KV6LoggerClass::Orvo), named(5200202, KV6LoggerClass::Orvo)},
        {"a Pavo read as an Orvo", 2, named(0, KV6LoggerClass::Orvo), named(5200203, KV6LoggerClass::Pavo)},
        {"an Orvo read as a Pavo", 0, named(0, KV6LoggerClass::Pavo), named(5200201, KV6LoggerClass::Orvo)},
        {"a Jov read as an Orvo", 3, named(0, KV6LoggerClass::Orvo), notIdentified},
        {"none read as a Pavo", -1, named(0, KV6LoggerClass::Pavo), notIdentified},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        line.Present(c.inReader);
        // The facade is put in the family the found identity was read in, and must be back in it
        // after the call, even when the logger turned out to belong to the other one.
        facade.SetLoggerClass(c.found.loggerClass);
        // A recognisable code and text are planted here because the lookup talks to the reader
        // itself and could otherwise leave its own result in place of the caller's.
        facade.SetLoggerError(QStringLiteral("test"), kNotTheLoggerRead, QStringLiteral("held"));
        const TLoggerIdentity inReader = facade.LoggerFoundInReader(c.found);
        EXPECT_EQ(inReader.serialNumber, c.expected.serialNumber);
        EXPECT_EQ(inReader.loggerClass, c.expected.loggerClass);
        EXPECT_EQ(facade.LastResultCode(), kNotTheLoggerRead);
        EXPECT_EQ(facade.LastResultText(), QStringLiteral("held"));
        EXPECT_EQ(facade.GetLoggerClass(), c.found.loggerClass);
    }
    // A logger that is not identified has no number worth showing, so the text says so in words
    // instead of printing a padded zero.
    EXPECT_EQ(LoggerMismatchText(QStringLiteral("Changed"), QStringLiteral("read"),
                                 named(5200201, KV6LoggerClass::Orvo), notIdentified),
              QStringLiteral("Changed (logger ?5200201 read, another logger, not identified, in the reader)"));
    facade.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
    line.Stop();
    GlobalComPortMap().Load({});
}

// A logger's dates are counted back from its counters and the moment they were read: two reads
// either side of a setting of the computer's clock (a time service stepping it) date its trip apart
// by the setting, and it is still the logger read, whatever the family.
TEST(LoggerIdentity, ASettingOfTheComputersClockBetweenTwoReadsLeavesTheLoggerTheOneRead)
{
    constexpr int kCOMNumber = 65;
    constexpr TDateTime kSecond = 1.0 / 86400.0;
    // Each family goes through the same steps with its own line, facade and port, because each has
    // its own kernel read from which the trip start is worked out.
    for (const auto& [model, loggerClass] : {std::pair{sim::TSimModel::Jov3a, KV6LoggerClass::Jov3a},
                                             std::pair{sim::TSimModel::Orvo, KV6LoggerClass::Orvo},
                                             std::pair{sim::TSimModel::Pavo, KV6LoggerClass::Pavo}}) {
        SCOPED_TRACE(sim::SimModelName(model).toStdString());
        sim::TSimLoggerSetup setup;
        setup.model = model;
        setup.serialNumber = 5200201;
        setup.trip = sim::SimWaveTrip(40, false, setup.serialNumber);
        // The trip is stopped so that its sample count must stay the same between the two reads;
        // only the dates can then tell them apart.
        setup.trip.stopped = true;
        sim::TSimLine line({setup});
        ASSERT_TRUE(line.Start());
        line.Present(0);
        GlobalComPortMap().Assign(kCOMNumber, line.DevicePath());
        // Both services read this one value, so changing it moves the clock and reports the
        // setting in a single step. Capturing the shared pointer by value keeps the number alive
        // for as long as the services hold the functions.
        const auto set = std::make_shared<TDateTime>(0.0);
        TLoggerInterfaceServices services;
        services.nowUTC = [set] { return NowUTC() + *set; };
        services.clockSet = [set] { return *set; };
        TKV6LoggerInterface facade;
        facade.SetServices(services);
        facade.OpenPort(kCOMNumber);
        facade.SetPreferredLoggerClass(loggerClass);
        facade.IDLoggerClassTypeVersionSerialNumber();
        facade.ReadKernelInformation();
        ASSERT_EQ(facade.LastResultCode(), 0) << facade.LastResultText().toStdString();
        // Taken while the setting is still 0. The clock is then moved by 13 s, more than the 12 s
        // that already makes two starts differ, so the match below depends on the setting being
        // taken off.
        const TLoggerIdentity read = LoggerIdentityOf(facade);
        *set = 13 * kSecond;
        facade.ReadKernelInformation();
        ASSERT_EQ(facade.LastResultCode(), 0) << facade.LastResultText().toStdString();
        const TLoggerIdentity now = LoggerIdentityOf(facade);
        // Proves that the start really moved: about 13 s, with 3 s allowed for the time and
        // rounding between the reads. The match that follows is then not owed to equal starts.
        EXPECT_NEAR((now.tripStart - read.tripStart) / kSecond, 13, 3) << "the dates moved with the clock";
        EXPECT_TRUE(IsSameLogger(read, now));
        facade.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        line.Stop();
    }
    GlobalComPortMap().Load({});
}

// The recalibration adjustment a kernel read runs writes to the logger the operation acts on: a
// Jov put in the reader in its place keeps its memory; the logger itself, back, gets the adjustment.
TEST(LoggerIdentity, TheRecalibrationAdjustmentWritesOnlyToTheOperationsLogger)
{
    // Fixes the local zone, as the event log line checked at the end holds the expiry in local
    // time.
    const test::ScopedTimeZone inNewYork("America/New_York");
    constexpr int kCOMNumber = 64;
    const auto jov = [](std::uint32_t serial) {
        sim::TSimLoggerSetup setup;
        setup.model = sim::TSimModel::Jov3a;
        setup.serialNumber = serial;
        return setup;
    };
    sim::TSimLine line({jov(1400071), jov(1400072)});
    ASSERT_TRUE(line.Start());
    // Both made at the start of 2020, one trip behind them, no expiry programmed yet: due an adjustment.
    for (const int unit : {0, 1}) {
        // The firmware's memory is prepared directly, before the port is opened, and alike in both
        // units, so that the only thing telling them apart is the serial number.
        line.WithJov(unit, [](sim::TJovSimFirmware& f) {
            auto& x = f.External();
            const std::uint32_t made = DateTimeToMinutes2010(EncodeDate(2020, 1, 1));
            // The value is stored in three bytes, lowest first, each cast keeping the low eight
            // bits of what is left after the shift.
            x[225] = std::uint8_t(made), x[226] = std::uint8_t(made >> 8), x[227] = std::uint8_t(made >> 16);
            x[228] = 30;
            // Two bytes, lowest first: 365 is 0x16D, so 0x6D goes to 229 and 1 to 230.
            x[229] = 365 & 0xFF, x[230] = 365 >> 8;
            x[222] = x[223] = x[224] = 0;
            f.Internal()[37] = 1;
            f.Internal()[33] = 3;
            // Empties the write log, so that the counts taken later hold only what the facade
            // wrote after this set-up.
            f.ClearExternalWriteLog();
        });
    }
    // WithJov hands out the firmware only inside its callback, so the size is copied out through a
    // captured local.
    const auto writes = [&line](int unit) {
        std::size_t count = 0;
        line.WithJov(unit, [&count](sim::TJovSimFirmware& f) { count = f.ExternalWriteLog().size(); });
        return count;
    };
    GlobalComPortMap().Assign(kCOMNumber, line.DevicePath());
    TKV6LoggerInterface facade;
    facade.OpenPort(kCOMNumber);
    facade.SetPreferredLoggerClass(KV6LoggerClass::Jov3a);
    facade.IDLoggerClassTypeVersionSerialNumber();
    facade.ReadKernelInformation();
    ASSERT_EQ(facade.LastResultCode(), 0) << facade.LastResultText().toStdString();
    // Without support for the expiry, or with it switched off, no adjustment would be due, and
    // finding no writes to the other logger would prove nothing.
    ASSERT_TRUE(facade.RecalExpirySupported() && facade.GetRecalExpiryEnable());
    SetLoggerOperationsInterface(&facade);
    QTemporaryDir logFolder;
    std::unique_ptr<TEventLogFile> eventLog = OpenEventLogFile(logFolder.path(), QStringLiteral("Test Event Log "), 100, false);
    // The adjustment reports to the program's global event log, so a log in a temporary folder is
    // put in its place for the test.
    SetProgramEventLog(eventLog.get());
    const auto adjustedLines = [&eventLog] {
        QStringList lines;
        // Lines of the event log are numbered from 1, so the last one is GetTotalLines itself.
        for (std::int64_t i = 1; i <= eventLog->GetTotalLines(); ++i)
            if (const QString line = eventLog->GetLine(i); line.contains(QStringLiteral("recalibration expiry")))
                lines << line;
        return lines;
    };
    TLoggerTarget target;
    // From here on the target stands for the first logger, and its identity is what each check
    // compares the reader with.
    target.Matches(LoggerIdentityOf(facade), true);
    {
        // The loggers are swapped without another kernel read, so the facade still holds the first
        // one's figures, which say an adjustment is due, while the second one would receive the
        // writes.
        line.Present(1);
        CheckForRecalibrationAdjustmentOnSummaryRead(QStringLiteral("test"), facade, *target.Identity());
        EXPECT_EQ(facade.LastResultCode(), kNotTheLoggerRead) << facade.LastResultText().toStdString();
        EXPECT_EQ(writes(1), 0u) << "the logger put in keeps its memory";
        EXPECT_TRUE(adjustedLines().isEmpty()) << adjustedLines().join('\n').toStdString();
        line.Present(0);
        // The refused check left an error in the facade, and a fresh kernel read of the returned
        // logger replaces it before the adjustment is tried again.
        facade.ReadKernelInformation();
        CheckForRecalibrationAdjustmentOnSummaryRead(QStringLiteral("test"), facade, *target.Identity());
        EXPECT_EQ(facade.LastResultCode(), 0) << facade.LastResultText().toStdString();
        EXPECT_GT(writes(0), 0u) << "the logger itself is adjusted";
        // The change is in the event log, naming the logger, its date beside the log's local times
        // in New York's time with the zone in force at it.
        const QStringList lines = adjustedLines();
        // One adjustment gives one line. This has to be an ASSERT because lines[0] is used below.
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        const QDateTime expiry = DateTimeToQDateTime(facade.GetProgrammedRecalExpiryUTCDate(), Qt::UTC);
        // The date follows from the prepared memory: 1 January 2020 plus 365 days is 31 December
        // 2020, as 2020 is a leap year, and 30 more days make it 30 January 2021.
        EXPECT_EQ(expiry.date(), QDate(2021, 1, 30));
        const QTimeZone newYork("America/New_York");
        // The expected text is built from the expiry the facade holds, so its time of day need not
        // be known here. The abbreviation is asked for at the expiry, a January date, and so is
        // that of standard time even when the test runs in summer.
        const QString expiryText = expiry.toTimeZone(newYork).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) +
                                   newYork.abbreviation(expiry);
        EXPECT_TRUE(lines[0].contains("Logger recalibration expiry programmed: " + facade.GetSerialNumberText() +
                                      ";Expiry," + expiryText + ';'))
            << lines[0].toStdString() << " / " << expiryText.toStdString();
    }
    // The global pointer is cleared before the log it points to is closed, and the operations
    // interface before the facade is gone.
    SetProgramEventLog(nullptr);
    CloseEventLogFile(eventLog);
    SetLoggerOperationsInterface(nullptr);
    facade.CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
    line.Stop();
    GlobalComPortMap().Load({});
}

}  // namespace
}  // namespace kvw::test
