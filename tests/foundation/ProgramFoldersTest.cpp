/*
 * Checks where the program keeps its documents, settings, reports and logs, by setting up a
 * temporary home and comparing the paths that the folder functions return. The answers depend on
 * three things the fixture controls: environment variables with the desktop's user-dirs.dirs, a
 * file of installation values, and the shared ProgramFolderOptions. Changes to the options or the
 * values file take effect on the next call, so a test can alter one and ask again.
 */
#include "foundation/DateTimeValue.h"
#include "foundation/FileUtilities.h"
#include "foundation/ProgramFolders.h"
#include "platform/RegistryValues.h"

#include "ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kvw {
namespace {

// A home of its own with the desktop's standard variables, an installation's values and a program folder.
class ProgramFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = home_.path();
        env_.Set("HOME", QFile::encodeName(home));
        // Without this variable the data folder falls back to $HOME/.local/share, which the
        // expected paths rely on.
        env_.Unset("XDG_DATA_HOME");
        env_.Set("XDG_CONFIG_HOME", QFile::encodeName(home + "/config"));
        QDir().mkpath(home + "/config");
        QFile dirs(home + "/config/user-dirs.dirs");
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        // Papers and Desk differ from the usual Documents and Desktop, so a path with Papers
        // proves that this file was read.
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n");
        dirs.close();

        QFile values(home + "/registry.ini");
        ASSERT_TRUE(values.open(QIODevice::WriteOnly));
        values.write("[HKLM\\Software\\Kelvanorix\\Installation]\nCommonDocuments=" + QFile::encodeName(home) +
                     "/shared\nInstallationType=4\n");
        values.close();
        SetRegistryValuesFileName(home + "/registry.ini");
        // ProgramFolderOptions returns a reference to the object that the folder functions read,
        // so it is copied and then reset, to keep settings left by other tests out.
        saved_ = ProgramFolderOptions();
        ProgramFolderOptions() = TProgramFolderOptions{};
        ProgramFolderOptions().ExeFolder = "/opt/kvw/bin";
    }
    // Puts back the options and drops the values file name, which would otherwise point into a
    // folder that home_ deletes.
    void TearDown() override
    {
        ProgramFolderOptions() = saved_;
        SetRegistryValuesFileName({});
    }

    QString home;

private:
    QTemporaryDir home_;
    test::ScopedEnvironment env_;
    TProgramFolderOptions saved_;
};

// With SharedSettings off, documents and logs go to the user's folders, but some paths lie
// elsewhere: GetUserNPSFolder is under the common documents in spite of its name, and the
// installed help is under share, beside the bin folder given as ExeFolder.
TEST_F(ProgramFoldersTest, LayoutFollowsTheStandardPlaces)
{
    const QString local = home + "/.local/share/Kelvanorix/KVW/";
    const QString shared = home + "/shared/Kelvanorix/Application Data/KVW/";
    struct Case {
        const char* what;
        QString actual;
        QString expected;
    } const cases[] = {
        {"user documents", GetUserDocumentsBaseFolder(), home + "/Papers/Kelvanorix/"},
        {"common documents", GetCommonDocumentsBaseFolder(), home + "/shared/Kelvanorix/"},
        {"documents", GetDocumentsFolder(), home + "/Papers/Kelvanorix/"},
        {"reports", GetDefaultReportsFolder(), home + "/Papers/Kelvanorix/Reports/"},
        {"shared reports", GetSharedReportsFolder(), home + "/shared/Kelvanorix/Reports/"},
        {"local base", GetLocalApplicationDataBaseFolder(), home + "/.local/share/Kelvanorix/"},
        {"local data", GetLocalDataFolder(), local},
        {"shared data", GetSharedDataFolder(), shared},
        {"archive", GetArchiveKVFolder(), local + "Archive/KV/"},
        {"email files", GetEmailFilesFolder(), local + "Email Files/"},
        {"web save", GetWebSaveFilesFolder(), local + "Web Save Files/"},
        {"event log", GetEventLogFolder(), local + "Event Log/"},
        {"error logs", GetErrorLogsFolder(), local + "Error Logs/"},
        {"installation logs", GetInstallationLogsFolder(), local + "Installation Logs/"},
        {"start-up logs", GetStartupLogsFolder(), local + "Startup Logs/"},
        {"temp program", GetTempProgramFolder(), TempFolder() + "Kelvanorix/KVW/"},
        {"preview", GetPreviewFolder(), TempFolder() + "Kelvanorix/KVW/Preview/"},
        {"web files", GetWebFilesFolder(), TempFolder() + "Kelvanorix/KVW/Web/"},
        {"user nps", GetUserNPSFolder(), home + "/shared/Kelvanorix/NPS/"},
        {"dufr nps", GetDUFRNPSFolder(), shared + "NPS/"},
        {"exe nps", GetExeApplicationDataNPSFolder(), "/opt/kvw/bin/Application Data/NPS/"},
        {"exe ini", GetExeFolderINIFileName(), "/opt/kvw/bin/KVW.ini"},
        {"exe app data ini", GetExeApplicationDataINIFileName(), "/opt/kvw/bin/Application Data/KVW.ini"},
        {"shared ini", GetSharedDataINIFileName(), shared + "KVW.ini"},
        {"local ini", GetLocalDataINIFileName(), local + "KVW.ini"},
        {"recent files", GetPreviousFilesListFileName(), local + "KVW.pfl"},
        {"email queue", GetEmailQueueFileName(), local + "Email Queue.cfx"},
        {"web save queue", GetWebSaveQueueFileName(), local + "Web Save Queue.cfx"},
        {"transaction queue", GetWebTransactionQueueFileName(), local + "Transaction Queue.cfx"},
        {"email log", GetEmailDebugLogFileName(), local + "KVW Email Debug Log.log"},
        {"exception preview", GetExceptionReportPreviewFileName(), TempFolder() + "Kelvanorix/KVW/Exception Report Preview.txt"},
        {"diagnostics preview", GetDiagnosticsReportPreviewFileName(), TempFolder() + "Kelvanorix/KVW/Diagnostics Report Preview.txt"},
        {"installed data", GetInstalledDataFolder(), "/opt/kvw/share/kelvanorix/"},
        {"help", GetDefaultCHMHelpFileName(), "/opt/kvw/share/kelvanorix/help/en"},
        {"manual", GetDefaultPDFHelpFileName(), "/opt/kvw/share/kelvanorix/help/KVW_EN.PDF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.what;
    }
    EXPECT_EQ(ReadInstallationType(), 4);

    // The paths above were worked out while the table was built, so this affects only the calls
    // below: the archive moves from the local to the shared data folder, and GetDocumentsFolder
    // from Papers to the common documents.
    ProgramFolderOptions().SharedSettings = true;
    EXPECT_EQ(GetArchiveFolder(), shared + "Archive/");
    EXPECT_EQ(GetArchiveReportsFolder(), shared + "Archive/Reports/");
    EXPECT_EQ(GetDocumentsFolder(), home + "/shared/Kelvanorix/");
}

// With no values file the common documents fall back to the user's own data folder, and the
// installation type reads as 0, which GetInstallationTypeText words as not locally installed.
TEST_F(ProgramFoldersTest, WithoutInstallationValuesTheUserDataFolderIsShared)
{
    SetRegistryValuesFileName(home + "/absent.ini");
    EXPECT_EQ(GetCommonDocumentsBaseFolder(), home + "/.local/share/Kelvanorix/");
    EXPECT_EQ(ReadInstallationType(), 0);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(TempFolder()).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also holds. Mode 0700 lets only the owner in,
    // and the next check makes that owner the running user.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
}

// The colons of the time become hyphens and single digits get a leading zero: 9:05:07 gives
// 09-05-07. Without an argument the current time is used, so only the first two digits of the year
// can be checked.
TEST_F(ProgramFoldersTest, ReportNamesCarryTheLocalTimeWithHyphens)
{
    const TDateTime at = EncodeDateTime(2026, 1, 31, 9, 5, 7, 0);
    EXPECT_EQ(GetExceptionReportFileName(at), "KVW Exception Report 2026-01-31 09-05-07");
    EXPECT_EQ(GetDiagnosticsReportFileName(at), "KVW Diagnostics Report 2026-01-31 09-05-07");
    EXPECT_TRUE(GetExceptionReportFileName().startsWith("KVW Exception Report 20"));
}

TEST_F(ProgramFoldersTest, InstallationTextsAndTimeZoneChoices)
{
    struct Case {
        int type;
        const char* text;
    } const cases[] = {
        {0, "Not locally installed."},
        {1, "Unknown installation type"},
        {2, "Installed for current user only"},
        {4, "Installed for all users, shared settings"},
        {5, "Installed for remote users of this PC"},
        {9, "Unknown installation type"},
    };
    for (const auto& c : cases) {
        // The text follows this option, not the values file, which still says 4 during all these
        // cases. Types 1 and 9 share the text for unknown types.
        ProgramFolderOptions().InstallationType = c.type;
        EXPECT_EQ(GetInstallationTypeText(), c.text) << c.type;
    }
    EXPECT_TRUE(GetEditionBuildText().startsWith("Retail Build 6.1.0.1"));

    // Mode 1 chooses UTC, set separately for file names and for display: the conversion returns
    // its argument unchanged and the offset is +0000, whatever the machine's time zone.
    ProgramFolderOptions().FilenameTimeZoneMode = 1;
    ProgramFolderOptions().DisplayTimeZoneMode = 1;
    EXPECT_EQ(UTCToFilenameDateTime(45000.5), 45000.5);
    EXPECT_EQ(GetFilenameTimeZoneOffsetText(), "+0000");
    EXPECT_EQ(GetDisplayTimeZoneName(), "UTC");
    EXPECT_EQ(GetDisplayTimeZoneDescription(), "UTC time");
}

}  // namespace
}  // namespace kvw
