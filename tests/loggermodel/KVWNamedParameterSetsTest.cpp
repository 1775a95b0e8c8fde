/*
 * Checks named parameter sets from name to file and back: escaping of names, colour codes, saving
 * and loading, the defaults set, the file dialogs and the set built from the program settings. The
 * NPSFiles fixture points the parameter-set folder into a temporary directory, and its tests save
 * through the program's functions, then look at the result through the program's loader, the raw
 * bytes or a separate Python reader. Several tests change state that outlives them, such as the
 * global settings, the defaults set, the startup log and the installed dialogs, and put it back at
 * their end. Order matters in the defaults tests, where the outcome depends on what file an
 * earlier step left behind.
 */
#include "foundation/DateTimeValue.h"
#include "foundation/FileUtilities.h"
#include "foundation/KVWStartupLog.h"
#include "foundation/ProgramFolders.h"
#include "support/QStringPrinter.h"
#include "support/ScopedLocale.h"
#include "foundation/ScopedTimeZone.h"
#include "foundation/ScriptedPresenter.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "platform/RegistryValues.h"
#include "settings/ProgramSettings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(NPSNames, EscapingKeepsEveryNameInsideItsFolder)
{
    // Characters that a file name can't carry become # and a letter, and # itself is doubled: in
    // "a/b:c" the slash turns into #f and the colon into #c, which gives a#fb#cc. Dots and percent
    // signs pass unchanged.
    const struct
    {
        const char* name;
        const char* file;
    } cases[] = {
        {"a/b:c", "a#fb#cc.nps"},
        {"50%", "50%.nps"},
        {"x#", "x##.nps"},
        {"..", "...nps"},
        {"\"*<>?\\|", "#d#a#l#g#q#b#I.nps"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(NPSFileNameFromName(name), QString::fromLatin1(c.file)) << c.name;
        // Decoding drops both the folder and the extension, so a full path gives back the bare
        // name.
        EXPECT_EQ(NPSNameFromFileName("/some/folder/" + NPSFileNameFromName(name)), name) << c.name;
    }
    // An unknown escape stays as it is, while a lone # at the end is dropped.
    EXPECT_EQ(FileNameToNPSName(QStringLiteral("a#zb")), QStringLiteral("a#zb"));
    EXPECT_EQ(FileNameToNPSName(QStringLiteral("ab#")), QStringLiteral("ab"));
    EXPECT_EQ(FileNameToNPSName(QStringLiteral("#i")), QStringLiteral("#i")); // escapes are case-sensitive
}

TEST(NPSNames, ColourCodes)
{
    // Black can't be stored as 0, because code 0 reads back as no colour. It is stored as 1, and
    // code 1 reads back as 0. No colour is stored as 6, and colour 2 ends up there as well, so it
    // doesn't survive the round trip.
    const struct
    {
        std::int32_t colour, code, back;
    } cases[] = {
        {0, 1, 0},          {-1, 1, 0}, {2, 6, kNoCaseColour}, {kNoCaseColour, 6, kNoCaseColour},
        {0xFF, 0xFF, 0xFF}, {7, 7, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColourToNPSColour(c.colour), c.code) << c.colour;
        EXPECT_EQ(NPSColourToColour(c.code), c.back) << c.code;
    }
    EXPECT_EQ(NPSColourToColour(0), kNoCaseColour);
    EXPECT_EQ(NPSColourCodeText(4), QStringLiteral("File not found"));
    EXPECT_EQ(NPSColourDescriptionName(1), QStringLiteral("Meta-black"));
}

// A parameter-set folder of its own.
class NPSFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder for shared documents is looked up as a registry value, so a values file that
        // names the temporary directory moves the whole parameter-set folder there.
        QFile values(dir_.path() + "/registry.ini");
        ASSERT_TRUE(values.open(QIODevice::WriteOnly));
        values.write("[HKLM\\Software\\Kelvanorix\\Installation]\nCommonDocuments=" +
                     QFile::encodeName(dir_.path()) + "/shared\n");
        // Closing flushes the text to disk before the file's name is made known to the registry
        // functions.
        values.close();
        SetRegistryValuesFileName(dir_.path() + "/registry.ini");
        ASSERT_TRUE(QDir().mkpath(GetUserNPSFolder()));
        // Stops the test here if the redirection didn't work. A fatal failure in SetUp skips the
        // test body, so nothing is written to or removed from the real user folder.
        ASSERT_TRUE(GetUserNPSFolder().startsWith(dir_.path()));
    }
    // The file name set in SetUp outlives the fixture, while dir_ and its files are deleted with
    // it. Without the reset, later tests would look up values in a file that is gone.
    void TearDown() override { SetRegistryValuesFileName({}); }

    static void WriteFile(const QString& path, const QByteArray& text)
    {
        // Opening with WriteOnly truncates, so old content is replaced completely. A failed ASSERT
        // leaves only this helper, and the calling test goes on.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    static QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        // A file that can't be opened gives the same empty array as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The elements as an independent XML reader sees them.
    static QMap<QString, QString> Elements(const QString& path)
    {
        QByteArray output;
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_EQ(test::RunPython(QStringLiteral("loggermodel/read_nps.py"), {path}, &output), 0);
        QMap<QString, QString> elements;
        for (const QByteArray& line : output.split('\n')) {
            // The line is split at its first equals sign, so a value may contain more of them.
            // Lines without a name before the sign are skipped.
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                elements.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        return elements;
    }

    QTemporaryDir dir_;
};

TEST_F(NPSFiles, DefaultSetIsWrittenWithTheExpectedTextsAndReadsBackEqual)
{
    TNamedParameterSet set;
    set.UserData = QStringLiteral("\"Line 1\",Zürich");
    const QString file = GetUserNPSFileName(QStringLiteral("Cold/Chain"));
    // The slash in the name is escaped; unescaped it would point into a subfolder "Cold".
    EXPECT_TRUE(file.endsWith(QStringLiteral("NPS/Cold#fChain.nps")));
    QString errorText, errorKind;
    ASSERT_TRUE(NPSSaveOK("test", QStringLiteral("Cold/Chain"), file, errorText, errorKind, set))
        << errorKind.toStdString();

    const QMap<QString, QString> e = Elements(file);
    EXPECT_EQ(e["root"], QStringLiteral("KelvanorixNPS"));
    EXPECT_EQ(e["ID"], QStringLiteral("Cold/Chain"));
    EXPECT_EQ(e["Colour"], QStringLiteral("6"));
    EXPECT_EQ(e["LoggingMode"], QStringLiteral("1"));
    // This is 1/1440 = 0.000694444..., written with 15 significant digits and a four-digit
    // exponent.
    EXPECT_EQ(e["SamplePeriod"], QStringLiteral("6.94444444444444E-0004"));
    EXPECT_EQ(e["MinTemperature"], QStringLiteral("-1.00000000000000E+0001"));
    EXPECT_EQ(e["LoggedParameter"], QStringLiteral("1,2,1,2,0,0,0,0"));
    EXPECT_EQ(e["AlarmDelay"], QStringLiteral("5,5,5,5,5,5,5,5"));
    EXPECT_EQ(e["SREEnable"], QStringLiteral("0,0,0,0,0,0,0,0"));
    EXPECT_EQ(e["UserData"], QStringLiteral("\"Line 1\",Zürich"));
    // CaseAppearance is left out when a new file is saved, although the reader accepts it.
    EXPECT_FALSE(e.contains("CaseAppearance"));

    TNamedParameterSet back;
    ASSERT_TRUE(LoadUserNPSFile("test", QStringLiteral("Cold/Chain"), back));
    TNamedParameterSet expected = set;
    // The file's ID is the name handed to NPSSaveOK, so the expected copy needs it as well.
    expected.ID = QStringLiteral("Cold/Chain");
    // The file keeps 15 significant digits.
    EXPECT_NEAR(back.SamplePeriod, expected.SamplePeriod, 1e-17);
    EXPECT_NEAR(back.StartDelay, expected.StartDelay, 1e-17);
    // The two values that lose digits in the text were compared with a tolerance above. Taking
    // them over lets the comparison of the whole set be exact for everything else.
    expected.SamplePeriod = back.SamplePeriod;
    expected.StartDelay = back.StartDelay;
    EXPECT_EQ(back, expected);
}

TEST_F(NPSFiles, ReaderClampsAndDefaultsWhatAFileHolds)
{
    const QString file = dir_.path() + "/odd.nps";
    WriteFile(file, "<?xml version=\"1.0\"?><KelvanorixNPS><LoggingMode>9</LoggingMode>"
                    "<LoggedParameter>1,2,7</LoggedParameter><CaseAppearance>300</CaseAppearance>"
                    "<UpperLimit>1.5</UpperLimit></KelvanorixNPS>");
    TNamedParameterSet set;
    ASSERT_TRUE(ReadNPSFile("test", file, set));
    // 9 is above the highest mode and is clamped to 5; further down, mode 0 is raised to 1.
    EXPECT_EQ(set.LoggingMode, 5);
    EXPECT_EQ(set.Colour, NPSColour::Unassigned); // a missing "Colour" is "Unassigned"
    EXPECT_EQ(set.CaseAppearance, 255);
    // The 7 in third place isn't a valid parameter and becomes 0. The file lists only three
    // entries, so the fourth keeps its default 2, just as the second upper limit keeps 60.
    const std::array<std::uint8_t, 8> logged{1, 2, 0, 2, 0, 0, 0, 0};
    EXPECT_EQ(set.LoggedParameter, logged);
    EXPECT_DOUBLE_EQ(set.UpperLimit[0], 1.5);
    EXPECT_DOUBLE_EQ(set.UpperLimit[1], 60.0);

    WriteFile(file, "<KelvanorixNPS><LoggingMode>0</LoggingMode></KelvanorixNPS>");
    ASSERT_TRUE(ReadNPSFile("test", file, set));
    EXPECT_EQ(set.LoggingMode, 1);
}

TEST_F(NPSFiles, MissingOrBrokenFilesFailTheRead)
{
    TNamedParameterSet set;
    set.CaseAppearance = 7;
    std::int32_t code = 0;
    EXPECT_FALSE(ReadNPSFile("test", dir_.path() + "/none.nps", set));
    // A failed read leaves the caller's set untouched.
    EXPECT_EQ(set.CaseAppearance, 7);
    EXPECT_FALSE(ReadNPSFileColour("test", dir_.path() + "/none.nps", code));
    // A file that can't be read gives NotSpecified, which is distinct from the Unassigned of a
    // readable file without a colour.
    EXPECT_EQ(GetNPSColourFromUserNPSFile("test", QStringLiteral("none")), NPSColour::NotSpecified);

    const QString broken = GetUserNPSFileName(QStringLiteral("broken"));
    // The text breaks off inside the closing tag. The 3 before the break must not be reported as a
    // colour, since the file as a whole doesn't parse.
    WriteFile(broken, "<KelvanorixNPS><Colour>3</Col");
    EXPECT_FALSE(ReadNPSFile("test", broken, set));
    EXPECT_EQ(GetColourFromNPSFile("test", broken), NPSColour::NotSpecified);
    // Saving replaces the broken file instead of failing for ever.
    set.Colour = 0x00FF00;
    QString errorText, errorKind;
    ASSERT_TRUE(NPSSaveOK("test", QStringLiteral("broken"), broken, errorText, errorKind, set));
    EXPECT_TRUE(GetUserNPSFileColourOnly("test", QStringLiteral("broken"), code));
    EXPECT_EQ(code, 0x00FF00);
}

TEST_F(NPSFiles, SavingKeepsOtherElementsAndReportsFailures)
{
    const QString file = GetUserNPSFileName(QStringLiteral("keep"));
    WriteFile(file, "<?xml version=\"1.0\"?><KelvanorixNPS><CaseAppearance>12</CaseAppearance>"
                    "<Colour>3</Colour></KelvanorixNPS>");
    TNamedParameterSet set;
    QString errorText, errorKind;
    ASSERT_TRUE(NPSSaveOK("test", QStringLiteral("keep"), file, errorText, errorKind, set));
    // A save updates the elements it knows in the existing document, so the 12 it doesn't write
    // itself is still there. The colour 3 is replaced by 6, the code for no colour.
    EXPECT_EQ(Elements(file)["CaseAppearance"], QStringLiteral("12"));
    EXPECT_EQ(Elements(file)["Colour"], QStringLiteral("6"));

    // A folder where the file should be: the save fails, says why, and nothing is written.
    const QString folder = dir_.path() + "/adir.nps";
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(NPSSaveOK("test", QStringLiteral("adir"), folder, errorText, errorKind, set));
    EXPECT_FALSE(errorKind.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(NPSFiles, PassPhraseIsNeverStoredInTheClear)
{
    const QString file = GetUserNPSFileName(QStringLiteral("secret"));
    // An older file kept the phrase plain: it still reads, and the next save removes it.
    WriteFile(file, "<KelvanorixNPS><Password>old phrase</Password></KelvanorixNPS>");
    TNamedParameterSet set;
    ASSERT_TRUE(LoadUserNPSFile("test", QStringLiteral("secret"), set));
    EXPECT_EQ(set.Password, QStringLiteral("old phrase"));

    set.Password = QStringLiteral("Tür 42 geheim");
    QString errorText, errorKind;
    ASSERT_TRUE(NPSSaveOK("test", QStringLiteral("secret"), file, errorText, errorKind, set));
    const QByteArray text = ReadFile(file);
    // The search uses the plain ASCII part of the phrase, so it works whatever encoding the umlaut
    // in front has.
    EXPECT_FALSE(text.contains("geheim"));
    EXPECT_FALSE(text.contains("old phrase"));
    EXPECT_FALSE(text.contains("<Password>"));
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    TNamedParameterSet back;
    ASSERT_TRUE(LoadUserNPSFile("test", QStringLiteral("secret"), back));
    // The stored form has to be reversible, because the loader gives back the phrase itself.
    EXPECT_EQ(back.Password, set.Password);
}

TEST_F(NPSFiles, ReadOnlySaveLeavesTheFileReadOnly)
{
    TNamedParameterSet set;
    QString errorText, errorKind;
    const QString name = QStringLiteral("ro");
    // With no file yet, the read-only save simply creates a writable one; it doesn't set the flag
    // by itself.
    ASSERT_TRUE(RequireNPSReadOnlySaveOK("test", name, set, errorText, errorKind)); // created
    EXPECT_FALSE(NPSUserFileIsReadOnly("test", name));

    const QString file = GetUserNPSFileName(name);
    ASSERT_TRUE(SetFileReadOnly(file, true, &errorText, &errorKind));
    ASSERT_TRUE(NPSUserFileIsReadOnly("test", name));
    set.Colour = 0x123456;
    ASSERT_TRUE(RequireNPSReadOnlySaveOK("test", name, set, errorText, errorKind)) << errorText.toStdString();
    EXPECT_TRUE(NPSUserFileIsReadOnly("test", name));
    // The flag alone would also be right if the save had been skipped, so the new colour shows
    // that the content was really replaced.
    EXPECT_EQ(GetNPSColourFromUserNPSFile("test", name), 0x123456);
    EXPECT_FALSE(NPSUserFileIsReadOnly("test", QStringLiteral("absent")));
}

TEST_F(NPSFiles, LoadFailureIsShownWithItsCause)
{
    // The presenter is never passed to a call; having it in scope is enough to collect the
    // messages, so it must be created before the load that fails.
    TScriptedPresenter presenter;
    TNamedParameterSet set;
    EXPECT_FALSE(RequireNPSLoadOK("test", QStringLiteral("Nowhere"), set));
    ASSERT_EQ(presenter.Requests.size(), 1u);
    EXPECT_TRUE(
        presenter.Requests[0].Text.startsWith(QStringLiteral("Unable to load parameter set \"Nowhere\"")));
    EXPECT_TRUE(presenter.Requests[0].Text.contains(QStringLiteral("File not found")));
    EXPECT_EQ(presenter.Requests[0].HelpContext, 907858);
}

TEST_F(NPSFiles, NumbersInTheFileDoNotFollowTheLocale)
{
    // German writes 2.5 as "2,5". The comma also separates the entries of a list, so a number in
    // that form would read back as two limits.
    test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    TNamedParameterSet set;
    set.UpperLimit[0] = 2.5;
    const QString file = GetUserNPSFileName(QStringLiteral("de"));
    QString errorText, errorKind;
    ASSERT_TRUE(NPSSaveOK("test", QStringLiteral("de"), file, errorText, errorKind, set));
    EXPECT_TRUE(Elements(file)["UpperLimit"].startsWith(QStringLiteral("2.50000000000000E+0000,")));
    TNamedParameterSet back;
    ASSERT_TRUE(ReadNPSFile("test", file, back));
    EXPECT_DOUBLE_EQ(back.UpperLimit[0], 2.5);
}

TEST_F(NPSFiles, DefaultsSetIsCreatedOnceThenLoadedAndSavedAtExit)
{
    SetStartupLogFolderSource([this] { return dir_.path() + "/startup/"; });
    QDir().mkpath(dir_.path() + "/startup");
    ResetStartupLog();
    CreateStartupLog();
    // SetUp made this folder; removing it checks that a first start without one still works.
    QDir(GetUserNPSFolder()).removeRecursively(); // the first save makes the folder
    ParameterDefaultsSettings& d = GlobalSettings().ParameterDefaults;
    const ParameterDefaultsSettings saved = d;
    // A limit that differs from the initial 40, so its way from the settings into the file can be
    // followed.
    d.UpperLimit = 12.5;

    DefaultsNamedParameterSet() = TNamedParameterSet{};
    EXPECT_TRUE(InitialiseDefaultsNPS());
    // The settings are put back and the set is cleared before the second call, so the 12.5 found
    // afterwards has to come from the file written by the first.
    d = saved;
    ASSERT_TRUE(UserNPSFileExists(QStringLiteral("Defaults")));
    DefaultsNamedParameterSet() = TNamedParameterSet{};
    EXPECT_TRUE(InitialiseDefaultsNPS());
    EXPECT_DOUBLE_EQ(DefaultsNamedParameterSet().UpperLimit[0], 12.5);

    DefaultsNamedParameterSet().Colour = 0x010203;
    EXPECT_TRUE(SaveDefaultsNPSAtExit());
    EXPECT_EQ(GetNPSColourFromUserNPSFile("test", QStringLiteral("Defaults")), 0x010203);

    const QString log = QString::fromUtf8(ReadFile(GetStartupLogFileName()));
    EXPECT_TRUE(log.contains(QStringLiteral("NPS \"Defaults\" not found in ")));
    EXPECT_TRUE(log.contains(QStringLiteral("Created NPS \"Defaults\" in ")));
    EXPECT_TRUE(log.contains(QStringLiteral("Loaded defaults NPS \"Defaults\" in ")));
    ResetStartupLog();
    // The function set above holds the fixture's this pointer and must not be called once the
    // fixture is gone.
    SetStartupLogFolderSource({});
    DefaultsNamedParameterSet() = TNamedParameterSet{};
}

// The exit saves the defaults over a file that could not be loaded: a copy of it is kept first.
TEST_F(NPSFiles, ADamagedDefaultsSetIsKeptBesideItBeforeTheExitSavesOverIt)
{
    SetStartupLogFolderSource([this] { return dir_.path() + "/startup/"; });
    QDir().mkpath(dir_.path() + "/startup");
    ResetStartupLog();
    CreateStartupLog();
    TNamedParameterSet sound;
    QString errorText, errorKind;
    const QString file = GetUserNPSFileName(QStringLiteral("Defaults"));
    ASSERT_TRUE(NPSSaveOK("test", QStringLiteral("Defaults"), file, errorText, errorKind, sound));
    const QByteArray whole = ReadFile(file);
    // The cases are derived from a file that was really saved. The copy of whole is needed because
    // insert changes the array it is called on, and the length 11 is given because the text
    // contains a NUL, which would end it early.
    const std::pair<const char*, QByteArray> damages[] = {
        {"empty", QByteArray()},
        {"cut in half", whole.left(whole.size() / 2)},
        {"NUL bytes inside", QByteArray(whole).insert(whole.size() / 2, QByteArray(4, '\0'))},
        {"random bytes", QByteArray("\x8f\x01<\xff\xfe>\x7f&;\x00z", 11)},
    };
    TScriptedPresenter presenter;
    for (const auto& [name, bytes] : damages) {
        SCOPED_TRACE(name);
        // Removes the copy from the previous round, so that the one found below was made in this
        // round.
        QFile::remove(file + QStringLiteral(".damaged"));
        WriteFile(file, bytes);
        DefaultsNamedParameterSet() = TNamedParameterSet{};
        EXPECT_FALSE(InitialiseDefaultsNPS());
        EXPECT_EQ(ReadFile(file + QStringLiteral(".damaged")), bytes);
        // The exit save succeeds although the load failed, because the copy exists by then. The
        // second look at the copy shows that the save didn't overwrite it.
        EXPECT_TRUE(SaveDefaultsNPSAtExit());
        EXPECT_EQ(ReadFile(file + QStringLiteral(".damaged")), bytes);
    }
    EXPECT_EQ(presenter.Requests.size(), 4u) << "each failed load is shown";
    // No copy can be kept where a folder stands at its name: the damaged file stays as it is.
    QFile::remove(file + QStringLiteral(".damaged"));
    ASSERT_TRUE(QDir().mkdir(file + QStringLiteral(".damaged")));
    WriteFile(file, "<cut");
    EXPECT_FALSE(InitialiseDefaultsNPS());
    EXPECT_FALSE(SaveDefaultsNPSAtExit());
    EXPECT_EQ(ReadFile(file), QByteArray("<cut"));
    QDir().rmdir(file + QStringLiteral(".damaged"));
    const QString log = QString::fromUtf8(ReadFile(GetStartupLogFileName()));
    // The four damages each log one kept copy and the blocked fifth load logs none. The count also
    // covers the empty file, whose copy ReadFile can't tell from a missing one.
    EXPECT_EQ(log.count(QStringLiteral("The damaged file is kept as ") + file + QStringLiteral(".damaged")), 4);
    ResetStartupLog();
    SetStartupLogFolderSource({});
    DefaultsNamedParameterSet() = TNamedParameterSet{};
}

// Stands in for the real dialogs: it records each request and answers with Chosen, where an empty
// Chosen means that the user cancelled. It writes fileName even then, so callers must go by the
// return value.
class FakeNPSDialogs : public INPSFileDialogs
{
public:
    bool ChooseFile(const TNPSFileDialogRequest& request, QString& fileName) override
    {
        Requests.push_back(request);
        fileName = Chosen;
        return !Chosen.isEmpty();
    }
    std::vector<TNPSFileDialogRequest> Requests;
    QString Chosen;
};

TEST_F(NPSFiles, FileDialogsProposeTheUserFileAndGiveBackTheSetName)
{
    QString name = QStringLiteral("Old");
    EXPECT_FALSE(DoSaveNPSFileDialog(name)); // no dialogs installed: cancelled
    FakeNPSDialogs dialogs;
    // Only the pointer is handed over. It is cleared again below, before the local object goes out
    // of scope.
    SetNPSFileDialogs(&dialogs);
    // The folder is dropped and #f is decoded, so the set is called "a/b".
    dialogs.Chosen = QStringLiteral("/elsewhere/a#fb.nps");
    QString chosen;
    EXPECT_TRUE(DoLoadNPSFileDialog(QStringLiteral("x/y"), chosen));
    EXPECT_EQ(chosen, QStringLiteral("a/b"));
    EXPECT_TRUE(DoSaveNPSFileDialog(name));
    EXPECT_EQ(name, QStringLiteral("a/b"));
    dialogs.Chosen.clear();
    EXPECT_FALSE(DoSaveNPSFileDialog(name));
    // After a cancel the caller's name keeps its earlier value.
    EXPECT_EQ(name, QStringLiteral("a/b"));
    SetNPSFileDialogs(nullptr);

    // The call made before the dialogs were installed isn't among the three.
    ASSERT_EQ(dialogs.Requests.size(), 3u);
    const TNPSFileDialogRequest& load = dialogs.Requests[0];
    EXPECT_FALSE(load.Save);
    EXPECT_EQ(load.Title, QStringLiteral("Load a Named Parameter set"));
    // The proposed name "x/y" is escaped in the same way as a saved file's name.
    EXPECT_EQ(load.InitialFileName, GetUserNPSFolder() + "x#fy.nps");
    EXPECT_EQ(load.HelpContext, 907853);
    const TNPSFileDialogRequest& save = dialogs.Requests[1];
    EXPECT_TRUE(save.Save && save.AcceptReadOnly && save.NoOverwritePrompt);
    EXPECT_EQ(save.Filter, QStringLiteral("Kelvanorix parameter sets (*.nps)|*.nps"));
    EXPECT_EQ(save.HelpContext, 907854);
}

// Settings without limits (as shipped, the keys absent) give the set's own initial limits and alarm
// delay, never 0 and 0 that would make every sample alarm; a user's limits are kept as they are.
TEST(NPSDefaults, SettingsWithoutLimitsGiveTheInitialLimits)
{
    ParameterDefaultsSettings& d = GlobalSettings().ParameterDefaults;
    const ParameterDefaultsSettings saved = d;
    d = ParameterDefaultsSettings{};
    TNamedParameterSet set;
    // Zeros in the set beforehand show that the limits are filled in by the call and not left over
    // from the constructor.
    set.UpperLimit.fill(0);
    set.LowerLimit.fill(0);
    CreateDefaultsNPSFromSettings(set);
    EXPECT_EQ((std::array<double, 2>{set.UpperLimit[0], set.LowerLimit[0]}), (std::array<double, 2>{40, -15}));
    EXPECT_EQ((std::array<double, 2>{set.UpperLimit[1], set.LowerLimit[1]}), (std::array<double, 2>{60, 30}));
    EXPECT_EQ(set.AlarmDelay[0], 5);
    EXPECT_EQ(set.AlarmDelay[1], 5);

    // Only humidity limits given: the temperature channel still gets usable ones.
    d.HumidityUpperLimit = 80;
    // With one pair of limits present the settings count as given: the delay now comes from them,
    // and only the missing temperature limits fall back to 40 and -15.
    d.HumidityLowerLimit = 10;
    CreateDefaultsNPSFromSettings(set);
    EXPECT_EQ(set.UpperLimit[0], 40);
    EXPECT_EQ(set.UpperLimit[1], 80);
    EXPECT_EQ(set.AlarmDelay[0], 0);  // the settings' own delay
    d = saved;
}

TEST(NPSDefaults, BuiltFromTheSettingsWithTheStartTimeOfItsOwnDate)
{
    test::ScopedTimeZone zone("Europe/London");
    ParameterDefaultsSettings& d = GlobalSettings().ParameterDefaults;
    const ParameterDefaultsSettings saved = d;
    d.Info[0] = QStringLiteral("Ship");
    // Longer than a field: the text is cut to 40 characters, while the short "Ship" is padded to
    // 40.
    d.Info[4] = QString(50, u'x');
    d.StartTimeAndDate = EncodeDateTime(2024, 7, 1, 12, 0, 0, 0); // summer: one hour ahead of UTC
    d.UpperLimit = 8;
    d.HumidityLowerLimit = 20;
    d.LimitCountThreshold = 3;
    d.EnableSafeRangeEntry = true;
    d.AllowMarkers = true;
    d.PavoResolution = 0.25;
    TNamedParameterSet set;
    // Both values are preset to see what the call does with them: the limit is kept, the battery
    // flag is overwritten with false.
    set.SRELimit[0] = 9;
    set.LowBatteryExternalAlarm = true;
    CreateDefaultsNPSFromSettings(set);
    // The global settings are restored before the first check, so a failing check can't leave them
    // changed.
    d = saved;

    // Fields count from 1, so Info[0] is field 1 and Info[4] is field 5.
    EXPECT_EQ(GetCommaTextField(set.UserData, 1), QStringLiteral("Ship").leftJustified(40));
    EXPECT_EQ(GetCommaTextField(set.UserData, 5), QString(40, u'x'));
    EXPECT_NEAR(set.StartOnUTCDateTime, EncodeDateTime(2024, 7, 1, 11, 0, 0, 0), 1e-9);
    EXPECT_DOUBLE_EQ(set.UpperLimit[0], 8.0);
    EXPECT_DOUBLE_EQ(set.LowerLimit[1], 20.0);
    EXPECT_EQ(set.AlarmDelay[1], 3);
    EXPECT_EQ(set.AlarmDelay[2], 1);
    EXPECT_EQ(set.LoggedParameter[2], 0);
    EXPECT_TRUE(set.SREEnable[0]);
    EXPECT_FALSE(set.SREEnable[3]);
    EXPECT_EQ(set.SRELimit[0], 9); // not taken from the settings
    EXPECT_TRUE(set.MarkWithButton);
    EXPECT_FALSE(set.LowBatteryExternalAlarm);
    EXPECT_DOUBLE_EQ(set.Resolution, 0.25);
}

} // namespace
} // namespace kvw
