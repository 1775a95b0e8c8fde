// Web store requests and the upload and transaction queues against a local web store.

#include "distribution/InternetConnection.h"
#include "distribution/WebQueues.h"
#include "distribution/WebTransactionData.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "foundation/FileUtilities.h"
#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/ProgramFolders.h"
#include "foundation/StringUtilities.h"
#include "settings/ProgramSettings.h"
#include "../support/Deadline.h"
#include "../support/TestSupport.h"
#include "LocalPeers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace kvw {
namespace {

// Upper bound in milliseconds for each wait on a completion, 30 seconds.
constexpr int kWaitMs = 30000;
// The umlaut tells the encodings apart: it is one byte in cp1252 but two in UTF-8, so a digest
// made from the wrong bytes would not match the store's.
const QString kPassword = QStringLiteral("p\u00e4ssword");

using test::LocalWebStore;

// Gives the last part of the requested path, so the checks do not depend on the folder in which
// the store serves its pages.
QString Page(const QJsonObject& request)
{
    return request[QStringLiteral("page")].toString().section(QLatin1Char('/'), -1);
}

// Lists the names of the query pairs in the order they were sent. A list keeps repeated names and
// their order, so comparing it also catches a pair that was sent twice.
QStringList PairNames(const QJsonObject& request)
{
    QStringList names;
    for (const QJsonValue pair : request[QStringLiteral("pairs")].toArray())
        names << pair.toArray()[0].toString();
    return names;
}

// Fixed input and output pairs pin down the text formats shared with the store. A change in any of
// these conversions would make the store refuse requests even though both ends still ran.
TEST(WebStoreValues, DigestsAuthenticationAndQueryEncodingMatchTheStore)
{
    EXPECT_EQ(SHA1Base64OfString(QStringLiteral("password")), QStringLiteral("W6fj7Bn6Zy0XqzBWpTtzM59bl3z="));
    EXPECT_EQ(SHA1Base64OfString(kPassword), QStringLiteral("K7dYkJOScxP8vNrAk6+mKKaBc6l=")) << "cp1252 bytes";
    // The value is a 28-character digest in a changed base64 alphabet: it ends in '*' where base64
    // pads with '='.
    EXPECT_EQ(WebAuthenticationValue(QStringLiteral("W6fj7Bn6Zy0XqzBWpTtzM59bl3z="), QStringLiteral("0123456789")),
              QStringLiteral("lMsFH7CuN6oyzcD5gh_PFvGfn_k*"));
    // The query encoding escapes even '_' and '*', and writes its hex digits in lower case.
    EXPECT_EQ(WebQueryEncode(QStringLiteral("lMsFH7CuN6oyzcD5gh_PFvGfn_k*")),
              QStringLiteral("lMsFH7CuN6oyzcD5gh%5fPFvGfn%5fk%2a"));
    // The list alternates names and values. A blank becomes %20 and not '+', and the umlaut
    // becomes the single cp1252 byte %e4.
    EXPECT_EQ(WebQueryString({QStringLiteral("File"), QStringLiteral("kvx/Trip 1.kvx"), QStringLiteral("Tag"),
                              QStringLiteral("ä&=")}),
              QStringLiteral("File=kvx%2fTrip%201.kvx&Tag=%e4%26%3d"));
    // Outer blanks go and backslashes turn into slashes, so paths typed in the Windows manner
    // reach the store in one form.
    EXPECT_EQ(WebPath(QStringLiteral("  kvx\\2024\\T.kvx ")), QStringLiteral("kvx/2024/T.kvx"));
    EXPECT_EQ(InternetConnectionKindName(7), QStringLiteral("Unknown (7)"));

    // Both kinds of separator are cut off: the copy takes only the last part of the remote name,
    // plus a dot and eight letters.
    for (const char* remote : {"kvx\\2024\\Trip 1.kvx", "pdf/Trip 1.kvx", "Trip 1.kvx"}) {
        const QString copy = WebSaveCopyFileName(QString::fromLatin1(remote));
        EXPECT_TRUE(copy.startsWith(GetWebSaveFilesFolder() + QStringLiteral("Trip 1.kvx."))) << copy.toStdString();
        EXPECT_TRUE(QFileInfo(copy).fileName().contains(QRegularExpression(QStringLiteral("^Trip 1\\.kvx\\.[a-z]{8}$"))));
    }
    // A last part of ".." would lead out of the folder, so its dots are replaced with underscores
    // before the suffix is added.
    const QString dots = WebSaveCopyFileName(QStringLiteral("kvx/.."));
    EXPECT_TRUE(PathStaysInside(dots, GetWebSaveFilesFolder())) << dots.toStdString();
    EXPECT_TRUE(QFileInfo(dots).fileName().startsWith(QStringLiteral("__."))) << dots.toStdString();

    // The 4 is the version digit of a random UUID. The fourth group starts with a fixed capital A,
    // while the other digits are lower case.
    const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-A[0-9a-f]{3}-[0-9a-f]{12}$"));
    const QString first = NewRandomUUIDText();
    EXPECT_TRUE(uuid.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, NewRandomUUIDText());
}

// Like the e-mail fixture, this one replaces global settings, hooks and queues for the length of a
// test. A test still has to start its own store and point the settings at it with UseStore.
class WebQueuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSaved = GlobalSettings();
        ProgramSettings& s = GlobalSettings();
        s.Web.Enable = true;
        s.Web.LoggerTracking = true;
        // The capital letter matters: the transaction test expects the name to travel in lower
        // case.
        s.Web.Username = QStringLiteral("Ann");
        // The setting holds the encrypted password, which the call writes straight into the field.
        EncryptSettingText(kPassword.toUtf8(), s.Web.Password);
        s.Web.SiteIdentifier = QStringLiteral("Site 9");
        s.WebSave.Disable = false;
        // With a limit of two the first failure leads to a retry and the second is final.
        s.WebSave.MaxAttempts = 2;
        s.Tracking.MaxAttempts = 2;
        SetInternetConnectionProvider([] { return 2; });
        // Captures this to read FNow at each call, and is removed in TearDown before the fixture
        // goes.
        SetQueueClock([this] { return FNow; });
    }

    void TearDown() override
    {
        // The threads end first, so that no job is in use when both queues are emptied.
        StopWebQueueThreads();
        qunsetenv("XDG_DATA_HOME");
        WebSaveJobQueue().DeleteAllJobs();
        WebTransactionJobQueue().DeleteAllJobs();
        SetQueueClock({});
        SetInternetConnectionProvider({});
        GlobalSettings() = FSaved;
    }

    void UseStore(const LocalWebStore& store) { GlobalSettings().Web.KelvanorixURL = store.Address(); }

    // Takes the function that returns the current job of a queue, so the same wait serves uploads
    // and transactions. It first insists that a job was started, as an idle queue would otherwise
    // pass for a completed one, and then handles events until the completion has cleared it.
    template <typename Current>
    void WaitFor(Current current)
    {
        ASSERT_TRUE(current()) << "a job was started";
        test::HoldsWithin([&current] { return !current(); }, std::chrono::milliseconds(kWaitMs), test::HandleEvents);
        ASSERT_FALSE(current()) << "the completion ran";
    }

    // Moves the clock on by one second, counted in days, so that a job queued just now is due.
    void Due() { FNow += 1.0 / 86400.0; }

    QTemporaryDir FOut;
    QTemporaryDir FFiles;
    TDateTime FNow = 45292.5;
    ProgramSettings FSaved;
};

// An upload makes two requests: one for a salt and one that posts the file with an authentication
// value. The job succeeds only if the reply begins with exactly "OK". Other replies and HTTP
// errors leave it waiting for a retry.
TEST_F(WebQueuesTest, UploadsAuthenticateAndJudgeTheReply)
{
    struct Case {
        const char* what;
        QStringList options;
        uint8_t state;
        uint8_t result;
        bool copyKept;
    };
    const Case cases[] = {
        {"reply beginning with OK", {}, 5, 4, false},
        {"lower-case ok is an error, retried", {QStringLiteral("--save-reply"), QStringLiteral("ok")}, 2, 3, true},
        {"leading blank is an error", {QStringLiteral("--save-reply"), QStringLiteral(" OK")}, 2, 3, true},
        {"salt refused with 404", {QStringLiteral("--salt-status"), QStringLiteral("404")}, 2, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir out;
        LocalWebStore store(out.path(), c.options);
        ASSERT_GT(store.Port(), 0);
        UseStore(store);
        // The queue's own copy, in its folder under this test's home: only such a copy goes.
        qputenv("XDG_DATA_HOME", FFiles.path().toUtf8());
        // The folder depends on the variable set above, so it can only be created after that.
        ASSERT_TRUE(QDir().mkpath(GetWebSaveFilesFolder()));
        const QString local = GetWebSaveFilesFolder() + QStringLiteral("T.kvx.abcdefgh");
        // The length is given because the first byte is zero: 2 + 3 = 5 bytes.
        test::WriteFileBytes(local, QByteArray("\x00\x01kvx", 5));
        // The remote name starts with a backslash. The store is later asked for "kvx/Trip 1.kvx",
        // so the path has to be normalised on the way.
        ASSERT_TRUE(QueueWebSaveJob(QStringLiteral("Save logger data file to web"), local,
                                    QStringLiteral("\\kvx\\Trip 1.kvx")));
        const auto job = WebSaveJobQueue().Item(WebSaveJobQueue().Count() - 1);
        Due();
        DispatchWebSaveQueue();
        WaitFor(CurrentWebSaveJob);
        EXPECT_EQ(job->State, c.state);
        EXPECT_EQ(job->Result, c.result) << job->ResultDetail.toStdString();
        EXPECT_EQ(job->Attempts, 1);
        // The copy goes with a finished job but stays after a failed attempt, as the retry has to
        // read it again.
        EXPECT_EQ(QFile::exists(local), c.copyKept);
        const auto requests = store.Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(Page(requests[0]), QStringLiteral("generatesalt.asp"));
        if (c.options.contains(QStringLiteral("--salt-status"))) {
            // Without a salt no authentication value can be made, so the file is not sent.
            EXPECT_EQ(requests.size(), 1u) << "no second request after a failed salt";
            EXPECT_EQ(job->ResultDetail, QStringLiteral("Error saving file to web: HTTP error 404"));
        } else {
            ASSERT_EQ(requests.size(), 2u);
            EXPECT_EQ(requests[1][QStringLiteral("method")].toString(), QStringLiteral("POST"));
            EXPECT_EQ(PairNames(requests[1]), (QStringList{QStringLiteral("User"), QStringLiteral("Auth"), QStringLiteral("File")}));
            // This holds for the replies judged as errors too: the store has the file, yet the job
            // counts as failed because only the reply decides.
            EXPECT_EQ(store.Stored(QStringLiteral("kvx/Trip 1.kvx")), QByteArray("\x00\x01kvx", 5)) << "authenticated";
        }
        // A job waiting for its retry must not be picked up in the next case.
        WebSaveJobQueue().DeleteAllJobs();
    }
}

// The job stays queued through two ticks that may not send, first because uploads are disabled and
// then because the connection kind is 0. Once both obstacles are gone, the third tick starts it.
TEST_F(WebQueuesTest, UploadsWaitWhileDisabledAndFinishWhenTheCopyIsGone)
{
    QTemporaryDir out;
    LocalWebStore store(out.path());
    UseStore(store);
    // This file is never created, so the job refers to a copy that does not exist.
    ASSERT_TRUE(QueueWebSaveJob(QStringLiteral("Save"), FFiles.filePath(QStringLiteral("gone.pdf")),
                                QStringLiteral("pdf/gone.pdf")));
    const auto job = WebSaveJobQueue().Item(0);
    Due();
    GlobalSettings().WebSave.Disable = true;
    DispatchWebSaveQueue();
    EXPECT_FALSE(CurrentWebSaveJob());
    GlobalSettings().WebSave.Disable = false;
    SetInternetConnectionProvider([] { return 0; });
    DispatchWebSaveQueue();
    EXPECT_FALSE(CurrentWebSaveJob());
    SetInternetConnectionProvider([] { return 2; });
    DispatchWebSaveQueue();
    EXPECT_TRUE(CurrentWebSaveJob());
    WaitFor(CurrentWebSaveJob);
    EXPECT_FALSE(WebSaveThreadRunning());
    // A missing file is final at once: result 1 and no retry, although the limit allows a second
    // attempt.
    EXPECT_EQ(job->State, 5);
    EXPECT_EQ(job->Result, 1);
    EXPECT_TRUE(job->ResultDetail.startsWith(QStringLiteral("File not found: "))) << job->ResultDetail.toStdString();
    // The file is looked for before the salt is requested.
    EXPECT_TRUE(store.Requests().empty()) << "the server is not contacted";
}

// Transactions judge the reply more strictly than uploads: it must equal "OK", so "OK." fails here
// while an upload accepts a reply that merely begins with OK.
TEST_F(WebQueuesTest, TransactionsSendTheirPairsWithoutThePasswordDigestAndRetryOnOtherReplies)
{
    struct Case {
        const char* what;
        const char* reply;
        std::vector<uint8_t> states;  // after each attempt
        uint8_t result;
    };
    // The result codes differ from those of the upload queue: here 3 is success and 2 an error.
    const Case cases[] = {
        {"exactly OK", "OK", {5}, 3},
        {"OK. is an error: retried, then final", "OK.", {2, 5}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir out;
        LocalWebStore store(out.path(), {QStringLiteral("--transaction-reply"), QString::fromLatin1(c.reply)});
        UseStore(store);
        LogTrackingTransaction(QStringLiteral("read"), QStringLiteral("SN,A123,Samples,42"));
        ASSERT_EQ(WebTransactionJobQueue().Count(), 1);
        const auto job = WebTransactionJobQueue().Item(0);
        for (const uint8_t state : c.states) {
            // Sets the clock one second past the due time, which for the second attempt is the
            // retry time.
            FNow = job->DueTime + 1.0 / 86400.0;
            SendNextWebTransaction();
            WaitFor(CurrentWebTransactionJob);
            EXPECT_EQ(job->State, state);
        }
        EXPECT_EQ(job->Result, c.result);
        EXPECT_EQ(job->ResultDetail, QString::fromLatin1(c.reply));
        // The pairs that are added when sending stay in the job's data, so after two attempts
        // ItemName is in there twice.
        EXPECT_EQ(job->Data.count(QStringLiteral("ItemName")), static_cast<qsizetype>(c.states.size()))
            << "each attempt appends its own pairs";

        const auto requests = store.Requests();
        // Each attempt asks for a salt and then sends the transaction, so two attempts make four
        // requests.
        ASSERT_EQ(requests.size(), 2 * c.states.size());
        // The first attempt's transaction, which cannot yet hold pairs from an earlier one.
        const QJsonObject& request = requests[1];
        EXPECT_EQ(Page(request), QStringLiteral("transaction.asp"));
        EXPECT_EQ(PairNames(request),
                  (QStringList{"SN", "Samples", "Date", "TZO", "TZN", "Tags", "SWVer", "ItemName", "User", "SiteID",
                               "WinUser", "WinWG", "WinPC", "Key (debug)", "Auth"}));
        const QString query = request[QStringLiteral("query")].toString();
        EXPECT_TRUE(query.contains(QStringLiteral("Tags=read&SWVer="))) << query.toStdString();
        // "Ann" arrives in lower case, and the blank in "Site 9" is sent as %20.
        EXPECT_TRUE(query.contains(QStringLiteral("User=ann&SiteID=Site%209&"))) << query.toStdString();
        // The digest is searched for in its encoded form, since that is how it would appear in a
        // query.
        EXPECT_FALSE(query.contains(WebQueryEncode(SHA1Base64OfString(kPassword)))) << "H never travels";
        EXPECT_FALSE(query.contains(QStringLiteral("Hash")));
        WebTransactionJobQueue().DeleteAllJobs();
    }
}

// The setting acts in two places: nothing new is logged while it is off, and a job that is already
// queued stays in state 1.
TEST_F(WebQueuesTest, TrackingOffQueuesNothingAndHoldsQueuedTransactions)
{
    GlobalSettings().Web.LoggerTracking = false;
    LogTrackingTransaction(QStringLiteral("start"), QString());
    EXPECT_EQ(WebTransactionJobQueue().Count(), 0);
    // Queues directly, past the check in LogTrackingTransaction, to get a waiting job while
    // tracking is off.
    ASSERT_TRUE(QueueWebTransactionJob(QStringLiteral("Transaction"), QStringLiteral("Tags,stop")));
    Due();
    SendNextWebTransaction();
    EXPECT_FALSE(CurrentWebTransactionJob());
    EXPECT_EQ(WebTransactionJobQueue().Item(0)->State, 1);
}

// These threads work without a queue: the caller gives the address, name and password and gets one
// outcome back. A missing file has to arrive as an HTTP error with its text.
TEST_F(WebQueuesTest, DownloadAndListingThreadsReportTheirReplies)
{
    QTemporaryDir out;
    LocalWebStore store(out.path());
    UseStore(store);
    QDir().mkpath(out.filePath(QStringLiteral("store/kvx")));
    // Ten bytes, which is the size the listing must show in front of the file name.
    test::WriteFileBytes(out.filePath(QStringLiteral("store/kvx/A.kvx")), "file bytes");
    struct Case {
        TWebRequestKind kind;
        const char* path;
        int result;
        QByteArray reply;
    };
    const Case cases[] = {
        {TWebRequestKind::Load, "kvx\\A.kvx", WebResult::OK, "file bytes"},
        {TWebRequestKind::Load, "kvx/none.kvx", WebResult::HTTPError, {}},
        {TWebRequestKind::List, "kvx", WebResult::OK, "listing of kvx\r\nFile,"},
    };
    // The callbacks write to locals by reference. The locals are declared before the thread object
    // in each round, so they outlive it.
    for (const Case& c : cases) {
        std::vector<int> phases;
        TWebOutcome outcome;
        bool done = false;
        TWebCallbacks callbacks;
        callbacks.PhaseChange = [&phases](int phase) { phases.push_back(phase); };
        callbacks.Completion = [&](const TWebOutcome& o) {
            outcome = o;
            done = true;
        };
        const QString path = QString::fromLatin1(c.path);
        auto thread = c.kind == TWebRequestKind::Load
                          ? StartWebLoadThread(store.Address(), QStringLiteral("ANN"), kPassword, path, callbacks, 10)
                          : StartWebListThread(store.Address(), QStringLiteral("ANN"), kPassword, path, callbacks, 10);
        ASSERT_TRUE(test::HoldsWithin([&done] { return done; }, std::chrono::milliseconds(kWaitMs), test::HandleEvents));
        EXPECT_EQ(outcome.Result, c.result) << c.path << " " << outcome.ResultText.toStdString();
        if (c.result == WebResult::OK && c.kind == TWebRequestKind::Load)
            EXPECT_EQ(outcome.Reply, c.reply);
        else if (c.result == WebResult::OK)
            EXPECT_TRUE(outcome.Reply.startsWith(c.reply) && outcome.Reply.endsWith(",10,A.kvx\r\n")) << outcome.Reply.constData();
        else
            EXPECT_EQ(outcome.ResultText, QStringLiteral("HTTP error 404"));
        // Phases begin with 1 and end with 9 even when the request fails, so a caller can rely on
        // 9 to close its progress display.
        EXPECT_EQ(phases.front(), 1);
        EXPECT_EQ(phases.back(), 9);
    }
}

}  // namespace
}  // namespace kvw

namespace kvw {
namespace {

// The least a window has to offer so that the transaction code can read a data set through it. The
// data set is public, so the test can fill it directly.
class FakeDataWindow : public IDataWindowView {
public:
    TKV6LoggerDataSet& DataSet() override { return FDataSet; }
    std::uint8_t GetChildGraphParameterSelection() const override { return GraphParameterSelection::TemperatureHumidity; }
    std::uint8_t GetChildDisplayedParameter() const override { return 3; }
    int GetChildActiveTab() const override { return ChildTab::Summary; }
    void NormaliseChildMarkers() override {}

    TKV6LoggerDataSet FDataSet;
};

// Fills a data set with values that show each conversion, logs a read and takes the stored comma
// text apart again. Both the order of the pairs and their text are checked.
TEST_F(WebQueuesTest, LoggerOperationTransactionsCarryTheDataSetPairsInOrder)
{
    FakeDataWindow window;
    TKV6LoggerDataSet& d = window.FDataSet;
    d.FormattedSerialNumber = QStringLiteral("A 123");
    d.TSN = 77;
    d.SamplesLogged = 4;
    // Periods are kept in days: 1/1440 is one minute and is written below as 0.000694444444444444.
    d.SamplePeriod = 1.0 / 1440.0;
    // Two halves, because rounding to even gives 2 for 2.5 and 4 for 3.5. Rounding up would give 3
    // for the first.
    d.GracePeriod = 2.5;
    d.RecalExpiryPeriod = 3.5;
    d.ManufactureUTCDate = 45000.25;
    d.Locked = true;
    // The mean is 12 / 4 = 3 and differs from the minimum 1 and the maximum 6, so mixed-up
    // statistics would show.
    d.Channel(1).Samples = {1.0, 2.0, 3.0, 6.0};
    d.Channel(2).Samples = {40.0, 50.0, 60.0, 70.0};
    d.Channel(1).UpperLimitExceeded = true;
    d.Channel(2).SafeRangeStatus = 2;

    LogWebTransactionRead(window);
    ASSERT_EQ(WebTransactionJobQueue().Count(), 1);
    const auto job = WebTransactionJobQueue().Item(0);
    EXPECT_EQ(job->Name, QStringLiteral("Transaction"));
    // Plain splitting at commas would leave the quotes around values such as "A 123", so the list
    // class reads the text.
    TCommaTextStringList items;
    items.SetCommaText(job->Data);
    QStringList names;
    QMap<QString, QString> values;
    // Names and values alternate. The names also go into a list of their own, because a map sorts
    // its keys and would lose the order being tested.
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        names << items.at(i);
        values.insert(items.at(i), items.at(i + 1));
    }
    EXPECT_EQ(names, (QStringList{"FWVer", "SN", "TSN", "Mode", "Samples", "Markers", "SamplePeriod", "OrigFN",
                                  "User", "Computer", "Workgroup", "Org", "REN", "REGP", "REP", "RED", "MFDate",
                                  "OwnerName", "Locked", "BuildDate", "BirthDate", "FirstDate", "MeanT1", "MaxT1",
                                  "MinT1", "MeanH1", "MaxH1", "MinH1", "Overwriting", "UpperT1", "LowerT1",
                                  "SRST1", "UpperH1", "LowerH1", "SRSH1", "Date", "TZO", "TZN", "Tags", "SWVer"}));
    EXPECT_EQ(values[QStringLiteral("SN")], QStringLiteral("A 123"));
    EXPECT_EQ(values[QStringLiteral("TSN")], QStringLiteral("77"));
    EXPECT_EQ(values[QStringLiteral("SamplePeriod")], QStringLiteral("0.000694444444444444"));
    EXPECT_EQ(values[QStringLiteral("REGP")], QStringLiteral("2")) << "halves go to even";
    EXPECT_EQ(values[QStringLiteral("REP")], QStringLiteral("4"));
    EXPECT_EQ(values[QStringLiteral("MFDate")], QStringLiteral("45000.25000000"));
    // No birth date is set here, and the pair then carries the manufacture date.
    EXPECT_EQ(values[QStringLiteral("BirthDate")], values[QStringLiteral("MFDate")]);
    // A date that was not set is written as zero, padded to the same 14 characters as
    // 45000.25000000.
    EXPECT_EQ(values[QStringLiteral("RED")], QStringLiteral("    0.00000000"));
    EXPECT_EQ(values[QStringLiteral("Locked")], QStringLiteral("Yes"));
    EXPECT_EQ(values[QStringLiteral("MeanT1")], QStringLiteral("3"));
    EXPECT_EQ(values[QStringLiteral("MaxT1")], QStringLiteral("6"));
    EXPECT_EQ(values[QStringLiteral("MinH1")], QStringLiteral("40"));
    EXPECT_EQ(values[QStringLiteral("UpperT1")], QStringLiteral("Yes"));
    EXPECT_EQ(values[QStringLiteral("SRSH1")], QStringLiteral("2"));
    EXPECT_EQ(values[QStringLiteral("Tags")], QStringLiteral("read"));
}

}  // namespace
}  // namespace kvw
