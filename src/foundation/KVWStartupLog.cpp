#include "foundation/KVWStartupLog.h"

#include "foundation/DateTimeValue.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FileDescriptor.h"
#include "foundation/FileUtilities.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/ProgramFolders.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace kvw {

namespace {

constexpr int kMaxSameSecondLogs = 99;

struct TStartupLogState {
    QString FileName;
    // Kept open between lines, as a start writes a hundred of them; its identity tells whether the
    // name still leads to it.
    TDescriptor File;
    dev_t Device = 0;
    ino_t Inode = 0;
    IStartupLogDisplay* Display = nullptr;
    std::function<QString()> Folder;
    std::function<QDateTime()> Clock;
    std::function<void(const QString&, const QString&)> OnFailure;
};

TStartupLogState& State()
{
    static TStartupLogState state;
    return state;
}

QDateTime LocalNow()
{
    return State().Clock ? State().Clock() : QDateTime::currentDateTime();
}

QString StartupLogsFolder()
{
    return IncludeTrailingSlash(State().Folder ? State().Folder() : GetStartupLogsFolder());
}

void Fail(const QString& context, const QString& message)
{
    if (State().OnFailure)
        State().OnFailure(context, message);
    else
        RecordException(context, message);
}

// Takes `descriptor` as the open log file; false with `error` set when it did not open.
bool Keep(int descriptor, QString& error)
{
    TDescriptor file(descriptor);
    struct stat opened {};
    if (!file.Valid() || ::fstat(file.Get(), &opened) != 0) {
        error = ErrnoText(errno);
        return false;
    }
    State().File = std::move(file);
    State().Device = opened.st_dev;
    State().Inode = opened.st_ino;
    return true;
}

// A second start in the same second must not truncate the first run's log: the file is created
// exclusively, and a clash gets "_N", which still matches "KVW Startup Log*.log".
bool CreateExclusive(const QString& stem, QString& fileName, QString& error)
{
    for (int n = 1; n <= kMaxSameSecondLogs; ++n) {
        fileName = n == 1 ? stem + QStringLiteral(".log") : stem + QStringLiteral("_%1.log").arg(n);
        // Others may not read what the run did: the log is the owner's alone.
        const int descriptor = ::open(QFile::encodeName(fileName).constData(),
                                      O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor >= 0 || errno != EEXIST)
            return Keep(descriptor, error);
        error = ErrnoText(errno);
    }
    return false;
}

// Whether the log's name still leads to the file kept open; false when the file is gone.
bool NameLeadsToOpenFile(bool& present)
{
    struct stat named {};
    present = ::stat(QFile::encodeName(State().FileName).constData(), &named) == 0;
    return present && State().File.Valid() && named.st_dev == State().Device && named.st_ino == State().Inode;
}

void Write(const QString& prefix, const QString& text)
{
    LogStartup(prefix + text);
}

}  // namespace

void CreateStartupLog()
{
    const QString folder = StartupLogsFolder();
    const QString stem = folder + QStringLiteral("KVW Startup Log ") +
                         SafeDateTimeToString(QStringLiteral("yyyy-mm-dd hh-nn-ss"), QDateTimeToDateTime(LocalNow()));
    QString fileName = stem + QStringLiteral(".log");
    QString error;
    if (!ForcePrivateDirectories(folder) || !CreateExclusive(stem, fileName, error)) {
        Fail(QStringLiteral("CreateStartupLog (%1)").arg(fileName), error.isEmpty() ? folder : error);
        return;
    }
    State().FileName = fileName;
    LogStartupMessage(QStringLiteral("Startup log file %1 created").arg(fileName));
}

QString GetStartupLogFileName()
{
    return State().FileName;
}

void LogStartup(const QString& text)
{
    if (State().FileName.isEmpty()) {
        Fail(QStringLiteral("LogStartup"), QStringLiteral("no start-up log file: ") + text);
        return;
    }
    bool present = false;
    if (!NameLeadsToOpenFile(present)) {
        if (!present)
            CreateStartupLog();  // deleted while running: a new file is started for the line
        // Whatever the name leads to now takes the line, made afresh if need be.
        QString error;
        if (!NameLeadsToOpenFile(present) &&
            !Keep(::open(QFile::encodeName(State().FileName).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600),
                  error)) {
            Fail(QStringLiteral("OpenStartupLog"), error);
            return;
        }
    }
    const QByteArray line =
        (SafeDateTimeToString(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz  "), QDateTimeToDateTime(LocalNow())) + text).toUtf8() + "\r\n";
    QString error;
    if (!WriteAll(State().File.Get(), line, &error)) Fail(QStringLiteral("LogStartup"), error);
    if (State().Display) State().Display->AddTimedLine(text);
}

void LogStartupMessage(const QString& text) { Write(QStringLiteral("      "), text); }
void LogStartupInfo(const QString& text) { Write(QStringLiteral("INFO  "), text); }
void LogStartupAlert(const QString& text) { Write(QStringLiteral("ALERT "), text); }
void LogStartupWarning(const QString& text) { Write(QStringLiteral("WARNING "), text); }
void LogStartupError(const QString& text) { Write(QStringLiteral("ERROR "), text); }

void SetStartupLogFolderSource(std::function<QString()> folder)
{
    State().Folder = std::move(folder);
}

void SetStartupLogClock(std::function<QDateTime()> clock)
{
    State().Clock = std::move(clock);
}

void SetStartupLogDisplay(IStartupLogDisplay* display)
{
    State().Display = display;
}

IStartupLogDisplay* StartupLogDisplay()
{
    return State().Display;
}

void ResetStartupLog()
{
    State().FileName.clear();
    State().File.Reset();
}

void SetStartupLogFailureHandler(std::function<void(const QString&, const QString&)> handler)
{
    State().OnFailure = std::move(handler);
}

}  // namespace kvw
