/*
 * Checks how the program's settings travel between memory and an INI file. Reading takes each
 * value from the file, replaces or clamps what it cannot use, migrates older keys and reports
 * through hooks; writing puts the settings back into the file's existing text, so foreign keys and
 * comments survive. The two are linked: if a file could not be read, or was damaged and could not
 * be copied aside, a later write to it is refused. Some tests work on INI text in memory, while
 * the tests of damage, access rights and migration use real files in a temporary folder.
 */
#include "settings/SettingsFile.h"

#include "foundation/BuiltInKeys.h"
#include "settings/DistributorRecord.h"
#include "settings/IniFile.h"
#include "settings/SettingBindings.h"
#include "support/PlantedFiles.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvw {
namespace {

// Collects the log lines and answers the verify dialog.
struct RecordingHooks
{
    // Each entry is the level, one blank and the text, so filters can look for "WARNING" or "ERROR
    // Exception".
    QStringList lines;
    QStringList questions;
    // The answer given to a question about two stored values: 2 cancels, 6 takes the newer value
    // and 7 the older one.
    int answer = 2;

    // The callbacks point back to this object, so it must outlive the hooks it hands out.
    SettingsFileHooks Hooks()
    {
        SettingsFileHooks hooks;
        hooks.Log = [this](const QString& level, const QString& text) { lines << level + u' ' + text; };
        hooks.Verify = [this](const QString& question) {
            questions << question;
            return answer;
        };
        return hooks;
    }
};

TEST(SettingsFile, NewFileHasItsHeaderAndGivesEveryDefault)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("KVW.ini"));
    ASSERT_TRUE(CreateINIFile(fileName));
    EXPECT_EQ(test::ReadFileBytes(fileName),
              QByteArray(";   Initialisation file for Kelvanorix (auto-created)\r\n;\r\n\r\n"));
    EXPECT_EQ(test::FilePermissionBits(fileName), 0600u);

    RecordingHooks log;
    ProgramSettings read;
    ASSERT_TRUE(ReadINIFile(fileName, read, log.Hooks()));
    ProgramSettings defaults;
    const auto expected = SettingBindings(defaults);
    const auto actual = SettingBindings(read);
    // Both lists come from the same function and are in the same order, so entry i is the same key
    // in each. Comparing the stored text covers settings of different types with one check.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(SettingStoredText(actual[i]), SettingStoredText(expected[i]))
            << expected[i].Key.toStdString();
    // The two periods are the only settings whose absence is logged; the other keys take their
    // defaults silently.
    EXPECT_EQ(log.lines,
              (QStringList{"INFO No INI file entry for sample period found - defaulting value to 150 seconds",
                           "INFO No INI file entry for start delay found - defaulting value to 60 seconds"}));
}

TEST(SettingsFile, OneBadValueCostsOnlyThatKeyAndTheFileKeepsTheUsersSettings)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("KVW.ini"));
    // Works on a copy, because reading leaves a ".damaged" file beside it and writing changes it.
    ASSERT_TRUE(QFile::copy(test::FixturePath(QStringLiteral("settings/hand-edited.ini")), fileName));
    RecordingHooks log;
    ProgramSettings s;
    ASSERT_TRUE(ReadINIFile(fileName, s, log.Hooks()));

    // Two rules apply to a bad value. Text that is no number gives the default, so "oops" leaves
    // Top at -4. A number outside its range gives the nearest limit, so 7 becomes 2 and 70000
    // becomes 65535. The keys around a bad one are read as usual.
    EXPECT_EQ(s.Preferences.Left, 120);
    EXPECT_EQ(s.Preferences.Top, -4); // "oops"
    EXPECT_EQ(s.Preferences.Width, 900);
    EXPECT_EQ(s.Preferences.FormState, 2); // 7
    EXPECT_TRUE(s.Preferences.CheckForLoggerOnStartup);
    EXPECT_EQ(s.GeneralOptions.COMPort, 65535); // 70000
    EXPECT_FALSE(s.GeneralOptions.LookForUSBReader);
    EXPECT_EQ(s.GeneralOptions.Units, 1);
    EXPECT_EQ(s.ParameterDefaults.LimitCountThreshold, 255); // 300
    EXPECT_DOUBLE_EQ(s.ParameterDefaults.UpperLimit, 8.5);
    EXPECT_EQ(s.ParameterDefaults.LoggingMode, 3);
    // Periods are held as fractions of a day; times 86400 they are seconds.
    EXPECT_NEAR(s.ParameterDefaults.SamplePeriod * 86400.0, 600.0, 1e-6);
    EXPECT_EQ(s.StatisticsDisplay.TTVPeriodsToShow, 65535);    // 99999
    EXPECT_DOUBLE_EQ(s.StatisticsDisplay.MKTDeltaH, 83.14472); // "eighty"
    EXPECT_DOUBLE_EQ(s.StatisticsDisplay.TTVDuration, 24.0);
    EXPECT_EQ(s.Email.To, QStringLiteral("qa@example.com"));
    // The leading 587 is not taken on its own: text with anything left over is no number, and the
    // default port applies.
    EXPECT_EQ(s.Email.Port, 25); // "587x"
    EXPECT_EQ(s.Email.Security, QStringLiteral("SSL"));
    // The bracket and the colon pin down the whole key name. "] Port:" does not match the line
    // about "] COM Port:", which a plain "Port:" would count as well.
    for (const char* key : {"] Top:", "] FormState:", "] COM Port:", "] Limit Count Threshold:",
                            "] TTV Periods to Show:", "] MKTDeltaH:", "] Port:"}) {
        EXPECT_EQ(log.lines.filter(QString::fromLatin1(key)).size(), 1) << key;
    }
    EXPECT_EQ(log.lines.filter(QStringLiteral("WARNING")).size(), 7);
    // However many values are bad, the file is reported as a whole once.
    EXPECT_EQ(log.lines.filter(QStringLiteral("ALERT The settings file")).size(), 1);
    EXPECT_TRUE(QFile::exists(fileName + QStringLiteral(".damaged")));

    ASSERT_TRUE(WriteINIFile(fileName, s));
    IniFile file;
    ASSERT_TRUE(file.LoadFromFile(fileName));
    struct Stored
    {
        const char* section;
        const char* key;
        const char* value;
    };
    // Keys the writer handles now hold the corrected values, such as 65535 in place of 70000. Keys
    // it does not handle keep their text, even the 300 that was read as 255 and the decimal comma
    // in "8,5". The foreign section stays as well.
    const Stored stored[] = {
        {"Preferences", "Left", "120"},
        {"Preferences", "Top", "-4"},
        {"Preferences", "Width", "900"},
        {"Preferences", "FormState", "2"},
        {"General Options", "COM Port", "65535"},
        {"General Options", "Units", "1"},
        {"Email", "To", "qa@example.com"},
        {"Email", "Security", "SSL"},
        {"Parameter Defaults", "Limit Count Threshold", "300"}, // never written: the file keeps its own
        {"Parameter Defaults", "Upper Limit", "8,5"},
        {"Foreign", "Keep", "me"},
    };
    for (const Stored& st : stored)
        EXPECT_EQ(file.Value(QString::fromLatin1(st.section), QString::fromLatin1(st.key)),
                  QString::fromLatin1(st.value))
            << st.section << "/" << st.key;
    EXPECT_EQ(test::FilePermissionBits(fileName), 0600u);
}

TEST(SettingsFile, AFileThatCannotBeReadIsNeverWrittenOver)
{
    QTemporaryDir dir;
    const QString folderAsFile = dir.filePath(QStringLiteral("KVW.ini"));
    // A folder under the settings' name is an easy way to get a read that fails.
    ASSERT_TRUE(QDir().mkdir(folderAsFile));
    RecordingHooks log;
    QStringList shown;
    SettingsFileHooks hooks = log.Hooks();
    hooks.ShowError = [&](const QString& text, int) { shown << text; };
    ProgramSettings s;
    EXPECT_FALSE(ReadINIFile(folderAsFile, s, hooks));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().startsWith(QStringLiteral("Kelvanorix was unable to read your KVW.INI file.")));
    EXPECT_TRUE(shown.front().contains(QStringLiteral("Not a regular file: ") + folderAsFile)) << shown.front().toStdString();
    QString failure;
    // The refusal follows from the failed read just before. Writing now would put plain defaults
    // in the place of settings that nobody has seen.
    EXPECT_FALSE(WriteINIFile(folderAsFile, s, hooks, &failure));
    EXPECT_FALSE(failure.isEmpty());
    // The failed read and the refused write log one such line each.
    EXPECT_EQ(log.lines.filter(QStringLiteral("ERROR Exception")).size(), 2);

    // The guard covers that file only.
    const QString other = dir.filePath(QStringLiteral("other.ini"));
    EXPECT_TRUE(WriteINIFile(other, s, hooks));
}

// The user's read-only mark on the settings file holds: the exit does not write over it.
TEST(SettingsFile, AReadOnlyFileIsNotWrittenOver)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("KVW.ini"));
    test::WriteFileBytes(fileName, "[Preferences]\r\nTop=3\r\n");
    // The mode becomes 0444. Reading still works with it, so the write below starts from settings
    // that were read properly.
    ASSERT_TRUE(QFile::setPermissions(fileName, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    RecordingHooks log;
    ProgramSettings s;
    ASSERT_TRUE(ReadINIFile(fileName, s, log.Hooks()));
    // With a changed value, a write that went through would show in the file's bytes.
    s.Preferences.Top = 40;
    // A save that renames a new file over the old one needs write permission for the folder only,
    // so the file's own mode would not stop it. The writer has to look at that mode itself.
    EXPECT_FALSE(WriteINIFile(fileName, s, log.Hooks()));
    EXPECT_EQ(test::ReadFileBytes(fileName), QByteArray("[Preferences]\r\nTop=3\r\n"));
    EXPECT_EQ(test::FilePermissionBits(fileName), 0444u);
    EXPECT_EQ(log.lines.filter(QStringLiteral("is read-only")).size(), 1) << log.lines.join(u'\n').toStdString();
}

// The exit writes the settings back: a file it would rewrite from less than the file holds is copied
// aside first and the user told once; lines the writer keeps as they are, and keys it never writes,
// cost nothing.
TEST(SettingsFile, ADamagedFileIsKeptBesideItAndToldOnce)
{
    // These 61 bytes are also the source of the cut cases. Half of them, 30, end in "Width=70",
    // which is a well-formed line, so that file does not count as damaged.
    const QByteArray sound = "[Preferences]\r\nTop=3\r\nWidth=700\r\n[Email]\r\nTo=qa@example.com\r\n";
    const QString utf16Text = QStringLiteral("[Preferences]\r\nTop=9\r\n");
    // The mark FF FE announces little-endian text. The characters behind it are copied in the
    // machine's own byte order, so the two agree on a little-endian machine. Each character takes
    // two bytes, hence twice the size.
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2) +
                             QByteArray(reinterpret_cast<const char*>(utf16Text.utf16()), 2 * utf16Text.size());
    struct Case
    {
        const char* name;
        QByteArray text;
        // True where writing the settings back would lose something the file holds, or where the
        // file holds nothing at all. The copy and the alert are expected for exactly these cases.
        bool damaged;
        int top; // what [Preferences] Top reads as
    };
    // Texts with NUL bytes need an explicit length, since a plain literal would end at the first
    // one: the first has 15 bytes of section line, 5 of "Top=3", 3 NULs and 2 of line end, 25 in
    // all. An empty or blank file counts as damaged, while one that holds just the header does
    // not, because that is what a newly created file looks like.
    const Case cases[] = {
        {"NUL bytes in a value", QByteArray("[Preferences]\r\nTop=3\0\0\0\r\n", 25), true, 3},
        {"NUL bytes between lines", QByteArray("[Preferences]\r\n\0\0Top=3\r\n", 24), true, 3},
        {"a number that is none", "[Preferences]\r\nTop=wide\r\n", true, -4},
        {"a flag that is none", "[Preferences]\r\nRememberCurrentFolder=maybe\r\n", true, -4},
        {"binary garbage", QByteArray("\x01\x02\xff\xfe\x80garbage\x00\x7f", 14), true, -4},
        {"empty", QByteArray(), true, -4},
        {"only blank lines", "\r\n  \r\n", true, -4},
        {"cut to one byte", "[", false, -4},
        {"cut in half", sound.left(sound.size() / 2), false, 3},
        {"cut inside a section name", "[Preferences]\r\nTop=3\r\n[Ema", false, 3},
        {"UTF-16 cut to an odd length", utf16.left(utf16.size() - 1), true, 9},
        {"a line that is neither key nor section", "[Preferences]\r\nthis is no setting\r\n", false, -4},
        {"a key that is never written", "[Parameter Defaults]\r\nLimit Count Threshold=300\r\n", false, -4},
        {"UTF-16 with its byte-order mark", utf16, false, 9},
        // A last line without its line end, as editors save it, is read as it stands.
        {"no line end after the last key", sound.chopped(2), false, 3},
        {"the header of a new file", ";   Initialisation file\r\n;\r\n\r\n", false, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("KVW.ini"));
        test::WriteFileBytes(fileName, c.text);
        RecordingHooks log;
        QStringList alerts;
        SettingsFileHooks hooks = log.Hooks();
        hooks.ShowAlert = [&alerts](const QString& text, int) { alerts << text; };
        ProgramSettings s;
        // Reading succeeds even for a damaged file; the damage shows in the copy and the alert and
        // not in the return value.
        ASSERT_TRUE(ReadINIFile(fileName, s, hooks));
        EXPECT_EQ(s.Preferences.Top, c.top);
        const QString kept = fileName + QStringLiteral(".damaged");
        if (!c.damaged) {
            EXPECT_FALSE(QFile::exists(kept));
            EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
            continue;
        }
        // The copy holds the original bytes and not the text as it was understood, so whatever the
        // reader dropped can still be looked up.
        EXPECT_EQ(test::ReadFileBytes(kept), c.text);
        EXPECT_EQ(test::FilePermissionBits(kept), 0600u);
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts.front().contains(kept)) << alerts.front().toStdString();
        // Writing is allowed again because the copy exists. The result must then read as sound and
        // with the same Top, otherwise each start would raise the alert anew.
        ASSERT_TRUE(WriteINIFile(fileName, s, hooks));
        ProgramSettings again;
        alerts.clear();
        ASSERT_TRUE(ReadINIFile(fileName, again, hooks));
        EXPECT_TRUE(alerts.isEmpty()) << "the rewritten file is sound: " << alerts.join(u'\n').toStdString();
        EXPECT_EQ(again.Preferences.Top, c.top);
        // The second read finds nothing wrong and must leave the first copy alone.
        EXPECT_EQ(test::ReadFileBytes(kept), c.text);
    }
}

// Without a copy kept, a damaged file is left as it is rather than rewritten from what was read.
TEST(SettingsFile, ADamagedFileThatCannotBeKeptAsideIsNotWrittenOver)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("KVW.ini"));
    // The length of 40 includes the two NUL bytes behind "To=qa".
    const QByteArray damaged("[Preferences]\r\nTop=3\r\n[Email]\r\nTo=qa\0\0\r\n", 40);
    test::WriteFileBytes(fileName, damaged);
    // A folder that already has the copy's name keeps the copy from being made.
    ASSERT_TRUE(QDir().mkdir(fileName + QStringLiteral(".damaged")));
    RecordingHooks log;
    ProgramSettings s;
    // The program can still run with what was read; only the later write is ruled out.
    ASSERT_TRUE(ReadINIFile(fileName, s, log.Hooks()));
    EXPECT_EQ(log.lines.filter(QStringLiteral("No copy of the damaged file could be kept")).size(), 1);
    EXPECT_FALSE(WriteINIFile(fileName, s, log.Hooks()));
    EXPECT_EQ(test::ReadFileBytes(fileName), damaged);
}

// Whatever sits at the settings' name, reading it neither waits nor reads without end.
TEST(SettingsFile, AFifoOrAnEndlessDeviceIsRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("KVW.ini"));
    // Opening a named pipe for reading normally blocks until something opens it for writing, so a
    // reader that does not check the kind of file first would hang here.
    ASSERT_TRUE(test::MakeFifo(fifo));
    const QString big = dir.filePath(QStringLiteral("big.ini"));
    // Nine mebibytes, 9437184 bytes, of semicolons: an ordinary file that could be read, but it is
    // over the size the reader accepts.
    test::WriteFileBytes(big, QByteArray(9 << 20, ';'));
    for (const QString& name : {fifo, QStringLiteral("/dev/zero"), big}) {
        SCOPED_TRACE(name.toStdString());
        RecordingHooks log;
        ProgramSettings s;
        // Starts as true, so the check below fails if the callback was never run.
        bool read = true;
        ASSERT_TRUE(test::FinishesWithoutWaitingOnFifo(fifo, [&] { read = ReadINIFile(name, s, log.Hooks()); }));
        EXPECT_FALSE(read);
        EXPECT_FALSE(WriteINIFile(name, s, log.Hooks())) << "a file that was not read is not written over";
    }
}

TEST(SettingsFile, WriterKeepsWhatItDoesNotWriteAndSkipsReadOnlySections)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("KVW.ini"));
    // The text mixes what the writer must leave alone: a section it does not write, a key it does
    // not know, and a key that is read but not written back.
    test::WriteFileBytes(fileName, ";   Initialisation file for Kelvanorix (auto-created)\r\n;\r\n\r\n"
                         "[ToolbarsDockState]\r\nState=AAAA/+8=\r\n[Preferences]\r\nUnknownKey=5\r\n"
                         "EditCommentFormWidth=321\r\n");
    ProgramSettings s;
    ASSERT_TRUE(ReadINIFile(fileName, s));
    EXPECT_EQ(s.Preferences.EditCommentFormWidth, 321);
    // The change must not reach the file: the writer passes this key over, and 321 is still there
    // afterwards.
    s.Preferences.EditCommentFormWidth = 1;
    ASSERT_TRUE(WriteINIFile(fileName, s));
    IniFile file;
    ASSERT_TRUE(file.LoadFromFile(fileName));
    EXPECT_TRUE(file.ToText().startsWith(
        QStringLiteral(";   Initialisation file for Kelvanorix (auto-created)\r\n;\r\n")));
    // The value itself ends in an equals sign, which must survive both the read and the write.
    EXPECT_EQ(file.Value(QStringLiteral("ToolbarsDockState"), QStringLiteral("State")),
              QStringLiteral("AAAA/+8="));
    EXPECT_EQ(file.Value(QStringLiteral("Preferences"), QStringLiteral("UnknownKey")), QStringLiteral("5"));
    EXPECT_EQ(file.Value(QStringLiteral("Preferences"), QStringLiteral("EditCommentFormWidth")),
              QStringLiteral("321"));
    // A section that is not written must not be created either, not even as an empty heading.
    EXPECT_FALSE(file.SectionExists(QStringLiteral("Parameter Defaults")));
    EXPECT_FALSE(file.SectionExists(QStringLiteral("Distributor")));
    // Where a file lacks sections the writer's order holds: FormState before Left, the sequence
    // number before the toolbar sections.
    EXPECT_EQ(file.Keys(QStringLiteral("Preferences")).mid(0, 3),
              (QStringList{"UnknownKey", "EditCommentFormWidth", "FormState"}));
    EXPECT_EQ(file.Keys(QStringLiteral("Auto Mode")).back(), QStringLiteral("Sequence Number"));
    const QStringList sections = file.Sections();
    EXPECT_LT(sections.indexOf(QStringLiteral("Auto Mode")),
              sections.indexOf(QStringLiteral("ToolbarsMenuToolbar")));
    EXPECT_EQ(file.Keys(QStringLiteral("View")).front(), QStringLiteral("ViewHowAfterRead"));
}

TEST(SettingsFile, SpecialKeysFollowTheirOwnRules)
{
    struct Case
    {
        const char* name;
        const char* file;
        // Looks at the settings after the case's text was read into a fresh object.
        std::function<void(const ProgramSettings&)> check;
    };
    // These keys do not simply copy their own value. The graph flags fill in for the view settings
    // while there is no [View] section, and lose to it otherwise. The mail client switch reads as
    // off whatever the file says. The folders for opening and saving follow the start folder
    // unless RememberCurrentFolder is set.
    const Case cases[] = {
        {"graph flags without [View]", "[Graph Display]\nShow Min and Max Flags=0\n",
         [](const ProgramSettings& s) {
             EXPECT_FALSE(s.View.ShowMinAndMax);
             // The other flags are not in the text and keep their defaults: the mean off, the
             // limits and the start and end on.
             EXPECT_TRUE(s.View.ShowMean == false && s.View.ShowLimits && s.View.ShowStartAndEnd);
         }},
        {"[View] wins over the graph flags",
         "[Graph Display]\nShow Min and Max Flags=0\n[View]\nShowMinAndMax=1\n",
         [](const ProgramSettings& s) { EXPECT_TRUE(s.View.ShowMinAndMax); }},
        {"one value for both axis colours", "[Graph Display]\nAxis Color=255\n",
         [](const ProgramSettings& s) {
             // One stored number is read into two settings, so both have to be checked.
             EXPECT_EQ(s.GraphDisplay.Axis.Color, 255);
             EXPECT_EQ(s.GraphDisplay.AxisColor, 255);
         }},
        {"mail client off at every start", "[Email]\nUseMAPI=1\n",
         [](const ProgramSettings& s) { EXPECT_FALSE(s.Email.UseMAPI); }},
        {"folders from the start folder unless remembered",
         "[Preferences]\nStartDatafileFolder=/data/\nOpen KV Files Folder=/old/\nSave KV Files "
         "Folder=/old/\n",
         [](const ProgramSettings& s) {
             // The stored "/old/" is ignored, because RememberCurrentFolder is not set in this
             // text.
             EXPECT_EQ(s.Preferences.OpenKVFilesFolder, QStringLiteral("/data/"));
             EXPECT_EQ(s.Preferences.SaveKVFilesFolder, QStringLiteral("/data/"));
         }},
        {"remembered folders",
         "[Preferences]\nRememberCurrentFolder=1\nStartDatafileFolder=/data/\nOpen KV Files Folder=/old/\n",
         [](const ProgramSettings& s) {
             EXPECT_EQ(s.Preferences.OpenKVFilesFolder, QStringLiteral("/old/"));
         }},
        {"footer space off, header space on", "[Printing]\nUseFooterSpace=0\nUseHeaderSpace=1\n",
         [](const ProgramSettings& s) {
             EXPECT_FALSE(s.Printing.UseFooterSpace);
             EXPECT_TRUE(s.Printing.UseHeaderSpace);
         }},
        {"message lines with an empty one", "[Email]\nMessage=Hello,,\"Best regards\",%Name%\n",
         [](const ProgramSettings& s) {
             // The message is stored as one line with commas between its lines. Two commas in a
             // row stand for an empty line, and the quotes around an item are not part of it.
             EXPECT_EQ(s.Email.Message, (QStringList{"Hello", "", "Best regards", "%Name%"}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile ini;
        ini.LoadFromText(QString::fromLatin1(c.file));
        ProgramSettings s;
        ReadSettingsFromIni(ini, s);
        c.check(s);
    }
}

TEST(SettingsFile, OrientationAndMessageAreWrittenBackInTheirStoredForm)
{
    IniFile ini;
    ini.LoadFromText(QStringLiteral("[Printing]\nDefaultOrientation=5\n"));
    ProgramSettings s;
    ReadSettingsFromIni(ini, s);
    WriteSettingsToIni(ini, s);
    // The stored 5 is no orientation the program keeps; it is replaced while reading, so the
    // writer puts 1 into the file.
    EXPECT_EQ(ini.Value(QStringLiteral("Printing"), QStringLiteral("DefaultOrientation")),
              QStringLiteral("1"));
    // The text has no [Email] section, so this is the default message. Items with blanks in them
    // are quoted, the others are written bare, and the empty line stays as nothing between two
    // commas.
    EXPECT_EQ(ini.Value(QStringLiteral("Email"), QStringLiteral("Message")),
              QStringLiteral("\"Kelvanorix files: %Files% attached.\",\"Computer Name: %Computer%\","
                             "\"Workgroup Name: %Workgroup%\",\"Logged in user: %User%\",,\"Best regards\","
                             "%Name%,%Email%"));
    EXPECT_EQ(ini.Value(QStringLiteral("Email"), QStringLiteral("UseMAPI")), QStringLiteral("0"));
}

TEST(SettingsFile, RateOfCoolingThresholdsInUseAreWrittenHighestFirst)
{
    struct Case
    {
        // How many of the five thresholds are in use; the cases also try numbers outside 1 to 5.
        int zones;
        std::array<double, kROCZoneCount> thresholds;
        const char* written; // "ROC temperature 1" .. "5"
    };
    // Only the thresholds in use are sorted. With 3 zones, 7.22 54.44 26.67 becomes 54.44 26.67
    // 7.22, and the unused 0 and 5 stay where they are. With 0 zones nothing moves, and 9 is
    // treated as all five without reaching past the array.
    const Case cases[] = {
        {3, {7.22, 54.44, 26.67, 0, 5}, "54.44 26.67 7.22 0 5"},
        {5, {1, 2, 3, 4, 5}, "5 4 3 2 1"},
        {0, {1, 2, 3, 4, 5}, "1 2 3 4 5"},
        {9, {1, 2, 3, 4, 5}, "5 4 3 2 1"},
    };
    for (const Case& c : cases) {
        ProgramSettings s;
        s.StatisticsDisplay.ROCZonesToShow = c.zones;
        s.StatisticsDisplay.ROCTemperature = c.thresholds;
        IniFile ini;
        WriteSettingsToIni(ini, s);
        QStringList written;
        // The keys count from 1, while the array they come from counts from 0.
        for (int n = 1; n <= kROCZoneCount; ++n)
            written << *ini.Value(QStringLiteral("Statistics Display"),
                                  QStringLiteral("ROC temperature %1").arg(n));
        EXPECT_EQ(written.join(u' '), QString::fromLatin1(c.written));
    }
}

TEST(SettingsFile, SampleAndDelayPeriodsMigrateFromTheOlderForm)
{
    struct Case
    {
        const char* name;
        // The two forms differ in the blank in the key name and in their unit. The older "Sample
        // Period" counts steps of two seconds, so 75 is 150 seconds. The newer "SamplePeriod" is a
        // fraction of a day: 150/86400 = 0.00173611111111111.
        const char* keys; // [Parameter Defaults] lines
        int answer;
        double seconds;    // the sample period read
        // The older key goes once its value has been moved or turned down. It stays if the user
        // cancels, and also when it holds -1, which counts as not set.
        bool olderLeft;    // "Sample Period" still in the file
        const char* newer; // "SamplePeriod" in the file afterwards, or nullptr
        const char* logged;
    };
    // After a cancelled question the older value is used, but the file is left as it was with both
    // keys, so the next read finds the same conflict. Clamping does not touch the file either:
    // 1e300 is used as one day, 86400 seconds, while the file still says 1e300.
    const Case cases[] = {
        {"newer only", "SamplePeriod=0.00347222222222222\n", 2, 300, false, "0.00347222222222222", nullptr},
        {"older only", "Sample Period=75\n", 2, 150, false, "0.00173611111111111",
         "INFO INI file 'Sample Period' key found - replacing with 'SamplePeriod' key"},
        {"both equal", "Sample Period=150\nSamplePeriod=0.00347222222222222\n", 2, 300, false,
         "0.00347222222222222",
         "INFO Two INI file Sample Period keys found of same value - old entry removed"},
        {"both differ, cancelled", "Sample Period=75\nSamplePeriod=0.00347222222222222\n", 2, 150, true,
         "0.00347222222222222",
         "ALERT Two INI file Sample Period keys found - user has canceled choice dialog."},
        {"both differ, newer chosen", "Sample Period=75\nSamplePeriod=0.00347222222222222\n", 6, 300, false,
         "0.00347222222222222",
         "ALERT Two INI file Sample Period keys found - user has chosen newer format value"},
        {"both differ, older chosen", "Sample Period=75\nSamplePeriod=0.00347222222222222\n", 7, 150, false,
         "0.00173611111111111",
         "ALERT Two INI file Sample Period keys found - user has chosen older format value"},
        {"older given as -1 counts as absent", "Sample Period=-1\nSamplePeriod=0.00347222222222222\n", 2, 300,
         true, "0.00347222222222222", nullptr},
        {"a period past a day is clamped to one", "SamplePeriod=1e300\n", 2, 86400, false, "1e300",
         "WARNING Settings [Parameter Defaults] SamplePeriod: \"1E300\" is outside 0..1 days; 1 is used"},
        {"a negative period is clamped to none", "SamplePeriod=-5\n", 2, 0, false, "-5",
         "WARNING Settings [Parameter Defaults] SamplePeriod: \"-5\" is outside 0..1 days; 0 is used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("KVW.ini"));
        // StartDelay is added to each case so that no line about a default start delay gets into
        // the log, which is compared as a whole below.
        test::WriteFileBytes(fileName,
                   QByteArray("[Parameter Defaults]\r\n") + c.keys + "StartDelay=0.000694444444444444\r\n");
        RecordingHooks log;
        log.answer = c.answer;
        ProgramSettings s;
        ASSERT_TRUE(ReadINIFile(fileName, s, log.Hooks()));
        EXPECT_NEAR(s.ParameterDefaults.SamplePeriod * 86400.0, c.seconds, 1e-6);
        EXPECT_NEAR(s.ParameterDefaults.StartDelay * 86400.0, 60.0, 1e-6);
        // Loads the file again, because the migration is carried out on disk during the read and
        // not at the next write.
        IniFile file;
        ASSERT_TRUE(file.LoadFromFile(fileName));
        const QString section = QStringLiteral("Parameter Defaults");
        EXPECT_EQ(file.ValueExists(section, QStringLiteral("Sample Period")), c.olderLeft);
        EXPECT_EQ(file.Value(section, QStringLiteral("SamplePeriod")), QString::fromLatin1(c.newer));
        if (c.logged)
            EXPECT_EQ(log.lines, QStringList{QString::fromLatin1(c.logged)});
        else
            EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(u'\n').toStdString();
    }
}

TEST(SettingsFile, DifferingPeriodsAskWithBothDurations)
{
    IniFile ini;
    // Only the start delay is stored in both forms: 10 steps of two seconds make 20 seconds, the
    // newer value makes 60. SamplePeriod stands alone and raises no question.
    ini.LoadFromText(QStringLiteral("[Parameter Defaults]\nStart Delay=10\nStartDelay=0.000694444444444444\n"
                                    "SamplePeriod=0.001\n"));
    RecordingHooks log;
    ProgramSettings s;
    SettingsFileHooks hooks = log.Hooks();
    // The hook is given days, the unit the settings use, and returns the text shown in the
    // question.
    hooks.DurationText = [](double days) { return QStringLiteral("%1 s").arg(qRound(days * 86400.0)); };
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("KVW.ini"));
    ASSERT_TRUE(ini.SaveToFile(fileName));
    ASSERT_TRUE(ReadINIFile(fileName, s, hooks));
    ASSERT_EQ(log.questions.size(), 1);
    // "No" belongs to the older value and "Yes" to the newer one, which fits the answers 7 and 6
    // in the migration cases.
    EXPECT_EQ(
        log.questions.front(),
        QStringLiteral("Kelvanorix has found two values stored in the settings for the default start delay \r"
                       "(this is probably as a result of upgrading to a newer version). \r"
                       "Which value do you want to use ?\r\r"
                       "    - Click \"No\" to use the value of 20 s\r"
                       "    - Click \"Yes\" to use the value of 60 s\r"));
}

TEST(SettingsFile, DistributorLinesNeedTheirKey)
{
    const DistributorLines abc{QStringLiteral("ABC"), {}, {}, {}, {}, {}};
    // The register over 03 41 42 43 00 00 00 00 00 (checked with python's zlib).
    EXPECT_EQ(DistributorKey(abc), -1626076811);

    // Forty characters and then "tail", four more than a line keeps when it is read.
    const QString longLine = QStringLiteral("123456789 123456789 123456789 123456789 tail");
    DistributorLines edited{
        QStringLiteral("Cool Chain Ltd"), QStringLiteral("Back\\slash"), longLine, {}, {}, {}};
    const qint32 key = DistributorKey(edited);
    struct Case
    {
        const char* name;
        QString file;
        bool builtIn;
    };
    const Case cases[] = {
        {"matching key",
         QStringLiteral("[Distributor]\nLine 1=\\Cool Chain Ltd   \\\nLine 2=Back\\slash\n"
                        "Line 3=%1\nLine 4=\nLine 5=\nLine 6=\nKey=%2\n")
             .arg(longLine)
             .arg(key),
         false},
        {"hand-edited line",
         QStringLiteral("[Distributor]\nLine 1=Other Ltd\nLine 2=Back\\slash\nLine 3=%1\nKey=%2\n")
             .arg(longLine)
             .arg(key),
         true},
        {"no key", QStringLiteral("[Distributor]\nLine 1=Cool Chain Ltd\n"), true},
        {"no section", QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile ini;
        ini.LoadFromText(c.file);
        ProgramSettings s;
        // A value left from before must not survive a read, not even when the file has no
        // [Distributor] section.
        s.Distributor.Lines[0] = QStringLiteral("stale");
        ReadSettingsFromIni(ini, s);
        if (c.builtIn) {
            EXPECT_EQ(s.Distributor.Lines, BuiltInDistributorLines());
            continue;
        }
        EXPECT_EQ(s.Distributor.Lines[0], QStringLiteral("Cool Chain Ltd"));
        EXPECT_EQ(s.Distributor.Lines[1], QStringLiteral("Back\\slash"));
        EXPECT_EQ(s.Distributor.Lines[2], longLine.left(40));
    }
    // The outer backslashes act as quotes and are dropped, and a doubled backslash inside them
    // stands for one.
    EXPECT_EQ(DequoteDistributorLine(QStringLiteral("\\a\\\\b\\")), QStringLiteral("a\\b"));
}

TEST(SettingsFile, SerialPortsMapCOMNumbersToDevices)
{
    IniFile ini;
    // Two lines are usable, and the prefix may be in lower case. The other four are refused for
    // different reasons: no number, a number below 1, a name that is no port, and a port without a
    // device.
    ini.LoadFromText(
        QStringLiteral("[Serial Ports]\nCOM5=/dev/ttyUSB0\ncom2=/dev/pts/7\nCOMX=/dev/x\nCOM0=/dev/y\n"
                       "Note=kept\nCOM9=\n"));
    RecordingHooks log;
    ProgramSettings s;
    ReadSettingsFromIni(ini, s, log.Hooks());
    EXPECT_EQ(s.SerialPorts.Devices, (QMap<int, QString>{{2, "/dev/pts/7"}, {5, "/dev/ttyUSB0"}}));
    EXPECT_EQ(log.lines.filter(QStringLiteral("[Serial Ports]")).size(), 4); // COMX, COM0, Note, COM9

    EXPECT_EQ(s.SerialPorts.COMPortForDevice(QStringLiteral("/dev/ttyUSB0")), 5);
    // A device not listed yet gets the lowest free number and keeps it: 1 first, and then 3 for
    // the next device, since 2 is already in use.
    EXPECT_EQ(s.SerialPorts.COMPortForDevice(QStringLiteral("/dev/ttyACM0")), 1);
    EXPECT_EQ(s.SerialPorts.COMPortForDevice(QStringLiteral("/dev/ttyACM1")), 3);
    // Freeing a number must also remove its line from the file on the next write.
    s.SerialPorts.Devices.remove(2);
    WriteSettingsToIni(ini, s);
    // The line for COM2 is gone, and so is COM9, which named no device. Lines that are no valid
    // port entry stay where they are, and the newly given numbers are added at the end.
    EXPECT_EQ(ini.Keys(QStringLiteral("Serial Ports")),
              (QStringList{"COM5", "COMX", "COM0", "Note", "COM1", "COM3"}));
    ProgramSettings reread;
    ReadSettingsFromIni(ini, reread);
    EXPECT_EQ(reread.SerialPorts.Devices, s.SerialPorts.Devices);
    EXPECT_EQ(reread.SerialPorts.DeviceForCOMPort(3), QStringLiteral("/dev/ttyACM1"));
    EXPECT_TRUE(reread.SerialPorts.DeviceForCOMPort(2).isEmpty());
}

TEST(SettingsFile, AnIndependentReaderSeesWhatWeWriteUnderAGermanLocale)
{
    // Holds the default locale as it was before the change below.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("KVW.ini"));
    ProgramSettings s;
    s.StatisticsDisplay.MKTDeltaH = 83.5;
    s.Comments.FieldLabel[0] = QStringLiteral("Temp \u00b0C");
    ASSERT_TRUE(WriteINIFile(fileName, s));
    // The German locale matters for the writing only and is put back before the result is
    // examined.
    QLocale::setDefault(previous);

    QByteArray output;
    // A Python script parses the file on its own and prints it as JSON, so an error shared by this
    // program's reader and writer cannot cancel itself out.
    ASSERT_EQ(test::RunPython(QStringLiteral("settings/read_ini.py"), {fileName}, &output), 0)
        << output.constData();
    const QJsonObject sections = QJsonDocument::fromJson(output).object();
    IniFile ours;
    ASSERT_TRUE(ours.LoadFromFile(fileName));
    // Equal counts here and for the keys of each section, together with a match for each of our
    // own entries, show that the other reader found nothing extra either.
    ASSERT_EQ(sections.keys().size(), ours.Sections().size());
    for (const QString& section : ours.Sections()) {
        const QJsonObject keys = sections.value(section).toObject();
        EXPECT_EQ(keys.size(), ours.Keys(section).size()) << section.toStdString();
        for (const QString& key : ours.Keys(section))
            EXPECT_EQ(keys.value(key).toString(), *ours.Value(section, key)) << key.toStdString();
    }
    // The number has a decimal point although German would write a comma.
    EXPECT_EQ(sections.value(QStringLiteral("Statistics Display"))
                  .toObject()
                  .value(QStringLiteral("MKTDeltaH"))
                  .toString(),
              QStringLiteral("83.5"));
    EXPECT_EQ(sections.value(QStringLiteral("Comments"))
                  .toObject()
                  .value(QStringLiteral("Field Label 1"))
                  .toString(),
              QStringLiteral("Temp \u00b0C"));
}

} // namespace
} // namespace kvw

namespace kvw {
namespace {

TEST(SettingsFile, BuiltInKeysComeFromTheirSectionAndNeverReachTheLog)
{
    // A salt of the required length made of one repeated byte, which cannot be mistaken for the
    // default.
    const QByteArray salt(PassPhraseDigestSaltLength, '\x5a');
    const QString badKey = QStringLiteral("00112233");
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("KVW.ini"));
    test::WriteFileBytes(fileName, "[Built-in Keys]\r\nPassPhraseDigestSalt=" + salt.toHex() +
                             "\r\nSettingTextKey=" + badKey.toLatin1() + "\r\n");
    RecordingHooks log;
    ProgramSettings s;
    ASSERT_TRUE(ReadINIFile(fileName, s, log.Hooks()));
    EXPECT_EQ(s.BuiltInKeys.PassPhraseDigestSalt, salt);
    // The refused key does not affect the valid salt beside it; the setting falls back to its
    // default on its own.
    EXPECT_EQ(s.BuiltInKeys.ScrambledSettingTextKey, DefaultBuiltInKeys().ScrambledSettingTextKey);
    // Reading the file also puts the keys into force for the whole process, beyond the settings
    // object that was filled.
    EXPECT_EQ(CurrentBuiltInKeys().PassPhraseDigestSalt, salt);
    // The log names the section and the key that was refused, while the next check makes sure that
    // the refused value itself is not repeated there.
    ASSERT_EQ(log.lines.filter(QStringLiteral("[Built-in Keys] SettingTextKey")).size(), 1);
    EXPECT_FALSE(log.lines.join(u'\n').contains(badKey));

    ASSERT_TRUE(WriteINIFile(fileName, s));
    // The default key in use must not be written to the file, neither as hexadecimal text nor, in
    // the next check, as raw bytes.
    EXPECT_FALSE(test::ReadFileBytes(fileName).contains(DefaultBuiltInKeys().ScrambledSettingTextKey.toHex()));
    EXPECT_FALSE(test::ReadFileBytes(fileName).contains(DefaultBuiltInKeys().ScrambledSettingTextKey));
    // The keys in force are shared by the whole process, so the defaults are put back for tests
    // that run later.
    EXPECT_TRUE(SetBuiltInKeys(DefaultBuiltInKeys()));
}

} // namespace
} // namespace kvw
