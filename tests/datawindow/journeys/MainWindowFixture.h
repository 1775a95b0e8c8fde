#pragma once

// The real main window with every command bound, in a temporary home folder, under a British
// English locale, with a scripted presenter for message dialogs. File dialogs are the real Qt
// dialogs, answered by a queued accept.

#include "datafiles/KV6SaveDatafiles.h"
#include "datawindow/KV6DataWindowHost.h"
#include "support/TestSupport.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KV6PreviousFilesListRoutines.h"
#include "datawindow/graph/GraphLayers.h"
#include "datawindow/views/PageTexts.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ScriptedPresenter.h"
#include "foundation/ui/KV6ProgressForm.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"
#include "shell/ApplicationForms.h"
#include "shell/KVWMainActions.h"
#include "shell/KVWMainForm.h"
#include "shell/KVWMainWindowSetUp.h"
#include "support/FileDialogAnswer.h"
#include "support/ScopedLocale.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kvw::test {

class MainWindowJourney : public ::testing::Test {
protected:
    MainWindowJourney()
        : locale_(QLocale(QLocale::English, QLocale::UnitedKingdom)), home_(qgetenv("HOME")),
          settings_(GlobalSettings()), state_(GlobalProgramState())
    {
        qputenv("HOME", Home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (Home.path() + QStringLiteral("/.config")).toUtf8());
        qputenv("XDG_DATA_HOME", (Home.path() + QStringLiteral("/.local/share")).toUtf8());
        PreviousFilesList().Clear();
        CreateApplicationForms(Forms, &Progress);
        SetUpMainWindow(Forms, nullptr);
        Form().resize(1280, 860);
        Form().show();
    }
    ~MainWindowJourney() override
    {
        for (TKV6MDIChildDataForm* window : KV6DataWindows())
            window->DiscardChild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TearDownMainWindow(nullptr);
        Forms.MainForm.reset();
        PreviousFilesList().Clear();
        GlobalSettings() = settings_;
        GlobalProgramState() = state_;
        qputenv("HOME", home_);
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
    }

    TKVMainForm& Form() { return *Forms.MainForm; }
    TKVWMainActions& Actions() { return Form().Actions(); }

    // The next file dialog chooses these files (relative names are taken in the dialog's folder)
    // and is accepted once it shows.
    static void AnswerFileDialog(const QStringList& files)
    {
        QTimer::singleShot(0, [files] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QStringList quoted;
            for (const QString& file : files)
                quoted << QLatin1Char('"') + file + QLatin1Char('"');
            test::ChooseInFileDialog(*dialog, files.size() == 1 ? files.front() : quoted.join(QLatin1Char(' ')));
        });
    }

    // Opens a file by the File menu's dialog; it becomes the one data window.
    TKV6MDIChildDataForm& OpenTrip(const QString& file)
    {
        AnswerFileDialog({file});
        EXPECT_TRUE(Actions().Trigger(QStringLiteral("OpenFile")));
        EXPECT_EQ(KV6DataWindows().size(), 1U);
        return *GetActiveKV6MDIChild();
    }

    // A picture of what the user sees, kept with the build for people to look at.
    void SaveGrab(const QString& name)
    {
        QCoreApplication::processEvents();
        Form().grab().save(kvw::test::ArtefactPath(QStringLiteral("datawindow-%1.png").arg(name)));
    }

    QStringList DialogTexts() const
    {
        QStringList texts;
        for (const TMessageRequest& request : Presenter.Requests)
            texts << request.Text;
        return texts;
    }

    QTemporaryDir Home;
    TScriptedPresenter Presenter;
    TfrmNonModalProgress Progress;
    TApplicationForms Forms;

private:
    ScopedLocale locale_;
    QByteArray home_;
    ProgramSettings settings_;
    ProgramState state_;
};

// A journey whose pages show dates in the computer's local time (display zone mode 0); the folder
// options are restored afterwards.
class LocalTimeJourney : public MainWindowJourney {
protected:
    LocalTimeJourney() : folders_(ProgramFolderOptions()) { ProgramFolderOptions().DisplayTimeZoneMode = 0; }
    ~LocalTimeJourney() override { ProgramFolderOptions() = folders_; }

private:
    TProgramFolderOptions folders_;
};

// The Values tab with one value a row, each after its date and time. The fixture puts the settings
// back afterwards.
inline void ShowOneValueARowWithItsTime()
{
    ValuesDisplaySettings& display = GlobalSettings().ValuesDisplay;
    display.ShowDateTime = true;
    display.ShowDayTransitions = false;
    display.AutoWrapColumns = false;
    display.Columns = 1;
}

// A temperature logger's trip as read from it: channel 1 holds `samples`, the first at `first` and
// one every `period` days, and the trip counts them all.
inline TKV6LoggerDataSet TemperatureTrip(TDateTime first, double period, std::vector<double> samples)
{
    const auto count = static_cast<std::int32_t>(samples.size());
    TKV6LoggerDataSet d;
    d.DataSource = KV6DataSetSource::Logger;
    d.FactoryConfigOK = true;
    d.LoggerClass = 1;
    d.LoggerMode = 4;
    d.LoggingMode = 1;
    d.SamplesLogged = count;
    d.SamplePeriod = period;
    d.LDSDateOfFirstSample = first;
    d.LDSDateOfLastSample = first + (count - 1) * period;
    d.StartSample = 1;
    d.EndSample = count;
    d.Channel(1).Samples = std::move(samples);
    d.Channel(1).LoggedParameter = 1;
    return d;
}

// A channel's alarm limits, which the screens show as its display limits too.
inline void SetLimits(TKV6LoggerDataSet& d, int channel, double lower, double upper)
{
    d.Channel(channel).DisplayLowerLimit = d.Channel(channel).LowerLimit = lower;
    d.Channel(channel).DisplayUpperLimit = d.Channel(channel).UpperLimit = upper;
}

// The trip saved by the program's own writer (which stamps its copy).
inline QString SaveTrip(TKV6LoggerDataSet d, const QString& file)
{
    TKV6InterfaceResult result = KV6Result::UnknownError;
    SaveDatasetToKVXFile(d, file, result);
    EXPECT_EQ(result, KV6Result::OK);
    return file;
}

// The box round a layer's drawn pixels (empty when it holds none).
inline QRect InkBox(const TGraphLayer& layer, const QSize& size)
{
    QRect box;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (qAlpha(layer.PixelAt(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace kvw::test
