/*
 * Checks how a diagnostics report becomes a mail and how the dialog lets the user describe,
 * preview, save or send it. The first test calls the mail builder directly with fixed facts; the
 * others drive a dialog over the fixture's Report and Request. A recording presenter stands in for
 * message boxes and a lambda for the mail transport, so a click on the send button runs to its end
 * inside the test. The presenter, the mail sender and the close action are global hooks, which the
 * fixture puts back after each test.
 */
#include "shell/SendDiagnosticsReportDialog.h"

#include "foundation/ExceptionReportingUtilities.h"
#include "foundation/ProgramFolders.h"
#include "foundation/UserInterfacePresenter.h"
#include "shell/ReportMail.h"

#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvw {
namespace {

// Records the text of each message and answers at once with the button a test has chosen, so no
// message box waits for a user.
class AnsweringPresenter : public IUserInterfacePresenter {
public:
    TMessageAnswer ShowMessage(const TMessageRequest& request) override
    {
        Shown << request.Text;
        return {Answer, false};
    }
    void Beep() override {}
    void ShowInformationPanelMessage(const QString&) override {}
    // A fixed six units a character keeps measured widths independent of the fonts installed.
    int TextWidth(const QString& text) override { return int(text.size()) * 6; }
    IProgressWindow* ProgressWindow() override { return nullptr; }

    QStringList Shown;
    // Read at the time of each message, so a test can change it between two calls on the same
    // dialog.
    int Answer = mrOk;
};

// With the facts given by hand, the expected text does not depend on the machine the test runs on.
TEST(ReportMail, SubjectAndBodyOfBothKinds)
{
    // The fields are filled by position, so their order here matters. The empty string is the
    // workgroup: it leaves two spaces in a row in the ID and nothing after "Workgroup: " in the
    // body.
    TReportMailFacts facts{QStringLiteral("KVW Retail"), QStringLiteral("6.01.0.001"), QStringLiteral("Debian 12"),
                           QStringLiteral("01-02-2026 03:04:05"), QStringLiteral("02-02-2026 10:00:00"),
                           QStringLiteral("English"), QString(), QStringLiteral("bench"), QStringLiteral("fred")};
    TDiagnosticsReport report = NewDiagnosticsReport(QStringLiteral("KVW Exception Report 2026-02-02 10-00-00"),
                                                     QStringLiteral("Boom"), QStringLiteral("Boom"),
                                                     QStringLiteral("TEXT"));
    // NewDiagnosticsReport is not given a class, so it is set separately; the body shows it on a
    // line before the exception text.
    report.exceptionClass = QStringLiteral("std::out_of_range");
    const TReportMail mail = BuildReportMail(report, true, facts, QStringLiteral("Additional details: None\r\n"),
                                             QStringLiteral("/logs"));
    const QString id = QStringLiteral("KVW Retail 6.01.0.001 Debian 12 Boom 00000000  bench fred");
    EXPECT_EQ(ReportMailID(facts, report), id);
    EXPECT_EQ(mail.subject, QStringLiteral("Kelvanorix Exception Report ") + id);
    EXPECT_TRUE(mail.body.startsWith(QStringLiteral("Kelvanorix exception report attached.\r\n\r\nID: ") + id +
                                     QStringLiteral("\r\nApplication: KVW Retail\r\nProgram Version: 6.01.0.001\r\n"
                                                    "Program Date: 01-02-2026 03:04:05\r\n")));
    EXPECT_TRUE(mail.body.contains(QStringLiteral("\r\nException class: std::out_of_range\r\nException: Boom\r\n")));
    EXPECT_TRUE(mail.body.endsWith(QStringLiteral("Workgroup: \r\nComputer: bench\r\nUsername: fred\r\n")));
    // The details go between the recipient line and the report's own text, with a blank line
    // before "TEXT".
    EXPECT_EQ(mail.reportText, QStringLiteral("Mail recipient    : ") + ReportMailOptions().DiagnosticsAddress +
                                   QStringLiteral("\r\nAdditional details: None\r\n\r\nTEXT"));
    // The archive name is the log folder, the report's name and ".zip".
    EXPECT_EQ(mail.archiveFile, QStringLiteral("/logs/KVW Exception Report 2026-02-02 10-00-00.zip"));
    EXPECT_EQ(mail.senderName, QStringLiteral("Kelvanorix Diagnostics"));

    // The second argument says whether this is an exception. A report the user asked for has a
    // fixed subject, and its ID appears only in the body.
    const TReportMail user = BuildReportMail(report, false, facts, {}, QStringLiteral("/logs"));
    EXPECT_EQ(user.subject, QStringLiteral("Kelvanorix Diagnostics Report"));
    EXPECT_TRUE(user.body.startsWith(QStringLiteral("Kelvanorix diagnostics report attached.\r\n\r\nID: ")));
}

// Holds what a dialog needs to outlive it: the request, the report and the presenter.
class SendDiagnosticsReportDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // The presenter is registered by its address, so it has to be removed before the fixture
        // and its Dialogs member are destroyed.
        SetUserInterfacePresenter(&Dialogs);
        Request.isException = true;
        Request.applicationName = QStringLiteral("KVW Retail");
        Request.helpButtonContext = kExceptionReportHelpContext;
        Request.previewFileName = Dir.filePath(QStringLiteral("Exception Report Preview.txt"));
        Request.caption = QStringLiteral("Program Error");
    }
    void TearDown() override
    {
        SetUserInterfacePresenter(nullptr);
        SetReportMailSender({});
        // Replaces the lambda of the exit test, which refers to a local counter that is gone by
        // now. From here a close request really ends the process, with a failure status.
        TSendDiagnosticsReportDialog::SetCloseApplication([] { ::_exit(EXIT_FAILURE); });
    }

    QTemporaryDir Dir;
    AnsweringPresenter Dialogs;
    TReportDialogRequest Request;
    // The dialog works on this object itself, not on a copy, which is why tests can look here for
    // what sending changed. The "R" becomes the archive's name.
    TDiagnosticsReport Report = NewDiagnosticsReport(QStringLiteral("R"), QStringLiteral("E"), QStringLiteral("E"),
                                                     QStringLiteral("REPORT"));
};

// The hint is ordinary text in the memo, so the dialog must tell it from something the user typed.
TEST_F(SendDiagnosticsReportDialogTest, DetailsFromTheMemo)
{
    TSendDiagnosticsReportDialog dialog(Report, Request);
    EXPECT_EQ(dialog.Memo()->toPlainText(), TSendDiagnosticsReportDialog::kPlaceholder);
    EXPECT_EQ(dialog.GetAdditionalDetailsText(), QStringLiteral("Additional details: None\r\n"));
    // The dialog is never shown here and gets no focus of its own, so the event is sent by hand.
    // It must clear the hint.
    QFocusEvent focus(QEvent::FocusIn);
    QCoreApplication::sendEvent(dialog.Memo(), &focus);
    EXPECT_TRUE(dialog.Memo()->toPlainText().isEmpty());
    // Blanks alone count as no details.
    dialog.Memo()->setPlainText(QStringLiteral("   "));
    EXPECT_EQ(dialog.GetAdditionalDetailsText(), QStringLiteral("Additional details: None\r\n"));
    dialog.Memo()->setPlainText(QStringLiteral("Reading a logger"));
    EXPECT_EQ(dialog.GetAdditionalDetailsText(), QStringLiteral("Additional details: Reading a logger\r\n"));
}

// After a failed send the user can still try again or leave, so the dialog stays open and shows
// the sender's error text. Closing it must not start another send.
TEST_F(SendDiagnosticsReportDialogTest, FailedSendKeepsTheDialogOpenAndContinueClosesIt)
{
    int attempts = 0;
    SetReportMailSender([&](const TReportMail&, QString& error) {
        ++attempts;
        error = QStringLiteral("connection refused");
        return false;
    });
    TSendDiagnosticsReportDialog dialog(Report, Request);
    dialog.show();
    dialog.SendButton()->click();
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(Dialogs.Shown.size(), 1);
    EXPECT_TRUE(Dialogs.Shown[0].contains(QStringLiteral("(Error connection refused)")));
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(attempts, 1);
    // The failed attempt left the report unchanged; otherwise a second try would put the recipient
    // and details lines in twice.
    EXPECT_EQ(Report.text, QStringLiteral("REPORT"));
}

// A successful send closes the dialog as accepted, without a question to the user.
TEST_F(SendDiagnosticsReportDialogTest, SentMailCarriesTheArchiveAndTheDetails)
{
    TReportMail sent;
    SetReportMailSender([&](const TReportMail& mail, QString&) {
        // Copied, because the mail is looked at after the sender has returned.
        sent = mail;
        return true;
    });
    TSendDiagnosticsReportDialog dialog(Report, Request);
    dialog.show();
    dialog.SendButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(sent.subject.startsWith(QStringLiteral("Kelvanorix Exception Report KVW Retail ")));
    EXPECT_TRUE(sent.archiveFile.endsWith(QStringLiteral("/R.zip")));
    // After success the report itself carries the lines added for the mail, ahead of its original
    // text.
    EXPECT_TRUE(Report.text.endsWith(QStringLiteral("Additional details: None\r\n\r\nREPORT")));
}

// The report's fields are kept apart by bare CRs: the files a user reads on Linux hold one field
// a line, and a report saved under a name without an extension is a ".txt" file.
TEST_F(SendDiagnosticsReportDialogTest, PreviewAndSavedReport)
{
    TExceptionInfo info;
    info.exceptionText = QStringLiteral("User requested diagnostics report");
    info.tag = QStringLiteral("UserReport");
    // A real exception text replaces the plain "REPORT", since only that has the fields whose
    // separators are tested here.
    Report.text = ExceptionInfoToText(info);
    AttachFileToReport(Report, Report.archiveName, QStringLiteral("/logs/a.log"), QStringLiteral("a.log"));
    AttachFileToReport(Report, Report.archiveName, QStringLiteral("/logs/b.log"), QStringLiteral("b.log"));
    TSendDiagnosticsReportDialog dialog(Report, Request);
    dialog.ShowReport();
    dialog.ShowReport();  // the same file, rewritten
    const QString preview = QString::fromUtf8(test::ReadFileBytes(Request.previewFileName));
    EXPECT_TRUE(preview.startsWith(QStringLiteral("The information shown below will be sent to Kelvanorix.\n")));
    // The attached files are listed by number in the order they were added, each on its own line.
    EXPECT_TRUE(preview.contains(QStringLiteral("\n  File  1: /logs/a.log\n  File  2: /logs/b.log\n\n")));
    EXPECT_TRUE(preview.contains(QStringLiteral("\nException:   \tUser requested diagnostics report\nAddress:")));
    EXPECT_FALSE(preview.contains(u'\r'));

    const QString bare = Dir.filePath(QStringLiteral("saved report"));
    dialog.SaveReport(bare);
    // Nothing may be left under the name without the extension; the text is in "saved report.txt".
    EXPECT_FALSE(QFileInfo::exists(bare));
    const QString saved = QString::fromUtf8(test::ReadFileBytes(bare + QStringLiteral(".txt")));
    EXPECT_TRUE(saved.startsWith(QStringLiteral("Date:        \t")));
    EXPECT_TRUE(saved.contains(QStringLiteral("\nTag:         \tUserReport\nUnit:")));
    EXPECT_FALSE(saved.contains(u'\r'));
    EXPECT_TRUE(saved.endsWith(u'\n'));
    const QString named = Dir.filePath(QStringLiteral("report.log"));
    dialog.SaveReport(named);  // an extension of the user's own is kept
    EXPECT_TRUE(QFileInfo::exists(named));

    dialog.SaveReport(Dir.path());  // a folder: cannot be written
    // Fatal, because last() must not be called on an empty list.
    ASSERT_FALSE(Dialogs.Shown.isEmpty());
    EXPECT_TRUE(Dialogs.Shown.last().startsWith(QStringLiteral("The report could not be saved")));
}

// The question comes before the close action, and any doubt about the order would show in the
// count: 0 after No, 1 after Yes.
TEST_F(SendDiagnosticsReportDialogTest, ExitProgramOnlyAfterYes)
{
    int closed = 0;
    // A counter takes the place of ending the process, which would stop the test run.
    TSendDiagnosticsReportDialog::SetCloseApplication([&] { ++closed; });
    TSendDiagnosticsReportDialog dialog(Report, Request);
    Dialogs.Answer = mrNo;
    dialog.ExitProgram();
    EXPECT_EQ(closed, 0);
    Dialogs.Answer = mrYes;
    dialog.ExitProgram();
    EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace kvw
