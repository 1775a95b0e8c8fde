/*
 * Exercises the packet layer from the bottom up: framing and status parsing on plain byte arrays,
 * then wakeups, chunked reads, retries and secured writes against simulated firmware. The link
 * tests share one pattern: connect, queue faults or hold bytes back, call the engine, then compare
 * its result with the commands the firmware recorded and with the command statistics. Faults have
 * to be queued after the wakeup, or the wakeup's own exchange would use them up. Commands and
 * statistics are cleared separately, so a test that clears just the commands goes on adding to its
 * counters.
 */
#include "orvo/OrvoLinkFixture.h"

#include "loggercomms/link/KV6PacketFraming.h"

namespace kvw::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::TPacketSimFault;
using sim::TPacketSimFaultKind;

TEST(PacketFraming, CRCAndEscapes) {
    const Bytes check{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(PacketCRC(check), 0x29B1);  // CRC-16/CCITT-FALSE check value
    EXPECT_EQ(PacketCRC(check), sim::PacketSimCRC(check));

    struct Case {
        std::uint8_t command;
        Bytes payload;
    };
    // The second payload mixes 55h, 0Dh and 1Bh with ordinary bytes; the third is 29 bytes long,
    // the largest payload the layer sends, and needs an escape for each byte.
    for (const Case& c : {Case{4, {}}, Case{2, {0x40, 0, 1, 0x55, 0x0D, 0x1B, 0}}, Case{3, Bytes(29, 0x55)}}) {
        const Bytes wire = BuildCommandPacket(c.command, c.payload);
        ASSERT_EQ(wire.back(), 0x0D);
        // 0Dh ends the packet, so one from the payload or the CRC must not appear bare, or the
        // packet would seem to end early.
        EXPECT_EQ(std::count(wire.begin(), wire.end(), 0x0D), 1);
        EXPECT_EQ(std::count(wire.begin(), wire.end(), 0x55), 0);
        // Undo the escapes and check the CRC travels low byte first.
        TPacketUnescaper unescaper;
        Bytes plain;
        for (std::uint8_t b : wire) {
            std::uint8_t stored = 0;
            if (unescaper.Take(b, stored) == TPacketUnescaper::TStep::Store)
                plain.push_back(stored);
        }
        Bytes body{c.command};
        body.insert(body.end(), c.payload.begin(), c.payload.end());
        // The CRC covers the command byte and the payload as they were before escaping, and its
        // two bytes are then escaped like the rest.
        const std::uint16_t crc = PacketCRC(body);
        body.push_back(std::uint8_t(crc));
        body.push_back(std::uint8_t(crc >> 8));
        // A 55h is dropped by the receive side: the logger never sends it escaped.
        Bytes expected;
        for (std::uint8_t b : body)
            if (b != 0x55)
                expected.push_back(b);
        EXPECT_EQ(plain, expected);
    }
}

// A status answer is checked for length (36) and for logger family (38), and its contents are kept
// only if it passes both.
TEST(OrvoStatus, ParsesOrRefuses) {
    struct Case {
        Bytes data;
        TKV6InterfaceResult result;
    };
    // Builds a 21-byte header followed by the channel bytes. The key sits at bytes 8 to 11, low
    // byte first, so 78 56 34 12 reads as 12345678h; byte 18 is the low byte of the RAM value at
    // 28h, and byte 20 is the channel mask.
    auto status = [](std::uint8_t major, std::uint8_t variant, std::uint8_t mask, int extra) {
        Bytes data(21 + extra, 0);
        data[0] = major;
        data[1] = variant;
        data[8] = 0x78, data[9] = 0x56, data[10] = 0x34, data[11] = 0x12;
        data[18] = 0x81;
        data[20] = mask;
        return data;
    };
    // Each channel needs four bytes after the header. Mask 05h has two bits set, so 4 extra bytes
    // are too few and 8 are enough; mask 00h is still held to one channel's four.
    const Case cases[] = {
        {{4, 6, 1}, 36},                       // below 4 bytes
        {status(4, 3, 1, 4), 38},              // a Pavo answer
        {status(5, 6, 1, 4), 38},              // another family: refused, not silently kept
        {Bytes{4, 6, 0, 0, 0, 0}, 36},         // header cut short
        {status(4, 6, 0x05, 4), 36},           // two channels need 8 bytes
        {status(4, 6, 0x05, 8), 0},
        {status(4, 6, 0x00, 4), 0},            // no bit set still counts one channel
    };
    for (const Case& c : cases) {
        // A new layer for each case, so that a status kept by one cannot make a later refusal look
        // accepted.
        TKV6OrvoPacketLayer layer;
        TOrvoResponsePacket response;
        response.DataLength = std::uint16_t(c.data.size());
        std::copy(c.data.begin(), c.data.end(), response.Data.begin());
        layer.ParseOrvoStatusResponse(response);
        EXPECT_EQ(layer.Result(), c.result) << c.data.size();
        EXPECT_EQ(layer.StatusKept(), c.result == 0);
        if (c.result == 0) {
            EXPECT_EQ(layer.KeyState(), 0x12345678u);
            EXPECT_EQ(layer.RAMValue(0x28, 2), 0x81u);
        }
    }
}

class OrvoLinkTest : public PacketLinkTest<TKV6OrvoPacketLayer> {
protected:
    std::unique_ptr<TKV6OrvoPacketLayer> MakeEngine() override {
        // The clock and the random byte are handed in as functions, which puts the engine's
        // time-outs and its random input under the fixture's control.
        return std::make_unique<TKV6OrvoPacketLayer>(
            TOrvoLinkServices{[this] { return EngineNowMs(); }, [this] { return randomByte.load(); }});
    }
    // The class check wakes the logger and fetches the key that secured writes need. Its traffic
    // is then wiped, so tests count from zero. A failed ASSERT here leaves this helper only, and
    // the calling test carries on.
    void ConnectAndWake(const sim::TPacketSimConfig& config = {}) {
        Connect(config);
        ASSERT_EQ(engine->CheckForOrvoLoggerClass(), KV6LoggerClass::Orvo);
        ASSERT_EQ(engine->Result(), 0);
        ClearCommands();
        engine->ResetCommandStats();
    }
    std::uint32_t Stat(std::uint8_t command, int counter) const {
        return engine->CommandStats()[command].Counter(counter);
    }
};

// Both checks must find the same logger, and the status they read also supplies the key and RAM
// values without a separate memory read.
TEST_F(OrvoLinkTest, ClassChecksFindTheLoggerAndItsKey) {
    Connect();
    EXPECT_EQ(engine->CheckForOrvoLoggerClassEx(), KV6LoggerClass::Orvo);
    EXPECT_EQ(engine->CheckForOrvoLoggerClass(), KV6LoggerClass::Orvo);
    EXPECT_EQ(engine->KeyState(), 0x2468ACE1u);
    EXPECT_EQ(engine->ConfigAddressB(), 0x30CE);
    EXPECT_EQ(engine->RAMValue(0x28, 2), 0x0001u);

    // Changing the second firmware number from 6 to 3 makes it another family: the logger answers,
    // so the outcome is NotIdentified with 38 and not NoLogger.
    Firmware([](sim::TPacketSimFirmware& f) { f.Config().firmware = {4, 3, 1, 0}; });
    EXPECT_EQ(engine->CheckForOrvoLoggerClass(), KV6LoggerClass::NotIdentified);
    EXPECT_EQ(engine->Result(), 38);
}

// Silence gives NoLogger, unlike an answer from a foreign family, and costs a single wakeup
// time-out.
TEST_F(OrvoLinkTest, SilentLoggerIsNoLogger) {
    Connect();
    Firmware([](sim::TPacketSimFirmware& f) { f.SetSilent(true); });
    EXPECT_EQ(engine->CheckForOrvoLoggerClassEx(), KV6LoggerClass::NoLogger);
    EXPECT_EQ(engine->Result(), KV6Result::NoResponse);
    EXPECT_EQ(engine->CommandStats()[OrvoCommand::Wakeup].Counter(CommandStat::NoResponseTimeouts), 1u);
}

TEST_F(OrvoLinkTest, ReadsInChunksWithThePageStartRule) {
    struct Case {
        std::array<std::uint8_t, 4> firmware;
        std::uint32_t address;
        int count;
        std::vector<std::pair<std::uint32_t, int>> chunks;
    };
    const Case cases[] = {
        {{4, 6, 2, 0}, 0x01F0, 100, {{0x01F0, 64}, {0x0230, 36}}},
        {{4, 6, 1, 8}, 0x0200, 64, {{0x01FF, 2}, {0x0201, 63}}},
        {{4, 6, 1, 9}, 0x0200, 64, {{0x0200, 64}}},
        {{4, 6, 1, 8}, 0x0000, 3, {{0x0000, 3}}},
    };
    for (const Case& c : cases) {
        sim::TPacketSimConfig config;
        config.firmware = c.firmware;
        ConnectAndWake(config);
        Bytes memory(4096);
        // Neighbouring bytes differ and the pattern repeats only after 256, so a chunk shifted by
        // the extra byte would show up in the comparison.
        for (std::size_t i = 0; i < memory.size(); ++i)
            memory[i] = std::uint8_t(i * 7 + 3);
        Firmware([&](sim::TPacketSimFirmware& f) { std::copy(memory.begin(), memory.end(), f.Area(4).begin()); });
        Bytes read(std::size_t(c.count));
        engine->ReadOrvoEEROMBlock(QStringLiteral("test"), c.address, c.count, read);
        ASSERT_EQ(engine->Result(), 0) << engine->GetResultText().toStdString();
        EXPECT_EQ(read, Bytes(memory.begin() + c.address, memory.begin() + c.address + c.count));
        std::vector<std::pair<std::uint32_t, int>> chunks;
        for (const auto& command : Commands()) {
            EXPECT_EQ(command.command, OrvoCommand::ReadMemory);
            // A read command carries its byte count first and the address, low byte first, at
            // payload bytes 3 and 4.
            chunks.emplace_back(command.payload[3] | (command.payload[4] << 8), command.payload[0]);
        }
        EXPECT_EQ(chunks, c.chunks);
        // Closes this link so the next case can connect with its own firmware. The test framework
        // calls TearDown once more at the end, so it has to bear being called twice.
        TearDown();
    }
}

// Damage on the line is retried up to three attempts in all, after which the last error stands (25
// for the CRC, 31 for short data). A result code the logger itself sent is final at once: 8 is
// passed on, while 200 comes out as 27.
TEST_F(OrvoLinkTest, RetriesWhatTheLineDamaged) {
    struct Case {
        std::vector<TPacketSimFault> faults;
        TKV6InterfaceResult result;
        std::size_t sent;
    };
    const Case cases[] = {
        {{{TPacketSimFaultKind::BadCRC}}, 0, 2},
        {{{TPacketSimFaultKind::Unescaped55}}, 0, 2},
        {{{TPacketSimFaultKind::CommandCRC}}, 0, 2},
        {{{TPacketSimFaultKind::BadCRC}, {TPacketSimFaultKind::BadCRC}, {TPacketSimFaultKind::BadCRC}}, 25, 3},
        {{{TPacketSimFaultKind::ShortData}}, 0, 2},
        {std::vector<TPacketSimFault>(3, {TPacketSimFaultKind::ShortData}), 31, 3},
        {{{TPacketSimFaultKind::Result, 8}}, 8, 1},
        {{{TPacketSimFaultKind::Result, 200}}, 27, 1},
    };
    ConnectAndWake();
    // Puts a 55h inside the four bytes read from 3Eh, so the fault that sends it unescaped has a
    // byte to act on.
    Firmware([](sim::TPacketSimFirmware& f) { f.Area(1)[0x40] = 0x55; });
    for (const Case& c : cases) {
        ClearCommands();
        Faults(c.faults);
        Bytes read(4);
        engine->ReadOrvoMemoryBlock(QStringLiteral("test"), OrvoArea::IntRAM, 0x3E, 4, read);
        EXPECT_EQ(engine->Result(), c.result) << engine->GetResultText().toStdString();
        EXPECT_EQ(Commands().size(), c.sent);
    }
    // The statistics run across all cases: 16 commands went out for 8 reads, which leaves 8
    // retries.
    EXPECT_EQ(Stat(OrvoCommand::ReadMemory, CommandStat::PlainRetries), 8u);  // 1 + 1 + 1 + 2 + 1 + 2
    EXPECT_EQ(Stat(OrvoCommand::ReadMemory, CommandStat::MostPlainAttempts), 3u);
    EXPECT_EQ(Stat(OrvoCommand::ReadMemory, CommandStat::CRCMismatches), 5u);  // 1 + 1 + 3
    EXPECT_EQ(engine->CommandStats().back().Counter(CommandStat::CRCMismatches), 5u);
}

// An answer held up mid-way past the character time-out: its tail still arrives, and the retry
// must not take it for the head of its own answer (a CRC error and a third attempt).
TEST_F(OrvoLinkTest, ALateTailIsNotTakenForTheRetrysAnswer) {
    // Whether the reader really meets the gap depends on timing, so the attempt returns what it
    // saw. With a gap two commands are right, without one a single command is, and in neither case
    // may a CRC mismatch be counted.
    ExpectTheGapSeen([&] {
        ConnectAndWake();
        Firmware([](sim::TPacketSimFirmware& f) { f.Area(1)[0x40] = 0x5A; });
        ClearCommands();
        HoldByte(3);
        Bytes read(4);
        engine->ReadOrvoMemoryBlock(QStringLiteral("test"), OrvoArea::IntRAM, 0x3E, 4, read);
        EXPECT_EQ(engine->Result(), 0) << engine->GetResultText().toStdString();
        Firmware([&](sim::TPacketSimFirmware& f) { EXPECT_EQ(read, Bytes(f.Area(1).begin() + 0x3E, f.Area(1).begin() + 0x42)); });
        const bool seen = GapsSeen() > 0;
        EXPECT_EQ(Commands().size(), seen ? 2u : 1u);
        EXPECT_EQ(Stat(OrvoCommand::ReadMemory, CommandStat::CRCMismatches), 0u);
        return seen;
    });
}

// A status answer held up mid-way, for each routine that reads one (`LateStatusTailAttempt`).
TEST_F(OrvoLinkTest, ALateStatusTailIsNotTakenForTheNextWakeupsAnswer) {
    const QString caller = QStringLiteral("test");
    struct Case {
        const char* name;
        std::function<bool(TKV6OrvoPacketLayer&)> identified;
        bool retried;
    };
    // The flag in each case tells whether the routine asks again by itself after a broken answer;
    // CheckForOrvoLoggerClassEx is the one that does not.
    const Case cases[] = {
        {"WakeupOrvoLoggerAndGetStatusResponseRetried",
         [&](TKV6OrvoPacketLayer& e) {
             e.WakeupOrvoLoggerAndGetStatusResponseRetried(caller);
             return e.Result() == 0;
         },
         true},
        {"CheckForOrvoLoggerClass", [](TKV6OrvoPacketLayer& e) { return e.CheckForOrvoLoggerClass() == KV6LoggerClass::Orvo; },
         true},
        {"CheckForOrvoLoggerClassEx",
         [](TKV6OrvoPacketLayer& e) { return e.CheckForOrvoLoggerClassEx() == KV6LoggerClass::Orvo; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectTheGapSeen([&] {
            // Plain Connect, because ConnectAndWake would already run one of the routines under
            // test.
            Connect();
            return LateStatusTailAttempt([&] { engine->WakeupOrvoLoggerAndGetStatusResponseNoRetries(caller); },
                                         c.identified, c.retried, OrvoCommand::Wakeup);
        });
    }
}

// A time-out ends the exchange after one command, where a damaged answer would be asked for again.
// It counts both as a time-out and as a failure of that command.
TEST_F(OrvoLinkTest, NoAnswerIsNotRetried) {
    ConnectAndWake();
    Faults({{TPacketSimFaultKind::Silent}});
    Bytes read(2);
    engine->ReadOrvoMemoryBlock(QStringLiteral("test"), OrvoArea::IntRAM, 0x20, 2, read);
    EXPECT_EQ(engine->Result(), KV6Result::NoResponse);
    EXPECT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Stat(OrvoCommand::ReadMemory, CommandStat::NoResponseTimeouts), 1u);
    EXPECT_EQ(Stat(OrvoCommand::ReadMemory, CommandStat::Failures), 1u);
}

// An answer later than the first byte's time-out (a crowded machine held the logger's side back):
// the command had no response and is not sent again; its answer, arriving during the next
// command's wait, ahead of that command's own, is no answer to it. A length that does not fit is
// another exchange's answer: dropped with what follows it, and the command asked again.
TEST_F(OrvoLinkTest, AnAnswerLaterThanItsTimeOutIsNotTakenForTheNextCommands) {
    ConnectAndWake();
    ClearCommands();
    // The delay is in steps of 10 ms, so 150 puts the answer half a second past the one-second
    // wait for a first byte.
    Faults({{TPacketSimFaultKind::Late, 150}});  // 1.5 s after the command
    engine->SendOrvoCommandOnce(QStringLiteral("test"), OrvoCommand::StartConversion);
    EXPECT_EQ(engine->Result(), KV6Result::NoResponse);
    Bytes read(4);
    engine->ReadOrvoMemoryBlock(QStringLiteral("test"), OrvoArea::IntRAM, 0x3E, 4, read);
    EXPECT_EQ(engine->Result(), 0) << engine->GetResultText().toStdString();
    Firmware([&](sim::TPacketSimFirmware& f) { EXPECT_EQ(read, Bytes(f.Area(1).begin() + 0x3E, f.Area(1).begin() + 0x42)); });
    // One conversion command and two reads: the first read met the conversion's late answer, whose
    // length did not fit, and was repeated.
    EXPECT_EQ(Commands().size(), 3u) << "the read asked again once";
}

// An answer that came in time is taken however late the reading thread looks at it: held up past
// the first byte's time-out at its first byte, or past the gap's time-out in its middle.
TEST_F(OrvoLinkTest, AnAnswerInTimeIsTakenWhenTheReaderLooksLate) {
    struct Case {
        const char* name;
        int look;
        std::int64_t heldMs;
    };
    // 1500 ms exceeds the wait for a first byte and 600 ms the wait allowed between bytes, so
    // judging by when the reader looks, and not by when the byte came, would fail both.
    for (const Case& c : {Case{"first byte", 1, 1500}, Case{"middle", 5, 600}}) {
        SCOPED_TRACE(c.name);
        ConnectAndWake();
        HoldUpTheReader(c.look, c.heldMs);
        Bytes read(2);
        engine->ReadOrvoMemoryBlock(QStringLiteral("test"), OrvoArea::IntRAM, 0x20, 2, read);
        EXPECT_EQ(engine->Result(), 0) << engine->GetResultText().toStdString();
        // Without this check the case would also pass if the hold had never taken place.
        EXPECT_GE(looksWithAByte, c.look) << "the reader was held up";
        EXPECT_EQ(Commands().size(), 1u);
        // Lifts the hold before the next case connects, so its wakeup is not delayed.
        HoldUpTheReader(0, 0);
        TearDown();
    }
}

// Both sides advance a key with secured writes, and the engine has to step its own back when the
// logger did not take the command. Otherwise the two keys would differ from then on.
TEST_F(OrvoLinkTest, SecuredWritesKeepTheKeyInStep) {
    ConnectAndWake();
    Bytes data(20);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t(0x50 + i);  // holds 55h
    // One damaged command: the logger did not take the key, so the engine rolls back.
    Faults({{TPacketSimFaultKind::CommandCRC}});
    engine->WriteOrvoMemoryBlock(QStringLiteral("test"), OrvoArea::Code, 0x30DE, 20, data);
    ASSERT_EQ(engine->Result(), 0) << engine->GetResultText().toStdString();
    const auto commands = Commands();
    // Three commands for 20 bytes: the damaged first chunk, its repeat and the rest. A full
    // payload of 29 bytes carries 18 data bytes beside 11 others, which leaves 2 for the last
    // chunk, as its leading count byte shows.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[1].payload.size(), 29u);
    EXPECT_EQ(commands[2].payload[0], 2);
    Firmware([&](sim::TPacketSimFirmware& f) {
        EXPECT_EQ(Bytes(f.Area(0).begin() + 0x30DE, f.Area(0).begin() + 0x30DE + 20), data);
        // Equal keys after a rollback and two accepted chunks show that the engine neither skipped
        // nor repeated a step.
        EXPECT_EQ(f.KeyState(), engine->KeyState());
    });
    EXPECT_EQ(Stat(OrvoCommand::WriteMemory, CommandStat::SecuredRetries), 1u);
    EXPECT_EQ(Stat(OrvoCommand::WriteMemory, CommandStat::MostSecuredAttempts), 2u);

    // A refused first chunk ends the write.
    ClearCommands();
    // A refusal is not line damage, so it is not retried, and the remaining two bytes are not sent
    // after it.
    Faults({{TPacketSimFaultKind::Result, KV6Result::AccessDenied}});
    engine->WriteOrvoMemoryBlock(QStringLiteral("test"), OrvoArea::Code, 0x30DE, 20, data);
    EXPECT_EQ(engine->Result(), KV6Result::AccessDenied);
    EXPECT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Stat(OrvoCommand::WriteMemory, CommandStat::AccessDenied), 1u);
}

// The limit of 29 bytes applies to the payload before escaping: 30 bytes are refused, while 29
// bytes of 0Dh go through although escaping makes them longer on the wire.
TEST_F(OrvoLinkTest, OversizedPayloadIsNotSent) {
    ConnectAndWake();
    engine->SendOrvoCommandRetried(QStringLiteral("test"), OrvoCommand::StartLogging, Bytes(30, 1));
    EXPECT_EQ(engine->Result(), KV6Result::PacketTooBig);
    EXPECT_TRUE(Commands().empty());
    // The counter goes up for the refused packet too, although nothing reached the logger.
    EXPECT_EQ(Stat(OrvoCommand::StartLogging, CommandStat::PacketsSent), 1u);
    engine->SendOrvoCommandRetried(QStringLiteral("test"), OrvoCommand::StartLogging, Bytes(29, 0x0D));
    EXPECT_EQ(engine->Result(), 0);
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0].payload, Bytes(29, 0x0D));
}

}  // namespace
}  // namespace kvw::test
