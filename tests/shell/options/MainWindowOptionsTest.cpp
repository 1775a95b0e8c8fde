// The options dialog and the about box as the running program reaches them: from the main window's
// Options and Help menus and from a data window's view options.

#include "OptionsTestScope.h"
#include "foundation/ui/KV6ProgressForm.h"
#include "settings/ProgramState.h"
#include "shell/ApplicationForms.h"
#include "shell/KVWMainActions.h"
#include "shell/KVWMainStatusBar.h"
#include "shell/commands/CommandBinders.h"
#include "support/QStringPrinter.h"
#include "support/TestPaths.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace kvw {
namespace {

class MainWindowOptions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateApplicationForms(Forms, &Progress);
        BindAllCommands({Forms.MainForm->Actions(), *Forms.MainForm, Forms});
    }
    void TearDown() override { DataWindowHost().ShowViewOptions = {}; }

    Toptions_form& Options() { return *Forms.OptionsForm; }
    // Triggers a command and runs `steps` on the modal dialog it opens.
    void TriggerWithDialog(const char* command, const std::function<void(QWidget&)>& steps)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            shown = true;
            steps(*dialog);
            if (dialog->isVisible())
                static_cast<QDialog*>(dialog)->reject();
        });
        ASSERT_TRUE(Forms.MainForm->Actions().Trigger(QString::fromLatin1(command))) << command;
        EXPECT_TRUE(shown) << command;
    }

    test::OptionsTestScope Scope;
    TfrmNonModalProgress Progress;
    TApplicationForms Forms;
};

TEST_F(MainWindowOptions, EveryOptionsMenuItemOpensItsPage)
{
    const std::pair<const char*, const char*> items[] = {
        {"OptionsGeneral", "taGeneral"},       {"OptionsCOMPort", "taCOMPort"},
        {"OptionsFileSaving", "taFileSaving"}, {"OptionsDateFormatting", "taDateFormatting"},
        {"OptionsExport", "taExport"},         {"OptionsSummary", "taSummary"},
        {"OptionsStatistics", "taStatistics"}, {"OptionsGraph", "taGraph"},
        {"OptionsValues", "taValues"},         {"OptionsView", "taView"},
        {"OptionsDefaults", "taDefaultsLogging"}, {"OptionsCommentLabels", "taCommentLabels"},
        {"OptionsPrinting", "taPrintPDF"},     {"OptionsAutoMode", "taAutoMode"},
        {"OptionsEmail", "taEmail"},           {"OptionsWeb", "taWeb"},
        {"OptionsLanguage", "taLanguage"},     {"OptionsSystem", "taSystem"},
    };
    for (const auto& [command, page] : items) {
        EXPECT_TRUE(Forms.MainForm->Actions().Action(QString::fromLatin1(command))->isVisible()) << command;
        QString shown;
        TriggerWithDialog(command, [&](QWidget&) { shown = Options().ActivePage()->objectName(); });
        EXPECT_EQ(shown, QString::fromLatin1(page)) << command;
    }
    for (const auto& [tab, page] : {std::pair{1, "taGraph"}, {-1, "taPresets"}}) {
        QString shown;
        QTimer::singleShot(0, [&] {
            shown = Options().ActivePage()->objectName();
            Options().reject();
        });
        DataWindowHost().ShowViewOptions(tab);
        EXPECT_EQ(shown, QString::fromLatin1(page));
    }
}

// OK chooses the COM port again and the main window's status bar shows it with its device, which
// may be one not plugged in yet.
TEST_F(MainWindowOptions, TheCOMPortChosenOnThePageReachesTheStatusBar)
{
    GlobalSettings().GeneralOptions.LookForUSBReader = false;
    GlobalSettings().SerialPorts.Devices.clear();
    TriggerWithDialog("OptionsCOMPort", [&](QWidget& dialog) {
        TOptionsPage* page = Options().Page(QStringLiteral("taCOMPort"));
        page->Get<QComboBox>("COMPortCombo")->setCurrentIndex(11);
        page->Get<QComboBox>("COMPortDeviceCombo")->setEditText(QStringLiteral("/dev/ttyUSB3"));
        dialog.grab().save(QStringLiteral(KVW_BINARY_DIR "/options-com-port.png"));
        Options().OKBtn()->click();
    });
    EXPECT_EQ(GlobalSettings().SerialPorts.Devices.value(12), QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(GlobalProgramState().WorkingCOMPort, 12);
    EXPECT_EQ(Forms.MainForm->StatusPanels().PanelText(5), QStringLiteral("COM12 (ttyUSB3)"));
}

TEST_F(MainWindowOptions, AboutBoxShowsTheProgramFactsAndItsHiddenKeys)
{
    GlobalSettings().Distributor.Lines = {QStringLiteral("Cold Co."), QStringLiteral("1 Street"), QString(),
                                          QString(), QString(), QStringLiteral("Town")};
    StartupFlags& flags = GlobalProgramState().Startup;
    flags.Diagnostics = false;
    QString version;
    QString settings;
    QString distributor;
    QString caption;
    TriggerWithDialog("About", [&](QWidget& dialog) {
        auto& about = static_cast<Tabout_box&>(dialog);
        caption = about.windowTitle();
        version = about.VersionLabel()->text();
        settings = about.SettingsLabel()->text();
        distributor = about.DistributorLabel()->text();
        about.grab().save(QStringLiteral(KVW_BINARY_DIR "/about-box.png"));
        QTest::keyClicks(about.OKButton(), QStringLiteral("dix")); // a key outside the five spoils it
        QTest::keyClicks(about.OKButton(), QStringLiteral("ags"));
        EXPECT_FALSE(flags.Diagnostics);
        QTest::keyClick(about.OKButton(), Qt::Key_Escape);
        EXPECT_FALSE(about.isVisible());
    });
    EXPECT_EQ(caption, QStringLiteral("About Kelvanorix"));
    EXPECT_TRUE(version.startsWith(QStringLiteral("Version 6.1\nKelvanorix Retail Release Build with LCD Logger support\n")));
    EXPECT_EQ(settings, QStringLiteral("Using settings in ") + GetINIFileName());
    EXPECT_EQ(distributor, QStringLiteral("Cold Co.\n1 Street\n\n\n\nTown"));

    // Shown again, the five letters in any order switch diagnostics on.
    TriggerWithDialog("About", [&](QWidget& dialog) {
        auto& about = static_cast<Tabout_box&>(dialog);
        QTest::keyClicks(about.OKButton(), QStringLiteral("sgaidd"));
    });
    EXPECT_TRUE(flags.Diagnostics);
    EXPECT_TRUE(flags.ShowDebug);
    EXPECT_EQ(Scope.Windows.Presenter.Beeps, 1);
    flags = {};
}

TEST(AboutBox, ContactLabelsOpenMailAndTheWeb)
{
    Tabout_box about;
    about.FormShow();
    EXPECT_EQ(Tabout_box::ContactTarget(*about.EmailLabel(), true),
              QStringLiteral("mailto:support@kelvanorix.com?subject=Email enquiry from KVW&body="));
    EXPECT_EQ(Tabout_box::ContactTarget(*about.WebHelpLabel(), false), kContactWebHelp);
    EXPECT_EQ(about.OKButton()->text(), QStringLiteral("&OK"));
}

} // namespace
} // namespace kvw
