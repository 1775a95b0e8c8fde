#pragma once

#include "foundation/FormatArg.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace kvw {

// Language numbers: 1 English, 2 Spanish, 3 French, 4 Dutch, 5 German, 6 Portuguese, 7 Italian,
// 8 Swedish. The current language is process-wide, 1 until the start-up chooses one.
int CurrentLanguage();
void SetCurrentLanguage(int language);

// A text ending in "_" is shown without it and never looked up; id 0 or -1 gives the text as it
// stands; otherwise the entry of the current language, else the English entry, else the text.
QString TranslateText(const QString& text, int id);
QString Translate(const QString& text);
// The '|'-separated items of entry `id` in the current language: an item the language leaves
// empty takes the English entry's, as a whole entry does (a radio group's captions).
QStringList TranslateTextItems(int id);

// The translated format filled in with the arguments. A format fault is recorded as
// "Formatted Translation" and the untranslated format comes back as it stands.
QString TranslateFormatById(const QString& format, const FormatArgs& args, int id);
QString TranslateFormat(const QString& format, const FormatArgs& args);

// Options the shell fills from its settings before the language is chosen.
struct TLanguageOptions {
    int Language = 0;                  // [General Options] Language: 0 the regional settings, 1..8
    bool SearchDesktopForHelp = false;  // also take help from the desktop's "Kelvanorix" folder
    // The missing-help message the user was last told, kept in the settings so that a later start
    // does not tell it again; empty once the language's own help is found.
    QString MissingHelpTold;
};
TLanguageOptions& LanguageOptions();

// The language of a setting: 1..8 as given; above 8 English; 0 the regional settings, whose
// language name (such as "de_DE.UTF-8") is compared by its first two letters upper-cased.
// `code` receives the two-letter code of the row chosen ("EN" for settings above 8).
int LanguageForSetting(int setting, const QString& regionalName, QString* code);
// The regional language name of this process: LC_ALL, LC_MESSAGES or LANG, else "ENU" (also for
// the C and POSIX locales, with or without a character set).
QString RegionalLanguageName();

// Month and day names of the date patterns, translated (index 0 is January or Sunday).
struct TTranslatedDateNames {
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 7> LongDayNames;
    std::array<QString, 7> ShortDayNames;
};
// Each name through its string-table id with the given name as the fallback.
TTranslatedDateNames TranslateDateNames(const TTranslatedDateNames& current);
TTranslatedDateNames EnglishDateNames();

// What the language choice needs from the layers above: the error dialog, the main window's
// translation and the program's date names. Any of them may be left empty.
struct TLanguageHooks {
    std::function<void(const QString& text, int helpContext)> ShowError;
    // A notice that needs no answer (help shown in English for want of a translation).
    std::function<void(const QString& text)> ShowNotice;
    std::function<void()> TranslateMainForm;
    std::function<TTranslatedDateNames()> CurrentDateNames;
    std::function<void(const TTranslatedDateNames&)> SetDateNames;
};

// Replaces the compiled-in string-table blocks by those the installation ships in its share folder
// ("strings/KVWStrings_<code>.txt"), so that a translation can be added without a new build.
// Returns the number of blocks loaded; each is logged to the start-up log.
int LoadInstalledStringTables();

// Chooses the language and the help files (logged to the start-up log) and translates the main
// window and the date names. Called at start-up and again when the options change.
void InitialiseLanguage(const TLanguageHooks& hooks);

}  // namespace kvw
