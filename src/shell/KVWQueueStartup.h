#pragma once

// The three job queues across program runs: read and repaired at start-up, saved at exit. A queue
// file that is cut short or damaged gives up only the jobs that cannot be read: the others are
// loaded, the user is told, and the damaged file is kept beside the queue for a closer look.

#include "distribution/QueuedJobs.h"

#include <QString>
#include <QStringList>

namespace kvw {

struct TQueueFileReading {
    bool Unreadable = false;  // present but not a file this program can read
    bool Damaged = false;     // not a whole queue file: read line by line
    int Loaded = 0;
    int Lost = 0;             // records that could not be read
    QString KeptAs;           // the copy of a damaged file
    QString ErrorText;
};

// Reads one queue file into the queue; a missing file is an empty queue.
TQueueFileReading ReadQueueFileSalvaging(TSMTPEmailJobQueue& queue, const QString& fileName);
TQueueFileReading ReadQueueFileSalvaging(TWebSaveJobQueue& queue, const QString& fileName);
TQueueFileReading ReadQueueFileSalvaging(TWebTransactionJobQueue& queue, const QString& fileName);

// The start-up's queue steps: orphan files, reading, repairing interrupted e-mails, purging old
// jobs, each logged; a damaged or unreadable file is told to the user once.
void ReadJobQueuesAtStartup();
// The exit's saves: e-mail, web transaction, then web-save queue. The names of those not saved.
QStringList SaveJobQueuesAtExit();

}  // namespace kvw
