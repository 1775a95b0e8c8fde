/*
 * Checks how the program settles on one settings file and then opens it. The decision takes the
 * drive, the installation type, the folders, an optional switch and a callback that tells whether
 * a file exists, and returns the file name with the way to open it, a notice and log lines.
 * Opening takes that choice, carries it out through hooks for logging and dialogs, and records the
 * name in use in the program state. The decision is tried mostly with made-up folders; opening
 * uses real files in a temporary folder.
 */
#include "settings/SettingsFileChoice.h"

#include "support/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace kvw {
namespace {

// Each folder ends in a slash, since the file name is appended to it directly. The paths differ
// from each other, so an expected name shows which folder was chosen.
const SettingsFolders kFolders{QStringLiteral("/home/u/.local/share/Kelvanorix/KVW/"),
                               QStringLiteral("/srv/common/Application Data/KVW/"),
                               QStringLiteral("/net/kvw/Application Data/"), QStringLiteral("/net/kvw/")};

// On a local drive the installation type alone settles the file. On a network drive without an
// installation the existing files decide, in the order network, legacy, shared, local: with the
// legacy and shared files both present, the legacy one is read. If none exists, the local file is
// created and a warning given. A network drive together with a local installation raises an alert
// in each case.
TEST(SettingsFileChoice, FollowsTheDriveAndTheInstallationType)
{
    using K = InstallationKind;
    using O = SettingsFileOpening;
    using N = SettingsFileNotice;
    struct Case
    {
        const char* name;
        bool network;
        K type;
        // The names for which the existence callback answers yes.
        std::set<QString> present;
        QString file;
        // ReadExisting goes with a file found by the search for an uninstalled program on a
        // network drive; the other rows may create their file.
        O opening;
        bool shared;
        N notice;
        int help;
        // A null pointer means the last log line is not compared, not that the log must be empty.
        const char* lastLog;
    };
    const QString local = kFolders.LocalData + "KVW.ini";
    const QString shared = kFolders.SharedData + "KVW.ini";
    const QString network = kFolders.NetworkData + "KVW.ini";
    const QString legacy = kFolders.Program + "KVW.ini";
    const Case cases[] = {
        {"local, just me", false, K::JustMe, {}, local, O::OpenOrCreate, false, N::None, 0, nullptr},
        {"local, all users", false, K::AllUsers, {}, local, O::OpenOrCreate, false, N::None, 0, nullptr},
        {"local, shared", false, K::AllUsersShared, {}, shared, O::OpenOrCreate, true, N::None, 0, nullptr},
        {"local, remote", false, K::AllUsersRemote, {}, network, O::OpenOrCreate, true, N::None, 0, nullptr},
        {"local, unrecognised",
         false,
         K::Unrecognised,
         {},
         local,
         O::OpenOrCreate,
         false,
         N::InstallationWarning,
         907816,
         "KVW unknown installation type.  \"Just Me\" installation assumed"},
        {"local, not installed",
         false,
         K::NotInstalled,
         {},
         local,
         O::OpenOrCreate,
         false,
         N::InstallationWarning,
         907815,
         "KVW not installed.  \"Just Me\" installation assumed"},
        {"network, not installed, network file",
         true,
         K::NotInstalled,
         {network, legacy, local},
         network,
         O::ReadExisting,
         true,
         N::None,
         0,
         "KVW not installed (or legacy installation present) on local machine."},
        {"network, not installed, legacy file",
         true,
         K::NotInstalled,
         {legacy, shared},
         legacy,
         O::ReadExisting,
         true,
         N::InstallationWarning,
         907828,
         nullptr},
        {"network, not installed, shared file",
         true,
         K::NotInstalled,
         {shared, local},
         shared,
         O::ReadExisting,
         true,
         N::None,
         0,
         nullptr},
        {"network, not installed, local file",
         true,
         K::NotInstalled,
         {local},
         local,
         O::ReadExisting,
         false,
         N::None,
         0,
         nullptr},
        {"network, not installed, no file",
         true,
         K::NotInstalled,
         {},
         local,
         O::OpenOrCreate,
         false,
         N::InstallationWarning,
         907829,
         "Kelvanorix is running from a network drive and no INI file was found on that server, or locally."},
        {"network, just me",
         true,
         K::JustMe,
         {network},
         local,
         O::OpenOrCreate,
         false,
         N::Alert,
         907830,
         "Kelvanorix is running from a network drive but is also installed locally for the current user."},
        {"network, all users",
         true,
         K::AllUsers,
         {},
         local,
         O::OpenOrCreate,
         false,
         N::Alert,
         907831,
         nullptr},
        {"network, shared",
         true,
         K::AllUsersShared,
         {},
         shared,
         O::OpenOrCreate,
         true,
         N::Alert,
         907833,
         nullptr},
        {"network, remote",
         true,
         K::AllUsersRemote,
         {},
         network,
         O::OpenOrCreate,
         false,
         N::Alert,
         907834,
         nullptr},
        {"network, unrecognised",
         true,
         K::Unrecognised,
         {},
         local,
         O::OpenOrCreate,
         false,
         N::Alert,
         907835,
         "Kelvanorix is running from a network drive but there is also an unrecognised local installation."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFileSituation situation;
        situation.NetworkDrive = c.network;
        situation.Type = c.type;
        situation.Folders = kFolders;
        // Existence comes from the case's set and not from the disk, so the made-up folders need
        // not exist. The callback refers to the current case and is valid for this round of the
        // loop only.
        situation.FileExists = [&](const QString& name) { return c.present.count(name) > 0; };
        const SettingsFileChoice choice = ChooseSettingsFile(situation);
        EXPECT_EQ(choice.FileName, c.file);
        EXPECT_EQ(choice.Opening, c.opening);
        EXPECT_EQ(choice.SharedSettings, c.shared);
        EXPECT_EQ(choice.Notice, c.notice);
        EXPECT_EQ(choice.HelpContext, c.help);
        if (c.lastLog) {
            // Stops the test before back() is called on an empty list.
            ASSERT_FALSE(choice.Log.isEmpty());
            EXPECT_EQ(choice.Log.back().second, QString::fromLatin1(c.lastLog));
        }
        if (c.notice != N::None) {
            // A notice may name either the chosen file or the local data folder. The complete
            // wording of one alert is compared in NetworkAlertsNameTheFileInTheirThirdParagraph.
            EXPECT_TRUE(choice.NoticeText.contains(c.file) || choice.NoticeText.contains(kFolders.LocalData));
        }
    }
}

TEST(SettingsFileChoice, InstallationTypeComesFromTheInstalledValue)
{
    struct Case
    {
        // Tells whether the section exists at all. A section without the value and an absent
        // section both read as not installed but are logged with different texts.
        bool present;
        std::optional<QString> value;
        // A network drive lowers the level for an absent section from ALERT to INFO; the
        // installation type that results is the same.
        bool network;
        InstallationKind type;
        const char* level;
        const char* logged;
    };
    // The stored names match without regard to case, as "allusers" and "ALLUSERSSHARED" show. A
    // name that is not known is logged as an error and quoted in the message, and it stays
    // distinct from not being installed.
    const Case cases[] = {
        {true, QStringLiteral("JustMe"), false, InstallationKind::JustMe, "",
         "Installation value for \"Local user, Local settings\" installation found"},
        {true, QStringLiteral("allusers"), false, InstallationKind::AllUsers, "",
         "Installation value for \"All users, Local settings\" installation found"},
        {true, QStringLiteral("ALLUSERSSHARED"), false, InstallationKind::AllUsersShared, "",
         "Installation value for \"All users, Shared settings\" installation found"},
        {true, QStringLiteral("AllUsersRemote"), false, InstallationKind::AllUsersRemote, "",
         "Installation value for \"All users, Shared settings, remote program\" installation found"},
        {true, QStringLiteral("Everybody"), false, InstallationKind::Unrecognised, "ERROR",
         "Installation value for installation type not recognised: \"Everybody\""},
        {true, std::nullopt, false, InstallationKind::NotInstalled, "ALERT",
         "Installation value for installation type not found"},
        {false, std::nullopt, false, InstallationKind::NotInstalled, "ALERT",
         "Installation values section \"/opt/kvw\" not found"},
        {false, std::nullopt, true, InstallationKind::NotInstalled, "INFO",
         "Installation values section \"/opt/kvw\" not found"},
    };
    for (const Case& c : cases) {
        const InstallationTypeReading reading =
            ReadInstallationType(InstalledValues{c.present, c.value}, QStringLiteral("/opt/kvw"), c.network);
        EXPECT_EQ(reading.Type, c.type) << c.logged;
        // Reading logs two lines, first where it looks and then what it found. The size is
        // asserted so that front() and back() are two different lines.
        ASSERT_EQ(reading.Log.size(), 2);
        EXPECT_EQ(reading.Log.front().second,
                  QStringLiteral("Reading installation type from installation values section /opt/kvw"));
        EXPECT_EQ(reading.Log.back(), qMakePair(QString::fromLatin1(c.level), QString::fromLatin1(c.logged)));
    }
}

TEST(SettingsFileChoice, NetworkAlertsNameTheFileInTheirThirdParagraph)
{
    SettingsFileSituation situation;
    situation.NetworkDrive = true;
    situation.Type = InstallationKind::AllUsersShared;
    situation.Folders = kFolders;
    // No file exists, yet the alert already names the one that is going to be used.
    situation.FileExists = [](const QString&) { return false; };
    // A pair of carriage returns separates the paragraphs, which makes the file name the third.
    EXPECT_EQ(ChooseSettingsFile(situation).NoticeText,
              QStringLiteral(
                  "You are running Kelvanorix from a network drive but it is also installed locally for "
                  "all users (shared settings).\r\rKelvanorix will run, but it will use INI settings file "
                  "located on this computer at:\r\r/srv/common/Application Data/KVW/KVW.ini"));
}

TEST(SettingsFileChoice, ASwitchNamingAMissingFileCreatesItAfterTheAlert)
{
    QTemporaryDir dir;
    SettingsFileSituation situation;
    // Neither the folder "sub" nor the file exists, and the name has no extension, so one choice
    // covers the added ".ini", the new folder and the new file.
    situation.SettingsSwitch = dir.filePath(QStringLiteral("sub/Lab"));
    // The switch takes precedence over the drive: the only alert is the one about the file that
    // does not exist, and the file name comes from the switch and not from a folder of the
    // installation.
    situation.NetworkDrive = true;
    situation.FileExists = [](const QString& name) { return QFile::exists(name); };
    const SettingsFileChoice choice = ChooseSettingsFile(situation);
    const QString expanded = dir.filePath(QStringLiteral("sub/Lab.ini"));
    EXPECT_EQ(choice.FileName, expanded);
    EXPECT_EQ(choice.Notice, SettingsFileNotice::Alert);
    EXPECT_EQ(choice.NoticeText,
              QStringLiteral("You have specified the name of a settings file to be used:\r\r    ") +
                  expanded + QStringLiteral("\r\rThis file does not exist and will be created.\r"));

    QStringList lines;
    QStringList alerts;
    SettingsFileHooks hooks;
    // Level and text are joined with a bar, so an entry with an empty level starts with the bar.
    hooks.Log = [&](const QString& level, const QString& text) { lines << level + u'|' + text; };
    hooks.ShowAlert = [&](const QString& text, int) { alerts << text; };
    ProgramSettings settings;
    ProgramState state;
    ASSERT_TRUE(OpenChosenSettingsFile(choice, settings, state, hooks));
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(QFile::exists(expanded));
    EXPECT_EQ(state.INIFileNameInUse, expanded);
    // The order matters: the folder is made before the file, and the file before it is read. Only
    // the first seven lines are compared, because reading a file without entries can log more,
    // such as the periods that fall back to their defaults.
    EXPECT_EQ(lines.mid(0, 7), (QStringList{
                                   "ALERT|INI file specified on command line: " + situation.SettingsSwitch,
                                   "ALERT|INI file specification expanded to: " + expanded,
                                   "ALERT|INI file folder not found: " + dir.filePath(QStringLiteral("sub")),
                                   "|INI file folder created: " + dir.filePath(QStringLiteral("sub")),
                                   "ALERT|INI file not found: " + expanded,
                                   "|INI file created: " + expanded,
                                   "|Reading settings from INI file: " + expanded,
                               }));

    // A name already ending in ".ini" (any case) is kept; an existing file raises no alert.
    situation.SettingsSwitch = expanded.left(expanded.size() - 4) + QStringLiteral(".INI");
    // The answer is fixed at yes, because the name now ends in ".INI" while the file on disk ends
    // in ".ini", and a file system that heeds case would not find it.
    situation.FileExists = [](const QString&) { return true; };
    const SettingsFileChoice again = ChooseSettingsFile(situation);
    EXPECT_TRUE(again.FileName.endsWith(QStringLiteral("Lab.INI")));
    EXPECT_EQ(again.Notice, SettingsFileNotice::None);

    const QString folder = dir.filePath(QStringLiteral("plain"));
    // The folder does not exist yet and is given without a closing slash. The function has to
    // create it, put KVW.ini into it and record the full name, replacing the one left in the state
    // by the earlier opening.
    EXPECT_TRUE(OpenOrCreateDefaultINIFileInFolder(folder, settings, state, hooks));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/KVW.ini")));
    EXPECT_EQ(state.INIFileNameInUse, folder + QStringLiteral("/KVW.ini"));
}

TEST(SettingsFileChoice, DontTellMeAgainOutlastsTheFileJustRead)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("KVW.ini"));
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file asks for the warning. Each read therefore brings the flag back to 1, and the user's
    // answer has to be applied after the read to last.
    file.write("[Prompts]\r\nWarnIfInstallationNotDetected=1\r\n");
    // Closing writes the buffered bytes out before the file is read through its name.
    file.close();
    SettingsFileChoice choice;
    choice.FileName = fileName;
    choice.Opening = SettingsFileOpening::ReadExisting;
    choice.Notice = SettingsFileNotice::InstallationWarning;
    // Without the tick the flag stays on after the first opening; with it the flag is off,
    // although the file still says 1.
    for (const bool ticked : {false, true}) {
        int shown = 0;
        SettingsFileHooks hooks;
        // The return value stands for the tick in the dialog's "don't tell me again" box.
        hooks.ShowInstallationWarning = [&](const QString&, int) {
            ++shown;
            return ticked;
        };
        // Fresh settings in each round keep a flag turned off in the round before from hiding the
        // dialog.
        ProgramSettings settings;
        ProgramState state;
        ASSERT_TRUE(OpenChosenSettingsFile(choice, settings, state, hooks));
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(settings.Prompts.WarnIfInstallationNotDetected, !ticked);

        settings.Prompts.WarnIfInstallationNotDetected = false; // e.g. the "NoInstallWarning" switch
        // The flag was off before this call and the file turns it on again, yet no second dialog
        // may appear. The value held before the read therefore has to count.
        ASSERT_TRUE(OpenChosenSettingsFile(choice, settings, state, hooks));
        EXPECT_EQ(shown, 1);
    }
}

} // namespace
} // namespace kvw
