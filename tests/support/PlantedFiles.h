#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace kvw::test {

// What another local user plays for these tests; CI runs as root, so chown can hand files over.
constexpr uid_t kOtherUser = 65534;

inline bool MakeFifo(const QString& name)
{
    return ::mkfifo(QFile::encodeName(name).constData(), 0666) == 0;
}

// Hands `name` (a link itself, not what it names) to the other user.
inline bool GiveToOtherUser(const QString& name)
{
    return ::lchown(QFile::encodeName(name).constData(), kOtherUser, kOtherUser) == 0;
}

// Runs `action` and tells whether it came back on its own. An action stuck opening `fifo` is let go
// by opening the FIFO's both ends here, so a test of a hang fails instead of hanging itself.
inline bool FinishesWithoutWaitingOnFifo(const QString& fifo, const std::function<void()>& action)
{
    auto running = std::async(std::launch::async, action);
    if (running.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
        running.get();
        return true;
    }
    // The kernel counts partners, so the open stuck in the action returns even though the release
    // is closed at once: a reader then sees the end, a writer a broken pipe (not a signal).
    std::signal(SIGPIPE, SIG_IGN);
    const int release = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (release >= 0)
        ::close(release);
    running.get();
    return false;
}

// A zlib stream (first bytes 78h 5Eh, as the event log writes them) of `line` repeated until its
// text passes `bytes`: a small file that inflates past any bound it is given.
inline QByteArray InflatingPast(qint64 bytes, const QByteArray& line)
{
    const QByteArray text = line.repeated(qsizetype(bytes / line.size() + 1));
    uLongf size = compressBound(uLong(text.size()));
    QByteArray out(qsizetype(size), '\0');
    const int status = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                                 reinterpret_cast<const Bytef*>(text.constData()), uLong(text.size()), 3);
    out.resize(status == Z_OK ? qsizetype(size) : 0);
    return out;
}

}  // namespace kvw::test
