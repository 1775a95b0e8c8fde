// The settings file: any text loads; saving it and loading it again changes nothing; the settings
// read from it, written to a new file and read again, write the same file.

#include "FuzzSupport.h"

#include "foundation/Windows1252.h"
#include "settings/IniFile.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsFile.h"

using namespace kvw;

namespace {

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
    ini.LoadFromText(DecodeUtf8OrWindows1252(fuzz::InputBytes(data, size)));
    const QString text = ini.ToText();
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
    IniFile firstFile;
    firstFile.LoadFromText(first);
    ProgramSettings reread;
    const QString second = SettingsText(firstFile, reread);
    KVW_FUZZ_EXPECT(second == first, QStringLiteral("the settings written read back as other settings"));
    return 0;
}
