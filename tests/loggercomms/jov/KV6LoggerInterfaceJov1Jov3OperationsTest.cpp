/*
 * Drives the logger engine against a simulated logger over the fixture's link and checks the
 * operations a user would ask for: reading the kernel data and samples, starting, stopping and
 * re-using, pass phrases, recalibration expiry, conversions and parameter writes. Most tests begin
 * with Prepare, plant a state straight into the simulated memories, read the kernel information so
 * that the engine sees it, run one operation and then compare the engine's answer or the simulated
 * memories with what is expected. Time is controlled as well: the engine's clock is supplied by
 * the test and its settle delays are noted instead of waited for. The last test needs no link and
 * works on the engine's own memory image.
 */
#include "DebugLines.h"
#include "foundation/DateTimeValue.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "jov/JovLinkFixture.h"
#include "loggercomms/KV6PassPhraseRoutines.h"
#include "loggercomms/jov/SENSLIB2.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"
#include "loggersim/JovSimLoggerModel.h"

#include <cmath>
#include <gtest/gtest.h>

namespace kvw::test {
namespace {

// Tolerance for comparing decoded samples with the recorded ones, which come back as doubles.
constexpr double kResolution = 0.01;
// The engine's clock stands here until a test moves utcNow, so time stamps can be compared
// exactly.
const TDateTime kNow = EncodeDateTime(2024, 5, 6, 7, 8, 9, 0);

// The engine against a simulated logger that holds a known trip.
class JovOperationsTest : public JovLinkTest
{
protected:
    // Connects a logger of the given model and version, programs its identity and hands the engine
    // its clock and settle delay. The connection must come first, because Firmware and the engine
    // are used right after it. commandResetMs matters to tests that need the logger to give up on
    // a command whose bytes come too slowly.
    void Prepare(sim::TJovSimModel model, std::uint8_t version, const sim::TJovSimIdentity& identity = {},
                 std::int64_t commandResetMs = sim::kPatientCommandResetMs)
    {
        SelectSensorTableColumn(2);
        sim::TJovSimConfig config;
        config.model = model;
        config.version = version;
        Connect(config, commandResetMs);
        sim::TJovSimIdentity id = identity;
        // The version argument wins over the one in the identity, so the configured logger and its
        // programmed identity agree.
        id.version = version;
        Firmware([&](sim::TJovSimFirmware& f) { sim::JovSimProgramIdentity(f, id); });
        // The function reads the member on each call, so a test moves the engine's time just by
        // assigning utcNow.
        engine->Clock().Set([this] { return utcNow; });
        // Settle times are collected here, which keeps the tests quick and lets them check how
        // long the engine would have waited.
        engine->SetSettleDelay([this](std::uint32_t ms) { settled.push_back(ms); });
    }

    // Puts a trip into the simulated memory without using the link. The returned record, not the
    // trip passed in, is what the tests compare with, since a wrapped trip keeps only its last
    // part.
    sim::TJovSimRecorded Record(const sim::TJovSimTrip& trip)
    {
        sim::TJovSimRecorded recorded;
        Firmware([&](sim::TJovSimFirmware& f) { recorded = sim::JovSimRecordTrip(f, trip); });
        return recorded;
    }

    // What the logger holds once it has taken in everything sent so far.
    std::uint8_t SimInternal(int at)
    {
        simulator->Pump().WaitForInputHandled();
        std::uint8_t value = 0;
        Firmware([&](sim::TJovSimFirmware& f) { value = f.Internal()[std::size_t(at)]; });
        return value;
    }

    // Reads a little-endian number of up to four bytes from the external memory once pending input
    // has been handled. The loop runs from the highest byte down: 45 at 231 and 0 at 232 give (0
    // << 8) | 45 = 45.
    std::uint32_t SimExternal(int at, int size)
    {
        simulator->Pump().WaitForInputHandled();
        std::uint32_t value = 0;
        Firmware([&](sim::TJovSimFirmware& f) {
            for (int i = size - 1; i >= 0; --i)
                value = (value << 8) | f.External()[std::size_t(at + i)];
        });
        return value;
    }

    TDateTime utcNow = kNow;
    // Milliseconds of each settle delay the engine asked for, in order.
    std::vector<std::uint32_t> settled;
};

// Builds n values on a sine around centre, starting at centre itself and staying within swing of
// it. One period is about 44 samples (2 * pi * 7), so neighbours differ and a shifted decoding
// shows up in the comparison.
std::vector<double> Wave(int n, double centre, double swing)
{
    std::vector<double> values;
    for (int k = 0; k < n; ++k)
        values.push_back(centre + swing * std::sin(k / 7.0));
    return values;
}

// What the progress callback saw during one sample read. A fresh object is needed for each read,
// since the counts only grow.
struct TProgress
{
    int starts = 0;
    int blocks = 0;
    // Starts at -1 so that a callback that was never called can't pass for a read of zero bytes.
    int total = -1;
    int done = 0;
    int abortAfterBlock = 0; // 0: never
};

// Makes a progress callback that captures nothing and keeps its state in the TProgress passed as
// argument, which must outlive the read. Phase 2 counts as a start and the other phases as a
// block; done and total keep the values of the latest call.
TLoggerReadProgressProc Recorder()
{
    return [](void* argument, int phase, int done, int total, bool& abort) {
        auto* p = static_cast<TProgress*>(argument);
        p->total = total;
        p->done = done;
        if (phase == 2) {
            ++p->starts;
            return;
        }
        ++p->blocks;
        // The flag is set from the chosen block on and is never set back to false. With
        // abortAfterBlock at 1 the request comes with the first block.
        if (p->abortAfterBlock != 0 && p->blocks >= p->abortAfterBlock)
            abort = true;
    };
}

// Records a trip for each model and logging mode, reads it back and compares samples, marks and
// progress figures. Mode 1 holds temperatures, mode 2 humidities and mode 3 both; a channel the
// mode leaves out must come back empty rather than with stale or zero values.
TEST_F(JovOperationsTest, KernelAndSampleReadsGiveBackTheRecordedValuesForEveryMarkAndMode)
{
    struct Case
    {
        sim::TJovSimModel model;
        std::uint8_t version;
        int loggingMode;
        int samples;
        std::vector<int> markers;
        bool loop;
        int pages;
    };
    const std::vector<Case> cases = {
        {sim::TJovSimModel::Jov1, 150, 1, 40, {5, 5, 20}, false, 8},
        {sim::TJovSimModel::Jov1, 150, 3, 40, {2}, false, 8},
        {sim::TJovSimModel::Jov1, 150, 2, 25, {3}, false, 8},
        {sim::TJovSimModel::Jov3, 213, 1, 60, {59}, false, 8},
        {sim::TJovSimModel::Jov3, 213, 3, 30, {10}, false, 8},
        {sim::TJovSimModel::Jov3, 212, 2, 50, {}, false, 8},
        {sim::TJovSimModel::Jov3a, 214, 1, 300, {}, false, 8},
        {sim::TJovSimModel::Jov3a, 214, 3, 200, {}, false, 8},
        {sim::TJovSimModel::Jov3a, 214, 2, 120, {}, false, 8},
        {sim::TJovSimModel::Jov3a, 213, 1, 2500, {}, true, 8}, // wrapped: the last 1792 bytes
        {sim::TJovSimModel::Jov3a, 213, 3, 1200, {}, true, 8}, // wrapped pairs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << int(c.version) << " mode " << c.loggingMode);
        sim::TJovSimIdentity identity;
        // Modes 2 and 3 record humidity and get sensor configuration 1; the temperature mode gets
        // 0.
        identity.sensorConfiguration = c.loggingMode == 1 ? 0 : 1;
        Prepare(c.model, c.version, identity);
        sim::TJovSimTrip trip;
        trip.loggingMode = c.loggingMode;
        trip.memoryPages = c.pages;
        trip.loopOverwrite = c.loop;
        trip.markersBefore = c.markers;
        if (c.loggingMode != 2)
            trip.temperatures = Wave(c.samples, 4.0, 3.0);
        if (c.loggingMode != 1)
            trip.humidities = Wave(c.samples, 60.0, 20.0);
        const sim::TJovSimRecorded recorded = Record(trip);

        engine->ReadKernelInformation();
        ASSERT_EQ(engine->ResultCode(), 0) << engine->ResultText().toStdString();
        EXPECT_EQ(engine->GetLoggerMode(), KV6LoggerMode::Logging);
        EXPECT_EQ(engine->GetLoggingMode(), c.loggingMode);
        EXPECT_EQ(engine->GetSerialNumberText(), "R0004660");
        EXPECT_EQ(engine->TimeOfReading(), kNow);

        TProgress progress;
        engine->ReadLoggerSamples(Recorder(), &progress);
        ASSERT_EQ(engine->ResultCode(), 0) << engine->ResultText().toStdString();
        // Number of the last 64-byte block to be read. A full memory of 8 pages ends at 8 * 256 /
        // 64 - 1 = 31, so blocks 4 to 31 give 28 * 64 = 1792 bytes. Otherwise the block holding
        // the byte before the write pointer counts, but block 4 is read even for a short trip.
        const int lastBlock =
            recorded.full ? c.pages * 256 / 64 - 1 : std::max((recorded.writePointer - 1) / 64, 4);
        EXPECT_EQ(progress.total, (lastBlock - 3) * 64);
        EXPECT_EQ(progress.done, progress.total);
        EXPECT_EQ(progress.blocks, lastBlock - 3);
        EXPECT_EQ(progress.starts, 2);

        // The size check must be fatal because the loop indexes got by the size of want. Inside a
        // lambda a fatal failure leaves just the lambda, so the remaining checks of the case still
        // run.
        const auto compare = [](const TDynamicArrayOfDouble& got, const std::vector<double>& want) {
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t i = 0; i < want.size(); ++i)
                ASSERT_NEAR(got[i], want[i], kResolution) << "sample " << i;
        };
        compare(engine->GetSamples(1), c.loggingMode != 2 ? recorded.temperatures : std::vector<double>{});
        compare(engine->GetSamples(2), c.loggingMode != 1 ? recorded.humidities : std::vector<double>{});
        TMarkerList markers;
        // Turns the simulator's pairs of sample and count into the engine's marker type; two marks
        // on one sample, as in {5, 5, 20}, are one entry with a count.
        for (const auto& [sample, count] : recorded.markers)
            markers.push_back({sample, count});
        EXPECT_EQ(engine->GetMarkers(), markers);
        EXPECT_EQ(engine->GetOverwriting(), c.loop);
        // Takes the link and the engine down by hand, since Prepare connects anew for the next
        // case in the same test body.
        TearDown();
        simulator.reset();
        port.reset();
        engine.reset();
    }
}

// The counters are dated by the moment their answer began, whatever the rest of the read takes:
// with the four answers after theirs late, the date stays within the time a first answer may take
// after the read began (the one-second time-out), on the clock the test reads too. That clock runs
// ten times as fast as the line's, so that the late answers' seconds stand clear of the two seconds
// the activation may be held back to the logger's count.
TEST_F(JovOperationsTest, LateAnswersAfterTheCountersDoNotMoveTheirDate)
{
    Prepare(sim::TJovSimModel::Jov3a, 214);
    constexpr double kSecond = 1.0 / 86400;
    constexpr double kPace = 10;
    const std::int64_t base = Now();
    // Ten clock seconds pass for each second on the line: after 500 ms of Now() the engine's clock
    // has moved on by 5 seconds.
    engine->Clock().Set([&] { return kNow + kPace * double(Now() - base) / 1000 * kSecond; });
    // The first answer of the read carries the counters (internal RAM from 32).
    using F = sim::TJovAnswerFault;
    // The faults are used up by the answers in order, so the leading None keeps the counters'
    // answer punctual and the next four are late.
    Firmware([](sim::TJovSimFirmware& f) { f.QueueAnswerFaults({F::None, F::Late, F::Late, F::Late, F::Late}); });
    const TDateTime before = engine->Clock().NowUTC();
    engine->ReadKernelInformation();
    ASSERT_EQ(engine->ResultCode(), 0) << engine->ResultText().toStdString();
    const TDateTime countersRead = engine->CounterReferenceTime();
    EXPECT_GE(countersRead, before - 2 * kSecond);
    EXPECT_LT(countersRead - before, kPace * kSecond);
    // The bound comes to 0.9 * 0.7 * 4 * 10 = 25.2 clock seconds, or 2.52 seconds on the line.
    // That is clearly above the 10 clock seconds granted to the counters, so a date taken at the
    // end of the read would fail one of the checks.
    EXPECT_GT(engine->TimeOfReading() - countersRead, 0.9 * 0.7 * 4 * kPace * kSecond) << "the answers after the counters' came late";
    // The clock function refers to the local variable base, so it is taken out of the engine
    // before this body ends.
    engine->Clock().Set({});
}

// Checks how many blocks a read fetches and how many samples it decodes for short and long trips,
// aborted reads, a Ready logger and a kernel whose claims exceed the memory. The cases share one
// connected logger and each records its own trip over the last.
TEST_F(JovOperationsTest, SampleReadBlocksAbortAndReadyLogger)
{
    Prepare(sim::TJovSimModel::Jov3a, 214);
    struct Case
    {
        int samples;
        int abortAfter;
        int loggerMode;
        TKV6InterfaceResult result;
        int blocks;
        std::size_t decoded;
        int claimedPages = 0; // a kernel that claims more memory than there is
        int claimedPointer = 0;
        bool claimedFull = false;
    };
    // In the first two rows the write pointer is 255 above the sample count: 300 - 45 and 1000 -
    // 745. The oversized claim follows the same rule up to the image's end, 32768 - 255 = 32513
    // samples, and its 508 blocks are the 512 of 32 KB less the first four.
    const std::vector<Case> cases = {
        {45, 0, 2, 0, 1, 45},     // write pointer 300: block 4 only
        {745, 0, 2, 0, 12, 745},  // write pointer 1000: blocks 4..15
        {745, 1, 2, 66, 1, 0},    // aborted after the first block: no samples
        {745, 12, 3, 0, 12, 745}, // abort asked after the last block: no effect
        {745, 0, 0, 97, 1, 0},    // Ready: the start delay is no pointer; the read ends with 97
        // 255 pages and a pointer past 32 KB: the read and the decoding stop at the image's end.
        {745, 0, 2, 0, 508, 32513, 255, 40000, false},
        {745, 0, 2, 39, 508, 0, 255, 40000, true},
    };
    for (const Case& c : cases) {
        sim::TJovSimTrip trip;
        trip.temperatures = Wave(c.samples, 20, 1);
        trip.loggerMode = c.loggerMode;
        Record(trip);
        // In a Ready logger bytes 35 and 36 hold the start delay. Taken as a write pointer, 30
        // would lie before the sample area, yet one block is still read.
        if (c.loggerMode == 0)
            Firmware([](sim::TJovSimFirmware& f) {
                f.Internal()[35] = 30;
                f.Internal()[36] = 0;
            });
        // Overwrites the recorded trip's page count, write pointer and full flag, so it must
        // follow Record and come before the kernel read. The pointer is stored low byte first:
        // 40000 becomes 64 and 156, as 156 * 256 + 64 = 40000.
        if (c.claimedPages != 0)
            Firmware([&c](sim::TJovSimFirmware& f) {
                f.Internal()[34] = std::uint8_t(c.claimedPages);
                f.Internal()[35] = std::uint8_t(c.claimedPointer & 0xFF);
                f.Internal()[36] = std::uint8_t(c.claimedPointer >> 8);
                f.Internal()[94] = c.claimedFull ? 0x01 : 0x00;
            });
        engine->ReadKernelInformation();
        ASSERT_EQ(engine->ResultCode(), 0);
        TProgress progress;
        progress.abortAfterBlock = c.abortAfter;
        engine->ReadLoggerSamples(Recorder(), &progress);
        EXPECT_EQ(engine->ResultCode(), c.result) << c.samples << "/" << c.abortAfter;
        EXPECT_EQ(progress.blocks, c.blocks) << c.samples << "/" << c.abortAfter;
        EXPECT_EQ(engine->TemperatureSamples().size(), c.decoded) << c.samples << "/" << c.abortAfter;
    }
}

// Walks one logger through start, stop and re-use, checking the simulated memory and then the
// engine's view after a new kernel read.
TEST_F(JovOperationsTest, StartStopAndReuseChangeTheLoggerState)
{
    Prepare(sim::TJovSimModel::Jov3a, 214);
    // Sets two status flags beforehand, so that the zero expected after the start proves a reset
    // and not just an untouched byte.
    Firmware([](sim::TJovSimFirmware& f) { f.Internal()[94] = 0x06; });
    engine->ReadKernelInformation();
    ASSERT_EQ(engine->ResultCode(), 0);

    engine->StartLogger();
    ASSERT_EQ(engine->ResultCode(), 0) << engine->ResultText().toStdString();
    EXPECT_EQ(SimInternal(94), 0) << "status flags reset before the start";
    EXPECT_EQ(SimInternal(33), 1) << "a logger with a start delay waits";
    engine->ReadKernelInformation();
    EXPECT_EQ(engine->GetLoggerMode(), KV6LoggerMode::StartDelay);

    engine->StopLogger();
    ASSERT_EQ(engine->ResultCode(), 0);
    engine->ReadKernelInformation();
    EXPECT_EQ(engine->GetLoggerMode(), KV6LoggerMode::Stopped);
    EXPECT_EQ(engine->GetTotalTrips(), 1);

    // Plants a saved start delay in external memory, low byte first and in units of two seconds.
    // The re-use has to bring this value back to internal bytes 35 and 36, where a running trip
    // keeps its write pointer.
    Firmware([](sim::TJovSimFirmware& f) {
        f.External()[231] = 45;
        f.External()[232] = 0;
    }); // 90 s saved
    engine->ReadKernelInformation();
    engine->ReuseLogger();
    ASSERT_EQ(engine->ResultCode(), 0) << engine->ResultText().toStdString();
    EXPECT_EQ(SimInternal(33), 0);
    EXPECT_EQ(SimInternal(38), 30) << "sample period written back";
    EXPECT_EQ(SimInternal(35), 45) << "start delay written back";
    EXPECT_EQ(SimExternal(231, 2), 45u);
    // One settle time of two seconds for each of the start, the stop and the re-use; the kernel
    // reads in between add none.
    EXPECT_EQ(settled, (std::vector<std::uint32_t>{2000, 2000, 2000}));

    // A failed command skips the settle time.
    simulator->Stop();
    // Forgets the three delays above, so that an empty list speaks for the failed stop alone.
    settled.clear();
    engine->StopLogger();
    EXPECT_NE(engine->ResultCode(), 0);
    EXPECT_TRUE(settled.empty());
}

// The end of a re-use's handshake can reach the logger after its own short pause when the computer
// is busy: the logger drops the command and stays stopped, and is asked again. A logger that keeps
// refusing is asked no more than an internal write would be.
TEST_F(JovOperationsTest, AReuseTheLoggerDroppedForALateEndIsAskedAgain)
{
    // The shorter reset time lets the simulated logger drop a command whose remaining bytes come
    // late; without it the late challenge would do no harm.
    Prepare(sim::TJovSimModel::Jov3a, 214, {}, sim::TJovSimFirmware::kPartialCommandResetMs);
    using F = sim::TJovAnswerFault;
    const struct {
        const char* name;
        std::vector<F> faults;  // on the answers from the re-use's challenge on
        std::uint8_t modeAfter;
    } cases[] = {
        // The challenge answered late: the computer's end comes past the logger's pause.
        {"dropped once", {F::Late}, 0},
        // Each try: the challenge, the serial number and mode read after it, then the counter, serial
        // number and mode read again before the next.
        {"dropped every time",
         {F::Late, F::None, F::None, F::None, F::None, F::None, F::Late, F::None, F::None, F::None, F::None, F::None,
          F::Late},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves the logger in mode 0, so each case puts it back to stopped before
        // the engine reads the kernel.
        Firmware([](sim::TJovSimFirmware& f) { f.Internal()[33] = 3; });  // stopped
        engine->ReadKernelInformation();
        ASSERT_EQ(engine->ResultCode(), 0);
        engine->ResetCommandStats();
        // Queued after the kernel read, whose answers would otherwise use up the faults meant for
        // the re-use.
        Firmware([&](sim::TJovSimFirmware& f) { f.QueueAnswerFaults(c.faults); });
        engine->ReuseLogger();
        EXPECT_EQ(engine->ResultCode(), 0) << engine->ResultText().toStdString();
        EXPECT_EQ(SimInternal(33), c.modeAfter);
        // One dropped command makes two in all; a logger that drops each one is given up after
        // three. The result code is 0 in both cases, so the mode and this count are what tell them
        // apart.
        EXPECT_EQ(engine->CommandStats()[JovCommand::Reuse].Counter(JovStat::Commands), c.modeAfter == 0 ? 2u : 3u);
    }
}

// Checks pass phrases against digests planted in the logger, then changes and clears one, while
// collecting the full debug trace. At the end the trace is searched for the phrase and its digest
// in several spellings.
TEST_F(JovOperationsTest, PassPhrasesAreCheckedAndChangedWithoutReachingTheLog)
{
    Prepare(sim::TJovSimModel::Jov3a, 214);
    DebugLines log;
    engine->SetDebugOptions({{1, 1, 1, 1}, 0}); // every trace on
    // Stores a digest at external bytes 4 to 7, low byte first, the order SimExternal(4, 4) reads
    // back. It bypasses the engine, so none of these bytes appear in the trace because of it.
    auto setDigest = [this](std::uint32_t digest) {
        Firmware([digest](sim::TJovSimFirmware& f) {
            for (int i = 0; i < 4; ++i)
                f.External()[std::size_t(4 + i)] = std::uint8_t(digest >> (8 * i));
        });
    };
    std::uint32_t secretDigest = 0;
    ASSERT_TRUE(PassPhraseDigest32(QStringLiteral("Cold chain 42"), secretDigest));

    struct Submit
    {
        std::uint32_t stored;
        QString phrase;
        bool accepted;
        TKV6InterfaceResult code;
    };
    // Covers numeric phrases compared by value, with spaces around them ignored, the empty phrase
    // that fits a stored 0, and phrases compared by digest. A phrase with a control character
    // gives 72 instead of the 6 of a plain mismatch. In the literal the escape ends after 01,
    // because p is no hex digit.
    const std::vector<Submit> submits = {
        {1234, QStringLiteral("1234"), true, 0}, // legacy numeric pass phrase
        {1234, QStringLiteral(" 1234 "), true, 0},
        {1234, QStringLiteral("-5"), false, 6}, // an integer, but compared by digest
        {1234, QStringLiteral("4321"), false, 6},
        {0, QString(), true, 0},
        {1234, QString(), false, 6},
        {secretDigest, QStringLiteral("Cold chain 42"), true, 0},
        {secretDigest, QStringLiteral("bad\x01phrase"), false, 72},
    };
    for (const Submit& s : submits) {
        // No kernel read follows, so each check has to go by the digest the logger holds at that
        // moment and not by one read earlier.
        setDigest(s.stored);
        EXPECT_EQ(engine->SubmitPassPhrase(s.phrase), s.accepted) << s.phrase.toStdString();
        EXPECT_EQ(engine->ResultCode(), s.code) << s.phrase.toStdString();
    }

    setDigest(secretDigest);
    // Empties the write log, so that the check after the wrong old phrase shows that no external
    // write was made, not even one that left the same value.
    Firmware([](sim::TJovSimFirmware& f) { f.ClearExternalWriteLog(); });
    engine->ChangePassPhrase(QStringLiteral("wrong one"), QString());
    EXPECT_EQ(engine->ResultCode(), 6);
    Firmware([](sim::TJovSimFirmware& f) { EXPECT_TRUE(f.ExternalWriteLog().empty()); });
    // Here the old phrase is right and the new one is refused, and the stored digest must survive.
    engine->ChangePassPhrase(QStringLiteral("Cold chain 42"), QStringLiteral("bad\x01phrase"));
    EXPECT_EQ(engine->ResultCode(), 72);
    EXPECT_EQ(SimExternal(4, 4), secretDigest);
    engine->ClearPassPhrase(QStringLiteral("Cold chain 42"));
    EXPECT_EQ(engine->ResultCode(), 0);
    EXPECT_EQ(SimExternal(4, 4), 0u);
    // After the clearing the digest is 0, which the empty old phrase matches.
    engine->ChangePassPhrase(QString(), QStringLiteral("Cold chain 42"));
    EXPECT_EQ(engine->ResultCode(), 0);
    EXPECT_EQ(SimExternal(4, 4), secretDigest);

    engine->ReadKernelInformation();
    ASSERT_EQ(engine->ResultCode(), 0);

    const QString all = log.Messages().join(u'\n');
    // Eight hex digits with leading zeros, as a 32-bit value is usually printed; the capital and
    // decimal forms are searched for as well.
    const QString hex = QStringLiteral("%1").arg(secretDigest, 8, 16, QLatin1Char('0'));
    for (const QString& secret :
         {QStringLiteral("Cold chain"), hex, hex.toUpper(), QString::number(secretDigest)})
        EXPECT_FALSE(all.contains(secret)) << secret.toStdString();
    // The bytes traced on the line in each direction never hold the digest's four bytes in a row.
    EXPECT_TRUE(all.contains(QStringLiteral("ReadByteEx: **")));
    for (const QString& direction : {QStringLiteral("ReadByteEx: "), QStringLiteral("SendByte: ")}) {
        // Takes the two characters after each trace label, in order. Masked bytes stay in the list
        // as **, so bytes that weren't neighbours on the line don't become neighbours here.
        QStringList traced;
        for (const QString& line : log.Messages())
            if (const qsizetype at = line.indexOf(direction); at >= 0)
                traced << line.mid(at + direction.size(), 2).toUpper();
        // Makes sure the search has something to search: with a changed label the list would be
        // empty and the check below would pass for nothing.
        ASSERT_GT(traced.size(), 100) << direction.toStdString();
        // The digest's bytes in the order they are stored, low byte first: 12345678 hex would be
        // looked for as 78 56 34 12.
        QStringList digestBytes;
        for (int i = 0; i < 4; ++i)
            digestBytes << QStringLiteral("%1")
                               .arg((secretDigest >> (8 * i)) & 0xFF, 2, 16, QLatin1Char('0'))
                               .toUpper();
        EXPECT_FALSE(traced.join(u' ').contains(digestBytes.join(u' '))) << direction.toStdString();
    }
}

// Plants a manufacturing date and two day counts, and checks that the expiry date stays 0 before
// the first trip and is written after it.
TEST_F(JovOperationsTest, RecalibrationExpiryIsProgrammedAfterTheFirstTrip)
{
    Prepare(sim::TJovSimModel::Jov3a, 214);
    Firmware([](sim::TJovSimFirmware& f) {
        auto& x = f.External();
        // Minutes since 2010 fit the three bytes used here: the 3652 days to 2020 make 5258880
        // minutes, below the limit of 16777216.
        const std::uint32_t mfd = DateTimeToMinutes2010(EncodeDate(2020, 1, 1));
        x[225] = std::uint8_t(mfd), x[226] = std::uint8_t(mfd >> 8), x[227] = std::uint8_t(mfd >> 16);
        x[228] = 30;
        x[229] = 365 & 0xFF, x[230] = 365 >> 8;
        x[222] = x[223] = x[224] = 0;
        f.Internal()[37] = 0;
    });
    engine->ReadKernelInformation();
    engine->CheckForRecalExpiryAdjustment(); // no trip yet and Ready: nothing happens
    EXPECT_EQ(engine->ResultCode(), 0);
    EXPECT_EQ(SimExternal(222, 3), 0u);

    // Now the logger has made one trip and is stopped, the two things that were missing in the
    // first half.
    Firmware([](sim::TJovSimFirmware& f) {
        f.Internal()[37] = 1;
        f.Internal()[33] = 3;
    });
    engine->ReadKernelInformation();
    engine->CheckForRecalExpiryAdjustment();
    ASSERT_EQ(engine->ResultCode(), 0) << engine->ResultText().toStdString();
    // 2020 is a leap year, so 365 days after 1 January is 31 December 2020, and 30 more days give
    // 30 January 2021.
    EXPECT_EQ(SimExternal(222, 3), DateTimeToMinutes2010(EncodeDate(2021, 1, 30)));
    // Asked without another kernel read, so the engine must have updated its own copy along with
    // the logger.
    EXPECT_FALSE(engine->RecalExpiryNeedsAdjustment());
}

// Follows a conversion by moving the engine's clock, then checks that a temperature logger refuses
// the humidity channel.
TEST_F(JovOperationsTest, ConversionsAndHumidityOnATemperatureLogger)
{
    Prepare(sim::TJovSimModel::Jov3a, 214);
    engine->ReadKernelInformation();
    engine->RequestConversion(1);
    ASSERT_EQ(engine->ResultCode(), 0);
    struct Step
    {
        double seconds;
        TKV6InterfaceResult code;
    };
    // The status depends on the time since the request, on the engine's clock: 140 after one
    // second and 143 from three seconds on. Nothing is really waited for.
    for (const Step& s : std::vector<Step>{{1, 140}, {3, 143}, {3.5, 143}}) {
        utcNow = kNow + s.seconds / 86400;
        engine->ReadConversionStatus(1);
        EXPECT_EQ(engine->ResultCode(), s.code) << s.seconds;
    }
    engine->ReadConversionResult(1);
    ASSERT_EQ(engine->ResultCode(), 0);
    EXPECT_DOUBLE_EQ(engine->GetConversionValue(1), 25.0);
    // Channel 2 had no request, so its status differs from that of a conversion still running.
    engine->ReadConversionStatus(2);
    EXPECT_EQ(engine->ResultCode(), KV6Result::ConversionUnavailable);

    engine->RequestConversion(2);
    EXPECT_EQ(engine->ResultCode(), KV6Result::FunctionNotSupportedByLogger);
    // Empties the wire log, so that the last check covers just the logging mode: the refusal must
    // come before a byte is sent.
    simulator->Pump().ClearWireLog();
    engine->SetLoggingMode(3);
    engine->WriteLoggingMode();
    EXPECT_EQ(engine->ResultCode(), KV6Result::FunctionNotSupportedByLogger);
    EXPECT_TRUE(FromComputer().empty());
}

// Sets a full group of parameters in the engine, writes them and checks the raw bytes in the
// logger, then reads them back through the engine.
TEST_F(JovOperationsTest, ParameterWritesReachTheLogger)
{
    sim::TJovSimIdentity identity;
    // Gives the logger a humidity channel; without it logging mode 3 would be refused, as in the
    // test above.
    identity.sensorConfiguration = 1;
    Prepare(sim::TJovSimModel::Jov3, 213, identity);
    engine->ReadKernelInformation();
    ASSERT_EQ(engine->ResultCode(), 0);
    engine->InitialiseMemoryWriteInterface();
    engine->SetLoggingMode(3);
    engine->SetUpperLimit(1, 25.0);
    engine->SetLowerLimit(1, -10.5);
    engine->SetUpperLimit(2, 80.0);
    engine->SetLowerLimit(2, 20.5);
    engine->SetAlarmDelay(1, 3);
    engine->ClearControlFlags();
    engine->SetStopWithButton(1);
    engine->SetSREEnable(1, 1);
    engine->WriteLoggingMode();
    ASSERT_EQ(engine->ResultCode(), 0);
    engine->WriteChannelParameters();
    ASSERT_EQ(engine->ResultCode(), 0) << engine->ResultText().toStdString();
    // Periods are passed as fractions of a day and stored in units of two seconds, so 600 seconds
    // become 300 and the start delay of 120 seconds becomes 60.
    ASSERT_TRUE(engine->SetSamplePeriod(600 / 86400.0));
    engine->WriteSamplePeriod();
    ASSERT_TRUE(engine->SetStartDelayOK(120 / 86400.0));
    engine->WriteStartDelayOrStartTime();
    engine->SetUserData(QStringLiteral("\"Lot 7\",\"Cold room B\",,,#Frozen"));
    engine->WriteUserData();
    ASSERT_EQ(engine->ResultCode(), 0) << engine->ResultText().toStdString();

    // Joins two internal bytes, low byte first. Limits that may be negative are cast to a signed
    // value where they are compared.
    auto word = [this](int at) { return std::uint16_t(SimInternal(at) | (SimInternal(at + 1) << 8)); };
    EXPECT_EQ(SimInternal(126) & 0x03, 3);
    // Temperature limits are stored in hundredths of a degree: 25.0 gives 2500 and -10.5 gives
    // -1050.
    EXPECT_EQ(word(92), 2500);
    EXPECT_EQ(word(88), 0) << "25.0 degC is the bridge's balance";
    EXPECT_EQ(std::int16_t(word(90)), -1050);
    EXPECT_EQ(word(86), engine->FieldValue(JovField::LowerTLimitCount));
    EXPECT_GT(std::int16_t(word(86)), 1000) << "cold is a high count";
    // Humidity limits are stored in half percents: 80.0 gives 160 and 20.5 gives 41.
    EXPECT_EQ(SimInternal(123), 160);
    EXPECT_EQ(SimInternal(122), 41);
    EXPECT_EQ(SimInternal(102), 3);
    EXPECT_EQ(SimInternal(95), 0x84);
    EXPECT_EQ(word(38), 300);
    EXPECT_EQ(word(35), 60);
    // The start delay is saved in external memory too, the copy that a later re-use takes it from.
    EXPECT_EQ(SimExternal(231, 2), 60u);

    // A fresh read gives back what was written.
    engine->ReadKernelInformation();
    EXPECT_DOUBLE_EQ(engine->GetUpperLimit(1), 25.0);
    EXPECT_DOUBLE_EQ(engine->GetLowerLimit(2), 20.5);
    EXPECT_EQ(engine->GetUserData(), QStringLiteral("\"Lot 7\",\"Cold room B\",,,#Frozen"));
}

// Puts text straight into the engine's external image and checks whether a TSN typed among the
// owner text is moved to its own field. No port is involved.
TEST(JovTSNRepair, TSNTypedIntoTheOwnerTextMovesToItsField)
{
    struct Case
    {
        const char* ownerText; // 40 characters from the owner on; the last 12 are the TSN field
        int moved;
        const char* tsnAfter;
    };
    const std::vector<Case> cases = {
        {"ACME    TSN 00054321                    ", 1, "TSN 00054321"},
        {"ACME                        TSN 00012345", 0, "TSN 00012345"}, // already complete
        {"ACME                        TSN ________", 0, "TSN ________"}, // no TSN to move
        {"TSN 0005432_                TSN ________", 1, "TSN 0005432_"},
    };
    for (const Case& c : cases) {
        TKV6Jov1Jov3LoggerInterface engine;
        // The 40 characters fill 208 to 247, so the TSN field begins at 208 + 28 = 236, where the
        // check reads its 12 bytes.
        std::copy_n(c.ownerText, 40, engine.External().begin() + 208);
        EXPECT_EQ(engine.RepairTSNInOwnerText(), c.moved) << c.ownerText;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(engine.External().data()) + 236, 12), c.tsnAfter);
    }
}

} // namespace
} // namespace kvw::test
