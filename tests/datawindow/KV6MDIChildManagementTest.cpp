/*
 * Exercises the functions that look after the set of open data windows: the guards before a
 * command, the search for a window to reuse, closing with its question and moving markers across
 * windows. Each test makes its own DataWindowTestScope, whose presenter records messages and hands
 * out the answers queued beforehand. Window lists run from front to back, so a newly made window
 * has index 0 and activating one changes the indexes. Most windows get their data by direct writes
 * to the data set, not by loading a file.
 */
#include "DataWindowTestScope.h"

#include "datawindow/KV6ChildSaveCheck.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

namespace src = KV6DataSetSource;

// Makes a window and writes only the fields that the management functions look at. The path is
// just text here and need not exist on disk.
TKV6MDIChildDataForm* NewWindow(std::uint8_t source, std::uint8_t loggerMode = 0, const QString& file = {})
{
    TKV6MDIChildDataForm* window = CreateKV6MDIChildDataForm();
    window->DataSet().DataSource = source;
    window->DataSet().LoggerMode = loggerMode;
    window->DataSet().DataFileID = file;
    return window;
}

TEST(DataWindowManagement, GuardsRefuseWithTheirTexts)
{
    test::DataWindowTestScope scope;
    EXPECT_FALSE(RequireActiveKV6MDIChildOK());
    EXPECT_FALSE(RequireActiveKV6MDIChildDataOK()); // no window: no message
    EXPECT_FALSE(RequireActiveKV6MDIChildGraphTabOK());
    // Three guards were called but just one message is expected: the two more specific ones refuse
    // silently when there is no window.
    ASSERT_EQ(scope.Presenter.PanelMessages, QStringList{QStringLiteral("No logger data window is open.")});

    struct Case {
        std::uint8_t source;
        std::uint8_t mode;
        int tab;
        bool data;
        bool graph;
        bool graphOrValues;
        const char* text;
    };
    // The first four rows have no data, so they fail even on the graph tab, and the text depends
    // on source and logger mode: mode 1 says the logger is empty, modes 3 and 4 ask to read it.
    // The Values row passes the looser guard and fails the graph one. The last row passes
    // everything and must stay silent.
    const Case cases[] = {
        {src::None, 0, ChildTab::Graph, false, false, false,
         "No data is loaded.  Read the samples from a logger or open a data file."},
        {src::Kernel, 4, ChildTab::Graph, false, false, false, "No data is loaded.  Read the samples from the logger."},
        {src::Kernel, 3, ChildTab::Graph, false, false, false, "No data is loaded.  Read the samples from the logger."},
        {src::Kernel, 1, ChildTab::Graph, false, false, false, "This logger contains no samples."},
        {src::File, 0, ChildTab::Summary, true, false, false, "Select the graph or values tab to use this function"},
        {src::File, 0, ChildTab::Values, true, false, true, "Select the graph tab to use this function"},
        {src::WebLegacyFile, 0, ChildTab::Graph, true, true, true, ""},
    };
    for (const Case& c : cases) {
        TKV6MDIChildDataForm* window = NewWindow(c.source, c.mode);
        window->SetChildActiveTab(c.tab);
        // The guards judge the active window, so the new one has to be active for the row to mean
        // anything.
        ASSERT_EQ(GetActiveKV6MDIChild(), window);
        // Drops the messages of the previous row, otherwise its texts could satisfy or spoil the
        // checks below.
        scope.Presenter.PanelMessages.clear();
        EXPECT_EQ(RequireActiveKV6MDIChildDataOK(), c.data);
        EXPECT_EQ(RequireActiveKV6MDIChildGraphTabOK(), c.graph);
        EXPECT_EQ(RequireActiveKV6MDIChildGraphOrValuesTabOK(), c.graphOrValues);
        EXPECT_EQ(ActiveKV6MDIChildHasData(), c.data);
        EXPECT_EQ(ActiveKV6MDIChildShowsGraph(), c.graph);
        // Several guards may have spoken by now, so the expected text has to be among the messages
        // and need not be the only one.
        if (*c.text != '\0')
            EXPECT_TRUE(scope.Presenter.PanelMessages.contains(QString::fromUtf8(c.text))) << c.text;
        else
            EXPECT_TRUE(scope.Presenter.PanelMessages.isEmpty());
        // Lets go of this row's window before the next row makes its own.
        window->DiscardChild();
    }
}

// A logger operation takes the topmost empty, live or earlier logger window and never a file.
TEST(DataWindowManagement, LoggerOperationsReuseWindowsButNeverFiles)
{
    test::DataWindowTestScope scope;
    TKV6MDIChildDataForm* file = NewWindow(src::File, 0, QStringLiteral("/tmp/a.kvx"));
    // Filled by the call as an out parameter. The window is returned in every case here, so a
    // caller learns of a Cancel only from this value.
    int answer = 0;
    TKV6MDIChildDataForm* created = GetOrCreateLoggerMDIChild(answer);
    ASSERT_NE(created, nullptr);
    EXPECT_NE(created, file);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(KV6DataWindows().size(), 2U);
    EXPECT_EQ(KV6DataWindows().front(), created); // brought to the front

    // An unsaved earlier read is asked about, whatever the answer it is taken.
    created->DataSet().DataSource = src::Logger;
    // Puts the file window on top, so the next call has to pass over it and choose the logger
    // window behind it.
    file->raise();
    scope.Area.setActiveSubWindow(file);
    // The answer is queued before the call that asks. The second member stands for the "don't ask
    // again" box, left unticked here.
    scope.Presenter.Answers.push_back({mrCancel, false});
    EXPECT_EQ(GetOrCreateLoggerMDIChild(answer), created);
    EXPECT_EQ(answer, ChildAnswer::Cancel);
    EXPECT_EQ(scope.Presenter.Requests.size(), 1U);
    EXPECT_EQ(GetActiveKV6MDIChild(), created);

    // Turned into a live logger window, it is found as such and reused again, this time with
    // answer 1.
    created->DataSet().DataSource = src::Kernel;
    EXPECT_EQ(FindLiveLoggerKV6MDIChild(), created);
    EXPECT_EQ(GetOrCreateLoggerMDIChild(answer), created);
    EXPECT_EQ(answer, 1);
}

TEST(DataWindowManagement, FilesAreFoundAndActivated)
{
    test::DataWindowTestScope scope;
    // The stored path contains "..", and the search below still finds it as "/tmp/trip.kv", so
    // paths are compared in a cleaned form.
    TKV6MDIChildDataForm* local = NewWindow(src::LegacyFile, 0, QStringLiteral("/tmp/dir/../trip.kv"));
    TKV6MDIChildDataForm* web = NewWindow(src::WebFile);
    web->DataSet().DataWebFileID = QStringLiteral("/store/Trip 12.kvx");
    ASSERT_EQ(KV6MDIChildren().front(), web);

    // The web window was made last and is at index 0, so the local one is at 1; -1 means not
    // found. The local search tells "trip" from "TRIP", while the web search ignores case.
    EXPECT_EQ(FindKV6MDIChildForLocalFile(QStringLiteral("/tmp/trip.kv")), 1);
    EXPECT_EQ(FindKV6MDIChildForLocalFile(QStringLiteral("/tmp/TRIP.kv")), -1);
    EXPECT_EQ(FindKV6MDIChildForWebFile(QStringLiteral("/STORE/trip 12.KVX")), 0);
    EXPECT_EQ(FindKV6MDIChildForWebFile(QStringLiteral("/tmp/trip.kv")), -1);

    local->showMinimized();
    // The index is looked up right before its use, because activating the window moves it to the
    // front and its index changes from 1 to 0.
    ActivateKV6MDIChild(FindKV6MDIChildForLocalFile(QStringLiteral("/tmp/trip.kv")));
    EXPECT_FALSE(local->isMinimized());
    EXPECT_EQ(GetActiveKV6MDIChild(), local);
    EXPECT_EQ(KV6MDIChildren().front(), local);
}

// Closing asks about unsaved logger data: Cancel keeps the window and its data, No closes it and
// remembers its place.
TEST(DataWindowManagement, CloseAsksAndCancelKeepsTheWindow)
{
    test::DataWindowTestScope scope;
    TKV6MDIChildDataForm* window = NewWindow(src::Logger);
    window->DataSet().FormattedSerialNumber = QStringLiteral("A123");
    // Logger data marked as unsaved are what makes close() ask.
    window->SetDataSaved(false);

    scope.Presenter.Answers.push_back({mrCancel, false});
    EXPECT_FALSE(window->close());
    // Runs pending deletions first, so a window that was wrongly given up would be gone from the
    // list checked next.
    test::DataWindowTestScope::FlushDeletes();
    ASSERT_EQ(KV6DataWindows().size(), 1U);
    EXPECT_EQ(window->DataSet().FormattedSerialNumber, QStringLiteral("A123"));
    ASSERT_EQ(scope.Presenter.Requests.size(), 1U);
    EXPECT_EQ(scope.Presenter.Requests[0].Text,
              QStringLiteral("Data read from logger has not yet been saved.  Save first ?\r\rLogger A123"));

    scope.Presenter.Answers.push_back({mrNo, false});
    // Gives the window a known place, which must come back as Left 30 and Top 40 in the remembered
    // entry.
    window->move(30, 40);
    EXPECT_TRUE(window->close());
    // After this the window is gone and its pointer must not be used again; the checks below read
    // the remembered list instead.
    test::DataWindowTestScope::FlushDeletes();
    EXPECT_TRUE(KV6DataWindows().empty());
    ASSERT_EQ(PreviousFilesList().Count(), 1);
    TPreviousFilesListEntry entry;
    ASSERT_TRUE(PreviousFilesList().GetEntry(0, entry));
    EXPECT_EQ(entry.FileName, QString()); // a logger read has no file
    EXPECT_EQ(entry.Left, 30);
    EXPECT_EQ(entry.Top, 40);
}

TEST(DataWindowManagement, MarkersOfAllWindowsFollowOneWindowByTime)
{
    test::DataWindowTestScope scope;
    // Keeps the fields consistent with each other: hourly samples, and a last time of first +
    // (samples - 1) / 24, so 48 samples span 47 hours. The values are all 5.0 because only the
    // times matter here.
    const auto fill = [](TKV6MDIChildDataForm& w, TDateTime first, int samples) {
        TKV6LoggerDataSet& d = w.DataSet();
        d.DataSource = src::File;
        d.LoggingMode = 1;
        d.SamplesLogged = samples;
        d.SamplePeriod = 1.0 / 24;
        d.LDSDateOfFirstSample = first;
        d.LDSDateOfLastSample = first + (samples - 1) / 24.0;
        d.Channel(1).Samples.assign(static_cast<std::size_t>(samples), 5.0);
        d.StartSample = 1;
        d.EndSample = samples;
    };
    TKV6MDIChildDataForm* source = CreateKV6MDIChildDataForm();
    TKV6MDIChildDataForm* other = CreateKV6MDIChildDataForm();
    fill(*source, 45000.0, 48);
    fill(*other, 45000.5, 48); // starts 12 samples later
    // Samples 13 to 30 lie 12 to 29 hours after 45000.0, that is from 45000.5 on. The other window
    // starts at 45000.5, so the same times are its samples 1 to 18. Copying the sample numbers
    // instead would give 13 and 30.
    source->SetChildStartAndEndSamples(13, 30);
    SetAllWindowsStartAndEndFromChild(*source);
    EXPECT_EQ(other->DataSet().StartSample, 1);
    EXPECT_EQ(other->DataSet().EndSample, 18);
    // The window that leads keeps its own markers.
    EXPECT_EQ(source->DataSet().StartSample, 13);
}

}  // namespace
}  // namespace kvw
