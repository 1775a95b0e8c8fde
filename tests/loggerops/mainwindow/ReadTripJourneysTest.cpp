// A trip read from a simulated logger through the real main window, as the user's settings and
// the trip itself shape what follows: the name and folder Save As proposes, a looped logger's
// sample counts, and the flags of markers beside the maximum.

#include "loggerops/mainwindow/LoggerJourneyFixture.h"

#include "controls/FileChooser.h"
#include "datawindow/KV6InfoButtons.h"
#include "datawindow/graph/GraphPictures.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "datawindow/views/PageTexts.h"
#include "foundation/StringUtilities.h"

#include "support/QStringPrinter.h"
#include "support/TestPaths.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace kvw::test {
namespace {

constexpr int kReadTripCOMNumber = 62;

class ReadTripJourney : public LoggerJourney {
protected:
    ReadTripJourney() : LoggerJourney(kReadTripCOMNumber) {}

    // Attaches the logger and reads its trip into a data window from the menu. In real time: on a
    // line's virtual clock the read of a long looped trip is sometimes taken for another logger's.
    TKV6MDIChildDataForm& Read(const sim::TSimLoggerSetup& logger)
    {
        AttachInRealTime(logger);
        Command("ReadLogger");
        EXPECT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
        const std::vector<TKV6MDIChildDataForm*> windows = KV6DataWindows();
        EXPECT_EQ(windows.size(), 1U);
        EXPECT_EQ(windows.front()->DataSet().DataSource, KV6DataSetSource::Logger);
        return *windows.front();
    }

    // Through the actions' own trigger, which brings the commands' states up to date first.
    void Command(const char* name)
    {
        ASSERT_TRUE(Forms->MainForm->Actions().Trigger(QString::fromLatin1(name))) << name;
    }

    // The family's usual test number.
    static constexpr std::uint32_t kJov1Serial = 0;

    static sim::TSimLoggerSetup Jov1(sim::TSimTrip trip)
    {
        sim::TSimLoggerSetup setup;
        setup.model = sim::TSimModel::Jov1;
        trip.stopped = true;
        setup.trip = std::move(trip);
        return setup;
    }
};

// File Saving's two "Also use these settings when I save files manually" boxes: the file-name
// box names a read trip with the user's format, else with the built-in one (never the last
// save's name); the folder box puts it in the user's folder, else in the folder saved to last.
TEST_F(ReadTripJourney, SaveAsProposesTheNameAndFolderTheSettingsAskFor)
{
    TKV6MDIChildDataForm& window = Read(Jov1(sim::SimWaveTrip(30, false, kJov1Serial)));
    const QString serial = window.DataSet().FormattedSerialNumber;
    ASSERT_FALSE(serial.isEmpty());
    const QString manual = Data.filePath(QStringLiteral("manual/"));
    const QString formatted = Data.filePath(QStringLiteral("trips/"));
    ASSERT_TRUE(QDir().mkpath(manual));
    GlobalSettings().Preferences.SaveKVFilesFolder = manual;
    GlobalProgramState().LastSaveFileName = QStringLiteral("last trip.kvx");
    FilesSettings& files = GlobalSettings().Files;
    files.DefaultKVFilename = QStringLiteral("\"cold room \"L");
    files.DefaultKVFolder = u'"' + formatted + u'"';
    GlobalSettings().Prompts.CreateFolder() = false;
    GlobalSettings().FormatDate.Source = 1;  // named after the oldest sample: the same name at every look

    TFileDialogRequest asked;
    SetFileChooser([&asked](const TFileDialogRequest& request, QStringList&) {
        asked = request;
        return false;
    });
    struct Case {
        bool nameBox, folderBox;
        bool userName;
        QString folder;
    };
    const Case cases[] = {
        {false, false, false, manual},
        {true, false, true, manual},
        {false, true, false, formatted},
        {true, true, true, formatted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "name box " << c.nameBox << ", folder box " << c.folderBox);
        files.UseTheseSaveSettingsKVXFiles = c.nameBox;
        files.UseTheseSaveSettingsKVXFolder = c.folderBox;
        asked = {};
        Command("SaveFileAs");
        EXPECT_EQ(QDir(asked.InitialFolder), QDir(c.folder));
        if (c.userName) {
            EXPECT_EQ(asked.FileName, QStringLiteral("cold room %1.kvx").arg(serial));
        } else {
            EXPECT_TRUE(asked.FileName.startsWith(serial + u' ')) << asked.FileName.toStdString();
            EXPECT_TRUE(asked.FileName.endsWith(QStringLiteral(".kvx"))) << asked.FileName.toStdString();
        }
        EXPECT_EQ(window.DataSet().DataSource, KV6DataSetSource::Logger) << "a cancelled dialog saves nothing";
    }
    EXPECT_TRUE(QDir(formatted).exists()) << "the formatted folder is made for the dialog";

    // The proposed name taken as it stands saves the trip there.
    SetFileChooser([&asked](const TFileDialogRequest& request, QStringList& chosen) {
        asked = request;
        chosen = {QDir(request.InitialFolder).filePath(request.FileName)};
        return true;
    });
    Command("SaveFileAs");
    const QString saved = QDir(formatted).filePath(QStringLiteral("cold room %1.kvx").arg(serial));
    EXPECT_TRUE(QFileInfo::exists(saved)) << saved.toStdString();
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
}

// A looped Jov1 that took more samples than its memory holds: the Summary and the window's
// information say how many were taken and that the oldest were overwritten.
TEST_F(ReadTripJourney, ALoopedLoggerTellsThatItsOldestSamplesWereOverwritten)
{
    sim::TSimTrip trip = sim::SimWaveTrip(33000, false, kJov1Serial);  // past a Jov1's 32,513 samples
    trip.loopOverwrite = true;
    TKV6MDIChildDataForm& window = Read(Jov1(trip));
    const TKV6LoggerDataSet& d = window.DataSet();
    const auto held = static_cast<std::int32_t>(Line->Recorded(0).temperatures.size());
    ASSERT_EQ(d.SamplesLogged, held);
    ASSERT_TRUE(d.Overwriting);
    ASSERT_GT(d.AllSamplesLogged, held) << "the logger counts every sample it took";
    const QString taken = IntToThousandsText(d.AllSamplesLogged);
    const QString overwritten = IntToThousandsText(d.AllSamplesLogged - held);

    const TPageRecord summary = PaintPage(*window.SummaryPage(), {1000, 1400});
    const QString line = QStringLiteral("%1 (overwriting: the oldest %2 of %3 taken were overwritten)")
                             .arg(IntToThousandsText(held), overwritten, taken);
    EXPECT_TRUE(summary.Strings().contains(line)) << summary.Strings().join('|').toStdString();

    window.UpdateChildInfoButtons();
    const QString information = window.InfoButtons()->InformationButton()->toolTip();
    EXPECT_TRUE(information.contains(QStringLiteral("Samples taken: %1 (the oldest %2 were overwritten: %3 held)")
                                         .arg(taken, overwritten, IntToThousandsText(held))))
        << information.toStdString();
}

// Jov1 markers after samples 30 and 90 and the trip's maximum at sample 91: the marker's flag
// moves clear of the maximum's flag, whose pennant stays whole; the marker at 30 stands where it
// always does.
TEST_F(ReadTripJourney, AMarkerFlagBesideTheMaximumFlagLeavesItInSight)
{
    // A wide swing, so that neighbouring samples near the top lie a few pixels apart.
    sim::TSimTrip trip;
    for (int k = 0; k < 120; ++k)
        trip.temperatures.push_back(5.0 + 20.0 * std::sin(k / 60.0));
    trip.temperatures[90] = 25.5;  // sample 91, just above its neighbours
    trip.markersAfter = {30, 90};
    TKV6MDIChildDataForm& window = Read(Jov1(trip));
    window.SetChildActiveTab(ChildTab::Graph);
    QCoreApplication::processEvents();
    const TKV6LoggerDataSet& d = window.DataSet();
    ASSERT_EQ(d.MaximumSampleInRange(1), 91);
    ASSERT_EQ(d.Markers.size(), 2U);
    window.Graph().grab().save(ArtefactPath(QStringLiteral("loggerops/marker-beside-maximum.png")));

    const TGraphView view = GraphViewOf(d);
    const QSize flag = GraphFlagPicture(5).size();
    const auto flagAt = [&](std::int32_t sample) {
        return QRect(QPoint(view.XAtTime(d.SampleTime(sample)) - 1, view.YAtValue(d.GetSampleValue(1, sample)) - 14),
                     flag);
    };
    const TGraphLayerStack& layers = window.Graph().GraphImage().Layers();
    const auto ink = [&](int layer, const QRect& box) {
        int count = 0;
        for (int y = std::max(box.top(), 0); y <= std::min(box.bottom(), view.Height - 1); ++y)
            for (int x = std::max(box.left(), 0); x <= std::min(box.right(), view.Width - 1); ++x)
                count += qAlpha(layers.Fixed(layer).PixelAt(x, y)) > 0;
        return count;
    };
    const QRect maximum = flagAt(91);
    ASSERT_TRUE(flagAt(90).intersects(maximum)) << "the two flags would overlap where they stand";
    EXPECT_GT(ink(GraphLayer::Trace1, maximum), 20) << "the maximum's flag is drawn";
    EXPECT_EQ(ink(GraphLayer::Markers, maximum), 0) << "no marker flag covers it";
    const QRect marker90 = flagAt(90);
    EXPECT_GT(ink(GraphLayer::Markers, marker90.translated(0, -flag.height())) +
                  ink(GraphLayer::Markers, marker90.translated(0, flag.height())),
              20)
        << "the marker's flag stands above or below its sample";
    EXPECT_GT(ink(GraphLayer::Markers, flagAt(30)), 20) << "a marker with room stays at its sample";
}

}  // namespace
}  // namespace kvw::test
