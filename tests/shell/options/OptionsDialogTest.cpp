/*
 * Drives the options dialog as a user would and checks what reaches the settings, the files and
 * the rest of the program. A test usually prepares GlobalSettings, calls FormShow to load the
 * controls, clicks or types through the fixture's helpers, and then applies, accepts or cancels.
 * Results are read from the settings, from counters in the test scope, or from the messages
 * collected by its scripted presenter. Settings prepared after FormShow would not be in the
 * controls, so that order matters. Tests that change program-wide state such as language, kiosk
 * mode or log sinks put it back before they end.
 */
#include "OptionsTestScope.h"
#include "distribution/SMTPEmailQueue.h"
#include "distribution/WebQueues.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/KV6VersionReporting.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ODShell.h"
#include "controls/ControlHelpers.h"
#include "controls/HistoryComboFrame.h"
#include "controls/SpinEdits.h"
#include "controls/ValueEntryFrames.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"
#include "datawindow/KV6DataWindowInfoTexts.h"
#include "datawindow/KV6OpenDataFiles.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "datawindow/KVWMainFormServices.h"
#include "support/TestPaths.h"
#include "shell/HtmlHelp.h"
#include "shell/UrlCatcher.h"
#include "shell/kwinit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

namespace kvw {
namespace {

class OptionsDialog : public ::testing::Test
{
protected:
    // Finds a control by the object name of its page and its own name. An unknown page gives null,
    // and most callers use the result at once, so the names here must follow those in the pages.
    template <typename T = QWidget>
    T* Control(const char* page, const char* name) const
    {
        TOptionsPage* p = form.Page(QString::fromLatin1(page));
        return p != nullptr ? p->Get<T>(name) : nullptr;
    }
    // click() acts like the mouse: it toggles the button, emits clicked, and does nothing on a
    // disabled button. A test must therefore first enable the control it wants to click.
    void Click(const char* page, const char* name) const { Control<QAbstractButton>(page, name)->click(); }
    // A frame counts as enabled by its combo: greying leaves frames themselves enabled.
    bool Enabled(const char* page, const char* name) const
    {
        QWidget* control = Control(page, name);
        if (auto* combo = control->findChild<THistoryCombo*>())
            return combo->isEnabled();
        return control->isEnabled();
    }
    void Grab(const char* page, const QString& file)
    {
        // Pages are looked up by object name but opened by caption, hence the detour through
        // Caption(). The picture is kept as a test artefact and compared with nothing.
        form.JumpToPage(form.Page(QString::fromLatin1(page))->Caption());
        form.show();
        form.grab().save(kvw::test::ArtefactPath(file));
    }
    // Runs `steps` on the dialog once do_options_page shows it, then closes it with `close`.
    void WhileOpen(const QString& page, std::function<void()> steps, QAbstractButton* close)
    {
        // The timer must be set before do_options_page, which does not return until the dialog
        // closes. It then fires inside the dialog's own event loop. Because the call blocks, steps
        // may capture the caller's locals by reference and the caller can read them straight
        // afterwards. If the steps have already closed the dialog, no modal window is left and the
        // close button is not clicked.
        QTimer::singleShot(0, &form, [steps, close] {
            steps();
            if (QApplication::activeModalWidget() != nullptr)
                close->click();
        });
        form.do_options_page(page);
    }

    test::OptionsTestScope scope;
    Toptions_form form;
};

TEST_F(OptionsDialog, OpensOnThePageAskedForWithItsNodeSelected)
{
    // Pairs the object name used to ask for a page with the text of its tree node, which can
    // differ from it.
    const struct
    {
        const char* page;
        const char* node;
    } cases[] = {{"taDefaultsLogging", "Defaults (logging)"}, {"taCOMPort", "COM Port"}, {"taPresets", "Zoom and Presets"}};
    for (const auto& c : cases) {
        QString active;
        QString node;
        WhileOpen(QString::fromLatin1(c.page), [&] {
            active = form.ActivePage()->objectName();
            node = form.Treeview1()->currentItem()->text(0);
        }, form.CancelBtn());
        EXPECT_EQ(active, QString::fromLatin1(c.page));
        EXPECT_EQ(node, QString::fromLatin1(c.node));
    }
    // One for each of the three openings above.
    EXPECT_EQ(scope.LoggerInterfaceCloses, 3);
    // The opposite direction: selecting a node switches the page, and the help context follows the
    // page.
    form.Treeview1()->setCurrentItem(form.Treeview1()->findItems(QStringLiteral("TTV"), Qt::MatchRecursive).first());
    EXPECT_EQ(form.ActivePage()->objectName(), QStringLiteral("taTTV"));
    EXPECT_EQ(form.property("helpContext").toInt(), 30301);
    form.Page(QStringLiteral("taDiagnostics"))->Get<QPushButton>("AdvancedButton")->click();
    EXPECT_EQ(form.ActivePage()->objectName(), QStringLiteral("taAdvanced"));
    // Each version row: two blanks and the label, then the value.
    auto* versions = Control<QTableWidget>("taDiagnostics", "VersionInfoGrid");
    EXPECT_EQ(versions->item(0, 0)->text(), QStringLiteral("  Kelvanorix"));
    EXPECT_EQ(versions->item(0, 1)->text(), ProgramFullVersionText());
    EXPECT_EQ(versions->item(2, 1)->text(), QStringLiteral("Not available"));
    EXPECT_TRUE(Control<QLabel>("taSystem", "CommandLineLabel")->text().startsWith(u'\''));
}

// Each enable rule: what is clicked or set, the control it governs and whether that is enabled.
// Texts that send the user to the options name pages that exist; the reports folder shows as a
// Linux user writes a folder.
TEST_F(OptionsDialog, PagesNamedByOtherTextsExistAndFoldersShowWithSlashes)
{
    // "Options/" and page captions: capitalised words, a "/" between a page and the one under it.
    const QRegularExpression pagePath(
        QStringLiteral("Options/([A-Z][\\w]*(?: [A-Z(][\\w)]*)*(?:/[A-Z][\\w]*(?: [A-Z][\\w]*)*)*)"));
    // Walks down the tree one caption per level, so "A/B" needs a top-level item A with a direct
    // child B. It fails at the first caption not found, and an empty path fails too because no
    // node was reached.
    const auto pageExists = [this](const QStringList& path) {
        QTreeWidgetItem* node = nullptr;
        for (const QString& caption : path) {
            QTreeWidgetItem* next = nullptr;
            const int count = node ? node->childCount() : form.Treeview1()->topLevelItemCount();
            for (int i = 0; i < count && !next; ++i) {
                QTreeWidgetItem* item = node ? node->child(i) : form.Treeview1()->topLevelItem(i);
                if (item->text(0) == caption)
                    next = item;
            }
            if (!next)
                return false;
            node = next;
        }
        return node != nullptr;
    };
    int named = 0;
    // Tries every status from 0 to 10 because the hint text depends on it, and not every hint has
    // to name a page.
    for (std::uint8_t status = 0; status <= 10; ++status) {
        TKV6LoggerDataSet d;
        d.DataSource = KV6DataSetSource::File;
        d.DigestStatus = status;
        const QString hint = DigestInfoButtonState(d, 10).Hint;
        for (const QRegularExpressionMatch& m : pagePath.globalMatch(hint)) {
            ++named;
            EXPECT_TRUE(pageExists(m.captured(1).split(u'/'))) << int(status) << ": " << m.captured(0).toStdString();
        }
    }
    // Without this the test would also pass if the pattern matched nothing, for instance after a
    // change in the wording of the hints.
    EXPECT_GE(named, 3);

    // Default file settings make the expected folder independent of anything set earlier. They
    // must be in place before FormShow reads them.
    GlobalSettings().Files = FilesSettings{};
    form.FormShow();
    const auto* pdfFolder = Control("taFileSaving", "DefaultPDFFolderCombo")->findChild<THistoryCombo*>();
    EXPECT_EQ(pdfFolder->currentText(), QStringLiteral("\"Reports/\""));
}

// Runs a table of actions on one open form. Each row starts from the state the rows before it
// left, so the order of the rows is part of the test.
TEST_F(OptionsDialog, ControlsFollowTheirEnableRules)
{
    form.FormShow();
    // The action may be on another page than the control it governs: the choice on the "taEmail"
    // page, for example, greys controls on "taEmailSMTP".
    struct Case
    {
        std::function<void()> act;
        const char* page;
        const char* control;
        bool enabled;
    };
    // Returns the action instead of doing it, so that it runs only when its row is reached. The
    // inner lambda copies the name pointers, since the parameters are gone by then. setChecked
    // emits toggled but not clicked, so the rules have to react to the state and not just to a
    // mouse click.
    const auto check = [this](const char* page, const char* name, bool on) {
        return [=, this] { Control<QAbstractButton>(page, name)->setChecked(on); };
    };
    const auto spin = [this](const char* page, const char* name, int value) {
        return [=, this] { Control<QSpinBox>(page, name)->setValue(value); };
    };
    // An empty action checks a second control against the state left by the row before it. With 2
    // zones chosen, for example, temperature 2 is enabled and the next row expects temperature 3
    // to be greyed. A row put between such a pair can change what the second one tests.
    const Case cases[] = {
        {check("taGeneral", "RememberCurrentFolderRadio_1", true), "taGeneral", "StartFolderCombo", true},
        {check("taGeneral", "RememberCurrentFolderRadio_0", true), "taGeneral", "StartFolderCombo", false},
        {check("taSummary", "ShowBatteryStatusCheckbox", false), "taSummary", "WarnWhenBatteryExhaustedCheckbox", false},
        {check("taStatistics", "ShowMKTStatisticsCheckBox", true), "taStatistics", "MKTDeltaHSpin", true},
        {check("taRateOfCooling", "show_ROC_statistics_checkbox", true), "taRateOfCooling",
         "ROC_zones_to_show_spin_edit_box", true},
        {spin("taRateOfCooling", "ROC_zones_to_show_spin_edit_box", 2), "taRateOfCooling",
         "ROC_temperature_2_spin_edit_box", true},
        {[] {}, "taRateOfCooling", "ROC_temperature_3_spin_edit_box", false},
        {check("taRateOfCooling", "show_ROC_statistics_checkbox", false), "taRateOfCooling",
         "ROC_temperature_1_spin_edit_box", false},
        {check("taValues", "auto_wrap_columns_checkbox", true), "taValues", "values_columns_spin_edit_box", false},
        {check("taPresets", "preset_zoom_X_enable_checkbox", false), "taPresets", "PresetFromTimeDateTimePicker", false},
        {check("taDateFormatting", "PreferredDisplayDateFormatRadio_2", true), "taDateFormatting",
         "PreferredDisplayDateFormatUseThisTimezoneCombo", true},
        {check("taPrintPDF", "OptionsPrintGraphFullPageLandscapeCheckbox", true), "taPrintPDF",
         "OptionsPrintedGraphHeightSpin", false},
        {check("taPrintPDF", "OptionsPrintValuesCheckbox", false), "taPrintPDF", "OptionsPrintAutoWrapCheckbox", false},
        {check("taPrintColours", "UseScreenColoursCheckbox", true), "taPrintColours", "MKTColourSelector", true},
        {check("taHeadersAndFooters", "PrintHeaderEnableCheckbox", false), "taHeadersAndFooters",
         "UseHeaderSpaceCheckbox", true},
        {check("taAutoMode", "AutoEmailKVFileCheckbox", true), "taAutoMode", "AutoReadLoggerCheckbox", false},
        {check("taAutoMode", "AutoEmailKVFileCheckbox", false), "taAutoMode", "AutoReadLoggerCheckbox", true},
        {check("taEmail", "EmailUseMAPIRadio_0", true), "taEmail", "EmailShowMessageCheckbox", true},
        {[] {}, "taEmailSMTP", "UseKVWSMTPRadio_0", false},
        {check("taEmail", "EmailUseMAPIRadio_1", true), "taEmailSMTP", "UseKVWSMTPRadio_1", true},
        {check("taEmailSMTP", "UseKVWSMTPRadio_1", true), "taEmailSMTP", "EmailPortSpin", true},
        {check("taEmailSMTP", "EmailAuthenticationCheckbox", false), "taEmailSMTP", "EmailPasswordEdit", false},
        {check("taWeb", "EnableKelvanorixWebCheckbox", false), "taTracking", "SiteIdentifierEdit", false},
        {check("taProxy", "ProxySelectRadio_2", true), "taProxy", "HTTPProxyPortSpin", true},
        {check("taAdvanced", "LocalFilesSaveAsPlainTextCheckbox", true), "taAdvanced", "LocalFilesEncryptCheckbox",
         false},
        {[] {}, "taAdvanced", "LocalFilesKVXEncodingRadio_0", false},
        {check("taDigests", "LocalFilesUseProvidedKeyCheckbox", false), "taDigests", "LocalFilesDigestKeyConfirm",
         false},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(Enabled(c.page, c.control), c.enabled) << c.page << " " << c.control;
    }
    // Unchecking every read-dependent action leaves "Read logger" checked but free again.
    EXPECT_TRUE(Control<QAbstractButton>("taAutoMode", "AutoReadLoggerCheckbox")->isChecked());
    // The time-zone list keeps its selection while greyed.
    auto* zones = Control<QComboBox>("taDateFormatting", "PreferredDisplayDateFormatUseThisTimezoneCombo");
    // The list is enabled here because the table above left radio 2 checked. Choosing radio 0
    // greys it, and index 7 must survive that.
    zones->setCurrentIndex(7);
    Click("taDateFormatting", "PreferredDisplayDateFormatRadio_0");
    EXPECT_FALSE(zones->isEnabled());
    EXPECT_EQ(zones->currentIndex(), 7);
    Grab("taPrintPDF", QStringLiteral("options-print-pdf.png"));
}

// Counts the paints of a widget: a refreshed data window repaints its views.
class TPaintCounter : public QObject
{
public:
    explicit TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        // False passes the event on, so the widget still paints itself and the counter only
        // watches.
        return false;
    }
    int Paints = 0;
};

// Apply refreshes the data windows, chooses the port and re-initialises the toolbars each time,
// whether or not a setting the pages store changed (a font chosen in the dialog is not one).
TEST_F(OptionsDialog, ApplyRunsEveryOneOfItsSideEffects)
{
    TKV6MDIChildDataForm* window =
        LoadKelvanorixLocalDataFileIntoNewChild(test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx")));
    ASSERT_NE(window, nullptr);
    // Widgets get paint events only while visible, so the area is shown before the counter is
    // attached.
    scope.Windows.Area.show();
    QCoreApplication::processEvents();
    TPaintCounter paints(window->ChildTabPage(window->GetChildActiveTab()));
    QCoreApplication::processEvents();
    // The paints caused by showing the window have been handled by now. Starting again from zero
    // means that later ones come from Apply.
    paints.Paints = 0;

    form.FormShow();
    // The first Apply comes with no control touched, and the refresh, the port panel and the
    // toolbars must still each have been served.
    form.ApplyOptions();
    QCoreApplication::processEvents();
    EXPECT_GT(paints.Paints, 0);
    EXPECT_EQ(scope.COMPanelUpdates, 1);
    EXPECT_EQ(scope.ToolbarReinitialisations, 1);
    paints.Paints = 0;

    Click("taCOMPort", "UseThisCOMPortRadio_0");
    // The list counts from 0 and the ports from 1, so index 6 is stored as port 7.
    Control<QComboBox>("taCOMPort", "COMPortCombo")->setCurrentIndex(6);
    Click("taGeneral", "LockToolbarsCheckbox");
    Control<TfrTemperatureEntry>("taDefaultsLimits", "OptionsNPSTemperature1UpperLimitSpin")->SetCelsiusValue(7.5F);
    // The result names the changed settings as "Section/Key". The port is checked in the stored
    // setting and also in the program state, which must follow at once.
    const TOptionsChanges changes = form.ApplyOptions();
    QCoreApplication::processEvents();
    EXPECT_TRUE(changes.contains(QStringLiteral("General Options/COM Port")));
    EXPECT_EQ(GlobalSettings().GeneralOptions.COMPort, 7);
    EXPECT_EQ(GlobalProgramState().WorkingCOMPort, 7);
    EXPECT_EQ(scope.COMPanelUpdates, 2);
    EXPECT_EQ(scope.ToolbarReinitialisations, 2);
    EXPECT_GT(paints.Paints, 0);

    // "Defaults.nps" holds what the pages show, read back from the file.
    TNamedParameterSet saved;
    // Reading the file back shows that the limit reached the disk. The set held in memory is
    // checked separately below, as either could be updated without the other.
    ASSERT_TRUE(ReadNPSFile(QStringLiteral("test"), GetUserNPSFileName(QStringLiteral("Defaults")), saved));
    EXPECT_NEAR(saved.UpperLimit[0], 7.5, 1e-6);
    EXPECT_NEAR(DefaultsNamedParameterSet().UpperLimit[0], 7.5, 1e-6);
}

// A font button opens the font dialog, whose Help button opens the font page of the help; the
// chosen font is kept even when the options dialog is then cancelled.
TEST_F(OptionsDialog, AFontButtonOpensTheFontDialogWithHelpAndItsFontStaysAfterCancel)
{
    // Starts from a font other than the one chosen later, so that size 13 at the end can only come
    // from the font dialog.
    GlobalSettings().SummaryDisplay.Text = {QStringLiteral("Tahoma"), 8, 0};
    ProgramFolderOptions().CHMHelpFileName = QStringLiteral(KVW_SOURCE_DIR "/resources/help/en");
    TUrlCatcher pages;
    bool hadHelp = false;
    WhileOpen(QStringLiteral("taSummary"), [&] {
        // The click further down opens the font dialog and waits for it, so this second timer has
        // to be set first. It then runs in the event loop of the font dialog, where that dialog is
        // the active modal window.
        QTimer::singleShot(0, &form, [&] {
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this lambda, not the test, so the checks after WhileOpen
            // still run.
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->objectName(), QStringLiteral("Font_Dialog"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* help = buttons != nullptr ? buttons->button(QDialogButtonBox::Help) : nullptr;
            hadHelp = help != nullptr;
            if (help != nullptr)
                help->click();
            // Help was pressed while the font dialog was still open, so it must not have closed
            // it. Only now is a font set and accepted.
            QFont chosen(QStringLiteral("Courier New"));
            chosen.setPointSize(13);
            dialog->setCurrentFont(chosen);
            dialog->accept();
        });
        Click("taSummary", "change_summary_font_button");
    }, form.CancelBtn());
    EXPECT_TRUE(hadHelp);
    ASSERT_EQ(pages.Opened.size(), 1);
    EXPECT_EQ(pages.Opened[0].fileName(), QStringLiteral("options.html"));
    EXPECT_EQ(pages.Opened[0].fragment(), QStringLiteral("dialog"));
    // The options dialog was closed with Cancel, yet the font is in the settings.
    EXPECT_EQ(GlobalSettings().SummaryDisplay.Text.Size, 13);
    // Help file and help name are program-wide, so both are released for the tests that follow.
    UnloadHtmlHelp();
    ProgramFolderOptions().CHMHelpFileName.clear();
}

// Lists the settings as "Section/Key=text", in the form in which they are stored. Comparing two
// such lists covers every bound setting at once, and a failure shows which one differs.
QStringList StoredSettingTexts()
{
    QStringList texts;
    for (const SettingBinding& binding : SettingBindings(GlobalSettings()))
        texts << binding.Section + u'/' + binding.Key + u'=' + SettingStoredText(binding);
    return texts;
}

TEST_F(OptionsDialog, CancelChangesNothingAndTheNextOpeningShowsTheSettingsAgain)
{
    const ProgramSettings before = GlobalSettings();
    const QStringList storedBefore = StoredSettingTexts();
    const QString defaultsFile = GetUserNPSFileName(QStringLiteral("Defaults"));
    // Changes one value of each sort: a check box, a text, and a temperature limit that belongs to
    // the defaults file and not to the bound settings. That is why the file is checked separately
    // after Cancel.
    WhileOpen(QStringLiteral("taGeneral"), [this] {
        Click("taGeneral", "PromptStartingCheckbox");
        Control<QLineEdit>("taCommentLabels", "comment_label_1")->setText(QStringLiteral("Changed"));
        Control<TfrTemperatureEntry>("taDefaultsLimits", "OptionsNPSTemperature1UpperLimitSpin")->SetCelsiusValue(3);
    }, form.CancelBtn());
    EXPECT_EQ(StoredSettingTexts(), storedBefore); // what the settings file will be written with
    EXPECT_FALSE(QFileInfo::exists(defaultsFile));
    // Cancel must not touch the port panel or the toolbars either; the sum is 0 when neither was
    // called.
    EXPECT_EQ(scope.COMPanelUpdates + scope.ToolbarReinitialisations, 0);

    QString label;
    float upper = 0;
    WhileOpen(QStringLiteral("taGeneral"), [&] {
        // Read while the dialog is open for the second time. The edits "Changed" and 3 must be
        // gone, although it is the same form object as before.
        label = Control<QLineEdit>("taCommentLabels", "comment_label_1")->text();
        upper = Control<TfrTemperatureEntry>("taDefaultsLimits", "OptionsNPSTemperature1UpperLimitSpin")->GetCelsiusValue();
    }, form.OKBtn());
    EXPECT_EQ(label, before.Comments.FieldLabel[0]);
    EXPECT_FLOAT_EQ(upper, float(DefaultsNamedParameterSet().UpperLimit[0]));
    EXPECT_TRUE(QFileInfo::exists(defaultsFile)); // OK saved it
}

TEST_F(OptionsDialog, EmailAndWebSettingsAreTakenByTheNextJob)
{
    form.FormShow();
    // The order counts: this choice enables the server choice on the next page, which in turn
    // enables the port. A click on a button that is still greyed would be lost.
    Click("taEmail", "EmailUseMAPIRadio_1");
    Click("taEmailSMTP", "UseKVWSMTPRadio_1");
    // The blanks on both sides must be gone from the host name used for the connection.
    Control<THistoryComboFrame>("taEmailSMTP", "EmailSMTPCombo")->SetText(QStringLiteral(" mail.example.org "));
    Control<QSpinBox>("taEmailSMTP", "EmailPortSpin")->setValue(2525);
    Click("taEmailSMTP", "EmailSecurityRadio_2");
    Control<THistoryComboFrame>("taWeb", "KelvanorixWebURLEdit")->SetText(QStringLiteral("https://store.example.org"));
    form.OKBtn()->click();
    // Asked for only after OK, so the connection and the web request below must come from the
    // settings just stored. The web address was typed without a final "/" and must have one here.
    const TSMTPEmailConnection connection = CurrentSMTPEmailConnection();
    EXPECT_EQ(connection.Host, QStringLiteral("mail.example.org"));
    EXPECT_EQ(connection.Port, 2525);
    EXPECT_EQ(connection.Security, TEmailSecurity::SSL);
    EXPECT_EQ(CurrentWebRequest(TWebRequestKind::Save, 20).BaseAddress, QStringLiteral("https://store.example.org/"));
}

// Passwords and keys are stored wrapped, shown only as password characters, and never logged.
TEST_F(OptionsDialog, SecretsAreStoredWrappedAndNeverShownOrLogged)
{
    // Both log outputs write into this list, so one search at the end covers them.
    QStringList logged;
    ODSInit(QStringLiteral("KVW"), false, false, true);
    ODSSetSink([&logged](const QString& line) { logged << line; });
    SetPresenterDebugLog([&logged](const QString& line) { logged << line; });
    const QString secret = QStringLiteral("Sesame-42");
    // Key and confirm edits get the same text, because validation refuses a pair that differs.
    const std::pair<const char*, const char*> edits[] = {
        {"taEmailSMTP", "EmailPasswordEdit"}, {"taWeb", "WebPasswordEdit"}, {"taProxy", "ProxyPasswordEdit"},
        {"taDigests", "LocalFilesDigestKeyEdit"}, {"taDigests", "LocalFilesDigestKeyConfirm"},
        {"taDigests", "WebFilesDigestKeyEdit"}, {"taDigests", "WebFilesDigestKeyConfirm"}};
    form.FormShow();
    for (const auto& [page, name] : edits)
        Control<QLineEdit>(page, name)->setText(secret);
    form.ApplyButton()->click();
    // The sinks hold a reference to the local list, so they are removed before the first ASSERT
    // that could end the test early.
    ODSInit(QStringLiteral("KVW"), false, false, false);
    ODSSetSink({});
    SetPresenterDebugLog({});

    const ProgramSettings& s = GlobalSettings();
    for (const QString& stored : {s.Email.Password, s.Web.Password, s.HTTPProxy.Password, s.Files.LocalFilesDigestKey,
                                  s.Files.WebFilesDigestKey}) {
        EXPECT_FALSE(stored.contains(secret));
        QByteArray plain;
        ASSERT_TRUE(DecryptSettingText(stored, plain));
        // The text is padded with blanks to 32 characters before it is wrapped: the 9 characters
        // of "Sesame-42" are followed by 23 blanks.
        EXPECT_EQ(plain, secret.toUtf8().leftJustified(32, ' '));
    }
    // Goes through all bound settings and not just the five above, so a copy of the secret stored
    // under another key would be found too.
    for (const SettingBinding& binding : SettingBindings(GlobalSettings()))
        EXPECT_FALSE(SettingStoredText(binding).contains(secret)) << binding.Key.toStdString();
    EXPECT_FALSE(logged.join(QLatin1Char('\n')).contains(secret));

    form.FormShow();
    for (const auto& [page, name] : edits) {
        auto* edit = Control<QLineEdit>(page, name);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << name;
        // The padding may come back into the edit, hence the trimming. text() returns the real
        // content, while displayText() returns what is drawn on the screen.
        EXPECT_EQ(edit->text().trimmed(), secret) << name;
        EXPECT_FALSE(edit->displayText().contains(secret)) << name;
    }
}

TEST_F(OptionsDialog, ValidationStopsAtTheFirstFailureOnItsPage)
{
    TScriptedPresenter& presenter = scope.Windows.Presenter;
    form.FormShow();
    form.show();
    auto* lower = Control<TfrTemperatureEntry>("taDefaultsLimits", "OptionsNPSTemperature1LowerLimitSpin");
    lower->SetCelsiusValue(-300);
    // Adds a second mistake on another page. With two mistakes present, a single message proves
    // that checking stopped at the first.
    Click("taDigests", "LocalFilesUseProvidedKeyCheckbox");
    Control<QLineEdit>("taDigests", "LocalFilesDigestKeyEdit")->setText(QStringLiteral("one"));
    Control<QLineEdit>("taDigests", "LocalFilesDigestKeyConfirm")->setText(QStringLiteral("two"));
    form.OKBtn()->click();
    // Has to be an ASSERT, since the lines below index the list.
    ASSERT_EQ(presenter.Requests.size(), 1u);
    EXPECT_EQ(presenter.Requests[0].Text, QStringLiteral("Invalid lower temperature limit"));
    EXPECT_EQ(presenter.Requests[0].HelpContext, 50150);
    // The dialog moves to the page with the mistake and stays open, so that the user can correct
    // it.
    EXPECT_EQ(form.ActivePage()->objectName(), QStringLiteral("taDefaultsLimits"));
    EXPECT_TRUE(form.isVisible());

    // The same value in the third channel is accepted.
    lower->SetCelsiusValue(-20);
    Control<TfrTemperatureEntry>("taDefaultsLimits", "OptionsNPSTemperature3LowerLimitSpin")->SetCelsiusValue(-300);
    form.OKBtn()->click();
    // With the first channel corrected and the third one accepted, checking gets as far as the
    // keys. The count includes the earlier message, which makes this the second.
    ASSERT_EQ(presenter.Requests.size(), 2u);
    EXPECT_EQ(presenter.Requests[1].Text, QStringLiteral("Local files digest key and confirm are different"));
    EXPECT_EQ(form.ActivePage()->objectName(), QStringLiteral("taDigests"));

    // The blanks show that both texts are trimmed before they are compared: " one " matches "one",
    // no third message appears and the dialog closes.
    Control<QLineEdit>("taDigests", "LocalFilesDigestKeyConfirm")->setText(QStringLiteral(" one "));
    form.OKBtn()->click();
    EXPECT_EQ(presenter.Requests.size(), 2u);
    EXPECT_FALSE(form.isVisible());
    // Channels are counted from 0 in the array, so index 2 is the third channel, and its -300 was
    // stored as entered.
    EXPECT_NEAR(DefaultsNamedParameterSet().LowerLimit[2], -300, 1e-4);
}

TEST_F(OptionsDialog, SwitchingUnitsConvertsTheShownTemperatures)
{
    // Settings hold temperatures in Celsius whatever unit is shown, so 5 and 20 are Celsius
    // values.
    GlobalSettings().StatisticsDisplay.TTVLower[0] = 5;
    GlobalSettings().GraphDisplay.PresetZoomUpperTemperature = 20;
    form.FormShow();
    auto* preset = Control<TFSpinEdit>("taPresets", "PresetUpperTemperatureSpin");
    // A lambda, because the cell text has to be read afresh after each change of unit.
    const auto band = [this] { return Control<QTableWidget>("taTTV", "TTV_grid")->item(0, 0)->text(); };
    auto* limit = Control<TfrTemperatureEntry>("taDefaultsLimits", "OptionsNPSTemperature1UpperLimitSpin");
    const float limitCelsius = limit->GetCelsiusValue();

    Click("taGeneral", "units_group_0"); // already shown: nothing happens
    EXPECT_EQ(preset->text(), QStringLiteral("20.00"));
    Click("taGeneral", "units_group_1");
    // 20 x 9 / 5 + 32 = 68, and the band limit of 5 becomes 41 in the same way. The step of the
    // spin edit changes with the unit too.
    EXPECT_EQ(preset->text(), QStringLiteral("68.00"));
    EXPECT_FLOAT_EQ(preset->Increment(), 0.2F);
    EXPECT_EQ(band(), QStringLiteral("41.00   "));
    EXPECT_TRUE(limit->IsFahrenheit());
    // The entry now shows Fahrenheit but still answers in Celsius. The tolerance of 0.01 allows
    // for rounding on the way there and back.
    EXPECT_NEAR(limit->GetCelsiusValue(), limitCelsius, 0.01);
    form.ApplyButton()->click();
    EXPECT_EQ(GlobalSettings().GeneralOptions.Units, 1);
    // Apply converts the shown 68 back to 20, so the change of unit leaves the stored temperatures
    // alone.
    EXPECT_NEAR(GlobalSettings().GraphDisplay.PresetZoomUpperTemperature, 20, 1e-4);
    EXPECT_NEAR(GlobalSettings().StatisticsDisplay.TTVLower[0], 5, 1e-6);

    Click("taGeneral", "units_group_0");
    EXPECT_EQ(preset->text(), QStringLiteral("20.00"));
    EXPECT_EQ(band(), QStringLiteral("5.00    "));
    // An empty band cell stores 0 °C in Celsius, and (0 - 32) x 5 / 9 °C in Fahrenheit.
    Control<QTableWidget>("taTTV", "TTV_grid")->item(0, 1)->setText(QString());
    form.ApplyButton()->click();
    EXPECT_EQ(GlobalSettings().StatisticsDisplay.TTVUpper[0], 0);
    Click("taGeneral", "units_group_1");
    // A cell holding only a blank counts as empty here. The expected result is about -17.78.
    Control<QTableWidget>("taTTV", "TTV_grid")->item(0, 1)->setText(QStringLiteral(" "));
    form.ApplyButton()->click();
    EXPECT_NEAR(GlobalSettings().StatisticsDisplay.TTVUpper[0], -32.0 * 5 / 9, 1e-9);
}

TEST_F(OptionsDialog, PageConversionsStoreAsThePartsSay)
{
    // A stored 2 is shown as radio 1, and Apply writes 3 for that radio although nobody touched
    // it. The value therefore does not come back as it was loaded.
    GlobalSettings().Files.LocalFilesKVXEncodingFormat = 2;
    // Trailing blanks are dropped when the label is shown.
    GlobalSettings().Comments.FieldLabel[1] = QStringLiteral("Label   ");
    GlobalSettings().GraphDisplay.CommentOpacity = 51;
    form.FormShow();
    EXPECT_TRUE(Control<QAbstractButton>("taAdvanced", "LocalFilesKVXEncodingRadio_1")->isChecked());
    EXPECT_EQ(Control<QLineEdit>("taCommentLabels", "comment_label_2")->text(), QStringLiteral("Label"));
    EXPECT_EQ(Control<QLineEdit>("taCommentLabels", "comment_label_2")->maxLength(), 16);
    EXPECT_EQ(Control<QLabel>("taGraph", "OpacityLabel")->text(), QStringLiteral("51%"));
    Control<THistoryComboFrame>("taWeb", "KelvanorixWebURLEdit")->SetText(QStringLiteral(" https://a.example "));
    // Both the blank and the dot go: " .csv" is stored as "csv".
    Control<QLineEdit>("taExport", "ASCII_filetype_edit_box")->setText(QStringLiteral(" .csv"));
    Click("taRateOfCooling", "show_ROC_statistics_checkbox");
    Control<QSpinBox>("taRateOfCooling", "ROC_zones_to_show_spin_edit_box")->setValue(2);
    // Only the thresholds of the zones in use are sorted, highest first. With 2 zones, 7 and 27
    // become 27 and 7, while 0, 54 and 0 keep their places although 54 is the largest.
    const double thresholds[] = {7, 27, 0, 54, 0};
    for (int n = 1; n <= 5; ++n) {
        // The array is a named local because constData() points into it and must stay valid during
        // the lookup.
        const QByteArray name = "ROC_temperature_" + QByteArray::number(n) + "_spin_edit_box";
        Control<TFSpinEdit>("taRateOfCooling", name.constData())->SetValue(float(thresholds[n - 1]));
    }
    form.ApplyButton()->click();
    const ProgramSettings& s = GlobalSettings();
    EXPECT_EQ(s.Files.LocalFilesKVXEncodingFormat, 3);
    EXPECT_EQ(s.Web.KelvanorixURL, QStringLiteral("https://a.example/"));
    EXPECT_EQ(s.ExportOptions.ASCIIFiletype, QStringLiteral("csv"));
    EXPECT_EQ(s.StatisticsDisplay.ROCTemperature, (std::array<double, 5>{27, 7, 0, 54, 0}));
}

TEST_F(OptionsDialog, LanguageActsAtOnceOnlyFromItsPage)
{
    // Kept so that the language can be put back at the end, as changing it affects the whole
    // program.
    const int language = GlobalSettings().GeneralOptions.Language;
    form.FormShow();
    Click("taLanguage", "language_group_5"); // not the active page: only translated again
    EXPECT_EQ(GlobalSettings().GeneralOptions.Language, language);
    form.JumpToPage(QStringLiteral("Language"));
    // The same click as before, but now on the active page: the setting and the running language
    // change without Apply. The main form is translated once, so the earlier click did not reach
    // it.
    Click("taLanguage", "language_group_5");
    EXPECT_EQ(GlobalSettings().GeneralOptions.Language, 5);
    EXPECT_EQ(LanguageOptions().Language, 5);
    EXPECT_EQ(scope.MainFormTranslations, 1);
    // Month and day names follow at once, not at the next start.
    const TDateTime monday15January2024 = 45306.0;
    EXPECT_EQ(SafeDateTimeToString(QStringLiteral("dddd d mmmm"), monday15January2024),
              QStringLiteral("Montag 15 Januar"));
    form.CancelBtn()->click();
    EXPECT_EQ(GlobalSettings().GeneralOptions.Language, 5); // Cancel does not undo it
    // Setting the number alone does not load the texts, so the language is initialised again for
    // the tests that follow.
    LanguageOptions().Language = language;
    InitialiseLanguage(ProgramLanguageHooks({}));
}

TEST_F(OptionsDialog, KioskModeGreysEveryPageButCOMPort)
{
    // Must come before FormShow, which greys the controls according to the mode.
    SetKioskMode(true);
    form.FormShow();
    EXPECT_TRUE(Enabled("taCOMPort", "UseThisCOMPortRadio_0"));
    EXPECT_FALSE(Enabled("taGeneral", "PromptStartingCheckbox"));
    EXPECT_FALSE(Enabled("taPresets", "PresetUpperTemperatureSpin"));
    EXPECT_FALSE(Enabled("taAdvanced", "COMPortDelayAfterOpeningCheckbox"));
    // The exception on a greyed page: this button stays usable because it leads to the page with
    // the kiosk options.
    EXPECT_TRUE(Enabled("taDiagnostics", "AdvancedButton"));
    EXPECT_FALSE(Control("taAdvanced", "KioskGroup")->isHidden());
    EXPECT_EQ(Control<QLabel>("taDigests", "LocalFilesKVXInformationLabel")->text(),
              QStringLiteral("Options not available in Kiosk mode"));
    EXPECT_EQ(Control<QLabel>("taDigests", "WebFilesKVXInformationLabel")->text(),
              QStringLiteral("Options not available in Kiosk mode"));
    EXPECT_FALSE(Enabled("taEmail", "EmailToCombo"));
    // This click has an effect only because the check box itself is left enabled. It frees sender
    // and recipient, while subject and message stay greyed.
    Click("taAdvanced", "ModifyEmailOptionsCheckbox");
    EXPECT_TRUE(Enabled("taEmail", "EmailToCombo"));
    EXPECT_TRUE(Enabled("taEmail", "EmailFromCombo"));
    EXPECT_FALSE(Enabled("taEmail", "EmailSubjectCombo"));
    EXPECT_FALSE(Enabled("taEmail", "EmailMessageMemo"));
    Grab("taGeneral", QStringLiteral("options-kiosk-general.png"));

    // The mode is program-wide and has to be switched off for later tests. Showing the form again
    // must then undo the greying and hide the kiosk group.
    SetKioskMode(false);
    form.FormShow();
    EXPECT_TRUE(Enabled("taGeneral", "PromptStartingCheckbox"));
    EXPECT_TRUE(Control("taAdvanced", "KioskGroup")->isHidden());
}

TEST_F(OptionsDialog, TestEmailNamesTheServerItGoesThroughButNoPassword)
{
    // Selects the built-in account, whose server must then appear in the body of the message.
    GlobalSettings().Email.UseThisSMTP = false;
    GlobalSettings().EmailAccount.Server = QStringLiteral("127.0.0.1");
    GlobalSettings().Email.To = QStringLiteral("test@example.org");
    GlobalSettings().AutoMode.SequenceNumber = 12;
    form.FormShow();
    // Typed in so that there is a password that could turn up in the message; the last check looks
    // for it.
    Control<QLineEdit>("taEmailSMTP", "EmailPasswordEdit")->setText(QStringLiteral("Hidden-99"));
    Control<QPushButton>("taEmailSMTP", "SendTestEmailButton")->click();
    // The click only puts a job in the queue, so the message can be read from there. Its subject
    // ends with the sequence number set above.
    ASSERT_EQ(SMTPEmailJobQueue().Count(), 1);
    const auto& job = *SMTPEmailJobQueue().Item(0);
    EXPECT_EQ(job.Subject, QStringLiteral("KVW Test Email 12"));
    EXPECT_EQ(job.Recipients, QStringLiteral("test@example.org"));
    // Lines of the body end in "\r" alone, and a rule of 64 "=" characters follows the heading.
    EXPECT_TRUE(job.Body.startsWith(QStringLiteral("Kelvanorix Test Email\r\rSettings\r") + QString(64, u'=')));
    EXPECT_TRUE(job.Body.contains(QStringLiteral("SMTP: ") + GlobalSettings().EmailAccount.Server + "\r"));
    EXPECT_TRUE(job.Body.contains(QStringLiteral("Port: 587\r")));
    EXPECT_TRUE(job.Body.contains(QStringLiteral("SSL : Yes\r")));
    EXPECT_FALSE(job.Body.contains(QStringLiteral("Hidden-99")));
}

TEST_F(OptionsDialog, ATestEmailThatCannotBeQueuedSaysWhy)
{
    // One row for each reason to refuse. ownServer decides which of the two server settings
    // receives the server text.
    struct Case {
        const char* what;
        bool ownServer;
        const char* server;  // the own server or the built-in account's
        const char* to;
        const char* shownStart;
    };
    // The server " " shows that blanks alone count as empty. The last row has a usable server, so
    // only the missing recipient can stop it.
    const Case cases[] = {
        {"built-in account still the placeholder", false, "smtp.example.invalid", "a@example.org",
         "No mail server is set up for sending e-mail."},
        {"own server chosen but empty", true, " ", "a@example.org", "No SMTP server is set"},
        {"no recipients", false, "127.0.0.1", "", "No email recipients specified"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmailSettings& e = GlobalSettings().Email;
        e.UseThisSMTP = c.ownServer;
        (c.ownServer ? e.SMTP : GlobalSettings().EmailAccount.Server) = QString::fromLatin1(c.server);
        e.To = QString::fromLatin1(c.to);
        // Removes the messages of the previous case, so that exactly one is expected each time.
        scope.Windows.Presenter.Requests.clear();
        form.FormShow();
        Control<QPushButton>("taEmailSMTP", "SendTestEmailButton")->click();
        EXPECT_EQ(SMTPEmailJobQueue().Count(), 0);
        const auto& requests = scope.Windows.Presenter.Requests;
        ASSERT_EQ(requests.size(), 1u);
        // Compares only the beginning, which leaves the rest of the message free to change.
        EXPECT_TRUE(requests[0].Text.startsWith(QLatin1String(c.shownStart))) << requests[0].Text.toStdString();
        EXPECT_EQ(requests[0].HelpContext, 40851);
    }
}

TEST_F(OptionsDialog, TheStatusLabelsFollowTheSenderEvenWhileHidden)
{
    // The form has not been shown in this test, so the timer must be running from construction.
    EXPECT_EQ(form.OptionsDialogTimer().interval(), 100);
    EXPECT_TRUE(form.OptionsDialogTimer().isActive());
    SMTPJobStatus().Set(QStringLiteral("Job 7"));
    SMTPProtocolStatus().Set(QStringLiteral("250 OK"));
    // Waits up to 1000 ms for a tick that is due every 100 ms. The labels are read only after it,
    // since the timer is what copies the status texts into them.
    QSignalSpy ticks(&form.OptionsDialogTimer(), &QTimer::timeout);
    ASSERT_TRUE(ticks.wait(1000));
    EXPECT_EQ(Control<QLabel>("taEmailSMTP", "EmailJobNameLabel")->text(), QStringLiteral("Job 7"));
    EXPECT_EQ(Control<QLabel>("taEmailSMTP", "EmailJobSMTPStatusLabel")->text(), QStringLiteral("250 OK"));
    // Both status texts are shared by the whole program, so they are emptied again.
    SMTPJobStatus().Set({});
    SMTPProtocolStatus().Set({});
}

} // namespace
} // namespace kvw
