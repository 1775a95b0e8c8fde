// Reading and saving parameter-set files, and the "Defaults" set made from the settings.

#include "foundation/AtomicFileSave.h"
#include "foundation/DateTimeValue.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FileUtilities.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/KVWStartupLog.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ODShell.h"
#include "foundation/ProgramFolders.h"
#include "foundation/StringUtilities.h"
#include "foundation/WindowsUtilities.h"
#include "foundation/XMLConfigurationFiles.h"
#include "foundation/kwmessage.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "settings/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <exception>
#include <limits>

namespace kvw {

namespace {

const QString kRootName = QStringLiteral("KelvanorixNPS");
// The pass phrase is kept wrapped under this key; older files hold it plain under "Password".
const QString kWrappedPasswordKey = QStringLiteral("PasswordWrapped");
const QString kPlainPasswordKey = QStringLiteral("Password");
constexpr std::uint8_t kHighestLoggedParameter = 3;
constexpr int kInfoLineWidth = 40;

// Pairs a key in the file with a pointer to the bool member it stands for. ReadKeys and WriteKeys
// walk the same table, so the two directions cannot drift apart.
struct TFlagKey
{
    const char* key;
    bool TNamedParameterSet::*field;
};

// An entry added here is both loaded and saved. The key texts are part of the file format: after
// renaming one, existing files no longer supply that flag and it keeps its initial value.
// StartOnDateTimeEnable is handled on its own, next to the date it belongs to.
constexpr TFlagKey kFlagKeys[] = {
    {"LoopOverwrite", &TNamedParameterSet::LoopOverwrite},
    {"StartWithButton", &TNamedParameterSet::StartWithButton},
    {"StopWithButton", &TNamedParameterSet::StopWithButton},
    {"MarkWithButton", &TNamedParameterSet::MarkWithButton},
    {"ReuseWithButton", &TNamedParameterSet::ReuseWithButton},
    {"MarkWithEvent", &TNamedParameterSet::MarkWithEvent},
    {"EnableLED", &TNamedParameterSet::EnableLED},
    {"LowerLimitExternalAlarm", &TNamedParameterSet::LowerLimitExternalAlarm},
    {"UpperLimitExternalAlarm", &TNamedParameterSet::UpperLimitExternalAlarm},
    {"SREExternalAlarm", &TNamedParameterSet::SREExternalAlarm},
    {"LowBatteryExternalAlarm", &TNamedParameterSet::LowBatteryExternalAlarm},
};

// Why the last read failed, for the message that tells the user.
QString& LastReadFailure()
{
    // Shared by the readers below. ReadNPSFile clears it first, while the colour and limit readers
    // only overwrite it when they fail, so the text is meaningful straight after a failed read and
    // not later.
    static QString text;
    return text;
}

// Table keys are plain char pointers so that the tables can be constexpr; they become a QString
// only when used.
QString Key(const char* key)
{
    return QString::fromLatin1(key);
}

// Codes above 3 are not logged-parameter codes and stand for "none".
void ReadLoggedParameters(const TXMLConfiguration& config, TNamedParameterSet& set)
{
    const QString text = config.ReadString(QStringLiteral("LoggedParameter"), QString());
    // Items beyond the channel count are ignored, and channels without an item keep the value they
    // had.
    const int count = std::min(CommaTextCount(text), kNPSChannelCount);
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        const int value = CommaTextItem(text, i).trimmed().toInt(&ok);
        // A number outside 0 to 3 becomes 0, while an item that is no number leaves its channel
        // alone. For the items 1, 7 and x the first channel gets 1, the second 0 and the third
        // keeps its initial code.
        if (ok)
            set.LoggedParameter[static_cast<std::size_t>(i)] =
                value >= 0 && value <= kHighestLoggedParameter ? static_cast<std::uint8_t>(value) : 0;
    }
}

QString ReadPassword(const TXMLConfiguration& config)
{
    // The wrapped form wins whenever it holds text; the plain key is consulted only when it is
    // absent or empty, which keeps older files readable.
    const QString wrapped = config.ReadString(kWrappedPasswordKey, QString());
    if (wrapped.isEmpty())
        return config.ReadString(kPlainPasswordKey, QString());
    QByteArray plain;
    DecryptSettingText(wrapped, plain);
    return QString::fromUtf8(plain);
}

// Most keys pass the set's present value as the fallback, so a key missing from the file leaves
// that field alone. The set must therefore be initialised before the call, as ReadNPSFile does, or
// values of an earlier set would show through.
void ReadKeys(const TXMLConfiguration& config, TNamedParameterSet& set)
{
    set.ID = config.ReadString(QStringLiteral("ID"), QString());
    // Unlike most fields, the identity, colour and times fall back to fixed values instead of what
    // the set already holds.
    set.Colour = config.ReadInteger(QStringLiteral("Colour"), NPSColour::Unassigned);
    set.Created = config.ReadFloat(QStringLiteral("Created"), 0);
    set.Modified = config.ReadFloat(QStringLiteral("Modified"), 0);
    set.Accessed = config.ReadFloat(QStringLiteral("Accessed"), 0);
    set.CaseAppearance = config.ReadByte(QStringLiteral("CaseAppearance"), set.CaseAppearance, 0, 255);
    set.UserData = config.ReadString(QStringLiteral("UserData"), set.UserData);
    set.Password = ReadPassword(config);
    set.LoggingMode = config.ReadByte(QStringLiteral("LoggingMode"), set.LoggingMode, 1, 5);
    set.SamplePeriod = config.ReadFloat(QStringLiteral("SamplePeriod"), set.SamplePeriod);
    set.StartDelay = config.ReadFloat(QStringLiteral("StartDelay"), set.StartDelay);
    for (const TFlagKey& flag : kFlagKeys)
        set.*flag.field = config.ReadBoolean(Key(flag.key), set.*flag.field);
    set.StartOnDateTimeEnable =
        config.ReadBoolean(QStringLiteral("StartOnDateTimeEnable"), set.StartOnDateTimeEnable);
    set.StartOnUTCDateTime = config.ReadFloat(QStringLiteral("StartOnUTCDateTime"), set.StartOnUTCDateTime);
    set.MinTemperature = config.ReadFloat(QStringLiteral("MinTemperature"), set.MinTemperature);
    set.Resolution = config.ReadFloat(QStringLiteral("Resolution"), set.Resolution);
    set.Fahrenheit = config.ReadBoolean(QStringLiteral("Fahrenheit"), set.Fahrenheit);
    ReadLoggedParameters(config, set);
    config.ReadFloatArray(QStringLiteral("UpperLimit"), set.UpperLimit);
    config.ReadFloatArray(QStringLiteral("LowerLimit"), set.LowerLimit);
    config.ReadIntegerArray(QStringLiteral("AlarmDelay"), set.AlarmDelay);
    config.ReadIntegerArray(QStringLiteral("SREDelay"), set.SREDelay);
    config.ReadIntegerArray(QStringLiteral("SRELimit"), set.SRELimit);
    config.ReadBooleanArray(QStringLiteral("SREEnable"), set.SREEnable);
}

void RemoveKey(TXMLConfiguration& config, const QString& key)
{
    // A key that is not there is no error, so saving a new file or one that never had the key
    // passes straight through.
    QDomElement node = config.FindKeyNode(key);
    if (!node.isNull())
        node.parentNode().removeChild(node);
}

// An empty pass phrase is stored as an empty wrapped text, which ReadPassword takes as having
// none. A phrase that cannot be wrapped throws before either key is changed; NPSSaveOKEx catches
// that before it writes, so the file on disk stays as it was.
void WritePassword(TXMLConfiguration& config, const QString& password)
{
    QString wrapped;
    if (!password.isEmpty() && !EncryptSettingText(password.toUtf8(), wrapped))
        throw std::runtime_error("the pass phrase could not be wrapped");
    config.WriteString(kWrappedPasswordKey, wrapped);
    RemoveKey(config, kPlainPasswordKey); // never leave an older plain copy behind
}

// Changes only the configuration in memory; nothing reaches the disk until SaveXMLConfig runs in
// NPSSaveOKEx. Keys are replaced one by one, so elements of a loaded file that are not named here
// remain.
void WriteKeys(TXMLConfiguration& config, const QString& name, const TNamedParameterSet& set)
{
    // The ID comes from the name the set is saved under and not from set.ID, so a set saved under
    // a new name does not carry its old identity along.
    config.WriteString(QStringLiteral("ID"), name);
    config.WriteInteger(QStringLiteral("Colour"), set.Colour);
    config.WriteFloat(QStringLiteral("Created"), set.Created);
    config.WriteFloat(QStringLiteral("Modified"), set.Modified);
    config.WriteFloat(QStringLiteral("Accessed"), set.Accessed);
    config.WriteString(QStringLiteral("UserData"), set.UserData);
    WritePassword(config, set.Password);
    config.WriteInteger(QStringLiteral("LoggingMode"), set.LoggingMode);
    config.WriteFloat(QStringLiteral("SamplePeriod"), set.SamplePeriod);
    config.WriteFloat(QStringLiteral("StartDelay"), set.StartDelay);
    for (const TFlagKey& flag : kFlagKeys)
        config.WriteBoolean(Key(flag.key), set.*flag.field);
    config.WriteBoolean(QStringLiteral("StartOnDateTimeEnable"), set.StartOnDateTimeEnable);
    config.WriteFloat(QStringLiteral("StartOnUTCDateTime"), set.StartOnUTCDateTime);
    config.WriteFloat(QStringLiteral("MinTemperature"), set.MinTemperature);
    config.WriteFloat(QStringLiteral("Resolution"), set.Resolution);
    config.WriteBoolean(QStringLiteral("Fahrenheit"), set.Fahrenheit);
    // The same limit as in reading is applied to a copy, because the set is const: a code of 7 in
    // memory is written as 0.
    std::array<std::uint8_t, kNPSChannelCount> logged{};
    for (std::size_t i = 0; i < logged.size(); ++i)
        logged[i] = set.LoggedParameter[i] <= kHighestLoggedParameter ? set.LoggedParameter[i] : 0;
    config.WriteByteArray(QStringLiteral("LoggedParameter"), logged);
    config.WriteFloatArray(QStringLiteral("UpperLimit"), set.UpperLimit);
    config.WriteFloatArray(QStringLiteral("LowerLimit"), set.LowerLimit);
    config.WriteIntegerArray(QStringLiteral("AlarmDelay"), set.AlarmDelay);
    config.WriteIntegerArray(QStringLiteral("SREDelay"), set.SREDelay);
    config.WriteIntegerArray(QStringLiteral("SRELimit"), set.SRELimit);
    config.WriteBooleanArray(QStringLiteral("SREEnable"), set.SREEnable);
}

// A set that keeps a pass phrase is readable by its owner only.
void RestrictToOwnerWhenSecret(const QString& fileName, const TNamedParameterSet& set)
{
    // Without a pass phrase the file's permissions are left as they are, not widened again.
    if (set.Password.isEmpty())
        return;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Only the group and other bits are cleared and the owner's bits stay: rw-r--r-- becomes
    // rw-------.
    QFile::setPermissions(fileName, QFile::permissions(fileName) & ~others);
}

// True when the file is there; the reason of the failure is kept otherwise.
bool LoadExisting(TXMLConfiguration& config, const QString& fileName)
{
    // A missing path and a folder both fail this test and give a plain false with a reason.
    // Trouble inside LoadFromFile leaves as an exception instead, so callers need their own catch.
    if (!QFileInfo(fileName).isFile()) {
        LastReadFailure() = SafeFormat(QStringLiteral("File not found: %s"), {fileName});
        return false;
    }
    config.LoadFromFile(fileName);
    return true;
}

// Extends the trail of routine names used in error texts: "Init load defaults" becomes "Init load
// defaults/RequireNPSSaveOK".
QString Caller(const QString& caller, const char* routine)
{
    return SafeFormat(QStringLiteral("%s/%s"), {caller, routine});
}

// The format must hold three %s, filled in this order: the caller, the fixed routine name and the
// name of the set. Because that routine name is fixed, the helper suits RequireNPSReadOnlySaveOK
// only.
void DebugLine(const char* format, const QString& caller, const QString& name)
{
    if (GetNPSDebugFlag())
        NPSDebugLogFmt(QString::fromLatin1(format), {caller, "RequireNPSReadOnlySaveOK", name});
}

} // namespace

bool ReadNPSFile(const QString&, const QString& fileName, TNamedParameterSet& set)
{
    // Resetting comes before the existence test, so after a missing file the caller holds initial
    // values and nothing left over from an earlier set.
    InitialiseNamedParameterSet(set);
    LastReadFailure().clear();
    try {
        TXMLConfiguration config(kRootName);
        if (!LoadExisting(config, fileName))
            return false;
        ReadKeys(config, set);
        return true;
    } catch (const std::exception& e) {
        // The reason is kept for RequireNPSLoadOK and InitialiseDefaultsNPS, which put it before
        // the user and into the startup log. If the exception came while keys were being read, the
        // set may be partly filled.
        LastReadFailure() = QString::fromUtf8(e.what());
        return false;
    }
}

// Finds limits whose text gives no finite number, which the numeric reader cannot tell its caller
// about. An empty result does not prove the file good: a missing or unreadable file gives one too.
std::vector<TNPSLimitEntry> NPSFileLimitsWithoutNumber(const QString& fileName)
{
    std::vector<TNPSLimitEntry> found;
    try {
        TXMLConfiguration config(kRootName);
        if (!LoadExisting(config, fileName))
            return found;
        // Upper limits are reported before lower ones, each in channel order.
        for (const bool upper : {true, false}) {
            // As the set's reader splits them.
            const QStringList items = SplitCommaItems(
                config.ReadText(upper ? QStringLiteral("UpperLimit") : QStringLiteral("LowerLimit"), QString()));
            // Not-a-number serves as the fallback because a real limit may be 0. If the second
            // UpperLimit item is "abc", the entry is channel 2 with upper true; channels in the
            // result count from 1. Items past the last channel are not examined.
            for (int i = 0; i < std::min(int(items.size()), kNPSChannelCount); ++i)
                if (!std::isfinite(ValToFloatDef(items[i], std::numeric_limits<double>::quiet_NaN())))
                    found.push_back({i + 1, upper});
        }
    } catch (const std::exception& e) {
        LastReadFailure() = QString::fromUtf8(e.what());
    }
    // Entries found before an exception are still returned.
    return found;
}

// Fetches the one key without filling a whole set, so the pass phrase is not unwrapped just to
// show a colour.
bool ReadNPSFileColour(const QString&, const QString& fileName, std::int32_t& code)
{
    // Assigned before anything can fail, so code is defined even when the result is false.
    code = NPSColour::Unassigned;
    try {
        TXMLConfiguration config(kRootName);
        if (!LoadExisting(config, fileName))
            return false;
        code = config.ReadInteger(QStringLiteral("Colour"), NPSColour::Unassigned);
        return true;
    } catch (const std::exception& e) {
        LastReadFailure() = QString::fromUtf8(e.what());
        return false;
    }
}

std::int32_t GetColourFromNPSFile(const QString& caller, const QString& fileName)
{
    TNamedParameterSet set;
    const QString context =
        SafeFormat(QStringLiteral("%s/%s (\"%s\")"), {caller, "GetColourFromNPSFile", fileName});
    // Two outcomes are kept apart: a readable file without a colour gives Unassigned, and a file
    // that could not be read gives NotSpecified.
    return ReadNPSFile(context, fileName, set) ? set.Colour : NPSColour::NotSpecified;
}

// Merges the set into whatever the file already holds and writes it back. The order matters: load,
// replace the keys, create the folder, save, then narrow the permissions. On failure errorKind is
// filled either by SaveXMLConfig or with "Exception", and in the second case errorText holds the
// caller trail, file and cause.
bool NPSSaveOKEx(const QString& caller, const QString& name, const QString& fileName, QString& errorText,
                 QString& errorKind, const TNamedParameterSet& set)
{
    errorText.clear();
    errorKind.clear();
    try {
        TXMLConfiguration config(kRootName);
        try {
            config.LoadFromFile(fileName); // other elements of the existing file survive the save
        } catch (const EXMLConfigurationParseError&) {
            // An unreadable file would otherwise block every save of its set: it is replaced (the
            // failed load left the configuration empty).
        }
        // WriteKeys has to follow the load, or the values of the old file would replace the new
        // ones.
        WriteKeys(config, name, set);
        if (name == QString::fromLatin1(kDefaultsNPSName))
            config.SetPrivate(); // the program's own defaults, not a set made to be shared
        QDir().mkpath(QFileInfo(fileName).absolutePath()); // the first set creates its folder
        const bool saved = config.SaveXMLConfig(fileName, errorKind);
        // Permissions can only be set on a file that exists, so this follows a successful save.
        if (saved)
            RestrictToOwnerWhenSecret(fileName, set);
        return saved;
    } catch (const std::exception& e) {
        errorKind = QStringLiteral("Exception");
        errorText = SafeFormat(QStringLiteral("%s/%s (%s): %s"),
                               {caller, "NPSSaveOKEx", fileName, QString::fromUtf8(e.what())});
        return false;
    }
}

// The same save under the plainer name, with no dialog of its own; RequireNPSSaveOK adds the
// message.
bool NPSSaveOK(const QString& caller, const QString& name, const QString& fileName, QString& errorText,
               QString& errorKind, const TNamedParameterSet& set)
{
    errorText.clear();
    errorKind.clear();
    return NPSSaveOKEx(caller, name, fileName, errorText, errorKind, set);
}

bool LoadUserNPSFile(const QString& caller, const QString& name, TNamedParameterSet& set)
{
    return ReadNPSFile(caller, GetUserNPSFileName(name), set);
}

// When this returns false, code holds Unassigned.
bool GetUserNPSFileColourOnly(const QString& caller, const QString& name, std::int32_t& code)
{
    return ReadNPSFileColour(caller, GetUserNPSFileName(name), code);
}

bool GetDUFRNPSFileColourOnly(const QString& caller, const QString& name, std::int32_t& code)
{
    return ReadNPSFileColour(caller, GetDUFRNPSFileName(name), code);
}

std::int32_t GetNPSColourFromUserNPSFile(const QString& caller, const QString& name)
{
    // The set's name is added to the caller trail because the reader below it is given only a file
    // name.
    return GetColourFromNPSFile(
        SafeFormat(QStringLiteral("%s/%s (\"%s\")"), {caller, "GetNPSColourFromUserNPSFile", name}),
        GetUserNPSFileName(name));
}

// A missing file counts as not read-only, and so does one whose state could not be determined; the
// exception is recorded and no dialog appears.
bool NPSUserFileIsReadOnly(const QString& caller, const QString& name)
{
    try {
        if (!UserNPSFileExists(name))
            return false;
        if (GetNPSDebugFlag())
            NPSDebugLogFmt(QStringLiteral("%s/%s (%s)"), {caller, "NPSUserFileIsReadOnly", name});
        return IsFileReadOnly(GetUserNPSFileName(name));
    } catch (const std::exception& e) {
        RecordException(SafeFormat(QStringLiteral("%s/%s (%s)"), {caller, "NPSUserFileIsReadOnly", name}),
                        QString::fromUtf8(e.what()));
        return false;
    }
}

// Tells the user about a failed load itself, so callers need only act on the result and should not
// show a second message.
bool RequireNPSLoadOK(const QString& caller, const QString& name, TNamedParameterSet& set)
{
    if (LoadUserNPSFile(caller, name, set))
        return true;
    // The system's last error text is used only when the reader left no reason of its own.
    const QString cause = LastReadFailure().isEmpty() ? LastSystemErrorText() : LastReadFailure();
    ShowErrorDialog(
        SafeFormat(QStringLiteral("Unable to load parameter set \"%s\"\r\rError: %s\r"), {name, cause}),
        907858);
    return false;
}

// Shows the failure itself, like RequireNPSLoadOK. It does not touch a read-only flag; a set that
// may be protected goes through RequireNPSReadOnlySaveOK.
bool RequireNPSSaveOK(const QString& caller, const QString& name, const TNamedParameterSet& set)
{
    const QString file = GetUserNPSFileName(name);
    QString errorText;
    QString errorKind;
    if (NPSSaveOK(Caller(caller, "RequireNPSSaveOK"), name, file, errorText, errorKind, set))
        return true;
    ShowErrorDialogWithDebugInfo(
        SafeFormat(QStringLiteral("Unable to save parameter set \"%s\" fo file %s"), {name, file}), errorKind,
        errorText, 907849);
    return false;
}

// Saves a set whose file may be read-only and puts the protection back afterwards. There are three
// cases: no file yet, a writable file, and a read-only file whose flag is cleared, then set again.
// Despite its name it shows no dialog: the error texts go back to the caller, and
// NPSReadOnlySaveOK is the variant that shows them.
bool RequireNPSReadOnlySaveOK(const QString& caller, const QString& name, const TNamedParameterSet& set,
                              QString& errorText, QString& errorKind)
{
    const QString file = GetUserNPSFileName(name);
    errorText.clear();
    errorKind.clear();
    const QString saveCaller = Caller(caller, "RequireNPSReadOnlySaveOK");
    // Tested first because a file that does not exist has no flag to ask about.
    if (!QFileInfo(file).isFile()) {
        DebugLine("%s/%s: File not found. Creating NPS file \"%s\".", caller, name);
        return NPSSaveOKEx(saveCaller, name, file, errorText, errorKind, set);
    }
    // A file that was writable before stays writable; the flag is never added here.
    if (!IsFileReadOnly(file)) {
        DebugLine("%s/%s: NPS file \"%s\" exists and R/O flag not set. Saving NPS file.", caller, name);
        return NPSSaveOKEx(saveCaller, name, file, errorText, errorKind, set);
    }
    DebugLine("%s/%s: NPS file \"%s\" exists and is read-only. Clearing R/O flag.", caller, name);
    // If the flag cannot be cleared nothing has been written yet, and the old contents stay.
    if (!SetFileReadOnly(file, false, &errorText, &errorKind))
        return false;
    DebugLine("%s/%s: R/O flag cleared. Saving NPS file \"%s\".", caller, name);
    if (!NPSSaveOKEx(saveCaller, name, file, errorText, errorKind, set))
        return false;
    DebugLine("%s/%s: NPS file \"%s\" saved. Setting R/O flag.", caller, name);
    // The result includes restoring the flag: false here means the contents were saved but the
    // protection is not back.
    return SetFileReadOnly(file, true, &errorText, &errorKind);
}

bool NPSReadOnlySaveOK(const QString& caller, const QString& name, const TNamedParameterSet& set)
{
    QString errorText;
    QString errorKind;
    if (RequireNPSReadOnlySaveOK(Caller(caller, "NPSReadOnlySaveOK"), name, set, errorText, errorKind))
        return true;
    ShowErrorDialogWithDebugInfo(SafeFormat(QStringLiteral("Unable to save parameter set \"%s\""), {name}),
                                 errorKind, errorText, 907849);
    return false;
}

// Fills the fields that have a counterpart in the settings. Others, such as the colour and the
// pass phrase, keep what the given set holds, so it should arrive initialised.
void CreateDefaultsNPSFromSettings(TNamedParameterSet& set)
{
    const ParameterDefaultsSettings& d = GlobalSettings().ParameterDefaults;
    // Settings that hold no limits (the keys absent read 0 and 0) would program every logger to alarm
    // at every sample: the set's own initial limits and alarm delay stand in for them.
    const TNamedParameterSet initial;
    // Equal upper and lower limits count as no limits at all, which covers the 0 and 0 of absent
    // keys as well as a pair such as 20 and 20.
    const bool temperatureLimits = d.UpperLimit != d.LowerLimit;
    const bool humidityLimits = d.HumidityUpperLimit != d.HumidityLowerLimit;
    // The settings hold one alarm count for both channels, so it is taken as soon as either pair
    // is real.
    const bool anyLimits = temperatureLimits || humidityLimits;
    // Fields count from 1 and Info from 0. Each line is made exactly 40 characters: one of 10 gets
    // 30 spaces added, one of 45 loses its last 5.
    for (int line = 1; line <= 5; ++line)
        SetCommaTextField(
            set.UserData, line,
            d.Info[static_cast<std::size_t>(line - 1)].leftJustified(kInfoLineWidth, u' ', true));
    set.SamplePeriod = d.SamplePeriod;
    set.StartDelay = d.StartDelay;
    set.StartOnDateTimeEnable = d.EnableStartOnDate;
    // Converted with the offset in force at that date, so a start across a daylight-saving change
    // is not an hour off.
    const QDateTime local = DateTimeToQDateTime(d.StartTimeAndDate, Qt::LocalTime);
    // A start of 12:00 local time on a date when the offset is two hours ahead is stored as 10:00.
    // A value that makes no valid date is stored unconverted.
    set.StartOnUTCDateTime = local.isValid() ? QDateTimeToDateTime(local.toUTC()) : d.StartTimeAndDate;
    for (int ch = 0; ch < kNPSChannelCount; ++ch) {
        const auto i = static_cast<std::size_t>(ch);
        // Only the first two channels are taken from the settings, with parameter codes 1 and 2;
        // the others are switched off with code 0, zero limits and delays of 1.
        const bool used = ch < 2;
        set.LoggedParameter[i] = used ? static_cast<std::uint8_t>(ch + 1) : 0;
        // Each pair falls back by itself. With temperature limits 0 and 0 and humidity limits 60
        // and 40, channel 0 gets the initial limits and channel 1 gets 60 and 40, while both take
        // LimitCountThreshold as their delay.
        set.UpperLimit[i] = ch == 0   ? (temperatureLimits ? d.UpperLimit : initial.UpperLimit[i])
                            : ch == 1 ? (humidityLimits ? d.HumidityUpperLimit : initial.UpperLimit[i])
                                      : 0.0;
        set.LowerLimit[i] = ch == 0   ? (temperatureLimits ? d.LowerLimit : initial.LowerLimit[i])
                            : ch == 1 ? (humidityLimits ? d.HumidityLowerLimit : initial.LowerLimit[i])
                                      : 0.0;
        set.AlarmDelay[i] = !used ? 1 : anyLimits ? d.LimitCountThreshold : initial.AlarmDelay[i];
        set.SREDelay[i] = !used ? 1 : anyLimits ? d.LimitCountThreshold : initial.SREDelay[i];
        set.SREEnable[i] = used && d.EnableSafeRangeEntry;
    }
    set.LoggingMode = static_cast<std::uint8_t>(d.LoggingMode);
    set.LoopOverwrite = d.LoopOverwrite;
    set.StartWithButton = d.StartWithButton;
    set.StopWithButton = d.StopWithButton;
    set.MarkWithButton = d.AllowMarkers;
    set.ReuseWithButton = d.ReuseWithButton;
    set.MarkWithEvent = d.MarkWithEvent;
    set.EnableLED = d.EnableLED;
    // The external alarms are assigned explicitly so that a set used before does not keep them on.
    set.LowerLimitExternalAlarm = false;
    set.UpperLimitExternalAlarm = false;
    set.SREExternalAlarm = false;
    set.LowBatteryExternalAlarm = false;
    set.MinTemperature = d.PavoMinTemperature;
    set.Resolution = d.PavoResolution;
    set.Fahrenheit = d.PavoUnitsFahrenheit;
}

namespace {

// Set when the defaults' file could be neither loaded nor copied aside: the exit leaves it alone.
bool& DefaultsNPSFileLeftAlone()
{
    // Written by InitialiseDefaultsNPS at start and read by SaveDefaultsNPSAtExit.
    static bool left = false;
    return left;
}

} // namespace

// Fills the shared defaults set from its file or, when there is none, from the settings, and
// creates the file. It has to run before SaveDefaultsNPSAtExit, which depends on both the set and
// the flag decided here.
bool InitialiseDefaultsNPS()
{
    DefaultsNPSFileLeftAlone() = false;
    const QString name = QString::fromLatin1(kDefaultsNPSName);
    const QString folder = GetUserNPSFolder();
    const QString caller = QStringLiteral("Init load defaults");
    // A reference to the shared set, so loading fills it in place and the exit saves that same
    // object.
    TNamedParameterSet& set = DefaultsNamedParameterSet();
    if (UserNPSFileExists(name)) {
        LogStartup(TranslateFormat(QStringLiteral("NPS \"%s\" found in %s"), {name, folder}));
        // A failure has already been shown to the user by this call; what follows only preserves
        // the file and writes the log.
        if (RequireNPSLoadOK(caller, name, set)) {
            LogStartupInfo(
                TranslateFormat(QStringLiteral("Loaded defaults NPS \"%s\" in %s"), {name, folder}));
            return true;
        }
        // The exit saves the defaults over it: the damaged file is kept beside it first.
        const QString kept = KeepDamagedCopy(GetUserNPSFileName(name));
        // An empty path means that no copy was made, so overwriting at exit would destroy the only
        // one.
        DefaultsNPSFileLeftAlone() = kept.isEmpty();
        LogStartupError(
            TranslateFormat(QStringLiteral("Unable to load defaults NPS \"%s\" in %s (Error \"%s\")"),
                            {name, folder, LastReadFailure()}) +
            (kept.isEmpty() ? QStringLiteral(". No copy of it could be kept, so it is left as it is")
                            : QStringLiteral(". The damaged file is kept as %1").arg(kept)));
        return false;
    }
    LogStartupInfo(TranslateFormat(QStringLiteral("NPS \"%s\" not found in %s"), {name, folder}));
    // The set is filled before the save is tried, so the defaults are usable even if the file
    // cannot be created. The flag stays false in that case, and the exit tries to write the file
    // again.
    CreateDefaultsNPSFromSettings(set);
    if (RequireNPSSaveOK(caller, name, set)) {
        LogStartupInfo(TranslateFormat(QStringLiteral("Created NPS \"%s\" in %s"), {name, folder}));
        return true;
    }
    LogStartupError(TranslateFormat(QStringLiteral("Unable to create NPS \"%s\" in %s (Error \"%s\")"),
                                    {name, folder, LastSystemErrorText()}));
    return false;
}

bool SaveDefaultsNPSAtExit()
{
    // Checked before any write, since the file still holds the user's only copy of those defaults.
    if (DefaultsNPSFileLeftAlone()) {
        LogStartupError(QStringLiteral("The defaults NPS \"%1\" could not be loaded at start; it is left as it is")
                            .arg(GetUserNPSFileName(QString::fromLatin1(kDefaultsNPSName))));
        return false;
    }
    QString errorText;
    QString errorKind;
    // Goes through the read-only variant so that a protected defaults file is still updated and
    // protected again. No dialog appears on this path; the caller gets just the result.
    return RequireNPSReadOnlySaveOK(QStringLiteral("FormCloseQuery"), QString::fromLatin1(kDefaultsNPSName),
                                    DefaultsNamedParameterSet(), errorText, errorKind);
}

} // namespace kvw
