#pragma once

#include <QString>

namespace kvw {

// Read-only values fixed at installation (installation type, registered organisation, the shared
// documents folder). An installation writes them to "registry.ini" in its share folder:
//
//   [HKLM\Software\Kelvanorix\Installation]
//   RegisteredOrganization=Example Ltd
//
// A section is a root ("HKLM" or "HKCU") and a key path with backslashes; names are compared
// without regard to case, as the original store did. Running from the build tree there is no file
// and every value is absent.
enum class TRegistryRoot { CurrentUser, LocalMachine };

// The key under which an installation records its own facts.
inline constexpr char kInstallationRegistryKey[] = "Software\\Kelvanorix\\Installation";

// The installation's read-only share folder, relative to the program folder: an installation puts
// the program in <prefix>/bin and its values, string tables and help in <prefix>/share/kelvanorix.
inline constexpr char kInstalledDataFolderFromProgram[] = "../share/kelvanorix/";

// The file read: <program folder>/../share/kelvanorix/registry.ini unless set otherwise.
QString RegistryValuesFileName();
// The shell or a test points the store at another file; an empty name restores the default.
void SetRegistryValuesFileName(const QString& fileName);

// True and the value when the key and value exist; false when the file, key or value is missing.
bool ReadRegistryValue(TRegistryRoot root, const QString& key, const QString& name, QString* value);

}  // namespace kvw
