// A user opens files an attacker or a damaged disk made: counts that outrun the samples, values
// that are not numbers, denormal and negative periods, dates and places at the ends of their
// types. Each is refused with its reason or opens, draws, exports and reports without undefined
// behaviour (the sanitizer build checks every float-to-integer conversion), and no page, export or
// report shows a value that is not a number as a figure.

#include "datawindow/journeys/MainWindowFixture.h"
#include "datawindow/journeys/PdfWords.h"

#include "datafiles/KV6ExportRoutines.h"
#include "datawindow/KV6OpenDataFiles.h"
#include "foundation/AtomicFileSave.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>

#include <limits>

namespace kvw {
namespace {

using test::MainWindowJourney;
using test::PdfText;

// The hand-made seeds of the data-file fuzz targets: the hostile values and the older edge cases.
QStringList CorpusFiles()
{
    QStringList files;
    for (const char* folder : {"fuzz/kvx_json", "fuzz/kvx_xml"}) {
        const QDir dir(test::FixturePath(QString::fromLatin1(folder)));
        for (const QString& name : dir.entryList({QStringLiteral("*.kvx")}, QDir::Files, QDir::Name))
            files << dir.filePath(name);
    }
    return files;
}

// A value that is not a number, printed as C++ or the number formatter would print it.
bool ShowsANonNumber(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("(^|[^A-Za-z])(nan|inf|infinity)([^A-Za-z]|$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return text.contains(word);
}

class HostileFiles : public MainWindowJourney {
protected:
    // Every tab drawn as the user would see it, and the texts of the text pages.
    QString ShowEveryTab(TKV6MDIChildDataForm& window)
    {
        QString texts;
        for (const char* command : {"ViewGraph", "ViewSummary", "ViewStatistics", "ViewValues"}) {
            EXPECT_TRUE(Actions().Trigger(QString::fromLatin1(command))) << command;
            QCoreApplication::processEvents();
            window.grab();
        }
        for (TKV6TextTabPage* page : {window.SummaryPage(), window.StatisticsPage(), window.ValuesPage()})
            texts += test::PaintPage(*page, {1000, 1400}).Strings().join(u'|');
        return texts;
    }
};

// The corpus in parts, each a test of its own, so that ctest spreads its drawing, exports and
// reports over the cores.
constexpr int kCorpusParts = 6;

class HostileFilesPart : public HostileFiles, public testing::WithParamInterface<int> {};

TEST_P(HostileFilesPart, EachIsRefusedWithItsReasonOrShownWithoutAValueThatIsNotANumber)
{
    const QStringList files = CorpusFiles();
    ASSERT_GE(files.size(), 20);
    PrintingSettings& printing = GlobalSettings().Printing;
    printing.Summary = printing.Statistics = printing.Values = printing.Comments = true;
    for (qsizetype i = GetParam(); i < files.size(); i += kCorpusParts) {
        const QString& file = files.at(i);
        const QString name = QFileInfo(file).completeBaseName();
        SCOPED_TRACE(name.toStdString());
        Presenter.Requests.clear();
        TKV6MDIChildDataForm* window = LoadKelvanorixLocalDataFileIntoNewChild(file);
        if (window == nullptr) {
            // Refused: the error names the reason.
            const QString told = DialogTexts().join(u'|');
            EXPECT_TRUE(told.contains(QStringLiteral("Unable to load file"))) << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("Detail: \r")) || told.endsWith(QStringLiteral("Detail: ")))
                << told.toStdString();
            continue;
        }
        const QString pages = ShowEveryTab(*window);
        EXPECT_FALSE(ShowsANonNumber(pages)) << pages.toStdString();

        const QString exported = Home.filePath(name + QStringLiteral(".prn"));
        TKV6InterfaceResult result = KV6Result::UnknownError;
        ExportDataSetToTextFile(*window, exported, result);
        EXPECT_EQ(result, KV6Result::OK);
        const QByteArray exportText = test::ReadFileBytes(exported);
        EXPECT_LT(exportText.size(), 64 * 1024);
        EXPECT_FALSE(ShowsANonNumber(QString::fromUtf8(exportText))) << exportText.toStdString();

        const QString pdf = Home.filePath(name + QStringLiteral(".pdf"));
        ClearLastFileSaveFailure();
        if (DataWindowHost().RenderPDFReport(*window, pdf)) {
            const QString report = PdfText(pdf);
            EXPECT_FALSE(ShowsANonNumber(report)) << report.toStdString();
        } else {
            EXPECT_FALSE(LastFileSaveFailure().isEmpty());  // a refusal says why
        }
        window->DiscardChild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, HostileFilesPart, testing::Range(0, kCorpusParts));

// The corpus tries both ways: most files open, the rest are refused.
TEST_F(HostileFiles, MostOfTheCorpusOpens)
{
    int opened = 0;
    for (const QString& file : CorpusFiles()) {
        TKV6MDIChildDataForm* window = LoadKelvanorixLocalDataFileIntoNewChild(file);
        if (window == nullptr)
            continue;
        ++opened;
        window->DiscardChild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GE(opened, 10);
}

// The hostile values one by one, as the user is told of them and meets them.
TEST_F(HostileFiles, CountsAndPeriodsTheSamplesDoNotBearOut)
{
    const QString folder = test::FixturePath(QStringLiteral("fuzz/kvx_json/"));
    struct Case {
        const char* file;
        const char* told;  // in a dialog as the file opens; empty: nothing of the kind
        std::int32_t samples;  // -1: refused
    };
    const Case cases[] = {
        {"hostile-count-20", "This file states that it holds 20 samples, but it holds 4.", 4},
        {"hostile-count-max", "This file states that it holds 2147483647 samples, but it holds 4.", 4},
        {"hostile-count-negative", "This file states a negative number of samples (-2147483648).", 0},
        {"hostile-count-0", "", 0},
        {"hostile-period-negative", "The sample period (-2 days) is not a time between samples", -1},
        {"hostile-period-not-a-number", "The sample period (nan days) is not a time between samples", -1},
        {"hostile-first-sample-not-a-date", "The time of the first sample (inf) is not a date", -1},
        {"hostile-period-denormal", "", 3},
        {"hostile-period-zero", "The sample period (0 days) is not a time between samples", -1},
        {"hostile-period-huge", "The sample period (1e+300 days) is not a time between samples", -1},
        {"hostile-first-sample-before-1899", "The time of the first sample (-1.5) lies before 30 December 1899", -1},
        {"hostile-limit-past-the-doubles",
         "Channel 1 \"UpperLimit\" holds \"1E400\", which is not a number this program can read", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Presenter.Requests.clear();
        TKV6MDIChildDataForm* window =
            LoadKelvanorixLocalDataFileIntoNewChild(folder + QString::fromLatin1(c.file) + QStringLiteral(".kvx"));
        const QString told = DialogTexts().join(u'|');
        EXPECT_EQ(told.count(QStringLiteral("This file states")), *c.told && c.samples >= 0 ? 1 : 0) << told.toStdString();
        if (*c.told) {
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told.toStdString();
        }
        ASSERT_EQ(window != nullptr, c.samples >= 0) << told.toStdString();
        if (window == nullptr)
            continue;
        EXPECT_EQ(window->DataSet().SamplesLogged, c.samples);
        ShowEveryTab(*window);
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewGraph")));
        SaveGrab(c.file);
        if (c.samples == 0) {
            EXPECT_FALSE(DataWindowHost().RenderPDFReport(*window, Home.filePath(QStringLiteral("none.pdf"))));
        }
        window->DiscardChild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Limits at the ends of the doubles are saved as texts that read back, and reopen as they were
// (the lower one from an earlier save's text rounded past the doubles).
TEST_F(HostileFiles, LargestLimitsSurviveASaveAndReopen)
{
    constexpr double kMax = std::numeric_limits<double>::max();
    TKV6MDIChildDataForm* window = LoadKelvanorixLocalDataFileIntoNewChild(
        test::FixturePath(QStringLiteral("fuzz/kvx_json/hostile-limits-largest.kvx")));
    ASSERT_NE(window, nullptr) << DialogTexts().join(u'|').toStdString();
    EXPECT_EQ(window->DataSet().Channel(1).UpperLimit, kMax);
    EXPECT_EQ(window->DataSet().Channel(1).LowerLimit, -kMax);
    const QString copy = Home.filePath(QStringLiteral("copy.kvx"));
    AnswerFileDialog({copy});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("SaveFileAs")));
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("CloseFile")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QByteArray saved = test::ReadFileBytes(copy);
    EXPECT_TRUE(saved.contains("\"UpperLimit\":1.79769313486231E+0308,")) << saved.left(4000).toStdString();
    EXPECT_TRUE(saved.contains("\"LowerLimit\":-1.79769313486231E+0308,"));

    // The edited fixture's digest does not verify, and the copy keeps that: only that is told.
    window = LoadKelvanorixLocalDataFileIntoNewChild(copy);
    ASSERT_NE(window, nullptr) << DialogTexts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(window->DataSet().Channel(1).UpperLimit, 1.79769313486231E+308);
    EXPECT_DOUBLE_EQ(window->DataSet().Channel(1).LowerLimit, -1.79769313486231E+308);
    for (const QString& told : DialogTexts())
        EXPECT_TRUE(told.startsWith(QStringLiteral("This file does not pass integrity checking."))) << told.toStdString();
}

// Samples that are not numbers are missing readings: the statistics are those of the others; a
// limit that is not a number shows no figure and is never "exceeded" or "not exceeded".
TEST_F(HostileFiles, ValuesThatAreNotNumbersAreNoReadings)
{
    const QString folder = test::FixturePath(QStringLiteral("fuzz/kvx_json/"));
    TKV6MDIChildDataForm* window =
        LoadKelvanorixLocalDataFileIntoNewChild(folder + QStringLiteral("hostile-samples-not-numbers.kvx"));
    ASSERT_NE(window, nullptr);
    const std::vector<double>& samples = window->DataSet().Channel(1).Samples;
    EXPECT_EQ(std::count(samples.begin(), samples.end(), kMissingSampleValue), 2);
    const TStatisticsRecord2& all = window->DataSet().Channel(1).Statistics[ChannelStatistics::AllSamples];
    EXPECT_EQ(all.Status, 0);  // the trip's three samples hold one reading
    EXPECT_EQ(all.Maximum, 21.5);
    EXPECT_EQ(all.Minimum, 21.5);
    GlobalSettings().Printing.Statistics = true;
    const QString pdf = Home.filePath(QStringLiteral("samples.pdf"));
    ASSERT_TRUE(DataWindowHost().RenderPDFReport(*window, pdf));
    const QString statistics = PdfText(pdf);
    EXPECT_TRUE(statistics.contains(QStringLiteral("21.50"))) << statistics.toStdString();  // the block is there
    window->DiscardChild();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    window = LoadKelvanorixLocalDataFileIntoNewChild(folder + QStringLiteral("hostile-limits-not-numbers.kvx"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewSummary")));
    const QStringList summary = test::PaintPage(*window->SummaryPage(), {1000, 1400}).Strings();
    const QString limitsPdf = Home.filePath(QStringLiteral("limits.pdf"));
    GlobalSettings().Printing.Summary = true;
    ASSERT_TRUE(DataWindowHost().RenderPDFReport(*window, limitsPdf));
    const QString report = PdfText(limitsPdf);
    for (const auto& [where, text] : {std::pair{"summary", summary.join(u'\n')}, {"report", report}}) {
        EXPECT_TRUE(text.contains(QStringLiteral("Limit"))) << where << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("exceeded"))) << where << text.toStdString();
        EXPECT_FALSE(ShowsANonNumber(text)) << where << text.toStdString();
    }
    SaveGrab("hostile-limits-summary");
    window->DiscardChild();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Values too large to sum: the statistics block says it has none, on the page and in the report.
    window = LoadKelvanorixLocalDataFileIntoNewChild(folder + QStringLiteral("hostile-samples-huge.kvx"));
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->DataSet().Channel(1).Statistics[ChannelStatistics::AllSamples].Status, 0);
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewStatistics")));
    const QString page = test::PaintPage(*window->StatisticsPage(), {1000, 1400}).Strings().join(u'\n');
    const QString hugePdf = Home.filePath(QStringLiteral("huge.pdf"));
    ASSERT_TRUE(DataWindowHost().RenderPDFReport(*window, hugePdf));
    for (const auto& [where, text] : {std::pair{"page", page}, {"report", PdfText(hugePdf)}}) {
        EXPECT_TRUE(text.contains(QStringLiteral("No statistics: the values of these samples are too large")))
            << where << text.toStdString();
        EXPECT_FALSE(ShowsANonNumber(text)) << where << text.toStdString();
    }
}

}  // namespace
}  // namespace kvw
