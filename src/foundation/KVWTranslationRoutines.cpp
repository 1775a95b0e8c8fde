/*
 * Texts, help files and date names of the user interface are chosen here for one process-wide
 * language number. InitialiseLanguage turns the setting, or the regional name from the
 * environment, into that number and a two-letter code; the number steers the table lookups through
 * TranslateText, the code names the help and manual files. The results go into
 * ProgramFolderOptions and, through the hooks, to the main window and the date names.
 * InitialiseLanguage does not load the installed string tables itself, so
 * LoadInstalledStringTables has to run before it for its texts to come from them.
 */
#include "foundation/KVWTranslationRoutines.h"

#include "foundation/ExceptionRecorder.h"
#include "foundation/FileUtilities.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KVWStartupLog.h"
#include "foundation/KVWStringTable.h"
#include "foundation/ProgramFolders.h"

#include <QFileInfo>
#include <QStringList>

#include <atomic>

namespace kvw {
namespace {

std::atomic<int> gCurrentLanguage{1};

// Each base lies one below the id of its first name: January is 1309 + 0 + 1 = 1310 and December
// 1309 + 11 + 1 = 1321.
constexpr int kLongMonthBase = 1309;
constexpr int kShortMonthBase = 1339;
constexpr int kLongDayBase = 1299;
constexpr int kShortDayBase = 1329;
constexpr int kHelpNotFoundContext = 50425;
constexpr int kNoHelpTextId = 512;

// The array's own text is passed as the fallback, so a name stays as it was when neither the
// current language nor English has an entry.
template <std::size_t N>
void TranslateNames(std::array<QString, N>* names, int base)
{
    for (std::size_t i = 0; i < N; ++i) {
        (*names)[i] = TranslateText((*names)[i], base + static_cast<int>(i) + 1);
    }
}

// Reads the English block whatever the current language is; a name without an entry comes out
// empty, as there is no fallback here.
template <std::size_t N>
void EnglishNames(std::array<QString, N>* names, int base)
{
    for (std::size_t i = 0; i < N; ++i) {
        (*names)[i] = StringTableEntry(base + static_cast<int>(i) + 1);
    }
}

bool HelpExists(const QString& name)
{
    return QFileInfo::exists(name);
}

// Looks for the help of the chosen language where the program keeps it; empty when not found.
QString FindLanguageHelp(const QString& name)
{
    // The first existing file wins, in a fixed order: shared data folder, installed data folder,
    // desktop. The shared folder is tried only for an InstallationType of at most 1 and a program
    // run from a network drive.
    const TProgramFolderOptions& folders = ProgramFolderOptions();
    if (folders.InstallationType <= 1 && ExeFolderIsOnNetworkDrive()) {
        const QString shared = GetSharedDataFolder() + name;
        LogStartupInfo(QStringLiteral("Kelvanorix is running from a network drive - checking shared data folder "
                                      "current language HTML help: %1").arg(shared));
        if (HelpExists(shared)) {
            LogStartupInfo(QStringLiteral("Assigning shared data folder current language HTML help: %1").arg(shared));
            return shared;
        }
    }
    // The installation keeps its help in its share folder, not beside the program file.
    const QString beside = GetInstalledDataFolder() + name;
    LogStartupMessage(QStringLiteral("Checking for installed current language HTML help: %1").arg(beside));
    if (HelpExists(beside)) {
        LogStartupMessage(QStringLiteral("Assigning installed current language HTML help: %1").arg(beside));
        return beside;
    }
    // Help from the desktop is only taken when the user allowed it: the desktop is no place the
    // installation controls.
    if (LanguageOptions().SearchDesktopForHelp) {
        const QString desktop = DesktopFolder() + QStringLiteral("Kelvanorix/") + name;
        LogStartupMessage(QStringLiteral("Checking for desktop current language HTML help: %1").arg(desktop));
        if (HelpExists(desktop)) {
            LogStartupMessage(QStringLiteral("Assigning desktop current language HTML help: %1").arg(desktop));
            return desktop;
        }
    }
    return {};
}

// Missing help is told once, not at every start. Help in English for want of a translation is a
// notice: a dialog before any window would stop a first start for something that can wait.
enum class THelpLoss { Translation, All };

// The message text itself is the memory of what was told, so a different text, such as the same
// loss worded in another language, is shown again. It is stored before the hooks are looked at, so
// a message with an empty hook still counts as told.
void TellMissingHelp(const TLanguageHooks& hooks, const QString& text, int helpContext, THelpLoss loss)
{
    TLanguageOptions& options = LanguageOptions();
    if (options.MissingHelpTold == text) {
        return;
    }
    options.MissingHelpTold = text;
    if (loss == THelpLoss::Translation) {
        if (hooks.ShowNotice)
            hooks.ShowNotice(text);
    } else if (hooks.ShowError) {
        hooks.ShowError(text, helpContext);
    }
}

// The code can name a language the string table lacks: with "PL" the texts are English, yet the
// help is still sought under that code first and the English file only afterwards.
void ChooseHelpFile(const TLanguageHooks& hooks, const QString& code)
{
    const QString name = HelpFileNameForCode(code);
    QString help = FindLanguageHelp(name);
    if (!help.isEmpty()) {
        LanguageOptions().MissingHelpTold.clear();  // a later loss is worth telling again
    }
    // With the code "EN" that very file has just been looked for, so the English fallback and its
    // notice are passed over.
    if (help.isEmpty() && name != HelpFileNameForCode(QStringLiteral("EN"))) {
        const QString english = GetDefaultCHMHelpFileName();
        LogStartupAlert(QStringLiteral("HTML help for current language not found. Checking for default English "
                                       "language help file: %1").arg(english));
        if (HelpExists(english)) {
            LogStartupAlert(QStringLiteral("Assigning English language HTML help: %1").arg(english));
            help = english;
            TellMissingHelp(hooks,
                            QStringLiteral("The Kelvanorix help file for the selected language was not found.  "
                                           "English language help will be used instead."),
                            kHelpNotFoundContext, THelpLoss::Translation);
        }
    }
    if (help.isEmpty()) {
        LogStartupError(QStringLiteral("No HTML help found: %1").arg(QString()));
        TellMissingHelp(hooks, TranslateText(QStringLiteral("No Kelvanorix help file was found"), kNoHelpTextId), 0,
                        THelpLoss::All);
    }
    // Stored even when empty, so that a file found for an earlier language does not stay in use
    // after the options change.
    ProgramFolderOptions().CHMHelpFileName = help;
}

void ChooseManual(const QString& code)
{
    const QString manual = GetInstalledDataFolder() + ManualFileNameForCode(code);
    const QString english = GetDefaultPDFHelpFileName();
    // The default English path stays the choice even when neither file exists, and a missing
    // manual is only logged, not shown to the user.
    QString chosen = english;
    if (HelpExists(manual)) {
        LogStartupMessage(QStringLiteral("Assigning current language PDF help file: %1").arg(manual));
        chosen = manual;
    } else {
        LogStartupMessage(QStringLiteral("PDF help file not found: %1").arg(manual));
        if (HelpExists(english)) {
            LogStartupMessage(QStringLiteral("Assigning English PDF help file: %1").arg(english));
        } else {
            LogStartupMessage(QStringLiteral("No PDF help file found: %1").arg(english));
        }
    }
    ProgramFolderOptions().PDFHelpFileName = chosen;
}

}  // namespace

int CurrentLanguage()
{
    return gCurrentLanguage.load();
}

void SetCurrentLanguage(int language)
{
    // An out-of-range number becomes 1, which keeps the block offset in TranslateText between 0
    // and 14000.
    gCurrentLanguage.store(language >= 1 && language <= kLanguageCount ? language : 1);
}

QString TranslateText(const QString& text, int id)
{
    // The mark is tested before the id, so it wins even when an id is given; a single underscore
    // is taken off.
    if (text.endsWith(QLatin1Char('_'))) {
        return text.chopped(1);
    }
    if (id == 0 || id == -1) {
        return text;
    }
    // Id 1310 in language 5 is looked up as 1310 + 2000 x 4 = 9310; in language 1 the offset is 0
    // and this is already the English entry.
    const QString translated = StringTableEntry(id + kStringTableBlockSize * (CurrentLanguage() - 1));
    if (!translated.isEmpty()) {
        return translated;
    }
    const QString english = StringTableEntry(id);
    return english.isEmpty() ? text : english;
}

QStringList TranslateTextItems(int id)
{
    // With "a||c" against the English "A|B|C" the result is a, B, c. The number of items is that
    // of the translated entry: extra ones stay as they are, and ones missing at its end are not
    // added.
    QStringList items = TranslateText(QString(), id).split(QLatin1Char('|'));
    const QStringList english = StringTableEntry(id).split(QLatin1Char('|'));
    for (qsizetype i = 0; i < items.size() && i < english.size(); ++i)
        if (items.at(i).isEmpty())
            items[i] = english.at(i);
    return items;
}

// Id 0 means that no lookup takes place; only a closing underscore is removed.
QString Translate(const QString& text)
{
    return TranslateText(text, 0);
}

QString TranslateFormatById(const QString& format, const FormatArgs& args, int id)
{
    // The lookup sits inside the try as well, so a translation whose placeholders do not fit the
    // arguments costs only the filled-in text and not the caller's work.
    try {
        return FormatChecked(TranslateText(format, id), args, DefaultFormatSettings());
    } catch (const std::exception& error) {
        RecordException(QStringLiteral("Formatted Translation"), QString::fromUtf8(error.what()));
    }
    return format;
}

QString TranslateFormat(const QString& format, const FormatArgs& args)
{
    return TranslateFormatById(format, args, 0);
}

// One instance for the process, made at first use. Callers change it through the reference, and
// TellMissingHelp and ChooseHelpFile write to it too.
TLanguageOptions& LanguageOptions()
{
    static TLanguageOptions options;
    return options;
}

// A regional name without a row leaves the language at 1 while `code` still gets its own two
// letters: "pl_PL" gives 1 and "PL". A setting below 0 or above 8 gives 1 and "EN".
int LanguageForSetting(int setting, const QString& regionalName, QString* code)
{
    int language = 1;
    QString chosen = QStringLiteral("EN");
    if (setting >= 1 && setting <= kLanguageCount) {
        language = setting;
        chosen = LanguageCode(setting);
    } else if (setting == 0) {
        chosen = regionalName.left(2).toUpper();
        // The system names Swedish "sv"; the table and the help files say "SE".
        if (chosen == QLatin1String("SV")) {
            chosen = QStringLiteral("SE");
        }
        for (int row = 1; row <= kLanguageCount; ++row) {
            if (LanguageCode(row) == chosen) {
                language = row;
                break;
            }
        }
    }
    if (code != nullptr) {
        *code = chosen;
    }
    return language;
}

// The first variable that names a real language comes back whole, character set included. A C or
// POSIX value does not end the search: with LC_ALL=C, no LC_MESSAGES and LANG=de_DE.UTF-8 the
// result is "de_DE.UTF-8".
QString RegionalLanguageName()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (value.isEmpty()) {
            continue;
        }
        // The C locale names no language, whatever its character set ("C.UTF-8").
        const QString language = value.section(QLatin1Char('.'), 0, 0);
        if (language != QLatin1String("C") && language != QLatin1String("POSIX")) {
            return value;
        }
    }
    // LanguageForSetting cuts this to "EN".
    return QStringLiteral("ENU");
}

TTranslatedDateNames EnglishDateNames()
{
    TTranslatedDateNames names;
    EnglishNames(&names.LongMonthNames, kLongMonthBase);
    EnglishNames(&names.ShortMonthNames, kShortMonthBase);
    EnglishNames(&names.LongDayNames, kLongDayBase);
    EnglishNames(&names.ShortDayNames, kShortDayBase);
    return names;
}

// The names passed in may already be translated: a table entry takes their place, so a change of
// language needs no step back to English first.
TTranslatedDateNames TranslateDateNames(const TTranslatedDateNames& current)
{
    TTranslatedDateNames names = current;
    TranslateNames(&names.LongMonthNames, kLongMonthBase);
    TranslateNames(&names.ShortMonthNames, kShortMonthBase);
    TranslateNames(&names.LongDayNames, kLongDayBase);
    TranslateNames(&names.ShortDayNames, kShortDayBase);
    return names;
}

// Each language is handled alone: one without a file is skipped and its block left as it is, so a
// result below 8 is no error.
int LoadInstalledStringTables()
{
    const QString folder = GetInstalledDataFolder() + QStringLiteral("strings/");
    int loaded = 0;
    for (int language = 1; language <= kLanguageCount; ++language) {
        const QString name = folder + QStringLiteral("KVWStrings_%1.txt").arg(LanguageCode(language));
        if (QFileInfo(name).isFile() && LoadStringTableBlock(language, name)) {
            LogStartupMessage(QStringLiteral("Loaded string table %1").arg(name));
            ++loaded;
        }
    }
    return loaded;
}

void InitialiseLanguage(const TLanguageHooks& hooks)
{
    const int setting = LanguageOptions().Language;
    QString code;
    int language = 1;
    if (setting == 0) {
        const QString regional = RegionalLanguageName();
        LogStartupMessage(QStringLiteral("Reading language ID: \"%1\"").arg(regional.left(2).toUpper()));
        language = LanguageForSetting(0, regional, &code);
    } else {
        language = LanguageForSetting(setting, QString(), &code);
    }
    // Set before the files are chosen, because ChooseHelpFile may translate its message, and
    // before the date names are translated below.
    SetCurrentLanguage(language);

    ChooseHelpFile(hooks, code);
    ChooseManual(code);

    LogStartupMessage(QStringLiteral("Translating main form items"));
    if (hooks.TranslateMainForm) {
        hooks.TranslateMainForm();
    }
    // The names are fetched, translated and handed back, so with either hook empty the step is
    // left out.
    if (hooks.CurrentDateNames && hooks.SetDateNames) {
        hooks.SetDateNames(TranslateDateNames(hooks.CurrentDateNames()));
    }
}

}  // namespace kvw
