/*
 * Presents an error report to the user, who can view, save or mail it, close the program or carry
 * on. Installing the reporting makes this dialog the presenter, and each presentation pumps events
 * itself until the dialog is hidden. Both accepting and rejecting pass through done(), where
 * accepting first tries to mail the report and keeps the dialog open on failure. The mailed text
 * replaces the caller's report text only after a successful send.
 */
#include "shell/SendDiagnosticsReportDialog.h"

#include "foundation/FileUtilities.h"
#include "foundation/ProgramFolders.h"
#include "foundation/kwmessage.h"
#include "shell/HtmlHelp.h"
#include "shell/ReportMail.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

#include <unistd.h>

namespace kvw {

namespace {

constexpr int kYes = 6;

// Holds the replaceable closing action in a function-local static, made at first use. The default
// _exit ends the process without running destructors or atexit handlers.
std::function<void()>& CloseApplication()
{
    static std::function<void()> close = [] { ::_exit(EXIT_FAILURE); };
    return close;
}

const QString kBody = QStringLiteral(
    "Click on:\n\n  -   \"Show Report\" to see what's in the report,\n  -   \"Save Report\" to save the report as a "
    "text file,\n  -   \"Send Report\" to send the report to Kelvanorix,\n  -   \"Exit Program\" to close the "
    "program, or\n  -   \"Continue\" to exit back to your program.");

// A report tells what the program and its user did: the owner's alone.
bool WriteText(const QString& fileName, const QString& text)
{
    return SavePrivateFileAtomically(fileName, text.toUtf8());
}

}  // namespace

const QString TSendDiagnosticsReportDialog::kPlaceholder = QStringLiteral(
    "It will help us to diagnose problems you may be having if you can describe here what you were doing when the "
    "problem occurred.");

// The report is held by reference and must outlive the dialog; the request is copied.
TSendDiagnosticsReportDialog::TSendDiagnosticsReportDialog(TDiagnosticsReport& report,
                                                           const TReportDialogRequest& request, QWidget* parent)
    : QDialog(parent), FReport(report), FRequest(request)
{
    setWindowTitle(request.caption);
    auto* layout = new QGridLayout(this);
    auto* header = new QLabel(request.header, this);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    layout->addWidget(header, 0, 0, 1, 3);
    auto* subHeader = new QLabel(request.subHeader, this);
    subHeader->setWordWrap(true);
    layout->addWidget(subHeader, 1, 0, 1, 3);
    layout->addWidget(new QLabel(kBody, this), 2, 0, 1, 3);
    FMemo = new QPlainTextEdit(kPlaceholder, this);
    FMemo->setStyleSheet(QStringLiteral("color: silver"));
    FMemo->installEventFilter(this);
    layout->addWidget(FMemo, 3, 0, 1, 3);

    FSend = new QPushButton(QStringLiteral("Send Report"), this);
    auto* carryOn = new QPushButton(QStringLiteral("Continue"), this);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    auto* exitProgram = new QPushButton(QStringLiteral("Exit Program"), this);
    auto* show = new QPushButton(QStringLiteral("Show Report"), this);
    auto* save = new QPushButton(QStringLiteral("Save Report"), this);
    const QList<QPushButton*> buttons{show, save, FSend, exitProgram, carryOn, help};
    // Three buttons to a row from grid row 4 on: index 2, Send Report, lands in row 4, column 2,
    // and index 3, Exit Program, in row 5, column 0.
    for (int i = 0; i < buttons.size(); ++i)
        layout->addWidget(buttons[i], 4 + i / 3, i % 3);
    connect(FSend, &QPushButton::clicked, this, &QDialog::accept);
    connect(carryOn, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { HtmlHelpShowContext(FRequest.helpButtonContext); });
    connect(exitProgram, &QPushButton::clicked, this, &TSendDiagnosticsReportDialog::ExitProgram);
    connect(show, &QPushButton::clicked, this, &TSendDiagnosticsReportDialog::ShowReport);
    connect(save, &QPushButton::clicked, this, [this] { SaveReport({}); });
}

void TSendDiagnosticsReportDialog::SetCloseApplication(std::function<void()> close)
{
    CloseApplication() = std::move(close);
}

bool TSendDiagnosticsReportDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only the first focus empties the memo; once the flag is down, the user's own words survive a
    // later return to the field.
    if (watched == FMemo && event->type() == QEvent::FocusIn && FPlaceholderShown) {
        FPlaceholderShown = false;
        FMemo->clear();
        FMemo->setStyleSheet(QStringLiteral("color: black"));
    }
    return QDialog::eventFilter(watched, event);
}

QString TSendDiagnosticsReportDialog::GetAdditionalDetailsText() const
{
    // The kvw:: picks the free function of the same name; without it the lookup would stop at this
    // member. The flag says whether the memo still holds the placeholder instead of the user's
    // words.
    return kvw::GetAdditionalDetailsText(FMemo->toPlainText(), FPlaceholderShown);
}

void TSendDiagnosticsReportDialog::ShowReport()
{
    // Built afresh at each click, from the details typed so far.
    const QString text =
        ShowReportText(FReport, ReportMailOptions().DiagnosticsAddress, GetAdditionalDetailsText());
    ForcePrivateDirectories(QFileInfo(FRequest.previewFileName).path());
    if (!WriteText(FRequest.previewFileName, ReportFileText(text))) {
        ShowErrorDialog(QStringLiteral("The diagnostics report could not be viewed.\r\rError: %1")
                            .arg(QStringLiteral("the preview file could not be written")),
                        FRequest.errorHelpContext);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(FRequest.previewFileName)))
        ShowErrorDialog(QStringLiteral("Cant open a text viewer to display file %1").arg(FRequest.previewFileName),
                        FRequest.errorHelpContext);
}

void TSendDiagnosticsReportDialog::SaveReport(const QString& fileName)
{
    // A given name skips the question. Cancelling the file dialog returns an empty name, and an
    // empty target below writes nothing and reports no error.
    const QString target = ReportTextFileName(
        fileName.isEmpty() ? QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("*.txt"))
                           : fileName);
    if (!target.isEmpty() && !WriteText(target, ReportFileText(FReport.text)))
        ShowErrorDialog(QStringLiteral("The report could not be saved to %1").arg(target), FRequest.errorHelpContext);
}

bool TSendDiagnosticsReportDialog::SendReport()
{
    // Each attempt builds a new mail, so details added after a failed send are included in the
    // next one.
    const TReportMail mail = BuildReportMail(FReport, FRequest.isException,
                                             CurrentReportMailFacts(FRequest.applicationName),
                                             GetAdditionalDetailsText(), GetErrorLogsFolder());
    QString error;
    if (SendReportMail(mail, error)) {
        // The caller's report now holds the text as mailed, recipient and details included. After
        // a failure it stays as it was, or the next attempt would put those lines in front a
        // second time.
        FReport.text = mail.reportText;
        return true;
    }
    const QString address = ReportMailOptions().DiagnosticsAddress;
    ShowErrorDialog(QStringLiteral("The diagnostics report could not be sent.\r(Error %1)\r\rPlease click on "
                                   "\"Save Report\" to save the bug report in a text file\rand email the file to %2")
                        .arg(error, address),
                    FRequest.errorHelpContext);
    return false;
}

void TSendDiagnosticsReportDialog::ExitProgram()
{
    // Starts as something other than Yes, so the program closes only on an explicit Yes.
    int response = 0;
    ShowVerifyDialog(QStringLiteral("This will close your program and you will lose any unsaved settings\r\rAre you "
                                    "sure you want to exit?"),
                     response, FRequest.helpButtonContext);
    if (response == kYes)
        CloseApplication()();
}

// Reached from both accept() and reject(): Continue goes straight to closing, while Send Report
// closes only once the mail has gone.
void TSendDiagnosticsReportDialog::done(int result)
{
    if (result == QDialog::Accepted && !SendReport())
        return;  // a failed send keeps the dialog open, so the report can be saved instead
    QDialog::done(result);
}

void ShowSendDiagnosticsReportDialog(TDiagnosticsReport& report, const TReportDialogRequest& request)
{
    TSendDiagnosticsReportDialog dialog(report, request);
    // Not exec(): an exception may come after the main loop was told to quit, when a nested
    // event loop would return at once and the report would never be seen.
    dialog.setModal(true);
    dialog.show();
    // WaitForMoreEvents sleeps until something happens, so the loop does not spin. It ends when
    // QDialog::done() hides the dialog.
    while (dialog.isVisible())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void InstallExceptionReporting()
{
    InstallTerminateHandler();
    InstallCrashSignalHandlers(GetErrorLogsFolder());
    SetReportDialogPresenter(ShowSendDiagnosticsReportDialog);
    SetReportConfirmation([](const QString& text, int helpContext) {
        int response = 0;
        ShowVerifyDialog(text, response, helpContext);
        return response == kYes;
    });
    // Comes last because handling a crash from the previous run needs the presenter and the
    // confirmation set above.
    const QString crash = TakePendingCrashReport(GetErrorLogsFolder());
    if (!crash.isEmpty())
        HandleUnhandledException(QStringLiteral("The program ended unexpectedly last time.\r") + crash);
}

}  // namespace kvw
