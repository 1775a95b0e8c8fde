/*
 * Builds the main window for each test, takes it down again and gives the tests the means to drive
 * it. SetUp first points the data and runtime folders at temporary ones and installs a fixed
 * connection answer and a clock read from FNow; after that it creates the forms. Trigger and
 * OpenTrip act on that window, while Second moves the clock and the dispatch timer together, so
 * retry intervals pass without real waiting. TearDown stops the threads, frees the forms and then
 * empties the process-wide queues, cache and settings that the next test would otherwise inherit.
 */
#include "DistributionWindowFixture.h"

#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6OpenDataFiles.h"
#include "distribution/DistributionThreads.h"
#include "distribution/InternetConnection.h"
#include "distribution/QueuedJobs.h"
#include "distribution/QueuedSMTPEmailJobsDisplayFrame.h"
#include "distribution/SMTPEmailQueue.h"
#include "distribution/WebFolderCache.h"
#include "distribution/WebQueues.h"
#include "foundation/ProgramFolders.h"
#include "settings/ProgramSettings.h"
#include "shell/KVWInfoPane.h"
#include "shell/KVWMainActions.h"
#include "shell/KVWMainForm.h"
#include "shell/KVWMainWindowSetUp.h"
#include "shell/kwinit.h"
#include "support/Deadline.h"
#include "support/TestSupport.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

namespace kvw::test {

namespace {

constexpr int kTicksPerSecond = 10;
// The queue clock counts in days, so a second is 1/86400 of one: 45292.5 becomes about
// 45292.5000116.
constexpr double kSecond = 1.0 / 86400.0;

// The program's private temporary folder (web downloads among its files) is chosen once per
// process: it goes below a folder of this test program's own, not the machine's shared one.
const QTemporaryDir& RuntimeFolder()
{
    static const QTemporaryDir folder;
    return folder;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& step, int milliseconds)
{
    return test::HoldsWithin(done, std::chrono::milliseconds(milliseconds), [&step] {
        // The step comes before the events, so what it sets going can be delivered in the same
        // round. An empty function is skipped, since calling one throws.
        if (step)
            step();
        test::HandleEvents();
    });
}

void DistributionWindowTest::SetUp()
{
    ASSERT_TRUE(FData.isValid() && FFiles.isValid());
    qputenv("XDG_DATA_HOME", FData.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", RuntimeFolder().path().toUtf8());
    // Fails here if the folder was settled before the variable was set, so the removal below is
    // not reached with a wrong base.
    ASSERT_TRUE(GetTempBaseFolder().startsWith(RuntimeFolder().path()));
    QDir(GetWebFilesFolder()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(GetEmailQueueFileName()).path()));
    SetInternetConnectionProvider([] { return 2; });
    SetQueueClock([this] { return FNow; });
    FForms = std::make_unique<TApplicationForms>();
    CreateApplicationForms(*FForms, &FProgress);
    SetUpMainWindow(*FForms, nullptr);
    const TInitialisationHooks hooks = MainWindowInitialisationHooks(Form());
    hooks.CreateEmailQueueDisplay();
    Form().resize(1000, 700);
    Form().show();
    Form().SetInfoPaneVisible(true);
    Form().SelectInfoPanePage(TKVWInfoPane::EmailQueuePage);
}

void DistributionWindowTest::TearDown()
{
    StopDistributionThreads();
    // The forms are missing when an assertion in SetUp ended it early; TearDown runs even then.
    if (FForms) {
        TearDownMainWindow(nullptr);
        FForms.reset();
    }
    SMTPEmailJobQueue().DeleteAllJobs();
    WebSaveJobQueue().DeleteAllJobs();
    WebTransactionJobQueue().DeleteAllJobs();
    WebFolderCacheList().Clear();
    // The clock function holds a pointer to this test, so it must not outlive it.
    SetQueueClock({});
    SetInternetConnectionProvider({});
    GlobalSettings() = {};
    qunsetenv("XDG_DATA_HOME");
}

bool DistributionWindowTest::Trigger(const char* command)
{
    return Form().Actions().Trigger(QString::fromLatin1(command));
}

TKV6MDIChildDataForm* DistributionWindowTest::OpenTrip(const QString& name)
{
    const QString path = TripPath(name);
    // QFile::copy does not overwrite, so a file of the same name has to go first.
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(FixturePath(QStringLiteral("kvx/fixture-plain.kvx")), path));
    return LoadKelvanorixLocalDataFileIntoNewChild(path);
}

void DistributionWindowTest::Second()
{
    // The clock moves before the ticks, so all ten of them see the new time.
    FNow += kSecond;
    for (int i = 0; i < kTicksPerSecond; ++i)
        Form().DispatchTimerTick();
}

TQueuedSMTPEmailJobsDisplayFrame& DistributionWindowTest::QueueViewer()
{
    auto* viewer = Form().InfoPane().Page(TKVWInfoPane::EmailQueuePage)->findChild<TQueuedSMTPEmailJobsDisplayFrame*>();
    EXPECT_NE(viewer, nullptr);
    return *viewer;
}

QStringList DistributionWindowTest::Shown() const
{
    QStringList texts;
    for (const TMessageRequest& request : FPresenter.Requests)
        texts << request.Text;
    return texts;
}

bool DistributionWindowTest::PDFChecks(const QByteArray& bytes)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("report.pdf"));
    WriteFileBytes(file, bytes);
    QProcess qpdf;
    qpdf.setStandardOutputFile(QProcess::nullDevice());
    qpdf.setStandardErrorFile(QProcess::nullDevice());
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
    // A qpdf that cannot be started or crashes counts as a failed check, because waitForFinished
    // or the exit status tells it before the exit code is looked at.
    return bytes.startsWith("%PDF") && qpdf.waitForFinished(kWaitMs) && qpdf.exitStatus() == QProcess::NormalExit &&
           qpdf.exitCode() == 0;
}

void DistributionWindowTest::SaveGrab(QWidget& widget, const QString& name)
{
    QCoreApplication::processEvents();  // layouts asked for by the last changes
    widget.grab().save(kvw::test::ArtefactPath(name));
}

}  // namespace kvw::test
