/*
 * Supplies the data, the windows and the settings that text export tests run on, with no real user
 * interface. A test opens the settings scope first, changes the settings it needs, then builds a
 * window and passes it to an export directly or through the fake main window. The fake main window
 * registers itself on construction and answers save dialogs from a path the test chooses.
 */
#pragma once

// A small trip in a fake data window, the fake main window the exports talk to, and a guard that
// gives each export test its own settings, locale and display zone.

#include "datafiles/KV6ExportWindows.h"
#include "foundation/ProgramFolders.h"
#include "support/ScopedLocale.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/GeneralStatisticsPasses.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "settings/ProgramSettings.h"

#include <QLocale>

#include <vector>

namespace kvw::test {

class ExportTestWindow : public IDataWindowView {
public:
    // Seven samples a minute apart from 2026-03-01 08:00, a marker on sample 3, markers 2..6 and
    // one comment; channel 2 holds humidity, channel 3 a second temperature.
    ExportTestWindow()
    {
        dataSet.DataSource = KV6DataSetSource::File;
        dataSet.DataFileID = QStringLiteral("/data/trips/Trip 42.kvx");
        dataSet.FormattedSerialNumber = QStringLiteral("JV3-000123");
        dataSet.UserData = QStringLiteral("\"Trip 42\",\"Farm A\"");
        dataSet.LoggingMode = 3;
        // Times are counted in days, so 60.0 / 86400.0 is one minute and adding 8.0 / 24.0 to a
        // day number gives 08:00.
        dataSet.SamplePeriod = 60.0 / 86400.0;
        dataSet.LDSDateOfFirstSample = 46082.0 + 8.0 / 24.0; // 2026-03-01 08:00
        SetChannel(1, {4.0, 4.5, 5.25, 6.0, 5.5, 3.0, 2.5});
        SetChannel(2, {50, 51, 52, 53.5, 54, 55, 56});
        SetChannel(3, {-18, -18.5, -19, -19.25, -20, -20, -21});
        // Needs the first sample's time, the period and SamplesLogged, so it follows the
        // SetChannel calls. Sample numbers start at 1, which puts sample 7 at 08:06.
        dataSet.LDSDateOfLastSample = dataSet.SampleTime(dataSet.SamplesLogged);
        dataSet.StartSample = 2;
        dataSet.EndSample = 6;
        dataSet.Markers = {{3, 1}};
        for (int c = 1; c <= 3; ++c) {
            // Humidity gets the band 40 to 60 and both temperatures 3 to 5. On channel 1 the
            // readings 5.25, 6.0 and 5.5 lie above the band and 2.5 below it.
            dataSet.Channel(c).DisplayUpperLimit = c == 2 ? 60 : 5;
            dataSet.Channel(c).DisplayLowerLimit = c == 2 ? 40 : 3;
        }
        TKV6CommentEntry comment;
        comment.UTCDateTimeCreated = 46082.0 + 9.0 / 24.0;
        comment.UTCDateTimeEdited = 46082.5;
        comment.LDSDateTimePosition = dataSet.SampleTime(3);
        // The reading of channel 1 at sample 3, the sample whose time the comment carries.
        comment.ValuePosition = 5.25;
        comment.Author = QStringLiteral("Ann");
        comment.Editor = QStringLiteral("Bob");
        comment.Title = QStringLiteral("Door open");
        comment.Text = QStringLiteral("one,two,three");
        dataSet.Comments.push_back(comment);
    }

    // SamplesLogged takes the length of the channel set last, whatever the other channels hold, so
    // channels meant to be exported together need equally long lists.
    void SetChannel(int channel, const std::vector<double>& values)
    {
        dataSet.Channel(channel).Samples = values;
        dataSet.SamplesLogged = static_cast<std::int32_t>(values.size());
    }
    // Tests that export statistics call this once the settings and the displayed channels are in
    // place, and before the export.
    void Calculate() { CalculateAllStatistics(*this); }

    TKV6LoggerDataSet& DataSet() override { return dataSet; }
    std::uint8_t GetChildGraphParameterSelection() const override { return displayed; }
    std::uint8_t GetChildDisplayedParameter() const override { return displayed; }
    int GetChildActiveTab() const override { return activeTab; }
    void NormaliseChildMarkers() override
    {
        ++normalised;
        NormaliseDataSetMarkers(dataSet);
    }

    TKV6LoggerDataSet dataSet;
    // Acts as a set of bits in the tests: 1 for channel 1, 2 for channel 2 and 4 for channel 3, so
    // 3 shows the first two and 5 both temperatures.
    std::uint8_t displayed = 3;
    int activeTab = ChildTab::Graph;
    int normalised = 0;
};

class FakeExportWindows : public IExportWindows {
public:
    FakeExportWindows() { SetExportWindows(this); }
    // Clears the registration rather than putting an earlier one back, so two of these must not
    // overlap.
    ~FakeExportWindows() override { SetExportWindows(nullptr); }
    FakeExportWindows(const FakeExportWindows&) = delete;
    FakeExportWindows& operator=(const FakeExportWindows&) = delete;

    IDataWindowView* GetActiveKV6MDIChild() override { return active; }
    std::vector<IDataWindowView*> DataWindowChildren() override { return children; }
    bool ExecuteExportSaveDialog(TExportFileDialogRequest& request) override { return Answer(request); }
    bool DoSaveExcelFileDialog(TExportFileDialogRequest& request) override { return Answer(request); }
    bool OpenDocument(const QString& path) override
    {
        opened << path;
        return openResult;
    }

    IDataWindowView* active = nullptr;
    // Plain pointers that are not owned: a test's windows must outlive the exports that reach them
    // through here.
    std::vector<IDataWindowView*> children;
    std::vector<TExportFileDialogRequest> dialogs;
    QString chosenPath; // empty: cancel
    QStringList opened;
    bool openResult = true;

private:
    bool Answer(TExportFileDialogRequest& request)
    {
        // Recorded before FileName is overwritten, so dialogs holds the name the export proposed,
        // not the one chosen. A cancel leaves the request untouched.
        dialogs.push_back(request);
        if (chosenPath.isEmpty()) return false;
        request.FileName = chosenPath;
        return true;
    }
};

// British English, display in UTC, every setting at its default; all restored afterwards.
class ExportSettingsScope {
public:
    explicit ExportSettingsScope(const QLocale& locale = QLocale(QLocale::English, QLocale::UnitedKingdom))
        : locale_(locale), settings_(GlobalSettings()), folders_(ProgramFolderOptions())
    {
        // The initialisers have already copied the old values, so they can be overwritten here. A
        // test's own settings must come after the scope is built, or this line would discard them.
        GlobalSettings() = ProgramSettings();
        ProgramFolderOptions().DisplayTimeZoneMode = 1;
    }
    ~ExportSettingsScope()
    {
        GlobalSettings() = settings_;
        ProgramFolderOptions() = folders_;
    }
    ExportSettingsScope(const ExportSettingsScope&) = delete;
    ExportSettingsScope& operator=(const ExportSettingsScope&) = delete;

private:
    ScopedLocale locale_;
    ProgramSettings settings_;
    TProgramFolderOptions folders_;
};

} // namespace kvw::test
