// [Parameter Defaults] keeps the default sample period and start delay in two forms: the older
// an integer in units of 2 seconds, the newer a day count. The older form is migrated once.

#include "foundation/Rounding.h"
#include "settings/IniValueText.h"
#include "settings/SettingsFileParts.h"

#include <algorithm>

namespace kvw {

namespace {

const QString kSection = QStringLiteral("Parameter Defaults");
constexpr double kSecondsPerDay = 86400.0;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;
constexpr int kWriteErrorHelpContext = 50394;

// One setting's key names, default and messages, so that ReadPeriod can serve both settings. The
// makers below fill it by position, and swapped strings would still compile, so the order of the
// members matters.
struct PeriodKeys
{
    QString olderKey;
    QString newerKey;
    // Used when neither key gives a value.
    int defaultSeconds;
    QString noEntry;
    QString sameValue;
    // Still holds two places, %1 for the older duration and %2 for the newer, which ReadPeriod
    // fills.
    QString question;
    QString cancelled;
    QString choseNewer;
    QString choseOlder;
    QString replacing;
};

QString Question(const QString& what)
{
    // The three arguments are put in at once, so the "%1" and "%2" inserted here are not replaced
    // again. They survive as the places for the two durations, which are known only later.
    return QStringLiteral("Kelvanorix has found two values stored in the settings for the default %1 \r"
                          "(this is probably as a result of upgrading to a newer version). \r"
                          "Which value do you want to use ?\r\r"
                          "    - Click \"No\" to use the value of %2\r"
                          "    - Click \"Yes\" to use the value of %3\r")
        .arg(what, QStringLiteral("%1"), QStringLiteral("%2"));
}

PeriodKeys SamplePeriodKeys()
{
    return {QStringLiteral("Sample Period"),
            QStringLiteral("SamplePeriod"),
            150,
            QStringLiteral("No INI file entry for sample period found - defaulting value to %1"),
            QStringLiteral("Two INI file Sample Period keys found of same value - old entry removed"),
            Question(QStringLiteral("sample period")),
            QStringLiteral("Two INI file Sample Period keys found - user has canceled choice dialog."),
            QStringLiteral("Two INI file Sample Period keys found - user has chosen newer format value"),
            QStringLiteral("Two INI file Sample Period keys found - user has chosen older format value"),
            QStringLiteral("INI file 'Sample Period' key found - replacing with 'SamplePeriod' key")};
}

PeriodKeys StartDelayKeys()
{
    return {QStringLiteral("Start Delay"),
            QStringLiteral("StartDelay"),
            60,
            QStringLiteral("No INI file entry for start delay found - defaulting value to %1"),
            QStringLiteral("Two INI file Start Delay keys found of same value - old entry removed"),
            Question(QStringLiteral("start delay")),
            QStringLiteral("Two INI file Start Delay keys found - user has canceled choice dialog."),
            QStringLiteral("Two INI file Start Delay keys found - user has chosen newer format value"),
            QStringLiteral("Two INI file Start Delay keys found - user has chosen older format value"),
            QStringLiteral("INI file 'Start Delay' key found - replacing with 'StartDelay' key")};
}

// Without a DurationText hook the day count is given in rounded seconds: 150 / 86400 days reads
// "150 seconds".
QString Duration(const SettingsFileHooks& hooks, double days)
{
    if (hooks.DurationText)
        return hooks.DurationText(days);
    return QStringLiteral("%1 seconds").arg(Round(days * kSecondsPerDay));
}

// Both forms are read with -1 standing for "absent", as the stored files expect.
std::optional<qint64> Older(const IniFile& ini, const QString& key)
{
    // The empty default makes a missing key parse as nothing, just like malformed text. Such a
    // malformed older entry counts as absent and stays in the file.
    const auto value = ParseIniInteger(ini.ReadString(kSection, key, QString()));
    if (!value || *value == -1)
        return std::nullopt;
    return value;
}

std::optional<double> Newer(const IniFile& ini, const QString& key)
{
    const auto value = ParseIniFloat(ini.ReadString(kSection, key, QString()));
    // The exact comparison works because a double holds -1 exactly.
    if (!value || *value == -1.0)
        return std::nullopt;
    return value;
}

// A failed save is logged and shown but not passed back: the migrated keys stay in `ini` and the
// caller goes on with its value. The file then still has its old entries, so the next load
// migrates again.
void SaveMigration(const IniFile& ini, const QString& fileName, const QString& context,
                   const SettingsFileHooks& hooks)
{
    QString error;
    // With no file name the change is made in memory only, and that is no error.
    if (fileName.isEmpty() || ini.SaveToFile(fileName, &error))
        return;
    LogSettingsLine(hooks, QStringLiteral("ERROR"),
                    QStringLiteral("ReadINIFile (%1) - %2: %3").arg(fileName, context, error));
    if (hooks.ShowError)
        hooks.ShowError(
            QStringLiteral("Kelvanorix was unable to update your KVW.INI file.\r\r"
                           "Kelvanorix was unable to write to your KVW.INI 'file.  The disk may be "
                           "full, or another application may have the file open."),
            kWriteErrorHelpContext);
}

// Returns the period in days. Without an older entry it takes the newer one or the default and
// leaves `ini` alone. With one, it settles on a value, removes the older key and saves, unless the
// user cancels the choice between two different values.
double ReadPeriod(IniFile& ini, const QString& fileName, const PeriodKeys& keys,
                  const SettingsFileHooks& hooks)
{
    const auto older = Older(ini, keys.olderKey);
    const auto newer = Newer(ini, keys.newerKey);
    const QString info = QStringLiteral("INFO");
    const QString alert = QStringLiteral("ALERT");
    if (!older) {
        if (newer)
            return *newer;
        const double fallback = keys.defaultSeconds / kSecondsPerDay;
        LogSettingsLine(hooks, info, keys.noEntry.arg(Duration(hooks, fallback)));
        return fallback;
    }
    // The older unit is 2 seconds: 75 stands for 150 seconds, about 0.001736 days.
    const double olderDays = 2.0 * static_cast<double>(*older) / kSecondsPerDay;
    double chosen = olderDays;
    // Compared in the older form's units, because a day count loses digits as text.
    // 0.00173611111111111 days come to just under 75 units, round to 75 and match an older 75. The
    // newer value is returned, as it can be finer than 2 seconds.
    if (newer && *older == Round(*newer * kSecondsPerDay / 2.0)) {
        LogSettingsLine(hooks, info, keys.sameValue);
        ini.DeleteKey(kSection, keys.olderKey);
        SaveMigration(ini, fileName, QStringLiteral("old and new entries same value"), hooks);
        return *newer;
    }
    if (newer) {
        // Without a Verify hook the answer is neither yes nor no, so the case is handled as a
        // cancelled question.
        const int answer =
            hooks.Verify
                ? hooks.Verify(keys.question.arg(Duration(hooks, olderDays), Duration(hooks, *newer)))
                : 2;
        // Nothing is deleted or written here. Both keys remain, so the question returns at the
        // next load, and the older value serves until then.
        if (answer != kAnswerYes && answer != kAnswerNo) {
            LogSettingsLine(hooks, alert, keys.cancelled);
            return olderDays;
        }
        LogSettingsLine(hooks, alert, answer == kAnswerYes ? keys.choseNewer : keys.choseOlder);
        chosen = answer == kAnswerYes ? *newer : olderDays;
    } else {
        LogSettingsLine(hooks, info, keys.replacing);
    }
    // Both changes are made in memory before the one save, so the file goes from the older form to
    // the newer in a single step. If the older value was chosen, the write replaces the differing
    // newer one.
    ini.DeleteKey(kSection, keys.olderKey);
    ini.WriteString(kSection, keys.newerKey, FormatIniFloat(chosen));
    // `newer` still holds what was read, so it tells a settled conflict from a plain replacement
    // in the error log.
    SaveMigration(ini, fileName,
                  newer ? QStringLiteral("old and new entries different value")
                        : QStringLiteral("replacing old entry"),
                  hooks);
    return chosen;
}

// The options set both periods with a time of day: a stored period outside one day is clamped
// into it, so that no later arithmetic meets a day count of any size.
double WithinADay(double days, const QString& key, const SettingsFileHooks& hooks)
{
    // "1.5" gives 1 and "-0.5" gives 0, each with a warning. Only the returned value is limited;
    // the entry in `ini` keeps its number, so the warning comes again at the next load.
    const double within = std::clamp(days, 0.0, 1.0);
    if (within != days)
        LogSettingsLine(hooks, QStringLiteral("WARNING"),
                        QStringLiteral("Settings [%1] %2: \"%3\" is outside 0..1 days; %4 is used")
                            .arg(kSection, key, FormatIniFloat(days), FormatIniFloat(within)));
    return within;
}

} // namespace

// `ini` may be changed and saved on the way. The two periods are handled one after the other, so
// each can ask its own question and cause its own save, and cancelling the first does not skip the
// second.
void ReadParameterDefaultPeriods(IniFile& ini, const QString& fileName, ProgramSettings& settings,
                                 const SettingsFileHooks& hooks)
{
    const PeriodKeys sample = SamplePeriodKeys();
    const PeriodKeys delay = StartDelayKeys();
    // The range check comes after the migration and names the newer key, even when the value came
    // from the older one.
    settings.ParameterDefaults.SamplePeriod =
        WithinADay(ReadPeriod(ini, fileName, sample, hooks), sample.newerKey, hooks);
    settings.ParameterDefaults.StartDelay = WithinADay(ReadPeriod(ini, fileName, delay, hooks), delay.newerKey, hooks);
}

} // namespace kvw
