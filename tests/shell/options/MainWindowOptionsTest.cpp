// The options dialog and the about box as the running program reaches them: from the main window's
// Options and Help menus and from a data window's view options.

#include "OptionsTestScope.h"
#include "support/TestSupport.h"
#include "shell/ForeignPlatformWords.h"
#include "settings/SettingsFileChoice.h"
#include "shell/AboutBox.h"
#include "shell/SplashScreen.h"
#include "foundation/ui/KV6ProgressForm.h"
#include "settings/ProgramState.h"
#include "shell/ApplicationForms.h"
#include "shell/KVWMainActions.h"
#include "shell/KVWMainStatusBar.h"
#include "shell/kwinit.h"
#include "foundation/KVWTranslationRoutines.h"
#include "shell/commands/CommandBinders.h"
#include "support/QStringPrinter.h"
#include "support/TestPaths.h"
#include "controls/ColourSelectorFrame.h"
#include "controls/HistoryComboFrame.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QTableWidget>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>


namespace kvw {
namespace {

// Fixture that gives each test its own complete set of application forms with the commands bound,
// so dialogs open through the main window's actions and not by direct construction. Tests pass
// their checks to TriggerWithDialog as a callback, because the call that opens a modal dialog does
// not return until the dialog closes.
class MainWindowOptions : public ::testing::Test
{
protected:
    // The forms come first: binding dereferences Forms.MainForm, which is null until the forms
    // have been created.
    void SetUp() override
    {
        CreateApplicationForms(Forms, &Progress);
        BindAllCommands({Forms.MainForm->Actions(), *Forms.MainForm, Forms});
    }
    // The data window host is not a member of the fixture, so a callback left in it would outlast
    // the forms. TearDown runs before the members are destroyed, which makes this the last point
    // where both still exist.
    void TearDown() override { DataWindowHost().ShowViewOptions = {}; }

    // Valid only after SetUp has filled Forms.
    Toptions_form& Options() { return *Forms.OptionsForm; }
    // Triggers a command and runs `steps` on the modal dialog it opens.
    void TriggerWithDialog(const char* command, const std::function<void(QWidget&)>& steps)
    {
        bool shown = false;
        // Queued before the command is triggered, because Trigger blocks in the dialog's own event
        // loop. The zero timer fires inside that loop, when the dialog is already the active modal
        // widget. The captures by reference hold because this function is still waiting in Trigger
        // at that moment.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            // Set before the steps run, so it records only that a dialog came up. An ASSERT that
            // fails here or in the steps leaves just that lambda; after a failure in the steps the
            // dialog is still closed below.
            shown = true;
            steps(*dialog);
            // Closing the dialog is what lets Trigger return. Steps that close it themselves, by
            // OK or Escape, skip this, so their result is not followed by a reject. The cast
            // requires each dialog opened this way to be a QDialog.
            if (dialog->isVisible())
                static_cast<QDialog*>(dialog)->reject();
        });
        // Returns once the dialog has closed, so callers can check lasting effects right after
        // TriggerWithDialog.
        ASSERT_TRUE(Forms.MainForm->Actions().Trigger(QString::fromLatin1(command))) << command;
        EXPECT_TRUE(shown) << command;
    }

    // Members are destroyed in reverse order: Forms goes first, while the options scope and the
    // progress window it was given by address still exist.
    test::OptionsTestScope Scope;
    TfrmNonModalProgress Progress;
    TApplicationForms Forms;
};

// Every text a person reads in the widget and its children.
QStringList ReadableTexts(const QWidget& widget)
{
    QStringList texts{widget.windowTitle(), widget.toolTip()};
    // The search is recursive and ignores visibility, so pages that are not showing are read too.
    for (const QWidget* child : widget.findChildren<QWidget*>()) {
        texts << child->toolTip();
        // The kinds are tried in turn and a child adds the text of the first that fits. Other
        // widgets, such as edits and combo boxes, add their tool tip only.
        if (const auto* label = qobject_cast<const QLabel*>(child))
            texts << label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(child))
            texts << button->text();
        else if (const auto* group = qobject_cast<const QGroupBox*>(child))
            texts << group->title();
        else if (const auto* table = qobject_cast<const QTableWidget*>(child))
            for (int row = 0; row < table->rowCount(); ++row)
                for (int column = 0; column < table->columnCount(); ++column)
                    texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    }
    // A null QString equals an empty one, so this drops both kinds, including the entries made for
    // table cells without an item.
    texts.removeAll(QString());
    return texts;
}

// The value of the version grid's row whose label is `label`.
QString VersionRow(const QTableWidget& grid, const QString& label)
{
    // Labels in the grid are indented by two spaces, so "Qt" matches the cell "  Qt" exactly and
    // not a longer label that contains it. The first match wins.
    for (int row = 0; row < grid.rowCount(); ++row)
        if (grid.item(row, 0)->text() == QStringLiteral("  ") + label)
            return grid.item(row, 1)->text();
    // A marker instead of an empty string, so a failed comparison prints which row was absent.
    return QStringLiteral("(no row %1)").arg(label);
}

// Texts are gathered from the splash screen, the about box, four option pages and two start-up
// notices, and checked together at the end for words of other platforms. The titles and version
// rows are checked on the way.
TEST_F(MainWindowOptions, TextsNameThisPlatformAndTheVersionsOfTheRunningBuild)
{
    QStringList texts;
    Tsplash_screen splash;
    splash.ShowSplash();
    EXPECT_EQ(splash.TitleLabel()->text(), QStringLiteral("Kelvanorix for Linux"));
    texts << ReadableTexts(splash);
    splash.hide();

    // The about box is the main window's child, so it opens centred on it rather than on the screen.
    Forms.MainForm->setGeometry(0, 200, 800, 400); // its centre lies 100 pixels below the screen's
    Forms.MainForm->show();
    TriggerWithDialog("About", [&](QWidget& about) {
        EXPECT_EQ(about.parentWidget(), Forms.MainForm.get());
        const QPoint offset = about.frameGeometry().center() - Forms.MainForm->frameGeometry().center();
        // The main window's centre is at y = 200 + 400 / 2 = 400, and the screen's is 100 higher.
        // A box centred on the screen would therefore be about 100 off, well beyond the 40 allowed
        // for frame and rounding differences.
        EXPECT_LE(offset.manhattanLength(), 40) << offset.x() << "," << offset.y();
        EXPECT_EQ(static_cast<Tabout_box&>(about).TitleLabel()->text(), QStringLiteral("Kelvanorix for Linux"));
        texts << ReadableTexts(about);
    });
    Forms.MainForm->hide();

    const QTableWidget* grid = nullptr;
    TriggerWithDialog("OptionsSystem", [&](QWidget&) {
        // The dialog opens on one page, but the others can be read without being shown.
        for (const char* page : {"taSystem", "taDiagnostics", "taEmail", "taEmailSMTP"})
            texts << ReadableTexts(*Options().Page(QString::fromLatin1(page)));
        grid = Options().Page(QStringLiteral("taDiagnostics"))->Get<QTableWidget>("VersionInfoGrid");
        // The versions of what this very process runs on, set against what the build compiled with.
        EXPECT_EQ(VersionRow(*grid, QStringLiteral("Qt")), QString::fromLatin1(qVersion()));
        // The C library as the system's own tool reports it ("glibc 2.36").
        QProcess getconf;
        getconf.start(QStringLiteral("getconf"), {QStringLiteral("GNU_LIBC_VERSION")});
        ASSERT_TRUE(getconf.waitForFinished(10000));
        // The tool ends its output with a newline, which trimmed() removes.
        EXPECT_EQ(VersionRow(*grid, QStringLiteral("C library")), QString::fromLatin1(getconf.readAllStandardOutput()).trimmed());
        // The build names the compiler family "GNU" where the grid says "GCC": a built value of
        // "GNU 12.2" is expected as "GCC 12.2".
        EXPECT_EQ(VersionRow(*grid, QStringLiteral("Compiler")),
                  QStringLiteral(KVW_BUILT_COMPILER).replace(QStringLiteral("GNU "), QStringLiteral("GCC ")));
        EXPECT_EQ(VersionRow(*grid, QStringLiteral("libcurl")), QStringLiteral(KVW_BUILT_CURL));
        // Only the beginning is compared, so the row may carry more after the version number.
        EXPECT_TRUE(VersionRow(*grid, QStringLiteral("OpenSSL (libcrypto, libssl)"))
                        .startsWith(QStringLiteral("OpenSSL " KVW_BUILT_OPENSSL)));
        EXPECT_EQ(VersionRow(*grid, QStringLiteral("libgsf")), QStringLiteral(KVW_BUILT_GSF));
        EXPECT_EQ(VersionRow(*grid, QStringLiteral("libzip")), QStringLiteral(KVW_BUILT_ZIP));
        Options().Page(QStringLiteral("taDiagnostics"))
            ->grab()
            .save(kvw::test::ArtefactPath(QStringLiteral("options-diagnostics-versions.png")));
    });

    // Both kinds must lead to the warning notice, whose text then joins the platform check. The
    // FileExists stub answers no for every path, so the outcome does not depend on the files of
    // the machine running the test.
    for (const InstallationKind kind : {InstallationKind::NotInstalled, InstallationKind::Unrecognised}) {
        SettingsFileSituation situation;
        situation.Type = kind;
        situation.FileExists = [](const QString&) { return false; };
        const SettingsFileChoice choice = ChooseSettingsFile(situation);
        ASSERT_EQ(choice.Notice, SettingsFileNotice::InstallationWarning);
        texts << choice.NoticeText;
    }
    // Compared with an empty list and not just tested for emptiness, so a failure prints the
    // offending texts.
    EXPECT_EQ(test::TextsWithForeignPlatformWords(texts), QStringList());
}

// Paths are shown whole where the page has room, and shortened in the middle only where it has not.
TEST_F(MainWindowOptions, SystemPagePathsUseTheRoomThereIs)
{
    const QString executable = QCoreApplication::applicationFilePath();
    TriggerWithDialog("OptionsSystem", [&](QWidget& dialog) {
        auto* label = Options().Page(QStringLiteral("taSystem"))->Get<QLabel>("ExecutableLabel");
        // Lets the pending layout run; before it the label's width says nothing about the room in
        // the row.
        QApplication::processEvents();
        EXPECT_GT(label->width(), dialog.width() / 3) << "the path takes the row's room";
        const int whole = label->fontMetrics().horizontalAdvance(executable);
        // Checks both directions at once: with a label 400 wide, a path 300 wide must appear
        // unchanged and one 500 wide must not.
        EXPECT_EQ(label->text() == executable, whole <= label->width()) << label->text().toStdString();
        dialog.grab().save(kvw::test::ArtefactPath(QStringLiteral("options-system-paths.png")));

        // A third of the needed width forces shortening whatever the length of the path on this
        // machine. The label is resized directly, so it has to react to its own resize and not to
        // a new layout of the page.
        label->resize(whole / 3, label->height());
        // Qt shortens with the single ellipsis character where the font has it and with three dots
        // otherwise.
        EXPECT_TRUE(label->text().contains(QChar(0x2026)) || label->text().contains(QStringLiteral("...")))
            << label->text().toStdString();
        EXPECT_EQ(label->toolTip(), executable);
        // Ten pixels more than needed, so rounding cannot decide the result. With the whole path
        // visible again the hint must go as well.
        label->resize(whole + 10, label->height());
        EXPECT_EQ(label->text(), executable);
        EXPECT_EQ(label->toolTip(), QString());
    });
}

// The previews under the file-name and folder templates are shortened only where the row has no
// room: the page fills them before it is laid out.
TEST_F(MainWindowOptions, FileSavingPreviewsUseTheRoomThereIs)
{
    // Opened on another page first: the previews are filled while their page is hidden, one of them
    // with a folder far wider than a label before its first layout.
    const QString folder = QStringLiteral("/srv/shared/cold-chain/quality-records/2026/kelvanorix-trips/");
    // Starts on the General page so that the edit below changes the preview while File Saving is
    // still hidden.
    TriggerWithDialog("OptionsGeneral", [&](QWidget& dialog) {
        QApplication::processEvents();
        Options().Page(QStringLiteral("taFileSaving"))
            ->Get<THistoryComboFrame>("DefaultKVXFolderCombo")
            ->Combo()
            ->setEditText(u'"' + folder + u'"'); // quoted: taken as written, not as date tokens
        // Pages are jumped to by their caption but looked up by object name.
        Options().JumpToPage(QStringLiteral("File Saving"));
        QApplication::processEvents();
        auto* page = Options().Page(QStringLiteral("taFileSaving"));
        ASSERT_EQ(Options().ActivePage(), page);
        for (const char* name : {"DefaultKVXFilenameComboSample", "DefaultKVXFolderComboSample",
                                 "DefaultPDFFilenameComboSample", "DefaultPDFFolderComboSample"}) {
            auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr) << name;
            EXPECT_GT(label->width(), dialog.width() / 3) << name << ": the preview takes the row's room";
            // A shortened preview keeps the whole text as its hint.
            const QString whole = label->toolTip().isEmpty() ? label->text() : label->toolTip();
            // An empty preview would pass the comparison below without proving anything, since an
            // empty text fits in any width.
            ASSERT_FALSE(whole.isEmpty()) << name;
            const bool fits = label->fontMetrics().horizontalAdvance(whole) <= label->width();
            EXPECT_EQ(label->text() == whole, fits) << name << ": " << label->text().toStdString();
        }
        const auto* typed = page->findChild<QLabel*>(QStringLiteral("DefaultKVXFolderComboSample"));
        // The preview shows the folder without the quotes typed around it, and its trailing slash
        // stays.
        EXPECT_EQ(typed->toolTip().isEmpty() ? typed->text() : typed->toolTip(), folder);
        dialog.grab().save(kvw::test::ArtefactPath(QStringLiteral("options-file-saving-previews.png")));
    });
}

// The colour swatches of a page stand in one column, whatever their captions' widths.
TEST_F(MainWindowOptions, ColourSwatchesOfAPageLineUp)
{
    TriggerWithDialog("OptionsGeneral", [&](QWidget& dialog) {
        // The first pair is spelled out so that the list's element type can be deduced; the plain
        // braces after it convert to that type.
        for (const auto& [caption, name] : {std::pair{"Print Colours", "taPrintColours"}, {"Summary", "taSummary"},
                                            {"Statistics", "taStatistics"}}) {
            Options().JumpToPage(QString::fromLatin1(caption));
            QApplication::processEvents();
            auto* page = Options().Page(QString::fromLatin1(name));
            ASSERT_EQ(Options().ActivePage(), page) << name;
            QList<int> lefts;
            // Each position is mapped to the page, because a panel's own x is relative to its
            // parent and would not compare between frames in different groups.
            for (const TColourSelectorFrame* frame : page->findChildren<TColourSelectorFrame*>())
                lefts << frame->ColourPanel()->mapTo(page, QPoint(0, 0)).x();
            // With fewer than two swatches the alignment check would pass trivially.
            ASSERT_GE(lefts.size(), 2) << name;
            for (const int left : lefts)
                EXPECT_EQ(left, lefts.front()) << name;
            dialog.grab().save(kvw::test::ArtefactPath(QStringLiteral("options-colours-%1.png").arg(QString::fromLatin1(name))));
        }
    });
}

TEST_F(MainWindowOptions, EveryOptionsMenuItemOpensItsPage)
{
    // Command and page names mostly match, but not throughout: OptionsDefaults opens
    // taDefaultsLogging and OptionsPrinting opens taPrintPDF, so neither can be derived from the
    // other.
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
        // The active page is read while the dialog is open and compared after it has closed.
        TriggerWithDialog(command, [&](QWidget&) { shown = Options().ActivePage()->objectName(); });
        EXPECT_EQ(shown, QString::fromLatin1(page)) << command;
    }
    // The route from a data window: tab 1 leads to the graph page and -1 to the presets. It is a
    // host callback and not a command, so TriggerWithDialog cannot be used and its queue-then-open
    // pattern is repeated by hand.
    for (const auto& [tab, page] : {std::pair{1, "taGraph"}, {-1, "taPresets"}}) {
        QString shown;
        QTimer::singleShot(0, [&] {
            shown = Options().ActivePage()->objectName();
            // Without this the modal call below would not return.
            Options().reject();
        });
        DataWindowHost().ShowViewOptions(tab);
        EXPECT_EQ(shown, QString::fromLatin1(page));
    }
}

// German chosen on the Language page brings the German table's texts where their ids name them:
// the main window's menus and the page's own group, where the two languages the German table
// leaves empty keep their English names rather than show bare buttons; English brings the English
// texts back.
TEST_F(MainWindowOptions, GermanReachesTheMenusAndTheLanguagePage)
{
    // Kept to be put back at the end, since clicking a language changes the program's global
    // setting.
    const int language = LanguageOptions().Language;
    // Reads the titles afresh at each call, so the same lambda serves before and after a language
    // change.
    const auto menuTitles = [&] {
        QStringList titles;
        for (const QAction* action : Forms.MainForm->findChild<QMenuBar*>()->actions())
            titles << action->text();
        return titles;
    };
    ASSERT_EQ(menuTitles(), (QStringList{"&File", "&Program", "&View", "&Options", "&Help"}));
    TriggerWithDialog("OptionsLanguage", [&](QWidget& dialog) {
        TOptionsPage* page = Options().Page(QStringLiteral("taLanguage"));
        const auto items = [&] {
            QStringList texts{page->Get<QGroupBox>("language_group")->title()};
            // Button 0 is the regional setting and 1 to 8 are the languages, so with the group's
            // title in front ten texts result. Button 5 is German and button 1 English, the two
            // clicked below.
            for (int i = 0; i < 9; ++i)
                texts << page->Get<QRadioButton>(QByteArray("language_group_" + QByteArray::number(i)).constData())->text();
            return texts;
        };
        // The click alone translates the menus; OK is not needed.
        page->Get<QRadioButton>("language_group_5")->click();
        EXPECT_EQ(menuTitles(), (QStringList{"&Datei", "&Programmieren", "&Ansicht", "&Optionen", "&Hilfe"}));
        EXPECT_EQ(items(), (QStringList{"Sprache", "Regionale Einstellungen verwenden", "Englisch", "Spanisch",
                                        "Französisch", "Niederländisch", "Deutsch", "Portuguese", "Italian",
                                        "Schwedisch"}));
        dialog.grab().save(kvw::test::ArtefactPath(QStringLiteral("options-language-german.png")));
        page->Get<QRadioButton>("language_group_1")->click();
        EXPECT_EQ(menuTitles(), (QStringList{"&File", "&Program", "&View", "&Options", "&Help"}));
        EXPECT_EQ(items(), (QStringList{"Language", "Use Regional Settings", "English", "Spanish", "French", "Dutch",
                                        "German", "Portuguese", "Italian", "Swedish"}));
    });
    // The setting is put back first and the language initialised after it, so tests that follow in
    // the same process do not inherit the choice made here.
    LanguageOptions().Language = language;
    InitialiseLanguage(ProgramLanguageHooks({}));
}

// OK chooses the COM port again and the main window's status bar shows it with its device, which
// may be one not plugged in yet.
TEST_F(MainWindowOptions, TheCOMPortChosenOnThePageReachesTheStatusBar)
{
    GlobalSettings().GeneralOptions.LookForUSBReader = false;
    // Emptied so that the device found under port 12 afterwards can only have come from this
    // dialog.
    GlobalSettings().SerialPorts.Devices.clear();
    TriggerWithDialog("OptionsCOMPort", [&](QWidget& dialog) {
        TOptionsPage* page = Options().Page(QStringLiteral("taCOMPort"));
        // The list counts from 0 and the ports from 1, so index 11 is COM12, which is also the key
        // 12 checked below.
        page->Get<QComboBox>("COMPortCombo")->setCurrentIndex(11);
        page->Get<QComboBox>("COMPortDeviceCombo")->setEditText(QStringLiteral("/dev/ttyUSB3"));
        dialog.grab().save(kvw::test::ArtefactPath(QStringLiteral("options-com-port.png")));
        // OK closes the dialog itself, so TriggerWithDialog finds it hidden and does not reject
        // the choice.
        Options().OKBtn()->click();
    });
    EXPECT_EQ(GlobalSettings().SerialPorts.Devices.value(12), QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(GlobalProgramState().WorkingCOMPort, 12);
    // The panel shows the device without its "/dev/" directory.
    EXPECT_EQ(Forms.MainForm->StatusPanels().PanelText(5), QStringLiteral("COM12 (ttyUSB3)"));
}

TEST_F(MainWindowOptions, AboutBoxShowsTheProgramFactsAndItsHiddenKeys)
{
    // The empty lines in the middle are deliberate: the label must keep them, so four line breaks
    // stand between "1 Street" and "Town".
    GlobalSettings().Distributor.Lines = {QStringLiteral("Cold Co."), QStringLiteral("1 Street"), QString(),
                                          QString(), QString(), QStringLiteral("Town")};
    // A reference to the program's global flags, so the about box's changes show here directly.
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
        about.grab().save(kvw::test::ArtefactPath(QStringLiteral("about-box.png")));
        // All of d, i, a, g and s get typed, but the x between them discards d and i. Only a, g
        // and s count after it, and diagnostics stay off.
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
        // The first five keys already complete the set. The extra d must neither switch
        // diagnostics off again nor cause a second beep.
        QTest::keyClicks(about.OKButton(), QStringLiteral("sgaidd"));
    });
    EXPECT_TRUE(flags.Diagnostics);
    EXPECT_TRUE(flags.ShowDebug);
    // Counts over both openings: one beep for the completed set and none for the spoiled attempt.
    EXPECT_EQ(Scope.Windows.Presenter.Beeps, 1);
    // Resets the global flags to their defaults so that diagnostics do not stay on for later
    // tests.
    flags = {};
}

// Needs no main window: the box is built without a parent, and FormShow is called directly to
// prepare it without displaying it.
TEST(AboutBox, ContactLabelsOpenMailAndTheWeb)
{
    Tabout_box about;
    about.FormShow();
    // The second argument picks the kind of target: true builds a mail address with subject and
    // body fields, false gives the web address.
    EXPECT_EQ(Tabout_box::ContactTarget(*about.EmailLabel(), true),
              QStringLiteral("mailto:support@kelvanorix.com?subject=Email enquiry from KVW&body="));
    EXPECT_EQ(Tabout_box::ContactTarget(*about.WebHelpLabel(), false), kContactWebHelp);
    EXPECT_EQ(about.OKButton()->text(), QStringLiteral("&OK"));
}

} // namespace
} // namespace kvw
