#pragma once

// A python test peer under tests/distribution, started on 127.0.0.1 with a free port. It prints
// "PORT <n>" once listening and stops when its standard input closes. A loaded machine may take
// long to start the interpreter and its modules: the wait for the port goes on while the server
// spends processor time, and gives up once it stood still for the quiet limit or ended.

#include "support/Deadline.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cstdint>

namespace kvw::test {

class LocalServer {
public:
    LocalServer(const QString& script, const QStringList& arguments)
    {
        FProcess.setStandardErrorFile(QProcess::nullDevice());
        FProcess.start(QStringLiteral(KVW_PYTHON),
                       QStringList{QStringLiteral(KVW_SOURCE_DIR "/tests/distribution/") + script} + arguments);
        FProcess.waitForStarted();
        HoldsWhileProgressing([this] { return FProcess.canReadLine() || FProcess.state() != QProcess::Running; },
                              [this] { return ProcessorTime(FProcess.processId()); }, kQuietLimit,
                              [this] { FProcess.waitForReadyRead(100); });
        const QString line = QString::fromUtf8(FProcess.readLine()).trimmed();
        if (line.startsWith(QLatin1String("PORT ")))
            FPort = line.mid(5).toInt();
    }
    ~LocalServer() { Stop(); }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    void Stop()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.closeWriteChannel();
        if (!FProcess.waitForFinished(kStopMs)) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }

    int Port() const { return FPort; }

private:
    // The clock ticks process `pid` has run for, in user and kernel mode; 0 once it is gone.
    static std::int64_t ProcessorTime(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
            return 0;
        // The name in parentheses may hold spaces; the fields after it are counted from its end.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        constexpr int kUserTime = 11;  // utime and stime: fields 14 and 15, the state (field 3) counted 0
        constexpr int kSystemTime = 12;
        return fields.size() > kSystemTime ? fields[kUserTime].toLongLong() + fields[kSystemTime].toLongLong() : 0;
    }

    static constexpr int kStopMs = 5000;
    QProcess FProcess;
    int FPort = 0;
};

}  // namespace kvw::test
