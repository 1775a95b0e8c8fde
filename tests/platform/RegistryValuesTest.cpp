/*
 * Writes an ini file with registry-like sections and reads values back through ReadRegistryValue.
 * The file name is state shared between calls: it is set before the lookups, then pointed at a
 * missing file, and at last cleared, after which the default name applies again.
 */
#include "platform/RegistryValues.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(RegistryValues, ReadsInstalledValuesWithoutRegardToCase)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("registry.ini");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("; written by the installer\n"
               "[HKLM\\Software\\Kelvanorix\\Installation]\n"
               "InstallationType=4\n"
               "RegisteredOrganization = Gr\xC3\xBCn Ltd \n"
               "[HKCU\\Software\\Kelvanorix\\Installation]\n"
               "InstallationType=2\n");
    // Closing flushes the buffered text; until then a reader could find the file empty.
    file.close();
    SetRegistryValuesFileName(name);

    struct Case {
        TRegistryRoot root;
        const char* key;
        const char* value;
        bool found;
        QString expected;
    } const cases[] = {
        {TRegistryRoot::LocalMachine, kInstallationRegistryKey, "installationtype", true, "4"},
        {TRegistryRoot::CurrentUser, kInstallationRegistryKey, "InstallationType", true, "2"},
        {TRegistryRoot::LocalMachine, "software/kelvanorix/installation/", "RegisteredOrganization", true,
         QString::fromUtf8("Gr\xC3\xBCn Ltd")},
        {TRegistryRoot::LocalMachine, kInstallationRegistryKey, "Missing", false, ""},
        {TRegistryRoot::LocalMachine, "Software\\Other", "InstallationType", false, ""},
    };
    // InstallationType gives 4 or 2 depending on the root. Letter case, slash direction and a
    // trailing slash in the key make no difference, and blanks around the equals sign and at the
    // line's end are dropped.
    for (const auto& c : cases) {
        QString value;
        EXPECT_EQ(ReadRegistryValue(c.root, c.key, c.value, &value), c.found) << c.key << " " << c.value;
        EXPECT_EQ(value, c.expected) << c.value;
    }
    SetRegistryValuesFileName(dir.filePath("absent.ini"));
    EXPECT_FALSE(ReadRegistryValue(TRegistryRoot::LocalMachine, kInstallationRegistryKey, "InstallationType", nullptr));
    SetRegistryValuesFileName({});
    EXPECT_TRUE(RegistryValuesFileName().endsWith("/share/kelvanorix/registry.ini"));
}

}  // namespace
}  // namespace kvw
