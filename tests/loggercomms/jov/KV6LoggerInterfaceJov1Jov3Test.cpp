/*
 * Tests the engine's command layer byte by byte against the simulated logger: checksums, framing
 * of reads and writes, retries, time limits, detection and statistics. A test connects, plants
 * memory contents or queues faults for the coming answers, calls one command and then looks at the
 * result code, the bytes on the wire in each direction and the statistics. Faults are used up as
 * the answers go out, so they must be queued right before the command they are meant for. Tests
 * that leave commands unfinished connect with the short partial-command reset, so that the logger
 * is ready again for the next attempt.
 */
#include "jov/JovLinkFixture.h"

#include "DebugLines.h"
#include "foundation/ExceptionRecorder.h"

#include <random>
#include <stdexcept>

namespace kvw::test {
namespace {

using sim::TJovAnswerFault;

// Fills both memories so that a read from the wrong address shows. In internal memory 256
// successive addresses give different values, since 7 is odd. In external memory the page number
// is mixed in, because i * 13 alone would repeat its low byte every 256 addresses.
void FillPattern(sim::TJovSimFirmware& f) {
    for (std::size_t i = 0; i < f.Internal().size(); ++i)
        f.Internal()[i] = std::uint8_t(i * 7 + 1);
    for (std::size_t i = 0; i < f.External().size(); ++i)
        f.External()[i] = std::uint8_t((i * 13) ^ (i >> 8));
    f.Internal()[60] = 0;
    f.Internal()[61] = 0;
}

// Fetches one counter of one command's row, as unsigned, so the expected values need the u suffix.
std::uint32_t Stat(const TKV6Jov1Jov3LoggerInterface& engine, int row, int counter) {
    return engine.CommandStats()[std::size_t(row)].Counter(counter);
}

TEST(Jov1Jov3CRCTest, KermitCheckValuesAndAgreementWithABitwiseCRC) {
    const Bytes digits{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // 2189 hex is the published check value of CRC-16/KERMIT for the digits 1 to 9.
    EXPECT_EQ(Jov1Jov3CRC(0, digits), 0x2189);
    EXPECT_EQ(Jov1Jov3CRC(0, {}), 0x0000);
    // The same sum appears in the protected write below: challenge bytes 34 12 with a starting
    // value of 1 give FB89, sent as 89 FB.
    EXPECT_EQ(Jov1Jov3CRC(0x0001, Bytes{0x34, 0x12}), 0xFB89);
    // A fixed seed makes each run try the same data, so a failure can be repeated. Lengths run
    // from 0 to 69 and so can include the empty block.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        Bytes data(std::size_t(random() % 70));
        for (auto& b : data)
            b = std::uint8_t(random());
        const auto initial = std::uint16_t(random());
        EXPECT_EQ(Jov1Jov3CRC(initial, data), sim::JovSimCRC(initial, data.data(), data.size()));
    }
}

// Shows how long reads are cut up: internal ones into chunks of at most 32 bytes and external ones
// into at most 64, each with its own command.
TEST_F(JovLinkTest, ReadsGoOnTheWireInChunksWithEchoes) {
    Connect();
    Bytes internal, external;
    Firmware([&](sim::TJovSimFirmware& f) {
        FillPattern(f);
        internal.assign(f.Internal().begin(), f.Internal().end());
        external = f.External();
    });
    Bytes buffer(40);
    engine->ReadJov1Jov3IntRAM(QStringLiteral("test"), 0x20, 40, buffer);
    ASSERT_EQ(engine->ResultCode(), 0) << engine->ResultText().toStdString();
    EXPECT_EQ(buffer, Bytes(internal.begin() + 0x20, internal.begin() + 0x48));
    // 40 bytes from 20h become 32 from 20h and 8 from 40h. The address and the count are each
    // followed by their complement, as 20 DF or 08 F7.
    EXPECT_EQ(FromComputer(), (Bytes{0x02, 0x20, 0xDF, 0x20, 0xDF, 0x02, 0x40, 0xBF, 0x08, 0xF7}));
    const Bytes answers = ToComputer();
    // Three bytes follow the data of each chunk, starting with the address after it: 20h + 32 =
    // 40h at index 32, and 40h + 8 = 48h at index 43.
    ASSERT_EQ(answers.size(), 32u + 3 + 8 + 3);
    EXPECT_EQ(answers[32], 0x40);
    EXPECT_EQ(answers[35 + 8], 0x48);

    simulator->Pump().ClearWireLog();
    Bytes block(130);
    engine->ReadJov1Jov3ExtRAMBlock(QStringLiteral("test"), 0x0100, 130, block);
    ASSERT_EQ(engine->ResultCode(), 0);
    EXPECT_EQ(block, Bytes(external.begin() + 0x100, external.begin() + 0x182));
    // External addresses take two bytes, low byte first, each with its complement. The 130 bytes
    // are asked for as 64, 64 and 2, so the last count is 02 FD.
    EXPECT_EQ(FromComputer(), (Bytes{0x04, 0x00, 0xFF, 0x01, 0xFE, 0x40, 0xBF, 0x04, 0x40, 0xBF, 0x01, 0xFE, 0x40, 0xBF,
                                     0x04, 0x80, 0x7F, 0x01, 0xFE, 0x02, 0xFD}));
    const Bytes echoes = ToComputer();
    ASSERT_EQ(echoes.size(), 130u + 3 * 4);
    // Each external chunk ends with four bytes, beginning with the next address, low byte first.
    // Chunks start at 0, 68 and 136 in the answer, which puts these addresses at 64, 132 and 138
    // with the values 0140, 0180 and 0182.
    EXPECT_EQ((Bytes{echoes[64], echoes[65], echoes[68 + 64], echoes[68 + 65], echoes[136 + 2], echoes[136 + 3]}),
              (Bytes{0x40, 0x01, 0x80, 0x01, 0x82, 0x01}));
}

// A protected write is tied to a counter that the engine and the logger each keep. The test checks
// one good write on the wire and then a write whose answers are all damaged, after which both
// counters must still agree.
TEST_F(JovLinkTest, ProtectedWriteRunsTheHandshakeOverTheCounter) {
    Connect({}, sim::TJovSimFirmware::kPartialCommandResetMs);  // its damaged answers leave commands unfinished
    // Starts the engine's counter from a known value, on which the expected checksum bytes depend.
    engine->SetKeyCounter(0);
    engine->WriteJov1Jov3IntRAMByte(QStringLiteral("logger mode"), 0x5A, 0x21);
    ASSERT_EQ(engine->ResultCode(), 0) << engine->ResultText().toStdString();
    // After the command and the challenge 34 12 the computer sends back the checksum 89 FB, which
    // is worked out with the counter already advanced to 1. The address 21 and the value 5A
    // follow, each with its complement.
    EXPECT_EQ(FromComputer(), (Bytes{0x03, 0x34, 0x12, 0x89, 0xFB, 0x21, 0xDE, 0x5A, 0xA5}));
    EXPECT_EQ(ToComputer(), (Bytes{0x89, 0xFB}));
    EXPECT_EQ(engine->KeyCounter(), 1);
    Firmware([](sim::TJovSimFirmware& f) { EXPECT_EQ(f.Internal()[0x21], 0x5A); });

    // An answer damaged on every attempt: the counter still advances each time, on both sides.
    Firmware([](sim::TJovSimFirmware& f) {
        f.QueueAnswerFaults({TJovAnswerFault::WrongCRC, TJovAnswerFault::WrongCRC, TJovAnswerFault::WrongCRC});
    });
    engine->WriteJov1Jov3IntRAMByte(QStringLiteral("logger mode"), 0x11, 0x21);
    EXPECT_EQ(engine->ResultCode(), KV6Result::SecureCommandFailed);
    // One good write and three failed attempts make 4. If a failed attempt did not count, the next
    // protected write would start from different counters on the two sides.
    EXPECT_EQ(engine->KeyCounter(), 4);
    Firmware([](sim::TJovSimFirmware& f) {
        EXPECT_EQ(f.Internal()[0x21], 0x5A);
        EXPECT_EQ(f.Counter(), 4);
    });
    // The last attempt is counted as a retry as well, so three attempts give three retries here.
    EXPECT_EQ(Stat(*engine, JovCommand::WriteIntRAM, JovStat::WriteRetries), 3u);
    EXPECT_EQ(Stat(*engine, JovCommand::WriteIntRAM, JovStat::MostWriteAttempts), 3u);

    // Fetches the counter from the logger itself and must arrive at the value the engine kept on
    // its own.
    engine->ReadJov1Jov3Key();
    EXPECT_EQ(engine->ResultCode(), 0);
    EXPECT_EQ(engine->KeyCounter(), 4);
}

// Runs reads with passing and lasting faults and checks the result, the number of retries and the
// data. Internal reads get three attempts and external ones four.
TEST_F(JovLinkTest, RetriesRecoverFromPassingFaultsAndStopAtTheLimit) {
    Connect({}, sim::TJovSimFirmware::kPartialCommandResetMs);  // a wrong echo cuts a command short
    Firmware(FillPattern);
    using sim::TByteFault;
    using sim::TByteFaultKind;
    const struct {
        const char* label;
        bool external;
        // An entry such as {3, WrongCRC} means three equal faults: a plain number doesn't convert
        // to the fault type, so the count-and-value constructor of the vector is chosen.
        std::vector<TJovAnswerFault> faults;
        std::vector<TByteFault> byteFaults;
        TKV6InterfaceResult result;
        std::uint32_t retries;
    } cases[] = {
        {"echo once", false, {TJovAnswerFault::WrongEcho}, {}, 0, 1},
        {"CRC twice", true, {TJovAnswerFault::WrongCRC, TJovAnswerFault::WrongCRC}, {}, 0, 2},
        {"silent once", true, {TJovAnswerFault::Silent}, {}, 0, 1},
        {"a data byte corrupted", true, {}, {{TByteFaultKind::Corrupt, 5}}, 0, 1},
        {"a data byte dropped", false, {}, {{TByteFaultKind::Drop, 3}}, 0, 1},
        {"CRC on every internal attempt", false, {3, TJovAnswerFault::WrongCRC}, {}, KV6Result::BadCRCInResponse, 3},
        {"echo on every external attempt", true, {4, TJovAnswerFault::WrongEcho}, {}, 29, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The counters would otherwise add up over the cases.
        engine->ResetCommandStats();
        Firmware([&](sim::TJovSimFirmware& f) { f.QueueAnswerFaults(c.faults); });
        for (const TByteFault& fault : c.byteFaults)
            simulator->Pump().InjectByteFault(fault);
        // The filler makes sure that bytes left unwritten by the read can't pass for data.
        Bytes buffer(20, 0xEE);
        if (c.external)
            engine->ReadJov1Jov3ExtRAMBlock(QStringLiteral("test"), 0x200, 20, buffer);
        else
            engine->ReadJov1Jov3IntRAMBlock(QStringLiteral("test"), 0x40, 20, buffer);
        EXPECT_EQ(engine->ResultCode(), c.result);
        const int row = c.external ? JovCommand::ReadExtRAM : JovCommand::ReadIntRAM;
        EXPECT_EQ(Stat(*engine, row, JovStat::ReadRetries), c.retries);
        // A read that recovers after one retry took two attempts. One that fails counts its last
        // attempt as a retry too, so 3 + 1 is capped at 3 for internal and 4 + 1 at 4 for external
        // reads.
        EXPECT_EQ(Stat(*engine, row, JovStat::MostReadAttempts), std::min<std::uint32_t>(c.retries + 1, c.external ? 4 : 3));
        if (c.result == 0)
            Firmware([&](sim::TJovSimFirmware& f) {
                const Bytes expected = c.external ? Bytes(f.External().begin() + 0x200, f.External().begin() + 0x214)
                                                  : Bytes(f.Internal().begin() + 0x40, f.Internal().begin() + 0x54);
                EXPECT_EQ(buffer, expected);
            });
    }
}

// The first attempt gives up while its answer is still coming in. The second must not take those
// leftover bytes for the start of its own answer.
TEST_F(JovLinkTest, BackoffSwallowsWhatADamagedAnswerLeavesOnTheLine) {
    Connect();
    Firmware(FillPattern);
    // The second answer byte is held back past the block limit but inside the last next-byte wait,
    // so the first attempt ends with the rest of its answer still arriving. Landing there rather
    // than at the end of the backoff leaves a wide margin for a late simulator thread.
    simulator->Pump().InjectByteFault({sim::TByteFaultKind::Delay, 2, 1100});
    Bytes buffer(4);
    engine->ReadJov1Jov3IntRAMBlock(QStringLiteral("test"), 0x30, 4, buffer);
    EXPECT_EQ(engine->ResultCode(), 0) << engine->ResultText().toStdString();
    // Exactly one retry, together with the right data, shows that the line was quiet again before
    // the second command went out.
    EXPECT_EQ(Stat(*engine, JovCommand::ReadIntRAM, JovStat::ReadRetries), 1u);
    Firmware([&](sim::TJovSimFirmware& f) { EXPECT_EQ(buffer, Bytes(f.Internal().begin() + 0x30, f.Internal().begin() + 0x34)); });
}

// Checks the limit on the whole answer, as opposed to the wait for a single byte: late bytes are
// accepted within it, and beyond it the error depends on whether anything had arrived.
TEST_F(JovLinkTest, BlockLimitDecidesBetweenNoResponseAndPartResponse) {
    Connect();
    const QString name = QStringLiteral("block");
    Bytes buffer(10);

    // A byte that turns up after the block limit: 23.
    // Bytes 1 and 2 come at once; the next-byte waits end at 300, 600, 900 and 1200 ms and the
    // limit is 1005 ms, so a byte at 1100 ms lands after the limit inside a wait.
    simulator->Pump().InjectByteFault({sim::TByteFaultKind::Delay, 3, 1100});
    engine->SendJov1Jov3Command(JovCommand::ReadIntRAM);
    // Sends the address 20h and the count 10 by hand, each with its complement, so that the answer
    // can be read by the block routine alone without retries.
    for (std::uint8_t b : {0x20, 0xDF, 0x0A, 0xF5})
        engine->SendJov1Jov3Byte(b);
    engine->ReadJov1Jov3ResponseBlock(name, 10, buffer);
    EXPECT_EQ(engine->ResultCode(), KV6Result::PartResponse);
    // The late third byte is counted in the text although it came past the limit.
    EXPECT_TRUE(engine->ResultText().startsWith(QStringLiteral("3/10 bytes after"))) << engine->ResultText().toStdString();

    // Short waits that time out inside the limit are repeated: a byte late by 500 ms is fine.
    engine->ClearResult();
    simulator->Pump().InjectByteFault({sim::TByteFaultKind::Delay, 3, 500});
    engine->SendJov1Jov3Command(JovCommand::ReadVersion);
    engine->ReadJov1Jov3ResponseBlock(name, 3, buffer);
    EXPECT_EQ(engine->ResultCode(), 0);

    // Silence: 22 once the limit has passed, with what had arrived.
    Firmware([](sim::TJovSimFirmware& f) { f.SetSilent(true); });
    engine->SendJov1Jov3Command(JovCommand::ReadVersion);
    engine->ReadJov1Jov3ResponseBlock(name, 3, buffer);
    EXPECT_EQ(engine->ResultCode(), KV6Result::NoResponse);
    EXPECT_TRUE(engine->ResultText().startsWith(QStringLiteral("No response: 0/3 bytes after")))
        << engine->ResultText().toStdString();
}

// Bad addresses and counts must be refused before a byte goes out, by the read and by both write
// routines.
TEST_F(JovLinkTest, RangeChecksSendNothing) {
    Connect();
    // Larger than the biggest count tried in the table, so the refusals there can't come from the
    // buffer size.
    Bytes buffer(40000);
    // The upper bound in the text is the space left from the address on: at 7F00h there are 8000h
    // - 7F00h = 256 bytes, fewer than the 512 asked for. The address -1 is refused as well, with
    // the full range in the text.
    const struct {
        int address;
        int count;
        const char* text;
    } cases[] = {
        {0, 0, "Request size (0) outside range 1..32768"},
        {0, 32769, "Request size (32769) outside range 1..32768"},
        {0x7F00, 0x200, "Request size (512) outside range 1..256"},  // address + count beyond the memory
        {-1, 4, "Request size (4) outside range 1..32768"},
    };
    for (const auto& c : cases) {
        engine->ReadJov1Jov3ExtRAMBlock(QStringLiteral("test"), c.address, c.count, buffer);
        EXPECT_EQ(engine->ResultCode(), KV6Result::ParameterError) << c.count;
        EXPECT_EQ(engine->ResultText(), QString::fromLatin1(c.text));
        engine->WriteJov1Jov3ExtRAMBlockEx(QStringLiteral("test"), c.address, c.count, buffer);
        EXPECT_EQ(engine->ResultCode(), KV6Result::ParameterError) << c.count;
        engine->WriteJov1Jov3ExtRAMBlock(QStringLiteral("test"), c.address, c.count, buffer);
        EXPECT_EQ(engine->ResultCode(), KV6Result::ParameterError) << c.count;
    }
    Bytes small(8);
    engine->ReadJov1Jov3ExtRAMBlock(QStringLiteral("test"), 0, 9, small);
    EXPECT_EQ(engine->ResultCode(), KV6Result::ParameterError) << "a buffer too small for the count";
    // Checked once at the end, so it covers each refused call above.
    EXPECT_TRUE(FromComputer().empty());
}

// Without a port, or with one that was never opened, commands must end with an error code. A new
// engine starts with UnknownError, so a result of 0 can't be read before a command has run.
TEST_F(JovLinkTest, NoPortGivesSendAndReadErrors) {
    TKV6Jov1Jov3LoggerInterface alone;
    EXPECT_EQ(alone.ResultCode(), KV6Result::UnknownError);
    alone.SendJov1Jov3Byte(0x06);
    EXPECT_EQ(alone.ResultCode(), KV6Result::ErrorSendingToDevice);
    std::uint8_t b = 0;
    alone.ReadJov1Jov3ResponseBlockByte(QStringLiteral("test"), b, false, 10);
    EXPECT_EQ(alone.ResultCode(), KV6Result::ErrorReadingFromDevice);

    TKV6LoggerInterfaceCOMPort closed;
    alone.SetPort(&closed);
    alone.ReadJov1Jov3FirmwareVersion();
    EXPECT_EQ(alone.ResultCode(), KV6Result::ErrorSendingToDevice);
}

TEST_F(JovLinkTest, WakeupPrecedesACommandOnlyAfterFiveIdleSeconds) {
    Connect();
    // The idle times lie on both sides of the five-second limit. The last case follows at once on
    // the one before it.
    const struct {
        std::int64_t idleMs;
        bool wakeup;
    } cases[] = {{6000, true}, {4000, false}, {0, false}};
    for (const auto& c : cases) {
        simulator->Pump().ClearWireLog();
        Idle(c.idleMs);
        engine->ReadJov1Jov3FirmwareVersion();
        EXPECT_EQ(engine->ResultCode(), 0) << c.idleMs;
        const Bytes sent = FromComputer();
        // 06 asks for the version and 10 for the build; after a long pause a 00 goes ahead of
        // them.
        EXPECT_EQ(sent, c.wakeup ? (Bytes{0x00, 0x06, 0x10}) : (Bytes{0x06, 0x10})) << c.idleMs;
    }
    // Detection sends 00h itself, never a wake-up before it.
    simulator->Pump().ClearWireLog();
    Idle(6000);
    EXPECT_EQ(engine->CheckForJov3aLoggerClass(), KV6LoggerClass::Jov3a);
    EXPECT_EQ(FromComputer(), Bytes{0x00});
}

// No fault here cuts a command short, and a loaded machine may pause longer than the logger's 75 ms
// between the bytes of one command: the simulated logger waits for the rest.
TEST_F(JovLinkTest, VerifiedWriteSendsOnlyTheDifferingRuns) {
    Connect();
    Firmware(FillPattern);
    const int address = 0x300;
    Bytes current;
    Firmware([&](sim::TJovSimFirmware& f) { current.assign(f.External().begin() + address, f.External().begin() + address + 10); });
    Bytes changed = current;
    // Turning over each bit makes certain that these three bytes differ from the pattern. 2 and 3
    // form one run and 7 another.
    for (int i : {2, 3, 7})
        changed[std::size_t(i)] ^= 0xFF;
    const struct {
        Bytes data;
        std::vector<sim::TJovSimFirmware::TWrite> writes;
    } cases[] = {
        {current, {}},
        {changed, {{address + 2, 2}, {address + 7, 1}}},
    };
    for (const auto& c : cases) {
        Firmware([](sim::TJovSimFirmware& f) { f.ClearExternalWriteLog(); });
        engine->WriteJov1Jov3ExtRAMBlock(QStringLiteral("user data"), address, 10, c.data);
        EXPECT_EQ(engine->ResultCode(), 0) << engine->ResultText().toStdString();
        Firmware([&](sim::TJovSimFirmware& f) {
            EXPECT_EQ(f.ExternalWriteLog(), c.writes);
            EXPECT_EQ(Bytes(f.External().begin() + address, f.External().begin() + address + 10), c.data);
        });
    }
    EXPECT_EQ(Stat(*engine, JovCommand::SetWriteEnable, JovStat::Commands), 2u);
}

// The read back after the write must show that nothing was stored, and the error must name the
// place.
TEST_F(JovLinkTest, VerifiedWriteReportsALoggerThatIgnoresTheWrite) {
    Connect({.version = 214});
    engine->SetVersionByte(213);  // so no write enable goes out and the logger drops the data
    const Bytes data{1, 2, 3};
    engine->WriteJov1Jov3ExtRAMBlock(QStringLiteral("owner"), 0x40, 3, data);
    EXPECT_EQ(engine->ResultCode(), 158);
    // The text gives the address in hex, then the bytes written after W and the bytes found after
    // R; zeros mean that the logger's memory kept its old content.
    EXPECT_EQ(engine->ResultText(), QStringLiteral("External memory verify error [0040]: W 01 02 03  R 00 00 00 "));
}

// The logger acknowledges no write: one it dropped, cut short by a pause of the computer, shows in
// the read back and is written again.
TEST_F(JovLinkTest, AWriteTheLoggerDroppedIsWrittenAgain) {
    Connect();
    Firmware([](sim::TJovSimFirmware& f) { f.CutShortExternalWrites(1); });
    const Bytes data{1, 2, 3};
    engine->WriteJov1Jov3ExtRAMBlock(QStringLiteral("owner"), 0x40, 3, data);
    EXPECT_EQ(engine->ResultCode(), 0) << engine->ResultText().toStdString();
    Firmware([&](sim::TJovSimFirmware& f) {
        EXPECT_EQ(Bytes(f.External().begin() + 0x40, f.External().begin() + 0x43), data);
    });
}

// An exception from inside the write must end up as a result code and a recorded routine name, and
// must not reach the caller.
TEST_F(JovLinkTest, AnExceptionInsideTheVerifiedWriteIsNotASuccess) {
    Connect();
    TLoggerInterfaceDebugOptions options;
    // The line that sets off the exception belongs to the command trace, so this switch has to be
    // on.
    options.Switches[JovDebug::Commands] = 1;
    engine->SetDebugOptions(options);
    // Throws from the debug output itself, at the moment a fragment is about to be written.
    test::DebugLines log([](const QString& line) {
        if (line.contains(QStringLiteral("Writing fragment")))
            throw std::runtime_error("debug output failed");
    });
    const Bytes data{9, 9};
    engine->WriteJov1Jov3ExtRAMBlock(QStringLiteral("owner"), 0x40, 2, data);
    EXPECT_EQ(engine->ResultCode(), KV6Result::Exception);
    EXPECT_EQ(engine->ResultText(), QStringLiteral("debug output failed"));
    EXPECT_EQ(LastHandledException().routine, QStringLiteral("WriteJov1Jov3ExtRAMBlock"));
}

// Measures the time for eight bytes with two firmware versions; the pauses give the logger time to
// store each byte.
TEST_F(JovLinkTest, ExternalWritesArePacedByFirmwareVersion) {
    for (std::uint8_t version : {std::uint8_t(213), std::uint8_t(214)}) {
        Connect({.version = version});
        const Bytes data(8, 0x42);
        const std::int64_t start = Now();
        engine->WriteJov1Jov3ExtRAMBlockEx(QStringLiteral("test"), 0x100, 8, data);
        const std::int64_t elapsed = Now() - start;
        EXPECT_EQ(engine->ResultCode(), 0);
        // Header pause, one pause per byte and one after the chunk: 10 pauses.
        EXPECT_GE(elapsed, version == 213 ? 250 : 150) << int(version);
        const Bytes sent = FromComputer();
        // Version 214 needs the write enable 0F ahead of the write command; with 213 the write
        // command 05 comes first.
        EXPECT_EQ(sent.front(), version == 213 ? 0x05 : 0x0F);
        TearDown();
    }
}

// Runs both detection routines over models, rates and damaged answers. They differ when nothing
// answers: the plain one reports NotIdentified and the Ex one NoLogger, both with 22.
TEST_F(JovLinkTest, DetectionByRateAndAnswer) {
    const struct {
        const char* label;
        sim::TJovSimModel model;
        bool ex;
        int baudIndex;
        std::vector<TJovAnswerFault> faults;
        TKV6LoggerClass expectedClass;
        TKV6InterfaceResult result;
    } cases[] = {
        {"Jov3 at 2400", sim::TJovSimModel::Jov3, false, kBaudIndex2400, {}, KV6LoggerClass::Jov1Jov3, 0},
        {"Jov3a at 19200", sim::TJovSimModel::Jov3a, false, kBaudIndex19200, {}, KV6LoggerClass::Jov3a, 0},
        {"Jov3a at 2400", sim::TJovSimModel::Jov3a, false, kBaudIndex2400, {}, KV6LoggerClass::NotIdentified, 22},
        {"answers 00h", sim::TJovSimModel::Jov3a, false, kBaudIndex19200, {3, TJovAnswerFault::WrongAck},
         KV6LoggerClass::NotIdentified, 27},
        {"Ex Jov1 at 2400", sim::TJovSimModel::Jov1, true, kBaudIndex2400, {}, KV6LoggerClass::Jov1Jov3, 0},
        {"Ex Jov3a", sim::TJovSimModel::Jov3a, true, kBaudIndex19200, {}, KV6LoggerClass::Jov3a, 0},
        {"Ex Jov3a looked for at 2400", sim::TJovSimModel::Jov3a, true, kBaudIndex2400, {}, KV6LoggerClass::NoLogger, 22},
        {"Ex answers 00h twice", sim::TJovSimModel::Jov3a, true, kBaudIndex19200, {8, TJovAnswerFault::WrongAckTwice},
         KV6LoggerClass::NotIdentified, 27},
        {"Ex one stray byte", sim::TJovSimModel::Jov3a, true, kBaudIndex19200, {TJovAnswerFault::WrongAck},
         KV6LoggerClass::NotIdentified, 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Connect({.model = c.model}, sim::TJovSimFirmware::kPartialCommandResetMs);
        Firmware([&](sim::TJovSimFirmware& f) { f.QueueAnswerFaults(c.faults); });
        // The Ex routine takes a flag for 19200 where the plain one takes the rate's index, so the
        // case's index is turned into that flag.
        const TKV6LoggerClass found = c.ex ? engine->CheckForJov3orJov3aLoggerClassEx(c.baudIndex == kBaudIndex19200)
                                           : engine->CheckForJov3orJov3aLoggerClass(c.baudIndex);
        EXPECT_EQ(found, c.expectedClass);
        EXPECT_EQ(engine->ResultCode(), c.result);
        // The port stays at the rate that was tried, even when no logger was found there.
        EXPECT_EQ(port->GetBaudIndex(), c.baudIndex);
        TearDown();
    }
}

// The build is asked for from version 214 on. A logger that leaves the question unanswered is
// still read with result 0 and gets build 0.
TEST_F(JovLinkTest, VersionAndBuild) {
    const struct {
        std::uint8_t version;
        bool answersBuild;
        std::uint8_t build;
        bool buildAsked;
    } cases[] = {{213, true, 0, false}, {214, true, 9, true}, {214, false, 0, true}, {255, true, 200, true}};
    for (const auto& c : cases) {
        Connect({.version = c.version, .build = 9, .answersBuild = c.answersBuild});
        // A build of 0 in the table stands for 9 in the logger, so the 0 expected for version 213
        // shows that the build was not asked for, not that it was 0.
        Firmware([&](sim::TJovSimFirmware& f) { f.Config().build = c.build == 0 ? 9 : c.build; });
        engine->ReadJov1Jov3FirmwareVersion();
        EXPECT_EQ(engine->ResultCode(), 0) << int(c.version);
        EXPECT_EQ(engine->VersionByte(), c.version);
        EXPECT_EQ(engine->BuildByte(), c.buildAsked && c.answersBuild ? (c.build == 0 ? 9 : c.build) : 0) << int(c.version);
        EXPECT_EQ(FromComputer(), c.buildAsked ? (Bytes{0x06, 0x10}) : Bytes{0x06});
        TearDown();
    }
}

// Checks the row names and then the counters after one recovered read and one failed one.
TEST_F(JovLinkTest, StatisticsRowsCountCommandsOutcomesAndRetries) {
    Connect({}, sim::TJovSimFirmware::kPartialCommandResetMs);  // a wrong echo cuts a command short
    const auto& names = engine->CommandStats();
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names[0].Name, QStringLiteral("Wakeup"));
    EXPECT_EQ(names[16].Name, QStringLiteral("ReadFirmwareBuild"));
    EXPECT_EQ(names[19].Name, QStringLiteral("Totals"));

    Bytes buffer(64);
    // The damaged answer hits the first of two 32-byte exchanges, so that row shows two commands
    // and one retry.
    Firmware([](sim::TJovSimFirmware& f) { f.QueueAnswerFaults({TJovAnswerFault::WrongCRC}); });
    engine->ReadJov1Jov3IntRAM(QStringLiteral("kernel"), 32, 64, buffer);  // two exchanges, one retried
    // Four wrong echoes use up all the attempts of an external read, which makes it the one
    // failure.
    Firmware([](sim::TJovSimFirmware& f) { f.QueueAnswerFaults({4, TJovAnswerFault::WrongEcho}); });
    engine->ReadJov1Jov3ExtRAMBlock(QStringLiteral("samples"), 0x100, 64, buffer);  // fails
    const struct {
        int row;
        std::uint32_t commands, successes, failures, readRetries, mostReadAttempts;
    } rows[] = {
        {JovCommand::ReadIntRAM, 2, 2, 0, 1, 2},
        {JovCommand::ReadExtRAM, 1, 0, 1, 4, 4},
        {19, 3, 2, 1, 5, 4},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(Stat(*engine, r.row, JovStat::Commands), r.commands);
        EXPECT_EQ(Stat(*engine, r.row, JovStat::Successes), r.successes);
        EXPECT_EQ(Stat(*engine, r.row, JovStat::Failures), r.failures);
        EXPECT_EQ(Stat(*engine, r.row, JovStat::ReadRetries), r.readRetries);
        EXPECT_EQ(Stat(*engine, r.row, JovStat::MostReadAttempts), r.mostReadAttempts);
    }
    // A reset must clear the counters in each row and leave the names in place.
    engine->ResetCommandStats();
    for (const auto& row : engine->CommandStats())
        EXPECT_EQ(row.Counters, (std::array<std::uint32_t, 15>{})) << row.Name.toStdString();
    EXPECT_EQ(engine->CommandStats()[19].Name, QStringLiteral("Totals"));
}

}  // namespace
}  // namespace kvw::test
