#include "shell/ApplicationForms.h"
#include "shell/options/OptionsForm.h"
#include "shell/options/OptionsPage.h"

#include "support/QStringPrinter.h"
#include "foundation/ui/KV6ProgressForm.h"
#include "settings/SettingsProgramViews.h"

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(ApplicationForms, CreatedInOrderOfTheirClasses)
{
    TfrmNonModalProgress progress;
    TApplicationForms forms;
    CreateApplicationForms(forms, &progress);
    // The dialogs wait for their first use; the parameters dialog is found through its source.
    EXPECT_EQ(forms.AboutBox.IfMade(), nullptr);
    EXPECT_EQ(forms.OptionsForm.IfMade(), nullptr);
    EXPECT_EQ(forms.ProgramParametersForm.IfMade(), nullptr);
    EXPECT_EQ(forms.AutoModeForm.IfMade(), nullptr);
    // The print dialog is made for the reports to find, its controls at its first showing.
    EXPECT_EQ(forms.PrintDialog->findChild<QPushButton*>(), nullptr);
    EXPECT_EQ(forms.WaitForThreadsDialog.IfMade(), nullptr);
    const TProgramParametersForm* parameters = ProgramParametersForm();
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(parameters, forms.ProgramParametersForm.IfMade());
    EXPECT_EQ(ProgramParametersForm(), forms.ProgramParametersForm.get()) << "made once";
    const QWidget* created[] = {forms.MainForm.get(),
                                forms.AboutBox.get(),
                                forms.ContainerForm.get(),
                                forms.OptionsForm.get(),
                                forms.ProgramParametersForm.get(),
                                forms.AutoModeForm.get(),
                                forms.ProgressForm,
                                forms.PrintDialog.get(),
                                forms.WaitForThreadsDialog.get(),
                                forms.SecondInvocationForm.get()};
    const char* classes[] = {"TKVMainForm",
                             "Tabout_box",
                             "TContainerForm",
                             "Toptions_form",
                             "TProgramParametersForm",
                             "TfrmKV6AutoMode",
                             "kvw::TfrmNonModalProgress",
                             "TKV6PrintToPrinterOrPDFFileDialog",
                             "TWaitForThreadCompleteDialog",
                             "TSecondInvocationDummyForm"};
    for (std::size_t i = 0; i < std::size(created); ++i) {
        ASSERT_NE(created[i], nullptr) << classes[i];
        EXPECT_TRUE(QString::fromLatin1(created[i]->metaObject()->className())
                        .endsWith(QString::fromLatin1(classes[i])))
            << classes[i];
        EXPECT_FALSE(created[i]->isVisible()) << classes[i];
    }
    EXPECT_EQ(forms.SecondInvocationForm->windowTitle(), QStringLiteral("Opening files for Kelvanorix..."));
}

// The options pages cost most of the start: they are built when the dialog first needs them.
TEST(ApplicationForms, OptionsPagesAreBuiltWhenFirstReached)
{
    Toptions_form options;
    EXPECT_TRUE(options.findChildren<TOptionsPage*>().isEmpty());
    ASSERT_NE(options.Page(QStringLiteral("taEmailSMTP")), nullptr);
    const qsizetype pages = options.findChildren<TOptionsPage*>().size();
    EXPECT_EQ(pages, static_cast<qsizetype>(options.Pages().size()));
    EXPECT_GT(pages, 10);
    options.FormShow();  // an opening fills the pages it finds, built once
    EXPECT_EQ(options.findChildren<TOptionsPage*>().size(), pages);
}

TEST(ApplicationForms, MainWindowShowsItsDataWindowAreaOffscreen)
{
    TKVMainForm mainForm;
    mainForm.show();
    QApplication::processEvents();
    EXPECT_TRUE(mainForm.centralWidget()->isAncestorOf(mainForm.MDIArea()));
    const QImage shot = mainForm.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), mainForm.size());
    EXPECT_EQ(mainForm.windowTitle(), QStringLiteral("Kelvanorix"));
    // More than a blank surface: the data-window area and the log page are drawn.
    const QImage rgb = shot.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < rgb.height(); y += 4) {
        for (int x = 0; x < rgb.width(); x += 4)
            colours.insert(rgb.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 2);
}

TEST(ApplicationForms, ClosingTheMainWindowRunsTheCloseHandlerOnceAndEndsTheLoop)
{
    TKVMainForm mainForm;
    int closes = 0;
    mainForm.SetCloseHandler([&closes] { ++closes; });
    mainForm.show();
    QTimer::singleShot(0, &mainForm, &QWidget::close);
    QTimer::singleShot(5000, &mainForm, [] { QApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
    mainForm.close();
    EXPECT_EQ(closes, 1);
    // Closing the last window leaves a quit queued: handled outside the application's loop, it would
    // end every event loop a later test runs (a dialog's, a wait's).
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
}

TEST(ApplicationForms, HandedOverNamesWithoutExtensionGetTheLegacyOne)
{
    TKVMainForm mainForm;
    mainForm.ReceiveFileNames({QStringLiteral("/d/a.kvx"), QStringLiteral("/d/b"), QStringLiteral("/d.x/c")});
    EXPECT_EQ(mainForm.ReceivedFileNames(), (QStringList{"/d/a.kvx", "/d/b.kv", "/d.x/c.kv"}));
}

TEST(MainFormPlacement, StoredPlaceIsUsedAndTakenBack)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case
    {
        const char* name;
        int left, top, formState;
        QPoint expected; // null: centred on the screen
        bool maximised;
    };
    const Case cases[] = {
        {"on the screen", 40, 30, 0, QPoint(40, 30), false},
        {"near the right edge: pulled in", screen.right() - 50, 30, 0, QPoint(screen.right() + 1 - 200, 30),
         false},
        {"off every screen: centred", screen.right() + 1000, 30, 0, QPoint(), false},
        {"maximised", 40, 30, 2, QPoint(40, 30), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreferencesSettings preferences;
        preferences.Left = c.left;
        preferences.Top = c.top;
        preferences.Width = 400;
        preferences.Height = 300;
        preferences.FormState = c.formState;
        QMainWindow window;
        ApplyMainFormPlacement(window, preferences);
        EXPECT_EQ(window.isMaximized(), c.maximised);
        if (!c.maximised) {
            const QPoint expected =
                c.expected.isNull() ? screen.center() - QRect(0, 0, 400, 300).center() : c.expected;
            EXPECT_LE((window.pos() - expected).manhattanLength(), 1);
            EXPECT_EQ(window.size(), QSize(400, 300));
        }
        PreferencesSettings stored;
        StoreMainFormPlacement(window, stored);
        EXPECT_EQ(stored.FormState, c.formState);
        if (!c.maximised) {
            EXPECT_EQ(QPoint(stored.Left, stored.Top), window.pos());
            EXPECT_EQ(QSize(stored.Width, stored.Height), QSize(400, 300));
        }
    }
}

// A first start stores a small window off the screen; the window's least size is larger, and the
// window must still be centred at the size it gets, not pushed past the screen's edge.
TEST(MainFormPlacement, AWindowLargerThanItsStoredSizeIsCentredAtItsOwnSize)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    PreferencesSettings preferences; // Left and Top -4: centred
    QMainWindow window;
    const QSize least(preferences.Width + 100, preferences.Height + 60);
    window.setMinimumSize(least);
    ApplyMainFormPlacement(window, preferences);
    EXPECT_EQ(window.size(), least);
    EXPECT_LE((window.pos() - (screen.center() - QRect(QPoint(), least).center())).manhattanLength(), 1);
}

// A window stored larger than the screen, or placed to fill it, shows whole with its frame once
// shown; a maximised one stays maximised.
TEST(MainFormPlacement, TheShownWindowFitsTheScreenWithItsFrame)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    struct Case
    {
        const char* name;
        int left, top, formState;
        QSize least;
    };
    const Case cases[] = {
        {"first start, least size the whole free area", -4, -4, 0, available.size()},
        {"stored larger than the screen", 40, 30, 0, {0, 0}},
        {"maximised", 40, 30, 2, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreferencesSettings preferences;
        preferences.Left = c.left;
        preferences.Top = c.top;
        preferences.Width = available.width() + 300;
        preferences.Height = available.height() + 200;
        preferences.FormState = c.formState;
        QMainWindow window;
        window.setMinimumSize(c.least);
        ApplyMainFormPlacement(window, preferences);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_FALSE(window.windowHandle()->frameMargins().isNull());
        EXPECT_EQ(window.isMaximized(), c.formState == 2);
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(c.formState == 2 || available.contains(frame))
            << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x' << frame.height();
    }
}

} // namespace
} // namespace kvw
