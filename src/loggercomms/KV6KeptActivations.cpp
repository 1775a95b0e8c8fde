#include "loggercomms/KV6KeptActivations.h"

#include "foundation/AtomicFileSave.h"
#include "foundation/FileDescriptor.h"
#include "foundation/SafeFileOpening.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvw {
namespace {

constexpr char kFirstLine[] = "Kelvanorix logger activations 1";
// Far more than the most loggers kept (about 60 bytes each): anything larger is not our file.
constexpr qint64 kLargestFile = 256 * 1024;
// Moments before 1990 or after 2200 are no activation of a logger this program reads.
constexpr TDateTime kEarliest = 32874.0;
constexpr TDateTime kLatest = 109575.0;
// Another run holds the lock for one read and one write of a small file; one that holds it longer
// is stuck, and a logger read does not wait for it.
constexpr auto kLockPatience = std::chrono::seconds(5);
constexpr auto kLockRetry = std::chrono::milliseconds(10);

TKeptActivationsNotices& Notices()
{
    static TKeptActivationsNotices notices;
    return notices;
}

void Tell(const std::function<void(const QString&)>& to, const QString& text)
{
    if (to)
        to(text);
}

std::optional<TDateTime> Moment(const QByteArray& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);  // "." always, whatever the locale
    if (!ok || !std::isfinite(value) || value < kEarliest || value > kLatest)
        return std::nullopt;
    return value;
}

QByteArray MomentText(TDateTime moment)
{
    return QByteArray::number(moment, 'g', 17);
}

// The text's loggers, or none when one line is not ours: the whole file is then suspect.
std::optional<TKeptActivations> Parse(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.front().trimmed() != kFirstLine)
        return std::nullopt;
    TKeptActivations kept;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(' ');
        bool ok = false;
        const std::uint32_t serial = fields.size() == 3 ? fields[0].toUInt(&ok) : 0;
        const std::optional<TDateTime> found = ok ? Moment(fields[1]) : std::nullopt;
        const std::optional<TDateTime> activation = ok ? Moment(fields[2]) : std::nullopt;
        if (!found || !activation)
            return std::nullopt;
        kept[serial] = TKeptActivation{*found, *activation};
    }
    return kept;
}

// Drops the loggers found longest ago until no more than the most kept remain.
void Trim(TKeptActivations& kept)
{
    if (kept.size() <= kMostKeptActivations)
        return;
    std::vector<std::pair<TDateTime, std::uint32_t>> byFound;
    for (const auto& [serial, entry] : kept)
        byFound.emplace_back(entry.found, serial);
    std::sort(byFound.begin(), byFound.end());
    for (std::size_t i = 0; i + kMostKeptActivations < byFound.size(); ++i)
        kept.erase(byFound[i].second);
}

QByteArray FileText(const TKeptActivations& kept)
{
    std::vector<std::uint32_t> serials;
    for (const auto& entry : kept)
        serials.push_back(entry.first);
    std::sort(serials.begin(), serials.end());
    QByteArray text = QByteArray(kFirstLine) + '\n';
    for (const std::uint32_t serial : serials) {
        const TKeptActivation& entry = kept.at(serial);
        text += QByteArray::number(serial) + ' ' + MomentText(entry.found) + ' ' + MomentText(entry.activation) + '\n';
    }
    return text;
}

// The whole of the open file, or nothing once it grows past the largest kept.
std::optional<QByteArray> ReadAll(int fd)
{
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(buffer, qsizetype(got));
        if (bytes.size() > kLargestFile)
            return std::nullopt;
    }
}

// Held while the file is read and replaced: a lock file beside it, which stays (removing it would
// let a third run lock a new one while the second still holds the old).
class TActivationsLock {
public:
    explicit TActivationsLock(const QString& fileName)
    {
        const QString name = fileName + QStringLiteral(".lock");
        fd_.Reset(::open(QFile::encodeName(name).constData(),
                         O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
        struct stat status {};
        if (!fd_.Valid() || ::fstat(fd_.Get(), &status) != 0) {
            failure_ = FileFailureText(QStringLiteral("Cannot open the lock"), name, errno);
            fd_.Reset();
            return;
        }
        if (!S_ISREG(status.st_mode)) {
            failure_ = QStringLiteral("Not a regular file: %1").arg(name);
            fd_.Reset();
            return;
        }
        const auto giveUp = std::chrono::steady_clock::now() + kLockPatience;
        while (::flock(fd_.Get(), LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > giveUp) {
                failure_ = errno == EWOULDBLOCK ? QStringLiteral("%1 is held by another run of the program").arg(name)
                                                : FileFailureText(QStringLiteral("Cannot lock"), name, errno);
                fd_.Reset();
                return;
            }
            std::this_thread::sleep_for(kLockRetry);
        }
    }

    bool Held() const { return fd_.Valid(); }
    const QString& Failure() const { return failure_; }

private:
    TDescriptor fd_;
    QString failure_;
};

// Renames a damaged file to "<name>.damaged" (replacing an older one) and tells it; false when it
// could not be put aside, and then it must not be written over either.
bool PutAside(const QString& fileName, const QString& problem)
{
    const QString aside = fileName + QStringLiteral(".damaged");
    if (std::rename(QFile::encodeName(fileName).constData(), QFile::encodeName(aside).constData()) == 0) {
        Tell(Notices().damaged, QStringLiteral("The logger activations file %1 is damaged (%2): it is kept as %3, "
                                               "and the loggers it held are dated afresh.")
                                    .arg(fileName, problem, aside));
        return true;
    }
    Tell(Notices().damaged,
         QStringLiteral("The logger activations file %1 is damaged (%2) and could not be put aside (%3): it is "
                        "neither read nor written.")
             .arg(fileName, problem, ErrnoText(errno)));
    return false;
}

// Under the lock: the file's loggers, a damaged file put aside first. False when a damaged file
// stays at the name.
bool LoadLocked(const QString& fileName, TKeptActivations& kept)
{
    TKeptActivationsReading reading = ReadKeptActivationsFile(fileName);
    if (reading.state == TKeptActivationsState::Damaged)
        return PutAside(fileName, reading.problem);
    kept = std::move(reading.kept);
    return true;
}

}  // namespace

TKeptActivationsReading ReadKeptActivationsFile(const QString& fileName)
{
    TKeptActivationsReading reading;
    const TDescriptor fd(::open(QFile::encodeName(fileName).constData(),
                                O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!fd.Valid() || ::fstat(fd.Get(), &status) != 0) {
        if (errno == ENOENT)
            return reading;
        reading.state = TKeptActivationsState::Refused;
        reading.problem = errno == ELOOP ? QStringLiteral("a link, which is not followed")
                                         : FileFailureText(QStringLiteral("Cannot open"), fileName, errno);
        return reading;
    }
    if (!S_ISREG(status.st_mode)) {
        reading.state = TKeptActivationsState::Refused;
        reading.problem = QStringLiteral("not a regular file");
        return reading;
    }
    reading.state = TKeptActivationsState::Damaged;
    if (status.st_size > kLargestFile) {
        reading.problem = QStringLiteral("%1 bytes, more than any it keeps").arg(status.st_size);
        return reading;
    }
    const std::optional<QByteArray> bytes = ReadAll(fd.Get());
    const std::optional<TKeptActivations> kept = bytes ? Parse(*bytes) : std::nullopt;
    if (!kept) {
        reading.problem = bytes ? QStringLiteral("not a list of logger activations")
                                : QStringLiteral("unreadable or larger than any it keeps");
        return reading;
    }
    reading.state = TKeptActivationsState::Read;
    reading.kept = *kept;
    return reading;
}

TKeptActivations ReadKeptActivations(const QString& fileName)
{
    return ReadKeptActivationsFile(fileName).kept;
}

void SetKeptActivationsNotices(TKeptActivationsNotices notices)
{
    Notices() = std::move(notices);
}

TKeptActivations LoadKeptActivations(const QString& fileName)
{
    TKeptActivations kept;
    if (!QFileInfo::exists(QFileInfo(fileName).path()))
        return kept;
    const TActivationsLock lock(fileName);
    // Unlocked, a damaged file is only read past, never put aside under another run's write.
    if (!lock.Held())
        return ReadKeptActivations(fileName);
    LoadLocked(fileName, kept);
    return kept;
}

bool UpdateKeptActivations(const QString& fileName, const std::function<void(TKeptActivations&)>& change,
                           QString* failure)
{
    QString why;
    const auto failed = [&](const QString& text) {
        why = text.contains(fileName) ? text : QStringLiteral("Cannot save %1: %2").arg(fileName, text);
        Tell(Notices().saveFailed,
             QStringLiteral("Logger activations not kept;File,%1;Error,%2;").arg(fileName, why));
        if (failure != nullptr)
            *failure = why;
        return false;
    };
    QString folderFailure;
    if (!MakeFolderPath(QFileInfo(fileName).path(), &folderFailure))
        return failed(folderFailure);
    const TActivationsLock lock(fileName);
    if (!lock.Held())
        return failed(lock.Failure());
    TKeptActivations all;
    if (!LoadLocked(fileName, all))
        return failed(QStringLiteral("a damaged file is in the way"));
    change(all);
    Trim(all);
    // Never through a link or into a pipe at the name: a new file takes the name.
    QString error;
    if (!ReplaceFileAtName(fileName, FileText(all), TFileAccess::Private, &error))
        return failed(error);
    return true;
}

bool WriteKeptActivation(const QString& fileName, std::uint32_t serialNumber, const TKeptActivation& kept,
                         QString* failure)
{
    return UpdateKeptActivations(
        fileName, [&](TKeptActivations& all) { all[serialNumber] = kept; }, failure);
}

}  // namespace kvw
