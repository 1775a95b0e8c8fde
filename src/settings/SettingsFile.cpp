/*
 * Moves the program's settings between an INI file and a ProgramSettings object by way of a table
 * of bindings, each naming a section, a key, a kind and a pointer to the variable. Reading loads
 * the file, sends the bindings through one reader that checks and converts the stored text, then
 * adjusts settings that depend on others and reads the parts outside the table. Writing loads the
 * present file again and lays the current values over it before saving. The two directions share
 * UnreadableFileName in the settings: reading sets it for a file that must not be overwritten, and
 * writing refuses that name.
 */
#include "settings/SettingsFile.h"

#include "foundation/AtomicFileSave.h"
#include "foundation/StringUtilities.h"
#include "settings/IniFile.h"
#include "settings/IniValueText.h"
#include "settings/SettingBindings.h"
#include "settings/SettingsFileParts.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

namespace kvw {

namespace {

constexpr int kReadErrorHelpContext = 50394;

// Names are compared in this form, so a relative and a full spelling of one file match; a relative
// name is resolved against the current folder of the moment.
QString Absolute(const QString& fileName)
{
    return QFileInfo(fileName).absoluteFilePath();
}

class BindingReader
{
public:
    BindingReader(const IniFile& ini, const SettingsFileHooks& hooks) : ini_(ini), hooks_(hooks) {}

    void Read(const SettingBinding& b) const
    {
        const std::optional<QString> stored = ini_.Value(b.Section, b.Key);
        if (!stored)
            return;
        // The kind decides which pointer type Target must hold: std::get throws
        // std::bad_variant_access when a binding pairs, say, Boolean with an int*.
        switch (b.Kind) {
        case SettingKind::RangedInteger:
            return ReadInteger(b, *stored);
        case SettingKind::Boolean:
        case SettingKind::ZeroOrOne:
            return ReadFlag(b, *stored);
        case SettingKind::Float:
            return ReadFloat(b, *stored);
        // A KeepLength of 0 means no limit; with 3, a stored "abcdef" becomes "abc".
        case SettingKind::Text:
            *std::get<QString*>(b.Target) = b.KeepLength > 0 ? stored->left(b.KeepLength) : *stored;
            return;
        case SettingKind::CommaList:
            *std::get<QStringList*>(b.Target) = SplitCommaItems(*stored);
            return;
        case SettingKind::SecurityName:
            return ReadSecurity(b, *stored);
        }
    }

    // Invalid values of keys the exit writes back: those would be lost.
    int InvalidValues() const { return invalidValues_; }

private:
    void Warn(const SettingBinding& b, const QString& stored, const QString& what) const
    {
        // WriteSettingsToIni skips read-only bindings, so their bad text stays in the file and
        // needs no rescue copy.
        if (b.Access != SettingAccess::ReadOnly)
            ++invalidValues_;
        const QString shown = b.Secret ? QStringLiteral("(hidden)") : u'"' + stored + u'"';
        // The four texts go into one arg call, so a stored value that itself contains %1 is not
        // expanded.
        LogSettingsLine(hooks_, QStringLiteral("WARNING"),
                        QStringLiteral("Settings [%1] %2: %3 %4").arg(b.Section, b.Key, shown, what));
    }

    void ReadInteger(const SettingBinding& b, const QString& stored) const
    {
        const auto value = ParseIniInteger(stored);
        if (!value) {
            Warn(b, stored, QStringLiteral("is not a whole number; the default is kept"));
            return;
        }
        // Clamping is done in 64 bits before the cast to int: with a range of 1..50, a stored
        // 5000000000 gives 50, where casting first would have cut off the high bits. The minimum
        // must not exceed the maximum, or std::clamp is undefined.
        const qint64 minimum = b.Minimum;
        const qint64 maximum = b.Maximum;
        const qint64 v = std::clamp(*value, minimum, maximum);
        if (v != *value)
            Warn(b, stored, QStringLiteral("is outside %1..%2; %3 is used").arg(minimum).arg(maximum).arg(v));
        *std::get<int*>(b.Target) = static_cast<int>(v);
    }

    void ReadFloat(const SettingBinding& b, const QString& stored) const
    {
        const auto value = ParseIniFloat(stored);
        if (!value) {
            Warn(b, stored, QStringLiteral("is not a number; the default is kept"));
            return;
        }
        // An in-range number comes back from std::clamp unchanged, so comparing doubles exactly is
        // sound here.
        const double v = std::clamp(*value, b.FloatMinimum, b.FloatMaximum);
        if (v != *value) {
            Warn(b, stored,
                 QStringLiteral("is outside %1..%2; %3 is used")
                     .arg(FormatIniFloat(b.FloatMinimum), FormatIniFloat(b.FloatMaximum), FormatIniFloat(v)));
        }
        *std::get<double*>(b.Target) = v;
    }

    // Whole numbers other than 0 count as set, so 7 gives true, or 1 for a ZeroOrOne target,
    // without a warning; text that is not a whole number leaves the target alone.
    void ReadFlag(const SettingBinding& b, const QString& stored) const
    {
        const auto value = ParseIniInteger(stored);
        if (!value) {
            Warn(b, stored, QStringLiteral("is not 0 or 1; the default is kept"));
            return;
        }
        if (b.Kind == SettingKind::Boolean)
            *std::get<bool*>(b.Target) = *value != 0;
        else
            *std::get<int*>(b.Target) = *value != 0 ? 1 : 0;
    }

    // A match is stored in the spelling of the list, so "tls" becomes "TLS". An unknown name
    // overwrites the target with None, where the number readers keep the earlier value for text
    // they cannot parse.
    void ReadSecurity(const SettingBinding& b, const QString& stored) const
    {
        for (const char* name : {"None", "TLS", "SSL"}) {
            if (stored.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                *std::get<QString*>(b.Target) = QString::fromLatin1(name);
                return;
            }
        }
        Warn(b, stored, QStringLiteral("is not None, TLS or SSL; None is used"));
        *std::get<QString*>(b.Target) = QStringLiteral("None");
    }

    // Both are held by reference, so the INI data and the hooks must outlive the reader.
    const IniFile& ini_;
    const SettingsFileHooks& hooks_;
    // Mutable because Read and the methods it calls are const and still have to count.
    mutable int invalidValues_ = 0;
};

// The exit writes the settings back: a damaged file or an invalid value would be replaced by what
// could be read and the defaults without a word, so a copy of the file as it was is kept and the
// user told, once, since the rewrite mends it.
// False when no copy could be kept: the file is then left as it is.
bool KeepDamagedSettingsFile(const QString& fileName, const QString& damage, int badValues,
                             const SettingsFileHooks& hooks)
{
    const QString kept = KeepDamagedCopy(fileName);
    QStringList why;
    if (!damage.isEmpty())
        why << damage + QStringLiteral("; the settings it does not hold take their defaults");
    if (badValues > 0)
        why << QStringLiteral("%1 values are not valid and their defaults are used").arg(badValues);
    QString text = QStringLiteral("The settings file %1 is damaged: %2.").arg(fileName, why.join(QStringLiteral("; ")));
    text += kept.isEmpty() ? QStringLiteral(" No copy of the damaged file could be kept, so it is not written over.")
                           : QStringLiteral(" The damaged file is kept as %1.").arg(kept);
    LogSettingsLine(hooks, QStringLiteral("ALERT"), text);
    if (hooks.ShowAlert)
        hooks.ShowAlert(text, 0);
    return !kept.isEmpty();
}

} // namespace

void LogSettingsLine(const SettingsFileHooks& hooks, const QString& level, const QString& text)
{
    if (hooks.Log)
        hooks.Log(level, text);
}

void CutRecentFilesToKeep(ProgramSettings& settings)
{
    QStringList& files = settings.History.RecentFiles;
    // A count of zero or less still keeps one file. Entries are cut from the end, so the list must
    // run from newest to oldest: with 12 files and a count of 10, the last two go.
    const qsizetype keep = std::max(settings.Preferences.FilesToKeepInHistory, 1);
    if (files.size() > keep)
        files.resize(keep);
}

int ReadSettingsFromIni(const IniFile& ini, ProgramSettings& settings, const SettingsFileHooks& hooks)
{
    const BindingReader reader(ini, hooks);
    for (const SettingBinding& binding : SettingBindings(settings)) {
        if (binding.Access != SettingAccess::WriteOnly)
            reader.Read(binding);
    }
    // Works on the values as the loop left them; before the loop, a stored folder could overwrite
    // the result.
    auto& preferences = settings.Preferences;
    if (!preferences.RememberCurrentFolder) {
        preferences.OpenKVFilesFolder = preferences.StartDatafileFolder;
        preferences.SaveKVFilesFolder = preferences.StartDatafileFolder;
    }
    // The XML form (2) is read but no longer written: files saved with it are saved as JSON.
    for (int* format :
         {&settings.Files.LocalFilesKVXEncodingFormat, &settings.Files.WebFilesKVXEncodingFormat}) {
        if (*format == 2)
            *format = 3;
    }
    settings.Email.UseMAPI = false; // mail-client sending is chosen anew in every run
    // The count may have been lowered since the list was written.
    CutRecentFilesToKeep(settings);
    ReadDistributor(ini, settings);
    ReadSerialPorts(ini, settings, hooks);
    ReadBuiltInKeys(ini, settings, hooks);
    // Counts what the table loop turned up; the distributor, serial port and key readers do not
    // add to it.
    return reader.InvalidValues();
}

void WriteSettingsToIni(IniFile& ini, const ProgramSettings& settings)
{
    // Sorting the thresholds changes the object, so it is done on a copy that the bindings point
    // into; the caller's settings keep their order.
    ProgramSettings source = settings;
    source.StatisticsDisplay.SortROCThresholds();
    for (const SettingBinding& binding : SettingBindingsInWriteOrder(source)) {
        if (binding.Access != SettingAccess::ReadOnly)
            ini.WriteString(binding.Section, binding.Key, SettingStoredText(binding));
    }
    WriteSerialPorts(ini, settings);
}

bool InstallBuiltInKeys(const ProgramSettings& settings)
{
    return SetBuiltInKeys(settings.BuiltInKeys);
}

bool CreateINIFile(const QString& fileName, QString* error)
{
    IniFile ini;
    ini.LoadFromText(NewSettingsFileHeader());
    return ini.SaveToFile(fileName, error);
}

bool ReadINIFile(const QString& fileName, ProgramSettings& settings, const SettingsFileHooks& hooks)
{
    IniFile ini;
    const bool exists = QFileInfo::exists(fileName);
    QString error;
    QString damage;
    // A missing file skips the load and leaves `ini` empty, so the bindings find nothing to
    // change. Damage that still lets the file load is no failure here: it is handled below, once
    // the values are read.
    if (exists && !ini.LoadFromFile(fileName, &error, &damage)) {
        settings.UnreadableFileName = Absolute(fileName);
        LogSettingsLine(hooks, QStringLiteral("ERROR"),
                        QStringLiteral("Exception %1 reading INI file: %2").arg(error, fileName));
        // The reader's own words name the file and why (too large, not a file, no permission).
        if (hooks.ShowError)
            hooks.ShowError(QStringLiteral("Kelvanorix was unable to read your KVW.INI file.\r\r%1").arg(error),
                            kReadErrorHelpContext);
        return false;
    }
    // A good read lifts an earlier refusal, but just for this same file.
    if (settings.UnreadableFileName == Absolute(fileName))
        settings.UnreadableFileName.clear();
    const int badValues = ReadSettingsFromIni(ini, settings, hooks);
    // The copy is attempted last in the condition, so a sound file is not copied. If it fails, the
    // name recorded here makes WriteINIFile refuse the file.
    if (exists && (badValues > 0 || !damage.isEmpty()) &&
        !KeepDamagedSettingsFile(Absolute(fileName), damage, badValues, hooks))
        settings.UnreadableFileName = Absolute(fileName);
    ReadParameterDefaultPeriods(ini, exists ? fileName : QString(), settings, hooks);
    // Has to follow ReadSettingsFromIni, which reads the keys.
    InstallBuiltInKeys(settings);
    return true;
}

bool SettingsFileMarkedReadOnly(const QString& fileName)
{
    struct stat status {};
    // Looks at the owner's write bit itself, so the answer does not depend on who runs the
    // program: mode 0444 gives true, 0644 false. A missing file or a folder gives false.
    return ::stat(QFile::encodeName(fileName).constData(), &status) == 0 && S_ISREG(status.st_mode) &&
           (status.st_mode & S_IWUSR) == 0;
}

bool WriteINIFile(const QString& fileName, const ProgramSettings& settings, const SettingsFileHooks& hooks,
                  QString* failure)
{
    auto fail = [&](const QString& why) {
        LogSettingsLine(hooks, QStringLiteral("ERROR"),
                        QStringLiteral("Exception %1 writing INI file: %2").arg(why, fileName));
        if (failure)
            *failure = why;
        return false;
    };
    if (!settings.UnreadableFileName.isEmpty() && settings.UnreadableFileName == Absolute(fileName))
        return fail(QStringLiteral("(the file could not be read, or kept aside when damaged, at start; it is left as it is)"));
    // The present content is loaded first so that keys without a binding survive the rewrite; a
    // new file starts from the header.
    IniFile ini;
    QString error;
    if (!QFileInfo::exists(fileName))
        ini.LoadFromText(NewSettingsFileHeader());
    else if (!ini.LoadFromFile(fileName, &error))
        return fail(error);
    WriteSettingsToIni(ini, settings);
    if (!ini.SaveToFile(fileName, &error))
        return fail(error);
    return true;
}

} // namespace kvw
