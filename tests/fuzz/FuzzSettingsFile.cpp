// The settings file: any bytes load; saving the text and loading it again changes nothing; every
// number read lies in its key's range; the settings read from it, written to a new file and read
// again, write the same file.

#include "FuzzSupport.h"

#include "foundation/Windows1252.h"
#include "settings/IniFile.h"
#include "settings/SettingBindings.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsFile.h"

using namespace kvw;

namespace {

void ExpectNumbersInTheirRanges(ProgramSettings& settings)
{
    for (const SettingBinding& b : SettingBindings(settings)) {
        if (b.Kind == SettingKind::RangedInteger) {
            const int value = *std::get<int*>(b.Target);
            KVW_FUZZ_EXPECT(value >= b.Minimum && value <= b.Maximum,
                            QStringLiteral("[%1] %2 reads as %3, outside its range").arg(b.Section, b.Key).arg(value));
        } else if (b.Kind == SettingKind::Float) {
            const double value = *std::get<double*>(b.Target);
            KVW_FUZZ_EXPECT(value >= b.FloatMinimum && value <= b.FloatMaximum,
                            QStringLiteral("[%1] %2 reads as %3, outside its range").arg(b.Section, b.Key).arg(value));
        }
    }
}

QString SettingsText(const IniFile& ini, ProgramSettings& settings)
{
    ReadSettingsFromIni(ini, settings);
    IniFile written;
    WriteSettingsToIni(written, settings);
    return written.ToText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IniFile ini;
    const QByteArray bytes = fuzz::InputBytes(data, size);
    ini.LoadFromText(DecodeSettingsText(bytes));
    // What the program writes is never taken for damage at the next start.
    const QString text = ini.ToText();
    KVW_FUZZ_EXPECT(text.trimmed().isEmpty() || SettingsTextDamage(text.toUtf8()).isEmpty(),
                    QStringLiteral("the text as saved is damaged: ") + SettingsTextDamage(text.toUtf8()));
    IniFile again;
    again.LoadFromText(text);
    KVW_FUZZ_EXPECT(again.ToText() == text, QStringLiteral("the saved text loads as another text"));
    KVW_FUZZ_EXPECT(again.Sections() == ini.Sections(), QStringLiteral("sections change when saved"));
    for (const QString& section : ini.Sections()) {
        KVW_FUZZ_EXPECT(again.Keys(section) == ini.Keys(section),
                        QStringLiteral("the keys of [%1] change when saved").arg(section));
        for (const QString& key : ini.Keys(section))
            KVW_FUZZ_EXPECT(again.Value(section, key) == ini.Value(section, key),
                            QStringLiteral("[%1] %2 changes when saved").arg(section, key));
    }

    ProgramSettings read;
    const QString first = SettingsText(ini, read);
    ExpectNumbersInTheirRanges(read);
    IniFile firstFile;
    firstFile.LoadFromText(first);
    ProgramSettings reread;
    const QString second = SettingsText(firstFile, reread);
    KVW_FUZZ_EXPECT(second == first, QStringLiteral("the settings written read back as other settings"));
    return 0;
}
