/*
 * Keeps the background senders' jobs in memory and moves them between states. AddJob stamps a job
 * with the queue clock and sets it waiting, NextDueJob picks one whose time has come, and the
 * e-mail queue's pause, resume and delete calls rewrite the state byte. Times come from QueueNow,
 * so one installed clock governs all three queues. Removing an entry drops only the queue's share
 * of the job; attachment copies on disk go separately, through RemoveQueueCopy.
 */
#include "distribution/QueuedJobs.h"

#include "foundation/DateTimeValue.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWEventLog.h"
#include "foundation/ProgramFolders.h"
#include "foundation/StringUtilities.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace kvw {

namespace {

// Indexed by the numeric value of TQueuedJobState, so the order here must follow the enum: state 2
// reads "Waiting for retry".
const std::array<const char*, 9> kStateNames = {"Unknown",  "Waiting", "Waiting for retry",
                                                "Paused",   "Executing", "Finished",
                                                "Aborted",  "Deleting",  "Deleted"};

const std::array<const char*, 5> kEmailResultNames = {"Unknown", "Attachment not found", "Aborted",
                                                      "Error", "OK"};

TQueueClock& ClockSlot()
{
    // Built on the first call, so a clock can be installed at any time, even during static
    // initialisation.
    static TQueueClock clock;
    return clock;
}

bool IsWaiting(uint8_t state)
{
    return state == static_cast<uint8_t>(TQueuedJobState::Waiting) ||
           state == static_cast<uint8_t>(TQueuedJobState::WaitingForRetry);
}

}  // namespace

QString QueuedJobStateName(uint8_t state)
{
    return QString::fromLatin1(state < kStateNames.size() ? kStateNames[state] : kStateNames[0]);
}

QString QueuedEmailJobResultName(uint8_t result)
{
    return QString::fromLatin1(result < kEmailResultNames.size() ? kEmailResultNames[result]
                                                                 : kEmailResultNames[0]);
}

TDateTime QueueNow()
{
    const TQueueClock& clock = ClockSlot();
    // Calling an empty std::function throws, hence the test before the call.
    return clock ? clock() : QDateTimeToDateTime(QDateTime::currentDateTime());
}

void SetQueueClock(TQueueClock clock)
{
    ClockSlot() = std::move(clock);
}

QString TQueuedSMTPEmailJob::StateName() const
{
    return QueuedJobStateName(State);
}

QString TQueuedSMTPEmailJob::ResultDisplayText() const
{
    QString text = QueuedEmailJobResultName(Result);
    // A detail of blanks alone adds nothing. Result 3 with the detail "timeout" reads "Error -
    // timeout".
    if (!ResultDetail.trimmed().isEmpty())
        text += QStringLiteral(" - ") + ResultDetail;
    return text;
}

void TQueuedSMTPEmailJob::SetResult(TQueuedEmailJobResult code, const QString& text)
{
    Result = static_cast<uint8_t>(code);
    ResultDetail = text;
}

bool RemoveQueueCopy(const QString& file, const QString& queueFolder)
{
    const QFileInfo info(file);
    // canonicalFilePath gives an empty string for a path that does not exist. Without the isEmpty
    // test below, a missing queue folder would compare equal to a missing file folder.
    const QString folder = QFileInfo(queueFolder).canonicalFilePath();
    // The folder the name resolves to, links and ".." followed, must be the queue's own; the file
    // itself may be a link, which removing takes away without touching what it points to.
    const bool inside = info.isAbsolute() && !folder.isEmpty() && !info.fileName().isEmpty() &&
                        info.fileName() != QLatin1String("..") && info.fileName() != QLatin1String(".") &&
                        QFileInfo(info.absolutePath()).canonicalFilePath() == folder;
    if (!inside) {
        // exists() follows links and is false for a dangling one, so isSymLink is asked as well. A
        // name that is simply not there gives false without a log entry.
        if (info.exists() || info.isSymLink())
            EventLogWarning(SafeFormat(QStringLiteral("Queued file outside the queue folder kept;File,%s;Folder,%s;"),
                                       {file, queueFolder}));
        return false;
    }
    return QFile::remove(file);
}

void TQueuedSMTPEmailJob::DeleteAttachmentCopies() const
{
    TCommaTextStringList files;
    files.SetCommaText(AttachmentFiles);
    const QString folder = GetEmailFilesFolder();
    for (const QString& file : files) {
        if (!file.isEmpty())
            RemoveQueueCopy(file, folder);  // a copy already gone is no fault
    }
}

// Compares addresses, not contents. Indexes shift when jobs are removed, so a held job's position
// has to be looked up afresh; -1 means it has left the queue.
template <typename Job>
int TJobQueue<Job>::IndexOf(const Job* job) const
{
    for (int i = 0; i < Count(); ++i) {
        if (FJobs[static_cast<size_t>(i)].get() == job)
            return i;
    }
    return -1;
}

template <typename Job>
void TJobQueue<Job>::AddJob(JobPtr job)
{
    const TDateTime now = QueueNow();
    job->QueuedTime = now;
    job->Attempts = 0;
    job->SetState(TQueuedJobState::Waiting);
    job->Result = 0;
    // NextDueJob compares with a strict "less than", so a new job becomes due only once the clock
    // has moved past this moment.
    job->DueTime = now;
    FJobs.push_back(std::move(job));
}

// Searches from the back and leaves the state alone, so the same job comes back until its state or
// due time changes. With A and B due and C, the last, paused, B is returned.
template <typename Job>
typename TJobQueue<Job>::JobPtr TJobQueue<Job>::NextDueJob() const
{
    const TDateTime now = QueueNow();
    for (auto it = FJobs.rbegin(); it != FJobs.rend(); ++it) {
        if (IsWaiting((*it)->State) && (*it)->DueTime < now)
            return *it;
    }
    return nullptr;
}

// Later jobs move down one index. A holder of the shared pointer keeps the job alive.
template <typename Job>
void TJobQueue<Job>::DeleteJob(int index)
{
    if (ValidIndex(index))
        FJobs.erase(FJobs.begin() + index);
}

template <typename Job>
void TJobQueue<Job>::DeleteAllJobs()
{
    while (!FJobs.empty())
        FJobs.pop_back();
}

// Hides the base AddJob, which is not virtual, and so runs only when called on the e-mail queue
// type. The detail is cleared first because the pointer is empty after the move.
void TSMTPEmailJobQueue::AddJob(JobPtr job)
{
    job->ResultDetail.clear();
    TJobQueue::AddJob(std::move(job));
}

void TSMTPEmailJobQueue::MarkJobDeleting(int index)
{
    if (ValidIndex(index))
        Item(index)->SetState(TQueuedJobState::Deleting);
}

void TSMTPEmailJobQueue::PauseJob(int index)
{
    if (ValidIndex(index) && IsWaiting(Item(index)->State))
        Item(index)->SetState(TQueuedJobState::Paused);
}

// The due time is kept, so a job whose time passed during the pause is due at once. After 2
// attempts it returns to WaitingForRetry, after 0 to Waiting.
void TSMTPEmailJobQueue::ResumeJob(int index)
{
    if (!ValidIndex(index) || Item(index)->JobState() != TQueuedJobState::Paused)
        return;
    TQueuedSMTPEmailJob& job = *Item(index);
    job.SetState(job.Attempts > 0 ? TQueuedJobState::WaitingForRetry : TQueuedJobState::Waiting);
    job.SetResult(TQueuedEmailJobResult::Unknown, QString());
}

TSMTPEmailJobQueue& SMTPEmailJobQueue()
{
    static TSMTPEmailJobQueue queue;
    return queue;
}

TWebSaveJobQueue& WebSaveJobQueue()
{
    static TWebSaveJobQueue queue;
    return queue;
}

TWebTransactionJobQueue& WebTransactionJobQueue()
{
    static TWebTransactionJobQueue queue;
    return queue;
}

// The template bodies are in this source file, so each job type is instantiated here for other
// files to link against. A further job type needs its own line.
template class TJobQueue<TQueuedSMTPEmailJob>;
template class TJobQueue<TQueuedWebSaveJob>;
template class TJobQueue<TQueuedWebTransactionJob>;

}  // namespace kvw
