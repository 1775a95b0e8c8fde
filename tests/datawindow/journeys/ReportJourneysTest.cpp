// A user writes a PDF report of what the data window shows and reads it back with poppler's own
// tools: nothing on a page is printed over something else, and each scale names its channel's unit.

#include "datawindow/journeys/MainWindowFixture.h"
#include "datawindow/journeys/PdfWords.h"

#include "datawindow/graph/GraphGeometry.h"
#include "datawindow/graph/KV6CommentDialogs.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "foundation/ScopedTimeZone.h"
#include "loggermodel/Kwformat.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QTimeEdit>
#include <QTimeZone>
#include <charconv>

namespace kvw {
namespace {

using test::MainWindowJourney;

using test::PdfWords;
using test::TPdfWord;

QString Tool(const QString& program, const QStringList& arguments) { return test::PdfTool(program, arguments); }

// Pairs of words on the page of `anchor` whose boxes overlap by more than a sliver.
QStringList OverprintedWords(const std::vector<TPdfWord>& words, const QString& anchor)
{
    int page = 0;
    for (const TPdfWord& w : words)
        if (w.Text == anchor)
            page = w.Page;
    return test::OverprintedWordsOnPage(words, page);
}

TDateTime DaysOfUtc(const QDateTime& t) { return t.toMSecsSinceEpoch() / 86400000.0 + 25569.0; }

class ReportJourney : public MainWindowJourney {
protected:
    // A temperature and humidity trip of `samples` quarter-hours, saved by the program.
    TKV6MDIChildDataForm& OpenTemperatureAndHumidityTrip(int samples, const std::vector<std::int32_t>& missingHumidity = {})
    {
        std::vector<double> temperatures, humidities;
        for (int i = 0; i < samples; ++i) {
            temperatures.push_back(4.0 + 2.0 * std::sin(i / 10.0));
            humidities.push_back(55.0 + 10.0 * std::cos(i / 15.0));
        }
        for (const std::int32_t i : missingHumidity)
            humidities.at(std::size_t(i - 1)) = kMissingSampleValue;
        TKV6LoggerDataSet d = test::TemperatureTrip(46000.0, 1.0 / 96, std::move(temperatures));
        d.DigestStatus = 10;
        d.LoggerDescription = QStringLiteral("Jov3 T/RH");
        d.SerialNumber = 7654321;
        d.FormattedSerialNumber = QStringLiteral("S7654321");
        d.LoggerType = 1;
        d.LoggingMode = 3;
        d.Channel(2).Samples = std::move(humidities);
        d.Channel(2).LoggedParameter = 2;
        test::SetLimits(d, 1, 2.0, 8.0);
        test::SetLimits(d, 2, 40.0, 70.0);
        return OpenTrip(test::SaveTrip(d, Home.filePath(QStringLiteral("humid-%1.kvx").arg(samples))));
    }
    TKV6MDIChildDataForm& OpenPlainTrip()
    {
        return OpenTrip(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")));
    }
    QString SavePdf(TKV6MDIChildDataForm& window, const QString& name)
    {
        const QString pdf = Home.filePath(name + QStringLiteral(".pdf"));
        EXPECT_TRUE(DataWindowHost().RenderPDFReport(window, pdf));
        return pdf;
    }
    // The page holding `anchor`, drawn by poppler, kept with the build for people to look at.
    static void KeepPage(const QString& pdf, const std::vector<TPdfWord>& words, const QString& anchor,
                         const QString& name)
    {
        int page = 1;
        for (const TPdfWord& w : words)
            if (w.Text == anchor)
                page = w.Page;
        Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                          QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                          QString::number(page), QStringLiteral("-singlefile"), pdf,
                                          kvw::test::ArtefactPath(QStringLiteral("reports/") + name)});
    }
};

// A comment added on the graph prints its date, value and text side by side without one over the
// other, whatever the length of the date, on a portrait and on a landscape page.
TEST_F(ReportJourney, ACommentsDateAndTextNeverOverprint)
{
    // The dialog takes the time as the pages print the trip's times, in the computer's local time.
    const test::ScopedTimeZone utc("UTC");
    TKV6MDIChildDataForm& window = OpenPlainTrip();
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("SelectGraphView")));
    GlobalSettings().GraphDisplay.ShowCommentAuthorAndLastEditor = true;
    GlobalSettings().GraphDisplay.CommentEditor = QStringLiteral("Dispatcher on the early shift");
    // The longest English day and month names.
    const QDate longest(2026, 9, 23);
    QTimer::singleShot(0, [longest] {
        auto* dialog = dynamic_cast<TfrmEditComment*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->TitleEdit()->setText(QStringLiteral("Depot"));
        dialog->DetailMemo()->setPlainText(QStringLiteral("Truck door opened at depot"));
        dialog->DateBox()->setChecked(true);
        dialog->DateTimePicker()->DateEdit()->setDate(longest);
        dialog->DateTimePicker()->TimeEdit()->setTime(QTime(16, 30, 8));
        dialog->accept();
    });
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("AddComment")));
    ASSERT_FALSE(window.DataSet().Comments.empty());
    ASSERT_TRUE(window.DataSet().Comments.back().Text.contains(QStringLiteral("Truck door opened at depot")));

    for (const int orientation : {0, 1}) {
        SCOPED_TRACE(orientation);
        GlobalSettings().Printing.DefaultOrientation = orientation;
        const QString name = orientation == 0 ? QStringLiteral("comments-portrait") : QStringLiteral("comments-landscape");
        const QString pdf = SavePdf(window, name);
        const std::vector<TPdfWord> words = PdfWords(pdf);
        const QString text = Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QStringLiteral("Wednesday, 23 September 2026 16:30:08"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Truck door opened at depot"))) << text.toStdString();
        EXPECT_EQ(OverprintedWords(words, QStringLiteral("Truck")), QStringList());
        KeepPage(pdf, words, QStringLiteral("Truck"), name);
    }
}

// A comment added after Go to Maximum stands at the maximum: its time and its value are the
// sample's, and so is what the PDF prints; one added after a press on the graph stands under the
// press, whichever of the two came last.
TEST_F(ReportJourney, ANewCommentTakesItsTimeAndValueFromOnePlace)
{
    const test::ScopedTimeZone utc("UTC");
    constexpr std::int32_t kMaximum = 120;
    std::vector<double> samples;
    for (int i = 1; i <= 200; ++i)
        samples.push_back(i == kMaximum ? 7.0 : 3.0 + 0.02 * (i % 90));
    TKV6LoggerDataSet trip = test::TemperatureTrip(46370.5, 1.0 / 1440, std::move(samples));
    trip.LoggerDescription = QStringLiteral("Orvo T");
    test::SetLimits(trip, 1, 2.0, 8.0);
    const QString file = test::SaveTrip(trip, Home.filePath(QStringLiteral("maximum.kvx")));
    // The maximum's time as a clock reads it: 46370.5 is 14 December 2026 12:00 UTC.
    const QDateTime maximumTime = QDateTime(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc()).addSecs(60 * (kMaximum - 1));
    const QString maximumText = QLocale(QLocale::English, QLocale::UnitedKingdom)
                                    .toString(maximumTime, QStringLiteral("dddd, d MMMM yyyy HH:mm:ss"));

    for (const bool pressLast : {false, true}) {
        SCOPED_TRACE(pressLast ? "Go to Maximum, then a press" : "a press, then Go to Maximum");
        TKV6MDIChildDataForm& window = OpenTrip(file);
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("SelectGraphView")));
        QCoreApplication::processEvents();
        TKV6GraphTab& graph = window.Graph();
        const auto press = [&graph] {
            const TGraphView view = GraphViewOf(graph.Window().DataSet());
            const QPoint point(view.Width / 8, view.Height * 3 / 4);
            graph.GraphMousePress(point, Qt::LeftButton, {});
            graph.GraphMouseRelease(point, Qt::LeftButton, {});
            return std::pair(view.TimeAtX(point.x()), view.ValueAtY(point.y()));
        };
        std::pair<TDateTime, double> pressed;
        if (!pressLast)
            pressed = press();
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("GoToMaximum")));
        ASSERT_EQ(window.DataSet().CursorSample, kMaximum);
        if (pressLast)
            pressed = press();
        QTimer::singleShot(0, [] {
            auto* dialog = dynamic_cast<TfrmEditComment*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->TitleEdit()->setText(QStringLiteral("Peak"));
            dialog->accept();
        });
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("AddComment")));
        ASSERT_EQ(window.DataSet().Comments.size(), 1U);
        const TKV6CommentEntry& comment = window.DataSet().Comments.back();
        const QString pdf = SavePdf(window, pressLast ? QStringLiteral("comment-at-press") : QStringLiteral("comment-at-maximum"));
        const QString text = Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (pressLast) {
            EXPECT_NEAR(comment.LDSDateTimePosition, pressed.first, 1e-9);
            EXPECT_NEAR(comment.ValuePosition, pressed.second, 1e-9);
            const QString value = QString::number(pressed.second, 'f', 2);
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Value:\\s+%1 °C").arg(QRegularExpression::escape(value)))))
                << value.toStdString() << '\n' << text.toStdString();
        } else {
            EXPECT_NEAR(comment.LDSDateTimePosition, DaysOfUtc(maximumTime), 1e-7);
            EXPECT_DOUBLE_EQ(comment.ValuePosition, 7.0);
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Value:\\s+7\\.00 °C")))) << text.toStdString();
            EXPECT_TRUE(text.contains(maximumText)) << maximumText.toStdString() << '\n' << text.toStdString();
        }
        window.DiscardChild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The printed graph of a temperature and humidity trip has one value scale for both channels: its
// labels name both units, in Celsius and in Fahrenheit, and none runs into the axis title.
TEST_F(ReportJourney, TheSharedScaleOfTemperatureAndHumidityNamesBothUnits)
{
    TKV6MDIChildDataForm& window = OpenTemperatureAndHumidityTrip(200);
    ASSERT_EQ(window.GetChildDisplayedParameter(), 3);
    GlobalSettings().Printing.Summary = false;
    GlobalSettings().Printing.Statistics = false;
    for (const bool fahrenheit : {false, true}) {
        SCOPED_TRACE(fahrenheit);
        GlobalSettings().GeneralOptions.Units = fahrenheit ? 1 : 0;
        const QString unit = fahrenheit ? QStringLiteral("°F") : QStringLiteral("°C");
        const QString name = fahrenheit ? QStringLiteral("graph-humidity-fahrenheit") : QStringLiteral("graph-humidity");
        const QString pdf = SavePdf(window, name);
        const QString text = Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        const QRegularExpression label(QStringLiteral("(-?\\d+(?:\\.\\d+)?) (°[CF])(, %RH)?"));
        QStringList values;
        for (auto it = label.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            EXPECT_EQ(m.captured(2), unit) << m.captured(0).toStdString();
            EXPECT_FALSE(m.captured(3).isEmpty()) << "a scale label without the humidity unit: " << m.captured(0).toStdString();
            values << m.captured(1);
        }
        // The scale reaches from the lowest temperature (2 °C, 35.6 °F) to the highest humidity.
        EXPECT_TRUE(values.contains(QStringLiteral("60"))) << text.toStdString();
        EXPECT_TRUE(values.contains(fahrenheit ? QStringLiteral("40") : QStringLiteral("5"))) << text.toStdString();
        const std::vector<TPdfWord> words = PdfWords(pdf);
        EXPECT_EQ(OverprintedWords(words, QStringLiteral("%RH")), QStringList());
        KeepPage(pdf, words, QStringLiteral("%RH"), name);
    }
}

QStringList Numbers(const QString& text, const QString& pattern)
{
    QStringList numbers;
    for (auto it = QRegularExpression(pattern).globalMatch(text); it.hasNext();)
        numbers << it.next().captured(0);
    return numbers;
}

// Values on a half of the last printed decimal, exact in binary or not, and those one unit in the
// last place either side, as a logger read holds them (a file keeps three decimals): the Values
// tab, the text export and the printed values round each the same way, to the nearest of its exact
// binary value and halves away from zero. The export's humidity keeps its one decimal, rounded by
// the value's decimal text (50.05 is 50.1), as Python's decimal module rounds it.
TEST_F(ReportJourney, ValuesOnAndBesideHalvesPrintAlikeOnScreenInTheExportAndInThePDF)
{
    std::vector<double> temperatures, humidities;
    for (const double t : {0.125, -0.125, 20.125, 5.725, 5.985, 6.075, -3.335, 1.005, 2.675})
        for (const double v : {std::nextafter(t, -1e9), t, std::nextafter(t, 1e9)})
            temperatures.push_back(v);
    for (const double h : {45.125, 45.25, 55.75, 64.875, 50.05, 49.95, 50.005, 50.015, 99.995})
        for (const double v : {std::nextafter(h, -1e9), h, std::nextafter(h, 1e9)})
            humidities.push_back(v);
    ASSERT_EQ(temperatures.size(), humidities.size());
    const int count = int(temperatures.size());
    TKV6MDIChildDataForm& window = OpenTemperatureAndHumidityTrip(count);
    TKV6LoggerDataSet& d = window.DataSet();
    d.Channel(1).Samples = temperatures;
    d.Channel(2).Samples = humidities;
    QByteArray humidityInput, humidityTexts;
    for (const double h : humidities) {
        char hex[64];
        humidityInput += QByteArray(hex, std::to_chars(hex, hex + sizeof hex, h, std::chars_format::hex).ptr - hex) + " 1\n";
    }
    ASSERT_EQ(test::RunPython(QStringLiteral("foundation/shortest_fixed_check.py"), {}, &humidityTexts, humidityInput), 0);
    const QStringList humidityExported = QString::fromLatin1(humidityTexts).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(humidityExported.size(), qsizetype(humidities.size()));
    QStringList twoDecimals, exported;
    for (int i = 0; i < count; ++i) {
        const std::size_t k = std::size_t(i);
        twoDecimals << test::ExactlyRoundedText(temperatures[k], 2) << test::ExactlyRoundedText(humidities[k], 2);
        exported << test::ExactlyRoundedText(temperatures[k], 2) << humidityExported[i];
    }
    ASSERT_TRUE(exported.contains(QStringLiteral("50.1"))); // 50.05, whose binary value lies below the half
    ASSERT_TRUE(twoDecimals.contains(QStringLiteral("20.13")) && twoDecimals.contains(QStringLiteral("20.12")));
    PrintingSettings& printing = GlobalSettings().Printing;
    printing.Summary = printing.Statistics = printing.Graph = printing.Comments = false;
    printing.Values = true;
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewValues")));

    // Under German the pages show a decimal comma; the export file keeps the point.
    for (const bool german : {false, true}) {
        SCOPED_TRACE(german);
        const test::ScopedLocale locale(german ? QLocale(QLocale::German, QLocale::Germany)
                                               : QLocale(QLocale::English, QLocale::UnitedKingdom));
        const QString name = german ? QStringLiteral("neighbours-de") : QStringLiteral("neighbours");
        const QString number = german ? QStringLiteral("-?\\d+,\\d\\d") : QStringLiteral("-?\\d+\\.\\d\\d");
        QStringList shown = twoDecimals;
        if (german)
            shown.replaceInStrings(QStringLiteral("."), QStringLiteral(","));

        SaveGrab(german ? "halves-and-neighbours-values-de" : "halves-and-neighbours-values");
        const QStringList screen = test::PaintPage(*window.ValuesPage(), {1000, 1400}).Strings();
        EXPECT_EQ(screen.filter(QRegularExpression(u'^' + number + u'$')), shown);

        const QString export_ = Home.filePath(name + QStringLiteral(".prn"));
        AnswerFileDialog({export_});
        ASSERT_TRUE(Actions().Trigger(QStringLiteral("Export")));
        const QString text = QString::fromUtf8(test::ReadFileBytes(export_));
        EXPECT_EQ(Numbers(text, QStringLiteral("-?\\d+[.,]\\d+")), exported) << text.toStdString();

        const QString printed =
            Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), SavePdf(window, name), QStringLiteral("-")});
        EXPECT_EQ(Numbers(printed, number + QStringLiteral("\\b")), shown) << printed.toStdString();
    }
}

// A humidity the logger marked as missing is no reading: the Values tab, the text export, the
// printed values and the values copied to the clipboard leave it empty, never print the marker.
TEST_F(ReportJourney, AMissingHumidityPrintsNowhereAsANumber)
{
    TKV6MDIChildDataForm& window = OpenTemperatureAndHumidityTrip(6, {3});
    ASSERT_FALSE(IsPresentValue(window.DataSet().GetSampleValue(2, 3)));
    PrintingSettings& printing = GlobalSettings().Printing;
    printing.Summary = printing.Statistics = printing.Graph = printing.Comments = false;
    printing.Values = true;
    GlobalSettings().CopyToClipboard.IncludeDate = false;
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("ViewValues")));
    SaveGrab("missing-humidity-values");
    const QString screen = test::PaintPage(*window.ValuesPage(), {1000, 600}).Strings().join(u'|');
    const QString export_ = Home.filePath(QStringLiteral("gap.prn"));
    AnswerFileDialog({export_});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("Export")));
    const QString exported = QString::fromUtf8(test::ReadFileBytes(export_));
    const QString printed =
        Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), SavePdf(window, QStringLiteral("gap")), QStringLiteral("-")});
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("CopyValuesToClipboard")));
    const QString copied = QGuiApplication::clipboard()->text();

    const double t3 = window.DataSet().GetSampleValue(1, 3);
    const QString t = test::ExactlyRoundedText(t3, 2);
    for (const auto& [surface, text] : {std::pair{"screen", screen}, {"export", exported}, {"pdf", printed}, {"clipboard", copied}}) {
        EXPECT_FALSE(text.contains(QStringLiteral("123456"))) << surface << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(t)) << surface << ": the temperature beside the gap, " << text.toStdString();
    }
    EXPECT_EQ(copied.split(QStringLiteral("\r\n")).at(2), t + u'\t') << copied.toStdString();
}

// Printed values as wide as a cell allows (an ultra-low freezer in Fahrenheit) stand apart, each
// a word of its own, and a marked sample's "*" sits after its value, clear of the next one.
TEST_F(ReportJourney, APrintedValuesMarkClearsTheNextValue)
{
    TKV6MDIChildDataForm& window = OpenTemperatureAndHumidityTrip(40);
    TKV6LoggerDataSet& d = window.DataSet();
    d.Channel(1).Samples.assign(40, -80.0);
    d.Markers = {{5, 1}, {17, 2}};
    ASSERT_TRUE(Actions().Trigger(QStringLiteral("ChannelTemperature")));
    ASSERT_EQ(window.GetChildDisplayedParameter(), 1);
    GlobalSettings().GeneralOptions.Units = 1;
    PrintingSettings& printing = GlobalSettings().Printing;
    printing.Summary = printing.Statistics = printing.Graph = printing.Comments = false;
    printing.Values = true;
    const QString pdf = SavePdf(window, QStringLiteral("marks"));
    const std::vector<TPdfWord> words = PdfWords(pdf);
    EXPECT_EQ(OverprintedWords(words, QStringLiteral("-112.00")), QStringList());
    QStringList values, marks;
    for (const TPdfWord& w : words) {
        if (w.Text.contains(QStringLiteral("112")))
            values << w.Text;
        if (w.Text.startsWith(u'*'))
            marks << w.Text;
    }
    EXPECT_EQ(values, QStringList(40, QStringLiteral("-112.00")));
    EXPECT_EQ(marks, (QStringList{QStringLiteral("*"), QStringLiteral("*2")}));
    KeepPage(pdf, words, QStringLiteral("-112.00"), QStringLiteral("values-marks"));
}

}  // namespace
}  // namespace kvw
