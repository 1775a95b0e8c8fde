/*
 * Decides which settings file the program uses, then opens it. ReadInstallationType turns the
 * installed values into an installation kind, and ChooseSettingsFile combines that kind with the
 * command-line switch, the drive type and the files present. The outcome is a SettingsFileChoice:
 * file name, way of opening, log lines and at most one notice. Choosing shows no dialog and writes
 * no log itself; OpenChosenSettingsFile does that afterwards, then creates the file where allowed,
 * reads it, and records the name and the shared flag in the program state.
 */
#include "settings/SettingsFileChoice.h"

#include "settings/SettingsFileParts.h"

#include <QDir>
#include <QFileInfo>

namespace kvw {

namespace {

const QString kFileName = QStringLiteral("KVW.ini");
const QString kBlank;
const QString kInfo = QStringLiteral("INFO");
const QString kAlert = QStringLiteral("ALERT");
const QString kError = QStringLiteral("ERROR");
constexpr int kCreateErrorHelpContext = 50393;

QString ReinstallAdvice()
{
    return QStringLiteral("You should install the latest version of Kelvanorix on this computer again "
                          "(cmake --install, see README)");
}

QString Paragraphs(const QStringList& paragraphs)
{
    // Two carriage returns leave an empty line between paragraphs in the dialogs.
    return paragraphs.join(QStringLiteral("\r\r"));
}

// Sets the three fields that OpenChosenSettingsFile needs for opening, so a branch that ends with
// this call leaves none of them out. `shared` ends up in the program state as SharedSettingsInUse.
void UseFile(SettingsFileChoice& choice, const QString& fileName, SettingsFileOpening opening, bool shared)
{
    choice.FileName = fileName;
    choice.Opening = opening;
    choice.SharedSettings = shared;
}

// A choice holds a single notice: a second call would replace the first, so each branch makes at
// most one.
void Notice(SettingsFileChoice& choice, SettingsFileNotice kind, int helpContext,
            const QStringList& paragraphs)
{
    choice.Notice = kind;
    choice.HelpContext = helpContext;
    choice.NoticeText = Paragraphs(paragraphs);
}

void ChooseBySwitch(const SettingsFileSituation& s, SettingsFileChoice& c)
{
    c.Log << qMakePair(kAlert,
                       QStringLiteral("INI file specified on command line: %1").arg(s.SettingsSwitch));
    // A relative name on the command line is taken from the current folder.
    QString expanded = QFileInfo(s.SettingsSwitch).absoluteFilePath();
    // The ending is added, not exchanged: "my.cfg" becomes "my.cfg.ini", while "MY.INI" stays as
    // it is.
    if (!expanded.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive))
        expanded += QStringLiteral(".ini");
    c.Log << qMakePair(kAlert, QStringLiteral("INI file specification expanded to: %1").arg(expanded));
    // A missing file is not refused, since OpenOrCreate below makes it; the notice lets the user
    // spot a mistyped name. The text is joined with single carriage returns here, the empty
    // strings giving the blank lines, and HelpContext keeps its initial value.
    if (!s.FileExists(expanded)) {
        c.Notice = SettingsFileNotice::Alert;
        c.NoticeText =
            QStringList{QStringLiteral("You have specified the name of a settings file to be used:"),
                        QString(),
                        QStringLiteral("    ") + expanded,
                        QString(),
                        QStringLiteral("This file does not exist and will be created."),
                        QString()}
                .join(u'\r');
    }
    UseFile(c, expanded, SettingsFileOpening::OpenOrCreate, false);
}

// Tries four places in a fixed order, and the first file that exists wins: network data, program
// folder, shared data, local data. A file found this way is opened with ReadExisting, because its
// presence was just checked; when none is found, a local file is created.
void ChooseNotInstalledOnNetwork(const SettingsFileSituation& s, SettingsFileChoice& c)
{
    const SettingsFolders& f = s.Folders;
    c.Log << qMakePair(
        kBlank, QStringLiteral("KVW not installed (or legacy installation present) on local machine."));
    // Folder and file name are simply strung together, so the folder texts must end with a
    // separator.
    const QString network = f.NetworkData + kFileName;
    const QString legacy = f.Program + kFileName;
    const QString shared = f.SharedData + kFileName;
    const QString local = f.LocalData + kFileName;
    // The expected place, so it is used without an extra log line or a notice.
    if (s.FileExists(network))
        return UseFile(c, network, SettingsFileOpening::ReadExisting, true);
    // An INI file beside the program is still used, but the user is told which folder it belongs
    // in.
    if (s.FileExists(legacy)) {
        c.Log << qMakePair(kAlert,
                           QStringLiteral("Kelvanorix is running from a network drive and an INI file found "
                                          "at legacy location: %1.")
                               .arg(legacy));
        Notice(c, SettingsFileNotice::InstallationWarning, 907828,
               {QStringLiteral("Kelvanorix is running from a network drive and an INI file from an earlier "
                               "installation was also found."),
                QStringLiteral("Kelvanorix will run, and will use settings from this INI file:"), legacy,
                QStringLiteral("but the INI file should be located in this folder:"), f.NetworkData});
        return UseFile(c, legacy, SettingsFileOpening::ReadExisting, true);
    }
    if (s.FileExists(shared)) {
        c.Log << qMakePair(kAlert,
                           QStringLiteral("Kelvanorix is running from a network drive and a local INI file "
                                          "was also found at: %1")
                               .arg(shared));
        return UseFile(c, shared, SettingsFileOpening::ReadExisting, true);
    }
    // The local file belongs to this user alone, so unlike the three before it, it is not marked
    // as shared.
    if (s.FileExists(local)) {
        c.Log << qMakePair(kAlert,
                           QStringLiteral("Kelvanorix is running from a network drive and no INI file was "
                                          "found on that server."))
              << qMakePair(kAlert, QStringLiteral("INI file found locally at: %1").arg(local));
        return UseFile(c, local, SettingsFileOpening::ReadExisting, false);
    }
    // One text serves both the log and the first paragraph of the dialog, so the two cannot drift
    // apart.
    const QString noFile =
        QStringLiteral("Kelvanorix is running from a network drive and no INI file was found on "
                       "that server, or locally.");
    c.Log << qMakePair(kAlert, noFile);
    Notice(c, SettingsFileNotice::InstallationWarning, 907829,
           {noFile,
            QStringLiteral("Kelvanorix will run, and create a local INI settings file in this folder:"),
            f.LocalData});
    UseFile(c, local, SettingsFileOpening::OpenOrCreate, false);
}

// Here a local installation exists although the program runs from a network drive. The kind picks
// both the wording and the file, and the user gets a notice in every case.
void ChooseInstalledOnNetwork(const SettingsFileSituation& s, SettingsFileChoice& c)
{
    struct Row
    {
        InstallationKind type;
        const char* what; // completes "... running from a network drive but ..."
        int helpContext;
    };
    static constexpr Row kRows[] = {
        {InstallationKind::JustMe, "is also installed locally for the current user.", 907830},
        {InstallationKind::AllUsers, "is also installed locally for all users.", 907831},
        {InstallationKind::AllUsersShared, "is also installed locally for all users (shared settings).",
         907833},
        {InstallationKind::AllUsersRemote, "is also installed locally for use by remote users.", 907834},
        {InstallationKind::Unrecognised, "there is also an unrecognised local installation.", 907835},
    };
    // Starts at the last row, Unrecognised, so a kind without a row still gets a text. The index
    // is tied to the table: a row added or moved has to keep it pointing at the fallback.
    const Row* row = &kRows[4];
    for (const Row& r : kRows) {
        if (r.type == s.Type)
            row = &r;
    }
    const QString what = QString::fromLatin1(row->what);
    // The wording for an unrecognised installation brings its own subject: "but there is also an
    // unrecognised..." against "but it is also installed...". The log line leaves the pronoun out
    // for both.
    const QString pronoun = s.Type == InstallationKind::Unrecognised ? QString() : QStringLiteral("it ");
    // The local data folder serves JustMe, AllUsers and Unrecognised; the two kinds below replace
    // it.
    QString file = s.Folders.LocalData + kFileName;
    bool shared = false;
    if (s.Type == InstallationKind::AllUsersShared) {
        file = s.Folders.SharedData + kFileName;
        shared = true;
    } else if (s.Type == InstallationKind::AllUsersRemote) {
        file = s.Folders.NetworkData + kFileName;
    }
    c.Log << qMakePair(kAlert, QStringLiteral("Kelvanorix is running from a network drive but %1").arg(what));
    Notice(c, SettingsFileNotice::Alert, row->helpContext,
           {QStringLiteral("You are running Kelvanorix from a network drive but %1%2").arg(pronoun, what),
            QStringLiteral(
                "Kelvanorix will run, but it will use INI settings file located on this computer at:"),
            file});
    UseFile(c, file, SettingsFileOpening::OpenOrCreate, shared);
}

void ChooseOnLocalDrive(const SettingsFileSituation& s, SettingsFileChoice& c)
{
    const SettingsFolders& f = s.Folders;
    const QString local = f.LocalData + kFileName;
    // Each case returns, and there is no default, so a compiler that checks enum switches can
    // point out a newly added kind here.
    switch (s.Type) {
    case InstallationKind::JustMe:
    case InstallationKind::AllUsers:
        return UseFile(c, local, SettingsFileOpening::OpenOrCreate, false);
    case InstallationKind::AllUsersShared:
        return UseFile(c, f.SharedData + kFileName, SettingsFileOpening::OpenOrCreate, true);
    case InstallationKind::AllUsersRemote:
        return UseFile(c, f.NetworkData + kFileName, SettingsFileOpening::OpenOrCreate, true);
    // This case and NotInstalled both fall back to the local file, as for JustMe. They differ in
    // the log level, ERROR here and ALERT there, in the help context and in the first paragraph of
    // the warning.
    case InstallationKind::Unrecognised:
        c.Log << qMakePair(
            kError, QStringLiteral("KVW unknown installation type.  \"Just Me\" installation assumed"));
        Notice(c, SettingsFileNotice::InstallationWarning, 907816,
               {QStringLiteral("An unrecognised version of Kelvanorix is installed on this machine."),
                QStringLiteral(
                    "Kelvanorix will run, but it will use INI settings file located on this computer at:"),
                local,
                ReinstallAdvice()});
        return UseFile(c, local, SettingsFileOpening::OpenOrCreate, false);
    case InstallationKind::NotInstalled:
        c.Log << qMakePair(kAlert, QStringLiteral("KVW not installed.  \"Just Me\" installation assumed"));
        Notice(c, SettingsFileNotice::InstallationWarning, 907815,
               {QStringLiteral(
                    "This version of Kelvanorix is not installed on this computer, or possibly an older "
                    "version is also installed."),
                QStringLiteral(
                    "Kelvanorix will run, but it will use INI settings file located on this computer at:"),
                local,
                ReinstallAdvice()});
        return UseFile(c, local, SettingsFileOpening::OpenOrCreate, false);
    }
}

} // namespace

// Maps the stored installation type to a kind and collects log lines for the caller instead of
// writing them. A missing section or a missing type returns early with Type at its initial value;
// a type that is present but unknown becomes Unrecognised, which leads to different notices later.
InstallationTypeReading ReadInstallationType(const InstalledValues& values, const QString& location,
                                             bool networkDrive)
{
    struct Known
    {
        // `value` is what the stored text is compared with; `found` serves just the log line.
        const char* value;
        InstallationKind type;
        const char* found;
    };
    static constexpr Known kKnown[] = {
        {"JustMe", InstallationKind::JustMe, "Local user, Local settings"},
        {"AllUsers", InstallationKind::AllUsers, "All users, Local settings"},
        {"AllUsersShared", InstallationKind::AllUsersShared, "All users, Shared settings"},
        {"AllUsersRemote", InstallationKind::AllUsersRemote, "All users, Shared settings, remote program"},
    };
    InstallationTypeReading reading;
    reading.Log << qMakePair(
        kBlank, QStringLiteral("Reading installation type from installation values section %1").arg(location));
    if (!values.Present) {
        // On a network drive the program can run without a local installation, so a missing
        // section is logged there as INFO and elsewhere as ALERT.
        reading.Log << qMakePair(networkDrive ? kInfo : kAlert,
                                 QStringLiteral("Installation values section \"%1\" not found").arg(location));
        return reading;
    }
    // InstallType may be unset even in a section that is present, and the code below dereferences
    // it, so this check has to come first.
    if (!values.InstallType) {
        reading.Log << qMakePair(kAlert, QStringLiteral("Installation value for installation type not found"));
        return reading;
    }
    // The whole text is compared, ignoring case: "allusers" matches AllUsers, and "AllUsersShared"
    // is not taken for AllUsers although it begins the same way.
    for (const Known& known : kKnown) {
        if (values.InstallType->compare(QLatin1String(known.value), Qt::CaseInsensitive) == 0) {
            reading.Type = known.type;
            reading.Log << qMakePair(kBlank, QStringLiteral("Installation value for \"%1\" installation found")
                                                 .arg(QLatin1String(known.found)));
            return reading;
        }
    }
    reading.Type = InstallationKind::Unrecognised;
    reading.Log << qMakePair(kError,
                             QStringLiteral("Installation value for installation type not recognised: \"%1\"")
                                 .arg(*values.InstallType));
    return reading;
}

// The order of the tests matters. A file named on the command line overrides drive and
// installation, and the network case without an installation must come before the general network
// case, which would otherwise take it.
SettingsFileChoice ChooseSettingsFile(const SettingsFileSituation& situation)
{
    SettingsFileChoice choice;
    if (!situation.SettingsSwitch.isEmpty())
        ChooseBySwitch(situation, choice);
    else if (situation.NetworkDrive && situation.Type == InstallationKind::NotInstalled)
        ChooseNotInstalledOnNetwork(situation, choice);
    else if (situation.NetworkDrive)
        ChooseInstalledOnNetwork(situation, choice);
    else
        ChooseOnLocalDrive(situation, choice);
    return choice;
}

// Creates nothing itself: when the file is missing, ReadINIFile leaves the settings at the values
// they had and reports success. OpenOrCreateINIFileID is the one that makes the file first.
bool OpenOrCreateINIFile(const QString& fileName, ProgramSettings& settings, ProgramState& state,
                         const SettingsFileHooks& hooks)
{
    LogSettingsLine(hooks, kBlank, QStringLiteral("Reading settings from INI file: %1").arg(fileName));
    const bool read = ReadINIFile(fileName, settings, hooks);
    if (!read)
        LogSettingsLine(hooks, kError,
                        QStringLiteral("Error Reading settings from INI file: %1").arg(fileName));
    // Recorded even when reading failed. ReadINIFile has then noted the file as unreadable, and
    // WriteINIFile refuses to write over it.
    state.INIFileNameInUse = fileName;
    return read;
}

// Makes sure of the folder, then of the file, then reads. A step that fails is logged and the next
// one still runs, so a file that could not be created ends as a read of a missing file, which
// returns true with the settings unchanged.
bool OpenOrCreateINIFileID(const QString& fileName, ProgramSettings& settings, ProgramState& state,
                           const SettingsFileHooks& hooks)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        LogSettingsLine(hooks, kAlert, QStringLiteral("INI file folder not found: %1").arg(folder));
        // mkpath also creates missing parent folders.
        if (QDir().mkpath(folder))
            LogSettingsLine(hooks, kBlank, QStringLiteral("INI file folder created: %1").arg(folder));
        else
            LogSettingsLine(hooks, kError,
                            QStringLiteral("Unable to create INI file folder: %1").arg(folder));
    }
    // Checked after the folder step, since a new file can be saved only into a folder that exists.
    if (!QFileInfo::exists(fileName)) {
        LogSettingsLine(hooks, kAlert, QStringLiteral("INI file not found: %1").arg(fileName));
        QString error;
        if (CreateINIFile(fileName, &error)) {
            if (hooks.EventLogInfo)
                hooks.EventLogInfo(QStringLiteral("INI file created;Path,%1;").arg(folder));
            LogSettingsLine(hooks, kBlank, QStringLiteral("INI file created: %1").arg(fileName));
        } else {
            LogSettingsLine(hooks, kError,
                            QStringLiteral("Unable to create INI file: %1 (%2)").arg(fileName, error));
            if (hooks.ShowAlert)
                hooks.ShowAlert(QStringLiteral("Kelvanorix was unable to create your KVW.INI file."),
                                kCreateErrorHelpContext);
        }
    }
    return OpenOrCreateINIFile(fileName, settings, state, hooks);
}

bool OpenOrCreateDefaultINIFileInFolder(const QString& folder, ProgramSettings& settings, ProgramState& state,
                                        const SettingsFileHooks& hooks)
{
    // QDir puts in the separator where it is needed, so this folder, unlike those in the choosers
    // above, may come without one at its end.
    return OpenOrCreateINIFileID(QDir(folder).filePath(kFileName), settings, state, hooks);
}

// Carries out a choice in order: log lines, notice, shared flag, then opening and reading. The
// result tells whether the settings could be read, not whether a new file could be created.
bool OpenChosenSettingsFile(const SettingsFileChoice& choice, ProgramSettings& settings, ProgramState& state,
                            const SettingsFileHooks& hooks)
{
    for (const auto& [level, text] : choice.Log)
        LogSettingsLine(hooks, level, text);
    bool silenced = false;
    if (choice.Notice == SettingsFileNotice::Alert && hooks.ShowAlert)
        hooks.ShowAlert(choice.NoticeText, choice.HelpContext);
    // The prompt setting is tested before the file is read, so it is the value the caller passed
    // in that counts, not the one stored in the chosen file. Without the hook `silenced` stays
    // false and the setting is left to the file.
    if (choice.Notice == SettingsFileNotice::InstallationWarning &&
        settings.Prompts.WarnIfInstallationNotDetected && hooks.ShowInstallationWarning)
        silenced = hooks.ShowInstallationWarning(choice.NoticeText, choice.HelpContext);
    state.SharedSettingsInUse = choice.SharedSettings;
    // ReadExisting goes straight to reading; the other way first creates a missing folder and
    // file.
    const bool read = choice.Opening == SettingsFileOpening::ReadExisting
                          ? OpenOrCreateINIFile(choice.FileName, settings, state, hooks)
                          : OpenOrCreateINIFileID(choice.FileName, settings, state, hooks);
    // The user's "Don't tell me about this again." holds even when the file read just now said otherwise.
    if (silenced)
        settings.Prompts.WarnIfInstallationNotDetected = false;
    return read;
}

} // namespace kvw
