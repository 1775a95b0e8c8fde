// Record codec and files of the job queues, the start-up repair and the purges.

#include "distribution/QueuedJobs.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/FileUtilities.h"
#include "foundation/FloatDigits.h"
#include "foundation/ProgramFolders.h"
#include "foundation/StringCollections.h"
#include "foundation/StringUtilities.h"
#include "foundation/XMLConfigurationFiles.h"
#include "settings/ProgramSettings.h"

#include <QFile>

#include <array>
#include <exception>
#include <span>

namespace kvw {

namespace {

// The three queues store their job lines under the same key; what tells their files apart is the
// root name. Reading and saving a queue must use the same root.
const QString kItemsKey = QStringLiteral("Items");
const QString kEmailRoot = QStringLiteral("EmailQueue");
const QString kWebSaveRoot = QStringLiteral("WebSaveQueue");
const QString kTransactionRoot = QStringLiteral("WebTransactionQueue");

constexpr int kFloatDigits = 15;
// Must equal the number of items EncodeJob writes before the job's own fields (0 to 9), because
// DecodeJob starts reading those at this index.
constexpr int kCommonFieldCount = 10;

// The fields after the common ten, in record order.
template <typename Job> struct TJobTextFields;

// The order here is the order in the file: FromName is item 10 and AttachmentNames item 16, 17
// items in all. Moving an entry would make existing files read into the wrong fields; one added at
// the end reads as empty from older records.
template <> struct TJobTextFields<TQueuedSMTPEmailJob> {
    static constexpr std::array<QString TQueuedSMTPEmailJob::*, 7> Fields = {
        &TQueuedSMTPEmailJob::FromName,        &TQueuedSMTPEmailJob::FromAddress,
        &TQueuedSMTPEmailJob::Recipients,      &TQueuedSMTPEmailJob::Subject,
        &TQueuedSMTPEmailJob::Body,            &TQueuedSMTPEmailJob::AttachmentFiles,
        &TQueuedSMTPEmailJob::AttachmentNames};
    // The highest state and result numbers accepted from a file; DecodeJob brings larger ones down
    // to these. The limits differ from one job kind to another.
    static constexpr uint8_t MaxState = 8;
    static constexpr uint8_t MaxResult = 4;
};

// LocalFile is item 10 and RemoteName item 11, so a record has 12 items.
template <> struct TJobTextFields<TQueuedWebSaveJob> {
    static constexpr std::array<QString TQueuedWebSaveJob::*, 2> Fields = {
        &TQueuedWebSaveJob::LocalFile, &TQueuedWebSaveJob::RemoteName};
    static constexpr uint8_t MaxState = 6;
    static constexpr uint8_t MaxResult = 4;
};

// Data is the one field of its own, item 10 of a record of 11.
template <> struct TJobTextFields<TQueuedWebTransactionJob> {
    static constexpr std::array<QString TQueuedWebTransactionJob::*, 1> Fields = {
        &TQueuedWebTransactionJob::Data};
    static constexpr uint8_t MaxState = 6;
    static constexpr uint8_t MaxResult = 3;
};

// Numbers are written with "." whatever the locale; both "." and "," are read, so files written
// under a comma locale stay readable.
QString FloatField(double value)
{
    return GeneralText(value, kFloatDigits, 0, QLatin1Char('.'));
}

// A missing or unreadable item gives the default, so a damaged field does not cost the whole job.
// "45000,5" reads as 45000.5, but "1,234.5" becomes "1.234.5", which is no number, and gives the
// default.
double ReadFloatField(const QStringList& items, int index, double defaultValue)
{
    if (index >= items.size())
        return defaultValue;
    QString text = items.at(index).trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : defaultValue;
}

// Text that is no number, or one too large for 32 bits such as 3000000000, gives the default
// rather than a cut-off value.
int32_t ReadIntField(const QStringList& items, int index, int32_t defaultValue)
{
    if (index >= items.size())
        return defaultValue;
    bool ok = false;
    const int32_t value = items.at(index).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

// Clamped as an integer before the cast: 300 becomes the maximum, where a cast first would wrap it
// to 44. Negative numbers become 0.
uint8_t ReadByteField(const QStringList& items, int index, uint8_t maximum)
{
    return static_cast<uint8_t>(ClampInteger(ReadIntField(items, index, 0), 0, maximum));
}

// Undoes the escaping EncodeJob puts on text items; an item the record lacks reads as empty.
QString ReadTextField(const QStringList& items, int index)
{
    return index < items.size() ? UnescapeCollectionText(items.at(index)) : QString();
}

template <typename Job>
QString EncodeJob(const Job& job)
{
    TCommaTextStringList items;
    // DecodeJob reads these ten by position, so both lists must change together, along with
    // kCommonFieldCount.
    items << EscapeCollectionText(job.Name) << FloatField(job.QueuedTime) << FloatField(job.SentTime)
          << FloatField(job.RetryInterval) << FloatField(job.DueTime)
          << QString::number(job.MaxAttempts) << QString::number(job.Attempts)
          << QString::number(job.State) << QString::number(job.Result)
          << EscapeCollectionText(job.ResultDetail);
    for (const auto field : TJobTextFields<Job>::Fields)
        items << EscapeCollectionText(job.*field);
    return items.CommaText();
}

// Fills a job from one record and accepts short ones, since each missing item has a default.
// Without a due time the job is due now, and without a maximum it gets one attempt. A missing
// queued time reads as 0, which the purges take for a very old job.
template <typename Job>
void DecodeJob(const QString& line, Job& job)
{
    TCommaTextStringList items;
    items.SetCommaText(line);
    job.Name = ReadTextField(items, 0);
    job.QueuedTime = ReadFloatField(items, 1, 0.0);
    job.SentTime = ReadFloatField(items, 2, 0.0);
    job.RetryInterval = ReadFloatField(items, 3, kDefaultJobRetryInterval);
    job.DueTime = ReadFloatField(items, 4, QueueNow());
    job.MaxAttempts = ReadIntField(items, 5, 1);
    job.Attempts = ReadIntField(items, 6, 0);
    job.State = ReadByteField(items, 7, TJobTextFields<Job>::MaxState);
    job.Result = ReadByteField(items, 8, TJobTextFields<Job>::MaxResult);
    job.ResultDetail = ReadTextField(items, 9);
    int index = kCommonFieldCount;
    for (const auto field : TJobTextFields<Job>::Fields)
        job.*field = ReadTextField(items, index++);
}

template <typename Queue>
void ReadQueue(Queue& queue, const QString& fileName, const QString& root, const QString& routine)
{
    try {
        TXMLConfiguration configuration(root);
        // If the file cannot be loaded and this throws, the queue keeps the jobs it had; the
        // failure is recorded under the caller's routine name and not passed on.
        configuration.LoadFromFile(fileName);
        queue.LoadFromConfiguration(configuration, kItemsKey);
    } catch (const std::exception& e) {
        RecordException(routine, QString::fromLocal8Bit(e.what()));
    }
}

template <typename Queue>
bool SaveQueue(const Queue& queue, const QString& fileName, const QString& root, const QString& routine)
{
    try {
        TXMLConfiguration configuration(root);
        configuration.SetPrivate(); // the jobs name recipients and accounts
        queue.SaveToConfiguration(configuration, kItemsKey);
        QString error;
        // Saving can fail in two ways, by returning false with a text or by throwing; both are
        // recorded and end in false.
        if (configuration.SaveXMLConfig(fileName, error))
            return true;
        RecordException(routine, error);
    } catch (const std::exception& e) {
        RecordException(routine, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

// Times count in days and the limit itself is not old: with now 45010 and an age of 7, a job from
// 45003 stays and one from 45002.9 goes.
bool OlderThan(TDateTime time, double ageDays, TDateTime now)
{
    return time < now - ageDays;
}

}  // namespace

// These overloads give other files the record format without the templates, which stay private
// here. A job kind needs its own TJobTextFields to be encoded at all.
QString EncodeQueuedJob(const TQueuedSMTPEmailJob& job) { return EncodeJob(job); }
QString EncodeQueuedJob(const TQueuedWebSaveJob& job) { return EncodeJob(job); }
QString EncodeQueuedJob(const TQueuedWebTransactionJob& job) { return EncodeJob(job); }
void DecodeQueuedJob(const QString& line, TQueuedSMTPEmailJob& job) { DecodeJob(line, job); }
void DecodeQueuedJob(const QString& line, TQueuedWebSaveJob& job) { DecodeJob(line, job); }
void DecodeQueuedJob(const QString& line, TQueuedWebTransactionJob& job) { DecodeJob(line, job); }

template <typename Job>
void TJobQueue<Job>::LoadFromConfiguration(const TXMLConfiguration& configuration, const QString& key)
{
    QStringList lines;
    configuration.ReadStrings(key, lines);
    // Lines become jobs in file order. A malformed line is not skipped; it yields a job made of
    // defaults.
    for (const QString& line : lines) {
        auto job = std::make_shared<Job>();
        DecodeJob(line, *job);
        AppendLoaded(std::move(job));
    }
}

template <typename Job>
void TJobQueue<Job>::SaveToConfiguration(TXMLConfiguration& configuration, const QString& key) const
{
    QStringList lines;
    // Jobs are written in queue order whatever their state, so those under way when the file is
    // saved come back in that state.
    for (const JobPtr& job : FJobs)
        lines << EncodeJob(*job);
    configuration.WriteStrings(key, lines);
}

// The two members are defined in this source file, so they are instantiated here for the job kinds
// in use; a further kind needs both its lines or other files will not link.
template void TJobQueue<TQueuedSMTPEmailJob>::LoadFromConfiguration(const TXMLConfiguration&, const QString&);
template void TJobQueue<TQueuedWebSaveJob>::LoadFromConfiguration(const TXMLConfiguration&, const QString&);
template void TJobQueue<TQueuedWebTransactionJob>::LoadFromConfiguration(const TXMLConfiguration&, const QString&);
template void TJobQueue<TQueuedSMTPEmailJob>::SaveToConfiguration(TXMLConfiguration&, const QString&) const;
template void TJobQueue<TQueuedWebSaveJob>::SaveToConfiguration(TXMLConfiguration&, const QString&) const;
template void TJobQueue<TQueuedWebTransactionJob>::SaveToConfiguration(TXMLConfiguration&, const QString&) const;

void ReadQueueFile(TSMTPEmailJobQueue& queue, const QString& fileName)
{
    ReadQueue(queue, fileName, kEmailRoot, QStringLiteral("ReadSMTPEmailQueue"));
}

void ReadQueueFile(TWebSaveJobQueue& queue, const QString& fileName)
{
    ReadQueue(queue, fileName, kWebSaveRoot, QStringLiteral("ReadWebSaveQueue"));
}

void ReadQueueFile(TWebTransactionJobQueue& queue, const QString& fileName)
{
    ReadQueue(queue, fileName, kTransactionRoot, QStringLiteral("ReadWebTransactionQueue"));
}

bool SaveQueueFile(const TSMTPEmailJobQueue& queue, const QString& fileName)
{
    return SaveQueue(queue, fileName, kEmailRoot, QStringLiteral("SaveSMTPEmailQueue"));
}

bool SaveQueueFile(const TWebSaveJobQueue& queue, const QString& fileName)
{
    return SaveQueue(queue, fileName, kWebSaveRoot, QStringLiteral("SaveWebSaveQueue"));
}

bool SaveQueueFile(const TWebTransactionJobQueue& queue, const QString& fileName)
{
    return SaveQueue(queue, fileName, kTransactionRoot, QStringLiteral("SaveWebTransactionQueue"));
}

// The shared queues with their own files. The save forms drop the true or false of SaveQueueFile,
// so a failure shows just in the exception record.
void ReadSMTPEmailQueue() { ReadQueueFile(SMTPEmailJobQueue(), GetEmailQueueFileName()); }
void SaveSMTPEmailQueue() { SaveQueueFile(SMTPEmailJobQueue(), GetEmailQueueFileName()); }
void ReadWebSaveQueue() { ReadQueueFile(WebSaveJobQueue(), GetWebSaveQueueFileName()); }
void SaveWebSaveQueue() { SaveQueueFile(WebSaveJobQueue(), GetWebSaveQueueFileName()); }
void ReadWebTransactionQueue() { ReadQueueFile(WebTransactionJobQueue(), GetWebTransactionQueueFileName()); }
void SaveWebTransactionQueue() { SaveQueueFile(WebTransactionJobQueue(), GetWebTransactionQueueFileName()); }

// Gives unfinished jobs their attempts back: one saved after 3 of 3 starts again at 0. Finished
// and aborted jobs are marked for deletion, and states not named in the switch stay as they are.
void ProcessEmailJobsInProgress(TSMTPEmailJobQueue& queue)
{
    // Runs from the end so that the indexes still to come hold even if marking a job takes it out
    // of the list.
    for (int i = queue.Count() - 1; i >= 0; --i) {
        TQueuedSMTPEmailJob& job = *queue.Item(i);
        switch (job.JobState()) {
        case TQueuedJobState::WaitingForRetry:
            job.Attempts = 0;
            break;
        case TQueuedJobState::Paused:
        // A paused job is treated like one cut off while executing: both go back to waiting, so a
        // pause does not outlast this call.
        case TQueuedJobState::Executing:
            job.Attempts = 0;
            job.SetState(TQueuedJobState::WaitingForRetry);
            break;
        case TQueuedJobState::Finished:
        case TQueuedJobState::Aborted:
            queue.MarkJobDeleting(i);
            break;
        default:
            break;
        }
    }
}

void ProcessEmailJobsInProgress()
{
    ProcessEmailJobsInProgress(SMTPEmailJobQueue());
}

namespace {

// Takes out, newest first, every job older than the purge age that is not paused; `remove` does
// what the queue's kind needs to let a job go.
template <class TQueue, class TRemove>
int PurgeOldJobs(TQueue& queue, double purgeAge, TRemove remove)
{
    int purged = 0;
    // Read once, so that the whole pass measures against the same moment.
    const TDateTime now = QueueNow();
    // Downwards, because a removal shifts the jobs behind it: taking out index 4 leaves 0 to 3
    // where they were.
    for (int i = queue.Count() - 1; i >= 0; --i) {
        const auto& job = queue.Item(i);
        if (job->JobState() == TQueuedJobState::Paused || !OlderThan(job->QueuedTime, purgeAge, now))
            continue;
        remove(i, *job);
        ++purged;
    }
    return purged;
}

}  // namespace

// Returns how many jobs were let go. An e-mail job loses its attachment copies first and is then
// marked, where the other two queues delete the job directly.
int PurgeSMTPEmailQueueOfOldJobs(TSMTPEmailJobQueue& queue, double purgeAge)
{
    return PurgeOldJobs(queue, purgeAge, [&queue](int i, TQueuedSMTPEmailJob& job) {
        job.DeleteAttachmentCopies();
        queue.MarkJobDeleting(i);
    });
}

int PurgeWebSaveQueueOfOldJobs(TWebSaveJobQueue& queue, double purgeAge)
{
    return PurgeOldJobs(queue, purgeAge, [&queue](int i, const TQueuedWebSaveJob& job) {
        if (!job.LocalFile.isEmpty())
            RemoveQueueCopy(job.LocalFile, GetWebSaveFilesFolder());
        // Last in the lambda, because `job` may not outlive its removal from the queue and
        // LocalFile is still needed above.
        queue.DeleteJob(i);
    });
}

// A transaction carries its data in the record, so there is no file to remove with it.
int PurgeWebTransactionQueueOfOldJobs(TWebTransactionJobQueue& queue, double purgeAge)
{
    return PurgeOldJobs(queue, purgeAge, [&queue](int i, const TQueuedWebTransactionJob&) { queue.DeleteJob(i); });
}

int PurgeSMTPEmailQueueOfOldJobs()
{
    // The purge age, in days, comes from the settings of the queue's own kind; the web saves and
    // transactions below do the same.
    return PurgeSMTPEmailQueueOfOldJobs(SMTPEmailJobQueue(), GlobalSettings().Email.QueuePurgeAge);
}

int PurgeWebSaveQueueOfOldJobs()
{
    return PurgeWebSaveQueueOfOldJobs(WebSaveJobQueue(), GlobalSettings().WebSave.QueuePurgeAge);
}

int PurgeWebTransactionQueueOfOldJobs()
{
    return PurgeWebTransactionQueueOfOldJobs(WebTransactionJobQueue(), GlobalSettings().Tracking.QueuePurgeAge);
}

// Goes by the files' dates alone and does not ask whether a queued job still names them. Returns
// the number deleted, which after an exception is the count reached so far.
int PurgeFolderOfOldFiles(const QString& folder, const QString& routineName)
{
    int deleted = 0;
    try {
        QStringList files;
        ListFiles(folder, QStringLiteral("*.*"), false, &files);
        const TDateTime now = QueueNow();
        for (const QString& file : files) {
            TDateTime fileTime = 0.0;
            // The order matters: a file whose date cannot be read keeps fileTime at 0, which would
            // pass as very old, so it is ruled out before the comparison. A file that cannot be
            // removed is not counted and the pass goes on.
            if (GetFileDateTime(file, &fileTime) && OlderThan(fileTime, kOldQueueFileAgeDays, now) &&
                QFile::remove(file))
                ++deleted;
        }
    } catch (const std::exception& e) {
        RecordException(routineName, QString::fromLocal8Bit(e.what()));
    }
    return deleted;
}

int PurgeSMTPEmailFolderOfOldFiles()
{
    return PurgeFolderOfOldFiles(GetEmailFilesFolder(), QStringLiteral("PurgeSMTPEmailFolderOfOldFiles"));
}

int PurgeWebSaveFolderOfOldFiles()
{
    return PurgeFolderOfOldFiles(GetWebSaveFilesFolder(), QStringLiteral("PurgeWebSaveFolderOfOldFiles"));
}

}  // namespace kvw
