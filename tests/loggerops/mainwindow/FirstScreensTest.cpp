// The first screens a new user meets, driven through the real main window with each family of
// logger played by the simulator: the Summary, the Values page, the graph's traces, the data
// window's popup menu, printing without a printer and the pass-phrase dialog. Pictures of what the
// user sees are kept in the build folder.

#include "loggerops/mainwindow/LoggerJourneyFixture.h"

#include "datawindow/graph/GraphLayers.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "datawindow/paint/KV6ChildPaintbox.h"
#include "datawindow/picture/KV6LoggerPicture.h"
#include "datawindow/views/KV6SummaryView.h"
#include "datawindow/views/KV6TabPages.h"
#include "datawindow/views/PageTexts.h"
#include "loggermodel/Kwformat.h"
#include "loggerops/KV6PasswordDialog.h"
#include "reports/KV6PrintToPrinterOrPDFFileDialog.h"
#include "reports/KV6ReportGeneration.h"

#include "support/QStringPrinter.h"
#include "support/TestPaths.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>

namespace kvw::test {
namespace {

constexpr int kCOMNumber = 62;

QString GrabPath(const QString& name)
{
    return kvw::test::ArtefactPath(QStringLiteral("firstscreens/") + name + QStringLiteral(".png"));
}

// Runs `act` on the modal dialog of type T once it shows (checked again after each turn of the
// event loop, so a dialog that opens after some work is still found).
template <typename T>
void WhenModal(std::function<void(T&)> act, int turns = 1000)
{
    QTimer::singleShot(0, [act = std::move(act), turns]() mutable {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget()))
            act(*dialog);
        else if (turns > 0)
            WhenModal<T>(std::move(act), turns - 1);
        else
            ADD_FAILURE() << "no modal dialog";
    });
}

class FirstScreens : public LoggerJourney {
protected:
    FirstScreens() : LoggerJourney(kCOMNumber) {}

    void SetUp() override
    {
        LoggerJourney::SetUp();
        GlobalSettings().Preferences.ReadTemperatureOnLoggerQuery = true;
    }

    void Attach(sim::TSimModel model, bool humidity, int samples, bool stopped, const QString& phrase = {})
    {
        sim::TSimLoggerSetup setup;
        setup.model = model;
        setup.humiditySensor = humidity;
        setup.trip = sim::SimWaveTrip(samples, humidity, setup.serialNumber);
        setup.trip.stopped = stopped;
        setup.passPhrase = phrase;
        LoggerJourney::Attach(setup);
    }

    void Grab(QWidget& widget, const QString& name)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(widget.grab().save(GrabPath(name)));
    }
};

// The texts of the Summary as the surface wrote them at its present size and scroll.
TPageRecord SummaryTexts(TKV6MDIChildDataForm& window)
{
    TChildFormPaintBox& box = *window.SummaryPage()->PaintBox();
    return PaintPage(*window.SummaryPage(), box.size());
}

// Texts the Summary wrote over a drawn pixel of its header picture, and texts written over one
// another.
QStringList Overlaps(TKV6MDIChildDataForm& window, const TPageRecord& page)
{
    const TKV6LoggerDataSet& d = window.DataSet();
    const TSummaryHeader header = SummaryHeader(d);
    TChildFormPaintBox& box = *window.SummaryPage()->PaintBox();
    const QPoint at(8 - box.ScrollX, 8 - box.ScrollY);  // the page's margins
    QImage picture(box.size() + QSize(400, 400), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        DrawSummaryHeaderPicture(painter, at.x(), at.y(), header.GlyphSet, header.Badge, d.CaseAppearance, d.Locked);
    }
    std::vector<std::pair<QRect, QString>> boxes;
    for (const TPaintedText& t : page.Texts) {
        if (t.Text.trimmed().isEmpty())
            continue;
        const QFontMetrics metrics(t.Font);
        boxes.emplace_back(QRect(t.X - box.ScrollX, t.Y - box.ScrollY, metrics.horizontalAdvance(t.Text),
                                 metrics.height()),
                           t.Text);
    }
    QStringList found;
    for (const auto& [rect, text] : boxes) {
        const QRect inside = rect.intersected(picture.rect());
        bool over = false;
        for (int y = inside.top(); y <= inside.bottom() && !over; ++y)
            for (int x = inside.left(); x <= inside.right() && !over; ++x)
                over = qAlpha(picture.pixel(x, y)) > 0;
        if (over)
            found << QStringLiteral("\"%1\" over the picture").arg(text);
    }
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            if (boxes[i].first.intersects(boxes[j].first))
                found << QStringLiteral("\"%1\" over \"%2\"").arg(boxes[i].second, boxes[j].second);
    return found;
}

struct Family {
    const char* name;
    sim::TSimModel model;
    bool humidity;
    const char* serialPrefix;
};

// A logger just queried: its picture, badge, state, readings and field list side by side, at the
// window's first size, made small and made large; the serial number with its letter everywhere.
TEST_F(FirstScreens, SummaryOfAQueriedLoggerKeepsPictureReadingsAndFieldsApart)
{
    const Family families[] = {{"Jov3a", sim::TSimModel::Jov3a, true, "R"},
                               {"Orvo", sim::TSimModel::Orvo, true, "S"},
                               {"Pavo", sim::TSimModel::Pavo, false, "T"}};
    for (const Family& family : families) {
        SCOPED_TRACE(family.name);
        Attach(family.model, family.humidity, 120, false);
        Command("QueryLogger");
        ASSERT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
        TKV6MDIChildDataForm& window = Window();
        ASSERT_EQ(window.GetChildActiveTab(), 0);
        const QString serial = window.DataSet().FormattedSerialNumber;
        EXPECT_TRUE(serial.startsWith(QLatin1String(family.serialPrefix))) << serial.toStdString();
        EXPECT_FALSE(serial.contains(u'?')) << serial.toStdString();
        EXPECT_EQ(window.windowTitle(), "Logger " + serial);

        const QSize first = window.size();
        for (const QSize size : {first, QSize(420, 300), QSize(1060, 720)}) {
            window.resize(size);
            QCoreApplication::processEvents();
            const TPageRecord page = SummaryTexts(window);
            ASSERT_NE(page.Find(QStringLiteral("Display Timezone:")), nullptr);
            EXPECT_NE(page.Find(serial), nullptr);
            EXPECT_TRUE(window.AdHocValueValid(1));
            EXPECT_EQ(Overlaps(window, page), QStringList()) << size.width() << "x" << size.height();
            Grab(window, QStringLiteral("summary-%1-%2x%3")
                             .arg(QLatin1String(family.name))
                             .arg(size.width())
                             .arg(size.height()));
        }
        Answers = {mbYes};
        Command("StopLogger");
        const QStringList stopped = EventLines(QStringLiteral("Logger stopped: "));
        ASSERT_FALSE(stopped.isEmpty());
        EXPECT_TRUE(stopped.back().contains("Logger stopped: " + serial + ";")) << stopped.back().toStdString();
        Shown.clear();
        window.DiscardChild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}


// Presses the mouse on the bar's thumb, moves it by `distance` pixels along the bar in steps and
// lets go, as a user drags it.
void DragThumb(QScrollBar& bar, int distance)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    const QRect thumb = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    const bool vertical = bar.orientation() == Qt::Vertical;
    QPoint at = thumb.center();
    QTest::mousePress(&bar, Qt::LeftButton, {}, at);
    constexpr int kSteps = 10;
    for (int i = 1; i <= kSteps; ++i) {
        const int along = distance * i / kSteps;
        const QPoint to = thumb.center() + (vertical ? QPoint(0, along) : QPoint(along, 0));
        QMouseEvent move(QEvent::MouseMove, to, bar.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &move);
        at = to;
    }
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

// The Values page of a trip just read opens at its first sample with both bars at their start;
// each bar moves the view the way it moves every other view.
TEST_F(FirstScreens, ValuesOpenAtTheFirstSampleAndScrollAsEveryViewDoes)
{
    Attach(sim::TSimModel::Orvo, true, 600, true);
    Command("ReadLogger");
    ASSERT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    TKV6MDIChildDataForm& window = Window();
    ASSERT_EQ(window.DataSet().SamplesLogged, 600);
    Command("ViewValues");
    ASSERT_EQ(window.GetChildActiveTab(), 3);
    QCoreApplication::processEvents();
    TKV6TextTabPage& page = *window.ValuesPage();
    QScrollBar& vertical = *page.YScrollbar();
    QScrollBar& horizontal = *page.XScrollbar();
    TChildFormPaintBox& box = *page.PaintBox();
    // The first value written after the page's heading is the first sample's temperature.
    const auto firstShown = [&] {
        const TPageRecord record = PaintPage(page, box.size());
        const QString first = DisplayTemperatureText(window.DataSet().GetSampleValue(1, window.ValuesFirstSample()));
        for (std::size_t i = 0; i + 1 < record.Texts.size(); ++i)
            if (record.Texts[i].Text.startsWith(QLatin1String("Dates and times are shown in")))
                return record.Texts[i + 1].Text == first;
        return false;
    };
    EXPECT_EQ(window.ValuesFirstSample(), 1);
    EXPECT_EQ(vertical.value(), vertical.minimum());
    EXPECT_EQ(horizontal.value(), horizontal.minimum());
    EXPECT_EQ(box.ScrollX, 0);
    EXPECT_TRUE(firstShown());
    Grab(window, QStringLiteral("values-opened"));

    DragThumb(vertical, vertical.height());  // the thumb dragged to the bottom
    EXPECT_GT(window.ValuesFirstSample(), 600 - window.ValuesColumns());
    EXPECT_TRUE(firstShown());
    Grab(window, QStringLiteral("values-bottom"));
    DragThumb(vertical, -vertical.height());  // and back to the top
    EXPECT_EQ(window.ValuesFirstSample(), 1);

    vertical.triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCoreApplication::processEvents();
    const std::int32_t paged = window.ValuesFirstSample();
    EXPECT_GT(paged, 1);
    QTest::keyClick(&box, Qt::Key_PageDown);
    EXPECT_GT(window.ValuesFirstSample(), paged);
    EXPECT_GT(vertical.value(), vertical.minimum());

    // A surface narrower than the page's heading: the horizontal bar scrolls.
    PaintPage(page, {200, box.height()});
    ASSERT_LT(box.width(), box.ExtentX);
    ASSERT_GT(horizontal.maximum(), 0);
    horizontal.triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(box.ScrollX, horizontal.value());
    EXPECT_GT(box.ScrollX, 0);
    horizontal.triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(box.ScrollX, 0);
}

// Temperature and humidity of one logger are drawn each in its own channel's colours.
TEST_F(FirstScreens, TemperatureAndHumidityTracesHaveColoursOfTheirOwn)
{
    GraphDisplaySettings& graph = GlobalSettings().GraphDisplay;
    graph.HAboveLimitColor = 0x0080FF;  // the humidity's own three, unlike any temperature colour
    graph.HInRangeColor = 0xB48C00;
    graph.HBelowLimitColor = 0x804000;
    Attach(sim::TSimModel::Orvo, true, 200, true);
    Command("ReadLogger");
    ASSERT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    TKV6MDIChildDataForm& window = Window();
    Command("ViewGraph");
    ASSERT_EQ(window.GetChildDisplayedParameter(), 3);
    QCoreApplication::processEvents();
    // The pixels of each trace layer in a channel's three colours (the flags on them aside).
    const auto count = [&](int layer, const std::array<int, 3>& colours) {
        const QImage& image = window.Graph().GraphImage().Layers().Fixed(layer).Image();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                for (const int colour : colours)
                    n += image.pixelColor(x, y) == WinColourToQColor(colour) ? 1 : 0;
        return n;
    };
    const std::array<int, 3> t = {graph.TAboveLimitColor, graph.TInRangeColor, graph.TBelowLimitColor};
    const std::array<int, 3> h = {graph.HAboveLimitColor, graph.HInRangeColor, graph.HBelowLimitColor};
    EXPECT_GT(count(GraphLayer::Trace1, t), 100);
    EXPECT_EQ(count(GraphLayer::Trace1, h), 0);
    EXPECT_GT(count(GraphLayer::Trace2, h), 100);
    EXPECT_EQ(count(GraphLayer::Trace2, t), 0);
    Grab(window, QStringLiteral("graph-temperature-and-humidity"));
}

// Every key the data window's popup menu shows runs that item from the main window.
TEST_F(FirstScreens, PopupMenuShowsOnlyKeysThatRunItsItems)
{
    Attach(sim::TSimModel::Orvo, true, 60, true);
    Command("ReadLogger");
    TKV6MDIChildDataForm& window = Window();
    Command("ViewGraph");
    auto* popup = window.findChild<QMenu*>(QStringLiteral("ChildPopup"));
    ASSERT_NE(popup, nullptr);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 40), window.mapToGlobal(QPoint(40, 40)));
    QApplication::sendEvent(&window, &event);
    EXPECT_EQ(QApplication::activePopupWidget(), popup);
    Grab(*popup, QStringLiteral("popup-menu"));
    popup->close();

    std::map<QString, QString> mainKeys;  // key -> caption of the main window's command with it
    for (QAction* action : Form().findChildren<QAction*>())
        if (!action->shortcut().isEmpty() && action->isVisible())
            mainKeys[action->shortcut().toString()] = action->text().remove(u'&').toLower();
    QStringList windowKeys;  // keys the data window answers itself
    for (const QAction* action : window.actions())
        windowKeys << action->shortcut().toString();
    std::vector<QMenu*> menus = {popup};
    for (std::size_t m = 0; m < menus.size(); ++m) {
        for (QAction* item : menus[m]->actions()) {
            if (item->menu())
                menus.push_back(item->menu());
            const QString key = item->shortcut().toString();
            if (key.isEmpty())
                continue;
            const QString caption = item->text().remove(u'&').toLower();
            if (mainKeys.count(key))
                EXPECT_TRUE(caption.contains(mainKeys[key]))
                    << (key + " shown on \"" + caption + "\" runs \"" + mainKeys[key] + "\"").toStdString();
            else
                EXPECT_TRUE(windowKeys.contains(key))
                    << (key + " shown on \"" + caption + "\" runs nothing").toStdString();
        }
    }
    const QAction* excel = popup->findChild<QAction*>(QStringLiteral("CopyToExcel1"));
    ASSERT_NE(excel, nullptr);
    EXPECT_TRUE(excel->shortcut().isEmpty());

    // Ctrl+A on the graph selects every sample, as the menu says.
    window.SetChildStartAndEndSamples(10, 20);
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    window.Graph().GraphImage().setFocus();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(window.DataSet().StartSample, 1);
    EXPECT_EQ(window.DataSet().EndSample, window.DataSet().SamplesLogged);
}

// Print with no printer: the dialog says so, Print tells the user that nothing was printed and
// the event log keeps it.
TEST_F(FirstScreens, PrintWithoutAPrinterIsToldAndLogged)
{
    if (GetPrintersCount() > 0)
        GTEST_SKIP() << "this machine has a printer";
    Attach(sim::TSimModel::Orvo, true, 60, true);
    Command("ReadLogger");
    ASSERT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
    const QString serial = Window().DataSet().FormattedSerialNumber;
    QString printer;
    WhenModal<TKV6PrintToPrinterOrPDFFileDialog>([&](TKV6PrintToPrinterOrPDFFileDialog& dialog) {
        printer = dialog.findChild<QLabel*>(QStringLiteral("SelectedPrinterLabel"))->text();
        Grab(dialog, QStringLiteral("print-dialog-without-printer"));
        dialog.findChild<QPushButton*>(QStringLiteral("PrintButton"))->click();
    });
    Command("Print");
    EXPECT_EQ(printer, QStringLiteral("None"));
    ASSERT_EQ(Shown.size(), 1) << Shown.join('|').toStdString();
    EXPECT_TRUE(Shown[0].startsWith(QStringLiteral("Error printing report"))) << Shown[0].toStdString();
    EXPECT_TRUE(Shown[0].contains(QStringLiteral("No printer is installed"))) << Shown[0].toStdString();
    const QStringList logged = EventLines(QStringLiteral("Error printing report: "));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("No printer is installed;Printer,None;Logger," + serial + ";"))
        << logged[0].toStdString();
}

// The pass-phrase dialog is wide enough for its whole caption.
TEST_F(FirstScreens, PassPhraseDialogShowsItsWholeCaption)
{
    const QString phrase = QStringLiteral("Cold chain 42");
    Attach(sim::TSimModel::Orvo, false, 30, false, phrase);
    int width = 0;
    int needed = 0;
    QString caption;
    SetPasswordDialogShownHook([&](TSubmitPasswordDialog& dialog) {
        QTimer::singleShot(0, &dialog, [&] {
            caption = dialog.windowTitle();
            width = dialog.width();
            needed = CaptionFitWidth(dialog);
            Grab(dialog, QStringLiteral("passphrase-dialog"));
            dialog.PassphraseEdit()->setText(phrase);
            dialog.OKBtn()->click();
        });
    });
    Answers = {mbYes};
    Command("StopLogger");
    EXPECT_EQ(Line->Mode(0), 3);
    EXPECT_EQ(caption, QStringLiteral("Enter Logger Passphrase"));
    // A bold caption a quarter larger than the dialog's text, with the title bar's icon and buttons.
    EXPECT_GE(width, needed);
    EXPECT_GT(needed, QFontMetrics(QApplication::font()).horizontalAdvance(caption));
}

}  // namespace
}  // namespace kvw::test
