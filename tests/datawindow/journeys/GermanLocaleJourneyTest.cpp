// Display limits under a German locale, the C library's numeric settings included: the boxes above
// the pages show a file's limits, take a limit typed with a decimal comma, and the saved file
// reopens with the same limits.

#include "datawindow/journeys/MainWindowFixture.h"

#include "controls/SpinEdits.h"
#include "datafiles/KV6SaveDatafiles.h"
#include "datawindow/KV6DisplayLimitControls.h"
#include "datawindow/KV6OpenDataFiles.h"
#include "support/QStringPrinter.h"

#include <QTest>

#include <array>
#include <optional>

namespace kvw {
namespace {

// A temperature and humidity trip whose display limits are those programmed into its logger.
QString SaveTripWithDisplayLimits(const QString& fileName)
{
    TKV6LoggerDataSet d;
    d.DataSource = KV6DataSetSource::Logger;
    d.FactoryConfigOK = true;
    d.DigestStatus = 10;
    d.LoggerDescription = QStringLiteral("Jov3 T&H");
    d.SerialNumber = 7654321;
    d.FormattedSerialNumber = QStringLiteral("S7654321");
    d.LoggerClass = 2;
    d.LoggerType = 1;
    d.LoggerMode = 4;
    d.LoggingMode = 3;
    d.SamplesLogged = 24;
    d.SamplePeriod = 1.0 / 24;
    d.LDSDateOfFirstSample = 45444.0;
    // Twenty-four samples span 23 periods, so the last one falls 23 hours after the first, not 24.
    d.LDSDateOfLastSample = 45444.0 + 23.0 / 24;
    d.StartSample = 1;
    d.EndSample = 24;
    for (int i = 0; i < 24; ++i) {
        // Temperature climbs from 2.0 to 7.5 in half degrees and then repeats from sample 13;
        // humidity rises from 40 to 63 without repeating.
        d.Channel(1).Samples.push_back(2.0 + (i % 12) * 0.5);
        d.Channel(2).Samples.push_back(40.0 + i);
    }
    d.Channel(1).LoggedParameter = 1;
    d.Channel(2).LoggedParameter = 2;
    // Each display limit starts equal to its logger limit, so a box that is coloured as differing
    // before anything is typed is an error.
    d.Channel(1).LowerLimit = d.Channel(1).DisplayLowerLimit = 2.5;
    d.Channel(1).UpperLimit = d.Channel(1).DisplayUpperLimit = 8.5;
    d.Channel(2).LowerLimit = d.Channel(2).DisplayLowerLimit = 30.0;
    d.Channel(2).UpperLimit = d.Channel(2).DisplayUpperLimit = 70.0;
    // Starts as a failure, so a save that never reports its outcome cannot pass the check below.
    TKV6InterfaceResult result = KV6Result::UnknownError;
    SaveDatasetToKVXFile(d, fileName, result);
    // A fatal ASSERT would not compile here, because it needs a function that returns void.
    EXPECT_EQ(result, KV6Result::OK);
    return fileName;
}

class GermanJourney : public test::MainWindowJourney {
protected:
    void SetUp() override
    {
        // Built here and not in the constructor, so that the assertion below can stop the test
        // body from running when the locale is not installed.
        german_.emplace("de_DE.UTF-8", QLocale(QLocale::German, QLocale::Germany));
        ASSERT_TRUE(german_->Active()) << "scripts/setup makes the de_DE.UTF-8 locale";
    }
    void TearDown() override { german_.reset(); }

    // Lower and upper temperature, lower and upper humidity, as the boxes show them.
    static std::array<QString, 4> LimitTexts(const TKV6MDIChildDataForm& window)
    {
        std::array<QString, 4> texts;
        for (int i = 0; i < 4; ++i)
            texts.at(std::size_t(i)) = window.LimitControls()->Spin(i)->text();
        return texts;
    }

    // A box is marked by its background: any base colour other than the application's default
    // counts as differing.
    static bool ShownAsDiffering(const TKV6MDIChildDataForm& window, int index)
    {
        return window.LimitControls()->Spin(index)->palette().color(QPalette::Base) != QPalette().color(QPalette::Base);
    }

private:
    std::optional<test::ScopedProcessLocale> german_;
};

TEST_F(GermanJourney, DisplayLimitsShowTypeAndReopenUnchanged)
{
    const QString trip = SaveTripWithDisplayLimits(Home.filePath(QStringLiteral("trip.kvx")));
    AnswerFileDialog({trip});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("OpenFile")));
    TKV6MDIChildDataForm* window = GetActiveKV6MDIChild();
    ASSERT_NE(window, nullptr);
    for (const int tab : {ChildTab::Graph, ChildTab::Statistics, ChildTab::Values}) {
        window->SetChildActiveTab(tab);
        // Two decimals and a comma, so the stored 2.5 must read "2,50"; the same four texts are
        // expected on each tab.
        const std::array<QString, 4> expected{"2,50", "8,50", "30,00", "70,00"};
        EXPECT_EQ(LimitTexts(*window), expected) << "tab " << tab;
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(ShownAsDiffering(*window, i)) << "box " << i << " matches the logger's limit";
    }
    SaveGrab("german-limits");

    // The user types a new upper temperature limit the German way.
    TFSpinEdit* upper = window->LimitControls()->Spin(1);
    // With the old "8,50" selected, the first key replaces it; otherwise the new characters would
    // be mixed into the old text.
    upper->selectAll();
    // No Enter key or change of focus follows, so the data set must have taken the limit from the
    // typing alone.
    QTest::keyClicks(upper, QStringLiteral("9,5"));
    EXPECT_DOUBLE_EQ(window->DataSet().Channel(1).DisplayUpperLimit, 9.5);
    EXPECT_TRUE(ShownAsDiffering(*window, 1)) << "differs from the logger's 8.50";

    const QString copy = Home.filePath(QStringLiteral("copy.kvx"));
    // The answer has to be in place before the command that asks for a file name is triggered.
    AnswerFileDialog({copy});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("SaveFileAs")));
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("CloseFile")));
    // Deferred deletions wait for an event loop, which this test does not run at this point, so
    // they are delivered by hand. Do not use `window` or `upper` after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(KV6DataWindows().empty());

    TKV6MDIChildDataForm* reopened = LoadKelvanorixLocalDataFileIntoNewChild(copy);
    ASSERT_NE(reopened, nullptr);
    reopened->SetChildActiveTab(ChildTab::Values);
    // Only the typed limit has changed; the other three must come back as first saved.
    const std::array<QString, 4> expected{"2,50", "9,50", "30,00", "70,00"};
    EXPECT_EQ(LimitTexts(*reopened), expected);
    const TKV6LoggerDataSet& d = reopened->DataSet();
    // The numbers are checked as well as the texts, since a C library call under this locale stops
    // at a point and would read "9.5" as 9.
    EXPECT_DOUBLE_EQ(d.Channel(1).DisplayLowerLimit, 2.5);
    EXPECT_DOUBLE_EQ(d.Channel(1).DisplayUpperLimit, 9.5);
    EXPECT_DOUBLE_EQ(d.Channel(2).DisplayLowerLimit, 30.0);
    EXPECT_DOUBLE_EQ(d.Channel(2).DisplayUpperLimit, 70.0);
    // The requests are not cleared along the way, so this covers the whole journey from the first
    // opening to the reopening.
    EXPECT_TRUE(Presenter.Requests.empty()) << DialogTexts().join(QLatin1Char('|')).toStdString();
}

}  // namespace
}  // namespace kvw
