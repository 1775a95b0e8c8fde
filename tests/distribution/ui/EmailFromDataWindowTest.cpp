// E-mailing a data window's files from the main window: through the program's own SMTP queue to a
// local aiosmtpd, watched and steered in the queue viewer, and through the desktop mail client.

#include "DistributionWindowFixture.h"

#include "datafiles/KV6LoadDataFileByExtension.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/graph/KV6CommentDialogs.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "foundation/ui/QtUserInterfacePresenter.h"
#include "foundation/ui/kwmsgdlg.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "distribution/QueuedJobs.h"
#include "distribution/QueuedSMTPEmailJobsDisplayFrame.h"
#include "distribution/QueuedSMTPEmailJobsModel.h"
#include "distribution/SMTPEmailQueue.h"
#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/SuccessNotices.h"
#include "settings/ProgramSettings.h"
#include "shell/KVWMainForm.h"
#include "shell/KVWMainStatusBar.h"
#include "shell/options/OptionsForm.h"
#include "controls/FileChooser.h"
#include "reports/KV6ReportGeneration.h"
#include "distribution/LocalPeers.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace kvw {
namespace {

using test::DistributionWindowTest;
using test::WaitUntil;
using Model = TQueuedSMTPEmailJobsModel;

using test::Attachments;
using test::LocalSMTPServer;

QString Wrapped(const QString& secret)
{
    // The password setting is kept in the form EncryptSettingText gives, so a test stores it that
    // way and not as plain text.
    QString stored;
    EncryptSettingText(secret.toUtf8(), stored);
    return stored;
}

// Sends through the program's own queue to a server on this machine. SetUp gives settings that are
// complete but for the port, which each test takes from the server it has started. The helpers
// read the viewer's cells as the user sees them and let program time pass until an attempt is
// over.
class EmailFromDataWindowTest : public DistributionWindowTest {
protected:
    void SetUp() override
    {
        DistributionWindowTest::SetUp();
        EmailSettings& e = GlobalSettings().Email;
        e.UseMAPI = false;
        e.UseThisSMTP = true;
        e.SMTP = QStringLiteral("127.0.0.1");
        e.Security = QStringLiteral("None");
        e.Authentication = false;
        e.ConnectTimeout = 10;
        // The viewer shows this limit after the attempts made: 0/5 for a new job, 1/5 after the
        // first try. The retry minute below is measured on the test's clock, not in real time.
        e.MaxAttempts = 5;
        e.MinutesBetweenRetries = 1;
        e.DisableSMTPSend = false;
        e.From = QStringLiteral("Ann Smith <ann@example.com>");
        e.To = QStringLiteral("bob@example.com");
        e.Subject = QStringLiteral("Trip files");
        // Reports made for a mail go to the reports folder, here one of the test's own.
        GlobalSettings().Files.DefaultPDFFolder = u'"' + ReportsPath(QString()) + u'"';
    }

    // An empty name gives the folder itself with its closing slash, which is how SetUp uses it.
    // The folder lies below FData, apart from the trips in FFiles, so a test can tell where a
    // report was written.
    QString ReportsPath(const QString& name) const { return FData.filePath(QStringLiteral("Reports/")) + name; }

    const Model& Jobs() { return QueueViewer().Model(); }
    QString Cell(int row, int column) { return Jobs().CellText(row, column); }

    // Seconds of the program until the job of the row has made one more attempt.
    void SendAttempt(int row = 0)
    {
        // The shared pointer keeps the job alive for the wait, even if the queue drops it
        // meanwhile.
        const std::shared_ptr<TQueuedSMTPEmailJob> job = SMTPEmailJobQueue().Item(row);
        const int attempts = job->Attempts;
        // Two things must hold: the count has risen and no job is current. The count alone does
        // not tell that the attempt is over, and the caller reads status and result straight
        // afterwards.
        ASSERT_TRUE(WaitUntil([&job, attempts] { return job->Attempts > attempts && !CurrentSMTPEmailJob(); },
                              [this] {
                                  // Program time stands still while a job is being sent, so a slow
                                  // send uses up none of the retry interval. Between jobs it runs
                                  // on, which also lets jobs in other rows take their turn before
                                  // this one.
                                  if (!CurrentSMTPEmailJob())
                                      Second();
                              }));
    }

    void PopupItem(const char* caption)
    {
        for (QAction* action : QueueViewer().PopupMenu()->actions()) {
            // The whole caption has to match. A caption that is not found is recorded as a
            // failure, but the test goes on from there.
            if (action->text() == QLatin1String(caption)) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no popup item " << caption;
    }
    // The popup commands work on the grid's current row, so this has to come before PopupItem.
    void SelectJob(int row) { QueueViewer().Grid()->setCurrentIndex(Jobs().index(row, Model::NameColumn)); }
};

// Four commands run one after another against one server. Finished jobs stay in the queue, so the
// jobs take rows 0 to 3 while the server numbers their messages 1 to 4; a command added in between
// would shift all later numbers.
TEST_F(EmailFromDataWindowTest, ActiveOrAllDataFilesArriveByteEqualWhileTheViewerFollowsTheJob)
{
    QTemporaryDir out;
    LocalSMTPServer server(out.path(), {});
    GlobalSettings().Email.Port = server.Port();
    ASSERT_NE(OpenTrip(QStringLiteral("Trip 1.kvx")), nullptr);
    // Opened last, so this is the active window: commands for one window send Trip 2, and commands
    // for all windows list it before Trip 1.
    ASSERT_NE(OpenTrip(QStringLiteral("Trip 2.kvx")), nullptr);
    // With no jobs queued the model still has a text for row 0, so this reads the notice and not a
    // job.
    EXPECT_EQ(Cell(0, Model::NameColumn), QStringLiteral("No jobs queued."));

    // The active window only: one message with that window's own file, not rewritten.
    ASSERT_TRUE(Trigger("EmailKVFile"));
    EXPECT_EQ(Shown(), QStringList());
    ASSERT_EQ(SMTPEmailJobQueue().Count(), 1);
    EXPECT_TRUE(Cell(0, Model::NameColumn).endsWith(QLatin1String(". Trip files"))) << Cell(0, 1).toStdString();
    // The command has only queued the mail. No program time has passed since, so the job still
    // waits with none of its five attempts used.
    EXPECT_EQ(Cell(0, Model::StatusColumn), QStringLiteral("Waiting"));
    EXPECT_EQ(Cell(0, Model::AttemptsColumn), QStringLiteral("0/5"));
    SaveGrab(Form(), QStringLiteral("email-queue-waiting.png"));
    SendAttempt();
    EXPECT_EQ(Cell(0, Model::StatusColumn), QStringLiteral("Finished"));
    EXPECT_EQ(Cell(0, Model::ResultColumn), QStringLiteral("OK"));
    EXPECT_EQ(Cell(0, Model::AttemptsColumn), QStringLiteral("1/5"));
    SaveGrab(QueueViewer(), QStringLiteral("email-queue-sent.png"));
    ASSERT_EQ(server.MessageCount(), 1);
    const QJsonObject first = server.Message(1);
    EXPECT_EQ(first[QStringLiteral("subject")].toString(), QStringLiteral("Trip files"));
    EXPECT_EQ(first[QStringLiteral("rcpt_tos")].toArray().first().toString(), QStringLiteral("bob@example.com"));
    const auto one = Attachments(first);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].first, QStringLiteral("Trip 2.kvx"));
    EXPECT_EQ(one[0].second, test::ReadFileBytes(TripPath(QStringLiteral("Trip 2.kvx"))));
    // The bytes equal the fixture as well as the trip on disk, which shows that neither opening
    // nor mailing rewrote the file.
    EXPECT_EQ(one[0].second, test::ReadFileBytes(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx"))));

    // Every data window: one message, the files in the windows' order, topmost first.
    ASSERT_TRUE(Trigger("EmailAllKVFiles"));
    SendAttempt(1);
    ASSERT_EQ(server.MessageCount(), 2);
    const auto both = Attachments(server.Message(2));
    ASSERT_EQ(both.size(), 2u);
    // Both trips are copies of one fixture and have equal bytes, so it is the names that show the
    // order.
    EXPECT_EQ(both[0].first, QStringLiteral("Trip 2.kvx"));
    EXPECT_EQ(both[1].first, QStringLiteral("Trip 1.kvx"));
    EXPECT_EQ(both[0].second, test::ReadFileBytes(TripPath(QStringLiteral("Trip 1.kvx"))));

    // The data file and its report: the report is written in the reports folder, not beside the
    // file, and sent as it stands.
    ASSERT_TRUE(Trigger("EmailKVAndPDFFiles"));
    EXPECT_EQ(Shown(), QStringList());
    SendAttempt(2);
    ASSERT_EQ(server.MessageCount(), 3);
    const auto report = Attachments(server.Message(3));
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0].first, QStringLiteral("Trip 2.kvx"));
    EXPECT_EQ(report[1].first, QStringLiteral("Trip 2.pdf"));
    // Comparing with the file in the reports folder shows that the report was sent from there, and
    // the next check that no second one was left beside the trip.
    EXPECT_EQ(report[1].second, test::ReadFileBytes(ReportsPath(QStringLiteral("Trip 2.pdf"))));
    EXPECT_FALSE(QFile::exists(TripPath(QStringLiteral("Trip 2.pdf"))));
    EXPECT_TRUE(PDFChecks(report[1].second));

    // The toolbar button attaches what [Email] SpeedButton names: here the report alone.
    GlobalSettings().Email.SpeedButton = 1;
    ASSERT_TRUE(Trigger("EmailDataFile"));
    SendAttempt(3);
    ASSERT_EQ(server.MessageCount(), 4);
    const auto speed = Attachments(server.Message(4));
    ASSERT_EQ(speed.size(), 1u);
    EXPECT_EQ(speed[0].first, QStringLiteral("Trip 2.pdf"));
    EXPECT_EQ(Shown(), QStringList());
}

// A received trip with a comment added: e-mailing it asks to save first, as closing it would; the
// file that arrives holds the comment, and the status bar tells the mail queued, then sent.
TEST_F(EmailFromDataWindowTest, AnEditedTripIsSavedBeforeItIsMailedAndTheMailIsTold)
{
    QTemporaryDir out;
    LocalSMTPServer server(out.path(), {});
    GlobalSettings().Email.Port = server.Port();
    TKV6MDIChildDataForm* window = OpenTrip(QStringLiteral("Received trip.kvx"));
    ASSERT_NE(window, nullptr);
    const QString received = TripPath(QStringLiteral("Received trip.kvx"));
    window->SetChildActiveTab(ChildTab::Graph);
    QWidget* graph = &window->Graph().GraphImage();
    QTest::mouseClick(graph, Qt::LeftButton, {}, graph->rect().center());
    // The dialog runs its own event loop inside Trigger, so its answer has to be arranged
    // beforehand. The zero timer fires once that loop turns, when the dialog is the active modal
    // widget.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<TfrmEditComment*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->TitleEdit()->setText(QStringLiteral("Door opened at dock 3"));
        dialog->accept();
    });
    ASSERT_TRUE(Trigger("AddComment"));
    ASSERT_FALSE(window->DataSet().Comments.empty());

    // The real question dialog, pictured and answered Yes.
    TQtUserInterfacePresenter dialogs;
    dialogs.SetMainWindow(&Form());
    dialogs.SetInformationPanel([this](const QString& text) { Form().ShowTimedInformation(text); });
    SuccessNoticeHandler() = [this](const QString& text) { Form().ShowTimedSuccess(text); };
    QStringList asked;
    dialogs.SetFormShownHook([&](TMessageForm& form) {
        asked << form.MessageLabel()->text();
        // The click is put off until the form's own event loop runs, so the form is up when it is
        // pictured and the click ends a loop that has begun. With the form as context, the timer
        // is dropped if the form goes first.
        QTimer::singleShot(0, &form, [&form] {
            SaveGrab(form, QStringLiteral("email-save-first-question.png"));
            form.Button(mbYes)->click();
        });
    });
    SetUserInterfacePresenter(&dialogs);
    ASSERT_TRUE(Trigger("EmailKVAndPDFFiles"));
    // One question in all, though the command sends two files: the report must not bring a second
    // one.
    ASSERT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    EXPECT_TRUE(Form().InformationPanelText().contains(QStringLiteral("Email to bob@example.com queued for sending")))
        << Form().InformationPanelText().toStdString();
    SendAttempt();
    EXPECT_TRUE(Form().InformationPanelText().contains(QStringLiteral("Email to bob@example.com sent")))
        << Form().InformationPanelText().toStdString();
    // A success is not painted in the failure's red.
    EXPECT_TRUE(Form().StatusPanels().InformationShowsSuccess());
    QWidget* panel = Form().StatusPanels().Panel(TKVMainStatusBar::kInformationPanel);
    // The point is one pixel in from the left and from the bottom edge, for example (1, 18) in a
    // panel 20 high, so the fill is read inside the outermost row and column.
    const QColor fill = panel->grab().toImage().pixelColor(1, panel->height() - 2);
    // Green is weighed against red instead of naming a colour, so the shade may change without
    // breaking the test.
    EXPECT_GT(fill.green(), fill.red()) << fill.name().toStdString();
    // The handler refers to this test and the presenter ends with this function, so neither may
    // stay installed. From here on the scripted presenter answers again.
    SuccessNoticeHandler() = {};
    SetUserInterfacePresenter(&FPresenter);

    ASSERT_EQ(server.MessageCount(), 1);
    const auto files = Attachments(server.Message(1));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].first, QStringLiteral("Received trip.kvx"));
    EXPECT_EQ(files[0].second, test::ReadFileBytes(received)) << "the file as saved";
    QTemporaryDir readBack;
    // The loader takes a path, so the mailed bytes are written to a file with the data file's
    // extension and read back as a recipient would read them.
    const QString copy = readBack.filePath(QStringLiteral("mailed.kvx"));
    QFile mailed(copy);
    ASSERT_TRUE(mailed.open(QIODevice::WriteOnly));
    mailed.write(files[0].second);
    // Closing writes out what is still buffered; the loader opens the file by name and would
    // otherwise find it short.
    mailed.close();
    TKV6LoggerDataSet loaded;
    QString text;
    // It starts at a value other than 0, so a load that never sets the result cannot pass for a
    // success.
    TKV6InterfaceResult result = 99;
    LoadLocalDataFile(copy, text, result, loaded);
    ASSERT_EQ(result, 0) << text.toStdString();
    ASSERT_FALSE(loaded.Comments.empty());
    EXPECT_EQ(loaded.Comments.back().Title, QStringLiteral("Door opened at dock 3"));
    // The report is made where reports go; nothing new appears beside the received file.
    EXPECT_EQ(files[1].second, test::ReadFileBytes(ReportsPath(QStringLiteral("Received trip.pdf"))));
    // The whole listing is compared, so a report, a backup or any other stray file in the folder
    // fails the test, not just one with an expected name.
    EXPECT_EQ(QDir(FFiles.path()).entryList(QDir::Files), QStringList{QStringLiteral("Received trip.kvx")});
}

// Two jobs for the same file are steered by their rows: the first is held back while the second
// overtakes it, then let go, and a third is deleted before its turn. The server's message count
// shows after each step what was really sent.
TEST_F(EmailFromDataWindowTest, ViewerPausesResumesAndDeletesJobs)
{
    QTemporaryDir out;
    LocalSMTPServer server(out.path(), {});
    GlobalSettings().Email.Port = server.Port();
    ASSERT_NE(OpenTrip(QStringLiteral("Trip 1.kvx")), nullptr);
    // The tester stays attached to the viewer's model for the whole test and checks it at each
    // change. In fatal mode an inconsistent row change or index ends the program at once, so a
    // failure here may show as an abort and not as a failed check.
    const QAbstractItemModelTester tester(&QueueViewer().Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(Trigger("EmailKVFile"));
    // The same command on the same window makes a job of its own; equal mails are not merged.
    ASSERT_TRUE(Trigger("EmailKVFile"));
    ASSERT_EQ(SMTPEmailJobQueue().Count(), 2);

    SelectJob(0);
    PopupItem("Pause");
    EXPECT_EQ(Cell(0, Model::StatusColumn), QStringLiteral("Paused"));
    EXPECT_EQ(Cell(1, Model::StatusColumn), QStringLiteral("Waiting"));
    // Time passes for both jobs while the second is sent, so the paused one in row 0 had its
    // chance and was passed over. That is why one message is expected and not two.
    SendAttempt(1);
    EXPECT_EQ(server.MessageCount(), 1);
    EXPECT_EQ(Cell(0, Model::StatusColumn), QStringLiteral("Paused"));
    EXPECT_EQ(Cell(1, Model::StatusColumn), QStringLiteral("Finished"));

    SelectJob(0);
    PopupItem("Resume");
    EXPECT_EQ(Cell(0, Model::StatusColumn), QStringLiteral("Waiting"));
    SendAttempt();
    EXPECT_EQ(server.MessageCount(), 2);

    // A deleted job shows as deleting until the next tick takes it out, and is never sent.
    ASSERT_TRUE(Trigger("EmailKVFile"));
    ASSERT_EQ(SMTPEmailJobQueue().Count(), 3);
    SelectJob(2);
    PopupItem("Delete");
    // Deleting marks the job first, so the row is still there to be read and pictured before time
    // moves on.
    EXPECT_EQ(Cell(2, Model::StatusColumn), QStringLiteral("Deleting"));
    SaveGrab(QueueViewer(), QStringLiteral("email-queue-deleting.png"));
    for (int i = 0; i < 3; ++i)
        Second();
    // Three seconds make thirty ticks, enough for the queue to take the job out and also to send
    // it if the mark were ignored. The two finished jobs stay, and the server still has two
    // messages.
    EXPECT_EQ(SMTPEmailJobQueue().Count(), 2);
    EXPECT_EQ(server.MessageCount(), 2);
}

// Each case makes the first attempt fail, checks that the job is kept and not tried too early,
// then clears the fault and expects the same job to go through. No new mail is queued after the
// fault, so the retry has to work with the settings as they are by then.
TEST_F(EmailFromDataWindowTest, JobWaitsThroughServerFaultsAndIsSentOnceTheyClear)
{
    // The fault is put in place before the mail is queued, the remedy while the job waits for its
    // retry. The remedy gets the server by reference because one case has to create a new one.
    struct Case {
        const char* what;
        QStringList options;
        std::function<void(const QString& out, int port)> fault;
        std::function<void(const QString& out, int port, std::unique_ptr<LocalSMTPServer>& server)> clear;
    };
    const Case cases[] = {
        {"server down", {},
         [](const QString&, int) {},
         [](const QString& out, int port, std::unique_ptr<LocalSMTPServer>& server) {
             // The new server must listen on the old port, since that is where the settings still
             // point.
             server = std::make_unique<LocalSMTPServer>(out, QStringList{QStringLiteral("--port"), QString::number(port)});
         }},
        {"login refused", {QStringLiteral("--auth"), QStringLiteral("on")},
         [](const QString&, int) {
             // The server asks for a login, and only the password is wrong. The remedy replaces
             // that alone, so the retry shows that the new password is used for a job queued under
             // the old one.
             EmailSettings& e = GlobalSettings().Email;
             e.Authentication = true;
             e.Username = QStringLiteral("user");
             e.Password = Wrapped(QStringLiteral("wrong"));
         },
         [](const QString&, int, std::unique_ptr<LocalSMTPServer>&) {
             GlobalSettings().Email.Password = Wrapped(QStringLiteral("secret"));
         }},
        {"certificate not trusted", {QStringLiteral("--tls")},
         [](const QString&, int) { GlobalSettings().Email.Security = QStringLiteral("TLS"); },
         [](const QString& out, int, std::unique_ptr<LocalSMTPServer>&) {
             // The authority's certificate lies in the server's output folder. Naming it here lets
             // the program accept the server's certificate while the connection stays on TLS, so
             // the check is satisfied and not switched off.
             GlobalSettings().Email.CAFile = out + QStringLiteral("/ca.pem");
         }},
    };
    ASSERT_NE(OpenTrip(QStringLiteral("Trip 1.kvx")), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir out;
        auto server = std::make_unique<LocalSMTPServer>(out.path(), c.options);
        const int port = server->Port();
        // The first case has no options: its server is started just to obtain a port number and
        // stopped again, so the connection is refused there.
        if (c.options.isEmpty())
            server.reset();  // nothing listens on the port any more
        GlobalSettings().Email.Port = port;
        c.fault(out.path(), port);
        // Cleared for each case, because the checks below count exactly two messages: one on
        // queueing and one on the failed attempt.
        FPresenter.PanelMessages.clear();
        ASSERT_TRUE(Trigger("EmailKVFile"));
        SendAttempt();
        EXPECT_EQ(Cell(0, Model::StatusColumn), QStringLiteral("Waiting for retry"));
        EXPECT_TRUE(Cell(0, Model::ResultColumn).startsWith(QLatin1String("Error - "))) << Cell(0, 7).toStdString();
        // The status bar says the mail did not go, and that it will be tried again.
        ASSERT_EQ(FPresenter.PanelMessages.size(), 2) << FPresenter.PanelMessages.join(u'|').toStdString();
        EXPECT_EQ(FPresenter.PanelMessages[0], QStringLiteral("Email to bob@example.com queued for sending"));
        const QString told = FPresenter.PanelMessages[1];
        EXPECT_TRUE(told.startsWith(QStringLiteral("Email to bob@example.com not sent yet (")) &&
                    told.endsWith(QStringLiteral("): it will be tried again")))
            << told.toStdString();
        SaveGrab(QueueViewer(), QStringLiteral("email-queue-retry-%1.png").arg(QString::fromLatin1(c.what).replace(u' ', u'-')));
        // Within the retry interval nothing is tried again.
        for (int i = 0; i < 5; ++i)
            Second();
        // Five seconds have passed on the queue clock, well inside the one minute between retries,
        // so no job is in hand and the count stays at one.
        EXPECT_EQ(CurrentSMTPEmailJob(), nullptr);
        EXPECT_EQ(Cell(0, Model::AttemptsColumn), QStringLiteral("1/5"));

        c.clear(out.path(), port, server);
        // 1/1440 of a day is one minute, the retry interval from SetUp. With the five seconds
        // already gone the job is certainly due, and no real minute is spent waiting.
        FNow += 1.0 / 1440.0;
        SendAttempt();
        EXPECT_EQ(Cell(0, Model::StatusColumn), QStringLiteral("Finished"));
        EXPECT_EQ(Cell(0, Model::ResultColumn), QStringLiteral("OK"));
        for (int i = 0; i < 3; ++i)
            Second();
        // In the first case the pointer was empty until the remedy ran. The three seconds before
        // this give a finished job the chance to go out twice, so a count of one also rules out a
        // repeat.
        ASSERT_TRUE(server);
        EXPECT_EQ(server->MessageCount(), 1) << "sent once";
        EXPECT_EQ(Attachments(server->Message(1)).at(0).second,
                  test::ReadFileBytes(TripPath(QStringLiteral("Trip 1.kvx"))));
        // The next case reads row 0 again and brings its own fault, so the job and the login,
        // security and certificate settings must not carry over.
        SMTPEmailJobQueue().DeleteAllJobs();
        GlobalSettings().Email.Authentication = false;
        GlobalSettings().Email.Security = QStringLiteral("None");
        GlobalSettings().Email.CAFile.clear();
    }
}

// A stand-in for the desktop's xdg-email on PATH: it records its arguments, each ended by NUL, and
// ends with the exit code it is given.
class MailClientTest : public EmailFromDataWindowTest {
protected:
    void SetUp() override
    {
        EmailFromDataWindowTest::SetUp();
        FSavedPath = qgetenv("PATH");
        qputenv("PATH", FBin.path().toUtf8() + ':' + FSavedPath);
        GlobalSettings().Email.UseMAPI = true;
    }
    void TearDown() override
    {
        // PATH belongs to the whole process, so a changed one would reach later tests and the
        // programs they start.
        qputenv("PATH", FSavedPath);
        EmailFromDataWindowTest::TearDown();
    }
    void InstallMailClient(int exitCode)
    {
        const QString script = FBin.filePath(QStringLiteral("xdg-email"));
        // QString::arg fills in the numbered places alone and leaves the shell's %s as it is. With
        // exit code 3 the last line reads "exit 3". Calling this again overwrites the script, so a
        // test can change the answer between mails.
        test::WriteFileBytes(script, QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1'\nexit %2\n")
                                         .arg(ArgumentsFile())
                                         .arg(exitCode)
                                         .toUtf8());
        // The script can be started by name only if its owner may execute it.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString ArgumentsFile() const { return FBin.filePath(QStringLiteral("arguments.txt")); }
    QStringList Arguments() const
    {
        QString text = QString::fromUtf8(test::ReadFileBytes(ArgumentsFile()));
        // The last argument ends in NUL as well. Without this cut, two arguments "a" and "b" would
        // split into three parts, the last one empty.
        text.chop(1);
        return text.split(QChar(0));
    }

    QTemporaryDir FBin;
    QByteArray FSavedPath;
};

TEST_F(MailClientTest, FilesGoToTheMailClientWithTheirFullPaths)
{
    InstallMailClient(0);
    ASSERT_NE(OpenTrip(QStringLiteral("Trip 1.kvx")), nullptr);
    GlobalSettings().Email.To = QStringLiteral("bob@example.com, carol@example.com");
    ASSERT_TRUE(Trigger("EmailKVFile"));
    EXPECT_EQ(Shown(), QStringList());
    EXPECT_EQ(SMTPEmailJobQueue().Count(), 0) << "nothing goes through the program's own queue";
    // The body is taken from the recorded call itself, so this comparison covers the order and the
    // other arguments while the wording stays free; the check after it looks into the body. The
    // recipients are set with a space after the comma and arrive without it.
    const QStringList expected{QStringLiteral("--utf8"),
                               QStringLiteral("--subject"),
                               QStringLiteral("Trip files"),
                               QStringLiteral("--body"),
                               Arguments().value(4),
                               QStringLiteral("--attach"),
                               TripPath(QStringLiteral("Trip 1.kvx")),
                               QStringLiteral("mailto:bob@example.com,carol@example.com")};
    EXPECT_EQ(Arguments(), expected);
    EXPECT_TRUE(Arguments().value(4).contains(QLatin1String("Trip 1.kvx"))) << "the body names the files";
}

// Gives -1 when qpdf cannot be run, takes too long or ends with an error, so a failed count never
// equals a real number of pages.
int PdfPageCount(const QString& file)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), file});
    if (!qpdf.waitForFinished(test::kWaitMs) || qpdf.exitCode() != 0)
        return -1;
    return qpdf.readAllStandardOutput().trimmed().toInt();
}

// A page range chosen in the Save to PDF dialog is that file's alone: the report e-mailed next
// holds every page.
TEST_F(MailClientTest, TheReportMailedAfterARangedPdfHoldsEveryPage)
{
    InstallMailClient(0);
    GlobalSettings().Printing.Values = true; // several pages
    ASSERT_NE(OpenTrip(QStringLiteral("Trip 1.kvx")), nullptr);
    const QString ranged = FFiles.filePath(QStringLiteral("ranged.pdf"));
    // Stands in for the file dialog: it names one file and reports it as chosen. It refers to a
    // local string, so it is taken out again right after the command.
    SetFileChooser([&ranged](const TFileDialogRequest&, QStringList& files) {
        files = {ranged};
        return true;
    });
    int pages = 0;
    QTimer::singleShot(0, [&pages] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // Read while the dialog is open and before a range is set, so it is the count of the full
        // report, which the mailed one must match at the end.
        pages = GetReportPageCount();
        dialog->findChild<QRadioButton*>(QStringLiteral("PagesRangeRadio"))->setChecked(true);
        // From page 2 to page 2 is a single page, which is why the saved file must have exactly
        // one.
        dialog->findChild<QSpinBox*>(QStringLiteral("PagesRangeStartSpin"))->setValue(2);
        dialog->findChild<QSpinBox*>(QStringLiteral("PagesRangeEndSpin"))->setValue(2);
        dialog->findChild<QPushButton*>(QStringLiteral("PrintButton"))->click();
    });
    ASSERT_TRUE(Trigger("SaveToPDF"));
    SetFileChooser({});
    // With a single page a range would look like the whole report and the test would show nothing.
    // The count is also still 0 here if the dialog never opened.
    ASSERT_GE(pages, 2);
    EXPECT_EQ(PdfPageCount(ranged), 1);

    ASSERT_TRUE(Trigger("EmailPDFFile"));
    EXPECT_EQ(Shown(), QStringList());
    const QStringList arguments = Arguments();
    // The path is the argument after "--attach". If that is missing, indexOf gives -1 and this
    // picks argument 0, "--utf8", which the next check turns down because it does not end in .pdf.
    const QString mailed = arguments.value(arguments.indexOf(QStringLiteral("--attach")) + 1);
    ASSERT_TRUE(mailed.endsWith(QLatin1String(".pdf"))) << arguments.join(u'|').toStdString();
    EXPECT_EQ(PdfPageCount(mailed), pages);
}

TEST_F(MailClientTest, RefusalsAreToldAndNeverReportedAsSent)
{
    struct Case {
        const char* what;
        int exitCode;
        bool showMessage;
        const char* to;
        const char* shown;
    };
    // The first two cases fail through the client's exit code, each with its own text. In the
    // third the client would end with 0, so the refusal has to come from the recipients, which are
    // nothing but blanks.
    const Case cases[] = {
        {"no mail client configured", 3, true, "bob@example.com",
         "Unable to send mail: no desktop mail client was found (xdg-email)"},
        {"attachment refused", 2, true, "bob@example.com", "Unable to send mail: an attachment was not found"},
        {"no compose window and no recipients", 0, false, "  ", "No email recipients specified"},
    };
    ASSERT_NE(OpenTrip(QStringLiteral("Trip 1.kvx")), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallMailClient(c.exitCode);
        GlobalSettings().Email.ShowMessage = c.showMessage;
        GlobalSettings().Email.To = QString::fromLatin1(c.to);
        FPresenter.Requests.clear();
        ASSERT_TRUE(Trigger("EmailKVFile"));
        // The whole list is compared, so a further dialog, such as one telling of success, fails
        // the case too.
        EXPECT_EQ(Shown(), QStringList{QString::fromLatin1(c.shown)});
    }
    // Without xdg-email anywhere on the path the command says so before writing or handing over anything.
    QFile::remove(FBin.filePath(QStringLiteral("xdg-email")));
    // The cases above may have left this file behind; once it is gone, its absence at the end
    // shows that no client was run.
    QFile::remove(ArgumentsFile());
    // Only the test's folder is left on the path, so an xdg-email installed on the machine cannot
    // be found either. TearDown puts the full path back.
    qputenv("PATH", FBin.path().toUtf8());
    FPresenter.Requests.clear();
    FPresenter.Answers = {{mrNo}};
    ASSERT_TRUE(Trigger("EmailKVFile"));
    ASSERT_EQ(FPresenter.Requests.size(), 1u);
    EXPECT_TRUE(Shown().first().startsWith(QStringLiteral("The desktop mail client cannot be reached")))
        << Shown().first().toStdString();
    EXPECT_EQ(FPresenter.Requests[0].HelpContext, 40850);
    EXPECT_FALSE(QFile::exists(ArgumentsFile()));
}

// xdg-email may wait for the mail client to start: the window goes on meanwhile (here the stand-in
// finishes only once a timer of the window's thread has run), and a second e-mail asked for while
// the first waits is refused in words rather than started inside it.
TEST_F(MailClientTest, TheWindowGoesOnWhileTheMailClientStarts)
{
    const QString started = FBin.filePath(QStringLiteral("client started"));
    const QString script = FBin.filePath(QStringLiteral("xdg-email"));
    // The script looks for the marker file every 0.05 seconds, at most 100 times, so for about
    // five seconds, and ends with 4 if it never appears. Were the window's thread blocked
    // meanwhile, the marker could not be written and the mail would fail instead of hanging the
    // test.
    test::WriteFileBytes(script, QStringLiteral("#!/bin/sh\ni=0\nwhile [ ! -e '%1' ] && [ $i -lt 100 ]; do "
                                                "sleep 0.05; i=$((i+1)); done\n[ -e '%1' ] || exit 4\n")
                                     .arg(started)
                                     .toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_NE(OpenTrip(QStringLiteral("Trip 1.kvx")), nullptr);
    GlobalSettings().Email.To = QStringLiteral("bob@example.com");
    QStringList shownMeanwhile;
    // Set before the outer Trigger, so it runs in the event loop that the first command keeps
    // going while it waits. The texts are copied before the marker is written, because only the
    // marker lets the first command finish.
    QTimer::singleShot(0, &Form(), [&] {
        Trigger("EmailKVFile");
        shownMeanwhile = Shown();
        test::WriteFileBytes(started, "");
    });
    ASSERT_TRUE(Trigger("EmailKVFile"));
    EXPECT_EQ(shownMeanwhile, QStringList{QStringLiteral("The desktop mail client is still starting with the previous "
                                                         "e-mail; try again once its window has opened")});
    // The list has not grown since the refusal, so the first command ended without a message of
    // its own.
    EXPECT_EQ(Shown(), shownMeanwhile) << "the first e-mail went to the client";
}

// With no mail server set (the built-in account's placeholder, or an own server left empty) every
// e-mail command says so at once in one dialog, queues and writes nothing, and offers the page.
class UnsetAccountTest : public EmailFromDataWindowTest {
protected:
    void SetUp() override
    {
        EmailFromDataWindowTest::SetUp();
        // With the own server switched off the built-in account counts, and one made from defaults
        // is treated as not set up.
        GlobalSettings().Email.UseThisSMTP = false;
        GlobalSettings().EmailAccount = EmailAccountSettings{};
    }
};

TEST_F(UnsetAccountTest, EveryEmailCommandTellsAtOnceAndQueuesNothing)
{
    ASSERT_NE(OpenTrip(QStringLiteral("Trip 1.kvx")), nullptr);
    // Taken after the trip was copied in, so the later comparison looks for additions by the
    // commands alone.
    const QStringList before = QDir(FFiles.path()).entryList(QDir::Files);
    for (const char* command : {"EmailKVFile", "EmailPDFFile", "EmailKVAndPDFFiles", "EmailAllKVFiles",
                                "EmailAllPDFFiles", "EmailAllKVAndPDFFiles", "EmailDataFile"}) {
        SCOPED_TRACE(command);
        FPresenter.Requests.clear();
        // No declines the offered settings page, so each command ends after its one question and
        // the loop goes on without a form to close.
        FPresenter.Answers = {{mrNo}};
        ASSERT_TRUE(Trigger(command));
        ASSERT_EQ(FPresenter.Requests.size(), 1u) << Shown().join(u'|').toStdString();
        const TMessageRequest& asked = FPresenter.Requests[0];
        EXPECT_TRUE(asked.Text.startsWith(QStringLiteral("No mail server is set up for sending e-mail.")));
        EXPECT_TRUE(asked.Text.contains(QStringLiteral("\"Use This SMTP Server\"")));
        EXPECT_EQ(asked.Buttons, Buttons({mbYes, mbNo}));
        EXPECT_EQ(asked.HelpContext, 40851);
        EXPECT_EQ(SMTPEmailJobQueue().Count(), 0);
    }
    EXPECT_EQ(QDir(FFiles.path()).entryList(QDir::Files), before) << "no report or data file written";

    // An own server chosen but left empty says that instead; Yes opens the page that sets it.
    GlobalSettings().Email.UseThisSMTP = true;
    // SetUp had filled in a server, so it has to be emptied for the own-server message to appear
    // in place of the general one.
    GlobalSettings().Email.SMTP.clear();
    FPresenter.Requests.clear();
    FPresenter.Answers = {{mrYes}};
    QString page;
    QTimer::singleShot(0, [&] {
        // The scripted presenter answers the question, so the options form is the modal window
        // expected here. Were another one or none active, the page name would stay empty and fail
        // the check below. Rejecting the form lets Trigger return.
        if (auto* options = qobject_cast<Toptions_form*>(QApplication::activeModalWidget())) {
            page = options->ActivePage()->objectName();
            options->reject();
        }
    });
    ASSERT_TRUE(Trigger("EmailKVFile"));
    ASSERT_EQ(FPresenter.Requests.size(), 1u);
    EXPECT_TRUE(Shown().first().startsWith(QStringLiteral("No SMTP server is set"))) << Shown().first().toStdString();
    EXPECT_EQ(page, QStringLiteral("taEmailSMTP"));
    EXPECT_EQ(SMTPEmailJobQueue().Count(), 0);
}

}  // namespace
}  // namespace kvw
