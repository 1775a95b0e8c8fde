// [Distributor] and [Serial Ports]: sections read by rules of their own rather than key by key.

#include "settings/DistributorRecord.h"
#include "settings/IniValueText.h"
#include "settings/SettingsFileParts.h"

#include <QRegularExpression>
#include <limits>

namespace kvw {

namespace {

const QString kDistributor = QStringLiteral("Distributor");
const QString kSerialPorts = QStringLiteral("Serial Ports");
const QString kBuiltInKeys = QStringLiteral("Built-in Keys");
// The pattern in COMNumberOfKey lets through five digits, up to 99999, so this limit still has to
// be tested after the match.
constexpr int kHighestCOMPort = 65535;

// The COM number of a [Serial Ports] key, or 0 when the key is not "COM<n>".
int COMNumberOfKey(const QString& key)
{
    // Anchored at both ends and blind to case, so "com7" gives 7 while "COM7x" gives 0. Five
    // digits always fit an int, which means toInt cannot overflow. "COM70000" fails the later
    // limit and "COM0" yields 0 by itself, so both count as no port.
    static const QRegularExpression pattern(QStringLiteral("^COM([0-9]{1,5})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(key);
    if (!match.hasMatch())
        return 0;
    const int number = match.captured(1).toInt();
    return number <= kHighestCOMPort ? number : 0;
}

} // namespace

// The lines and their key are accepted or refused as a unit: if the stored key does not equal the
// one computed from the lines, the complete built-in record is used instead of a mixture.
void ReadDistributor(const IniFile& ini, ProgramSettings& settings)
{
    const DistributorLines builtIn = BuiltInDistributorLines();
    DistributorLines lines;
    for (int n = 1; n <= kDistributorLineCount; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        // A missing line falls back to its built-in text, but it still enters the key calculation
        // below.
        lines[i] = DequoteDistributorLine(
            ini.ReadString(kDistributor, QStringLiteral("Line %1").arg(n), builtIn[i]));
    }
    const auto key =
        ParseIniInteger(ini.ReadString(kDistributor, QStringLiteral("Key"), QStringLiteral("0")));
    // The range is tested before the cast because narrowing could turn a wrong number into a
    // matching one: 4294967301 would become 5 in 32 bits.
    const bool fits =
        key && *key >= std::numeric_limits<qint32>::min() && *key <= std::numeric_limits<qint32>::max();
    if (!fits || static_cast<qint32>(*key) != DistributorKey(lines)) {
        settings.Distributor = ProgramSettings::BuiltInDistributor();
        return;
    }
    // Shortened only after the comparison, because the key was computed over the full lines;
    // cutting earlier would make a record with a long line fail.
    for (QString& line : lines)
        line = line.left(kDistributorLineLength);
    settings.Distributor.Lines = lines;
    settings.Distributor.Key = static_cast<qint32>(*key);
}

// Each key is replaced on its own, so a missing or malformed entry leaves that built-in value in
// place and the others still load. The bytes are stored as read, and the warning names the entry
// without showing its value.
void ReadBuiltInKeys(const IniFile& ini, ProgramSettings& settings, const SettingsFileHooks& hooks)
{
    struct Key
    {
        const char* name;
        QByteArray TBuiltInKeys::*member;
        int length;
    };
    static constexpr Key kKeys[] = {
        {"SettingTextKey", &TBuiltInKeys::ScrambledSettingTextKey, SettingTextKeyLength},
        {"DefaultDigestKey", &TBuiltInKeys::ScrambledDefaultDigestKey, DefaultDigestKeyLength},
        {"ScramblingKey", &TBuiltInKeys::ScramblingKey, ScramblingKeyLength},
        {"PassPhraseDigestSalt", &TBuiltInKeys::PassPhraseDigestSalt, PassPhraseDigestSaltLength},
    };
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    for (const Key& key : kKeys) {
        const QString name = QString::fromLatin1(key.name);
        const auto stored = ini.Value(kBuiltInKeys, name);
        if (!stored)
            continue;
        const QByteArray bytes = QByteArray::fromHex(stored->toLatin1());
        // fromHex skips characters that are not hexadecimal, so "41-42" would decode to two bytes;
        // the pattern refuses such text before its length can pass.
        if (!hex.match(*stored).hasMatch() || bytes.size() != key.length) {
            LogSettingsLine(
                hooks, QStringLiteral("WARNING"),
                QStringLiteral("Settings [%1] %2: not %3 bytes in hexadecimal; the built-in value is kept")
                    .arg(kBuiltInKeys, name)
                    .arg(key.length));
            continue;
        }
        // The member pointer from the table selects the field, so supporting another key takes
        // only a new table row.
        settings.BuiltInKeys.*key.member = bytes;
    }
}

void ReadSerialPorts(const IniFile& ini, ProgramSettings& settings, const SettingsFileHooks& hooks)
{
    // Without the section the current devices stay as they are, whereas a section that is present
    // but empty clears them.
    if (!ini.SectionExists(kSerialPorts))
        return;
    QMap<int, QString> devices;
    for (const QString& key : ini.Keys(kSerialPorts)) {
        const int number = COMNumberOfKey(key);
        const QString device = ini.ReadString(kSerialPorts, key, QString());
        if (number == 0 || device.isEmpty()) {
            LogSettingsLine(hooks, QStringLiteral("WARNING"),
                            QStringLiteral("Settings [%1] %2: not a COM port and its device; ignored")
                                .arg(kSerialPorts, key));
            continue;
        }
        // "COM7" and "COM07" are the same number; the first one met wins.
        if (!devices.contains(number))
            devices.insert(number, device);
    }
    settings.SerialPorts.Devices = devices;
}

void WriteSerialPorts(IniFile& ini, const ProgramSettings& settings)
{
    const auto& devices = settings.SerialPorts.Devices;
    for (const QString& key : ini.Keys(kSerialPorts)) {
        const int number = COMNumberOfKey(key);
        // Only keys that name a COM port are removed, so entries that ReadSerialPorts ignored stay
        // in the file.
        if (number != 0 && !devices.contains(number))
            ini.DeleteKey(kSerialPorts, key);
    }
    for (auto it = devices.cbegin(); it != devices.cend(); ++it)
        ini.WriteString(kSerialPorts, QStringLiteral("COM%1").arg(it.key()), it.value());
}

} // namespace kvw
