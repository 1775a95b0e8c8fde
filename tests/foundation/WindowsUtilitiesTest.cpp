/*
 * Checks the system facts behind the Windows-style functions on Linux: account, computer and
 * language names, the Samba workgroup, error texts, environment variables and registry values kept
 * in an INI file. Expected values come from the system itself or from data that the test writes.
 * The environment and the registry file name are shared by the whole process, so the tests that
 * change them limit or undo the change.
 */
#include "foundation/WindowsUtilities.h"

#include "ScopedEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <pwd.h>
#include <unistd.h>

namespace kvw {
namespace {

TEST(WindowsUtilities, UserComputerAndLanguageFacts)
{
    // The C library owns this record and may overwrite it on a later lookup, so it must not be
    // freed or kept.
    const struct passwd* account = ::getpwuid(::geteuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(GetLoggedOnUserName(), QString::fromLocal8Bit(account->pw_name));
    EXPECT_FALSE(GetLocalComputerName().isEmpty());
    EXPECT_NE(GetUserDomainName(), "Unknown") << "the account can be looked up";
    const QString language = GetSystemLanguageName();
    EXPECT_FALSE(language.isEmpty());
    EXPECT_LE(language.size(), 50);
}

TEST(WindowsUtilities, WorkgroupFromTheSambaGlobalSection)
{
    // Section and key names match in any letter case. A workgroup line counts only within the
    // global section, so the one under [homes] is passed over.
    struct Case {
        const char* config;
        const char* workgroup;
    } const cases[] = {
        {"[global]\n   workgroup = LABNET\n   server string = x\n", "LABNET"},
        {"; comment\n[homes]\nworkgroup = WRONG\n[GLOBAL]\nWorkGroup=Office\n", "Office"},
        {"[printers]\nworkgroup = NOPE\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WorkgroupFromSambaConfig(c.config), c.workgroup) << c.config;
    }
}

TEST(WindowsUtilities, ErrorTextsAreNeutralAndOnOneLine)
{
    test::ScopedEnvironment env;
    // A German environment must not change the error texts, which the next lines expect in
    // English.
    env.Set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(SystemErrorText(99999), "Unknown error 99999");
    // Set directly before the call, since other library calls in between could change errno.
    errno = EACCES;
    EXPECT_EQ(LastSystemErrorText(), "Permission denied");
}

TEST(WindowsUtilities, EnvironmentResourcesAndInstalledValues)
{
    test::ScopedEnvironment env;
    env.Set("KVW_TEST_VALUE", "b\xC3\xA4r");
    env.Unset("KVW_TEST_MISSING");
    EXPECT_EQ(GetEnvironmentVariableText("KVW_TEST_VALUE"), QString::fromUtf8("b\xC3\xA4r"));
    EXPECT_EQ(GetEnvironmentVariableText("KVW_TEST_MISSING"), "");
    EXPECT_FALSE(RCDataResourceExists("NoSuchResource"));
    EXPECT_FALSE(RCDataResourceExists(""));

    QTemporaryDir dir;
    QFile values(dir.filePath("registry.ini"));
    ASSERT_TRUE(values.open(QIODevice::WriteOnly));
    values.write("[HKLM\\Software\\Kelvanorix\\Installation]\nRegisteredOrganization=Cold Chain Ltd\n");
    // Closing flushes the buffered bytes, so the values are on disk before the file is read.
    values.close();
    SetRegistryValuesFileName(values.fileName());
    EXPECT_EQ(GetRegisteredOrganization(), "Cold Chain Ltd");
    // The section name starts with the root, so the same key under CurrentUser finds nothing and
    // gives an empty text.
    EXPECT_EQ(ReadRegistryString(TRegistryRoot::LocalMachine, kInstallationRegistryKey, "RegisteredOrganization"),
              "Cold Chain Ltd");
    EXPECT_EQ(ReadRegistryString(TRegistryRoot::CurrentUser, kInstallationRegistryKey, "RegisteredOrganization"), "");
    SetRegistryValuesFileName(dir.filePath("none.ini"));
    EXPECT_EQ(GetRegisteredOrganization(), "");
    // The name set above lies in a folder that is removed when the test ends, so it is cleared for
    // later readers.
    SetRegistryValuesFileName({});
}

}  // namespace
}  // namespace kvw
