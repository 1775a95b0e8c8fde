/*
 * Turns the trips of one or more data windows into files on disk and a single e-mail that carries
 * them. For each window the run settles unsaved edits, composes the names, writes the KVX file
 * where needed and then the PDF, and adds the chosen paths to a comma text. That text goes once to
 * SendEmailByConfiguredRoute, which picks the mail client or the SMTP queue. The writing steps
 * return an empty TEmailStep on success; the first failure or cancel ends the run before anything
 * is sent, and files written by then stay on disk.
 */
#include "distribution/EmailDataFiles.h"

#include "distribution/EmailRoute.h"

#include "datafiles/KV6FormattedFoldersAndFilenames.h"
#include "datawindow/KV6ChildSaveCheck.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KVWMainFormServices.h"
#include "distribution/MailClientRoute.h"
#include "distribution/SMTPEmailQueue.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FileUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ProgramFolders.h"
#include "foundation/StringUtilities.h"
#include "foundation/SuccessNotices.h"
#include "foundation/kwmessage.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/MetaStringsRoutines.h"
#include "reports/KV6ReportGeneration.h"
#include "settings/ProgramSettings.h"

#include <QFileInfo>

#include <exception>
#include <optional>

namespace kvw {

namespace {

namespace src = KV6DataSetSource;

constexpr int kWriteHelpContext = 100025;
constexpr int kFolderHelpContext = 100026;
constexpr int kSendHelpContext = 50115;

constexpr int kSpeedKVX = 0;
constexpr int kSpeedPDF = 1;
constexpr int kSpeedBoth = 2;

// The freeze detection would take the wait for the mail client or a long report for a hang.
class TFreezeDetectionPause {
public:
    // Tied to scope, so the early returns and exceptions of the e-mail commands resume the
    // detection too.
    TFreezeDetectionPause() { PauseFreezeDetection(); }
    ~TFreezeDetectionPause() { ResumeFreezeDetection(); }
    TFreezeDetectionPause(const TFreezeDetectionPause&) = delete;
    TFreezeDetectionPause& operator=(const TFreezeDetectionPause&) = delete;
};

// An empty TEmailStep means the step succeeded or had nothing to do; callers test it before they
// start the next step.
struct TEmailFailure {
    QString Text;
    int HelpContext = 0;
};
using TEmailStep = std::optional<TEmailFailure>;

// The folder texts differ between the menu commands and the toolbar button; kiosk operation
// names no paths.
struct TFolderTexts {
    const char* KVXKiosk;
    const char* KVX;
    const char* PDFKiosk;
    const char* PDF;
};
constexpr TFolderTexts kMenuFolderTexts{"Unable to create folder", "Unable to create folder %s",
                                        "Unable to create folder for emailing", "Unable to create folder %s for emailing"};
constexpr TFolderTexts kSpeedFolderTexts{"Unable to create folder for emailing",
                                         "Unable to create folder %s for emailing", "Unable to create folder for PDF",
                                         "Unable to create folder %s for PDF"};

// The path replaces the %s of the second text; the kiosk text is translated as it stands because
// it has no placeholder.
TEmailFailure Failure(const char* kioskText, const char* text, const QString& path, int helpContext)
{
    if (KioskMode())
        return {Translate(QString::fromLatin1(kioskText)), helpContext};
    return {TranslateFormat(QString::fromLatin1(text), {path}), helpContext};
}

TEmailStep WriteKVXForEmail(TKV6MDIChildDataForm& window, const TEmailFileNames& names, const TFolderTexts& texts)
{
    // A window on a local file has nothing to write: KVXFile already names that file, and the
    // caller attaches it from where it lies.
    if (!names.WriteKVX)
        return std::nullopt;
    // The folder has to exist before the save, and a folder that cannot be made gets its own text
    // and help context, apart from a failed write.
    if (!EnsureFolderExists(names.KVXFolder))
        return Failure(texts.KVXKiosk, texts.KVX, names.KVXFolder, kFolderHelpContext);
    if (!window.SaveChildDataSetToFile(names.KVXFile, KioskMode()))
        return Failure("Unable to save KVX file for emailing", "Unable to save KVX file %s for emailing", names.KVXFile,
                       kWriteHelpContext);
    return std::nullopt;
}

// Unlike the KVX step this has no WriteKVX test: the report is rendered anew for every source,
// local files included.
TEmailStep WritePDFForEmail(TKV6MDIChildDataForm& window, const TEmailFileNames& names, const TFolderTexts& texts)
{
    if (!EnsureFolderExists(names.PDFFolder))
        return Failure(texts.PDFKiosk, texts.PDF, names.PDFFolder, kFolderHelpContext);
    // The report writer directly: the window's own save would show a second error dialog.
    if (!RenderDataWindowReportToPDFFile(window, names.PDFFile))
        return Failure("Unable to save PDF report file for emailing", "Unable to save PDF report file %s for emailing",
                       names.PDFFile, kWriteHelpContext);
    return std::nullopt;
}

QString WithPDFExtension(const QString& fileName)
{
    // Only the last suffix is replaced, so "trip.2.kvx" gives "trip.2.pdf".
    const QFileInfo info(fileName);
    return info.completeBaseName() + QStringLiteral(".pdf");
}

// A data file whose window holds edits not yet in it is attached as it stands on disk: the user is
// asked to save first, as closing the window asks. False when the user cancelled.
bool EditsSavedOrDeclined(TKV6MDIChildDataForm& window)
{
    const std::uint8_t source = window.DataSet().DataSource;
    if (source != src::File && source != src::LegacyFile)
        return true;  // the file attached is written from the window's data set
    // Any answer but Cancel goes on, so a user who declines to save still sends the file, without
    // the edits.
    return CheckIfKV6MDIChildNeedsSaving(window) != ChildAnswer::Cancel;
}

// The windows an e-mail run takes: the active one, or every data window in the main window's order.
std::vector<TKV6MDIChildDataForm*> ChosenWindows(bool allWindows)
{
    if (allWindows)
        return KV6DataWindows();
    // Without an active window the list is empty, and DoEmailFiles then ends without a message.
    TKV6MDIChildDataForm* active = GetActiveKV6MDIChild();
    return active ? std::vector<TKV6MDIChildDataForm*>{active} : std::vector<TKV6MDIChildDataForm*>{};
}

}  // namespace

bool ComposeEmailFileNames(const TKV6LoggerDataSet& dataSet, TEmailFileNames& names)
{
    // Cleared first, so that WriteKVX or a path left from an earlier use cannot survive into a
    // source that does not set it.
    names = {};
    switch (dataSet.DataSource) {
    case src::Logger:
        names.WriteKVX = true;
        if (KioskMode()) {
            names.KVXFolder = FormattedEmailKVXFolder(dataSet);
            names.KVXFile = names.KVXFolder + FormattedEmailKVXFileName(dataSet);
            names.PDFFolder = FormattedEmailPDFFolder(dataSet);
            names.PDFFile = names.PDFFolder + FormattedEmailPDFFileName(dataSet);
            // Returns rather than breaks, so kiosk names leave the sequence number as it was.
            return true;
        }
        names.KVXFolder = FormattedKVXFolder(dataSet);
        names.KVXFile = names.KVXFolder + FormattedKVXFileName(dataSet);
        names.PDFFolder = FormattedPDFFolder(dataSet);
        names.PDFFile = names.PDFFolder + FormattedPDFFileName(dataSet);
        break;
    case src::File:
    case src::LegacyFile: {
        const QFileInfo file(dataSet.DataFileID);
        names.KVXFolder = IncludeTrailingSlash(file.absolutePath());
        names.KVXFile = file.absoluteFilePath();
        // The report goes where reports go: the file's own folder may be a received mail's or
        // another user's, not a place to write into unasked.
        names.PDFFolder = FormattedPDFFolder(dataSet);
        names.PDFFile = names.PDFFolder + WithPDFExtension(file.fileName());
        // The KVX name is the existing file's own and uses up no sequence number, hence the return
        // past the increment.
        return true;
    }
    case src::WebFile:
    case src::WebLegacyFile: {
        // A web file keeps the name it has in the store; just the last part of DataFileID is used,
        // and the local naming folder is put before it.
        const QString fileName = QFileInfo(dataSet.DataFileID).fileName();
        names.WriteKVX = true;
        names.KVXFolder = FormattedKVXFolder(dataSet);
        names.KVXFile = names.KVXFolder + fileName;
        names.PDFFolder = FormattedPDFFolder(dataSet);
        names.PDFFile = names.PDFFolder + WithPDFExtension(fileName);
        break;
    }
    default:
        return false;
    }
    // Reached only by the cases that break. It must follow the composing, so that the KVX and PDF
    // names of one window are formed under the same number and the next window gets a new one.
    IncrementSequenceNumber();
    return true;
}

bool SendEmailByConfiguredRoute(const TKV6LoggerDataSet& dataSet, const QString& attachments, bool showDialog,
                                QString& message)
{
    // A route that cannot send queues nothing: a job would only fail its retries unseen.
    if (const TEmailRouteProblem problem = EmailRouteProblem()) {
        message = problem.Text;
        return false;
    }
    const EmailSettings& e = GlobalSettings().Email;
    // The templates are filled from this one data set, while the attachments text may hold the
    // files of several windows.
    const QString subject = ReplaceEmailSubjectMetaStrings(&dataSet, e.Subject, e.From, e.To, attachments);
    const QString body =
        ReplaceEmailBodyMetaStrings(&dataSet, e.Message.join(QStringLiteral("\r\n")), e.From, attachments, e.To);
    // The From setting serves twice: its text without the bracketed part becomes the sender's
    // name, the bracketed part the address.
    const QString fromName = RemoveBracketedText(e.From);
    const QString fromAddress = ExtractBracketedText(e.From);
    const QString recipients = PlainListToCommaText(e.To);
    if (e.UseMAPI)
        return SendFilesByMAPI(fromName, fromAddress, recipients, subject, body, attachments, showDialog, message);
    // True from the queue means the job was accepted, not that the mail went out; on false the
    // reason is handed back in message.
    if (!QueueSMTPEmailWithAttachments(fromName, fromAddress, recipients, subject, body, attachments, message))
        return false;
    // Sending happens later on the queue's thread, which tells how it went.
    ShowInformationPanelSuccess(TranslateFormat(QStringLiteral("Email to %s queued for sending"), {e.To.trimmed()}));
    return true;
}

// Sends one e-mail however many windows take part: three windows with both flags set give six
// attachments. Cancelling the save question for any window abandons the whole run, as does a data
// set without a usable source.
void DoEmailFiles(bool attachKVX, bool attachPDF, bool allWindows)
{
    const TFreezeDetectionPause pause;
    try {
        QString attachments;
        const TKV6MDIChildDataForm* last = nullptr;
        for (TKV6MDIChildDataForm* window : ChosenWindows(allWindows)) {
            if (!EditsSavedOrDeclined(*window))
                return;
            TEmailFileNames names;
            if (!ComposeEmailFileNames(window->DataSet(), names))
                return;
            // Not tied to attachKVX: a PDF run on a logger or web data set also leaves its KVX
            // file on disk, and the flag decides only whether it is attached.
            TEmailStep failure = WriteKVXForEmail(*window, names, kMenuFolderTexts);
            if (!failure && attachKVX)
                AddCommaTextItem(attachments, names.KVXFile);
            if (!failure && attachPDF) {
                failure = WritePDFForEmail(*window, names, kMenuFolderTexts);
                if (!failure)
                    AddCommaTextItem(attachments, names.PDFFile);
            }
            if (failure) {
                ShowErrorDialog(failure->Text, failure->HelpContext);
                return;
            }
            // The last window handled supplies the data set for subject and body; with three
            // windows that is the third.
            last = window;
        }
        // Still null when there was no window to take, so no e-mail without attachments goes out.
        if (!last)
            return;
        QString message;
        if (!SendEmailByConfiguredRoute(last->DataSet(), attachments, GlobalSettings().Email.ShowMessage, message))
            ShowErrorDialog(message, kSendHelpContext);
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("DoEmailFiles"), QString::fromLocal8Bit(e.what()));
    }
}

void DoEmailKVFile() { DoEmailFiles(true, false, false); }
void DoEmailPDFFile() { DoEmailFiles(false, true, false); }
void DoEmailKVAndPDFFiles() { DoEmailFiles(true, true, false); }
void DoEmailAllKVFiles() { DoEmailFiles(true, false, true); }
void DoEmailAllPDFFiles() { DoEmailFiles(false, true, true); }
void DoEmailAllKVAndPDFFiles() { DoEmailFiles(true, true, true); }

void DoSpeedEmailKVAndPDFDataFiles()
{
    TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
    if (!window)
        return;
    const TFreezeDetectionPause pause;
    try {
        if (!EditsSavedOrDeclined(*window))
            return;
        const int choice = GlobalSettings().Email.SpeedButton;
        // "OK" marks success and is compared at the end, so a route that succeeds must leave or
        // set exactly this text; the return value of the send is not looked at.
        QString message = QStringLiteral("OK");
        TEmailFileNames names;
        TEmailStep failure;
        // Here a data set without a source is reported to the user, whereas the menu commands just
        // stop.
        if (!ComposeEmailFileNames(window->DataSet(), names))
            failure = TEmailFailure{Translate(QStringLiteral("Unable to email file as no data is loaded")), 0};
        // Each step runs only while failure is empty, so the text shown is that of the first one
        // that failed.
        if (!failure)
            failure = WriteKVXForEmail(*window, names, kSpeedFolderTexts);
        if (!failure && (choice == kSpeedPDF || choice == kSpeedBoth))
            failure = WritePDFForEmail(*window, names, kSpeedFolderTexts);
        if (failure) {
            message = failure->Text;
        } else {
            QString attachments;
            // With a SpeedButton of 1 the KVX step above has still run, but only the PDF path is
            // added; with 2 both are, KVX first.
            if (choice == kSpeedKVX || choice == kSpeedBoth)
                AddCommaTextItem(attachments, names.KVXFile);
            if (choice == kSpeedPDF || choice == kSpeedBoth)
                AddCommaTextItem(attachments, names.PDFFile);
            SendEmailByConfiguredRoute(window->DataSet(), attachments, GlobalSettings().Email.ShowMessage, message);
        }
        if (message != QLatin1String("OK"))
            ShowErrorDialog(message, kSendHelpContext);
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("DoSpeedEmailKVAndPDFDataFiles"), QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace kvw
