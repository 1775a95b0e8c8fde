#include "SimPtyPump.h"

#include "SimLineClock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace kvw::sim {

namespace {

constexpr std::int64_t kHeartbeatUs = 20'000;
constexpr std::int64_t kStallUs = 50'000;  // a round later than this is told in the trace

std::int64_t SteadyUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::uint32_t BaudOfSpeed(speed_t speed) {
    switch (speed) {
    case B110: return 110;
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

// The device side starts raw, so nothing the firmware sends is echoed back to it before the
// program has set its own terminal settings.
void MakeRaw(int fd) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return;
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
}

}  // namespace

std::int64_t SteadyMs() { return SteadyUs() / 1000; }

TSimPtyPump::TSimPtyPump(std::shared_ptr<ISimFirmware> firmware, SimClock clock)
    : firmware_(std::move(firmware)), clock_(clock ? std::move(clock) : SimClock(&SteadyMs)) {}

void TSimPtyPump::UseLineClock(std::shared_ptr<TSimLineClock> clock) {
    clock_ = [clock] { return clock->NowMs(); };
    lineClock_ = std::move(clock);
}

std::int64_t TSimPtyPump::NowUs() const { return lineClock_ ? lineClock_->NowUs() : SteadyUs(); }

TSimPtyPump::~TSimPtyPump() {
    Stop();
    CloseFd(slaveFd_);
}

void TSimPtyPump::CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool TSimPtyPump::Start() {
    if (running_)
        return true;
    char name[256] = {};
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        lastError_ = QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // The stopped line's number is given back only now that this one has another.
    CloseFd(slaveFd_);
    masterFd_ = master;
    slaveFd_ = slave;
    MakeRaw(slaveFd_);
    ::fcntl(masterFd_, F_SETFL, ::fcntl(masterFd_, F_GETFL) | O_NONBLOCK);
    ::fcntl(masterFd_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slaveFd_, F_SETFD, FD_CLOEXEC);
    if (::pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
        lastError_ = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        Stop();
        return false;
    }
    devicePath_ = QString::fromLocal8Bit(name);
    running_ = true;
    if (lineClock_)
        lineClock_->Join(*this);
    else
        thread_ = std::thread([this] { Run(); });
    return true;
}

void TSimPtyPump::Stop() {
    if (running_.exchange(false)) {
        const char wake = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wakePipe_[1], &wake, 1);
        if (lineClock_)
            lineClock_->Leave(*this);
    }
    if (thread_.joinable())
        thread_.join();
    // The device goes with the master side, but its number stays taken while the slave side is
    // held: a program that opens the gone device's name again meets nothing, never the line
    // another test (or program) was given that number for meanwhile.
    for (int* fd : {&masterFd_, &wakePipe_[0], &wakePipe_[1]})
        CloseFd(*fd);
}

std::uint32_t TSimPtyPump::CurrentBaud() const {
    termios tio{};
    if (slaveFd_ < 0 || ::tcgetattr(slaveFd_, &tio) != 0)
        return 0;
    return BaudOfSpeed(::cfgetospeed(&tio));
}

std::int64_t TSimPtyPump::ByteTimeUs() const {
    // The rate is asked of the terminal only when it matters: a look costs a call to the system.
    const std::uint32_t baud = pacing_ ? CurrentBaud() : 0;
    return baud > 0 ? 10'000'000 / baud : 0;
}

void TSimPtyPump::InjectByteFault(const TByteFault& fault) {
    std::lock_guard guard(lock_);
    faults_.emplace_back(outgoingCount_ + fault.byteNumber, fault);
}

void TSimPtyPump::ArmExchangeFaults(TSimExchangeFaults faults) {
    std::lock_guard guard(lock_);
    for (std::int64_t* number : {&faults.swapAfter, &faults.lostAnswer, &faults.lateAnswer})
        if (*number > 0)
            *number += exchanges_;
    armedAt_ = exchanges_;
    exchangeFaults_ = std::move(faults);
    swappedOut_.reset();
}

std::int64_t TSimPtyPump::ExchangeCount() const {
    std::lock_guard guard(lock_);
    return exchanges_;
}

std::shared_ptr<ISimFirmware> TSimPtyPump::Firmware() const {
    std::lock_guard guard(lock_);
    return firmware_;
}

void TSimPtyPump::SetFaults(const TSimFaults& faults) {
    std::lock_guard guard(lock_);
    randomFaults_ = faults;
    random_.seed(faults.seed);
}

std::int64_t TSimPtyPump::RandomFaultCount() const {
    std::lock_guard guard(lock_);
    return faultCount_;
}

void TSimPtyPump::SetFirmware(std::shared_ptr<ISimFirmware> firmware) {
    std::lock_guard guard(lock_);
    firmware_ = std::move(firmware);
    outgoing_.clear();
    // The lost bytes no longer hold the line: the next logger's answers are not queued behind them.
    txFreeUs_ = 0;
}

void TSimPtyPump::WithFirmware(const std::function<void(ISimFirmware&)>& action) {
    std::lock_guard guard(lock_);
    if (firmware_)
        action(*firmware_);
}

void TSimPtyPump::Locked(const std::function<void()>& action) {
    std::lock_guard guard(lock_);
    action();
}

std::vector<TWireByte> TSimPtyPump::WireLog() const {
    std::lock_guard guard(lock_);
    return wireLog_;
}

std::string TSimPtyPump::WireTraceText(std::size_t lastBytes, std::int64_t* firstUs) const {
    constexpr std::int64_t kLateUs = 5000;
    std::vector<TWireByte> log;
    std::vector<std::pair<std::int64_t, std::int64_t>> stalls;
    {
        std::lock_guard guard(lock_);
        log = wireLog_;
        stalls = stalls_;
    }
    const std::size_t first = log.size() > lastBytes ? log.size() - lastBytes : 0;
    std::string text = "Wire trace (" + std::to_string(log.size() - first) + " of " +
                       std::to_string(log.size()) +
                       " bytes; ms since the line before, late: the simulator's thread came late):";
    constexpr std::int64_t kPauseUs = 20000;  // a pause this long starts a line of its own
    std::int64_t lineStartUs = -1;
    std::int64_t previousUs = -1;
    std::int64_t lateUs = 0;
    bool fromComputer = false;
    const auto endLine = [&] {
        if (lateUs > kLateUs)
            text += " (late " + std::to_string(lateUs / 1000) + " ms)";
        lateUs = 0;
    };
    char hex[4];
    const std::int64_t fromUs = first < log.size() ? log[first].atUs : 0;
    if (firstUs != nullptr)
        *firstUs = fromUs;
    auto stall =
        std::find_if(stalls.begin(), stalls.end(), [fromUs](const auto& s) { return s.first >= fromUs; });
    const auto tellStallsUntil = [&](std::int64_t us) {
        for (; stall != stalls.end() && stall->first <= us; ++stall) {
            endLine();
            text += "\n   (the simulator's thread ran " + std::to_string(stall->second / 1000) +
                    " ms late up to here)";
            previousUs = -1;  // the next byte starts a line of its own
        }
    };
    for (std::size_t i = first; i < log.size(); ++i) {
        const TWireByte& b = log[i];
        tellStallsUntil(b.atUs);
        const bool pause = previousUs < 0 || b.atUs - previousUs > kPauseUs;
        if (pause || b.fromComputer != fromComputer) {
            endLine();
            const std::int64_t gapMs = lineStartUs < 0 ? 0 : (b.atUs - lineStartUs) / 1000;
            text += "\n+" + std::to_string(gapMs) + (b.fromComputer ? " computer:" : " logger:  ");
            lineStartUs = b.atUs;
            fromComputer = b.fromComputer;
        }
        std::snprintf(hex, sizeof hex, " %02x", b.value);
        text += hex;
        previousUs = b.atUs;
        lateUs = std::max(lateUs, b.atUs - b.dueUs);
    }
    endLine();
    tellStallsUntil(std::numeric_limits<std::int64_t>::max());
    return text + '\n';
}

std::vector<std::uint8_t> TSimPtyPump::BytesFromComputer() const {
    std::vector<std::uint8_t> bytes;
    for (const TWireByte& b : WireLog())
        if (b.fromComputer)
            bytes.push_back(b.value);
    return bytes;
}

std::vector<std::uint8_t> TSimPtyPump::BytesToComputer() const {
    std::vector<std::uint8_t> bytes;
    for (const TWireByte& b : WireLog())
        if (!b.fromComputer)
            bytes.push_back(b.value);
    return bytes;
}

void TSimPtyPump::ClearWireLog() {
    std::lock_guard guard(lock_);
    wireLog_.clear();
    stalls_.clear();
}

bool TSimPtyPump::WaitForInputHandled(int timeoutMs) const {
    if (lineClock_)
        return CarryInput();
    // Bytes written on the slave side reach the master a little later (the kernel moves them
    // in a deferred step), so an empty input counts only once it has stayed empty for a while.
    constexpr std::int64_t kQuietMs = 30;
    const std::int64_t deadline = SteadyMs() + timeoutMs;
    std::int64_t quietSince = -1;
    std::size_t logSize = 0;
    for (;;) {
        int unread = 0;
        ::ioctl(masterFd_, FIONREAD, &unread);
        bool idle = false;
        std::size_t size = 0;
        {
            std::lock_guard guard(lock_);
            idle = unread == 0 && incoming_.empty();
            size = wireLog_.size();
        }
        const std::int64_t now = SteadyMs();
        if (!idle || size != logSize || quietSince < 0) {
            quietSince = idle ? now : -1;
            logSize = size;
        } else if (now - quietSince >= kQuietMs) {
            return true;
        }
        if (now >= deadline)
            return false;
        ::usleep(500);
    }
}

// On a line clock the bytes move only while the program waits on it: the clock runs on until the
// last byte the program wrote has reached the firmware, as it would have on a line of its own.
bool TSimPtyPump::CarryInput() const {
    for (;;) {
        std::int64_t untilUs = lineClock_->NowUs();
        {
            std::lock_guard guard(lock_);
            if (!incoming_.empty())
                untilUs = std::max(untilUs, incoming_.back().atUs);
        }
        lineClock_->SleepUntilUs(untilUs);
        pollfd input{masterFd_, POLLIN, 0};
        const bool unread = ::poll(&input, 1, 0) > 0;
        std::lock_guard guard(lock_);
        if (!unread && incoming_.empty())
            return true;
    }
}

bool TSimPtyPump::WaitForOutputWritten(int timeoutMs) const {
    const std::int64_t deadline = SteadyMs() + timeoutMs;
    for (;;) {
        {
            std::lock_guard guard(lock_);
            if (outgoing_.empty())
                return true;
        }
        if (SteadyMs() >= deadline)
            return false;
        ::usleep(500);
    }
}

bool TSimPtyPump::RandomFault(std::uint8_t& value, std::int64_t& at) {
    if (!randomFaults_.Any())
        return false;
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (chance(random_) < randomFaults_.drop) {
        ++faultCount_;
        return true;
    }
    if (chance(random_) < randomFaults_.flip) {
        ++faultCount_;
        value = std::uint8_t(value ^ (1u << std::uniform_int_distribution<int>(0, 7)(random_)));
    }
    if (chance(random_) < randomFaults_.stall) {
        ++faultCount_;
        at += std::int64_t(randomFaults_.stallMs) * 1000;
    }
    return false;
}

void TSimPtyPump::Send(const std::vector<std::uint8_t>& bytes, int lateMs) {
    const std::int64_t byteTime = ByteTimeUs();
    // An answer leaves when the byte that asked for it landed, not when this thread got round to
    // it: a late wake-up must not add to the line's time.
    const std::int64_t from = (answerFromUs_ >= 0 ? answerFromUs_ : NowUs()) + std::int64_t(lateMs) * 1000;
    for (std::uint8_t value : bytes) {
        const std::int64_t number = ++outgoingCount_;
        std::int64_t at = std::max(from, txFreeUs_) + byteTime;
        bool drop = RandomFault(value, at);
        for (auto it = faults_.begin(); it != faults_.end();) {
            if (it->first != number) {
                ++it;
                continue;
            }
            switch (it->second.kind) {
            case TByteFaultKind::Drop: drop = true; break;
            case TByteFaultKind::Corrupt: value = std::uint8_t(value ^ it->second.bits); break;
            case TByteFaultKind::Delay: at += std::int64_t(it->second.delayMs) * 1000; break;
            }
            it = faults_.erase(it);
        }
        if (drop)
            continue;
        txFreeUs_ = at;
        outgoing_.push_back({at, value});
    }
}

bool TSimPtyPump::TakeInput(std::int64_t nowUs) {
    // A thread kept from looking for longer than its heartbeat allows cannot tell when in that span
    // the bytes came. A logger has each byte as it is written, so its idea of the time between bytes
    // (a Jov drops a command whose bytes pause too long) takes them as come when the input was last
    // seen empty: the thread's own lateness must not part bytes the program sent together. On a
    // line clock the bytes are taken at the moment they were written, however long ago the input was
    // last looked at.
    const bool heldUp = !lineClock_ && emptySeenUs_ >= 0 && nowUs - emptySeenUs_ > kHeartbeatUs + kStallUs;
    std::int64_t cameUs = -1;
    std::uint8_t buffer[256];
    for (bool took = false;; took = true) {
        const ssize_t got = ::read(masterFd_, buffer, sizeof buffer);
        if (got <= 0) {
            emptySeenUs_ = nowUs;
            return took;
        }
        // Read after the bytes were, so that no byte counts as taken before it could be read.
        const std::int64_t takenUs = lineClock_ ? nowUs : SteadyUs();
        std::lock_guard guard(lock_);
        if (holdAction_)
            holdAfterBytes_ -= got;
        const std::int64_t byteTime = ByteTimeUs();
        for (ssize_t i = 0; i < got; ++i) {
            if (heldUp && cameUs < 0)
                cameUs = std::max(emptySeenUs_, rxFreeUs_);  // never before the byte ahead of it
            rxFreeUs_ = std::max(nowUs, rxFreeUs_) + byteTime;
            const std::int64_t came = heldUp ? (cameUs += byteTime) : rxFreeUs_;
            incoming_.push_back({rxFreeUs_, buffer[i], came, takenUs});
        }
    }
}

void TSimPtyPump::DeliverDue(std::int64_t nowUs) {
    std::lock_guard guard(lock_);
    std::size_t done = 0;
    if (incoming_.empty() || incoming_.front().atUs > nowUs)
        return;
    const std::uint32_t baud = CurrentBaud();
    while (done < incoming_.size() && incoming_[done].atUs <= nowUs) {
        const std::uint8_t value = incoming_[done].value;
        wireLog_.push_back({true, value, incoming_[done].atUs, incoming_[done].atUs});
        answerFromUs_ = incoming_[done].atUs;
        HandOn(value, baud, incoming_[done]);
        answerFromUs_ = -1;
        ++done;
    }
    incoming_.erase(incoming_.begin(), incoming_.begin() + std::ptrdiff_t(done));
}

void TSimPtyPump::HandOn(std::uint8_t value, std::uint32_t baud, const TScheduled& byte) {
    if (!firmware_)
        return;
    // On the firmware's own clock, which a test may have moved on; the byte's moments are on the line's.
    const std::int64_t firmwareMs = clock_();
    const std::int64_t lineUs = NowUs();
    const auto onFirmwareClock = [&](std::int64_t us) { return firmwareMs - (lineUs - us) / 1000; };
    const TSimByteTime time(onFirmwareClock(byte.cameUs), onFirmwareClock(std::max(byte.atUs, byte.takenUs)),
                            onFirmwareClock(byte.takenUs));
    const std::shared_ptr<ISimFirmware> firmware = firmware_;
    const std::size_t answerFrom = outgoing_.size();
    const std::int64_t txFreeBefore = txFreeUs_;
    const std::int64_t before = firmware->Exchanges();
    const std::size_t commandsBefore = firmware->CommandsTaken().size();
    firmware->OnByte(value, baud, time, *this);
    const std::int64_t taken = firmware->Exchanges() - before;
    const bool lostBefore = exchanges_ + taken == exchangeFaults_.lostAnswer;
    for (std::int64_t i = 0; i < taken; ++i) {
        ++exchanges_;
        ExchangeTaken(answerFrom, txFreeBefore);
    }
    // A command is the last exchange of the byte that completes it.
    if (firmware->CommandsTaken().size() > commandsBefore) {
        TSimCommandTaken& command = *firmware->LastCommandTaken();
        command.exchange = exchanges_ - armedAt_;
        command.answerLost = taken > 0 && lostBefore;
    }
}

// The answer to this exchange is already on its way when the logger is swapped: it still arrives.
void TSimPtyPump::ExchangeTaken(std::size_t answerFrom, std::int64_t txFreeBefore) {
    TSimExchangeFaults& f = exchangeFaults_;
    const std::int64_t n = exchanges_;
    if (n == f.lostAnswer) {
        outgoing_.resize(std::min(answerFrom, outgoing_.size()));
        txFreeUs_ = txFreeBefore;
    } else if (n == f.lateAnswer) {
        const std::int64_t lateUs = std::int64_t(f.lateMs) * 1000;
        for (std::size_t i = answerFrom; i < outgoing_.size(); ++i)
            outgoing_[i].atUs += lateUs;
        txFreeUs_ += lateUs;
    }
    if (n == f.swapAfter) {
        swappedOut_ = firmware_;
        firmware_ = f.swapTo;
    }
    if (f.backAfter > 0 && n == f.swapAfter + f.backAfter && swappedOut_) {
        firmware_ = swappedOut_;
        swappedOut_.reset();
    }
}

// Every byte due by now goes over in one write, as a line's bytes wait together for a reader that
// comes to them; each keeps in the wire log the moment it was due.
bool TSimPtyPump::WriteDue(std::int64_t nowUs) {
    std::lock_guard guard(lock_);
    std::vector<std::uint8_t> due;
    for (const TScheduled& byte : outgoing_) {
        if (byte.atUs > nowUs)
            break;
        due.push_back(byte.value);
    }
    outputBlocked_ = false;
    if (due.empty())
        return false;
    const ssize_t written = ::write(masterFd_, due.data(), due.size());
    const std::size_t done = written > 0 ? std::size_t(written) : 0;
    // The program's input is full: the rest waits until it takes bytes.
    outputBlocked_ = done < due.size();
    const std::int64_t at = NowUs();
    for (std::size_t i = 0; i < done; ++i)
        wireLog_.push_back({false, outgoing_[i].value, at, outgoing_[i].atUs});
    outgoing_.erase(outgoing_.begin(), outgoing_.begin() + std::ptrdiff_t(done));
    return done > 0;
}

std::int64_t TSimPtyPump::NextEventUs() const {
    std::lock_guard guard(lock_);
    std::int64_t next = -1;
    auto consider = [&next](std::int64_t at) { next = next < 0 ? at : std::min(next, at); };
    if (!incoming_.empty())
        consider(incoming_.front().atUs);
    if (!outgoing_.empty() && !outputBlocked_)
        consider(outgoing_.front().atUs);
    return next;
}

void TSimPtyPump::Run() {
    // Paced bytes are due to the microsecond; the default timer slack would make each late.
    ::prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
    // A logger answers at once however busy the computer is. On a loaded machine an ordinary thread
    // wakes hundreds of milliseconds late, past the program's short waits, and even at a raised nice
    // level up to about a hundred; a real-time thread runs ahead of all ordinary work, late then only
    // by the kernel's own handing on of the pseudo-terminal's bytes. It sleeps but for the moments it
    // carries bytes, so it takes nothing from the program. Only root (CAP_SYS_NICE) may ask for
    // either; elsewhere it keeps the usual share.
    const sched_param realTime{.sched_priority = 1};
    runsAhead_ = ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &realTime) == 0 ||
                 ::setpriority(PRIO_PROCESS, id_t(::gettid()), kAheadNice) == 0;
    while (running_) {
        const std::int64_t roundUs = SteadyUs();
        bool blocked = false;
        {
            std::lock_guard guard(lock_);
            blocked = outputBlocked_;
        }
        const std::int64_t next = NextEventUs();
        pollfd fds[2] = {{masterFd_, short(POLLIN | (blocked ? POLLOUT : 0)), 0}, {wakePipe_[0], POLLIN, 0}};
        // Sleeps until a byte arrives, the program's input has room again, the next paced byte
        // falls due (to the microsecond: 19200 baud needs ~520 us steps) or Stop wakes it.
        // It wakes at least every kHeartbeatUs, so that a time it was kept from running shows.
        const std::int64_t waitUs =
            std::clamp<std::int64_t>(next >= 0 ? next - SteadyUs() : kHeartbeatUs, 0, kHeartbeatUs);
        const timespec wait{time_t(waitUs / 1'000'000), long(waitUs % 1'000'000) * 1000};
        ::ppoll(fds, 2, &wait, nullptr);
        if (!running_)
            break;
        const bool took = TakeInput(SteadyUs());
        DeliverDue(SteadyUs());
        WriteDue(SteadyUs());
        if (took)
            HoldIfArmed();
        // Woken by a byte or not, the round was to end soon after its wait at the latest: a round
        // far longer waited for the processor or for the lock.
        const std::int64_t doneUs = SteadyUs();
        if (const std::int64_t lateUs = doneUs - roundUs - waitUs; lateUs > kStallUs) {
            std::lock_guard guard(lock_);
            stalls_.emplace_back(doneUs, lateUs);
        }
    }
}

void TSimPtyPump::HoldUpAfterInput(std::int64_t bytes, std::function<void()> whileHeld, std::int64_t heldMs) {
    std::lock_guard guard(lock_);
    holdAction_ = std::move(whileHeld);
    holdAfterBytes_ = bytes;
    holdMs_ = heldMs;
}

void TSimPtyPump::HoldIfArmed() {
    std::function<void()> action;
    std::int64_t heldMs = 0;
    {
        std::lock_guard guard(lock_);
        if (holdAfterBytes_ > 0)
            return;
        action = std::exchange(holdAction_, {});
        heldMs = holdMs_;
    }
    if (!action)
        return;
    const std::int64_t untilUs = SteadyUs() + heldMs * 1000;
    action();
    // The bytes written reach this side a little later (see WaitForInputHandled): the next round
    // must find them, not an input it would take as quiet.
    constexpr int kCrossingMs = 10'000;
    pollfd input{masterFd_, POLLIN, 0};
    ::poll(&input, 1, kCrossingMs);
    if (const std::int64_t leftUs = untilUs - SteadyUs(); leftUs > 0)
        ::usleep(useconds_t(leftUs));
}

std::int64_t TSimPtyPump::Step(std::int64_t nowUs) {
    pollfd input{masterFd_, POLLIN, 0};
    if (::poll(&input, 1, 0) > 0)  // poll, not read, carries what the device side wrote over at once
        TakeInput(nowUs);
    DeliverDue(nowUs);
    // The program may count what came by FIONREAD, which does not see what the pseudo-terminal still
    // holds between its two sides; no wall time passes for it to cross, so a look at the device
    // side carries over what was written now (nothing else is on its way).
    if (WriteDue(nowUs)) {
        pollfd device{slaveFd_, POLLIN, 0};
        ::poll(&device, 1, 0);
    }
    return NextEventUs();
}

}  // namespace kvw::sim
