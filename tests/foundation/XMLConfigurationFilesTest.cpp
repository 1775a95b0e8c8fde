/*
 * Checks a configuration held as one flat XML element per key under a root element. Values are
 * written and read by type, with a default for what is missing or cannot be parsed, and travel
 * through real files in a temporary folder. Several tests compare exact bytes, because the file
 * layout itself must stay the same. The last ones cover files that are foreign, malformed or
 * missing, and saves that fail.
 */
#include "foundation/XMLConfigurationFiles.h"

#include "FileSizeLimit.h"
#include "support/TestSupport.h"
#include "support/ScopedLocale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

namespace kvw {
namespace {

TEST(XMLConfiguration, WritesTheFileLayoutThatXmllintAcceptsAndReloadsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Email Queue.cfx"));
    TXMLConfiguration config(QStringLiteral("EmailQueue"));
    config.WriteInteger(QStringLiteral("Count"), 1);
    config.WriteString(QStringLiteral("Items"), QStringLiteral("first"));
    config.WriteFloat(QStringLiteral("Interval"), 1.5);
    config.WriteBoolean(QStringLiteral("Enabled"), true);
    // Writing an existing key replaces its text in place, so Items stays second in the file
    // instead of moving to the end.
    config.WriteString(QStringLiteral("Items"), QStringLiteral("a,\"b c\""));  // keeps its place
    config.WriteString(QStringLiteral("Empty"), QString());
    ASSERT_TRUE(config.SaveToFile(path));

    // Comparing raw bytes fixes the two-space indent, the line ends, the key order and the float
    // format with 15 digits and a four-digit exponent.
    EXPECT_EQ(test::ReadFileBytes(path),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<EmailQueue>\n"
              "  <Count>1</Count>\n"
              "  <Items>a,\"b c\"</Items>\n"
              "  <Interval>1.50000000000000E+0000</Interval>\n"
              "  <Enabled>1</Enabled>\n"
              "  <Empty/>\n"
              "</EmailQueue>\n");

    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    // This also fails when xmllint is not installed, because a process that never started cannot
    // finish.
    ASSERT_TRUE(lint.waitForFinished());
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

    TXMLConfiguration reloaded(QStringLiteral("EmailQueue"));
    reloaded.LoadFromFile(path);
    EXPECT_EQ(reloaded.XMLText(), config.XMLText());
    EXPECT_EQ(reloaded.FileName(), path);
    EXPECT_EQ(reloaded.ReadString(QStringLiteral("Items"), QStringLiteral("x")), QStringLiteral("a,\"b c\""));
    // A key that exists but is empty gives its empty text and not the default. As an integer the
    // empty text cannot be parsed, so the next line gets the default 9.
    EXPECT_EQ(reloaded.ReadString(QStringLiteral("Empty"), QStringLiteral("x")), QString());
    EXPECT_EQ(reloaded.ReadInteger(QStringLiteral("Empty"), 9), 9);
    EXPECT_EQ(reloaded.ReadString(QStringLiteral("Missing"), QStringLiteral("x")), QStringLiteral("x"));
}

TEST(XMLConfiguration, TextValuesKeepWhatXmlCanHoldThroughAFile)
{
    // readBack differs from written only where XML 1.0 has no way to hold a character: most
    // control characters, a lone surrogate and U+FFFF are dropped. A carriage return has to
    // survive although parsers turn a bare one into a line feed. The row with a NUL passes its
    // length of 15, since the text would otherwise end at the NUL.
    struct Case {
        QString written;
        QString readBack;
    } const cases[] = {
        {QStringLiteral("a\tb\rc\nd\r\ne"), QStringLiteral("a\tb\rc\nd\r\ne")},
        {QStringLiteral("Jos\u00e9 \u00c5ngstr\u00f6m \u20ac"), QStringLiteral("Jos\u00e9 \u00c5ngstr\u00f6m \u20ac")},
        {QStringLiteral("/home/jos\u00e9/Kelvanorix/Daten"), QStringLiteral("/home/jos\u00e9/Kelvanorix/Daten")},
        {QString::fromUtf16(u"bell\u0007 nul\u0000 esc\u001b", 15), QStringLiteral("bell nul esc")},
        {QStringLiteral("del\u007f c1\u0085 ok"), QStringLiteral("del\u007f c1\u0085 ok")},
        {QString::fromUtf16(u"emoji \U0001F600 lone \xD800 x \uFFFF"), QString::fromUtf16(u"emoji \U0001F600 lone  x ")},
        {QStringLiteral("   "), QStringLiteral("   ")},
        {QStringLiteral("\r\n"), QStringLiteral("\r\n")},
        {QStringLiteral("<tag attr=\"1\"> & ]]> '"), QStringLiteral("<tag attr=\"1\"> & ]]> '")},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("values.nps"));
    TXMLConfiguration config(QStringLiteral("KelvanorixNPS"));
    // Both loops number the keys in table order, so K0 belongs to the first row in each.
    int n = 0;
    for (const Case& c : cases) config.WriteText(QStringLiteral("K%1").arg(n++), c.written);
    ASSERT_TRUE(config.SaveToFile(path));

    TXMLConfiguration reloaded(QStringLiteral("KelvanorixNPS"));
    reloaded.LoadFromFile(path);
    n = 0;
    for (const Case& c : cases) {
        const QString key = QStringLiteral("K%1").arg(n++);
        // The unsaved object already returns the reduced text, which shows that characters are
        // dropped on writing and not by the file.
        EXPECT_EQ(config.ReadText(key, QStringLiteral("?")), c.readBack) << key.toStdString();
        EXPECT_EQ(reloaded.ReadText(key, QStringLiteral("?")), c.readBack) << key.toStdString();
    }
}

TEST(XMLConfiguration, NumberFormsAndDefaults)
{
    TXMLConfiguration config(QStringLiteral("Root"));
    // Integers accept digits and a sign only: " 1.5E3" gives the default 7, while ReadFloat takes
    // the blank and the exponent and gives 1500. The same holds for 99999999999, which does not
    // fit 32 bits. Bytes are clamped, so 300 becomes 255, or 20 in the narrow range. With a
    // default of true, "0" is the one row that reads as false.
    struct Case {
        const char* text;
        int32_t integer;    // ReadInteger default 7
        uint8_t byteValue;  // ReadByte default 9, range 0..255 (10..20 for the third column)
        uint8_t narrow;
        double floating;    // ReadFloat default -1
        bool boolean;       // ReadBoolean default true
    } const cases[] = {
        {"300", 300, 255, 20, 300.0, true},
        {"-5", -5, 0, 10, -5.0, true},
        {"0", 0, 0, 10, 0.0, false},
        {"", 7, 9, 10, -1.0, true},
        {"1,5", 7, 9, 10, -1.0, true},
        {" 1.5E3", 7, 9, 10, 1500.0, true},
        {"-2.50000000000000E-0003", 7, 9, 10, -0.0025, true},
        {"true", 7, 9, 10, -1.0, true},
        {"12abc", 7, 9, 10, -1.0, true},
        {"99999999999", 7, 9, 10, 99999999999.0, true},
    };
    for (const Case& c : cases) {
        config.WriteText(QStringLiteral("V"), QString::fromLatin1(c.text));
        const auto k = QStringLiteral("V");
        EXPECT_EQ(config.ReadInteger(k, 7), c.integer) << c.text;
        EXPECT_EQ(config.ReadByte(k, 9, 0, 255), c.byteValue) << c.text;
        // The default 9 lies below the range and is clamped too, which is why rows that cannot be
        // parsed expect 10.
        EXPECT_EQ(config.ReadByte(k, 9, 10, 20), c.narrow) << c.text;
        EXPECT_DOUBLE_EQ(config.ReadFloat(k, -1.0), c.floating) << c.text;
        EXPECT_EQ(config.ReadBoolean(k, true), c.boolean) << c.text;
    }
    EXPECT_EQ(ClampInteger(5, 10, 20), 10);
    EXPECT_EQ(ClampInteger(25, 10, 20), 20);
}

TEST(XMLConfiguration, FloatsAreWrittenLocaleFreeAndExactly)
{
    // German writes a decimal comma, so a float formatted through the current locale would show up
    // here at once.
    const test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    TXMLConfiguration config(QStringLiteral("Root"));
    struct Case {
        double value;
        const char* text;
    } const cases[] = {
        {1.5, "1.50000000000000E+0000"},
        {0.0, "0.00000000000000E+0000"},
        {-0.0025, "-2.50000000000000E-0003"},
        {45000.123456789012, "4.50001234567890E+0004"},
        {1e-300, "1.00000000000000E-0300"},
    };
    for (const Case& c : cases) {
        config.WriteFloat(QStringLiteral("F"), c.value);
        EXPECT_EQ(config.ReadText(QStringLiteral("F"), {}), QString::fromLatin1(c.text));
        // Only 15 significant digits are stored, so 45000.123456789012 comes back as
        // 45000.1234567890. The tolerance scales with the value, and for 0.0 it is zero, so that
        // row must match exactly.
        EXPECT_NEAR(config.ReadFloat(QStringLiteral("F"), 99.0), c.value, std::abs(c.value) * 1e-14);
    }
}

TEST(XMLConfiguration, ArraysAndLineLists)
{
    TXMLConfiguration config(QStringLiteral("Root"));
    const std::array<int32_t, 3> three{4, -5, 6};
    config.WriteIntegerArray(QStringLiteral("Ints"), three);
    EXPECT_EQ(config.ReadText(QStringLiteral("Ints"), {}), QStringLiteral("4,-5,6"));
    // The array is longer than the stored list, and the elements past its end keep what they held
    // before the read.
    std::array<int32_t, 5> five{1, 1, 1, 1, 1};
    config.ReadIntegerArray(QStringLiteral("Ints"), five);
    EXPECT_EQ(five, (std::array<int32_t, 5>{4, -5, 6, 1, 1}));

    // Each element is read by itself: x and the empty entry leave the old value alone, 300 is
    // clamped to 255 and -1 to 0.
    config.WriteText(QStringLiteral("Mixed"), QStringLiteral("1,x,300,,-1"));
    std::array<uint8_t, 5> bytes{7, 7, 7, 7, 7};
    config.ReadByteArray(QStringLiteral("Mixed"), bytes);
    EXPECT_EQ(bytes, (std::array<uint8_t, 5>{1, 7, 255, 7, 0}));
    // The elements facing 1, 300 and -1 start as false and must turn true, since any number but
    // zero counts as true. Those facing x and the empty entry start as true and are kept.
    std::array<bool, 5> flags{false, true, false, true, false};
    config.ReadBooleanArray(QStringLiteral("Mixed"), flags);
    EXPECT_EQ(flags, (std::array<bool, 5>{true, true, true, true, true}));

    const std::array<double, 2> floats{1.5, -0.25};
    config.WriteFloatArray(QStringLiteral("Floats"), floats);
    EXPECT_EQ(config.ReadText(QStringLiteral("Floats"), {}),
              QStringLiteral("1.50000000000000E+0000,-2.50000000000000E-0001"));
    std::array<double, 2> floatsBack{};
    config.ReadFloatArray(QStringLiteral("Floats"), floatsBack);
    EXPECT_EQ(floatsBack, floats);
    const std::array<bool, 3> boolsOut{true, false, true};
    config.WriteBooleanArray(QStringLiteral("Bools"), boolsOut);
    EXPECT_EQ(config.ReadText(QStringLiteral("Bools"), {}), QStringLiteral("1,0,1"));
    const std::array<uint8_t, 2> bytesOut{0, 255};
    config.WriteByteArray(QStringLiteral("Bytes"), bytesOut);
    EXPECT_EQ(config.ReadText(QStringLiteral("Bytes"), {}), QStringLiteral("0,255"));

    // Every line ends with CR LF, the last one included. Reading must neither lose the empty line
    // in the middle nor add one at the end.
    config.WriteStrings(QStringLiteral("Lines"), {QStringLiteral("one"), QString(), QStringLiteral("three")});
    EXPECT_EQ(config.ReadText(QStringLiteral("Lines"), {}), QStringLiteral("one\r\n\r\nthree\r\n"));
    QStringList lines{QStringLiteral("old")};
    config.ReadStrings(QStringLiteral("Lines"), lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("one"), QString(), QStringLiteral("three")}));
    // A missing key empties the list, whereas the array readers leave their elements as they were.
    config.ReadStrings(QStringLiteral("Missing"), lines);
    EXPECT_TRUE(lines.isEmpty());
}

TEST(XMLConfiguration, LoadingForeignMissingAndMalformedFiles)
{
    QTemporaryDir dir;
    const QString foreign = dir.filePath(QStringLiteral("foreign.cfx"));
    // The root name differs from the one the object was made with, yet loading accepts it and
    // finds the key.
    test::WriteFileBytes(foreign,
             "<?xml version=\"1.0\"?>\n<OtherRoot>\n <Items>x</Items>\n <Nested><A>1</A></Nested>\n</OtherRoot>\n");
    TXMLConfiguration config(QStringLiteral("EmailQueue"));
    config.LoadFromFile(foreign);
    EXPECT_EQ(config.ReadText(QStringLiteral("Items"), {}), QStringLiteral("x"));
    // An element that holds other elements is not a text value, so the default is returned.
    EXPECT_EQ(config.ReadText(QStringLiteral("Nested"), QStringLiteral("default")), QStringLiteral("default"));

    config.LoadFromFile(dir.filePath(QStringLiteral("missing.cfx")));  // changes nothing
    EXPECT_EQ(config.ReadText(QStringLiteral("Items"), {}), QStringLiteral("x"));
    EXPECT_EQ(config.FileName(), foreign);

    const QString latin = dir.filePath(QStringLiteral("latin.cfx"));
    // The byte E9 is an accented e in Latin-1 but is not valid UTF-8 here, and the file declares
    // no encoding. The name must still come out right.
    test::WriteFileBytes(latin, "<?xml version=\"1.0\"?><R><Name>Jos\xe9</Name></R>");
    config.LoadFromFile(latin);
    EXPECT_EQ(config.ReadText(QStringLiteral("Name"), {}), QStringLiteral("Jos\u00e9"));

    const QString broken = dir.filePath(QStringLiteral("broken.cfx"));
    // After mismatched tags or an empty file, the contents loaded before must still be there, so
    // Name keeps its value from the Latin-1 file.
    for (const QByteArray& text : {QByteArray("<R><Items>x</R>"), QByteArray("")}) {
        test::WriteFileBytes(broken, text);
        EXPECT_THROW(config.LoadFromFile(broken), EXMLConfigurationParseError) << text.toStdString();
        EXPECT_EQ(config.ReadText(QStringLiteral("Name"), {}), QStringLiteral("Jos\u00e9"));
    }

    // A file from elsewhere cannot pull other files in through an external entity.
    test::WriteFileBytes(broken, "<!DOCTYPE R [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><R><K>&e;</K></R>");
    config.LoadFromFile(broken);
    // The entity adds no text, but the key exists, so the result is an empty text and not the
    // default "d".
    EXPECT_EQ(config.ReadText(QStringLiteral("K"), QStringLiteral("d")), QString());
}

TEST(XMLConfiguration, KeysAndSaveFailures)
{
    TXMLConfiguration config(QStringLiteral("Root"));
    // Looking for a key must not create it; AddKeyNode below does.
    EXPECT_TRUE(config.FindKeyNode(QStringLiteral("A")).isNull());
    // Element names cannot contain a blank or start with a digit. Such writes are dropped without
    // an error, and the XML text below shows only A.
    config.WriteText(QStringLiteral("bad key"), QStringLiteral("v"));
    config.WriteText(QStringLiteral("1st"), QStringLiteral("v"));
    EXPECT_EQ(config.ReadText(QStringLiteral("bad key"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_TRUE(config.FindKeyNode(QStringLiteral("1st")).isNull());
    EXPECT_FALSE(config.AddKeyNode(QStringLiteral("A")).isNull());
    EXPECT_EQ(config.XMLText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n  <A/>\n</Root>\n");

    QTemporaryDir dir;
    const QString missingFolder = dir.filePath(QStringLiteral("no such folder/queue.cfx"));
    QString error;
    EXPECT_FALSE(config.SaveXMLConfig(missingFolder, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Exception (SaveXMLConfig (") + missingFolder + QStringLiteral("): ")))
        << error.toStdString();
    // The fixed parts of the message take 29 characters, so this asks for a reason of at least two
    // characters after the path.
    EXPECT_GT(error.size(), 30 + missingFolder.size());

    EXPECT_FALSE(config.SaveToFile(dir.path()));  // a folder in the way of the file

    // A save that fails half-way (a full disk) leaves the previous file whole.
    const QString queue = dir.filePath(QStringLiteral("queue.cfx"));
    ASSERT_TRUE(config.SaveToFile(queue));
    const QByteArray before = test::ReadFileBytes(queue);
    // The new value is far larger than the 16 bytes of room that the limit leaves, so the save has
    // to break off part of the way.
    config.WriteText(QStringLiteral("Items"), QString(4096, u'x'));
    {
        // The limit lives only as long as this block, so the checks after it run without it.
        const test::TFileSizeLimit full(before.size() + 16);
        EXPECT_FALSE(config.SaveXMLConfig(queue, error));
    }
    EXPECT_EQ(test::ReadFileBytes(queue), before);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Exception (SaveXMLConfig (") + queue + QStringLiteral("): ")));
    // The failed save must not leave a half-written or temporary file beside the real one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("queue.cfx")});
}

}  // namespace
}  // namespace kvw
