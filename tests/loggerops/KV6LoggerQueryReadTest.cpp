// Query and read into a data window, against a simulated Jov logger.

#include "LoggerOpsFixture.h"
#include "distribution/QueuedJobs.h"
#include "controls/SpinEdits.h"
#include "datawindow/KV6DisplayLimitControls.h"
#include "foundation/KV6ProgressIndication.h"
#include "loggerops/KV6LoggerQueryRead.h"
#include "loggerops/KV6LoggerStartStopReuse.h"

#include <cmath>

namespace kvw::test {
namespace {

// Queries and reads a simulated logger into data windows and compares what the windows show with
// what the simulator recorded. AttachWithTrip builds a trip from Wave's sine values and keeps the
// recorded values in the fixture, where ExpectSamplesAsRecorded later finds them. A data set whose
// source is Kernel comes from a query, and one whose source is Logger from a completed read, which
// is how the tests tell a real trip from a refused or aborted one. The progress bar's hook lets
// two tests act in the middle of a read.
std::vector<double> Wave(int n, double centre, double swing)
{
    std::vector<double> values;
    // The angle is k / 9 radians, so a full swing takes about 57 samples and the first value is
    // the centre. A centre of 4 and a swing of 3 stay between 1 and 7.
    for (int k = 0; k < n; ++k)
        values.push_back(centre + swing * std::sin(k / 9.0));
    return values;
}

class QueryReadTest : public LoggerWindowOpsTest {
protected:
    // A temperature-and-humidity logger holding a trip; the values it gives back, oldest first.
    void AttachWithTrip(int loggerMode, int samples = 300)
    {
        sim::TJovSimIdentity identity;
        identity.sensorConfiguration = 1;
        AttachJov(identity);
        sim::TJovSimTrip trip;
        trip.loggingMode = 3;
        trip.temperatures = Wave(samples, 4.0, 3.0);
        trip.humidities = Wave(samples, 60.0, 20.0);
        trip.loggerMode = loggerMode;
        // Later comparisons use the values the simulator hands back, not the Wave input.
        jov->With([&](sim::TJovSimFirmware& f) { recorded = sim::JovSimRecordTrip(f, trip); });
    }

    void ExpectSamplesAsRecorded(const TKV6LoggerDataSet& d)
    {
        // Firmware 214 may hold one sample more than it timed while running: the first is not shown.
        if (facade->JovEngine().FirstSampleRuleApplies() && d.SamplesLogged + 1 == int(recorded.temperatures.size())) {
            // The fixture's own copy is shortened, so whatever uses it afterwards matches the data
            // set too. With 300 recorded and 299 logged the first value goes; a second call
            // compares 299 + 1 with 299 and drops nothing more.
            recorded.temperatures.erase(recorded.temperatures.begin());
            recorded.humidities.erase(recorded.humidities.begin());
        }
        const std::vector<std::pair<int, const std::vector<double>*>> channels = {{1, &recorded.temperatures},
                                                                                  {2, &recorded.humidities}};
        for (const auto& [ch, values] : channels) {
            const TDynamicArrayOfDouble& samples = d.Channel(ch).Samples;
            // The loop indexes both arrays by one counter, so the sizes must agree first. A
            // failure here leaves this helper only, and the calling test goes on.
            ASSERT_EQ(samples.size(), values->size()) << ch;
            for (std::size_t i = 0; i < samples.size(); ++i)
                ASSERT_NEAR(samples[i], (*values)[i], 0.01) << "channel " << ch << " sample " << i;
        }
    }

    sim::TJovSimRecorded recorded;
};

TEST_F(QueryReadTest, AQueryShowsTheSummaryWithCurrentReadings)
{
    AttachWithTrip(2);
    jov->With([](sim::TJovSimFirmware& f) {
        // 21.5 lies far outside the trip's 1 to 7 degrees, so a recorded sample cannot pass for
        // the current reading.
        f.Ambient().temperature = 21.5;
        f.Ambient().humidity = 44.0;
    });
    DoQueryLogger(true);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('|').toStdString();
    const std::vector<TKV6MDIChildDataForm*> windows = KV6DataWindows();
    ASSERT_EQ(windows.size(), 1u);
    const TKV6MDIChildDataForm& window = *windows.front();
    EXPECT_EQ(window.DataSet().DataSource, KV6DataSetSource::Kernel);
    EXPECT_EQ(window.DataSet().LoggerMode, KV6LoggerMode::Logging);
    EXPECT_EQ(window.GetChildActiveTab(), 0);
    EXPECT_EQ(window.windowTitle(), "Logger " + window.DataSet().FormattedSerialNumber);
    ASSERT_TRUE(window.AdHocValueValid(1));
    ASSERT_TRUE(window.AdHocValueValid(2));
    EXPECT_NEAR(window.AdHocValue(1), 21.5, 0.2);
    EXPECT_NEAR(window.AdHocValue(2), 44.0, 1.0);
    EXPECT_FALSE(facade->LoggerInterfaceIsOpen());
    EXPECT_FALSE(LoggerOperationBusy());

    // Without readings the window's readings stay cleared; the window is used again, and its
    // display-limit controls show the logger's limits again, whatever was typed into them.
    window.LimitControls()->Spin(1)->SetValue(99.0F);
    DoQueryLogger(false);
    // The window reference taken above is used again below, which works because the second query
    // fills the same window instead of opening another.
    ASSERT_EQ(KV6DataWindows().size(), 1u);
    EXPECT_FALSE(window.AdHocValueValid(1));
    EXPECT_FALSE(window.AdHocValueValid(2));
    EXPECT_NEAR(window.LimitControls()->CelsiusValue(1), window.DataSet().Channel(1).DisplayUpperLimit, 0.05);
    // Had the typed 99 found its way into the data set, the comparison above would still hold;
    // this line rules that out.
    EXPECT_NE(window.DataSet().Channel(1).DisplayUpperLimit, 99.0);
}

TEST_F(QueryReadTest, AReadGivesTheRecordedTripAndItsStatistics)
{
    AttachWithTrip(3);
    // Web tracking follows the automatic mode's reads only.
    GlobalSettings().Web.Enable = true;
    GlobalSettings().Web.LoggerTracking = true;
    DoReadLogger(nullptr, false);
    // Both web settings are on, so an empty queue shows that a read started by hand queues no job.
    EXPECT_EQ(WebTransactionJobQueue().Count(), 0);
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join('|').toStdString();
    ASSERT_EQ(KV6DataWindows().size(), 1u);
    const TKV6MDIChildDataForm& window = *KV6DataWindows().front();
    const TKV6LoggerDataSet& d = window.DataSet();
    EXPECT_EQ(d.DataSource, KV6DataSetSource::Logger);
    EXPECT_EQ(d.DigestStatus, 10);
    EXPECT_FALSE(window.DataSaved());
    EXPECT_EQ(d.StartSample, 1);
    EXPECT_EQ(d.EndSample, d.SamplesLogged);
    // This must come before the statistics, since it may drop the first recorded value and the
    // sums below run over what is left.
    ExpectSamplesAsRecorded(d);

    // The statistics follow the samples: mean and MKT of the recorded temperatures.
    const std::vector<double>& t = recorded.temperatures;
    double sum = 0;
    double arrhenius = 0;
    // The quotient is 10000 kelvin, the activation energy over the gas constant in the mean
    // kinetic temperature formula.
    const double deltaHOverR = 83.14472e3 / 8.314472;
    for (double v : t) {
        sum += v;
        arrhenius += std::exp(-deltaHOverR / (v + 273.15));
    }
    // The averaged exponentials are turned back into a temperature, in kelvin and then Celsius. A
    // trip held at 5 degrees gives 5; in a varying trip the warm samples weigh more, so the result
    // lies above the mean.
    const double mkt = -deltaHOverR / std::log(arrhenius / double(t.size())) - 273.15;
    EXPECT_NEAR(d.Channel(1).Statistics[ChannelStatistics::AllSamples].Mean, sum / double(t.size()), 0.01);
    EXPECT_NEAR(d.Channel(1).ColdChain.MKT, mkt, 0.01);

    const QStringList lines = EventLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("vLogger samples read: " + d.FormattedSerialNumber +
                                  ";Sample Period,0:01:00;Start Delay,"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral(";Samples,%1;Logging,Temperature, Humidity;From,").arg(t.size())));
}

TEST_F(QueryReadTest, ALoggerThatHoldsNoTripIsNotRead)
{
    AttachJov();
    DoReadLogger(nullptr, false);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0], "Logger R0004660 is currently in \"Ready\" mode and cannot be read");
    EXPECT_EQ(presenter.Requests.back().HelpContext, QueryReadHelp::CannotBeRead);
    // The refusal still leaves a window, filled by the query that found the mode.
    EXPECT_EQ(KV6DataWindows().front()->DataSet().DataSource, KV6DataSetSource::Kernel);
    EXPECT_FALSE(facade->LoggerInterfaceIsOpen());
}

TEST_F(QueryReadTest, ASecondOperationDuringAReadIsTurnedAway)
{
    AttachWithTrip(3, 2000);
    // The stop, tried once the samples are coming in.
    ReportAllReadProgress();
    bool stopTried = false;
    // The hook runs inside DoReadLogger, so the stop is attempted while the read is still on the
    // call stack.
    presenter.Watched.OnBar = [&](int position) {
        // The flag is set before the stop is tried, so further bar movements do not try it again.
        // The text test skips progress shown for other steps.
        if (!stopTried && position > 0 && ProgressIndicator().Text().startsWith(QStringLiteral("Reading R"))) {
            stopTried = true;
            DoStopLogger();
        }
    };
    DoReadLogger(nullptr, false);
    // The lambda refers to locals of this test, so it is removed before they go out of scope.
    presenter.Watched.OnBar = nullptr;
    ASSERT_TRUE(stopTried) << "no progress while the samples came in";
    EXPECT_EQ(presenter.PanelMessages, QStringList{"Logger operation is already underway (read logger)"});
    EXPECT_TRUE(Questions().isEmpty()) << "the stop asked nothing";
    EXPECT_EQ(SimulatedJovMode(), 3);
    // The refused stop must not disturb the read, which still ends with its data in the window.
    EXPECT_EQ(KV6DataWindows().front()->DataSet().DataSource, KV6DataSetSource::Logger);
}

TEST_F(QueryReadTest, AnAbortedReadLeavesNoTripPresentedAsRead)
{
    AttachWithTrip(3, 2000);
    // The abort button, clicked once the first samples are in.
    ReportAllReadProgress();
    // Minus one means not aborted yet. The hook stores positions above zero only, so the later
    // check also proves that the click took place during the transfer.
    int abortedAt = -1;
    presenter.Watched.OnBar = [&](int position) {
        if (abortedAt < 0 && position > 0 && ProgressIndicator().Text().startsWith(QStringLiteral("Reading R"))) {
            abortedAt = position;
            ProgressIndicator().AbortSpeedButtonClick();
        }
    };
    DoReadLogger(nullptr, false);
    presenter.Watched.OnBar = nullptr;
    ASSERT_GT(abortedAt, 0) << "no progress while the samples came in";
    ASSERT_EQ(Errors(), QStringList{"Error reading logger (Aborted)"});
    EXPECT_EQ(presenter.Requests.back().HelpContext, QueryReadHelp::ReadingLogger);
    const TKV6MDIChildDataForm& window = *KV6DataWindows().front();
    EXPECT_NE(window.DataSet().DataSource, KV6DataSetSource::Logger);
    // The window stays open after the abort, but its data must not be accepted for further use.
    EXPECT_FALSE(RequireChildDataOK(window));
    EXPECT_TRUE(EventLines().isEmpty());
    EXPECT_FALSE(LoggerOperationBusy());
}

TEST_F(QueryReadTest, BytesLostCorruptedOrLateGiveTheTripOrAnError)
{
    struct Case {
        const char* name;
        sim::TByteFaultKind kind;
        // Used by the late case; the other two kinds leave it at 0.
        int delayMs;
    };
    const std::vector<Case> cases = {
        {"dropped", sim::TByteFaultKind::Drop, 0},
        {"corrupted", sim::TByteFaultKind::Corrupt, 0},
        {"late", sim::TByteFaultKind::Delay, 400},
    };
    AttachWithTrip(3, 1500);
    // The cases share one logger and one trip, so each read after the first also shows that the
    // link recovered from the faults before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's messages, since the branch below is chosen by whether this
        // read reported an error.
        presenter.Requests.clear();
        for (int byte : {900, 2500, 4100})
            jov->Pump().InjectByteFault({c.kind, byte, c.delayMs});
        DoReadLogger(nullptr, false);
        const TKV6MDIChildDataForm& window = *KV6DataWindows().front();
        // Two endings are accepted: the whole trip with correct values, or an error with no data
        // marked as read. A short or altered trip without an error fails.
        if (Errors().isEmpty()) {
            EXPECT_EQ(window.DataSet().DataSource, KV6DataSetSource::Logger);
            ExpectSamplesAsRecorded(window.DataSet());
        } else {
            EXPECT_TRUE(Errors()[0].startsWith("Error reading logger (")) << Errors()[0].toStdString();
            EXPECT_NE(window.DataSet().DataSource, KV6DataSetSource::Logger);
        }
        EXPECT_FALSE(facade->LoggerInterfaceIsOpen());
    }
}

}  // namespace
}  // namespace kvw::test
