// General, Date Formatting and Language pages (COM Port has a file of its own).

#include "foundation/KVWTranslationRoutines.h"
#include "foundation/TimezoneUtilities.h"
#include "foundation/ui/KVWTranslationForms.h"
#include "settings/ProgramSettings.h"
#include "shell/KVWGlobalDeclarations.h"
#include "controls/ControlHelpers.h"
#include "controls/FolderComboFrame.h"
#include "controls/HistoryComboFrame.h"
#include "shell/options/OptionsPage.h"
#include "shell/options/OptionsPages.h"
#include "shell/options/OptionsTexts.h"

#include <QAbstractButton>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace kvw {

namespace {

using K = TOptionKind;
// Joins the time zone texts with '|', the separator the other item lists in these pages use, and
// keeps them as UTF-8 so that constData() can be handed straight to DropDownRow.
const QByteArray& TimeZoneItems()
{
    // Built on the first call and then kept until the program ends, so the pointers taken from
    // constData() stay valid however long a row holds on to them. The texts are fixed at that
    // first call; a later change in what TimeZoneItemText returns does not show up here.
    static const QByteArray items = [] {
        QStringList texts;
        // Items go in by ascending index, so the position in the drop-down is the time zone index.
        // A text with a '|' in it would count as two items and shift the ones after it.
        for (int i = 0; i < kTimezoneCount; ++i)
            texts << TimeZoneItemText(i);
        return texts.join(QLatin1Char('|')).toUtf8();
    }();
    return items;
}

// Finds a radio button by its object name, made of the group name, an underscore and the
// zero-based item: "units_group" with 1 gives "units_group_1". The result is null if the page has
// no such child, so the group's row must be added before this is called and the index must stay
// within its items.
QRadioButton* RadioItem(const TOptionsPage& page, const char* group, int index)
{
    return page.findChild<QRadioButton*>(QString::fromLatin1(group) + QLatin1Char('_') + QString::number(index));
}

// Prompts, start folder, recent files, sounds and units. Most controls are plain rows tied to a
// settings section and key, but the Clear button and the unit radios act at the moment of the
// click, without waiting for Store.
class TGeneralPage : public TOptionsPage
{
public:
    TGeneralPage(IOptionsDialog& dialog, QWidget* parent) : TOptionsPage(dialog, parent, "taGeneral", "General", 41000)
    {
        // The rows come in two batches so that the Clear button can be placed right after the
        // recent files count. The "1|0" at the end of RememberCurrentFolderRadio pairs its items
        // with stored values: the first item stands for 1 and the second for 0, the reverse of
        // their positions.
        AddRows({
            CheckRow("PromptStartingCheckbox", " Prompt before starting", "Prompts", "Starting"),
            CheckRow("PromptStoppingCheckbox", " Prompt before stopping", "Prompts", "Stopping"),
            CheckRow("PromptReusingCheckbox", " Prompt before reusing", "Prompts", "Reusing"),
            CheckRow("PromptExitingCheckbox", " Prompt before exiting Kelvanorix", "Prompts", "Exiting"),
            CheckRow("PromptExportFilenameCheckbox", "Prompt for Export Filename", "Prompts", "ExportFilename"),
            CheckRow("PromptOverwriteExportCheckbox", "Prompt on overwrite of export", "Prompts",
                     "OverwritingExportFiles"),
            CheckRow("PromptOverwriteKVCheckbox", "Prompt before overwriting KV files", "Prompts",
                     "OverwritingKVFiles"),
            CheckRow("PromptFolderCreateCheckbox", "Prompt before creating folders", "Prompts", "FolderCreate"),
            CheckRow("PromptOverwritePDFCheckbox", "Prompt before overwriting PDF", "Prompts", "OverwritingPDFFiles"),
            CheckRow("PromptPDFFilenameCheckbox", "Prompt for PDF filename", "Prompts", "PDFFilename"),
            CheckRow("PromptRecalibrateCheckbox", "Prompt if recal. of logger due", "Prompts", "RecalibrateLogger"),
            CheckRow("PromptSaveEditsCheckbox", "Prompt to save edits", "Prompts", "SaveEdits"),
            CheckRow("PromptUpdateNPSCheckbox", "Prompt to update NPS", "Prompts", "UpdateNPS"),
            CheckRow("PromptStartOnDateTimeCheckbox", "Prompt on start at date and time", "Prompts",
                     "StartOnDateTime"),
            CheckRow("WarnIfInstallationNotDetectedCheckbox", "Warn if installation not detected", "Prompts",
                     "WarnIfInstallationNotDetected", OptionFlag::Hidden),
            CheckRow("PromptColourMismatchCheckbox", "Prompt on logger-NPS color mismatch", "Prompts",
                     "ColourMismatch"),
            CheckRow("WarnIfFileDigestDoesntMatchCheckbox", "Warn if file digest doesn't match", "Prompts",
                     "WarnIfFileDigestDoesntMatch"),
            RadiosRow("RememberCurrentFolderRadio", "", "Remember current folder|Always start in this folder",
                      "Preferences", "RememberCurrentFolder", "1|0"),
            TextRow(K::Folder, "StartFolderCombo", "", "Preferences", "StartDatafileFolder", 0,
                    "History/RecentFolders"),
            IntSpinRow("RecentFilesToKeepInHistorySpin", "Recent files to keep", "Preferences",
                       "FilesToKeepInHistory", 1, 36),
        });
        auto* clear = new QPushButton(QStringLiteral("Clear"), this);
        clear->setObjectName(QStringLiteral("ClearHistoryButton"));
        Layout()->addRow(clear);
        // Empties the list in the global settings directly; Store has no part in it.
        connect(clear, &QPushButton::clicked, this, [] { GlobalSettings().History.RecentFiles.clear(); });
        // units_group has to be added here, before the loop below looks up its buttons by name.
        AddRows({
            CheckRow("ReadTHOnQueryCheckbox", " Read T/H on query of logger", "Preferences",
                     "ReadTemperatureOnLoggerQuery"),
            CheckRow("OpenPreviousFilesCheckbox", "Open previous files on startup", "Preferences",
                     "OpenPreviousFiles"),
            CheckRow("CheckForLoggerOnStartupCheckbox", " Check for logger on startup", "Preferences",
                     "Check for Logger on Startup"),
            CheckRow("LockToolbarsCheckbox", "Lock toolbars", "Preferences", "LockToolbars"),
            CheckRow("SoundInformationCheckbox", "On information messages", "Sounds", "OnInformationMessage"),
            CheckRow("SoundWarningCheckbox", "On warning messages", "Sounds", "OnwarningMessage"),
            CheckRow("SoundErrorCheckbox", "On error messages", "Sounds", "OnErrorMessage"),
            RadiosRow("units_group", " Units ", " Celsius| Fahrenheit", "General Options", "Units"),
        });
        // Item 0 is Celsius and item 1 Fahrenheit, in the order of the units_group texts.
        for (int item = 0; item < 2; ++item) {
            // clicked is not emitted when code calls setChecked, so filling the page from the
            // settings converts nothing. With Celsius in use, a click on item 1 compares true with
            // false and switches; a second click on it compares true with true and does nothing,
            // so temperatures are not converted twice.
            connect(RadioItem(*this, "units_group", item), &QAbstractButton::clicked, this, [this, item] {
                // Only a real change converts the dialog's temperatures.
                if ((item == 1) != FDialog.UnitsFahrenheit())
                    FDialog.SwitchUnits(item == 1);
            });
        }
        // Names the radio group that UpdateEnables reads; a new condition there needs its control
        // listed here too.
        RulesFollow({"RememberCurrentFolderRadio"});
    }

    // Adds one step to the base class work: after the rows are stored, the start folder is also
    // put in its combo's history. This happens on each Store, even if the folder was not edited or
    // the combo is disabled.
    void Store(const TSettingTargets& targets) override
    {
        TOptionsPage::Store(targets);
        auto* folder = Get<TFolderComboFrame>("StartFolderCombo");
        folder->HistoryComboFrame1()->AddToHistory(folder->GetText());
    }

    // The start folder matters only when the second item is chosen, so the combo is disabled while
    // item 0, "Remember current folder", is checked.
    void UpdateEnables() override
    {
        Get<TFolderComboFrame>("StartFolderCombo")->SetEnabled(!Checked("RememberCurrentFolderRadio_0"));
    }
};

// Holds two independent choices, one for displayed dates and one for dates in file names, each a
// radio group with a time zone drop-down that counts only for its last item. FormatDateSourceRadio
// stands apart and enables nothing.
class TDateFormattingPage : public TOptionsPage
{
public:
    TDateFormattingPage(IOptionsDialog& dialog, QWidget* parent)
        : TOptionsPage(dialog, parent, "taDateFormatting", "Date Formatting", 40112)
    {
        // Both drop-downs point into the same text buffer from TimeZoneItems, so their item
        // numbers mean the same zones.
        AddRows({
            RadiosRow("PreferredDisplayDateFormatRadio", "Display dates",
                      "Use Local Time|Use UTC Time|Use this timezone", "General Options",
                      "Preferred Display Date Format"),
            DropDownRow("PreferredDisplayDateFormatUseThisTimezoneCombo", "", TimeZoneItems().constData(),
                        "General Options", "Preferred Display Timezone"),
            RadiosRow("PreferredFilenameDateFormatRadio", "File-name dates",
                      "Use Local Time|Use UTC Time|Use this timezone", "General Options",
                      "Preferred Filename Date Format"),
            DropDownRow("PreferredFilenameDateFormatUseThisTimezoneCombo", "", TimeZoneItems().constData(),
                        "General Options", "Preferred Filename Timezone"),
            RadiosRow("FormatDateSourceRadio", "Date in file names",
                      "Time file was saved|Time of oldest sample in logger|Time of newest sample in logger",
                      "Format Date", "Source"),
        });
        RulesFollow({"PreferredDisplayDateFormatRadio", "PreferredFilenameDateFormatRadio"});
    }

    // Suffix _2 is the third item, "Use this timezone". The two groups are tested separately, so
    // one drop-down can be usable while the other is grey.
    void UpdateEnables() override
    {
        Grey("PreferredDisplayDateFormatUseThisTimezoneCombo", Checked("PreferredDisplayDateFormatRadio_2"));
        Grey("PreferredFilenameDateFormatUseThisTimezoneCombo", Checked("PreferredFilenameDateFormatRadio_2"));
    }
};

// String table number of the language group's text, set as its tag below.
constexpr int kLanguageGroupTextId = 270;

// Language choice and regional date formats. A language click is passed to the dialog at once,
// while the two format fields follow the regional dates radio.
class TLanguagePage : public TOptionsPage
{
public:
    TLanguagePage(IOptionsDialog& dialog, QWidget* parent) : TOptionsPage(dialog, parent, "taLanguage", "Language", 40900)
    {
        AddRows({
            RadiosRow("language_group", " Language ",
                      " Use regional settings| English| Spanish| French| Dutch| German| Portuguese| Italian| Swedish",
                      "General Options", "Language"),
            RadiosRow("RegionalDatesFormatRadio", "",
                      "Use regional settings|Use these formats for Asian languages|Always use these formats",
                      "General Options", "Regional Dates Format"),
            TextRow(K::History, "AlwaysUseShortDateFormatCombo", "Short date format", "General Options",
                    "Always Use Short Date"),
            TextRow(K::History, "AlwaysUseLongDateFormatCombo", "Long date format", "General Options",
                    "Always Use Long Date"),
        });
        // The group takes its caption and items from the string table, in the language chosen.
        SetTag(Get<QGroupBox>("language_group"), kLanguageGroupTextId);
        // The nine items are 0 for regional settings and 1 to 8 for English to Swedish, in the
        // order of the row's texts. The limit must match that list: a smaller one leaves languages
        // without a handler, a larger one makes RadioItem return null.
        for (int item = 0; item < 9; ++item) {
            // The item number itself is passed on, so reordering the texts changes what
            // LanguageChosen receives. Clicking the language already chosen calls it again as
            // well.
            connect(RadioItem(*this, "language_group", item), &QAbstractButton::clicked, this,
                    [this, item] { FDialog.LanguageChosen(item); });
        }
        RulesFollow({"RegionalDatesFormatRadio"});
    }

    void UpdateEnables() override
    {
        // Item 0 relies on the regional settings alone. The other two items both make use of the
        // formats typed here, whether for Asian languages or always, so either one opens both
        // fields.
        const bool ownFormats = !Checked("RegionalDatesFormatRadio_0");
        Get<THistoryComboFrame>("AlwaysUseShortDateFormatCombo")->SetEnabled(ownFormats);
        Get<THistoryComboFrame>("AlwaysUseLongDateFormatCombo")->SetEnabled(ownFormats);
    }
};

} // namespace

// Appends the pages in the order General, COM Port, Date Formatting, Language. The COM Port page
// comes from its own factory function but has to be pushed here to keep its place as second.
void AddGeneralPages(TOptionsPageList& pages, IOptionsDialog& dialog, QWidget* parent)
{
    pages.push_back(new TGeneralPage(dialog, parent));
    pages.push_back(NewCOMPortPage(dialog, parent));
    pages.push_back(new TDateFormattingPage(dialog, parent));
    pages.push_back(new TLanguagePage(dialog, parent));
}

} // namespace kvw
