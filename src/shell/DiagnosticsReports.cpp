/*
 * Collects a diagnostics report, masks the values it takes for secret, and writes the report as a
 * text log or a zip archive. The attach functions only note file names; WriteReportArchive reads
 * the files later, so they go in as they are at that moment. Each passes through AttachmentBytes,
 * which masks settings files and protocol logs by their kind, and then to TZipWriter. Masking
 * works on the copy in memory and leaves the files on disk as they were.
 */
#include "shell/DiagnosticsReports.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/FileUtilities.h"
#include "foundation/ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <zip.h>

#include <list>

namespace kvw {

namespace {

// The same three stars for every value, so the length of what was there does not show.
const QString kMasked = QStringLiteral("***");

// Most of the words count anywhere in the name, but "key" only at its end and not right after
// "provided": "DataKey" is secret, "KeyCount" and "UserProvidedKey" are not. The name is trimmed
// first, or the blank in "DataKey =" would keep "key" from being at the end.
bool IsSecretSettingName(const QString& name)
{
    static const QRegularExpression secret(
        QStringLiteral("password|pass ?phrase|salt|secret|credential|token|(?<!provided)key$"),
        QRegularExpression::CaseInsensitiveOption);
    return secret.match(name.trimmed()).hasMatch();
}

// A file that cannot be opened gives no bytes, and its entry is then empty. Only the two masked
// kinds are decoded as UTF-8; a plain file is passed on byte for byte.
QByteArray AttachmentBytes(const TReportAttachment& attachment)
{
    QFile file(attachment.fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    switch (attachment.kind) {
    case TReportAttachmentKind::SettingsFile:
        return RedactSettingsText(QString::fromUtf8(bytes)).toUtf8();
    case TReportAttachmentKind::ProtocolLog:
        return RedactProtocolLogText(QString::fromUtf8(bytes)).toUtf8();
    case TReportAttachmentKind::Plain:
        break;
    }
    return bytes;
}

// The archive is built in memory and saved in one step as the owner's alone: it holds logs and
// settings. libzip reads the entries' buffers at zip_close, so they are kept here until then.
class TZipWriter {
public:
    TZipWriter()
    {
        // Either step may fail and leave its pointer null. The caller has to ask IsOpen before Add
        // or SaveTo, as both use the archive without a test.
        zip_error_t error;
        zip_error_init(&error);
        FBuffer = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (FBuffer)
            FArchive = zip_open_from_source(FBuffer, ZIP_TRUNCATE, &error);
        if (FArchive)
            zip_source_keep(FBuffer); // the archive's close would free it otherwise
        zip_error_fini(&error);
    }
    ~TZipWriter()
    {
        // An archive still here was never closed, so it is dropped unwritten. The buffer is
        // released separately, because the constructor took a reference of its own to it.
        if (FArchive)
            zip_discard(FArchive);
        if (FBuffer)
            zip_source_free(FBuffer);
    }
    // A copy would release the same archive and buffer a second time.
    TZipWriter(const TZipWriter&) = delete;
    TZipWriter& operator=(const TZipWriter&) = delete;

    bool IsOpen() const { return FArchive != nullptr; }

    bool Add(const QString& name, QByteArray bytes)
    {
        // Stored before libzip is given the pointer, because the source made below refers to these
        // bytes and does not copy them; the final 0 tells libzip not to free them.
        FEntries.push_back(std::move(bytes));
        const QByteArray& kept = FEntries.back();
        zip_source_t* source = zip_source_buffer(FArchive, kept.constData(), zip_uint64_t(kept.size()), 0);
        if (!source)
            return false;
        // ZIP_FL_OVERWRITE makes a second entry of the same name replace the first instead of
        // failing. Once added, the source belongs to the archive; only after a failure must it be
        // freed here.
        if (zip_file_add(FArchive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            return false;
        }
        return true;
    }

    bool SaveTo(const QString& fileName)
    {
        // The entries are written into the buffer at this point. After a failed close the archive
        // still exists, so FArchive stays set for the destructor to discard; after a good one it
        // is gone, and the pointer is cleared so that it is not discarded again.
        if (zip_close(FArchive) != 0)
            return false;
        FArchive = nullptr;
        QByteArray bytes;
        if (!ReadBuffer(bytes))
            return false;
        return SavePrivateFileAtomically(fileName, bytes);
    }

private:
    zip_source_t* FBuffer = nullptr;
    zip_t* FArchive = nullptr;
    // A list does not move its earlier elements as it grows, and no entry is changed once added,
    // so the pointers libzip holds stay valid.
    std::list<QByteArray> FEntries;

    bool ReadBuffer(QByteArray& bytes)
    {
        if (zip_source_open(FBuffer) != 0)
            return false;
        // The size is found by seeking to the end, then the position goes back to the start for
        // the read. A failed seek gives size -1, which the next test turns into failure, and so
        // does a read shorter than the size.
        bool ok = zip_source_seek(FBuffer, 0, SEEK_END) == 0;
        const zip_int64_t size = ok ? zip_source_tell(FBuffer) : -1;
        ok = size >= 0 && zip_source_seek(FBuffer, 0, SEEK_SET) == 0;
        if (ok) {
            bytes.resize(qsizetype(size));
            ok = zip_source_read(FBuffer, bytes.data(), zip_uint64_t(size)) == size;
        }
        // Closed after a failure too, as the source was opened above.
        zip_source_close(FBuffer);
        return ok;
    }
};

}  // namespace

TDiagnosticsReport NewDiagnosticsReport(const QString& name, const QString& exceptionText, const QString& message,
                                        const QString& text)
{
    TDiagnosticsReport report;
    report.name = name;
    // Also the mark by which WriteReportArchive picks its attachments: changing it after files
    // were attached under the old name leaves them out.
    report.archiveName = name + QStringLiteral(".zip");
    report.exceptionText = exceptionText;
    report.message = message;
    report.text = text;
    return report;
}

void AttachFileToReport(TDiagnosticsReport& report, const QString& archive, const QString& fileName,
                        const QString& sendAs, TReportAttachmentKind kind)
{
    // The order of the fields differs from that of the parameters. The first three are all
    // strings, so a mix-up would still compile.
    report.attachments.push_back({fileName, sendAs, archive, kind});
}

void AttachFilesToReport(TDiagnosticsReport& report, const QString& archive, const QString& folder,
                         const QString& mask)
{
    const QDir dir(folder);
    // Sorted by name, so the entries come in a steady order. A missing folder gives an empty list
    // and attaches nothing.
    const QStringList names = dir.entryList({mask}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        AttachFileToReport(report, archive, dir.filePath(name), name);
}

void AddReportAttachments(TDiagnosticsReport& report)
{
    // An exception is recorded and goes no further, so the report can still be sent with the files
    // attached up to then.
    try {
        const QString archive = report.archiveName;
        const auto settings = TReportAttachmentKind::SettingsFile;
        // Paths are not checked here, as WriteReportArchive skips those that are no files. Each
        // settings file is sent under a name of its own, because of two entries with one name only
        // the later would remain.
        AttachFileToReport(report, archive, GetExeFolderINIFileName(), QStringLiteral("kvw (program folder).ini"),
                           settings);
        AttachFileToReport(report, archive, GetExeApplicationDataINIFileName(),
                           QStringLiteral("kvw (program data folder).ini"), settings);
        AttachFileToReport(report, archive, GetLocalDataINIFileName(), QStringLiteral("kvw (userdocs folder).ini"),
                           settings);
        AttachFileToReport(report, archive, GetSharedDataINIFileName(), QStringLiteral("kvw (commondocs folder).ini"),
                           settings);
        const QString protocolLog = GetEmailDebugLogFileName();
        AttachFileToReport(report, archive, protocolLog, QFileInfo(protocolLog).fileName(),
                           TReportAttachmentKind::ProtocolLog);
        AttachFilesToReport(report, archive, GetStartupLogsFolder(), QStringLiteral("KVW Startup Log*.log"));
        AttachFilesToReport(report, archive, GetInstallationLogsFolder(), QStringLiteral("KVW Installation Log*.log"));
        AttachFilesToReport(report, archive, GetInstallationLogsFolder(),
                            QStringLiteral("KVW Reader Installation Log*.log"));
        AttachFilesToReport(report, archive, GetErrorLogsFolder(), QStringLiteral("KVW Diagnostics Report*.log"));
        AttachFilesToReport(report, archive, GetErrorLogsFolder(), QStringLiteral("KVW Exception Report*.log"));
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("AddReportAttachments"), QString::fromUtf8(e.what()));
    }
}

QString ReportFileText(const QString& text)
{
    QString lines = text;
    // The pairs go first, or each "\r\n" would become two line ends. "a\r\nb\rc" becomes
    // "a\nb\nc\n", and an empty text a single line end.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (!lines.endsWith(u'\n'))
        lines += u'\n';
    return lines;
}

QString ReportTextFileName(const QString& fileName)
{
    // "report" becomes "report.txt", while "report.log", an empty name and an existing folder come
    // back unchanged.
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.suffix().isEmpty() || info.isDir())
        return fileName;
    return fileName + QStringLiteral(".txt");
}

bool SaveReportLog(const TDiagnosticsReport& report, const QString& folder)
{
    ForcePrivateDirectories(folder);
    return SavePrivateFileAtomically(QDir(folder).filePath(report.name + QStringLiteral(".log")),
                                     ReportFileText(report.text).toUtf8());
}

bool WriteReportArchive(const TDiagnosticsReport& report, const QString& folder)
{
    ForcePrivateDirectories(folder);
    TZipWriter zip;
    if (!zip.IsOpen())
        return false;
    bool ok = zip.Add(report.name + QStringLiteral(".txt"), ReportFileText(report.text).toUtf8());
    // Add stands before "&& ok" here and in the loop, so one failed entry does not keep the later
    // ones out.
    if (!report.screenShot.isEmpty())
        ok = zip.Add(QStringLiteral("Screen Shot.png"), report.screenShot) && ok;
    for (const TReportAttachment& attachment : report.attachments) {
        // The first test leaves out files noted for another archive.
        if (attachment.archive != report.archiveName || !QFileInfo(attachment.fileName).isFile())
            continue;  // absent settings files and logs are simply not sent
        ok = zip.Add(attachment.sendAs, AttachmentBytes(attachment)) && ok;
    }
    // Saving comes first in the condition for the same reason: the archive is written with the
    // entries that worked, and the result is still false if one failed.
    return zip.SaveTo(QDir(folder).filePath(report.archiveName)) && ok;
}

QString RedactSettingsText(const QString& text)
{
    static const QRegularExpression section(QStringLiteral("^\\s*\\[(.*)\\]\\s*$"));
    QStringList lines = text.split(u'\n');
    bool secretSection = false;
    for (QString& line : lines) {
        const auto heading = section.match(line);
        if (heading.hasMatch()) {
            // Under a heading that contains "key" every value is masked, whatever its name, until
            // the next heading. The match is broad: "[Hotkeys]" counts too.
            secretSection = heading.captured(1).contains(QStringLiteral("key"), Qt::CaseInsensitive);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        if (secretSection || IsSecretSettingName(line.left(equals))) {
            // Splitting at "\n" leaves the "\r" of a Windows line end on the line. It is put back
            // after the mask, so "Password=abc\r" becomes "Password=***\r" and the line ends stay
            // as they were.
            const bool cr = line.endsWith(u'\r');
            line = line.left(equals + 1) + kMasked + (cr ? QStringLiteral("\r") : QString());
        }
    }
    return lines.join(u'\n');
}

QString RedactProtocolLogText(const QString& text)
{
    // The second group is what follows the method on the same line. "AUTH PLAIN abc" becomes "AUTH
    // PLAIN ***"; "AUTH LOGIN" alone has nothing to hide and stays.
    static const QRegularExpression auth(QStringLiteral("\\bAUTH\\s+(\\S+)(\\s+\\S.*)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression challenge(QStringLiteral("\\b334\\b"));
    QStringList lines = text.split(u'\n');
    bool answerFollows = false;
    for (QString& line : lines) {
        const bool cr = line.endsWith(u'\r');
        const QString body = cr ? line.chopped(1) : line;
        QString masked = body;
        // The line after a 334 reply is masked whole, unless it is itself such a reply, which is
        // kept and makes the next line the answer.
        if (answerFollows && !challenge.match(body).hasMatch()) {
            masked = kMasked;  // the client's answer to a challenge carries the credentials
        } else if (const auto m = auth.match(body); m.hasMatch() && m.capturedLength(2) > 0) {
            masked = body.left(m.capturedEnd(1)) + u' ' + kMasked;
        }
        // Judged by the unmasked line and set afresh each time, so one challenge covers just the
        // one line after it.
        answerFollows = challenge.match(body).hasMatch();
        line = masked + (cr ? QStringLiteral("\r") : QString());
    }
    return lines.join(u'\n');
}

QString GetAdditionalDetailsText(const QString& memoText, bool placeholderShown)
{
    // The placeholder is not the user's own text, so it counts as nothing entered, as does a memo
    // of blanks only; both give "Additional details: None".
    const QString details = placeholderShown || memoText.trimmed().isEmpty() ? QStringLiteral("None") : memoText;
    return QStringLiteral("Additional details: ") + details + QStringLiteral("\r\n");
}

QString ShowReportText(const TDiagnosticsReport& report, const QString& mailAddress, const QString& details)
{
    QString text = QStringLiteral(
        "The information shown below will be sent to Kelvanorix.\r\nIn addition, an image of the screen, and files "
        "related to\r\nprogram operation will be sent.\r\n\r\n");
    if (!report.attachments.empty()) {
        text += QStringLiteral("The following files will be sent:\r\n\r\n");
        int i = 0;
        for (const TReportAttachment& attachment : report.attachments)
            text += QStringLiteral("  File %1: %2\r").arg(++i, 2).arg(attachment.fileName);
        text += u'\r';
    }
    text += QStringLiteral("Mail recipient    : ") + mailAddress + QStringLiteral("\r\n") + details +
            QStringLiteral("\r\n") + report.text;
    return text;
}

}  // namespace kvw
