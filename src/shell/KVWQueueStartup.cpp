/*
 * Loads the three job queues from their files at start-up and writes them back at the exit. A
 * well-formed file goes through the ordinary reader, while a damaged one is salvaged line by line
 * and a copy of it is kept. Files that could not be read at all are remembered in flags shared by
 * both ends, and the exit leaves those files alone. The reading must therefore come before the
 * saving: without it the flags are unset and the saves would write over files whose jobs were
 * never loaded.
 */
#include "shell/KVWQueueStartup.h"

#include "datawindow/KVWMainFormServices.h"
#include "distribution/SMTPEmailQueue.h"
#include "foundation/AtomicFileSave.h"
#include "foundation/KVWEventLog.h"
#include "foundation/KVWStartupLog.h"
#include "foundation/ProgramFolders.h"
#include "foundation/SafeFileOpening.h"
#include "foundation/StringUtilities.h"
#include "foundation/Windows1252.h"
#include "foundation/XMLConfigurationFiles.h"
#include "foundation/kwmessage.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace kvw {

namespace {

// Fields of a whole record: the ten every job has and those of its kind.
constexpr int kEmailRecordItems = 17;
// The ten common fields and two of its own; a transaction has one of its own, an e-mail seven.
constexpr int kWebSaveRecordItems = 12;
constexpr int kTransactionRecordItems = 11;

const QString kItemsOpen = QStringLiteral("<Items>");
const QString kItemsClose = QStringLiteral("</Items>");

// The queues whose file could not be read: saving over it would lose its jobs for good.
struct TUnreadQueues {
    bool Email = false;
    bool WebSave = false;
    bool Transaction = false;
};
TUnreadQueues& UnreadQueues()
{
    static TUnreadQueues unread;
    return unread;
}

// Decodes in a single pass over the original text, so nothing is decoded twice: "&amp;lt;" becomes
// "&lt;" and not "<". An ampersand that starts none of the known forms is copied as it stands.
QString UnescapeXMLText(const QString& text)
{
    static const QRegularExpression entity(QStringLiteral("&(#x[0-9A-Fa-f]+|#[0-9]+|amp|lt|gt|quot|apos);"));
    QString result;
    qsizetype from = 0;
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += text.mid(from, match.capturedStart() - from);
        const QString name = match.captured(1);
        if (name == QLatin1String("amp"))
            result += QLatin1Char('&');
        else if (name == QLatin1String("lt"))
            result += QLatin1Char('<');
        else if (name == QLatin1String("gt"))
            result += QLatin1Char('>');
        else if (name == QLatin1String("quot"))
            result += QLatin1Char('"');
        else if (name == QLatin1String("apos"))
            result += QLatin1Char('\'');
        else {
            const bool hex = name.startsWith(QLatin1String("#x"));
            // Skips "#x" or "#" and reads the rest in the matching base: "#x41" and "#65" both
            // give 65, the letter A.
            const uint code = name.mid(hex ? 2 : 1).toUInt(nullptr, hex ? 16 : 10);
            result += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        }
        from = match.capturedEnd();
    }
    return result + text.mid(from);
}

// Reads the records of a file that is no longer well-formed, one line at a time. A record must
// have all its fields, and a last line the file was cut inside is dropped.
template <typename Queue>
void SalvageRecords(Queue& queue, const QString& text, int recordItems, TQueueFileReading& reading)
{
    using Job = typename Queue::JobPtr::element_type;
    // Without the opening tag there is no telling where records start, so nothing is loaded and
    // both counts stay at zero.
    const qsizetype open = text.indexOf(kItemsOpen);
    if (open < 0)
        return;
    const qsizetype start = open + kItemsOpen.size();
    qsizetype end = text.indexOf(kItemsClose, start);
    // A missing closing tag is the sign that the file was cut. The records then run to the end of
    // the text, and the last line comes under suspicion.
    const bool complete = end >= 0;
    if (!complete)
        end = text.size();
    const QStringList lines = text.mid(start, end - start).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Decoded after the split into lines, so an escaped line break inside a field does not
        // tear its record in two.
        QString record = UnescapeXMLText(lines[i]);
        while (record.endsWith(QLatin1Char('\r')))
            record.chop(1);
        if (record.trimmed().isEmpty())
            continue;
        // In a cut file of three lines, the third is counted as lost even if its fields are
        // complete in number, because its last field may be shortened. A blank last line has been
        // passed over already and is not counted.
        const bool cutShort = !complete && i == lines.size() - 1;
        // The raw line is searched for "<", not the decoded record: a field may hold an escaped
        // one, while a bare one means that markup has run into the line.
        if (cutShort || lines[i].contains(QLatin1Char('<')) || CommaTextCount(record) < recordItems) {
            ++reading.Lost;
            continue;
        }
        auto job = std::make_shared<Job>();
        DecodeQueuedJob(record, *job);
        queue.AppendLoaded(std::move(job));
        ++reading.Loaded;
    }
}

// Has four outcomes: a missing file gives an empty reading and no error, one that cannot be read
// sets Unreadable, a well-formed one is loaded normally, and one that does not parse sets Damaged
// and is salvaged.
template <typename Queue>
TQueueFileReading ReadSalvaging(Queue& queue, const QString& fileName, int recordItems)
{
    TQueueFileReading reading;
    const QFileInfo info(fileName);
    if (!info.exists())
        return reading;
    QByteArray bytes;
    if (!ReadRegularFile(fileName, kMaxSettingsFileBytes, &bytes, &reading.ErrorText)) {
        reading.Unreadable = true;
        return reading;
    }
    const QString text = DecodeUtf8OrWindows1252(bytes);
    try {
        // A trial parse whose result is thrown away. A malformed file throws here, before the
        // queue is touched, so the salvage does not add jobs a second time. Exceptions other than
        // the parse error pass on to the caller.
        TXMLConfiguration probe(QStringLiteral("Queue"));
        probe.LoadFromFile(fileName);
        // The queue may already hold jobs, so the number loaded is the difference: 3 before and 8
        // after gives 5.
        const int before = queue.Count();
        ReadQueueFile(queue, fileName);
        reading.Loaded = queue.Count() - before;
        return reading;
    } catch (const EXMLConfigurationParseError& e) {
        reading.ErrorText = QString::fromLocal8Bit(e.what());
    }
    reading.Damaged = true;
    SalvageRecords(queue, text, recordItems, reading);
    reading.KeptAs = KeepDamagedCopy(fileName);
    return reading;
}

// Tells the user about a queue file that was not read whole, once, and logs it.
void ReportReading(const TQueueFileReading& reading, const QString& what, const QString& fileName, bool& unread)
{
    // Sets the flag that later stops the exit from saving over the file. A damaged file does not
    // set it, so that queue is written again at the exit with the jobs salvaged from it.
    unread = reading.Unreadable;
    QString text;
    if (reading.Unreadable) {
        text = QStringLiteral("Unable to read the %1 file %2 (%3). Its jobs are not loaded, and the file is left as "
                              "it is.")
                   .arg(what, fileName, reading.ErrorText);
    } else if (reading.Damaged) {
        text = QStringLiteral("The %1 file %2 is damaged (%3). %4 jobs were read from it and %5 could not be read.")
                   .arg(what, fileName, reading.ErrorText)
                   .arg(reading.Loaded)
                   .arg(reading.Lost);
        if (!reading.KeptAs.isEmpty())
            text += QStringLiteral(" The damaged file is kept as %1.").arg(reading.KeptAs);
    } else {
        // A missing file and one read whole need no message.
        return;
    }
    LogStartupError(text);
    EventLogError(QStringLiteral("Queue file not read whole;File,%1;Read,%2;Lost,%3;").arg(fileName).arg(reading.Loaded).arg(reading.Lost));
    ShowAlertDialog(text, 0);
}

void LogCount(int count, const QString& line)
{
    if (count > 0)
        LogStartupInfo(line.arg(count));
}

}  // namespace

TQueueFileReading ReadQueueFileSalvaging(TSMTPEmailJobQueue& queue, const QString& fileName)
{
    return ReadSalvaging(queue, fileName, kEmailRecordItems);
}

TQueueFileReading ReadQueueFileSalvaging(TWebSaveJobQueue& queue, const QString& fileName)
{
    return ReadSalvaging(queue, fileName, kWebSaveRecordItems);
}

TQueueFileReading ReadQueueFileSalvaging(TWebTransactionJobQueue& queue, const QString& fileName)
{
    return ReadSalvaging(queue, fileName, kTransactionRecordItems);
}

void ReadJobQueuesAtStartup()
{
    TUnreadQueues& unread = UnreadQueues();

    LogStartup(QStringLiteral("Checking for orphan email files in %1").arg(GetEmailFilesFolder()));
    LogCount(PurgeSMTPEmailFolderOfOldFiles(), QStringLiteral("Orphan files in email queue = %1"));
    LogStartup(QStringLiteral("Reading email queue from %1").arg(GetEmailQueueFileName()));
    ReportReading(ReadQueueFileSalvaging(SMTPEmailJobQueue(), GetEmailQueueFileName()), QStringLiteral("e-mail queue"),
                  GetEmailQueueFileName(), unread.Email);
    ProcessEmailJobsInProgress();
    LogStartup(QStringLiteral("Checking for older jobs in email queue"));
    // The purge by age works on the loaded queue, so it has to follow the reading; the other two
    // queues keep the same order.
    LogCount(PurgeSMTPEmailQueueOfOldJobs(), QStringLiteral("Older jobs in email queue deleted = %1"));
    RefreshEmailQueueDisplay();

    LogStartup(QStringLiteral("Checking for orphan web save files in %1").arg(GetWebSaveFilesFolder()));
    LogCount(PurgeWebSaveFolderOfOldFiles(), QStringLiteral("Orphan files in web save queue deleted = %1"));
    LogStartup(QStringLiteral("Reading web save queue from %1").arg(GetWebSaveQueueFileName()));
    ReportReading(ReadQueueFileSalvaging(WebSaveJobQueue(), GetWebSaveQueueFileName()),
                  QStringLiteral("web save queue"), GetWebSaveQueueFileName(), unread.WebSave);
    LogStartup(QStringLiteral("Checking for older jobs in web save queue"));
    LogCount(PurgeWebSaveQueueOfOldJobs(), QStringLiteral("Older jobs in web save queue deleted = %1"));

    LogStartup(QStringLiteral("Reading web transaction queue from %1").arg(GetWebTransactionQueueFileName()));
    ReportReading(ReadQueueFileSalvaging(WebTransactionJobQueue(), GetWebTransactionQueueFileName()),
                  QStringLiteral("web transaction queue"), GetWebTransactionQueueFileName(), unread.Transaction);
    LogStartup(QStringLiteral("Checking for older jobs in transaction queue"));
    LogCount(PurgeWebTransactionQueueOfOldJobs(), QStringLiteral("Older jobs in transaction queue deleted = %1"));
}

QStringList SaveJobQueuesAtExit()
{
    const TUnreadQueues& unread = UnreadQueues();
    QStringList failed;
    // A generic lambda, because the three queues are of different types. A failure is added to the
    // list and the next queue is still saved.
    const auto save = [&failed](bool unreadAtStart, const QString& what, auto& queue, const QString& fileName) {
        // Counted as a failure without trying, so the user hears at the exit that jobs queued in
        // this run were not kept.
        if (unreadAtStart)
            failed << QStringLiteral("%1 (its file %2 could not be read at start-up)").arg(what, fileName);
        else if (!SaveQueueFile(queue, fileName))
            failed << QStringLiteral("%1 (%2)").arg(what, fileName);
    };
    save(unread.Email, QStringLiteral("e-mail queue"), SMTPEmailJobQueue(), GetEmailQueueFileName());
    save(unread.Transaction, QStringLiteral("web transaction queue"), WebTransactionJobQueue(),
         GetWebTransactionQueueFileName());
    save(unread.WebSave, QStringLiteral("web save queue"), WebSaveJobQueue(), GetWebSaveQueueFileName());
    return failed;
}

}  // namespace kvw
