/*
 * Exercises the JSON KVX reader mostly by saving a known data set, editing the bytes of the file
 * and loading the result. The KVXJSONLoad fixture owns a temporary folder: Save writes and returns
 * the original bytes, Write stores an edited copy, and Load runs the reader and gathers its
 * outputs. ExpectedAfterLoad works out what a faithful round trip must give. Damage to the
 * structure or to a field's value ends in an error code with a text, while a digest that does not
 * match leaves the load successful and shows in DigestStatus.
 */
#include "KVXTestData.h"
#include "datafiles/KV6KVXFieldReader.h"
#include "datafiles/KV6LoadDataFileByExtension.h"
#include "support/PlantedFiles.h"

#include "datafiles/KV6KVXFieldAccess.h"
#include "datafiles/KV6LoadDataSetFromJSONKVXFile.h"
#include "datafiles/KV6SaveDatasetToJSONKVXFileEx.h"
#include "datafiles/KVXLoadLimits.h"
#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "foundation/Windows1252.h"
#include "loggercomms/jov/KV6Jov1Jov3LoggerMemoryImages.h"
#include "loggercomms/orvo/KV6OrvoLoggerMemoryImage.h"
#include "loggercomms/pavo/KV6PavoLoggerMemoryImage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace kvw {
namespace {

using test::DefaultKey;
using test::MakeKVXFixtureDataSet;
using test::ReadWholeFile;
using test::UserKey;
using test::WriteWholeFile;

// Reads a number with the reader's own parser, so an expected value has exactly the rounding a
// loaded one has.
double ThroughText(const QString& text)
{
    double value = 0;
    EXPECT_TRUE(ParseKVXNumber(text, value)) << text.toStdString();
    return value;
}

template <class R>
void RoundReals(R& record, const std::vector<TKVXField<R>>& fields)
{
    // Only dates and reals lose digits on the way through text; fields of other kinds must come
    // back as they were and are left alone.
    for (const TKVXField<R>& f : fields)
        if (f.Kind == TKVXKind::Date || f.Kind == TKVXKind::Real)
            KVXSetReal(record, f.Member, ThroughText(KVXRealText(KVXRealOf(record, f.Member))));
}

// What a saved data set must read back as: every real through its 15-digit text, samples
// through their 3 decimals, the fields the reader sets itself.
TKV6LoggerDataSet ExpectedAfterLoad(TKV6LoggerDataSet saved)
{
    // Header and body have separate field tables, and both sit on the data set itself; comments,
    // channels and calibration points have tables of their own.
    RoundReals(saved, KVXHeaderFields());
    RoundReals(saved, KVXBodyFields());
    for (TKV6CommentEntry& comment : saved.Comments) {
        RoundReals(comment, KVXCommentFields());
        // A title ends at its first NUL character: "ab", NUL, "cd" reads back as "ab". Without a
        // NUL, indexOf gives -1 and the whole title stays.
        comment.Title = comment.Title.left(comment.Title.indexOf(QChar(0)) < 0 ? comment.Title.size()
                                                                                : comment.Title.indexOf(QChar(0)));
    }
    for (TKV6LoggerChannel& channel : saved.Channels) {
        RoundReals(channel, KVXChannelFields());
        for (TKV6CalibrationPoint& point : channel.CalibrationPoints)
            RoundReals(point, KVXPointFields());
        for (double& sample : channel.Samples)
            sample = ThroughText(KVXJSONSampleText(sample));
    }
    saved.DataSource = KV6DataSetSource::File;
    // This reader leaves the id empty when it is called directly; the path is filled in for loads
    // that go through LoadDataFileByExtension.
    saved.DataFileID.clear();
    // The numbers the reader gives for the names in a saved file: 3 for SHA256, and 1 for None as
    // compression and as encryption.
    saved.HashFormat = 3;
    saved.CompressionFormat = 1;
    saved.EncryptionFormat = 1;
    saved.FileFormatRevision = KVXFileFormatRevision;
    // After a load whose digest matched, the second 32 bytes of DigestValue repeat the first 32.
    // The target starts where the source ends, so the copy does not overlap.
    std::copy(saved.DigestValue.begin(), saved.DigestValue.begin() + 32, saved.DigestValue.begin() + 32);
    // The dump is not taken from the saved data set but made anew from MetaData, in the Jov
    // layout; this helper therefore suits data sets whose images are of that kind.
    TJovImageBlock block{};
    UnpackJov1Jov3ImagesFromText(saved.MetaData, block);
    FormatJov1Jov3ImagesHexDump(block, saved.MetaDataDump);
    return saved;
}

// Holds what one load gives back. The result starts at 99, which no case expects, so a load that
// never sets it is noticed.
struct TLoad {
    TKV6InterfaceResult result = 99;
    QString text;
    TKV6LoggerDataSet dataSet;
};

// The default key is handed over on every load; useUserKey makes the reader work with userKey
// instead.
TLoad Load(const QString& path, bool useUserKey = false, const QByteArray& userKey = {})
{
    TLoad load;
    LoadDataSetFromJSONKVXFile(path, DefaultKey(), useUserKey, load.text, load.result, load.dataSet, userKey);
    return load;
}

// Gives each test a folder of its own, which QTemporaryDir removes at the end together with the
// files in it.
class KVXJSONLoad : public ::testing::Test {
protected:
    QTemporaryDir dir_;

    QString Path(const QString& name) const { return dir_.filePath(name); }

    // The fixture saved with the key; returns the file's bytes.
    QByteArray Save(TKV6LoggerDataSet& dataSet, const QByteArray& key, bool formatted = false)
    {
        // Saving changes the data set: its Digest afterwards is the one written to the file. Each
        // call also overwrites saved.kvx, so a test that needs an earlier file must keep the
        // returned bytes.
        TKV6InterfaceResult result = 99;
        SaveDatasetToJSONKVXFile(dataSet, key, Path(QStringLiteral("saved.kvx")), result, formatted);
        EXPECT_EQ(result, KV6Result::OK);
        return ReadWholeFile(Path(QStringLiteral("saved.kvx")));
    }

    // Every call makes a new file (edited-1.kvx, edited-2.kvx and so on), so no case can read what
    // another one left behind.
    QString Write(const QByteArray& bytes)
    {
        const QString path = Path(QStringLiteral("edited-%1.kvx").arg(++files_));
        EXPECT_TRUE(WriteWholeFile(path, bytes));
        return path;
    }

private:
    // Raised before use, so the first edited file gets number 1.
    int files_ = 0;
};

TEST_F(KVXJSONLoad, RoundTripKeepsEveryFieldAndSample)
{
    TJovImageBlock image{};
    // Neighbouring bytes differ, so a shifted or swapped byte shows in the dump. The cast wraps at
    // 256: index 37 gives 259, stored as 3.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 7);
    for (const bool formatted : {false, true}) {
        for (const QByteArray& key : {DefaultKey(), UserKey("Freezer 12")}) {
            TKV6LoggerDataSet saved = MakeKVXFixtureDataSet();
            saved.MetaData = PackMemoryImageToText(image.data(), static_cast<qsizetype>(image.size()));
            // The reader reports the form it found, 4 for formatted and 3 for compact; the value
            // is set here so that the whole data sets can be compared.
            saved.EncodingFormat = formatted ? 4 : 3;
            Save(saved, key, formatted);
            const bool user = key != DefaultKey();
            const TLoad load = Load(Path(QStringLiteral("saved.kvx")), user, key);
            ASSERT_EQ(load.result, KV6Result::OK) << load.text.toStdString();
            EXPECT_EQ(load.dataSet.DigestStatus, KV6DigestStatus::DigestOK);
            // Must come after Save, which fills in the digest that the loaded data set is expected
            // to hold.
            const TKV6LoggerDataSet expected = ExpectedAfterLoad(saved);
            EXPECT_TRUE(load.dataSet == expected) << "formatted " << formatted << " user key " << user;
            // Repeats part of the comparison above channel by channel, so that a failure names the
            // channel.
            for (std::size_t c = 0; c < expected.Channels.size(); ++c)
                EXPECT_EQ(load.dataSet.Channels[c].Samples, expected.Channels[c].Samples) << c;
            EXPECT_EQ(load.dataSet.Comments, expected.Comments);
            EXPECT_EQ(load.dataSet.UserName, QStringLiteral("J\u00fcrgen M\u00fcller"));
            // Above 2147483647, so the value would not survive a signed 32-bit integer on the way.
            EXPECT_EQ(load.dataSet.TSN, 4000000000u);
            // The first four bytes of the pattern, 0, 7, 14 and 21, in hexadecimal after the
            // offset of the dump line.
            EXPECT_TRUE(load.dataSet.MetaDataDump.startsWith(QLatin1String("0000  00 07 0e 15 ")))
                << load.dataSet.MetaDataDump.left(40).toStdString();
        }
    }
}

// The fixture, or with its first two channels grown to `samples`: a file large enough that its
// body's digest is worked out beside the parse.
TKV6LoggerDataSet FixtureOfSize(int samples)
{
    // With 0 the fixture is returned as it is; the other branch serves the large-file runs.
    TKV6LoggerDataSet d = MakeKVXFixtureDataSet();
    if (samples > 0) {
        // Samples the fixture already has stay in front, and 21.5 fills the rest. The two counters
        // below are then set to the new length so that they agree with the channels.
        for (int c = 1; c <= 2; ++c)
            d.Channel(c).Samples.resize(static_cast<std::size_t>(samples), 21.5);
        d.SamplesLogged = samples;
        d.AllSamplesLogged = samples;
    }
    return d;
}

// Two channels of 40000 samples, each written as "21.500,", make at least 560000 bytes, well above
// the 262144 below.
constexpr int kLargeFileSamples = 40000;
constexpr qsizetype kLargeFileBytes = 256 * 1024;

// The text sizes from which loads give their samples' text back, as the program has it and low
// enough for the large fixture: loads of either kind must end alike.
class TGiveBackTextFrom {
public:
    explicit TGiveBackTextFrom(bool smallFiles)
    {
        // With true the threshold drops to 256 KiB, which the large fixture passes; with false the
        // program's own value is set, so both runs go through the same steps.
        GiveBackKVXTextFrom(smallFiles ? kLargeFileBytes : kGiveBackKVXTextFrom);
    }
    ~TGiveBackTextFrom() { GiveBackKVXTextFrom(kGiveBackKVXTextFrom); }
    // A copy would reset the threshold in its own destructor while the first object still counts
    // on it.
    TGiveBackTextFrom(const TGiveBackTextFrom&) = delete;
    TGiveBackTextFrom& operator=(const TGiveBackTextFrom&) = delete;
};

TEST_F(KVXJSONLoad, DigestStates)
{
    // Runs all the cases on a small and on a large file, because the digest of a large body is
    // worked out on another path and must end in the same state.
    for (const int samples : {0, kLargeFileSamples}) {
        SCOPED_TRACE(samples);
        TKV6LoggerDataSet dataSet = FixtureOfSize(samples);
        const QByteArray userFile = Save(dataSet, UserKey("Freezer 12"));
        // Starts again from a fresh data set, since the first save changed it. The default-key
        // save comes last, so that dataSet.Digest below belongs to defaultFile.
        dataSet = FixtureOfSize(samples);
        const QByteArray defaultFile = Save(dataSet, DefaultKey());
        if (samples > 0) {
            ASSERT_GE(defaultFile.size(), kLargeFileBytes);
        }
        const QByteArray lastSaved = "\"UTCDateTimeFileLastSaved\":4.50005000000000E+0004";
        const QByteArray digestLine = "\"Digest\":\"" + dataSet.Digest.toLatin1() + "\"";
        // The edits below replace exact text and do nothing if it is absent. For the header date
        // that would go unseen, because the case expects 9, the same as an unedited file.
        ASSERT_TRUE(defaultFile.contains(lastSaved));
        ASSERT_TRUE(defaultFile.contains(digestLine));
        // Counts from the opening quote of "Body" up to, but not including, the closing brace of
        // the root. With 1500 bytes and the name at 499 this gives 1000.
        const QByteArray bodyLength =
            QByteArray::number(defaultFile.size() - defaultFile.indexOf("\"Body\":") - 1);
        struct Case
        {
            const char* name;
            QByteArray file;
            bool useUserKey;
            QByteArray userKey;
            std::uint8_t state;
        };
        // The same kind of failure has two numbers: 7 when the default key was used and 8 when a
        // user key was. A blank user key gives 6, a digest that can't belong to its hash name or
        // is empty gives 4, and an unknown hash 0. The digest covers the body alone, so a changed
        // header date keeps 9 while one changed sample digit does not.
        const Case cases[] = {
            {"default key", defaultFile, false, {}, 9},
            {"user key", userFile, true, UserKey("Freezer 12"), 9},
            {"user file, default key", userFile, false, {}, 7},
            {"user file, other user key", userFile, true, UserKey("Freezer 13"), 8},
            {"user key asked but blank", userFile, true, UserKey("   "), 6},
            {"one sample digit changed", QByteArray(defaultFile).replace("23.457", "23.458"), false, {}, 7},
            {"header date changed",
             QByteArray(defaultFile).replace(lastSaved, "\"UTCDateTimeFileLastSaved\":1"),
             false,
             {},
             9},
            {"hash None with a digest",
             QByteArray(defaultFile).replace("\"SHA256\"", "\"None\""),
             false,
             {},
             4},
            {"empty digest", QByteArray(defaultFile).replace(digestLine, "\"Digest\":\"\""), false, {}, 4},
            {"unknown hash", QByteArray(defaultFile).replace("\"SHA256\"", "\"MD5\""), false, {}, 0},
            // A length-only digest proves nothing: it never reads as verified.
            {"Test hash with the body length",
             QByteArray(defaultFile)
                 .replace("\"SHA256\"", "\"Test\"")
                 .replace(digestLine,
                          "\"Digest\":\"" +
                              QByteArray::number(bodyLength.toInt() % 256, 16).rightJustified(2, '0') +
                              QByteArray::number(bodyLength.toInt() / 256, 16).rightJustified(2, '0') +
                              "0000\""),
             false,
             {},
             0},
        };
        for (const bool giveBack : {false, true}) {
            const TGiveBackTextFrom giveBackFrom(giveBack);
            for (const Case& c : cases) {
                const TLoad load = Load(Write(c.file), c.useUserKey, c.userKey);
                // No digest state stops the load; the caller learns of it from DigestStatus alone.
                EXPECT_EQ(load.result, KV6Result::OK) << c.name << giveBack;
                EXPECT_EQ(load.dataSet.DigestStatus, c.state) << c.name << giveBack;
            }
        }
    }
}

// The digest covers the body the parser took, whatever a text search would find first.
TEST_F(KVXJSONLoad, DigestCoversTheParsedBody)
{
    for (const int samples : {0, kLargeFileSamples}) {
        SCOPED_TRACE(samples);
        TKV6LoggerDataSet dataSet = FixtureOfSize(samples);
        const QByteArray file = Save(dataSet, DefaultKey());
        const qsizetype bodyAt = file.indexOf("\"Body\":");
        // Takes the member with its name but without the root's closing brace, so it can be
        // appended to the file as a second member.
        const QByteArray body = file.mid(bodyAt, file.size() - 1 - bodyAt);
        QByteArray tamperedBody = body;
        // Both numbers have seven digits, so the changed body is as long as the first one and its
        // length cannot tell them apart.
        tamperedBody.replace("\"SerialNumber\":1234567", "\"SerialNumber\":7654321");
        struct Case
        {
            const char* name;
            QByteArray file;
        };
        const Case cases[] = {
            {"second Body member", file.left(file.size() - 1) + "," + tamperedBody + "}"},
            {"escaped name", file.left(file.size() - 1) + "," +
                                 QByteArray(tamperedBody).replace("\"Body\"", "\"B\\u006fdy\"") + "}"},
        };
        // A body found elsewhere after the samples' text was given back is read again as a whole.
        for (const bool giveBack : {false, true}) {
            const TGiveBackTextFrom giveBackFrom(giveBack);
            for (const Case& c : cases) {
                const TLoad load = Load(Write(c.file));
                ASSERT_EQ(load.result, KV6Result::OK) << c.name << giveBack << " " << load.text.toStdString();
                // The later body supplies the values. The header's digest still belongs to the
                // first one, so a digest taken over the first match in the text would wrongly
                // report 9 here.
                EXPECT_EQ(load.dataSet.SerialNumber, 7654321) << c.name << giveBack;
                EXPECT_EQ(load.dataSet.DigestStatus, KV6DigestStatus::Mismatch) << c.name << giveBack;
            }
        }
    }
}

// Beside the scales older readers take, a file keeps the span the window showed: the edges of the
// view at the window's size, or the span a data set holds that no window shows. A file without
// the span's elements (an earlier version's) holds none, and its scales read as before.
TEST_F(KVXJSONLoad, TheGraphSpanIsKeptBesideTheScales)
{
    TKV6LoggerDataSet shown = MakeKVXFixtureDataSet();
    // Right edge: 512 pixels at 1024 a day are 0.5 day, so 45000.25 becomes 45000.75. Bottom: 200
    // pixels at 10 per unit are 20, so 30 becomes 10.
    shown.GraphLDSDateTimeAtLeft = 45000.25;
    shown.GraphPixelsPerDay = 1024;
    shown.GraphWidthPixels = 512;  // half a day
    shown.GraphLoggedValueAtTop = 30;
    shown.GraphPixelsPerLoggedValue = 10;
    shown.GraphHeightPixels = 200;  // down to 10
    const QByteArray file = Save(shown, DefaultKey());
    const TLoad load = Load(Path(QStringLiteral("saved.kvx")));
    ASSERT_EQ(load.result, KV6Result::OK) << load.text.toStdString();
    const TKV6LoggerDataSet& d = load.dataSet;
    // The window's size in pixels isn't carried over. The edges checked below therefore come from
    // the span in the file and not from a width and a scale.
    EXPECT_EQ(d.GraphWidthPixels, 0);
    EXPECT_TRUE(d.HasGraphSpan());
    EXPECT_DOUBLE_EQ(d.GraphLDSDateTimeAtRight, 45000.75);
    EXPECT_DOUBLE_EQ(d.GraphRightEdgeTime(), 45000.75);
    EXPECT_DOUBLE_EQ(d.GraphBottomValue(), 10);
    EXPECT_DOUBLE_EQ(d.GraphPixelsPerDay, 1024);
    EXPECT_DOUBLE_EQ(d.GraphPixelsPerLoggedValue, 10);

    // Saved again where no window shows it: the span it holds stays.
    TKV6LoggerDataSet again = d;
    Save(again, DefaultKey());
    EXPECT_DOUBLE_EQ(Load(Path(QStringLiteral("saved.kvx"))).dataSet.GraphLDSDateTimeAtRight, 45000.75);

    // Turns the saved bytes into the older form by cutting each of the two elements out with its
    // line.
    QByteArray older = file;
    for (const char* element : {"GraphLDSDateTimeAtRight", "GraphLoggedValueAtBottom"}) {
        const qsizetype at = older.indexOf(QByteArray("\"") + element);
        ASSERT_GE(at, 0) << element;
        // The cut runs from the quote before the name to the end of the line; the +2 takes the CR
        // and LF with it, and - at turns the position into a length.
        older.remove(at, older.indexOf("\r\n", at) + 2 - at);
    }
    const TLoad old = Load(Write(older));
    ASSERT_EQ(old.result, KV6Result::OK) << old.text.toStdString();
    EXPECT_FALSE(old.dataSet.HasGraphSpan());
    // Scales alone do not make a view: left edge and pixels per day are read, as shown below, yet
    // no span or view is claimed.
    EXPECT_FALSE(old.dataSet.HasGraphView());
    EXPECT_DOUBLE_EQ(old.dataSet.GraphLDSDateTimeAtLeft, 45000.25);
    EXPECT_DOUBLE_EQ(old.dataSet.GraphPixelsPerDay, 1024);
}

// Each case edits a saved file in a way the reader must put up with, then checks the one value the
// edit touches. Digest states are not compared here, as edits within the body no longer fit the
// stored digest.
TEST_F(KVXJSONLoad, ToleratesWhatTheReaderAccepts)
{
    TKV6LoggerDataSet dataSet = MakeKVXFixtureDataSet();
    const QByteArray file = Save(dataSet, DefaultKey());
    QByteArray trailingCommas = file;
    // Adds a comma after the last member of an object and after a final sample of 0.000, which
    // strict JSON allows in neither place.
    trailingCommas.replace("\"CursorSample\":2\r\n}", "\"CursorSample\":2,\r\n}").replace("0.000\r\n", "0.000,\r\n");
    QByteArray duplicate = file;
    duplicate.replace("\"SerialNumber\":1234567,", "\"SerialNumber\":1,\"SerialNumber\":1234568,");
    QByteArray nineChannels = file;
    const qsizetype lastChannelEnd = nineChannels.lastIndexOf("\t\t}\r\n\t],\r\n\"Markers\"");
    // The +3 steps over two tabs and the closing brace, so the extra channel lands right behind
    // the last one and inside the array.
    nineChannels.insert(lastChannelEnd + 3, ",{\"LoggedParameter\":3,\"Samples\":[1]}");
    nineChannels.replace("\t\t}\r\n,{", "\t\t},{");
    QByteArray twelvePoints = file;
    QByteArray points;
    // Continues behind the fixture's second point with the values 3 to 12, which makes twelve
    // points in all.
    for (int i = 3; i <= 12; ++i)
        points += ",{\"Value\":" + QByteArray::number(i) + ",\"Correction\":0.5}";
    twelvePoints.replace("\"Correction\":1.25000000000000E-0001\r\n\t\t\t\t}",
                         "\"Correction\":1.25000000000000E-0001\r\n\t\t\t\t}" + points);
    QByteArray eightBit = file;
    // The byte FC is ü in Windows-1252 but is not valid UTF-8, so the text must be read as 8-bit
    // characters. The \t is a JSON escape and has to come out as a real tab.
    eightBit.replace("\"OwnerName\":\"ACME Ltd\"", "\"OwnerName\":\"M\xfcller\\t\"");
    QByteArray manySamples = file;
    QByteArray samples;
    for (int i = 0; i < 131075; ++i)
        samples += "1.5,\r\n";
    // Puts 131075 new samples in front of the four that channel 2 already has, giving 131079.
    manySamples.replace("\"Samples\":[\r\n55.500,", "\"Samples\":[\r\n" + samples + "55.500,");
    QByteArray specials = file;
    // NAN without quotes is not JSON, but it is read as a number here. The first sample of channel
    // 2 becomes a text and has to read as 0.
    specials.replace("\"GraphPixelsPerDay\":1.02400000000000E+0003", "\"GraphPixelsPerDay\":NAN")
        .replace("55.500", "\"abc\"");

    struct Case {
        const char* name;
        QByteArray file;
        std::function<void(const TKV6LoggerDataSet&)> check;
    };
    const Case cases[] = {
        {"trailing commas", trailingCommas, [](const TKV6LoggerDataSet& d) { EXPECT_EQ(d.CursorSample, 2); }},
        {"later duplicate counts", duplicate, [](const TKV6LoggerDataSet& d) { EXPECT_EQ(d.SerialNumber, 1234568); }},
        {"ninth channel ignored", nineChannels,
         [](const TKV6LoggerDataSet& d) { EXPECT_EQ(d.Channel(8).LoggedParameter, 0); }},
        {"ten points read of twelve, the rest zero", twelvePoints,
         [](const TKV6LoggerDataSet& d) {
             // The vector keeps room for all twelve points although the values stop after ten.
             // Index 9 is the tenth point, with value 10; the points written as 11 and 12 stay
             // zero.
             ASSERT_EQ(d.Channel(1).CalibrationPoints.size(), 12u);
             EXPECT_EQ(d.Channel(1).CalibrationPoints[9].Value, 10);
             EXPECT_EQ(d.Channel(1).CalibrationPoints[10], TKV6CalibrationPoint{});
             EXPECT_EQ(d.Channel(1).CalibrationPoints[11], TKV6CalibrationPoint{});
         }},
        {"8-bit text", eightBit,
         [](const TKV6LoggerDataSet& d) { EXPECT_EQ(d.OwnerName, QStringLiteral("M\u00fcller\t")); }},
        {"every sample read", manySamples,
         [](const TKV6LoggerDataSet& d) {
             ASSERT_EQ(d.Channel(2).Samples.size(), 131079u);
             // Index 131074 is the last added sample. The old ones follow from 131075, so 57.125,
             // the third of them, is at 131077 and the closing 0 is at 131078.
             EXPECT_EQ(d.Channel(2).Samples[131074], 1.5);
             EXPECT_EQ(d.Channel(2).Samples.back(), 0);
             EXPECT_EQ(d.Channel(2).Samples[131077], 57.125);
         }},
        {"number words and a text sample", specials,
         [](const TKV6LoggerDataSet& d) {
             EXPECT_TRUE(std::isnan(d.GraphPixelsPerDay));
             EXPECT_EQ(d.Channel(2).Samples[0], 0);
         }},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.file, file) << c.name;  // the edit took place
        const TLoad load = Load(Write(c.file));
        ASSERT_EQ(load.result, KV6Result::OK) << c.name << ": " << load.text.toStdString();
        c.check(load.dataSet);
    }
}

// Holds both the codes and the exact texts: 62 when there is nothing to read, 160 for a file whose
// structure or formats are not understood and 41 for a value that cannot be taken over.
TEST_F(KVXJSONLoad, FailuresGiveTheirCodesAndTexts)
{
    TKV6LoggerDataSet dataSet = MakeKVXFixtureDataSet();
    const QByteArray file = Save(dataSet, DefaultKey());
    struct Case {
        const char* name;
        QByteArray file;
        TKV6InterfaceResult result;
        QString text;
    };
    // Several edits put a bad value in and rename the old one to "Was", so the file stays
    // well-formed and just the value is at fault. 1E400 is written as a proper number but exceeds
    // the largest double, about 1.8E308. Numbers too big for their field, such as 70000 where
    // 60000 loads, are refused rather than wrapped.
    const Case cases[] = {
        {"empty file", "", 62, {}},
        {"not JSON", "{\"Header\":", 160, QStringLiteral("Root node not found")},
        {"array at the root", "[1]", 160, QStringLiteral("Root node not found")},
        {"nesting past the limit", "{\"a\":" + QByteArray(100, '[') + QByteArray(100, ']') + "}", 160,
         QStringLiteral("Root node not found")},
        {"no header", QByteArray(file).replace("\"Header\":", "\"Heather\":"), 160, QStringLiteral("Header not found")},
        {"no hash format", QByteArray(file).replace("\"HashFormat\"", "\"Hash\""), 160,
         QStringLiteral("Node not found: \"HashFormat\"")},
        {"unknown compression", QByteArray(file).replace("\"CompressionFormat\":\"None\"", "\"CompressionFormat\":\"LZ\""),
         160, QStringLiteral("Unknown compression format: LZ")},
        {"unknown encryption", QByteArray(file).replace("\"EncryptionFormat\":\"None\"", "\"EncryptionFormat\":\"ROT13\""),
         160, QStringLiteral("Unknown encryption format: ROT13")},
        {"no body", QByteArray(file).replace("\"Body\":", "\"Bodies\":"), 160, QStringLiteral("Body not found")},
        {"build number out of range", QByteArray(file).replace("\"FirmwareBuildNumber\":60000", "\"FirmwareBuildNumber\":70000"),
         41, QStringLiteral("Exception (Range check error: FirmwareBuildNumber 70000) loading file")},
        {"alarm delay out of range", QByteArray(file).replace("\"AlarmDelay\":3", "\"AlarmDelay\":300"), 41,
         QStringLiteral("Exception (Range check error: AlarmDelay 300) loading file")},
        // A value that is there but no number is never taken as 0 or a default.
        {"a limit past the doubles", QByteArray(file).replace("\"UpperLimit\":8.00000000000000E+0000", "\"UpperLimit\":1E400"),
         41, QStringLiteral("Exception (Channel 1 \"UpperLimit\" holds \"1E400\", which is not a number this program "
                            "can read) loading file")},
        {"a period in words", QByteArray(file).replace("\"SamplePeriod\":1.04166666666667E-0002", "\"SamplePeriod\":\"hourly\""),
         41, QStringLiteral("Exception (\"SamplePeriod\" holds \"hourly\", which is not a number this program can read) "
                            "loading file")},
        {"a calibration point", QByteArray(file).replace("\"Correction\":", "\"Correction\":\"x\",\"Was\":"), 41,
         QStringLiteral("Exception (Channel 1 CalibrationPoint 1 \"Correction\" holds \"x\", which is not a number this "
                        "program can read) loading file")},
        {"a header date", QByteArray(file).replace("\"UTCDateTimeFileLastSaved\":", "\"UTCDateTimeFileLastSaved\":\"\",\"Was\":"),
         41, QStringLiteral("Exception (\"UTCDateTimeFileLastSaved\" holds \"\", which is not a number this program can "
                            "read) loading file")},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.file, file) << c.name;  // the edit took place
        const TLoad load = Load(Write(c.file));
        EXPECT_EQ(load.result, c.result) << c.name;
        EXPECT_EQ(load.text, c.text) << c.name;
        // A failed load must not mark the data set as read from a file, or a caller could take a
        // half-filled one for complete.
        EXPECT_NE(load.dataSet.DataSource, KV6DataSetSource::File) << c.name;
    }
    const TLoad missing = Load(Path(QStringLiteral("missing.kvx")));
    // The same code as for an empty file.
    EXPECT_EQ(missing.result, 62);
    // Unlike LZ above, zip is a name the reader knows: it is stored as 3, and the body, still
    // plain text, loads.
    const TLoad zip = Load(Write(QByteArray(file).replace("\"CompressionFormat\":\"None\"", "\"CompressionFormat\":\"zip\"")));
    EXPECT_EQ(zip.result, KV6Result::OK);
    EXPECT_EQ(zip.dataSet.CompressionFormat, 3);
}

// Comments beyond sane limits are refused with the reason: each one costs memory and report pages.
TEST_F(KVXJSONLoad, CommentsBeyondTheLimitsAreRefused)
{
    struct Case {
        const char* name;
        std::size_t count;
        qsizetype textLength;
        QString text;  // empty: loads
    };
    // Each limit is tried at its value and one above it: 10000 comments load and 10001 do not,
    // 65536 characters load and 65537 do not.
    const Case cases[] = {
        {"at the count limit", kMostKVXComments, 10, {}},
        {"one comment too many", kMostKVXComments + 1, 10,
         QStringLiteral("Exception (The file holds 10001 comments; at most 10000 are read) loading file")},
        {"at the length limit", 1, kLongestKVXCommentText, {}},
        {"a text too long", 1, kLongestKVXCommentText + 1,
         QStringLiteral("Exception (A comment of the file holds 65537 characters; at most 65536 are read) loading file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKV6LoggerDataSet dataSet = MakeKVXFixtureDataSet();
        TKV6CommentEntry comment;
        comment.Text = QString(c.textLength, u'c');
        // All comments are the same, so the count and the length can be varied separately.
        dataSet.Comments.assign(c.count, comment);
        // The limits belong to reading: the save accepts the oversized data sets too, which is how
        // these files come about.
        Save(dataSet, DefaultKey());
        const TLoad load = Load(Path(QStringLiteral("saved.kvx")));
        if (c.text.isEmpty()) {
            EXPECT_EQ(load.result, KV6Result::OK) << load.text.toStdString();
            EXPECT_EQ(load.dataSet.Comments.size(), c.count);
            continue;
        }
        // Refused as a whole; the comments are not cut down to the limit.
        EXPECT_EQ(load.result, 41);
        EXPECT_EQ(load.text, c.text);
    }
}

// Whatever is handed over as a data file, the load neither waits on it nor reads without end.
TEST_F(KVXJSONLoad, AFifoOrADeviceIsRefusedAtOnce)
{
    const QString fifo = Path(QStringLiteral("report.kvx"));
    ASSERT_TRUE(test::MakeFifo(fifo));
    for (const QString& name : {fifo, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(name.toStdString());
        TKV6LoggerDataSet dataSet;
        QString text;
        // Starts as OK, so the check below fails if the load returns without setting a result.
        TKV6InterfaceResult result = KV6Result::OK;
        ASSERT_TRUE(test::FinishesWithoutWaitingOnFifo(
            fifo, [&] { LoadKVXDataFile(name, DefaultKey(), false, text, result, dataSet, {}); }));
        EXPECT_NE(result, KV6Result::OK);
        EXPECT_EQ(text, QStringLiteral("Not a regular file: ") + name);
    }
}

TEST_F(KVXJSONLoad, MetaDataDumpFollowsTheLoggerClass)
{
    // Just the first byte is set, so its place in the dump shows where each layout puts the start
    // of the image.
    TJovImageBlock image{};
    image[0] = 0xAB;
    enum class Dump { None, Jov, Pavo, Orvo };
    struct Case {
        std::uint8_t loggerClass;
        QString metaData;
        Dump dump;
    };
    const QString packed = PackMemoryImageToText(image.data(), static_cast<qsizetype>(image.size()));
    // A packed image that would inflate far past any memory image is never expanded.
    const QString bomb = PackMemoryImageToText(QByteArray(MaxDecompressedSize + 1024, '\0'));
    // Classes 1 and 2 share the Jov layout, 3 and 4 have their own, and 0 gets no dump although it
    // carries an image.
    const Case cases[] = {{1, packed, Dump::Jov},  {2, packed, Dump::Jov}, {3, packed, Dump::Pavo},
                          {4, packed, Dump::Orvo}, {0, packed, Dump::None}, {1, bomb, Dump::Jov}};
    for (const Case& c : cases) {
        TKV6LoggerDataSet saved = MakeKVXFixtureDataSet();
        saved.LoggerClass = c.loggerClass;
        saved.MetaData = c.metaData;
        Save(saved, DefaultKey());
        const TLoad load = Load(Path(QStringLiteral("saved.kvx")));
        ASSERT_EQ(load.result, KV6Result::OK);
        // The packed text itself comes back unchanged in each case, also where the image is not
        // expanded.
        EXPECT_EQ(load.dataSet.MetaData, c.metaData);
        switch (c.dump) {
        case Dump::None:
            EXPECT_TRUE(load.dataSet.MetaDataDump.isEmpty());
            break;
        case Dump::Jov:
            // The dump has 25 lines whether or not the image could be unpacked.
            EXPECT_EQ(load.dataSet.MetaDataDump.count(QLatin1String("\r\n")), 25);
            // Compares two truth values: the dump must begin with ab for the normal image and must
            // not for the oversized one.
            EXPECT_EQ(load.dataSet.MetaDataDump.startsWith(QLatin1String("0000  ab ")), c.metaData == packed);
            break;
        case Dump::Pavo:  // the image is shorter than a Pavo block: the rest reads as zeros
            EXPECT_EQ(load.dataSet.MetaDataDump, FormatPavoImagesHexDump(UnpackPavoImagesFromText(c.metaData)));
            // In this dump the image starts at offset 0020, not at 0000 as in the Jov one.
            EXPECT_TRUE(load.dataSet.MetaDataDump.startsWith(QLatin1String("0020  ab ")));
            break;
        case Dump::Orvo:
            EXPECT_EQ(load.dataSet.MetaDataDump, FormatOrvoImagesHexDump(UnpackOrvoImagesFromText(c.metaData)));
            EXPECT_TRUE(load.dataSet.MetaDataDump.startsWith(QLatin1String("0020  ab ")));
            break;
        }
    }
}

}  // namespace
}  // namespace kvw

namespace kvw {
namespace {

// Long reads tell the freeze detection they are alive at samples 0, 300, 600, ... of each channel.
TEST(KVXReaderAliveSignal, EveryThreeHundredSamples)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alive.kvx"));
    // With 601 samples the last signal falls on index 600, the final sample. With 600 samples
    // there would be two signals for a channel instead of three.
    TKV6LoggerDataSet saved = test::MakeLargeKVXDataSet(601);
    TKV6InterfaceResult result = 99;
    SaveDatasetToJSONKVXFile(saved, DefaultKey(), path, result, false);
    ASSERT_EQ(result, KV6Result::OK);
    int signals = 0;
    // The callback holds a reference to the local counter and stays installed until it is
    // replaced, so it has to be cleared before this test returns.
    SetKVXReaderAliveSignal([&signals] { ++signals; });
    TKV6LoggerDataSet loaded;
    QString text;
    LoadDataSetFromJSONKVXFile(path, DefaultKey(), false, text, result, loaded, {});
    // Cleared ahead of the checks, so nothing later in the process can call into a counter that is
    // gone.
    SetKVXReaderAliveSignal({});
    EXPECT_EQ(result, KV6Result::OK);
    // Indexes 0, 300 and 600 give three signals for each channel, and the count starts anew with
    // every channel.
    EXPECT_EQ(signals, 3 * kChannelCount);
}

}  // namespace
}  // namespace kvw
