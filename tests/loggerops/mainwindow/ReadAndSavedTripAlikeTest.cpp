// A trip read from a logger of each family and the same trip saved and reopened give the same
// figures everywhere: the text export and the printed report (summary, statistics, values) of the
// two are identical, but for the time each was printed and the file's own name and times.

#include "loggerops/parameters/ParametersDialogFixture.h"

#include "datawindow/KV6DataWindowHost.h"
#include "loggersim/PavoSimLoggerModel.h"
#include "settings/ProgramSettings.h"
#include "support/FileDialogAnswer.h"

#include <QDir>
#include <QFileDialog>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace kvw::test {
namespace {

struct TripFamily {
    const char* name;
    sim::TSimModel model;
    bool humidity;
};

const TripFamily kTripFamilies[] = {
    {"Jov1", sim::TSimModel::Jov1, false}, {"Jov3", sim::TSimModel::Jov3, true},
    {"Jov3a", sim::TSimModel::Jov3a, true}, {"Orvo", sim::TSimModel::Orvo, true},
    {"Pavo", sim::TSimModel::Pavo, false},
};

class ReadAndSavedTrip : public ParametersDialogTest, public ::testing::WithParamInterface<TripFamily> {
protected:
    TKV6MDIChildDataForm& Window()
    {
        const std::vector<TKV6MDIChildDataForm*> windows = KV6DataWindows();
        EXPECT_EQ(windows.size(), 1u);
        return *windows.front();
    }

    // The next file dialog takes `file` and is accepted.
    static void AnswerFileDialog(const QString& file)
    {
        QTimer::singleShot(0, [file] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            test::ChooseInFileDialog(*dialog, file);
        });
    }

    // The Export command's file, written into its own folder.
    QString Export(const QString& folderName)
    {
        const QString folder = Data.filePath(folderName);
        EXPECT_TRUE(QDir().mkpath(folder));
        GlobalSettings().Preferences.ExportFilesFolder = folder + u'/';
        Window().SetChildActiveTab(ChildTab::Values);  // every value, not the summary
        Form().Actions().UpdateCommandStates();
        Command("Export");
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.PRN")}, QDir::Files);
        EXPECT_EQ(files.size(), 1) << files.join(u'|').toStdString();
        return files.isEmpty() ? QString() : QString::fromUtf8(test::ReadFileBytes(folder + u'/' + files.front()));
    }

    // The report's text as pdftotext reads it.
    QString Report(const QString& name)
    {
        const QString pdf = Data.filePath(name);
        EXPECT_TRUE(DataWindowHost().RenderPDFReport(Window(), pdf));
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(pdftotext.waitForFinished(60000));
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }
};

// Whether the shortest text that reads back as `value` has more than the three decimals a data
// file keeps.
bool MoreThanThreeDecimals(double value)
{
    std::array<char, 40> text{};
    const std::string_view shortest(text.data(), std::to_chars(text.data(), text.data() + text.size(), value).ptr);
    const std::size_t point = shortest.find('.');
    return shortest.find('e') == std::string_view::npos && point != std::string_view::npos &&
           shortest.size() - point > 4;
}

// Lines that tell when a report was printed or which file a trip came from, and nothing measured.
QStringList Measured(const QString& text, const QString& fileName)
{
    // A file's digest box (which also widens the summary's columns) and where the data came from.
    static const QRegularExpression bookkeeping(
        QStringLiteral("Printed|Saved|Created|File name|Filename|Source|Read from|\\.kvx|digest|integrity of the data|Data shown is from"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QStringList lines;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r?\n|\f"))))
        if (!line.contains(bookkeeping) && (fileName.isEmpty() || !line.contains(fileName)))
            lines << line.trimmed().replace(spaces, QStringLiteral(" "));
    return lines;
}

TEST_P(ReadAndSavedTrip, ExportAndReportOfTheReadAndOfTheReopenedFileAreTheSame)
{
    const TripFamily& family = GetParam();
    sim::TSimLoggerSetup setup;
    setup.model = family.model;
    setup.humiditySensor = family.humidity;
    setup.trip = sim::SimWaveTrip(400, family.humidity, setup.serialNumber);
    setup.trip.periodSeconds = 300;
    setup.trip.stopped = true;
    Attach({setup});
    if (family.model == sim::TSimModel::Pavo) {
        // A sensor minimum no step of the resolution meets: each value the logger gives comes out a
        // last bit off its decimal, as a data file does not keep it.
        sim::TSimRecorded recorded;
        Line->WithPacket(0, [&](sim::TPacketSimFirmware& f) {
            sim::TPavoSimIdentity identity;
            identity.sensorMinimum = -4003;
            sim::PavoSimProgramIdentity(f, identity);
            recorded = sim::PavoSimRecordTrip(f, setup.trip);
            sim::PavoSimProtect(f, setup.passPhrase);
            sim::PavoSimSetBattery(f, setup.batteryPercent);
        });
        ASSERT_GE(std::ranges::count_if(recorded.temperatures, MoreThanThreeDecimals), 300);
    }
    GlobalSettings().Prompts.ExportFilename = false;

    Command("ReadLogger");
    ASSERT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    ASSERT_EQ(Window().DataSet().DataSource, KV6DataSetSource::Logger);
    const TDynamicArrayOfDouble readTemperatures = Window().DataSet().Channel(1).Samples;
    const TDynamicArrayOfDouble readHumidities = Window().DataSet().Channel(2).Samples;
    const QString readExport = Export(QStringLiteral("read"));
    const QString readReport = Report(QStringLiteral("read.pdf"));

    const QString file = Data.filePath(QStringLiteral("trip.kvx"));
    AnswerFileDialog(file);
    Command("SaveFileAs");
    ASSERT_TRUE(QFileInfo::exists(file));
    Command("CloseFile");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(KV6DataWindows().empty());
    AnswerFileDialog(file);
    Command("OpenFile");
    ASSERT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    // The samples themselves, not only the figures printed from them.
    ASSERT_EQ(readTemperatures.size(), 400u);
    EXPECT_EQ(Window().DataSet().Channel(1).Samples, readTemperatures);
    EXPECT_EQ(Window().DataSet().Channel(2).Samples, readHumidities);
    const QString reopenedExport = Export(QStringLiteral("reopened"));
    const QString reopenedReport = Report(QStringLiteral("reopened.pdf"));

    ASSERT_GE(readExport.count(QRegularExpression(QStringLiteral("\\d\\.\\d"))), 400) << "every value exported";
    EXPECT_EQ(Measured(reopenedExport, QStringLiteral("trip")), Measured(readExport, QStringLiteral("trip")));
    ASSERT_TRUE(readReport.contains(QStringLiteral("Standard Deviation"), Qt::CaseInsensitive))
        << readReport.toStdString();
    EXPECT_EQ(Measured(reopenedReport, QStringLiteral("trip")), Measured(readReport, QStringLiteral("trip")));
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, ReadAndSavedTrip, ::testing::ValuesIn(kTripFamilies),
                         [](const ::testing::TestParamInfo<TripFamily>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvw::test
