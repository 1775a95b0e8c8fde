#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace kvw::sim {

class TSimLineClock;

// Milliseconds on a clock the firmware keeps its idle time by; tests shift it to skip waits.
using SimClock = std::function<std::int64_t()>;
std::int64_t SteadyMs();

// One byte seen on the wire, as the firmware side sees it.
struct TWireByte {
    bool fromComputer = false;
    std::uint8_t value = 0;
    // Steady-clock microseconds at which the byte had crossed: when it landed at the firmware,
    // or when the firmware's byte was written to the program; and when it was due to have
    // crossed (later than due: the simulator's thread woke late).
    std::int64_t atUs = 0;
    std::int64_t dueUs = 0;
};

// Faults on the firmware's outgoing bytes, counted from the moment they are armed (1 = next byte).
enum class TByteFaultKind { Drop, Corrupt, Delay };
struct TByteFault {
    TByteFaultKind kind = TByteFaultKind::Drop;
    int byteNumber = 1;
    int delayMs = 0;           // Delay: how long the byte is held back
    std::uint8_t bits = 0x5A;  // Corrupt: the bits turned over (one for a single flipped bit)
};

// Faults drawn at random for every byte the logger sends, repeatable through the seed: a byte is
// lost, has one bit flipped, or is held back past the computer's character time-out. Each rate is
// the chance per byte (0..1).
struct TSimFaults {
    double drop = 0;
    double flip = 0;
    double stall = 0;
    int stallMs = 400;
    std::uint32_t seed = 1;
    bool Any() const { return drop > 0 || flip > 0 || stall > 0; }
};

// When a byte of the program reached the logger, as well as the simulator can tell: a thread the
// system held up, or the kernel handing the bytes over late, leaves only bounds on the wall clock. On
// a virtual line clock `ms` and `latestMs` agree, and `writtenMs` with them unless the line is
// paced, where the byte crosses at the wire's rate behind those written before it.
struct TSimByteTime {
    // A byte timed exactly (a test feeding the firmware, a virtual clock).
    TSimByteTime(std::int64_t atMs) : ms(atMs), latestMs(atMs), writtenMs(atMs) {}  // NOLINT(google-explicit-constructor)
    TSimByteTime(std::int64_t earliestMs, std::int64_t latest, std::int64_t written)
        : ms(earliestMs), latestMs(latest), writtenMs(written) {}
    // The earliest it can have come: the logger keeps its time by this, and a pause it needs begins
    // here, so that the simulator's lateness neither parts bytes the program sent together nor
    // lengthens a pause the logger takes.
    std::int64_t ms;
    // The latest: a pause the logger needs ends before a byte that comes after it by this, so that the
    // simulator's lateness never shortens a pause the program made.
    std::int64_t latestMs;
    // When the program had written it, before any queue at the wire's rate.
    std::int64_t writtenMs;
};

// What the firmware may do when a byte arrives.
class TSimOutput {
public:
    virtual ~TSimOutput() = default;
    // `lateMs`: the bytes leave that long after they were due, unbroken (a slow logger).
    virtual void Send(const std::vector<std::uint8_t>& bytes, int lateMs = 0) = 0;
};

// A command that changes a logger, as the logger took it: it acted on it, whether or not its answer
// reached the computer.
enum class TSimCommandKind : std::uint8_t { Start, Stop, Reuse, Write };
struct TSimCommandTaken {
    TSimCommandKind kind = TSimCommandKind::Write;
    // The logger's mode before and after: 0 Ready, 1 Start delay, 2 Logging, 3 Stopped.
    int modeBefore = -1;
    int modeAfter = -1;
    // The line's exchange it came in, counted as the exchange faults are (1 = the first after they
    // were last armed; 0 or less: before), and whether its answer was lost on the way.
    std::int64_t exchange = 0;
    bool answerLost = false;
};

// The firmware of one logger family: fed byte by byte with the rate the computer set.
class ISimFirmware {
public:
    virtual ~ISimFirmware() = default;
    // Every command that changed the logger's mode or settings, in the order taken.
    const std::vector<TSimCommandTaken>& CommandsTaken() const { return commandsTaken_; }
    // The line stamps the last command taken with its exchange.
    TSimCommandTaken* LastCommandTaken() { return commandsTaken_.empty() ? nullptr : &commandsTaken_.back(); }
    virtual void OnByte(std::uint8_t value, std::uint32_t baud, const TSimByteTime& time, TSimOutput& out) = 0;
    // Requests the logger has taken so far, answered or not (a wake-up, a command, a challenge): the
    // moments between them are where the line's exchange faults fall.
    virtual std::int64_t Exchanges() const { return 0; }
    // Bytes the logger could not hear because the computer left out a pause the logger needs.
    virtual std::int64_t PausesMissed() const { return 0; }

protected:
    void TookCommand(TSimCommandKind kind, int modeBefore, int modeAfter)
    {
        commandsTaken_.push_back({kind, modeBefore, modeAfter, 0, false});
    }

private:
    std::vector<TSimCommandTaken> commandsTaken_;
};

// Faults placed by exchange, counted over the whole line from the moment they are armed (1 = the
// next request a logger takes): another logger attached once exchange `swapAfter` is answered, the
// first one back `backAfter` exchanges later; the answer to exchange `lostAnswer` lost, the one to
// `lateAnswer` held back `lateMs`. 0 leaves a fault out.
struct TSimExchangeFaults {
    std::int64_t swapAfter = 0;
    std::shared_ptr<ISimFirmware> swapTo;
    std::int64_t backAfter = 0;
    std::int64_t lostAnswer = 0;
    std::int64_t lateAnswer = 0;
    int lateMs = 1500;
};

// Runs the master side of a pseudo-terminal pair on a thread of its own and pumps bytes between
// the program (on the slave device) and a firmware. The firmware is only touched under the
// pump's lock, so tests change it through WithFirmware while the pump runs. The thread sleeps in
// poll() until a byte arrives or a paced byte falls due. On a virtual line clock (SimLineClock.h)
// there is no thread: the program's waits on the clock carry the bytes (Step).
class TSimPtyPump final : private TSimOutput {
public:
    explicit TSimPtyPump(std::shared_ptr<ISimFirmware> firmware, SimClock clock = {});
    ~TSimPtyPump() override;
    TSimPtyPump(const TSimPtyPump&) = delete;
    TSimPtyPump& operator=(const TSimPtyPump&) = delete;

    // The virtual clock the firmware, the pump's holds and its paced bytes keep; before Start.
    void UseLineClock(std::shared_ptr<TSimLineClock> clock);
    // On the virtual clock: carries what is due by `nowUs` (the program's bytes to the firmware, its
    // answers to the program); the moment of the next byte due, -1 for none.
    std::int64_t Step(std::int64_t nowUs);

    bool Start();  // opens the pair and starts the thread
    // The device goes away; its number is not given to another line until this pump is started
    // again or destroyed.
    void Stop();
    const QString& DevicePath() const { return devicePath_; }
    const QString& LastError() const { return lastError_; }

    // Paces bytes in both directions at the byte time of the rate the program set (10 bits a byte).
    void SetPacing(bool on) { pacing_ = on; }

    void InjectByteFault(const TByteFault& fault);
    void ArmExchangeFaults(TSimExchangeFaults faults);
    // Exchanges the line's loggers took since the pump started.
    std::int64_t ExchangeCount() const;
    std::shared_ptr<ISimFirmware> Firmware() const;
    void SetFaults(const TSimFaults& faults);
    // How often the random faults have lost, changed or held back a byte so far.
    std::int64_t RandomFaultCount() const;
    // Another logger on the line; none leaves the computer's bytes unanswered. Bytes still on
    // their way from the previous logger are lost.
    void SetFirmware(std::shared_ptr<ISimFirmware> firmware);
    // Runs the action under the lock; not at all while no logger is attached.
    void WithFirmware(const std::function<void(ISimFirmware&)>& action);
    // Runs the action under the lock the firmware is served under.
    void Locked(const std::function<void()>& action);

    std::vector<TWireByte> WireLog() const;
    // The last `lastBytes` bytes of the wire log, a line for each run of one direction without a
    // pause: milliseconds since the previous line, who sent, the bytes, and how late the
    // simulator's thread handled them where it was late; and where the thread itself could not run
    // for a while. For a failed test to show what the line carried. `firstUs`, if given, receives
    // the steady-clock time of the first byte shown.
    std::string WireTraceText(std::size_t lastBytes = 600, std::int64_t* firstUs = nullptr) const;
    std::vector<std::uint8_t> BytesFromComputer() const;
    std::vector<std::uint8_t> BytesToComputer() const;
    void ClearWireLog();

    // Waits until every byte the program has written has reached the firmware; on a line clock,
    // by moving the clock on as the program's own wait would.
    bool WaitForInputHandled(int timeoutMs = 1000) const;
    // Waits until every byte the firmware has sent so far, held back or not, is written to the
    // program.
    bool WaitForOutputWritten(int timeoutMs) const;

    // Rate the program set on the device, read from the terminal settings both sides share.
    std::uint32_t CurrentBaud() const;

    // For a test of the thread's own lateness: once the thread has taken `bytes` more bytes from the
    // program, it runs `whileHeld` (which writes more on the line) and then stays away from the line
    // until `heldMs` have passed and what was written has crossed the device, as a thread the system
    // kept from running would. Not on a line clock, which has no thread.
    void HoldUpAfterInput(std::int64_t bytes, std::function<void()> whileHeld, std::int64_t heldMs);

    // Whether the pump's thread got to run ahead of ordinary work (see Run); for diagnostics.
    bool RunsAhead() const { return runsAhead_; }

private:
    struct TScheduled {
        std::int64_t atUs;
        std::uint8_t value;
        // Program's bytes: the earliest moment the byte can have come, which the firmware keeps
        // its time by (see TakeInput); and when the pump had taken it from the program, on a line
        // clock the moment the program wrote it, on the wall clock no earlier than that.
        std::int64_t cameUs = 0;
        std::int64_t takenUs = 0;
    };

    static void CloseFd(int& fd);
    void Send(const std::vector<std::uint8_t>& bytes, int lateMs = 0) override;  // under lock_
    bool RandomFault(std::uint8_t& value, std::int64_t& at);     // under lock_; true: drop
    void Run();
    std::int64_t NowUs() const;  // the line clock's when there is one, else the steady clock's
    bool TakeInput(std::int64_t nowUs);  // true: bytes came
    void HoldIfArmed();
    void DeliverDue(std::int64_t nowUs);
    void HandOn(std::uint8_t value, std::uint32_t baud, const TScheduled& byte);  // under lock_
    void ExchangeTaken(std::size_t answerFrom, std::int64_t txFreeBefore);  // under lock_
    bool WriteDue(std::int64_t nowUs);  // true: bytes were written
    std::int64_t NextEventUs() const;  // -1: nothing scheduled
    bool CarryInput() const;           // on a line clock
    std::int64_t ByteTimeUs() const;

    std::shared_ptr<ISimFirmware> firmware_;
    SimClock clock_;
    std::shared_ptr<TSimLineClock> lineClock_;
    int masterFd_ = -1;
    int slaveFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    QString devicePath_;
    QString lastError_;
    std::atomic<bool> pacing_{false};
    std::atomic<bool> running_{false};
    static constexpr int kAheadNice = -10;
    std::atomic<bool> runsAhead_{false};
    std::thread thread_;

    mutable std::mutex lock_;
    std::vector<TScheduled> incoming_;  // read from the program, not yet handed to the firmware
    std::vector<TScheduled> outgoing_;  // from the firmware, not yet written
    std::int64_t rxFreeUs_ = 0;
    std::int64_t emptySeenUs_ = -1;  // when the thread last found the program's input empty
    std::int64_t txFreeUs_ = 0;
    std::int64_t outgoingCount_ = 0;
    std::int64_t answerFromUs_ = -1;  // while the firmware handles a byte: when it landed
    std::vector<std::pair<std::int64_t, TByteFault>> faults_;  // absolute byte number, fault
    std::int64_t exchanges_ = 0;
    std::int64_t armedAt_ = 0;  // exchanges_ when the exchange faults were last armed
    TSimExchangeFaults exchangeFaults_;  // absolute exchange numbers
    std::shared_ptr<ISimFirmware> swappedOut_;
    TSimFaults randomFaults_;
    std::int64_t faultCount_ = 0;
    std::mt19937 random_;
    bool outputBlocked_ = false;  // the program's input was full at the last write
    std::vector<TWireByte> wireLog_;
    std::function<void()> holdAction_;  // HoldUpAfterInput
    std::int64_t holdAfterBytes_ = 0;
    std::int64_t holdMs_ = 0;
    // Rounds of the thread that ended far later than their wait allowed: (when it ended, how
    // late), for the trace.
    std::vector<std::pair<std::int64_t, std::int64_t>> stalls_;
};

}  // namespace kvw::sim
