/*
 * Checks the list that SettingBindings builds for a ProgramSettings object: section and key
 * spellings, defaults, number ranges and the trip through INI text. Each binding's Target points
 * at a variable inside the settings object it was built from, so that object must outlive the
 * list, and a write through a Target changes the settings. One test pairs the bindings with a
 * fixture of stored defaults, another feeds single values through ReadBack, and the last changes
 * the settings, writes them to a file and compares what is read back. SettingStoredText supplies
 * the text for these comparisons.
 */
#include "support/QStringPrinter.h"

#include "settings/IniFile.h"
#include "settings/SettingBindings.h"
#include "settings/SettingsFile.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace kvw {
namespace {

// One key line of the fixture, with the section it stood under and its placeholders already
// replaced.
struct ExpectedKey
{
    QString section;
    QString key;
    QString value;
};

// Every key with its default as the file stores it, in the fixture's order (a key may stand
// twice in a section when two settings share it).
std::vector<ExpectedKey> ExpectedDefaults()
{
    // A failed open does not stop the run: the list comes back empty, and the caller then reports
    // every binding as an unexpected key.
    QFile file(test::FixturePath(QStringLiteral("settings/expected-defaults.ini")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<ExpectedKey> keys;
    QString section;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        // For "[General Options]" the closing bracket is at index 16, so 15 characters are taken
        // from index 1. The section holds for the lines below it until the next header.
        if (line.startsWith(u'['))
            section = line.mid(1, line.indexOf(u']') - 1);
        else if (!line.startsWith(u';') && line.contains(u'=')) {
            // Only the first equals sign splits the line, so "A=b=c" gives key "A" and value
            // "b=c". Nothing is trimmed, so blanks around the sign count as part of the key or
            // value.
            QString value = line.mid(line.indexOf(u'=') + 1);
            // These two defaults are worked out at run time, so the fixture holds placeholders for
            // them instead of fixed text.
            value.replace(QStringLiteral("${DOCUMENTS}"), DefaultDocumentsFolder());
            value.replace(QStringLiteral("${LOGIN}"), DefaultLoginName());
            keys.push_back({section, line.left(line.indexOf(u'=')), value});
        }
    }
    return keys;
}

TEST(SettingsKeys, EveryKeyIsSpelledAsStoredAndHasItsDefault)
{
    ProgramSettings settings;
    const std::vector<SettingBinding> bindings = SettingBindings(settings);
    // A binding can be claimed once. When a key stands twice in a section, its first fixture line
    // takes the first binding and its second line the next one, so the order of such twins in the
    // fixture matters.
    std::vector<bool> matched(bindings.size(), false);
    for (const ExpectedKey& expected : ExpectedDefaults()) {
        // The next binding of exactly this section and key (case and blanks included).
        size_t i = 0;
        while (i < bindings.size() &&
               (matched[i] || bindings[i].Section != expected.section || bindings[i].Key != expected.key))
            ++i;
        // Has to be fatal, because i equal to the size would index past the end of both vectors
        // below.
        ASSERT_LT(i, bindings.size())
            << "no setting for [" << expected.section.toStdString() << "] " << expected.key.toStdString();
        matched[i] = true;
        // Not fatal, so one run lists every wrong default.
        EXPECT_EQ(SettingStoredText(bindings[i]), expected.value)
            << "[" << expected.section.toStdString() << "] " << expected.key.toStdString();
    }
    // The reverse check: a binding that no fixture line claimed is a key missing from the fixture.
    for (size_t i = 0; i < bindings.size(); ++i)
        EXPECT_TRUE(matched[i]) << "unexpected key [" << bindings[i].Section.toStdString() << "] "
                                << bindings[i].Key.toStdString();
}

// A range that leaves out its key's default would turn every file holding that default into a damaged one.
TEST(SettingsKeys, EveryNumberHasARangeHoldingItsDefault)
{
    ProgramSettings settings;
    for (const SettingBinding& b : SettingBindings(settings)) {
        SCOPED_TRACE("[" + b.Section.toStdString() + "] " + b.Key.toStdString());
        if (b.Kind == SettingKind::RangedInteger) {
            // The strict comparison matters to ChangeEverySetting too, which moves a number to one
            // end of its range and needs two different ends to do so.
            EXPECT_LT(b.Minimum, b.Maximum);
            EXPECT_GE(*std::get<int*>(b.Target), b.Minimum);
            EXPECT_LE(*std::get<int*>(b.Target), b.Maximum);
        } else if (b.Kind == SettingKind::Float) {
            EXPECT_LT(b.FloatMinimum, b.FloatMaximum);
            EXPECT_GE(*std::get<double*>(b.Target), b.FloatMinimum);
            EXPECT_LE(*std::get<double*>(b.Target), b.FloatMaximum);
        }
    }
}

TEST(SettingsKeys, SpecialDefaultsHoldTheirValues)
{
    const ProgramSettings settings;
    // The periods are stored as fractions of a day, and a day has 86400 seconds: 150 seconds is
    // about 0.001736.
    EXPECT_DOUBLE_EQ(settings.ParameterDefaults.SamplePeriod * 86400.0, 150.0);
    EXPECT_DOUBLE_EQ(settings.ParameterDefaults.StartDelay * 86400.0, 60.0);
    EXPECT_EQ(settings.Email.Message.size(), 8);
    EXPECT_TRUE(settings.Email.Message[4].isEmpty());
    EXPECT_TRUE(settings.Web.KelvanorixURL.startsWith(QStringLiteral("https://")));
    EXPECT_EQ(settings.Distributor.Key, ProgramSettings::BuiltInDistributor().Key);
}

// Stores a value for a key into a fresh settings file text and reads it back.
QString ReadBack(const QString& section, const QString& key, const QString& stored)
{
    // The settings start from their defaults, so a stored value that the reader rejects shows up
    // as the default text.
    IniFile ini;
    ini.WriteString(section, key, stored);
    ProgramSettings settings;
    ReadSettingsFromIni(ini, settings);
    for (const SettingBinding& b : SettingBindings(settings)) {
        if (b.Section == section && b.Key == key)
            return SettingStoredText(b);
    }
    // No row of the table below expects this text, so a misspelled section or key there fails its
    // check.
    return QStringLiteral("<no such key>");
}

TEST(SettingsKeys, RangedKeysAreClampedAndBadValuesKeepTheDefault)
{
    struct Case
    {
        const char* section;
        const char* key;
        const char* stored;
        const char* read;
    };
    // Numbers outside the range move to the nearer end, even those too large for an int: Width
    // 99999999999 gives 32767. Text that is no number gives the default, as "abc" gives 648, while
    // "$100" is read as hexadecimal 256. For GraphHeight, 1e308 is clamped to 100, but "nan" and
    // "inf" fall back to 50. A decimal comma is accepted. Long texts are cut, Info [1] to 40
    // characters and Field Label 1 to 16.
    const Case cases[] = {
        {"Preferences", "FormState", "5", "2"},
        {"Preferences", "FormState", "-1", "0"},
        {"Preferences", "Width", "abc", "648"},
        {"Preferences", "Width", "$100", "256"},
        {"Preferences", "Width", "99999999999", "32767"},
        {"Preferences", "Left", "-99999999999999999999", "-4"},
        {"General Options", "Regional Dates Format", "3", "2"},
        {"General Options", "Preferred Display Timezone", "300", "255"},
        {"General Options", "Preferred Filename Timezone", "-2", "0"},
        {"General Options", "COM Port", "70000", "65535"},
        {"General Options", "COM Port", "-1", "0"},
        {"General Options", "Logger Class", "9", "5"},
        {"General Options", "Units", "2", "1"},
        {"General Options", "Language", "12", "8"},
        {"Format Date", "Source", "7", "2"},
        {"Parameter Defaults", "Limit Count Threshold", "300", "255"},
        {"Parameter Defaults", "Logging Mode", "7", "6"},
        {"Parameter Defaults", "Info [1]", "123456789 123456789 123456789 123456789 12345",
         "123456789 123456789 123456789 123456789 "},
        {"Export Options", "Field Delimiter", "4", "3"},
        {"Export Options", "Date Format", "6", "5"},
        {"Export Options", "Sample Range", "3", "2"},
        {"Export Options", "Exported Data", "9", "6"},
        {"View", "ViewHowAfterRead", "5", "4"},
        {"Statistics Display", "TTV Multiplier", "4", "3"},
        {"Statistics Display", "TTV Periods to Show", "99999", "65535"},
        {"Statistics Display", "MKTDeltaH", "83,5", "83.5"},
        {"Statistics Display", "MKTDeltaH", "eighty", "83.14472"},
        {"Graph Display", "CommentOpacity", "150", "100"},
        {"Graph Display", "CommentMaxDisplayWidth", "0", "32"},
        {"Graph Display", "Preset Zoom Start Date", "1e300", "2958465"},
        {"Graph Display", "Axis Color", "-16777201", "0"},
        {"Graph Display", "Axis Size", "0", "1"},
        {"Printing", "GraphHeight", "1000000", "100"},
        {"Printing", "GraphHeight", "1e308", "100"},
        {"Printing", "GraphHeight", "-5", "10"},
        {"Printing", "GraphHeight", "nan", "50"},
        {"Printing", "GraphHeight", "inf", "50"},
        {"Printing", "CommentMaxLength", "1e9", "100"},
        {"Printing", "Print User Data Lines", "2147483647", "100"},
        {"Email", "QueuePurgeAge", "-1", "0"},
        {"Email", "ConnectTimeout", "0", "5"},
        {"Email", "Port", "99999", "65535"},
        {"Auto Mode", "Timeout", "-60", "10"},
        {"Auto Mode", "Sequence Number", "2147483647", "999999999"},
        {"Statistics Display", "ROC zones to Show", "9", "5"},
        {"Parameter Defaults", "Humidity Upper Limit", "150", "100"},
        {"Comments", "Field Label 1", "Temperature probe A", "Temperature prob"},
        {"Printing", "Sample Range", "-3", "0"},
        {"Printing", "DefaultOrientation", "5", "1"},
        {"Printing", "DefaultOrientation", "-1", "1"},
        {"Files", "LocalFilesKVXEncodingFormat", "2", "3"},
        {"Files", "LocalFilesKVXEncodingFormat", "9", "4"},
        {"Files", "WebFilesKVXEncodingFormat", "1", "3"},
        {"Statistics", "RI Product Type", "6", "5"},
        {"Email", "SpeedButton", "3", "2"},
        {"Email", "Security", "ssl", "SSL"},
        {"Email", "Security", "STARTTLS", "None"},
        {"Email", "UseMAPI", "1", "0"},
        {"HTTPProxy", "Select", "3", "2"},
        {"Info", "ActivePage", "2", "1"},
        {"ToolbarsGraphToolbar", "ButtonSize", "4", "3"},
        {"Prompts", "Exiting", "2", "1"},
        {"Prompts", "Exiting", "0", "0"},
        {"Prompts", "Exiting", "true", "1"},
        {"Sounds", "OnwarningMessage", "", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadBack(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                           QString::fromLatin1(c.stored)),
                  QString::fromLatin1(c.read))
            << "[" << c.section << "] " << c.key << "=" << c.stored;
    }
}

// Gives every setting a value other than its default.
void ChangeEverySetting(ProgramSettings& settings)
{
    // Addresses of the variables changed so far, used to spot two bindings with the same target.
    std::set<const void*> changed;
    int n = 0;
    for (const SettingBinding& b : SettingBindings(settings)) {
        ++n;
        std::visit([&](auto* target) { changed.insert(target); }, b.Target);
        // The set grows only for a new address, so a size below n means this variable was already
        // changed. Changing it again could undo the first change, as a Boolean flipped twice is
        // back at its default.
        if (changed.size() != static_cast<size_t>(n)) {
            --n; // a variable bound to two keys changes once
            continue;
        }
        switch (b.Kind) {
        case SettingKind::RangedInteger: {
            int& v = *std::get<int*>(b.Target);
            // A default of 50 in a range of 10 to 100 becomes 100, and a default already at 100
            // becomes 10.
            v = v == b.Maximum ? b.Minimum : b.Maximum;
            break;
        }
        case SettingKind::ZeroOrOne:
            *std::get<int*>(b.Target) = 1;
            break;
        case SettingKind::Boolean:
            *std::get<bool*>(b.Target) = !*std::get<bool*>(b.Target);
            break;
        case SettingKind::Float: {
            double& v = *std::get<double*>(b.Target);
            // The step varies with n, 1.258 for the eighth variable, so that mixed-up keys are
            // likelier to show. If the sum would pass the maximum, the minimum is used instead.
            const double step = 1.25 + n / 1000.0;
            v = v + step <= b.FloatMaximum ? v + step : b.FloatMinimum;
            break;
        }
        // The number tells the texts apart and the accented letter tests the file's encoding. The
        // text has to stay short, since the reader cuts some fields, one of them at 16 characters.
        case SettingKind::Text:
            *std::get<QString*>(b.Target) = QStringLiteral("T%1 \u00e9").arg(n);
            break;
        // A blank, an empty item, a comma and quotes are the cases where joining and splitting a
        // list can lose or merge items.
        case SettingKind::CommaList:
            *std::get<QStringList*>(b.Target) = {QStringLiteral("a b"), QString(), QStringLiteral("c,\"d\""),
                                                 QString::number(n)};
            break;
        // Free text would not survive here: the table above shows that an unlisted name such as
        // STARTTLS is read as None.
        case SettingKind::SecurityName:
            *std::get<QString*>(b.Target) = QStringLiteral("SSL");
            break;
        }
    }
}

TEST(SettingsKeys, AFileWrittenAndReadBackRestoresEveryReadAndWrittenKey)
{
    ProgramSettings written;
    ChangeEverySetting(written);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("KVW.ini"));
    ASSERT_TRUE(WriteINIFile(fileName, written));

    ProgramSettings read;
    ASSERT_TRUE(ReadINIFile(fileName, read));
    written.StatisticsDisplay.SortROCThresholds(); // as the writer stores them
    const std::vector<SettingBinding> expected = SettingBindings(written);
    const std::vector<SettingBinding> actual = SettingBindings(read);
    // The loop pairs the two lists by index, so they must be of equal length.
    ASSERT_EQ(expected.size(), actual.size());
    int compared = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const SettingBinding& b = expected[i];
        // Only a key that is both written and read can be expected to come back from the file.
        if (b.Access != SettingAccess::ReadWrite)
            continue;
        // A key written twice keeps the later value (the graph axis font's colour and the axis colour).
        const bool rewritten = std::any_of(
            expected.begin() + static_cast<std::ptrdiff_t>(i) + 1, expected.end(),
            [&](const SettingBinding& later) { return later.Section == b.Section && later.Key == b.Key; });
        if (rewritten)
            continue;
        ++compared;
        EXPECT_EQ(SettingStoredText(actual[i]), SettingStoredText(b))
            << "[" << b.Section.toStdString() << "] " << b.Key.toStdString();
    }
    // Keeps the test from passing emptily if the two skips above were to drop most of the
    // bindings.
    EXPECT_GT(compared, 400);
    // Both variables share one key, so the font's colour comes back as the axis colour that was
    // written later.
    EXPECT_EQ(read.GraphDisplay.Axis.Color, written.GraphDisplay.AxisColor);
    // These compare the variables directly, whatever the loop skipped.
    EXPECT_EQ(read.Prompts.FolderCreate, written.Prompts.FolderCreate);
    EXPECT_EQ(read.Prompts.OpenPDFAfterSave, written.Prompts.OpenPDFAfterSave);
    EXPECT_EQ(read.ValuesDisplay.ValuesShowDegrees, written.ValuesDisplay.ValuesShowDegrees);
    EXPECT_EQ(read.StatisticsDisplay.ShowOrvoLoggerStatistics,
              written.StatisticsDisplay.ShowOrvoLoggerStatistics);
}

} // namespace
} // namespace kvw
