// A user prints a trip's report from the main window to a real print queue (a private CUPS scheduler
// with a cups-pdf printer, picked in Printer Setup) and saves it to PDF. Each page of the print
// preview, each page the queue wrote and each page of the saved PDF are drawn and laid over each
// other: the same number of pages, the same paper orientation, and ink in the same places. A page
// drawn unturned on the wrong paper, cut off at an edge, with its footer mid-page or without its
// graph differs in whole regions; text drawn by another renderer differs only at its edges.

#include "PrivateCupsQueue.h"
#include "datawindow/journeys/MainWindowFixture.h"
#include "support/FileDialogAnswer.h"
#include "reports/KV6PrintToPrinterOrPDFFileDialog.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <memory>

namespace kvw {
namespace {

using test::MainWindowJourney;
using test::TPrivateCupsQueue;

// Preview pages are drawn at the preview printer's screen resolution; the PDFs are drawn alike.
constexpr int kDotsPerInch = 96;
// Pages that agree differ by up to about 0.05 in a cell of a coarse grid and 0.0015 on average (text
// drawn by Qt against poppler, after Ghostscript for the printed ones), and their ink reaches the
// same edges within 0.3 % of the page. A missing graph moves the cells; a footer in the wrong place
// or a page cut off at its edge moves where the ink ends by several percent.
constexpr double kWorstCell = 0.1;
constexpr double kMeanDifference = 0.004;
constexpr double kInkEdge = 0.01;

QString Tool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Every page of the PDF drawn by poppler into this run's own `work`-<page>.png files (another run
// of the same build may be drawing its own), each copied to `artefact`-<page>.png for people.
QList<QImage> PdfPages(const QString& pdf, const QString& work, const QString& artefact)
{
    Tool(QStringLiteral("pdftoppm"),
         {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(kDotsPerInch), pdf, work});
    QList<QImage> pages;
    const QFileInfo where(work);
    const QStringList files =
        QDir(where.path()).entryList({where.fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QString drawn = where.path() + u'/' + file;
        pages << QImage(drawn);
        const QString copy = artefact + file.mid(where.fileName().size());
        QFile::remove(copy);
        QFile::copy(drawn, copy);
    }
    return pages;
}

// The preview's pages as it draws them, cut to their paper, in page order.
QList<QImage> PreviewPages(QPrintPreviewWidget& preview)
{
    auto* view = preview.findChild<QGraphicsView*>();
    if (!view || !view->scene())
        return {};
    QList<QGraphicsItem*> items;
    for (QGraphicsItem* item : view->scene()->items())
        if (!item->parentItem())
            items << item;
    std::sort(items.begin(), items.end(), [](const QGraphicsItem* a, const QGraphicsItem* b) {
        const QPointF p = a->scenePos(), q = b->scenePos();
        return p.y() != q.y() ? p.y() < q.y() : p.x() < q.x();
    });
    QList<QImage> pages;
    for (QGraphicsItem* item : items) {
        const QRectF box = item->sceneBoundingRect();
        QImage drawn(box.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            view->scene()->render(&painter, QRectF(drawn.rect()), box);
        }
        // The paper is the white the shadow and the background around it never are.
        QRect paper;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb p = drawn.pixel(x, y);
                if (qAlpha(p) == 255 && qRed(p) >= 250 && qGreen(p) >= 250 && qBlue(p) >= 250)
                    paper |= QRect(x, y, 1, 1);
            }
        pages << drawn.copy(paper).convertToFormat(QImage::Format_RGB32);
    }
    return pages;
}

bool Landscape(const QImage& page)
{
    return page.width() > page.height();
}

// How much of each cell of a coarse grid is inked, 0 (white) to 1 (black).
std::vector<double> InkCells(const QImage& page, int columns, int rows)
{
    constexpr int kCell = 8;
    const QImage grey =
        page.convertToFormat(QImage::Format_Grayscale8)
            .scaled(columns * kCell, rows * kCell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::vector<double> cells(static_cast<std::size_t>(columns * rows), 0.0);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            cells[static_cast<std::size_t>((y / kCell) * columns + x / kCell)] += (255 - line[x]) / 255.0;
    }
    for (double& cell : cells)
        cell /= kCell * kCell;
    return cells;
}

struct TInkDifference
{
    double Worst = 0; // the most differing cell
    double Mean = 0;
    double Ink = 0; // mean ink of the first page: a blank page agrees with a blank page
    QPoint Where;
};

// The two pages scaled to one grid (portrait 30 x 42 cells, turned for landscape).
TInkDifference CompareInk(const QImage& a, const QImage& b)
{
    const int columns = Landscape(a) ? 42 : 30, rows = Landscape(a) ? 30 : 42;
    const std::vector<double> x = InkCells(a, columns, rows), y = InkCells(b, columns, rows);
    TInkDifference d;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double difference = std::abs(x[i] - y[i]);
        d.Mean += difference / static_cast<double>(x.size());
        d.Ink += x[i] / static_cast<double>(x.size());
        if (difference > d.Worst) {
            d.Worst = difference;
            d.Where = QPoint(static_cast<int>(i) % columns, static_cast<int>(i) / columns);
        }
    }
    return d;
}

// The box round the page's ink, in fractions of its width and height: where the header, the
// footer and the content reach.
QRectF InkBox(const QImage& page)
{
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    int left = grey.width(), top = grey.height(), right = -1, bottom = -1;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            if (line[x] < 224) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0)
        return {};
    return QRectF(QPointF(double(left) / grey.width(), double(top) / grey.height()),
                  QPointF(double(right + 1) / grey.width(), double(bottom + 1) / grey.height()));
}

// "W x H" of each page in points, as pdfinfo reads them.
QStringList PdfPageSizes(const QString& file)
{
    const QString info = Tool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                          QStringLiteral("-l"), QStringLiteral("99"), file});
    QStringList sizes;
    static const QRegularExpression size(QStringLiteral("^Page +\\d+ size: +(\\d+)(?:\\.\\d+)? x (\\d+)"));
    for (const QString& line : info.split(u'\n'))
        if (const QRegularExpressionMatch m = size.match(line); m.hasMatch())
            sizes << m.captured(1) + u'x' + m.captured(2);
    return sizes;
}

class PrintQueueJourney : public MainWindowJourney
{
protected:
    // Before the fixture makes the main window: the program reads its printers from this scheduler.
    static void SetUpTestSuite() { Queue = std::make_unique<TPrivateCupsQueue>(QStringLiteral("KvwPdf")); }
    static void TearDownTestSuite() { Queue.reset(); }

    TKV6MDIChildDataForm& OpenPlainTrip()
    {
        AnswerFileDialog({test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx"))});
        EXPECT_TRUE(Actions().Trigger(QStringLiteral("OpenFile")));
        EXPECT_EQ(KV6DataWindows().size(), 1U);
        return *GetActiveKV6MDIChild();
    }

    static inline std::unique_ptr<TPrivateCupsQueue> Queue;
};

template <typename T> T* Child(QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// Printer Setup, the queue chosen in the system's print dialog as a user picks it.
void PickPrinter(TKV6PrintToPrinterOrPDFFileDialog& dialog, const QString& printer)
{
    QTimer::singleShot(0, [printer] {
        auto* setup = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!setup) {
            ADD_FAILURE() << "Printer Setup showed no print dialog";
            return;
        }
        auto* printers = setup->findChild<QComboBox*>(QStringLiteral("printers"));
        EXPECT_NE(printers, nullptr);
        if (printers)
            printers->setCurrentIndex(printers->findText(printer));
        setup->accept();
    });
    Child<QPushButton>(dialog, "PrinterSetupButton")->click();
}

// The save dialog opens only after the report dialog has closed: watched for until it shows.
void AnswerFileDialogOnceShown(const QString& file)
{
    auto* watch = new QTimer(QApplication::instance());
    const QDeadlineTimer deadline(std::chrono::seconds(60));
    QObject::connect(watch, &QTimer::timeout, [watch, file, deadline] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog && !deadline.hasExpired())
            return;
        watch->deleteLater();
        if (!dialog) {
            ADD_FAILURE() << "no file dialog to save the PDF";
            return;
        }
        test::ChooseInFileDialog(*dialog, file);
    });
    watch->start(20);
}

struct TPrintCase
{
    const char* Name;
    int Orientation;        // Options > Print/PDF > Headers and Footers: 0 portrait, 1 landscape
    bool GraphFullPage;     // Options > Print/PDF: "Full page landscape"
    const char* SavedPages; // each saved page's own orientation, P or L
};

TEST_F(PrintQueueJourney, PreviewShowsWhatThePrinterPrintsAndThePdfHolds)
{
    if (!Queue->Unavailable().isEmpty())
        GTEST_SKIP() << "No private print queue here: " << Queue->Unavailable().toStdString();

    const TPrintCase cases[] = {
        {"portrait", 0, false, "PP"},
        {"full-page-landscape", 0, true, "PPL"},
        {"landscape", 1, false, "LLL"},
    };
    OpenPlainTrip();
    GlobalSettings().Prompts.OpenPDFAfterSave = false;
    for (const TPrintCase& c : cases) {
        SCOPED_TRACE(c.Name);
        PrintingSettings& printing = GlobalSettings().Printing;
        printing.Summary = true;
        printing.Statistics = true;
        printing.Graph = true;
        printing.Values = false;
        printing.DefaultOrientation = c.Orientation;
        printing.GraphFullPageLandscape = c.GraphFullPage;
        const QString stem =
            test::ArtefactPath(QStringLiteral("reports/print-queue/%1").arg(QLatin1String(c.Name)));
        QDir folder(QFileInfo(stem).path());
        for (const QString& old : folder.entryList({QLatin1String(c.Name) + u'*'}, QDir::Files))
            folder.remove(old);

        // File > Print: the queue picked, the preview looked at, Print pressed.
        QList<QImage> preview;
        QString chosenPrinter;
        QTimer::singleShot(0, [&] {
            auto* dialog =
                qobject_cast<TKV6PrintToPrinterOrPDFFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "File > Print showed no print dialog";
                return;
            }
            dialog->resize(900, 760);
            PickPrinter(*dialog, Queue->Printer());
            chosenPrinter = Child<QLabel>(*dialog, "SelectedPrinterLabel")->text();
            preview = PreviewPages(*dialog->PreviewWidget());
            EXPECT_EQ(preview.size(), dialog->PreviewPageCount());
            for (int page = 1; page <= dialog->PreviewPageCount(); ++page) {
                Child<QSpinBox>(*dialog, "PrintPreviewPageSpin")->setValue(page);
                dialog->grab().save(stem + QStringLiteral("-dialog-%1.png").arg(page));
            }
            Child<QPushButton>(*dialog, "PrintButton")->click();
        });
        EXPECT_TRUE(Actions().Trigger(QStringLiteral("Print")));
        EXPECT_EQ(chosenPrinter, Queue->Printer());
        for (qsizetype page = 0; page < preview.size(); ++page)
            preview[page].save(stem + QStringLiteral("-preview-%1.png").arg(page + 1));

        // The files compared are this run's own; the artefacts are copies.
        const QString work = Home.filePath(QLatin1String(c.Name));
        const QString printed = work + QStringLiteral("-printed.pdf");
        QString why;
        ASSERT_TRUE(Queue->TakePrintedFile(printed, std::chrono::seconds(120), why))
            << why.toStdString() << DialogTexts().join(u'|').toStdString();

        // File > Save to PDF of the same report.
        const QString saved = Home.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(c.Name)));
        QTimer::singleShot(0, [&] {
            auto* dialog =
                qobject_cast<TKV6PrintToPrinterOrPDFFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "File > Save to PDF showed no dialog";
                return;
            }
            Child<QPushButton>(*dialog, "PrintButton")->click();
            AnswerFileDialogOnceShown(saved);
        });
        EXPECT_TRUE(Actions().Trigger(QStringLiteral("SaveToPDF")));
        ASSERT_TRUE(QFileInfo::exists(saved)) << DialogTexts().join(u'|').toStdString();
        QString savedOrientations;
        for (const QString& size : PdfPageSizes(saved)) {
            const QStringList sides = size.split(u'x');
            savedOrientations += sides.at(0).toInt() > sides.at(1).toInt() ? u'L' : u'P';
        }
        EXPECT_EQ(savedOrientations, QLatin1String(c.SavedPages));

        QFile::copy(printed, stem + QStringLiteral("-printed.pdf"));
        const QList<QImage> paper = PdfPages(printed, work + QStringLiteral("-printed"), stem + QStringLiteral("-printed"));
        const QList<QImage> pdf = PdfPages(saved, work + QStringLiteral("-saved"), stem + QStringLiteral("-saved"));
        ASSERT_FALSE(preview.isEmpty());
        ASSERT_EQ(paper.size(), preview.size());
        ASSERT_EQ(pdf.size(), preview.size());
        // The printer's paper keeps the first page's orientation; a later page of the other one
        // is turned a quarter onto it.
        const bool paperLandscape = c.SavedPages[0] == 'L';
        for (qsizetype page = 0; page < preview.size(); ++page) {
            SCOPED_TRACE(QStringLiteral("page %1").arg(page + 1).toStdString());
            EXPECT_EQ(Landscape(preview[page]), paperLandscape);
            // A sheet comes out of the printer as it lies in the tray: a landscape page is laid on
            // it turned a quarter, its top to the left. Turned upright it is the page.
            QImage sheet = paper[page];
            if (Landscape(sheet) != paperLandscape)
                sheet = sheet.transformed(QTransform().rotate(90));
            QImage own = pdf[page];
            if (Landscape(own) != paperLandscape)
                own = own.transformed(QTransform().rotate(Landscape(own) ? 90 : -90));
            for (const auto& [what, other] : {std::pair{"printed", sheet}, std::pair{"saved", own}}) {
                const TInkDifference d = CompareInk(preview[page], other);
                EXPECT_GT(d.Ink, 0.005) << "the preview page is blank";
                EXPECT_LT(d.Worst, kWorstCell)
                    << what << ": cell " << d.Where.x() << "," << d.Where.y() << " differs by " << d.Worst;
                const QRectF ours = InkBox(preview[page]), theirs = InkBox(other);
                const double edge = std::max(
                    {std::abs(ours.left() - theirs.left()), std::abs(ours.top() - theirs.top()),
                     std::abs(ours.right() - theirs.right()), std::abs(ours.bottom() - theirs.bottom())});
                EXPECT_LT(edge, kInkEdge)
                    << what << ": the ink reaches " << theirs.left() << "," << theirs.top() << " to "
                    << theirs.right() << "," << theirs.bottom() << ", in the preview " << ours.left() << ","
                    << ours.top() << " to " << ours.right() << "," << ours.bottom();
                EXPECT_LT(d.Mean, kMeanDifference) << what << ": mean difference " << d.Mean;
            }
        }
    }
}

// A run keeps to its own files: while its queue prints, the machine's print configuration folder
// holds no file of this run's, but for the one it made where no private mount could be made.
// (Other runs may add and remove their own there meanwhile.)
TEST_F(PrintQueueJourney, NothingOfThisRunLandsInTheMachinesPrintConfiguration)
{
    if (!Queue->Unavailable().isEmpty())
        GTEST_SKIP() << "No private print queue here: " << Queue->Unavailable().toStdString();
    const QString instance = QFileInfo(Queue->Device()).fileName();
    ASSERT_FALSE(instance.isEmpty());
    const QStringList ours =
        QDir(QStringLiteral("/etc/cups")).entryList({QStringLiteral("*") + instance + u'*'}, QDir::AllEntries);
    EXPECT_EQ(ours, Queue->MachineFile().isEmpty() ? QStringList() : QStringList{QFileInfo(Queue->MachineFile()).fileName()});
}

} // namespace
} // namespace kvw
