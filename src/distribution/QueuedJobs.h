#pragma once

// Persistent job queues of the background senders: e-mails, web-store uploads and tracking
// transactions. Queues and jobs live on the GUI thread only. Jobs are held by shared pointers so
// that the job a worker thread is performing outlives its removal from the queue until the
// completion handler has run.

#include "foundation/DateTimeType.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kvw {

class TXMLConfiguration;

enum class TQueuedJobState : uint8_t {
    Unknown = 0,
    Waiting = 1,
    WaitingForRetry = 2,
    Paused = 3,
    Executing = 4,
    Finished = 5,
    Aborted = 6,
    Deleting = 7,
    Deleted = 8,
};

enum class TQueuedEmailJobResult : uint8_t {
    Unknown = 0,
    AttachmentNotFound = 1,
    Aborted = 2,
    Error = 3,
    OK = 4,
};

// Results of a tracking-transaction job.
inline constexpr uint8_t kTransactionResultError = 2;
inline constexpr uint8_t kTransactionResultOK = 3;

inline constexpr double kDefaultJobRetryInterval = 5.0 / kMinutesPerDay;

QString QueuedJobStateName(uint8_t state);        // one of nine texts; "Unknown" outside 0..8
QString QueuedEmailJobResultName(uint8_t result);  // one of five texts; "Unknown" outside 0..4

// The clock of the queues (local wall time); tests install their own.
using TQueueClock = std::function<TDateTime()>;
TDateTime QueueNow();
void SetQueueClock(TQueueClock clock);  // an empty clock restores the system clock

struct TQueuedJob {
    QString Name;
    TDateTime QueuedTime = 0.0;
    TDateTime SentTime = 0.0;
    TDateTime RetryInterval = kDefaultJobRetryInterval;
    TDateTime DueTime = 0.0;
    int32_t MaxAttempts = 1;
    int32_t Attempts = 0;
    uint8_t State = 0;
    uint8_t Result = 0;
    QString ResultDetail;

    TQueuedJobState JobState() const { return static_cast<TQueuedJobState>(State); }
    void SetState(TQueuedJobState state) { State = static_cast<uint8_t>(state); }
};

struct TQueuedSMTPEmailJob : TQueuedJob {
    QString FromName;
    QString FromAddress;
    QString Recipients;       // comma text of addresses
    QString Subject;
    QString Body;
    QString AttachmentFiles;  // comma text: full paths of the job's private copies
    QString AttachmentNames;  // comma text: names the user gave, same order

    QString StateName() const;
    QString ResultDisplayText() const;
    void SetResult(TQueuedEmailJobResult code, const QString& text);
    void DeleteAttachmentCopies() const;
};

struct TQueuedWebSaveJob : TQueuedJob {
    QString LocalFile;
    QString RemoteName;
};

struct TQueuedWebTransactionJob : TQueuedJob {
    QString Data;  // comma text of name,value pairs
};

// An owning list of jobs in queue order.
template <typename Job>
class TJobQueue {
public:
    using JobPtr = std::shared_ptr<Job>;

    int Count() const { return static_cast<int>(FJobs.size()); }
    const JobPtr& Item(int index) const { return FJobs.at(static_cast<size_t>(index)); }
    int IndexOf(const Job* job) const;
    bool ValidIndex(int index) const { return index >= 0 && index < Count(); }

    void AddJob(JobPtr job);
    void AppendLoaded(JobPtr job) { FJobs.push_back(std::move(job)); }
    // The newest job waiting (or waiting for retry) whose due time has passed.
    JobPtr NextDueJob() const;
    void DeleteJob(int index);
    void DeleteAllJobs();

    void LoadFromConfiguration(const TXMLConfiguration& configuration, const QString& key);
    void SaveToConfiguration(TXMLConfiguration& configuration, const QString& key) const;

protected:
    std::vector<JobPtr> FJobs;
};

class TSMTPEmailJobQueue : public TJobQueue<TQueuedSMTPEmailJob> {
public:
    void AddJob(JobPtr job);
    void MarkJobDeleting(int index);
    void PauseJob(int index);
    void ResumeJob(int index);
};

using TWebSaveJobQueue = TJobQueue<TQueuedWebSaveJob>;
using TWebTransactionJobQueue = TJobQueue<TQueuedWebTransactionJob>;

// The program's three queues, from start to end of the program.
TSMTPEmailJobQueue& SMTPEmailJobQueue();
TWebSaveJobQueue& WebSaveJobQueue();
TWebTransactionJobQueue& WebTransactionJobQueue();

// One record line of a job and back. Missing or unreadable items take their defaults.
QString EncodeQueuedJob(const TQueuedSMTPEmailJob& job);
QString EncodeQueuedJob(const TQueuedWebSaveJob& job);
QString EncodeQueuedJob(const TQueuedWebTransactionJob& job);
void DecodeQueuedJob(const QString& line, TQueuedSMTPEmailJob& job);
void DecodeQueuedJob(const QString& line, TQueuedWebSaveJob& job);
void DecodeQueuedJob(const QString& line, TQueuedWebTransactionJob& job);

// Text fields in a record are escaped as string collections escape them (EscapeCollectionText).

// Queue files. The file-name forms serve the program routines and tests alike.
void ReadQueueFile(TSMTPEmailJobQueue& queue, const QString& fileName);
void ReadQueueFile(TWebSaveJobQueue& queue, const QString& fileName);
void ReadQueueFile(TWebTransactionJobQueue& queue, const QString& fileName);
bool SaveQueueFile(const TSMTPEmailJobQueue& queue, const QString& fileName);
bool SaveQueueFile(const TWebSaveJobQueue& queue, const QString& fileName);
bool SaveQueueFile(const TWebTransactionJobQueue& queue, const QString& fileName);

void ReadSMTPEmailQueue();
void SaveSMTPEmailQueue();
void ReadWebSaveQueue();
void SaveWebSaveQueue();
void ReadWebTransactionQueue();
void SaveWebTransactionQueue();

void ProcessEmailJobsInProgress(TSMTPEmailJobQueue& queue);
void ProcessEmailJobsInProgress();

// Removes a copy a queue made in its own folder. A queue file names its copies by full path, and a
// damaged or restored one may name any file: a name outside the folder is left alone, told to the
// event log, and gives false.
bool RemoveQueueCopy(const QString& file, const QString& queueFolder);

// Each returns the number of jobs purged; the age is in days.
int PurgeSMTPEmailQueueOfOldJobs(TSMTPEmailJobQueue& queue, double purgeAge);
int PurgeWebSaveQueueOfOldJobs(TWebSaveJobQueue& queue, double purgeAge);
int PurgeWebTransactionQueueOfOldJobs(TWebTransactionJobQueue& queue, double purgeAge);
int PurgeSMTPEmailQueueOfOldJobs();
int PurgeWebSaveQueueOfOldJobs();
int PurgeWebTransactionQueueOfOldJobs();

inline constexpr double kOldQueueFileAgeDays = 365.0;
// Each returns the number of files deleted.
int PurgeFolderOfOldFiles(const QString& folder, const QString& routineName);
int PurgeSMTPEmailFolderOfOldFiles();
int PurgeWebSaveFolderOfOldFiles();

}  // namespace kvw
