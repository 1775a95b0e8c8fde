#pragma once

// A python test peer under tests/distribution, started on 127.0.0.1 with a free port. It prints
// "PORT <n>" once listening and stops when its standard input closes.

#include "support/Deadline.h"
#include "support/TestPaths.h"

#include <QProcess>
#include <QStringList>

namespace kvw::test {

class LocalServer {
public:
    LocalServer(const QString& script, const QStringList& arguments)
    {
        FProcess.setStandardErrorFile(QProcess::nullDevice());
        FProcess.start(QStringLiteral(KVW_PYTHON),
                       QStringList{QStringLiteral(KVW_SOURCE_DIR "/tests/distribution/") + script} + arguments);
        FProcess.waitForStarted();
        HoldsWithin([this] { return FProcess.canReadLine() || FProcess.state() != QProcess::Running; },
                    std::chrono::milliseconds(kStartMs), [this] { FProcess.waitForReadyRead(100); });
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
    static constexpr int kStartMs = 30000;
    static constexpr int kStopMs = 5000;
    QProcess FProcess;
    int FPort = 0;
};

}  // namespace kvw::test
