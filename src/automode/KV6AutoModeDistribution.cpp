// The automatic mode's read of a logger and what it does with the trip: saves, archives and
// uploads the KVX file and the PDF report, prints it and e-mails the files, as [Auto Mode] asks.

#include "automode/KV6AutoModeForm.h"
#include "automode/KV6AutoModeSequence.h"
#include "automode/KV6AutoModeSteps.h"
#include "datafiles/KV6FormattedFoldersAndFilenames.h"
#include "datafiles/KV6SaveDatafiles.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6PreviousFilesListRoutines.h"
#include "datawindow/KVWMainFormServices.h"
#include "distribution/EmailDataFiles.h"
#include "distribution/WebSaveDataFiles.h"
#include "distribution/WebTransactionData.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "foundation/kwmessage.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggerops/KV6LoggerOperationAccounts.h"
#include "loggerops/KV6LoggerOperationWindow.h"
#include "reports/KV6ReportGeneration.h"
#include "reports/KV6ReportValueRanges.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"

#include <QCoreApplication>
#include <QDir>
#include <QProgressBar>

namespace kvw {

namespace {

// Where one kind of file goes: a local path to write and whether it is the e-mail archive.
struct TFileTarget {
    // Targets() joins folder and name with nothing between them, so this text has to end in its
    // own separator. It is kept beside the path because CreateFolder must make it before the file
    // is written.
    QString folder;
    QString path;
    // Selects the wording of the events, and in SaveKVX also keeps the file out of the recent
    // files.
    bool archive = false;
};

// Judges by the logger's mode alone, before any sample is asked for. True means the run has
// already been failed with WrongMode and the operator told, so the caller only has to return.
// Modes other than Ready and StartDelay pass through to the read.
bool LoggerHasNothingToRead(TAutoModeRun& run)
{
    TKV6LoggerInterface& facade = run.facade;
    const TKV6LoggerMode mode = facade.GetLoggerMode();
    // A ready logger is worth reading only when it is not configured and still holds recorded
    // data. Configured, or with nothing recorded, it is turned away here.
    if (mode == KV6LoggerMode::Ready && (facade.LoggerIsConfigured() || !facade.LoggerHoldsRecordedData())) {
        run.Fail(AutoModeResult::WrongMode);
        run.form.Progress(Translate(QStringLiteral("Logger in ready mode and has no samples to read.")));
        return true;
    }
    if (mode == KV6LoggerMode::StartDelay) {
        run.Fail(AutoModeResult::WrongMode);
        run.form.Progress(Translate(QStringLiteral("Logger in start delay mode and has no samples to read.")));
        return true;
    }
    return false;
}

// Brings the trip into the work window's data set. True means that the read succeeded and that the
// logger at its end was still the one identified; in the other cases nothing may be distributed.
bool ReadSamples(TAutoModeRun& run)
{
    TfrmKV6AutoMode& form = run.form;
    TKV6LoggerInterface& facade = run.facade;
    // The kernel read can fail the run, so its outcome is tested before the progress bar is shown;
    // an early return then leaves no bar behind.
    run.ReadKernel();
    if (!run.OK())
        return false;
    form.Progress(Translate(QStringLiteral("Reading logger data")));
    QProgressBar& bar = form.ProgressBar();
    bar.setValue(0);
    bar.show();
    facade.ReadLoggerSamplesNoDump(
        [&form, &bar](void*, int, int done, int total, bool& abort) {
            // A total of zero would divide by zero, so the bar stays where it is. The product is
            // made in 64 bits because done * 100 passes the 32-bit limit from 21,474,837 on;
            // 30,000,000 of 40,000,000 gives 75. The cap keeps the value within the bar's range of
            // 0 to 100.
            if (total > 0)
                bar.setValue(int(std::min<std::int64_t>(std::int64_t(done) * 100 / total, 100)));
            // Keeps Stop and Escape working during a long read.
            QCoreApplication::processEvents();
            // Asked after the events were handled, so a Stop clicked during that call aborts the
            // read in this same callback and not one step later.
            abort = !form.Running();
        },
        nullptr);
    const bool read = facade.LastResultCode() == KV6Result::OK;
    // The identity noted earlier in the run is preferred. Without one, the comparison below can
    // only use what the facade reports now, after the read.
    const TLoggerIdentity identified = run.target.Identity().value_or(LoggerIdentityOf(facade));
    if (!read) {
        TellLoggerChangedDuringFailedRead(facade, QStringLiteral("AutoMode"), identified);
        form.Progress(run.NamingTheLogger(SafeFormat(Translate(QStringLiteral("Read error: %s")),
                                                     {facade.GetLastErrorText()})));
    }
    bar.hide();
    // A read that failed for another reason, or was stopped, is finished here too, although the
    // function still returns false. Only the code for a different logger skips this step, since
    // that data set is cleared below.
    if (facade.LastResultCode() != kNotTheLoggerRead)
        FinishLoggerDataRead(run.work);
    // A logger swapped during the read gave a trip of two loggers: nothing of it is kept.
    if (facade.LastResultCode() == kNotTheLoggerRead ||
        (read && !StillTheLoggerOK(facade, QStringLiteral("AutoMode"), identified, TOtherLoggerMet::DuringRead))) {
        run.work.ClearChildDataSet();
        return false;
    }
    return read;
}

// The e-mail archive (kiosk operation) and the ordinary save of one kind of file; an empty path
// is not written.
struct TFileTargets {
    TFileTarget archive;
    TFileTarget save;
    // The file an e-mail attaches.
    const QString& MailPath() const { return archive.path.isEmpty() ? save.path : archive.path; }
};

// Decides which of the two files are written. In kiosk operation an e-mailed file goes to the
// archive, and the ordinary save is filled only if saving is on. Otherwise e-mail alone still
// fills the ordinary save, because the mail needs a file to attach: with save off and email on,
// the file is written to folder + name. With both off, both paths stay empty and nothing is
// written.
TFileTargets Targets(bool save, bool email, const QString& folder, const QString& archiveFolder, const QString& name)
{
    TFileTargets targets;
    const bool archive = email && KioskMode();
    if (archive)
        targets.archive = {archiveFolder, archiveFolder + name, true};
    if (save || (email && !archive))
        targets.save = {folder, folder + name, false};
    return targets;
}

// Archive and save share one file name and differ only in their folder.
TFileTargets KVXTargets(const TKV6LoggerDataSet& dataSet, const AutoModeSettings& settings)
{
    return Targets(settings.SaveKVFile, settings.EmailKVFile, FormattedKVXFolder(dataSet),
                   FormattedEmailKVXFolder(dataSet), FormattedKVXFileName(dataSet));
}

TFileTargets PDFTargets(const TKV6LoggerDataSet& dataSet, const AutoModeSettings& settings)
{
    return Targets(settings.SaveReportAsPDF, settings.EmailPDF, FormattedPDFFolder(dataSet),
                   FormattedEmailPDFFolder(dataSet), FormattedPDFFileName(dataSet));
}

// mkpath also makes missing parents and returns true when the folder is already there, so repeated
// trips into one folder pass. A failure is told to the operator, logged, and recorded in the run,
// so the caller can simply return.
bool CreateFolder(TAutoModeRun& run, const QString& folder)
{
    if (QDir().mkpath(folder))
        return true;
    const QString text = SafeFormat(Translate(QStringLiteral("Unable to create folder %s")), {folder});
    run.form.Error(text);
    run.form.ErrorEvent(text);
    run.Fail(AutoModeResult::ErrorCreatingFolder);
    return false;
}

// A trip that cannot be saved must not be re-used or programmed over: the failure stops the
// logger's turn with the save's result.
void SaveKVX(TAutoModeRun& run, const TFileTarget& target)
{
    TfrmKV6AutoMode& form = run.form;
    TKV6LoggerDataSet& dataSet = run.work.DataSet();
    // The empty path is tested first: a target that was not asked for creates no folder and leaves
    // the run's result alone.
    if (target.path.isEmpty() || !CreateFolder(run, target.folder))
        return;
    if (!target.archive)
        form.Progress(SafeFormat(Translate(QStringLiteral("Saving KVX file %s")), {target.path}));
    else if (GlobalProgramState().Startup.Diagnostics)
        form.Progress(SafeFormat(QStringLiteral("Archiving KVX file %s"), {target.path}));
    TKV6InterfaceResult result = KV6Result::OK;
    SaveDatasetToKVXFile(dataSet, target.path, result);
    if (result != KV6Result::OK) {
        form.ErrorEvent(SafeFormat(target.archive ? QStringLiteral("Unable to archive KVX file to: %s")
                                                  : QStringLiteral("Unable to save KVX file to: %s"),
                                   {target.path}));
        run.Fail(result);
        return;
    }
    // An archived copy counts as saved just as an ordinary one does. In kiosk operation with only
    // e-mail on, the archive alone sets this.
    run.work.SetDataSaved(true);
    run.target.Kept(target.path);
    if (target.archive) {
        form.SuccessEvent(SafeFormat(QStringLiteral("KVX file archived to: %s"), {target.path}));
        return;
    }
    // One line a save: the file with the trip's figures.
    form.SuccessEvent(KVXSaveEventText(dataSet, target.path));
    AddToRecentFiles(target.path);
}

// Renders the report from the trip in the work window, not from a saved KVX file, so it works with
// KVX saving turned off. An empty path returns with the run still OK.
void SavePDF(TAutoModeRun& run, const TFileTarget& target)
{
    TfrmKV6AutoMode& form = run.form;
    const TKV6LoggerDataSet& dataSet = run.work.DataSet();
    if (target.path.isEmpty() || !CreateFolder(run, target.folder))
        return;
    if (!target.archive)
        form.Progress(SafeFormat(Translate(QStringLiteral("Saving PDF report file %s")), {target.path}));
    if (!RenderDataSetToPDFFile(dataSet, ReportContentOf(run.work), target.path)) {
        run.Fail(AutoModeResult::ErrorSavingReport);
        return;
    }
    form.SuccessEvent(SafeFormat(target.archive ? QStringLiteral("Report file archived to: %s")
                                                : QStringLiteral("Report file saved to: %s"),
                                 {target.path}));
}

// Only queued here: the web-save thread sends the copy later.
void SaveToWeb(TAutoModeRun& run, bool pdf)
{
    TfrmKV6AutoMode& form = run.form;
    TKV6LoggerDataSet& dataSet = run.work.DataSet();
    // The remote name is made from the trip itself and owes nothing to the local targets, so a web
    // save works without a local one.
    const QString webPath = pdf ? WebPDFRemoteName(dataSet) : WebKVXRemoteName(dataSet);
    form.Progress(SafeFormat(Translate(pdf ? QStringLiteral("Saving PDF report file %s to Web")
                                           : QStringLiteral("Saving KVX file %s to Web")),
                             {webPath}));
    TKV6InterfaceResult result = KV6Result::OK;
    if (pdf)
        SaveDataSetToWebPDFFileEx(dataSet, ReportContentOf(run.work), result, webPath);
    else
        SaveLoggerDataToWeb(dataSet, webPath, result);
    if (result != KV6Result::OK) {
        form.ErrorEvent(SafeFormat(pdf ? QStringLiteral("Unable to save report file to web: %s")
                                       : QStringLiteral("Unable to save KVX file to web: %s"),
                                   {webPath}));
        run.Fail(result);
        return;
    }
    if (pdf) {
        form.SuccessEvent(SafeFormat(QStringLiteral("Report file saved to web: %s"), {webPath}));
        return;
    }
    // The recent files take it once the upload has succeeded.
    form.SuccessEvent(SafeFormat(QStringLiteral("KVX file saved to web: %s"), {webPath}));
}

void PrintReport(TAutoModeRun& run)
{
    const TKV6LoggerDataSet& dataSet = run.work.DataSet();
    const QString serial = run.facade.GetSerialNumberText();
    run.form.Progress(SafeFormat(Translate(QStringLiteral("Printing report for: %s")), {serial}));
    // Takes its content from ReportContentOf, as the PDF file and the web copy do, so that paper
    // and files are built from the same source.
    if (!PrintDataSetReportAuto(dataSet, ReportContentOf(run.work))) {
        run.Fail(AutoModeResult::ErrorPrintingReport);
        return;
    }
    run.form.SuccessEvent(SafeFormat(QStringLiteral("Report file printed for: %s"), {serial}));
}

// Either path may be empty, but the caller makes sure that one of them is not. The first pair of
// texts therefore stands for the PDF alone, and the branches replace it when a KVX file is
// present.
void EmailFiles(TAutoModeRun& run, const QString& kvx, const QString& pdf)
{
    const char* doing = "Emailing PDF report file";
    const char* done = "Emailed PDF report file";
    if (!kvx.isEmpty() && !pdf.isEmpty()) {
        doing = "Emailing KVX data file and PDF report file";
        done = "Emailed KVX data file and PDF report file";
    } else if (!kvx.isEmpty()) {
        doing = "Emailing KVX data file";
        done = "Emailed KVX data file";
    }
    run.form.Progress(Translate(QString::fromLatin1(doing)));
    QString attachments;
    // An empty path is passed over so that it adds no blank item to the attachment list.
    for (const QString& file : {kvx, pdf})
        if (!file.isEmpty())
            AddCommaTextItem(attachments, file);
    QString message;
    if (!SendEmailByConfiguredRoute(run.work.DataSet(), attachments, false, message)) {
        run.Fail(AutoModeResult::ErrorEmailingFiles);
        ShowAlertDialog(message, kAutoModeHelpContext);
        return;
    }
    run.form.SuccessEvent(QString::fromLatin1(done));
}

}  // namespace

// Takes one logger from read to finished distribution. The order is KVX file, its web copy, PDF,
// its web copy, print and e-mail, and each step runs only while the run is OK, so the first
// failure skips the rest. The e-mail comes last because it attaches files written by the earlier
// steps.
void ReadAndDistribute(TAutoModeRun& run)
{
    if (LoggerHasNothingToRead(run) || !ReadSamples(run))
        return;
    // Reached only with the samples in hand; the early return above leaves the earlier value
    // standing.
    run.unreadStop = TAutoModeRun::TUnreadStop::None;
    TKV6MDIChildDataForm& work = run.work;
    // The read's account, which the mode's own lines tell; a save completes it with the file.
    TLoggerAccount read;
    read.logger = run.target.Identity().value_or(LoggerIdentityOf(run.facade));
    read.outcome = TActionOutcome::Done;
    read.readBack = FiguresOf(work.DataSet());
    // Recorded before the first save, so the read is accounted for even if a later step fails.
    run.target.Record(read);
    LogWebTransactionRead(work);
    work.DataSet().DataSource = KV6DataSetSource::Logger;
    // Has to come before SaveKVX, which sets the flag to true; done later, it would mark a saved
    // trip as unsaved.
    work.SetDataSaved(false);
    work.DataSet().ClearModifiedFlags();
    // A reference and not a copy, because the new sequence number at the end must reach the global
    // settings.
    AutoModeSettings& settings = GlobalSettings().AutoMode;
    // Names come from the trip as read, before a save turns it into a file.
    const TFileTargets kvx = KVXTargets(work.DataSet(), settings);
    const TFileTargets pdf = PDFTargets(work.DataSet(), settings);
    // The archive is written first, so when it fails the ordinary save is not tried either.
    SaveKVX(run, kvx.archive);
    if (run.OK())
        SaveKVX(run, kvx.save);
    if (run.OK() && settings.WebSaveKVFile)
        SaveToWeb(run, false);
    if (run.OK())
        SavePDF(run, pdf.archive);
    if (run.OK())
        SavePDF(run, pdf.save);
    if (run.OK() && settings.WebSaveReportAsPDF)
        SaveToWeb(run, true);
    if (run.OK() && settings.PrintReport)
        PrintReport(run);
    // MailPath() also returns a path when only saving was asked for, so the e-mail setting has to
    // be tested here, or a file that was merely saved would be mailed.
    const QString kvxMail = settings.EmailKVFile ? kvx.MailPath() : QString();
    const QString pdfMail = settings.EmailPDF ? pdf.MailPath() : QString();
    if (run.OK() && (!kvxMail.isEmpty() || !pdfMail.isEmpty()))
        EmailFiles(run, kvxMail, pdfMail);
    // The number moves on only after every requested step succeeded; a failed trip leaves it as it
    // was.
    if (run.OK())
        settings.SequenceNumber = NextSequenceNumber(settings.SequenceNumber);
}

}  // namespace kvw
