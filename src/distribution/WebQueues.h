#pragma once

// Uploads to the web store and tracking transactions: queueing, the once-a-second dispatchers
// that start at most one thread of each kind, and their completion handlers. GUI thread only.

#include "distribution/QueuedJobs.h"
#include "distribution/WebStoreRequests.h"

#include <QString>

#include <memory>

namespace kvw {

// A version-4 style identifier: lower-case hex in groups 8-4-4-4-12, the third group starting
// with "4" and the fourth with "A".
QString NewRandomUUIDText();

// The private copy of a file to upload: the remote name's last part, ".", eight random letters,
// in the web-save files folder. The remote name's part is kept to one safe path component.
QString WebSaveCopyFileName(const QString& remoteName);

bool QueueWebSaveJob(const QString& name, const QString& localFile, const QString& remoteName);
bool QueueWebTransactionJob(const QString& name, const QString& data);
// Appends the date, zone, tags and program pairs and queues the transaction, when tracking is on.
void LogTrackingTransaction(const QString& tags, const QString& data);

// The request the next thread gets, from the settings.
TWebRequest CurrentWebRequest(TWebRequestKind kind, int timeoutSeconds);

void DispatchWebSaveQueue();
void WebSaveJobCompleted(const TWebOutcome& outcome);
void SendNextWebTransaction();
void WebTransactionJobCompleted(const TWebOutcome& outcome);

std::shared_ptr<TQueuedWebSaveJob> CurrentWebSaveJob();
std::shared_ptr<TQueuedWebTransactionJob> CurrentWebTransactionJob();
// For the shutdown's wait: an upload or transaction thread whose result is not recorded yet.
bool WebSaveThreadRunning();
bool WebTransactionThreadRunning();
// Shutdown: asks the running threads to stop; their completions are dropped afterwards.
void StopWebQueueThreads();

}  // namespace kvw
