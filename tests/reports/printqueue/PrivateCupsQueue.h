#pragma once

// A CUPS scheduler of the test's own (configuration, spool, logs and socket in a temporary folder)
// with one cups-pdf queue that writes its PDF files into that folder. The process's printing library
// is pointed at it, so the program lists that queue as its printers. Stopped when destroyed. It
// touches no file of the machine's or of another run: cups-pdf's queue settings, read only from the
// machine's print configuration folder, reach it through a mount the scheduler alone sees.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <chrono>

namespace kvw::test {

class TPrivateCupsQueue
{
public:
    explicit TPrivateCupsQueue(const QString& printer);
    ~TPrivateCupsQueue();
    TPrivateCupsQueue(const TPrivateCupsQueue&) = delete;
    TPrivateCupsQueue& operator=(const TPrivateCupsQueue&) = delete;

    // Empty when the queue takes jobs; otherwise why it cannot here.
    const QString& Unavailable() const { return unavailable_; }
    const QString& Printer() const { return printer_; }
    // The one file made in the machine's print configuration folder; empty where a private mount
    // kept the queue's settings out of it.
    const QString& MachineFile() const { return instanceConf_; }
    // The cups-pdf device the queue prints to, cups-pdf:/<this run's own name>.
    QString Device() const { return QStringLiteral("cups-pdf:/") + instance_; }

    // Waits until the queue holds no unfinished job and cups-pdf has written its file, then moves
    // that file to `target`. False, with the scheduler's last log lines in `why`, at the deadline.
    bool TakePrintedFile(const QString& target, std::chrono::seconds deadline, QString& why);

private:
    bool Start();
    bool Fail(const QString& reason);
    QString Lp(const QString& program, const QStringList& arguments, int* exitCode = nullptr) const;
    QString Path(const QString& relative) const { return folder_.filePath(relative); }

    QString printer_;
    QString instance_;     // cups-pdf's name for the queue's own configuration
    QString instanceConf_; // made in the machine's folder where no private mount can be made
    QTemporaryDir folder_;
    QProcess scheduler_;
    QString unavailable_;
};

} // namespace kvw::test
