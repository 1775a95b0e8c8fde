// System, Diagnostics and Advanced pages.

#include "distribution/InternetConnection.h"
#include "distribution/WebStoreRequests.h"
#include "datafiles/GsfOnDemand.h"
#include "foundation/CryptoOnDemand.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FileUtilities.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KV6VersionReporting.h"
#include "loggercomms/jov/SENSLIB2.h"
#include "foundation/ProgramFolders.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"
#include "shell/ExceptionReports.h"
#include "shell/ZipOnDemand.h"
#include "shell/KVWEntry.h"
#include "shell/KVWGlobalDeclarations.h"
#include "shell/ShellHelpers.h"
#include "controls/ControlHelpers.h"
#include "shell/options/OptionsPage.h"
#include "shell/options/OptionsPages.h"
#include "shell/options/OptionsTexts.h"
#include "shell/options/PathLabel.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <iterator>
#include <vector>

namespace kvw {

namespace {

// A path of the System page: its caption, the routine that gives it, shown only in diagnostics mode.
struct TSystemPath
{
    // Serves as the object name of the label and is not shown to the user.
    const char* Name;
    const char* Caption;
    // A routine rather than a string, so the path is worked out anew on each Load and the table
    // itself holds nothing but constants.
    QString (*Path)();
    // An entry that leaves this out gets false, and its row is visible in every mode. Only the two
    // factory NPS folders set it.
    bool DiagnosticsOnly = false;
};

// The order here is the order of the rows on the page. Load pairs entry i with label i, so entries
// can be added or moved as long as the constructor makes exactly one label for each.
const TSystemPath kPaths[] = {
    {"INIFileLabel", "INI File:", GetINIFileName},
    {"KVFilesLabel", "KV Files:", GetDocumentsFolder},
    {"PDFReportsLabel", "PDF Reports:", GetDefaultReportsFolder},
    {"EmailFilesLabel", "Email Files:", GetEmailFilesFolder},
    {"WebSaveFilesLabel", "Web Save Files:", GetWebSaveFilesFolder},
    {"TempPDFFilesLabel", "Temp. PDF Files:", GetPreviewFolder},
    {"TempWebFilesLabel", "Temp. Web Files:", GetWebFilesFolder},
    {"UserNPSFilesLabel", "User NPS Files", GetUserNPSFolder},
    {"LocalFactoryNPSFilesLabel", "Local Factory NPS Files", GetSharedDataNPSFolder, true},
    {"RemoteFactoryNPSFilesLabel", "Remote Factory NPS Files", GetExeApplicationDataNPSFolder, true},
    {"TempFilesLabel", "Temp. Files:", GetTempProgramFolder},
    {"ExecutableLabel", "Executable:", GetExeFileName},
    {"HelpFileLabel", "Help Folder:", GetCHMHelpFileName},
    {"StartupLogsLabel", "Startup Logs:", GetStartupLogsFolder},
    {"InstallationLogsLabel", "Installation Logs:", GetInstallationLogsFolder},
    {"ErrorLogsLabel", "Error Logs:", GetErrorLogsFolder},
    {"EventLogLabel", "Event Log:", GetEventLogFolder},
};

// Shows where the program keeps its files, how it was started and how it is connected to the
// internet. Nothing here is a setting: the constructor makes empty labels and Load fills them, so
// the page reflects the state at the latest Load.
class TSystemPage : public TOptionsPage
{
public:
    TSystemPage(IOptionsDialog& dialog, QWidget* parent) : TOptionsPage(dialog, parent, "taSystem", "System", 100005)
    {
        auto* paths = new QGroupBox(QStringLiteral(" File Paths "), this);
        FPaths = new QFormLayout(paths);
        for (const TSystemPath& path : kPaths) {
            auto* label = new TPathLabel(paths);
            label->setObjectName(QString::fromLatin1(path.Name));
            // This policy makes a right click emit customContextMenuRequested. Without it the
            // connection below would never fire and the label would have no popup.
            label->setContextMenuPolicy(Qt::CustomContextMenu);
            // Gives the property that SystemTabPopup reads a defined, empty value before Load
            // supplies the first path.
            label->setProperty("path", QString());
            // The signal reports the point in the label's own coordinates, while the menu is
            // placed on the screen, hence mapToGlobal. Each connection captures its own label, so
            // one popup routine serves all the paths.
            connect(label, &QLabel::customContextMenuRequested, this,
                    [this, label](const QPoint& at) { SystemTabPopup(*label, label->mapToGlobal(at)); });
            FPaths->addRow(QString::fromLatin1(path.Caption), label);
            FPathLabels.push_back(label);
        }
        Layout()->addRow(paths);
        FCommandLine = new QLabel(this);
        FCommandLine->setObjectName(QStringLiteral("CommandLineLabel"));
        FCommandLine->setWordWrap(true);
        Layout()->addRow(QStringLiteral(" Command Line "), FCommandLine);
        FConnection = new QLabel(this);
        FConnection->setObjectName(QStringLiteral("InternetConnectionLabel"));
        Layout()->addRow(QStringLiteral("Internet connection"), FConnection);
    }

    void Load(const TSettingTargets& targets) override
    {
        TOptionsPage::Load(targets);
        const bool diagnostics = GlobalProgramState().Startup.Diagnostics;
        // Hidden rows get their path too. The visibility is set for every row on each Load, so a
        // change of the diagnostics mode takes effect the next time the page is loaded.
        // setRowVisible hides the caption together with the label.
        for (size_t i = 0; i < std::size(kPaths); ++i) {
            const TSystemPath& path = kPaths[i];
            TPathLabel* label = FPathLabels[i];
            label->SetPath(path.Path());
            FPaths->setRowVisible(label, !path.DiagnosticsOnly || diagnostics);
        }
        // As the start-up log shows it: the pass phrase stays hidden.
        const QStringList arguments = QCoreApplication::arguments();
        // value(0) gives an empty string when there are no arguments, where at(0) would be out of
        // range. The rest is added only when it holds something, so a plain start shows the
        // program name in quotes with no blank before the closing one.
        QStringList shown{arguments.value(0)};
        if (const QString rest = CommandLineLogText(arguments); !rest.isEmpty())
            shown << rest;
        FCommandLine->setText(QLatin1Char('\'') + shown.join(QLatin1Char(' ')) + QLatin1Char('\''));
        FConnection->setText(InternetConnectionKindName(InternetConnectionKind()));
    }

    // The popup of a path: its folder in the file manager, or the file itself when it is one of
    // the kinds the page opens.
    void SystemTabPopup(const QLabel& label, const QPoint& at)
    {
        const QString path = label.property("path").toString();
        // The menu lives on the stack and exec waits for the choice, so both actions are still
        // valid when they are compared below. Closing the menu without a choice gives null, which
        // matches neither action.
        QMenu menu(this);
        QAction* openFolder = menu.addAction(QStringLiteral("Open Folder"));
        const bool openable = IsOpenableSystemFile(path);
        // The entry appears in both cases but names the file only when it can be opened. For other
        // paths it stays in the menu, disabled, so the menu keeps its layout.
        QAction* openFile = menu.addAction(openable ? SafeFormat(QStringLiteral("Open file %s"),
                                                                 {QFileInfo(path).fileName()})
                                                    : QStringLiteral("Open file"));
        openFile->setEnabled(openable);
        QAction* chosen = menu.exec(at);
        if (chosen == openFolder)
            ExploreFolder(path);
        else if (chosen == openFile && openable)
            ShellOpen(path);
    }

private:
    // Kept after construction because the visibility of a row is set through the layout, not
    // through the label.
    QFormLayout* FPaths;
    // Entry i belongs to kPaths[i]. The labels are children of the group box, which deletes them;
    // the vector only refers to them.
    std::vector<TPathLabel*> FPathLabels;
    QLabel* FCommandLine;
    QLabel* FConnection;
};

// Combines a read-only report with two actions, the jump to the Advanced page and the sending of a
// diagnostics report. The controls are made once, while Load fetches the versions and both
// exception records again, so a newer exception appears the next time the page is loaded.
class TDiagnosticsPage : public TOptionsPage
{
public:
    TDiagnosticsPage(IOptionsDialog& dialog, QWidget* parent)
        : TOptionsPage(dialog, parent, "taDiagnostics", "Diagnostics", 0)
    {
        auto* warning = new QLabel(QStringLiteral(
            "The Advanced options should not be required under normal Kelvanorix operation.  Changes to these "
            "settings can cause Kelvanorix to behave erratically.  Don't alter these settings unless instructed to "
            "do so by a representative of Kelvanorix International Ltd."), this);
        warning->setWordWrap(true);
        Layout()->addRow(warning);
        auto* advanced = new QPushButton(QStringLiteral("Advanced"), this);
        advanced->setObjectName(QStringLiteral("AdvancedButton"));
        Layout()->addRow(advanced);
        connect(advanced, &QPushButton::clicked, this, [this] { FDialog.JumpToPage(QStringLiteral("Advanced")); });
        // Starts without rows, which InitialiseVersionInfoGrid adds. With both headers hidden and
        // the last column stretched, the table reads as a plain list with room for long values.
        FGrid = new QTableWidget(0, 2, this);
        FGrid->setObjectName(QStringLiteral("VersionInfoGrid"));
        FGrid->horizontalHeader()->setVisible(false);
        FGrid->verticalHeader()->setVisible(false);
        FGrid->horizontalHeader()->setStretchLastSection(true);
        FGrid->setMinimumHeight(260);
        Layout()->addRow(QStringLiteral(" Version Information "), FGrid);
        auto* sendText = new QLabel(QStringLiteral(
            "Click on the \"Send\" button to generate a diagnostics report and email it to Kelvanorix.  You should "
            "only use this function when instructed to do so by Kelvanorix."), this);
        sendText->setWordWrap(true);
        Layout()->addRow(QStringLiteral("Send Diagnostic Report"), sendText);
        auto* send = new QPushButton(QStringLiteral("Send"), this);
        send->setObjectName(QStringLiteral("SendDiagnosticsReportButton"));
        Layout()->addRow(send);
        connect(send, &QPushButton::clicked, this, [] { UserReport(); });
        FUnhandled = Memo("LastUnhandledExceptionMemo", " Last unhandled exception ");
        // The colon is cut off to form the object name, so "Message:" becomes
        // LastHandledMessageLabel. Load finds the labels under these names, so a caption changed
        // here needs the same change there.
        for (const char* name : {"Message:", "Routine:", "Date:", "Count:", "Address:"}) {
            auto* label = new QLabel(this);
            label->setObjectName(QStringLiteral("LastHandled") + QString::fromLatin1(name).chopped(1) + "Label");
            Layout()->addRow(QString::fromLatin1(name), label);
        }
        FHandledStack = Memo("LastHandledStackMemo", "Stack:");
        FHandledStack->setEnabled(false);
    }

    void Load(const TSettingTargets& targets) override
    {
        TOptionsPage::Load(targets);
        InitialiseVersionInfoGrid();
        const TExceptionInfo unhandled = LastUnhandledExceptionInfo();
        // An empty text means that no unhandled exception is on record. Otherwise the memo holds
        // the details, a heading line and the indented stack trace.
        FUnhandled->setPlainText(unhandled.exceptionText.isEmpty()
                                     ? QStringLiteral("None")
                                     : ExceptionInfoToText(unhandled) + QStringLiteral("\nStack Trace:\n") +
                                           IndentStackTrace(unhandled.stackTrace));
        const TLastHandledException handled = LastHandledException();
        Get<QLabel>("LastHandledMessageLabel")->setText(handled.message);
        Get<QLabel>("LastHandledRoutineLabel")->setText(handled.routine);
        // With a count of 0 there is no handled exception to date, so the label is blank instead
        // of showing a meaningless time. In this format mmmm is the name of the month and nn the
        // minutes.
        Get<QLabel>("LastHandledDateLabel")
            ->setText(handled.count == 0 ? QString()
                                         : SafeDateTimeToString(QStringLiteral("dddd, mmmm d, yyyy hh:nn:ss"),
                                                                handled.time));
        Get<QLabel>("LastHandledCountLabel")->setText(QString::number(handled.count));
        // The address is turned into a pointer to suit the %p format. It is only printed here, not
        // followed.
        Get<QLabel>("LastHandledAddressLabel")
            ->setText(SafeFormat(QStringLiteral("%8.8p"), {reinterpret_cast<const void*>(handled.address)}));
        FHandledStack->setPlainText(IndentStackTrace(handled.stackTrace));
    }

    // Asks for the rules to be applied in kiosk mode too, so that UpdateEnables reaches the
    // Advanced button there as well.
    bool EnableRulesInKioskMode() const override { return true; }
    // The state is constant: the button can be used in either mode, and the Advanced page has its
    // own rules for what kiosk mode allows.
    void UpdateEnables() override { Grey("AdvancedButton", true); }

    // Label and value rows; a blank label leaves an empty row.
    void InitialiseVersionInfoGrid()
    {
        // The help path is listed only if it is an existing folder. Otherwise the value is empty
        // and, as the row has a label, it turns into "Not available" below.
        const QString help = GetCHMHelpFileName();
        // A pair with an empty label and an empty value is a spacer between groups. The order of
        // the pairs is the order of the rows.
        const std::pair<const char*, QString> rows[] = {
            {"Kelvanorix", ProgramFullVersionText()},
            {"Operating system", WindowsVersionText()},
            {"Help pages", QFileInfo(help).isDir() ? help : QString()},
            {"Qt", QString::fromLatin1(qVersion())},
            {"libcurl", IndyVersionText()},
            {"OpenSSL (libcrypto, libssl)", QString::fromLatin1(CryptoLibraryVersion())},
            {"libgsf", GsfLibraryVersionText()},
            {"libzip", ZipLibraryVersionText()},
            {"Kelvanorix Sensor Library", SensorLibraryVersionText()},
            {"", QString()},
            {"CPU", CPUNameText()},
            {"CPU Count", QString::number(CPUCount())},
            {"Memory", MemoryStatusText()},
            {"", QString()},
            {"Compiler", CompilerVersionText()},
            {"C library", RunTimeLibraryVersionText()},
        };
        // Load can run more than once, so the old rows are dropped first. Otherwise each Load
        // would append another full set.
        FGrid->setRowCount(0);
        for (const auto& [label, value] : rows) {
            const int row = FGrid->rowCount();
            FGrid->insertRow(row);
            const QString caption = *label != 0 ? QStringLiteral("  ") + QString::fromLatin1(label) : QString();
            FGrid->setItem(row, 0, new QTableWidgetItem(caption));
            // A spacer has an empty value as well but must stay blank, hence the test of the
            // label. A CPU row without a value reads "Not available", while the spacer above it
            // shows nothing.
            const bool unknown = *label != 0 && value.isEmpty();
            FGrid->setItem(row, 1, new QTableWidgetItem(unknown ? QStringLiteral("Not available") : value));
        }
        // Has to follow the loop, because the width is taken from the captions that are in the
        // grid by then.
        FGrid->resizeColumnToContents(0);
    }

private:
    // Makes a read-only memo, adds it under its caption and returns it, so that Load can fill it
    // through a member instead of a lookup by name. The page is its parent and deletes it.
    QPlainTextEdit* Memo(const char* name, const char* caption)
    {
        auto* memo = new QPlainTextEdit(this);
        memo->setObjectName(QString::fromLatin1(name));
        memo->setReadOnly(true);
        Layout()->addRow(QString::fromLatin1(caption), memo);
        return memo;
    }

    QTableWidget* FGrid;
    QPlainTextEdit* FUnhandled;
    QPlainTextEdit* FHandledStack;
};

// Joins rows for settings with one checkbox that has no setting behind it. Its rules reach beyond
// the page: changes here also make the email and digests pages bring their own controls up to
// date.
class TAdvancedPage : public TOptionsPage
{
public:
    TAdvancedPage(IOptionsDialog& dialog, QWidget* parent) : TOptionsPage(dialog, parent, "taAdvanced", "Advanced", 0)
    {
        auto* kiosk = new QGroupBox(QStringLiteral(" Kiosk "), this);
        kiosk->setObjectName(QStringLiteral("KioskGroup"));
        auto* kioskLayout = new QVBoxLayout(kiosk);
        FModifyEmail = new QCheckBox(QStringLiteral("Modify Email Options"), kiosk);
        FModifyEmail->setObjectName(QStringLiteral("ModifyEmailOptionsCheckbox"));
        kioskLayout->addWidget(FModifyEmail);
        Layout()->addRow(kiosk);
        // The email page is looked up at each toggle, and a null result is skipped, so this page
        // does not depend on the other one existing.
        connect(FModifyEmail, &QCheckBox::toggled, this, [this] {
            if (TOptionsPage* email = FDialog.Page(QStringLiteral("taEmail")))
                email->UpdateEnables();
        });
        // Local and web files have matching controls under the prefixes LocalFiles and WebFiles.
        // UpdateEnables builds the names from prefix and ending, so both sets must keep the same
        // endings.
        AddRows({
            CheckRow("COMPortDelayAfterOpeningCheckbox", "Delay after opening", "General Options",
                     "COM Port Delay After Opening"),
            IntSpinRow("COMPortDelayAfterOpeningmSSpin", "Milliseconds", "General Options",
                       "COM Port Delay After Opening mS", 0, 10000),
            CheckRow("HighSpeedDownloadCheckbox", " Use high-speed download", "Preferences", "High speed download",
                     OptionFlag::Hidden),
            CheckRow("BlueToothCompatibilityCheckbox", " BlueTooth Compatibilty ", "Preferences",
                     "BlueTooth Compatibility"),
            CheckRow("LocalFilesSaveAsPlainTextCheckbox", "Save in plain text format", "Files",
                     "LocalFilesSaveAsPlainText"),
            CheckRow("LocalFilesEncryptCheckbox", "Encrypt KVX Files", "Files", "LocalFilesEncrypt"),
            RadiosRow("LocalFilesKVXEncodingRadio", " Local File Save Format ", "XML|JSON|JSON (formatted)", "Files",
                      "LocalFilesKVXEncodingFormat", "-|3|4", 1),
            CheckRow("WebFilesSaveAsPlainTextCheckbox", "Save in plain text format", "Files",
                     "WebFilesSaveAsPlainText"),
            CheckRow("WebFilesEncryptCheckbox", "Encrypt KVX Files", "Files", "WebFilesEncrypt"),
            RadiosRow("WebFilesKVXEncodingRadio", " Web File Save Format ", "XML|JSON|JSON (formatted)", "Files",
                      "WebFilesKVXEncodingFormat", "-|3|4", 1),
        });
        // The two encrypt boxes decide nothing in this page's own rules. UpdateEnables also calls
        // the digests page, however, so listing them here carries a change on to that page.
        RulesFollow({"COMPortDelayAfterOpeningCheckbox", "LocalFilesSaveAsPlainTextCheckbox", "LocalFilesEncryptCheckbox",
                     "WebFilesSaveAsPlainTextCheckbox", "WebFilesEncryptCheckbox"});
    }

    void Load(const TSettingTargets& targets) override
    {
        TOptionsPage::Load(targets);
        // The box is not one of the rows and Store does not save it, so a tick lasts no longer
        // than until the next Load.
        SetCheckedSilently(FModifyEmail, false);
        Get("KioskGroup")->setVisible(FDialog.KioskMode());
    }

    void Store(const TSettingTargets& targets) override
    {
        TOptionsPage::Store(targets);
        bool& highSpeed = GlobalSettings().Preferences.HighSpeedDownload;
        // Must follow the base Store, which writes the value of the hidden row. On Windows 9x that
        // value stands; on other systems the result is false whatever the row held.
        highSpeed = highSpeed && IsWindows9x();
    }

    bool EnableRulesInKioskMode() const override { return true; }

    void UpdateEnables() override
    {
        Grey("ModifyEmailOptionsCheckbox", FDialog.KioskMode());
        // Outside kiosk mode the rules below decide the state of the rows. In kiosk mode they are
        // skipped, so this method neither enables nor greys those controls.
        if (!FDialog.KioskMode()) {
            Grey("COMPortDelayAfterOpeningmSSpin", Checked("COMPortDelayAfterOpeningCheckbox"));
            // Plain text and encryption exclude each other. With LocalFilesSaveAsPlainTextCheckbox
            // ticked, the local encrypt box is greyed and both JSON choices are enabled; unticked,
            // it is the other way round. The XML choice, button 0, is greyed in both cases.
            for (const char* prefix : {"LocalFiles", "WebFiles"}) {
                const QByteArray p(prefix);
                const bool plain = Checked((p + "SaveAsPlainTextCheckbox").constData());
                // The joined name is a temporary that lives until the end of the statement, so the
                // pointer from constData is valid for the whole call.
                Grey((p + "EncryptCheckbox").constData(), !plain);
                Grey((p + "KVXEncodingRadio_0").constData(), false);
                Grey((p + "KVXEncodingRadio_1").constData(), plain);
                Grey((p + "KVXEncodingRadio_2").constData(), plain);
            }
        }
        // Runs in both modes and after this page's own controls are settled. If the dialog gives
        // no such page, the step is skipped.
        if (TOptionsPage* digests = FDialog.Page(QStringLiteral("taDigests")))
            digests->UpdateEnables();
    }

private:
    QCheckBox* FModifyEmail;
};

} // namespace

// The Advanced page looks up the email and digests pages when it needs them, not while it is being
// built, so they need not exist yet when this runs.
void AddSystemPages(TOptionsPageList& pages, IOptionsDialog& dialog, QWidget* parent)
{
    pages.push_back(new TSystemPage(dialog, parent));
    pages.push_back(new TDiagnosticsPage(dialog, parent));
    pages.push_back(new TAdvancedPage(dialog, parent));
}

} // namespace kvw
