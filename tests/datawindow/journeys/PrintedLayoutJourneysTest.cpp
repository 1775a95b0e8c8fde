// A user saves a trip's report as a PDF from the File menu and reads it back with poppler's own
// tools: the Summary's zone line keeps its label and value whole and apart for every family, and
// the dialog's page range follows the report when the Print/PDF Options make it longer.

#include "datawindow/journeys/MainWindowFixture.h"
#include "datawindow/journeys/PdfWords.h"

#include "controls/FileChooser.h"
#include "foundation/TimezoneUtilities.h"
#include "reports/KV6PrintToPrinterOrPDFFileDialog.h"
#include "reports/KV6ReportGeneration.h"
#include "shell/options/OptionsForm.h"
#include "shell/options/OptionsPage.h"
#include "support/QStringPrinter.h"

#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRectF>
#include <QRegularExpression>
#include <QSpinBox>

#include <functional>

namespace kvw {
namespace {

QString LayoutTool(const QString& program, const QStringList& arguments) { return test::PdfTool(program, arguments); }

using TLayoutWord = test::TPdfWord;

std::vector<TLayoutWord> LayoutPdfWords(const QString& pdf) { return test::PdfWords(pdf); }

// Pairs of words on page 1 whose boxes overlap by more than a sliver.
QStringList LayoutOverprints(const std::vector<TLayoutWord>& words) { return test::OverprintedWordsOnPage(words, 1); }

class PrintedLayoutJourney : public test::MainWindowJourney {
protected:
    ~PrintedLayoutJourney() override { SetFileChooser({}); }

    // File > Save to PDF: `inDialog` acts in the shown dialog, whose Save button is then clicked,
    // and the file chooser that follows takes `file`.
    void SaveToPdf(const QString& file, const std::function<void(TKV6PrintToPrinterOrPDFFileDialog&)>& inDialog = {})
    {
        SetFileChooser([file](const TFileDialogRequest& request, QStringList& files) {
            EXPECT_TRUE(request.Save);
            files = {file};
            return true;
        });
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TKV6PrintToPrinterOrPDFFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = true;
            if (inDialog)
                inDialog(*dialog);
            dialog->findChild<QPushButton*>(QStringLiteral("PrintButton"))->click();
        });
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("SaveToPDF")));
        SetFileChooser({});
        ASSERT_TRUE(shown);
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    }
};

// The zone line on the Summary of a Jov, a Pavo and two Orvos, one with a long read-in zone name:
// the label, then the value, each whole on one line, no word over another.
TEST_F(PrintedLayoutJourney, TheRecordedZoneLineKeepsLabelAndValueApart)
{
    struct TCase {
        const char* Name;
        std::uint8_t LoggerClass;
        double OffsetRead;      // days
        const char* ZoneRead;   // the computer's zone name when it was read
        double OffsetStarted;   // days; 0 when the logger kept none
        const char* ZoneStarted;
        const char* Value;
    };
    const TCase cases[] = {
        {"jov", 1, 1.0 / 24, "W. Europe Standard Time", 0, "",
         "Not kept by this logger - read in W. Europe Standard Time (+0100)"},
        {"pavo", 3, 10.0 / 24, "AUS Eastern Standard Time", 0, "",
         "Not kept by this logger - read in AUS Eastern Standard Time (+1000)"},
        {"orvo-read", 4, -4.0 / 24, "Pacific SA Standard Time", 0, "",
         "Unknown - read in Pacific SA Standard Time (-0400)"},
        {"orvo-started", 4, -3.0 / 24, "E. South America Standard Time", -3.0 / 24, "E. South America",
         "E. South America (-0300)"},
    };
    PrintingSettings& printing = GlobalSettings().Printing;
    printing.Summary = true;
    printing.Statistics = printing.Graph = printing.Values = printing.Comments = false;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TKV6LoggerDataSet d = test::TemperatureTrip(46000.5, 1.0 / 96, std::vector<double>(40, 4.5));
        d.LoggerClass = c.LoggerClass;
        d.LoggerDescription = QStringLiteral("Temperature logger");
        d.FormattedSerialNumber = QStringLiteral("SN-%1").arg(QString::fromLatin1(c.Name));
        d.TimeZoneOffsetSamplesRead = c.OffsetRead;
        d.TimeZoneNameSamplesRead = QString::fromLatin1(c.ZoneRead);
        d.TimeZoneOffsetStarted = c.OffsetStarted;
        for (int zone = 0; zone < 80 && *c.ZoneStarted; ++zone)
            if (TimezoneName(zone) == QString::fromLatin1(c.ZoneStarted))
                d.TimeZoneIDStarted = static_cast<std::uint8_t>(zone);
        const QString name = QString::fromLatin1(c.Name);
        TKV6MDIChildDataForm& window = OpenTrip(test::SaveTrip(d, Home.filePath(name + QStringLiteral(".kvx"))));
        const QString pdf = Home.filePath(name + QStringLiteral(".pdf"));
        SaveToPdf(pdf);

        const QString layout = LayoutTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        const QStringList lines = layout.split(u'\n').filter(QStringLiteral("Recorded in"));
        ASSERT_EQ(lines.size(), 1) << layout.toStdString();
        EXPECT_EQ(lines.front().simplified(), QStringLiteral("Recorded in timezone ") + QString::fromLatin1(c.Value))
            << layout.toStdString();
        const std::vector<TLayoutWord> words = LayoutPdfWords(pdf);
        EXPECT_EQ(LayoutOverprints(words), QStringList());
        // The label's last word ends before the value's first begins, the next word on its line.
        const auto recorded = std::find_if(words.begin(), words.end(), [](const TLayoutWord& w) { return w.Text == QStringLiteral("Recorded"); });
        ASSERT_LT(recorded + 2, words.end());
        const TLayoutWord& label = *(recorded + 2);
        ASSERT_EQ(label.Text, QStringLiteral("timezone"));
        const TLayoutWord* next = nullptr;
        for (const TLayoutWord& w : words)
            if (w.Page == label.Page && std::abs(w.Box.bottom() - label.Box.bottom()) < 1.0 &&
                w.Box.left() > label.Box.left() && (!next || w.Box.left() < next->Box.left()))
                next = &w;
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->Text, QString::fromLatin1(c.Value).section(u' ', 0, 0));
        EXPECT_LT(label.Box.right(), next->Box.left());
        LayoutTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                          QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                          QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                          test::ArtefactPath(QStringLiteral("reports/recorded-zone-") + name)});
        window.DiscardChild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Values added to the report in the Print/PDF Options, reached from the dialog, make it longer:
// the range's end follows to the new last page, which the written PDF has.
TEST_F(PrintedLayoutJourney, ThePageRangeFollowsTheReportTheOptionsMadeLonger)
{
    std::vector<double> samples;
    for (int i = 0; i < 1500; ++i)
        samples.push_back(4.0 + 2.0 * std::sin(i / 10.0));
    TKV6LoggerDataSet d = test::TemperatureTrip(46000.0, 1.0 / 96, std::move(samples));
    d.LoggerDescription = QStringLiteral("Jov T");
    d.FormattedSerialNumber = QStringLiteral("S1500");
    OpenTrip(test::SaveTrip(d, Home.filePath(QStringLiteral("long.kvx"))));
    GlobalSettings().Printing.Values = false;

    int before = 0, after = 0, shownEnd = 0;
    const QString pdf = Home.filePath(QStringLiteral("long.pdf"));
    SaveToPdf(pdf, [&](TKV6PrintToPrinterOrPDFFileDialog& dialog) {
        auto* end = dialog.findChild<QSpinBox*>(QStringLiteral("PagesRangeEndSpin"));
        before = end->value();
        ASSERT_EQ(before, dialog.PreviewPageCount());
        QTimer::singleShot(0, [] {
            auto* options = qobject_cast<Toptions_form*>(QApplication::activeModalWidget());
            ASSERT_NE(options, nullptr);
            options->Page(QStringLiteral("taPrintPDF"))->Get<QCheckBox>("OptionsPrintValuesCheckbox")->setChecked(true);
            for (QPushButton* button : options->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("&OK"))
                    button->click();
        });
        dialog.findChild<QPushButton*>(QStringLiteral("PrintPDFOptionsButton"))->click();
        after = dialog.PreviewPageCount();
        shownEnd = end->value();
        dialog.findChild<QRadioButton*>(QStringLiteral("PagesRangeRadio"))->setChecked(true);
        dialog.grab().save(test::ArtefactPath(QStringLiteral("reports/print-dialog-range-after-options.png")));
    });
    EXPECT_TRUE(GlobalSettings().Printing.Values);
    EXPECT_GT(after, before);
    EXPECT_EQ(shownEnd, after);
    const QString info = LayoutTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(pages.hasMatch()) << info.toStdString();
    EXPECT_EQ(pages.captured(1).toInt(), after);
}

}  // namespace
}  // namespace kvw
