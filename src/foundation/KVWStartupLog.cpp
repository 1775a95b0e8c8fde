#include "foundation/KVWStartupLog.h"

#include "foundation/DateTimeValue.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FileUtilities.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvw {

namespace {

constexpr int kMaxSameSecondLogs = 99;

struct TStartupLogState {
    QString FileName;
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

// A second start in the same second must not truncate the first run's log: the file is created
// exclusively, and a clash gets "_N", which still matches "KVW Startup Log*.log".
bool CreateExclusive(const QString& stem, QString& fileName, QString& error)
{
    for (int n = 1; n <= kMaxSameSecondLogs; ++n) {
        fileName = n == 1 ? stem + QStringLiteral(".log") : stem + QStringLiteral("_%1.log").arg(n);
        QFile file(fileName);
        // Others may not read what the run did: the log is the owner's alone.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return true;
        error = file.errorString();
        if (!file.exists()) return false;
    }
    return false;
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
    if (!QFileInfo::exists(State().FileName)) CreateStartupLog();
    QFile file(State().FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        Fail(QStringLiteral("OpenStartupLog"), file.errorString());
        return;
    }
    const QByteArray line =
        (SafeDateTimeToString(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz  "), QDateTimeToDateTime(LocalNow())) + text).toUtf8() + "\r\n";
    if (file.write(line) != line.size()) Fail(QStringLiteral("LogStartup"), file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError) Fail(QStringLiteral("CloseStartupLog"), file.errorString());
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
}

void SetStartupLogFailureHandler(std::function<void(const QString&, const QString&)> handler)
{
    State().OnFailure = std::move(handler);
}

}  // namespace kvw
