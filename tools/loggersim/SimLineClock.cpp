#include "SimLineClock.h"

#include "SimPtyPump.h"
#include "platform/ComPort.h"

#include <QDateTime>

#include <algorithm>

#include <poll.h>

namespace kvw::sim {

namespace {

// poll() moves the bytes a pseudo-terminal still holds between its two sides into the reading side
// before it looks, which FIONREAD does not: it tells for sure whether a byte has come. A line whose
// other side has gone brings none: the time runs on to the program's deadline, as it would on a
// real line, rather than stand still at a hang-up the program keeps looking at.
bool Readable(int fd) {
    pollfd pfd{fd, POLLIN, 0};
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN) != 0 && (pfd.revents & (POLLHUP | POLLERR)) == 0;
}

}  // namespace

TSimLineClock::TSimLineClock()
    : startUs_(SteadyMs() * 1000), startWallMs_(QDateTime::currentMSecsSinceEpoch()), nowUs_(startUs_) {}

std::int64_t TSimLineClock::NowUs() const {
    std::lock_guard lock(mutex_);
    return nowUs_;
}

std::int64_t TSimLineClock::WallMs() const { return startWallMs_ + (NowUs() - startUs_) / 1000; }

void TSimLineClock::SleepUntilUs(std::int64_t untilUs) { RunLineUntil(untilUs, -1); }

bool TSimLineClock::WaitReadableUntilUs(ComPort& port, std::int64_t untilUs, bool /*precise*/) {
    if (port.Descriptor() < 0)
        return false;
    // Bytes the port has already taken are there to be read now: the line is only carried to now,
    // as it would be on a descriptor that held them.
    const bool taken = port.BytesTaken() > 0;
    const bool timedOut = RunLineUntil(taken ? NowUs() : untilUs, port.Descriptor());
    return taken || !timedOut;
}

bool TSimLineClock::RunLineUntil(std::int64_t untilUs, int fd) {
    for (;;) {
        std::vector<TSimPtyPump*> pumps;
        std::int64_t now = 0;
        {
            std::lock_guard lock(mutex_);
            pumps = pumps_;
            now = nowUs_;
        }
        // Whatever is due by now reaches the firmware, and its answers the program, before the time
        // moves on.
        std::int64_t next = untilUs;
        for (TSimPtyPump* pump : pumps)
            if (const std::int64_t due = pump->Step(now); due >= 0)
                next = std::min(next, due);
        if (fd >= 0 && Readable(fd))
            return false;
        if (now >= untilUs)
            return true;
        std::lock_guard lock(mutex_);
        nowUs_ = std::max(nowUs_, next);
    }
}

void TSimLineClock::Join(TSimPtyPump& pump) {
    std::lock_guard lock(mutex_);
    pumps_.push_back(&pump);
}

void TSimLineClock::Leave(TSimPtyPump& pump) {
    std::lock_guard lock(mutex_);
    std::erase(pumps_, &pump);
}

}  // namespace kvw::sim
