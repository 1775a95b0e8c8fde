// File Saving, Web Files, Digests, Export and Copy to Clipboard/Excel pages.

#include "datafiles/KV6FormattedFoldersAndFilenames.h"
#include "foundation/KVWTranslationRoutines.h"
#include "settings/ProgramSettings.h"
#include "shell/ShellHelpers.h"
#include "controls/ControlHelpers.h"
#include "controls/HistoryComboFrame.h"
#include "controls/PasswordCapsLockWarning.h"
#include "shell/options/OptionsPage.h"
#include "shell/options/OptionsPages.h"
#include "shell/options/OptionsTexts.h"
#include "shell/options/PathLabel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace kvw {

namespace {

using K = TOptionKind;
using TPreview = QString (*)(const QString&);

// A name or folder template and the preview its sample label shows.
struct TTemplate
{
    // Object name of the combo. The label's name is derived from it: DefaultKVXFolderCombo gets
    // DefaultKVXFolderComboSample. The pointer is kept for the life of the page, so it must point
    // to a string literal.
    const char* Combo;
    // Plain function that turns the template text into the sample text. Being a bare pointer, it
    // can be copied freely with the struct.
    TPreview Preview;
};

// Template combos with their sample labels, refreshed at show and on every change.
class TTemplatePage : public TOptionsPage
{
public:
    using TOptionsPage::TOptionsPage;

    // Refreshes each sample explicitly after the rows are filled. Relying on editTextChanged would
    // not do: Qt sends it on a real change, so a combo loaded with the text it already has would
    // leave its sample unset.
    void Load(const TSettingTargets& targets) override
    {
        TOptionsPage::Load(targets);
        for (const TTemplate& t : FTemplates)
            RefreshSample(t);
    }

protected:
    // Call it after AddRows, since it looks up each combo and its place in the layout. For each
    // template it puts a label under the combo, connects the combo to the refresh and remembers
    // the template for Load.
    void AddSamples(std::initializer_list<TTemplate> templates)
    {
        for (const TTemplate& t : templates) {
            auto* sample = new TPathLabel(this);
            sample->setObjectName(QString::fromLatin1(t.Combo) + QStringLiteral("Sample"));
            // The row is asked for afresh each time because every insertion moves the later rows
            // down. With a file name in row 0 and a folder in row 2, the first sample takes row 1,
            // the folder moves to row 3 and its sample goes into row 4.
            int row = 0;
            // Required as an output of getWidgetPosition; its value is not used afterwards.
            QFormLayout::ItemRole role = QFormLayout::FieldRole;
            Layout()->getWidgetPosition(Get(t.Combo), &row, &role);
            Layout()->insertRow(row + 1, QString(), sample);
            auto* combo = Get<THistoryComboFrame>(t.Combo);
            // The template is captured by copy. The loop variable refers to an element of the
            // initializer list, which is gone by the time the user types, so capturing it by
            // reference would leave a dangling reference.
            const auto refresh = [this, t] { RefreshSample(t); };
            connect(combo->Combo(), &QComboBox::editTextChanged, this, refresh);
            // Load goes through this list, so a template missing from it would get no sample until
            // the first edit.
            FTemplates.push_back(t);
        }
    }

private:
    // Finds label and combo by name and uses both unchecked, so it may be called just for
    // templates that went through AddSamples.
    void RefreshSample(const TTemplate& t)
    {
        // Shortened again at every resize: at the first fill the label is not laid out yet.
        auto* sample = findChild<TPathLabel*>(QString::fromLatin1(t.Combo) + QStringLiteral("Sample"));
        // Reads the text in the box, not the stored setting, so the sample follows changes that
        // have not been applied yet.
        sample->SetPath(t.Preview(Get<THistoryComboFrame>(t.Combo)->GetText()));
    }

    // Filled by the constructors of the derived pages through AddSamples, then read at each Load.
    std::vector<TTemplate> FTemplates;
};

// Adds no behaviour to the template page: the constructor names the rows and says which preview
// belongs to which combo.
class TFileSavingPage : public TTemplatePage
{
public:
    TFileSavingPage(IOptionsDialog& dialog, QWidget* parent)
        : TTemplatePage(dialog, parent, "taFileSaving", "File Saving", 40101)
    {
        const unsigned trim = OptionFlag::Trim;
        // Four boxes carry the same caption, each belonging to the combo above it. Object name and
        // settings key tell them apart, so take care to keep the pairs together when moving rows.
        // The last row is stored under Prompts, not Files.
        AddRows({
            TextRow(K::History, "DefaultKVXFilenameCombo", "KVX file name", "Files", "DefaultKVFilename", trim,
                    "Files/DefaultKVFilenameHistory"),
            CheckRow("UseTheseSaveSettingsKVXFilesCheckbox", "Also use these settings when I save files manually",
                     "Files", "UseTheseSaveSettingsKVXFiles"),
            TextRow(K::History, "DefaultKVXFolderCombo", "KVX folder", "Files", "DefaultKVFolder", trim,
                    "Files/DefaultKVFolderHistory"),
            CheckRow("UseTheseSaveSettingsKVXFolderCheckbox", "Also use these settings when I save files manually",
                     "Files", "UseTheseSaveSettingsKVXFolder"),
            TextRow(K::History, "DefaultPDFFilenameCombo", "PDF file name", "Files", "DefaultPDFFilename", trim,
                    "Files/DefaultPDFFilenameHistory"),
            CheckRow("UseTheseSaveSettingsPDFFilesCheckbox", "Also use these settings when I save files manually",
                     "Files", "UseTheseSaveSettingsPDFFiles"),
            TextRow(K::History, "DefaultPDFFolderCombo", "PDF folder", "Files", "DefaultPDFFolder", trim,
                    "Files/DefaultPDFFolderHistory"),
            CheckRow("UseTheseSaveSettingsPDFFolderCheckbox", "Also use these settings when I save files manually",
                     "Files", "UseTheseSaveSettingsPDFFolder"),
            CheckRow("OpenPDFAfterSaveCheckbox", "Open PDF after save", "Prompts", "OpenPDFAfterSave"),
        });
        // The names must match the combos created above. Both folders share one preview, while KVX
        // and PDF file names have one each.
        AddSamples({{"DefaultKVXFilenameCombo", PreviewFormattedKVXFileName},
                    {"DefaultKVXFolderCombo", PreviewFormattedFolder},
                    {"DefaultPDFFilenameCombo", PreviewFormattedPDFFileName},
                    {"DefaultPDFFolderCombo", PreviewFormattedFolder}});
    }
};

// Web counterpart of the File Saving page, without the boxes about manual saving.
class TWebFilesPage : public TTemplatePage
{
public:
    TWebFilesPage(IOptionsDialog& dialog, QWidget* parent)
        : TTemplatePage(dialog, parent, "taWebFiles", "Web Files", 40110)
    {
        const unsigned trim = OptionFlag::Trim;
        AddRows({
            TextRow(K::History, "DefaultWebKVXFilenameCombo", "Web KVX file name", "Files", "DefaultWebKVFilename",
                    trim, "Files/DefaultWebKVFilenameHistory"),
            TextRow(K::History, "DefaultWebKVXFolderCombo", "Web KVX folder", "Files", "DefaultWebKVFolder", trim,
                    "Files/DefaultWebKVFolderHistory"),
            TextRow(K::History, "DefaultWebPDFFilenameCombo", "Web PDF file name", "Files",
                    "DefaultWebPDFFilename", trim, "Files/DefaultWebPDFFilenameHistory"),
            TextRow(K::History, "DefaultWebPDFFolderCombo", "Web PDF folder", "Files", "DefaultWebPDFFolder", trim,
                    "Files/DefaultWebPDFFolderHistory"),
        });
        // File names use the same previews as local files; folders use a web version of their own.
        AddSamples({{"DefaultWebKVXFilenameCombo", PreviewFormattedKVXFileName},
                    {"DefaultWebKVXFolderCombo", PreviewFormattedWebFolder},
                    {"DefaultWebPDFFilenameCombo", PreviewFormattedPDFFileName},
                    {"DefaultWebPDFFolderCombo", PreviewFormattedWebFolder}});
    }
};

// The two keys, each with its confirmation, and the explanation of the file formats chosen on
// the Advanced page.
class TDigestsPage : public TOptionsPage
{
public:
    // The control names are built as LocalFiles or WebFiles plus a common ending, and the methods
    // below put them together again in loops. Renaming one control of a pair breaks the lookup for
    // that pair.
    TDigestsPage(IOptionsDialog& dialog, QWidget* parent) : TOptionsPage(dialog, parent, "taDigests", "Digests", 40111)
    {
        AddRows({
            CheckRow("LocalFilesUseProvidedKeyCheckbox", "Use this key for local file digests", "Files",
                     "LocalFilesUseProvidedKey"),
            TextRow(K::Secret, "LocalFilesDigestKeyEdit", "Key", "Files", "LocalFilesDigestKey"),
        });
        // The rows come in two batches so that each key is directly followed by its confirmation
        // and its explanation.
        AddConfirmation("LocalFilesDigestKeyConfirm");
        AddInformation("LocalFilesKVXInformationLabel");
        AddRows({
            CheckRow("WebFilesUseProvidedKeyCheckbox", "Use this key for web file digests", "Files",
                     "WebFilesUseProvidedKey"),
            TextRow(K::Secret, "WebFilesDigestKeyEdit", "Key", "Files", "WebFilesDigestKey"),
        });
        AddConfirmation("WebFilesDigestKeyConfirm");
        AddInformation("WebFilesKVXInformationLabel");
        auto* warning = new TfrPasswordCapsLockWarning(this);
        warning->setObjectName(QStringLiteral("PasswordCapsLockWarningFrame"));
        Layout()->addRow(warning);
        // Both boxes decide which key fields are usable and also change the explanation texts.
        RulesFollow({"LocalFilesUseProvidedKeyCheckbox", "WebFilesUseProvidedKeyCheckbox"});
    }

    void Load(const TSettingTargets& targets) override
    {
        // Must come first, as the lines below copy the keys it loads. The confirmations are not
        // rows, so nothing else fills them; if they stayed empty, Validate would reject an
        // untouched page that uses a key.
        TOptionsPage::Load(targets);
        // The confirmations start equal to the keys.
        Get<QLineEdit>("LocalFilesDigestKeyConfirm")->setText(Get<QLineEdit>("LocalFilesDigestKeyEdit")->text());
        Get<QLineEdit>("WebFilesDigestKeyConfirm")->setText(Get<QLineEdit>("WebFilesDigestKeyEdit")->text());
    }

    void UpdateEnables() override
    {
        // In kiosk mode the page stays greyed; only its texts say why.
        for (const char* prefix : {"LocalFiles", "WebFiles"}) {
            // Joining it to an ending gives the full name, for instance LocalFiles +
            // DigestKeyEdit. The joined array is a temporary that lives to the end of the
            // statement, so its constData() may be passed straight to the call but not kept.
            const QByteArray p(prefix);
            const bool useKey = Checked((p + "UseProvidedKeyCheckbox").constData());
            if (!FDialog.KioskMode()) {
                // Key and confirmation are switched together. Greying leaves their text in place,
                // so ticking the box again brings back the earlier entry.
                Grey((p + "DigestKeyEdit").constData(), useKey);
                Grey((p + "DigestKeyConfirm").constData(), useKey);
            }
        }
        // Outside the loop because one call handles both kinds of file, and outside the kiosk test
        // because the texts are set in that mode too.
        RefreshInformation();
    }

    // The information texts read the file-format choice of the Advanced page.
    void RefreshInformation()
    {
        // May be null; the texts then stay at the kiosk wording they start with.
        TOptionsPage* advanced = FDialog.Page(QStringLiteral("taAdvanced"));
        for (const bool web : {false, true}) {
            // Used for names on two pages: the format boxes on the Advanced page and the key box
            // and label on this one.
            const QByteArray p = web ? "WebFiles" : "LocalFiles";
            QString text = kKioskInformationText;
            if (!FDialog.KioskMode() && advanced != nullptr) {
                // Looks on the Advanced page, unlike Checked, which looks on this page. A box that
                // is not found counts as unticked.
                const auto checked = [advanced](const QByteArray& name) {
                    const auto* box = advanced->Get<QAbstractButton>(name.constData());
                    return box != nullptr && box->isChecked();
                };
                // Takes the current state of all three boxes, so the explanation matches what is
                // on screen before anything is applied. For web files these are
                // WebFilesSaveAsPlainTextCheckbox, WebFilesEncryptCheckbox and
                // WebFilesUseProvidedKeyCheckbox.
                text = DigestInformationText(web, checked(p + "SaveAsPlainTextCheckbox"),
                                             checked(p + "EncryptCheckbox"),
                                             Checked((p + "UseProvidedKeyCheckbox").constData()));
            }
            Get<QLabel>((p + "KVXInformationLabel").constData())->setText(text);
        }
    }

    // Has to be true for the kiosk text to appear, since UpdateEnables is what sets it. The method
    // itself leaves the key fields alone in that mode.
    bool EnableRulesInKioskMode() const override { return true; }

    // Reports at most one error: local files are checked first, and a difference there hides one
    // in the web key until it is corrected. An empty list means the page is in order.
    QList<TOptionsError> Validate() const override
    {
        const std::pair<const char*, const char*> keys[] = {
            {"LocalFiles", "Local files digest key and confirm are different"},
            {"WebFiles", "Web files digest key and confirm are different"},
        };
        for (const auto& [prefix, message] : keys) {
            const QByteArray p(prefix);
            // A key that is not in use is not compared, so a difference in greyed fields cannot
            // keep the user from applying.
            if (!Checked((p + "UseProvidedKeyCheckbox").constData()))
                continue;
            // Blanks at either end are ignored: "abc " and "abc" agree, while "abc" and "ABC" do
            // not. Two empty fields count as equal.
            if (Get<QLineEdit>((p + "DigestKeyEdit").constData())->text().trimmed() !=
                Get<QLineEdit>((p + "DigestKeyConfirm").constData())->text().trimmed())
                return {{Translate(QString::fromLatin1(message)), 907947}};
        }
        return {};
    }

private:
    // Creates a bare line edit instead of a settings row, so the repeated key is neither loaded
    // nor stored by the base class. It serves just for the comparison in Validate.
    void AddConfirmation(const char* name)
    {
        auto* confirm = new QLineEdit(this);
        confirm->setObjectName(QString::fromLatin1(name));
        confirm->setEchoMode(QLineEdit::Password);
        // QLineEdit cuts longer text, including what Load copies in. A key field holding more than
        // 32 characters would therefore differ from its confirmation.
        confirm->setMaxLength(32);
        Layout()->addRow(QStringLiteral("Confirm"), confirm);
    }

    // Makes an empty label across the full width of the form; RefreshInformation supplies the
    // text. Word wrap keeps a long explanation from widening the dialog.
    void AddInformation(const char* name)
    {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        Layout()->addRow(label);
    }

};

// Rows without dependencies between them; the one special step is the reworking of the file type
// in Store.
class TExportPage : public TOptionsPage
{
public:
    TExportPage(IOptionsDialog& dialog, QWidget* parent) : TOptionsPage(dialog, parent, "taExport", "Export", 40600)
    {
        // The settings keys contain spaces and are written exactly as they are looked up, so
        // tidying them would lose stored values. Exported Data has values of its own: 1 for
        // temperature, 2 for humidity and 3 for both. The Annotation row carries the Hidden flag
        // but keeps its place in the settings.
        AddRows({
            RadiosRow("FieldDelimiterRadioGroup", " Field Delimiter ", " space| tab| comma| semicolon",
                      "Export Options", "Field Delimiter"),
            TextRow(K::Edit, "ASCII_filetype_edit_box", "File type", "Export Options", "ASCII Filetype",
                    OptionFlag::Trim),
            IntSpinRow("export_columns_spin_edit_box", "Columns", "Export Options", "Columns", 1, 99999),
            IntSpinRow("export_averaging_spin_edit_box", "Averaging", "Export Options", "Averaging", 1, 99999),
            RadiosRow("DateFormatRadioGroup", " Date Format ",
                      " No date| Use local setting| MM:SS| HH:MM:SS| Seconds since 1980| Days since 1900",
                      "Export Options", "Date Format"),
            RadiosRow("SampleRangeRadioGroup", " Sample Range ",
                      " Entire Record| Visible Window| From Start to End Markers", "Export Options", "Sample Range"),
            CheckRow("QuotedTextCheckbox", " Quoted Text", "Export Options", "Quoted Text"),
            CheckRow("AnnotationCheckbox", " Annotation", "Export Options", "Annotation", OptionFlag::Hidden),
            RadiosRow("ExportedDataRadio", "", "Temperature|Humidity |Temperature and Humidity", "Export Options",
                      "Exported Data", "1|2|3", 2),
            CheckRow("ExportValuesCheckbox", " Values", "Export Options", "Export Values"),
            CheckRow("ExportSummaryCheckbox", " Summary", "Export Options", "Export Summary"),
            CheckRow("ExportStatsCheckbox", " Statistics", "Export Options", "Export Stats"),
            CheckRow("ExportMSAccessTTVCheckbox", "Export MS Access TTV Statistics", "Export Options",
                     "Export MS Access TTV"),
            CheckRow("IncludeMSAccessHeaderRowCheckbox", "Include header row", "Export Options",
                     "Include MS Access Header Row"),
        });
    }

    void Store(const TSettingTargets& targets) override
    {
        // Stores the file type as typed first; the reference below then lets ExportFileTypeText
        // replace it in the settings. Done earlier, the result would be overwritten by the base
        // class.
        TOptionsPage::Store(targets);
        QString& fileType = GlobalSettings().ExportOptions.ASCIIFiletype;
        fileType = ExportFileTypeText(fileType);
    }
};

// Consists of check boxes alone, each independent of the others, so the base class handles
// everything.
class TCopyPage : public TOptionsPage
{
public:
    TCopyPage(IOptionsDialog& dialog, QWidget* parent)
        : TOptionsPage(dialog, parent, "taCopytoClipboardExcel", "Copy to Clipboard, Excel", 100000)
    {
        // The rows write to three sections: Graph Display, Copy to Excel and Copy to Clipboard.
        // IncludeDate occurs in both copy sections, so it is the section that separates the
        // spreadsheet's date option from the clipboard's.
        AddRows({
            CheckRow("PromptForExcelFilenameCheckbox", "Prompt for spreadsheet filename", "Graph Display",
                     "PromptForExcelFilename"),
            CheckRow("PromptBeforeOverwritingExcelFileCheckbox", "Prompt before overwriting spreadsheet",
                     "Graph Display", "PromptBeforeOverwritingExcelFile"),
            CheckRow("OpenSpreadsheetAfterCopyCheckbox", "Open spreadsheet after copy", "Graph Display",
                     "OpenSpreadsheetAfterCopy"),
            CheckRow("ExcelIncludeDateCheckbox", "Include date with samples", "Copy to Excel", "IncludeDate"),
            CheckRow("ExcelIncludeShippingDataCheckbox", "Include logger user data", "Copy to Excel",
                     "IncludeShippingData"),
            CheckRow("ExcelIncludeSerialNumberCheckbox", "Include logger serial number", "Copy to Excel",
                     "IncludeSerialNumber"),
            CheckRow("ExcelIncludeSamplePeriodCheckbox", "Include Sample Period", "Copy to Excel",
                     "IncludeSamplePeriod"),
            CheckRow("ExcelIncludeTMeanCheckbox", "Include T Mean", "Copy to Excel", "IncludeTMean"),
            CheckRow("ExcelIncludeTLimitsCheckbox", "Include T Limits", "Copy to Excel", "IncludeTLimits"),
            CheckRow("ExcelIncludeTMinCheckbox", "Include T Minimum", "Copy to Excel", "IncludeTMin"),
            CheckRow("ExcelIncludeTMaxCheckbox", "Include T Maximum", "Copy to Excel", "IncludeTMax"),
            CheckRow("ExcelIncludeHMeanCheckbox", "Include H Mean", "Copy to Excel", "IncludeHMean"),
            CheckRow("ExcelIncludeHLimitsCheckbox", "Include H Limits", "Copy to Excel", "IncludeHLimits"),
            CheckRow("ExcelIncludeHMinCheckbox", "Include H Minimum", "Copy to Excel", "IncludeHMin"),
            CheckRow("ExcelIncludeHMaxCheckbox", "Include H Maximum", "Copy to Excel", "IncludeHMax"),
            CheckRow("ExcelIncludeBriefTTVCheckbox", "Include Brief TTV", "Copy to Excel", "IncludeBriefTTV"),
            CheckRow("ExcelIncludeDetailedTTVCheckbox", "Include Detailed TTV", "Copy to Excel",
                     "IncludeDetailedTTV"),
            CheckRow("ExcelIncludeRICheckbox", "Include Refrigeration Index", "Copy to Excel", "IncludeRI"),
            CheckRow("ExcelIncludeROCCheckbox", "Include Rate of Cooling", "Copy to Excel", "IncludeROC"),
            CheckRow("ExcelIncludePHICheckbox", "Include PHI", "Copy to Excel", "IncludePHI"),
            CheckRow("ExcelIncludeBCCheckbox", "Include Product Cooling", "Copy to Excel", "IncludeBC"),
            CheckRow("ExcelIncludeMKTCheckbox", "Include MKT", "Copy to Excel", "IncludeMKT"),
            CheckRow("ExcelIncludePICheckbox", "Include Product Integrity", "Copy to Excel", "IncludePI"),
            CheckRow("ClipboardIncludeDateCheckbox", "Include date", "Copy to Clipboard", "IncludeDate"),
        });
    }
};

} // namespace

// Appends to the list without clearing it, in the order given here. The Digests page needs the
// Advanced page, which is not created here, but it looks it up by name at each refresh, so the
// order of creation does not matter.
void AddFilePages(TOptionsPageList& pages, IOptionsDialog& dialog, QWidget* parent)
{
    pages.push_back(new TFileSavingPage(dialog, parent));
    pages.push_back(new TWebFilesPage(dialog, parent));
    pages.push_back(new TDigestsPage(dialog, parent));
    pages.push_back(new TExportPage(dialog, parent));
    pages.push_back(new TCopyPage(dialog, parent));
}

} // namespace kvw
