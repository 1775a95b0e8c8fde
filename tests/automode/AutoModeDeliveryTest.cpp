// What the automatic mode queues arrives: each logger's e-mail at a local SMTP server and its
// uploads and tracking transactions at the local web store, sent by the main window's dispatch
// timer and the distribution threads after the run. Every route to a report, the mode's, the
// window's and the command line's, reports one trip alike.

#include "AutoModeFixture.h"

#include "datawindow/journeys/PdfWords.h"
#include "datawindow/journeys/ReportRoutes.h"

#include "distribution/DistributionThreads.h"
#include "distribution/InternetConnection.h"
#include "distribution/LocalPeers.h"
#include "distribution/QueuedJobs.h"
#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "support/Deadline.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>

namespace kvw::test {
namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr int kTicksPerSecond = 10;

template <typename Queue>
int FinishedCount(const Queue& queue)
{
    int finished = 0;
    for (int i = 0; i < queue.Count(); ++i)
        finished += queue.Item(i)->JobState() == TQueuedJobState::Finished ? 1 : 0;
    return finished;
}

template <typename Queue>
bool AllFinished(const Queue& queue)
{
    return queue.Count() > 0 && FinishedCount(queue) == queue.Count();
}

class AutoModeDelivery : public AutoModeJourney {
protected:
    void SetUp() override
    {
        UseTestFolders();
        stopWhenScriptDone = true;
        SetInternetConnectionProvider([] { return 2; });
        queueNow = LocalNow();
        SetQueueClock([this] { return queueNow; });
        EmailSettings& e = UseLocalSMTP(QStringLiteral("Ann Smith <ann@example.com>"),
                                        QStringLiteral("bob@example.com, carol@example.com"));
        e.Port = smtp.Port();
        e.Security = QStringLiteral("None");
        e.Authentication = false;
        e.ConnectTimeout = 10;
        e.DisableSMTPSend = false;
        ProgramSettings& s = GlobalSettings();
        s.Web.Enable = true;
        s.Web.LoggerTracking = true;
        s.Web.Username = QStringLiteral("Ann");
        EncryptSettingText(QStringLiteral("p\u00e4ssword").toUtf8(), s.Web.Password);
        s.Web.KelvanorixURL = store.Address();
        s.WebSave.Disable = false;
    }

    void TearDown() override
    {
        StopDistributionThreads();
        SMTPEmailJobQueue().DeleteAllJobs();
        WebSaveJobQueue().DeleteAllJobs();
        WebTransactionJobQueue().DeleteAllJobs();
        SetQueueClock({});
        SetInternetConnectionProvider({});
        AutoModeJourney::TearDown();
    }

    // Seconds of the program, as the main window's timer runs them, until every queued job is sent;
    // false once neither a job ended nor a peer received anything for the quiet limit.
    bool DeliverAll()
    {
        const auto done = [] {
            return AllFinished(SMTPEmailJobQueue()) && AllFinished(WebSaveJobQueue()) &&
                   AllFinished(WebTransactionJobQueue());
        };
        const auto progress = [this] {
            return std::int64_t(FinishedCount(SMTPEmailJobQueue()) + FinishedCount(WebSaveJobQueue()) +
                                FinishedCount(WebTransactionJobQueue()) + smtp.MessageCount()) +
                   std::int64_t(store.Requests().size());
        };
        return test::HoldsWhileProgressing(done, progress, test::kQuietLimit, [this] {
            queueNow += kSecond;
            for (int i = 0; i < kTicksPerSecond; ++i)
                Form().DispatchTimerTick();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        });
    }

    QTemporaryDir mailOut;
    QTemporaryDir storeOut;
    LocalSMTPServer smtp{mailOut.path(), {}};
    LocalWebStore store{storeOut.path()};
    TDateTime queueNow = 0;
};

// Two loggers in one run: each one's message carries its own saved files, byte for byte, and the
// store holds each one's data file and report.
TEST_F(AutoModeDelivery, EachLoggersMailAndUploadsArrive)
{
    ASSERT_GT(smtp.Port(), 0);
    ASSERT_GT(store.Port(), 0);
    StartLine({StoppedJov(1100401), LoggingJov(2200402)});
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a.StopLogger = a.ReadLogger = a.SaveKVFile = a.SaveReportAsPDF = true;
    a.WebSaveKVFile = a.WebSaveReportAsPDF = a.EmailKVFile = a.EmailPDF = true;
    script = {0, 1};
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    const QString memo = MemoText();
    ASSERT_EQ(memo.count(QStringLiteral("Completed.  REMOVE LOGGER.")), 2) << memo.toStdString();
    ASSERT_EQ(SMTPEmailJobQueue().Count(), 2);
    ASSERT_EQ(WebSaveJobQueue().Count(), 4);
    ASSERT_TRUE(DeliverAll()) << "e-mail " << SMTPEmailJobQueue().Item(0)->ResultDetail.toStdString() << ", upload "
                              << WebSaveJobQueue().Item(0)->ResultDetail.toStdString();

    ASSERT_EQ(smtp.MessageCount(), 2);
    QSet<QString> mailed;
    for (int number = 1; number <= 2; ++number) {
        SCOPED_TRACE(number);
        const QJsonObject message = smtp.Message(number);
        const QJsonArray to = message[QStringLiteral("rcpt_tos")].toArray();
        EXPECT_EQ(to.size(), 2);
        EXPECT_EQ(to[0].toString(), QStringLiteral("bob@example.com"));
        EXPECT_EQ(to[1].toString(), QStringLiteral("carol@example.com"));
        const auto files = Attachments(message);
        ASSERT_EQ(files.size(), 2u);
        const QString kvx = files[0].first;
        ASSERT_TRUE(kvx.endsWith(QStringLiteral(".kvx"))) << kvx.toStdString();
        ASSERT_EQ(files[1].first, QFileInfo(kvx).completeBaseName() + QStringLiteral(".pdf"));
        mailed << kvx;
        EXPECT_EQ(files[0].second, ReadFileBytes(KVXFolder() + u'/' + kvx));
        EXPECT_EQ(files[1].second, ReadFileBytes(PDFFolder() + u'/' + files[1].first));
    }
    EXPECT_EQ(mailed, (QSet<QString>{QStringLiteral("S_1100401.kvx"), QStringLiteral("S_2200402.kvx")}));
    for (int unit = 0; unit < 2; ++unit) {
        const QString name = QStringLiteral("S_%1").arg(line->Setup(unit).serialNumber);
        ExpectTripFile(KVXFolder() + u'/' + name + QStringLiteral(".kvx"), unit);
        EXPECT_TRUE(PDFChecks(PDFFolder() + u'/' + name + QStringLiteral(".pdf")));
    }

    // The store: a data file and a report for each logger, each a sound file of its own trip.
    QTemporaryDir copies;
    int reports = 0;
    QSet<int> uploaded;
    for (int i = 0; i < WebSaveJobQueue().Count(); ++i) {
        const auto& job = WebSaveJobQueue().Item(i);
        SCOPED_TRACE(job->RemoteName.toStdString());
        EXPECT_EQ(job->Result, 4) << job->ResultDetail.toStdString();
        const QByteArray stored = store.Stored(job->RemoteName);
        ASSERT_FALSE(stored.isEmpty());
        const QString copy = copies.filePath(QStringLiteral("%1-%2").arg(i).arg(QFileInfo(job->RemoteName).fileName()));
        WriteFileBytes(copy, stored);
        if (copy.endsWith(QStringLiteral(".pdf"))) {
            ++reports;
            EXPECT_TRUE(PDFChecks(copy));
            continue;
        }
        const int unit = job->RemoteName.contains(QString::number(line->Setup(0).serialNumber)) ? 0 : 1;
        uploaded << unit;
        ExpectTripFile(copy, unit);
    }
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(uploaded, (QSet<int>{0, 1}));

    // Tracking: each logger's read and the stop of the logging one, each job answered (a job the
    // store refused once is sent again).
    QSet<QString> received;
    for (const QJsonObject& request : store.Requests()) {
        if (!request[QStringLiteral("page")].toString().endsWith(QLatin1String("transaction.asp")))
            continue;
        QString tags, serial;
        for (const QJsonValue pair : request[QStringLiteral("pairs")].toArray()) {
            const QJsonArray nameValue = pair.toArray();
            if (nameValue[0].toString() == QLatin1String("Tags"))
                tags = nameValue[1].toString();
            else if (nameValue[0].toString() == QLatin1String("SN"))
                serial = nameValue[1].toString();
        }
        received << tags + u' ' + serial;
    }
    EXPECT_EQ(received, (QSet<QString>{QStringLiteral("read ?1100401"), QStringLiteral("stop ?2200402"),
                                       QStringLiteral("read ?2200402")}));
    ASSERT_EQ(WebTransactionJobQueue().Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(WebTransactionJobQueue().Item(i)->Result, kTransactionResultOK);
}

// An Orvo T/H trip reported by every route: the automatic mode's PDF with its e-mailed and uploaded
// copies, the command line's PDF of the file the mode saved, and with that file open in a window its
// Save to PDF, its e-mailed report and its upload. One text and one picture of each page, but for
// file names and the time printed.
TEST_F(AutoModeDelivery, EveryRouteReportsTheTripAlike)
{
    ASSERT_GT(smtp.Port(), 0);
    ASSERT_GT(store.Port(), 0);
    sim::TSimLoggerSetup orvo;
    orvo.model = sim::TSimModel::Orvo;
    orvo.serialNumber = 4100407;
    orvo.humiditySensor = true;
    orvo.trip = sim::SimWaveTrip(150, true, orvo.serialNumber);
    orvo.trip.stopped = true;
    StartLine({orvo});
    AutoModeSettings& a = GlobalSettings().AutoMode;
    a.ReadLogger = a.SaveKVFile = a.SaveReportAsPDF = a.WebSaveReportAsPDF = a.EmailPDF = true;
    script = {0};
    RunAutoMode([this] { Actions().Trigger(QStringLiteral("AutoMode")); }, true);
    ASSERT_EQ(MemoText().count(QStringLiteral("Completed.  REMOVE LOGGER.")), 1) << MemoText().toStdString();
    const QString name = QStringLiteral("S_4100407");
    QTemporaryDir copies;
    // Kept aside now: the window's e-mail below writes its own report under the same name.
    const QString automatic = copies.filePath(QStringLiteral("automatic.pdf"));
    ASSERT_TRUE(QFile::copy(PDFFolder() + u'/' + name + QStringLiteral(".pdf"), automatic));
    const QString saved = KVXFolder() + u'/' + name + QStringLiteral(".kvx");
    const QString copy = KVXFolder() + QStringLiteral("/trip-copy.kvx");  // the same folder, as the report names it
    ASSERT_TRUE(QFile::copy(saved, copy));
    const QString shown = Home.filePath(QStringLiteral("trip-shown.pdf"));
    TKV6MDIChildDataForm& window = OpenTrip(saved);
    window.showMaximized();
    QCoreApplication::processEvents();
    test::SaveReportFromMenu(Actions(), shown);
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("EmailPDFFile")));
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("SavePDFToWeb")));
    ASSERT_EQ(SMTPEmailJobQueue().Count(), 2);
    ASSERT_EQ(WebSaveJobQueue().Count(), 2);
    ASSERT_TRUE(DeliverAll()) << "e-mail " << SMTPEmailJobQueue().Item(0)->ResultDetail.toStdString() << ", upload "
                              << WebSaveJobQueue().Item(0)->ResultDetail.toStdString();

    struct TRoute {
        QString Name;
        QString Pdf;
    };
    std::vector<TRoute> routes = {{QStringLiteral("automatic mode"), automatic},
                                  {QStringLiteral("command line"), test::CommandLinePdf(QStringLiteral(KVW_PROGRAM_PATH), copy)},
                                  {QStringLiteral("window's Save to PDF"), shown}};
    ASSERT_EQ(smtp.MessageCount(), 2);
    for (int number = 1; number <= 2; ++number)
        for (const auto& [file, bytes] : Attachments(smtp.Message(number))) {
            const QString pdf = copies.filePath(QStringLiteral("mail-%1.pdf").arg(number));
            WriteFileBytes(pdf, bytes);
            routes.push_back({QStringLiteral("e-mail %1 (%2)").arg(number).arg(file), pdf});
        }
    for (int i = 0; i < WebSaveJobQueue().Count(); ++i) {
        const auto& job = WebSaveJobQueue().Item(i);
        const QString pdf = copies.filePath(QStringLiteral("web-%1.pdf").arg(i));
        WriteFileBytes(pdf, store.Stored(job->RemoteName));
        routes.push_back({QStringLiteral("upload %1 (%2)").arg(i).arg(job->RemoteName), pdf});
    }
    ASSERT_EQ(routes.size(), 7u);
    const QStringList names{name, QStringLiteral("trip-copy"), QStringLiteral("trip-shown")};
    const QString first = test::ComparableReportText(routes.front().Pdf, names);
    EXPECT_TRUE(first.contains(QStringLiteral("Humidity"))) << first.toStdString();
    // The pages as pictures too, so that what has no text (the traces, the flags) is compared.
    constexpr int kDotsPerInch = 60;
    const std::vector<test::TPdfWord> firstVarying =
        test::ReportVaryingWords(test::PdfWords(routes.front().Pdf), names);
    const std::vector<QImage> firstPages = test::PdfPageImages(routes.front().Pdf, kDotsPerInch);
    ASSERT_FALSE(firstPages.empty());
    for (const TRoute& route : routes) {
        SCOPED_TRACE(route.Name.toStdString());
        EXPECT_EQ(test::ReportDifference(first, test::ComparableReportText(route.Pdf, names)), "");
        std::vector<test::TPdfWord> varying = test::ReportVaryingWords(test::PdfWords(route.Pdf), names);
        varying.insert(varying.end(), firstVarying.begin(), firstVarying.end());
        EXPECT_EQ(test::PageImageDifference(firstPages, test::PdfPageImages(route.Pdf, kDotsPerInch), varying,
                                            kDotsPerInch),
                  "");
    }
}

}  // namespace
}  // namespace kvw::test
