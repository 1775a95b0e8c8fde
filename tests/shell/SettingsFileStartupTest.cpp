/*
 * Checks which settings file a start chooses, how its values reach the lower layers and whether
 * they survive from one run to the next. The fixture builds a small machine below a temporary
 * folder, and a test records an installation type there or gives a settings switch.
 * ChooseAndReadSettingsFile then picks, creates and reads the file and fills the settings and the
 * state, and ApplySettingsToFoundation copies from both into global option objects. Because those
 * objects, the presenter and the startup log are shared by the process, the fixture resets them
 * after each test.
 */
#include "support/QStringPrinter.h"
#include "foundation/KVWStartupLog.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ODShell.h"
#include "foundation/ProgramFolders.h"
#include "foundation/UserInterfacePresenter.h"
#include "foundation/kwmessage.h"
#include "platform/RegistryValues.h"
#include "shell/kwinit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvw {
namespace {

// Answers every dialog with OK and keeps what was shown.
class RecordingPresenter : public IUserInterfacePresenter
{
public:
    TMessageAnswer ShowMessage(const TMessageRequest& request) override
    {
        Shown << request.Text;
        // Hands the check box back as it was offered, so a message never changes a setting by
        // being answered.
        return {mrOk, request.CheckBoxChecked};
    }
    void Beep() override {}
    void ShowInformationPanelMessage(const QString&) override {}
    int TextWidth(const QString& text) override { return static_cast<int>(text.size()) * 6; }
    IProgressWindow* ProgressWindow() override { return nullptr; }

    QStringList Shown;
};

// A machine of its own: the user's data folder, the common documents, the program folder and the
// installation's recorded values all below one temporary folder.
class SettingsFileStartupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        // Kept so that TearDown can put the caller's value back.
        OldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", Root.filePath(QStringLiteral("data")).toUtf8());
        ProgramFolderOptions().ExeFolder = Root.filePath(QStringLiteral("program"));
        QDir().mkpath(ProgramFolderOptions().ExeFolder);
        // Has to come before settings are chosen, because the installation type is looked up in
        // this file. A test that records nothing leaves it missing.
        SetRegistryValuesFileName(Root.filePath(QStringLiteral("registry.ini")));
        SetUserInterfacePresenter(&Dialogs);
        // The folder is set before the log is reset and created, so that the log starts in this
        // test's folder and not in one used earlier.
        SetStartupLogFolderSource([this] { return Root.filePath(QStringLiteral("logs")); });
        ResetStartupLog();
        CreateStartupLog();
    }

    void TearDown() override
    {
        // These hooks point into the fixture: the presenter is a member and the log source
        // captures this. They are cleared before either goes away.
        SetUserInterfacePresenter(nullptr);
        SetRegistryValuesFileName({});
        SetStartupLogFolderSource({});
        ResetStartupLog();
        // Assigning empty braces brings the options back to their defaults, which undoes what
        // ApplySettingsToFoundation copied into them.
        ProgramFolderOptions() = {};
        LanguageOptions() = {};
        MessageDialogOptions() = {};
        qputenv("XDG_DATA_HOME", OldDataHome);
    }

    // Opening for writing empties the file, so a type from an earlier case does not linger. A null
    // type leaves out the second section altogether, which is how a program that was never
    // installed looks.
    void RecordInstallation(const QString& installType)
    {
        QFile file(Root.filePath(QStringLiteral("registry.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[HKLM\\Software\\Kelvanorix\\Installation]\nCommonDocuments=" +
                   Root.filePath(QStringLiteral("common")).toUtf8() + "\n");
        if (!installType.isNull())
            file.write("[HKLM\\SOFTWARE\\Kelvanorix International Ltd\\KVW]\nInstallType=" +
                       installType.toUtf8() + "\n");
    }

    // Gives an empty text when the log cannot be opened, so a check for a line in it fails instead
    // of passing unnoticed.
    QString StartupLogText() const
    {
        QFile file(GetStartupLogFileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir Root;
    QByteArray OldDataHome;
    RecordingPresenter Dialogs;
};

// Runs one start for each kind of installation and checks the file chosen, the shared flag, the
// number of messages and the line in the startup log.
TEST_F(SettingsFileStartupTest, InstallationTypeChoosesTheFolder)
{
    // Paths relative to Root: the user's own data, the common documents and the program folder.
    const QString local = QStringLiteral("data/Kelvanorix/KVW/KVW.ini");
    const QString shared = QStringLiteral("common/Kelvanorix/Application Data/KVW/KVW.ini");
    const QString network = QStringLiteral("program/Application Data/KVW.ini");
    struct Case
    {
        const char* name;
        const char* installType; // nullptr: nothing recorded
        bool noInstallWarning;
        QString file;
        bool shared;
        int dialogs;
        const char* logLine;
    };
    // Only the two shared kinds leave the user's folder: "AllUsersShared" goes to the common
    // documents and "AllUsersRemote" to the program folder. "AllUsers" still keeps its settings
    // locally. An unknown or missing type also falls back to the local file, with one message, and
    // the message for a missing type can be switched off.
    const Case cases[] = {
        {"just me", "JustMe", false, local, false, 0,
         "Installation value for \"Local user, Local settings\" installation found"},
        {"all users, any case", "allusers", false, local, false, 0,
         "Installation value for \"All users, Local settings\" installation found"},
        {"shared", "AllUsersShared", false, shared, true, 0, "All users, Shared settings"},
        {"remote", "AllUsersRemote", false, network, true, 0, "All users, Shared settings, remote program"},
        {"unrecognised", "Custom", false, local, false, 1,
         "ERROR Installation value for installation type not recognised"},
        {"not installed", nullptr, false, local, false, 1,
         "KVW not installed.  \"Just Me\" installation assumed"},
        {"not installed, warning switched off", nullptr, true, local, false, 0, "Installation values section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three possible places are cleared so that each case creates its file anew. A file
        // left by the case before would already exist, and the test of the header would say
        // nothing about this start.
        QDir(Root.filePath(QStringLiteral("data"))).removeRecursively();
        QDir(Root.filePath(QStringLiteral("common"))).removeRecursively();
        QDir(Root.filePath(QStringLiteral("program/Application Data"))).removeRecursively();
        RecordInstallation(c.installType ? QString::fromUtf8(c.installType) : QString());
        Dialogs.Shown.clear();
        ProgramSettings settings;
        ProgramState state;
        state.Startup.NoInstallWarning = c.noInstallWarning;

        EXPECT_TRUE(ChooseAndReadSettingsFile(settings, state));
        // The folder options checked below get their values only from this call.
        ApplySettingsToFoundation(settings, state);

        const QString expected = Root.filePath(c.file);
        EXPECT_EQ(state.INIFileNameInUse, expected);
        EXPECT_EQ(GetINIFileName(), expected);
        EXPECT_EQ(state.SharedSettingsInUse, c.shared);
        EXPECT_EQ(ProgramFolderOptions().SharedSettings, c.shared);
        EXPECT_EQ(Dialogs.Shown.size(), c.dialogs) << Dialogs.Shown.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(StartupLogText().contains(QString::fromUtf8(c.logLine)));
        QFile file(expected);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(
            file.readAll().startsWith(";   Initialisation file for Kelvanorix (auto-created)\r\n;\r\n"));
        // The mask keeps just the two read bits of group and others, so the comparison holds only
        // when both are off. This applies to shared settings files as well.
        EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }
}

// A file named on the command line beats the recorded shared installation, so the shared flag
// stays off. "mine/test" becomes "mine/test.ini", its folder is created too, and the user is told
// once that the file is new.
TEST_F(SettingsFileStartupTest, TheSettingsSwitchWinsAndGetsItsExtension)
{
    RecordInstallation(QStringLiteral("AllUsersShared"));
    ProgramSettings settings;
    ProgramState state;
    state.Startup.SettingsFileSwitch = Root.filePath(QStringLiteral("mine/test"));
    EXPECT_TRUE(ChooseAndReadSettingsFile(settings, state));
    EXPECT_EQ(state.INIFileNameInUse, Root.filePath(QStringLiteral("mine/test.ini")));
    EXPECT_FALSE(state.SharedSettingsInUse);
    ASSERT_EQ(Dialogs.Shown.size(), 1);
    EXPECT_TRUE(Dialogs.Shown[0].contains(QStringLiteral("This file does not exist and will be created.")));
    EXPECT_TRUE(QFile::exists(state.INIFileNameInUse));
}

// Fills the structures by hand, without a file, to check the copying alone. The numbers differ
// from one another, so two values swapped on the way would show.
TEST_F(SettingsFileStartupTest, LowerLayersGetTheSettingsAndSwitchesTheyRead)
{
    ProgramSettings settings;
    ProgramState state;
    settings.Sounds.OnErrorMessage = false;
    settings.GeneralOptions.Language = 5;
    settings.GeneralOptions.PreferredDisplayDateFormat = 2;
    settings.GeneralOptions.PreferredDisplayTimezone = 17;
    settings.GeneralOptions.PreferredFilenameDateFormat = 1;
    state.Startup.ShowErrorStackTrace = true;
    state.Startup.DebugNPS = true;
    state.SharedSettingsInUse = true;
    state.InstallationType = InstallationKind::AllUsersShared;
    ApplySettingsToFoundation(settings, state);
    EXPECT_FALSE(MessageDialogOptions().OnErrorMessage);
    EXPECT_TRUE(MessageDialogOptions().ShowErrorStackTrace);
    EXPECT_EQ(LanguageOptions().Language, 5);
    EXPECT_EQ(ProgramFolderOptions().DisplayTimeZoneMode, 2);
    EXPECT_EQ(ProgramFolderOptions().DisplayTimeZoneIndex, 17);
    EXPECT_EQ(ProgramFolderOptions().FilenameTimeZoneMode, 1);
    // The lower layer holds the installation kind as a plain number, and AllUsersShared arrives
    // there as 4.
    EXPECT_EQ(ProgramFolderOptions().InstallationType, 4);
    EXPECT_TRUE(ProgramFolderOptions().SharedSettings);
    EXPECT_TRUE(GetNPSDebugFlag());
    // A second call with default values must also switch things off again: it overwrites the
    // options instead of only adding to them.
    ApplySettingsToFoundation(ProgramSettings(), ProgramState());
    EXPECT_FALSE(GetNPSDebugFlag());
    EXPECT_TRUE(MessageDialogOptions().OnErrorMessage);
}

// Two runs in one test: the first creates the file, changes a value and saves it, and the second
// reads it.
TEST_F(SettingsFileStartupTest, WrittenAtExitAndReadBackAtTheNextStart)
{
    ProgramState state;
    state.Startup.SettingsFileSwitch = Root.filePath(QStringLiteral("round.ini"));
    ProgramSettings settings;
    ASSERT_TRUE(ChooseAndReadSettingsFile(settings, state));
    // Changed after the file was read, so the 9 reaches the disk only through WriteSettingsAtExit.
    settings.GeneralOptions.COMPort = 9;
    ASSERT_TRUE(WriteSettingsAtExit(settings, state));

    // New objects carry nothing over from the first run; the file name is all the two have in
    // common.
    ProgramSettings next;
    ProgramState nextState;
    nextState.Startup.SettingsFileSwitch = state.Startup.SettingsFileSwitch;
    ASSERT_TRUE(ChooseAndReadSettingsFile(next, nextState));
    EXPECT_EQ(next.GeneralOptions.COMPort, 9);
}

} // namespace
} // namespace kvw
