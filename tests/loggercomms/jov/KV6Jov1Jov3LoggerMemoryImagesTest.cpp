/*
 * Checks the in-memory images of a logger: fields read and written at byte positions, with the
 * clamping, unit conversion and flag rules laid on top. The tests write raw fields or call a
 * setter, then read back through a getter, the raw field or the bytes, so both directions are held
 * to literal values. Calibration, user data, pass phrase, hex dump, packed text and debug trace
 * follow, each on its own images object. Two things live outside those objects: the selected
 * sensor table column, chosen before limits or sensor ranges are read, and the debug log, whose
 * recorder exists before the calls that trace.
 */
#include "loggercomms/jov/KV6Jov1Jov3LoggerMemoryImages.h"

#include "DebugLines.h"
#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "loggercomms/KV6PassPhraseRoutines.h"
#include "loggercomms/jov/SENSLIB2.h"
#include "loggermodel/KV6CalibrationCorrection.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace kvw {
namespace {

// TDateTime counts days, so one second is 1/86400 and a period of 600 s is passed as 600 *
// kSecond.
constexpr TDateTime kSecond = 1.0 / 86400.0;

using DebugLogRecorder = test::DebugLines;

// The engine's own lines, without what the log writes when it is switched on.
QStringList JovLines(const DebugLogRecorder& log)
{
    // A plain substring filter: lines from other sources drop out, so the tests can count lines
    // and index them from 0.
    return log.Messages().filter(QStringLiteral("Jov3   : "));
}

// Copies at most the field's length. A shorter text leaves the field's remaining bytes as they
// were, and nothing is added to end it.
void PutText(TKV6Jov1Jov3LoggerMemoryImages& images, const TJovField& field, const QByteArray& text)
{
    auto bytes = images.FieldBytes(field);
    std::copy_n(text.constData(), std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(text.size())),
                bytes.begin());
}

// Runs a table of one-field cases. Raw values beyond a getter's range must come back as its limit
// or fallback, such as temperature sensor 20 read as 13.
TEST(JovMemoryImages, FieldGettersClampWhatTheyRead)
{
    // The column is held outside the images objects, so one call before the loop serves all the
    // cases.
    SelectSensorTableColumn(2);
    struct Case
    {
        const char* what;
        // Prepares an images object, either with a raw field write or through the setter under
        // test.
        std::function<void(TKV6Jov1Jov3LoggerMemoryImages&)> set;
        // Results are widened to double so that one table can hold integers, enum values, times
        // and the owner comparison, where true becomes 1. The integers used here are small enough
        // to stay exact.
        std::function<double(const TKV6Jov1Jov3LoggerMemoryImages&)> get;
        double want;
    };
    using Images = TKV6Jov1Jov3LoggerMemoryImages;
    // Captures the field and value by copy, because the returned lambda runs long after this call
    // has ended and references would dangle.
    auto field = [](const TJovField& f, std::uint32_t v) {
        return [f, v](Images& i) { i.SetFieldValue(f, v); };
    };
    // Some values need a second look. Logging mode uses the low two bits, so 0xFE reads as 2. The
    // lifetime count swaps its low two bytes, 0x01FF to 0xFF01. A period of 30 units is 60 s, as a
    // unit is 2 s. The refurbish count is an ASCII digit and anything else reads as 9. A TSN that
    // is not all digits, even one with a minus sign, gives 99999999. Alarm delay and SRE can be
    // read through either channel but set only through channel 1.
    const std::vector<Case> cases = {
        {"sensor configuration 7", field(JovField::SensorConfiguration, 7),
         [](const Images& i) { return i.GetSensorConfiguration(); }, 10},
        {"temperature sensor 20", field(JovField::TemperatureSensor, 20),
         [](const Images& i) { return i.GetTemperatureSensor(1); }, 13},
        {"range of sensor 20", field(JovField::TemperatureSensor, 20),
         [](const Images& i) { return i.GetSensorRangeMaximum(1); }, 0},
        {"range of AT203", field(JovField::TemperatureSensor, 0),
         [](const Images& i) { return i.GetSensorRangeMinimum(1); }, -75},
        {"humidity sensor 9", field(JovField::HumiditySensor, 9),
         [](const Images& i) { return i.GetHumiditySensor(2); }, 4},
        {"variant 9", field(JovField::Variant, 9), [](const Images& i) { return i.GetVariant(); }, 5},
        {"grade 7", field(JovField::LoggerGrade, 7), [](const Images& i) { return i.GetLoggerGrade(); }, 4},
        {"mode byte 3", field(JovField::LoggerMode, 3), [](const Images& i) { return i.GetLoggerMode(); },
         KV6LoggerMode::Stopped},
        {"mode byte 9", field(JovField::LoggerMode, 9), [](const Images& i) { return i.GetLoggerMode(); },
         KV6LoggerMode::Unknown},
        {"logging bits 10b", field(JovField::LoggingMode, 0xFE),
         [](const Images& i) { return i.GetLoggingMode(); }, 2},
        {"logging bits 01b", field(JovField::LoggingMode, 0x01),
         [](const Images& i) { return i.GetLoggingMode(); }, 1},
        {"255 pages", field(JovField::MemoryPages, 255), [](const Images& i) { return i.GetMemorySize(); },
         32768},
        {"capacity of no memory", field(JovField::MemoryPages, 0),
         [](const Images& i) { return i.GetLoggerCapacity(); }, 0},
        {"pair capacity of 8 KB",
         [](Images& i) {
             // 32 pages make 8192 bytes. Without the first 256 bytes, 7936 remain, room for 3968
             // two-byte pairs; the expected capacity is one more, 3969.
             i.SetFieldValue(JovField::MemoryPages, 32);
             // Mode 3 has both low bits set, so a sample is a pair and takes two bytes.
             i.SetLoggingMode(3);
         },
         [](const Images& i) { return i.GetSampleCapacity(); }, 3969},
        {"lifetime samples", field(JovField::LifetimeSamples, 0x000001FF),
         [](const Images& i) { return i.GetTotalSamples(); }, 0x0000FF01},
        {"period units", field(JovField::SamplePeriod, 30),
         [](const Images& i) { return i.GetSamplePeriod() * 86400; }, 60},
        {"FRN blank", field(JovField::FactoryResetNeeded, 0x20),
         [](const Images& i) { return i.GetDesignatedUseMode(); }, 2},
        {"FRN 9", field(JovField::FactoryResetNeeded, 9),
         [](const Images& i) { return i.GetDesignatedUseMode(); }, 3},
        {"refurbish 7", field(JovField::RefurbishCount, '7'),
         [](const Images& i) { return i.GetRefurbishCount(); }, 7},
        {"refurbish x", field(JovField::RefurbishCount, 'x'),
         [](const Images& i) { return i.GetRefurbishCount(); }, 9},
        {"refurbish set 12", [](Images& i) { i.SetRefurbishCount(12); },
         [](const Images& i) { return i.FieldValue(JovField::RefurbishCount); }, '9'},
        {"refurbish set -3", [](Images& i) { i.SetRefurbishCount(-3); },
         [](const Images& i) { return i.FieldValue(JovField::RefurbishCount); }, '0'},
        {"TSN digits", [](Images& i) { PutText(i, JovField::TSN, "TSN 0012345 "); },
         [](const Images& i) { return i.GetTSN(); }, 12345},
        {"TSN underscores", [](Images& i) { PutText(i, JovField::TSN, "TSN ________"); },
         [](const Images& i) { return i.GetTSN(); }, 99999999},
        {"TSN signed", [](Images& i) { PutText(i, JovField::TSN, "TSN -0000001"); },
         [](const Images& i) { return i.GetTSN(); }, 99999999},
        {"safe range entered", field(JovField::StatusFlags, 0x08),
         [](const Images& i) { return i.GetSafeRangeStatus(2); }, 10},
        {"safe range not yet", field(JovField::StatusFlags, 0x00),
         [](const Images& i) { return i.GetSafeRangeStatus(1); }, 9},
        {"humidity upper exceeded", field(JovField::StatusFlags, 0x80),
         [](const Images& i) { return i.GetUpperLimitExceeded(2); }, 1},
        {"alarm delay of channel 2", field(JovField::AlarmDelay, 6),
         [](const Images& i) { return i.GetAlarmDelay(2); }, 6},
        {"alarm delay set on channel 2", [](Images& i) { i.SetAlarmDelay(2, 6); },
         [](const Images& i) { return i.GetAlarmDelay(1); }, 0},
        {"SRE through the wrong channel", [](Images& i) { i.SetSREEnable(2, 1); },
         [](const Images& i) { return i.GetSREEnable(1); }, 0},
        {"SRE through channel 1", [](Images& i) { i.SetSREEnable(1, 1); },
         [](const Images& i) { return i.GetSREEnable(2); }, 1},
        {"control flag on 2 clears",
         [](Images& i) {
             // All bits start set, so the result shows both that one bit was cleared and that the
             // other seven were kept.
             i.SetFieldValue(JovField::ControlFlags, 0xFF);
             // Only bit 0x40 goes, 0xFF to 0xBF: an argument of 2 counts as off, not as true.
             i.SetMarkWithButton(2);
         },
         [](const Images& i) { return i.FieldValue(JovField::ControlFlags); }, 0xBF},
        {"humidity parameter", field(JovField::SensorConfiguration, 1),
         [](const Images& i) { return i.GetLoggedParameter(2); }, 2},
        {"owner", [](Images& i) { PutText(i, JovField::Owner, QByteArray("  ACME\0zz", 9)); },
         [](const Images& i) { return i.GetOwner() == QStringLiteral("ACME"); }, 1},
    };
    // The name in what is printed on failure, since the cases share one assertion.
    for (const Case& c : cases) {
        // A fresh object per case, so no field written by one case can influence the next.
        TKV6Jov1Jov3LoggerMemoryImages images;
        c.set(images);
        EXPECT_EQ(c.get(images), c.want) << c.what;
    }
}

// Both settings are stored as 16-bit counts of 2 s. 131070 s is 65535 units, the largest that
// fits; 131072 s would need 65536, and odd values or zero are refused.
TEST(JovMemoryImages, SamplePeriodAndStartDelayTakeEvenSecondsUpTo131070)
{
    struct Case
    {
        double seconds;
        bool accepted;
        std::uint32_t units;
    };
    // Rejected rows expect 0 units because the field of a new object is still zero after the
    // refusal.
    const std::vector<Case> cases = {{3, false, 0}, {1, false, 0},         {131072, false, 0}, {0, false, 0},
                                     {2, true, 1},  {131070, true, 65535}, {600, true, 300}};
    for (const Case& c : cases) {
        TKV6Jov1Jov3LoggerMemoryImages images;
        EXPECT_EQ(images.SetSamplePeriod(c.seconds * kSecond), c.accepted) << c.seconds;
        EXPECT_EQ(images.ResultCode(), c.accepted ? 0 : 84) << c.seconds;
        EXPECT_EQ(images.FieldValue(JovField::SamplePeriod), c.units) << c.seconds;
        // The flag is switched on first so that the last check of the loop can tell the outcomes
        // apart: an accepted delay clears it, a refused one leaves it set.
        images.SetFieldValue(JovField::ControlFlags, JovControl::StartOnDateTime);
        EXPECT_EQ(images.SetStartDelayOK(c.seconds * kSecond), c.accepted) << c.seconds;
        // The delay has its own code, 83, which replaces the 84 left by the refused period.
        EXPECT_EQ(images.ResultCode(), c.accepted ? 0 : 83) << c.seconds;
        EXPECT_EQ(images.FieldValue(JovField::StartDelay), c.units) << c.seconds;
        // An accepted delay is written to two fields, and both must hold the same count.
        EXPECT_EQ(images.FieldValue(JovField::SavedStartDelay), c.units) << c.seconds;
        EXPECT_EQ(images.GetStartOnDateTimeEnable(), !c.accepted) << c.seconds;
    }
    TKV6Jov1Jov3LoggerMemoryImages images;
    images.SetSamplePeriod(3 * kSecond);
    // The upper bound in the text is 131070 s: 86400 + 43200 + 1440 + 30, that is 1d 12h 24m 30s.
    EXPECT_EQ(images.ResultText(),
              "3s: Valid range is 2s to 1d 12h 24m 30s, and value must be a multiple of 2 seconds");
}

// Corrections apply only when the stored check word matches the points. Without a match, values
// pass through uncorrected, but humidity is still held within -5 to 105.
TEST(JovMemoryImages, CalibrationCorrectsOnlyWithARightCheckWord)
{
    TKV6Jov1Jov3LoggerMemoryImages images;
    const TCalibrationPoint point = MakeCalibrationPoint(2000, 50); // 20.00 degC, +0.50
    // Points sit in five four-byte slots from internal offset 66 to 82. Value and correction are
    // in hundredths, so 2000 and 50 mean 20.00 and +0.50.
    images.SetFieldValue({TJovMemory::Internal, 66, 4, ""}, point);
    // A value of -32768 marks an unused slot, so channel 1 ends up with one point and channel 2
    // with none.
    images.SetFieldValue({TJovMemory::Internal, 70, 4, ""}, MakeCalibrationPoint(-32768, 0));
    images.SetFieldValue({TJovMemory::Internal, 74, 4, ""}, MakeCalibrationPoint(-32768, 0));
    images.SetFieldValue({TJovMemory::Internal, 78, 4, ""}, MakeCalibrationPoint(-32768, 0));
    images.SetFieldValue({TJovMemory::Internal, 82, 4, ""}, MakeCalibrationPoint(-32768, 0));
    images.SetFieldValue(JovField::CheckWord, 1); // wrong: the sum is 2050
    images.PrepareCorrectionTables();
    EXPECT_EQ(images.CorrectTemperature(20.0), 20.0);
    EXPECT_EQ(images.CorrectHumidity(107.0), 105.0);
    EXPECT_EQ(images.CorrectHumidity(-8.0), -5.0);
    EXPECT_EQ(images.UncorrectHumidity(120.0), 105.0);

    images.SetFieldValue(JovField::CheckWord, 2050);
    // The tables are built from the fields by this call, so it is repeated after the check word
    // changes.
    images.PrepareCorrectionTables();
    EXPECT_DOUBLE_EQ(images.CorrectTemperature(20.0), 20.5);
    // A single point acts as a constant offset over the whole range: -40.0 also moves up by 0.5.
    EXPECT_DOUBLE_EQ(images.CorrectTemperature(-40.0), -39.5);
    EXPECT_DOUBLE_EQ(images.UncorrectTemperature(20.5), 20.0);

    TKV6CalibrationPoints points;
    images.GetCalibrationPoints(1, points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_DOUBLE_EQ(points[0].Value, 20.0);
    EXPECT_DOUBLE_EQ(points[0].Correction, 0.5);
    images.GetCalibrationPoints(2, points);
    EXPECT_TRUE(points.empty());

    // Limits: the display value is corrected, the logger's count is not.
    SelectSensorTableColumn(2);
    // 25.5 is the corrected value the user sees and is stored as 2550 hundredths; the count field
    // works from 25.5 - 0.5 = 25.0.
    images.SetUpperLimit(1, 25.5);
    EXPECT_EQ(images.FieldValue(JovField::UpperTLimit), 2550u);
    EXPECT_EQ(images.FieldValue(JovField::UpperTLimitCount), 0u); // 25.0 degC uncorrected: 20000 ohm
    EXPECT_DOUBLE_EQ(images.GetUpperLimit(1), 25.5);
    // -400.0 would be -40000 hundredths, below what a signed 16-bit field holds, so it ends at
    // 0x8000, which is -32768.
    images.SetLowerLimit(1, -400.0);
    EXPECT_EQ(images.FieldValue(JovField::LowerTLimit), 0x8000u);
    // Humidity limits are stored in half percent steps: 40.0 becomes 80 and reads back as 40.0.
    images.SetLowerLimit(2, 40.0);
    EXPECT_EQ(images.FieldValue(JovField::LowerHLimit), 80u);
    EXPECT_DOUBLE_EQ(images.GetLowerLimit(2), 40.0);
    images.SetUpperLimit(2, 200.0);
    EXPECT_EQ(images.FieldValue(JovField::UpperHLimit), 210u); // clamped to 105 before halving
}

// Text goes in as comma-separated items and is stored as 40-byte lines from external offset 8,
// padded with blanks.
TEST(JovMemoryImages, UserDataIsFiveBlankPaddedLines)
{
    struct Case
    {
        QString in;
        QString out;
    };
    // Five characters too many: the excess must be cut off, not spill into the second line.
    const QString longLine(45, u'x');
    const std::vector<Case> cases = {
        {QStringLiteral("one,\"two words\",,,#set"), QStringLiteral("one,\"two words\",,,#set")},
        // Lines end at CR: an empty last line adds no item.
        {QStringLiteral("only"), QStringLiteral("only,,,")},
        {longLine, QString(40, u'x') + QStringLiteral(",,,")},
        {QStringLiteral("caf\u00e9"), QStringLiteral("caf\u00e9,,,")},
    };
    for (const Case& c : cases) {
        TKV6Jov1Jov3LoggerMemoryImages images;
        images.SetUserData(c.in);
        EXPECT_EQ(images.GetUserData(), c.out) << c.in.toStdString();
        // The last byte of the first line, offset 47. Only the long text reaches it; the others
        // must leave a blank there, not a zero.
        EXPECT_EQ(images.External()[8 + 39], c.in == longLine ? 'x' : ' ');
        // The last byte of the fifth line, offset 207, blank in all cases since no fifth item is
        // longer than four characters.
        EXPECT_EQ(images.External()[8 + 40 * 4 + 39], ' ');
    }
}

TEST(JovMemoryImages, PassPhraseDigestNeverReachesTheLogADumpOrTheMetaData)
{
    const QString phrase = QStringLiteral("Cold chain 42");
    std::uint32_t expected = 0;
    ASSERT_TRUE(PassPhraseDigest32(phrase, expected));
    // Zero is also the digest of a blank phrase, so a zero here would make the later comparisons
    // meaningless.
    ASSERT_NE(expected, 0u);

    DebugLogRecorder log;
    TKV6Jov1Jov3LoggerMemoryImages images;
    // Turns on all four switches, so that the search for secrets looks at the fullest trace.
    images.SetDebugOptions({{1, 1, 1, 1}, 0});
    images.SetJov1Jov3PassPhrase(phrase);
    EXPECT_EQ(images.GetPassPhraseDigest(), expected);
    // The control character makes the phrase invalid. The escape ends at 01 because p is not a hex
    // digit.
    images.SetJov1Jov3PassPhrase(QStringLiteral("bad\x01phrase"));
    EXPECT_EQ(images.GetPassPhraseDigest(), expected); // invalid: unchanged
    images.SetJov1Jov3PassPhrase(QStringLiteral("   "));
    EXPECT_EQ(images.GetPassPhraseDigest(), 0u);
    images.SetJov1Jov3PassPhrase(phrase);

    // One line per call, including the refused one, so index 2 belongs to the blank phrase.
    ASSERT_EQ(JovLines(log).size(), 4);
    EXPECT_TRUE(JovLines(log)[0].contains(QStringLiteral("Passphrase is valid")));
    EXPECT_TRUE(JovLines(log)[2].contains(QStringLiteral("Passphrase is blank. Digest set to 0000h")));
    // Padded to eight digits; the upper-case and decimal spellings are searched for as well.
    const QString hex = QStringLiteral("%1").arg(expected, 8, 16, QLatin1Char('0'));
    for (const QString& secret :
         {phrase, QStringLiteral("Cold"), hex, hex.toUpper(), QString::number(expected)})
        EXPECT_FALSE(JovLines(log).join(u'\n').contains(secret)) << secret.toStdString();

    QString dump;
    FormatJov1Jov3ImagesHexDump(images.ImageBlock(), dump);
    const QStringList lines = dump.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[9], QStringLiteral("0000  ") + QStringLiteral("00 ").repeated(16));

    TJovImageBlock unpacked{};
    UnpackJov1Jov3ImagesFromText(images.GetMetaData(), unpacked);
    // The digest occupies external bytes 4 to 7. Joined with OR, they give 0 only if all four are
    // zero.
    EXPECT_EQ(unpacked[kJovInternalSize + 4] | unpacked[kJovInternalSize + 5] |
                  unpacked[kJovInternalSize + 6] | unpacked[kJovInternalSize + 7],
              0);
}

// Pins the layout to the character: 8 internal rows, an empty line, then 16 external rows whose
// addresses start again at 0000. Each row ends with a blank.
TEST(JovMemoryImages, HexDumpIsByteExact)
{
    TJovImageBlock block{};
    QString dump;
    FormatJov1Jov3ImagesHexDump(block, dump);
    QString zero;
    for (int line = 0; line < 8; ++line)
        zero += QStringLiteral("%1  ").arg(line * 16, 4, 16, QLatin1Char('0')) +
                QStringLiteral("00 ").repeated(16) + "\r\n";
    zero += QStringLiteral("\r\n");
    for (int line = 0; line < 16; ++line)
        zero += QStringLiteral("%1  ").arg(line * 16, 4, 16, QLatin1Char('0')) +
                QStringLiteral("00 ").repeated(16) + "\r\n";
    EXPECT_EQ(dump, zero);
    // 8 + 1 + 16 line ends, so the last row is terminated too.
    EXPECT_EQ(dump.count(QStringLiteral("\r\n")), 25);

    // Varying bytes reveal misplaced data. Row 0070 starts at index 112, and 112 * 7 = 784, whose
    // low byte is 0x10.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 7);
    FormatJov1Jov3ImagesHexDump(block, dump);
    const QStringList lines = dump.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0], "0000  00 07 0e 15 1c 23 2a 31 38 3f 46 4d 54 5b 62 69 ");
    EXPECT_EQ(lines[7], "0070  10 17 1e 25 2c 33 3a 41 48 4f 56 5d 64 6b 72 79 ");
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9], "0000  80 87 8e 95 00 00 00 00 b8 bf c6 cd d4 db e2 e9 "); // digest hidden
    EXPECT_EQ(lines[24], "00f0  10 17 1e 25 2c 33 3a 41 48 4f 56 5d 64 6b 72 79 ");
}

// Packs the image to text and unpacks it twice, with a separate Python reader and with the
// library's own routine, so that matching errors in packing and unpacking cannot hide each other.
TEST(JovMemoryImages, ImageBlockPacksForAnIndependentReader)
{
    TKV6Jov1Jov3LoggerMemoryImages images;
    // Internal bytes count up from 1 and external ones down from 255, so swapped or shifted areas
    // would show.
    for (int i = 0; i < kJovInternalSize; ++i)
        images.Internal()[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
    for (int i = 0; i < kJovConfigurationSize; ++i)
        images.External()[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
    images.External()[300] = 0x55; // sample memory stays out of the block

    const QString text = images.GetMetaData();
    ASSERT_FALSE(text.isEmpty());
    TJovImageBlock expected = images.ImageBlock();
    // The packed text carries zeros in place of the digest, so the expected block is cleared there
    // before comparing.
    std::fill_n(expected.begin() + kJovInternalSize + 4, 4, 0);

    QByteArray peer;
    ASSERT_EQ(test::RunPython(
                  QStringLiteral("crypto_peer.py"),
                  {QStringLiteral("unpack-image"), QString::fromLatin1(GetDefaultDigestKeyText().toHex())},
                  &peer, text.toLatin1()),
              0);
    EXPECT_EQ(peer, QByteArray(reinterpret_cast<const char*>(expected.data()), kJovImageBlockSize));

    TJovImageBlock unpacked{};
    UnpackJov1Jov3ImagesFromText(text, unpacked);
    EXPECT_EQ(unpacked, expected);

    TKV6Jov1Jov3LoggerMemoryImages loaded;
    loaded.SetImagesFromBlock(unpacked);
    EXPECT_EQ(loaded.GetSerialNumber(), images.GetSerialNumber());
    EXPECT_EQ(loaded.GetUserData(), images.GetUserData());

    // A shorter image fills the front of the block; the rest stays zero. Damage gives zeros.
    const QByteArray short200(200, '\x5a');
    // The block still holds the previous image, so the zero check from byte 200 on also proves
    // that old contents are wiped.
    UnpackJov1Jov3ImagesFromText(PackMemoryImageToText(short200), unpacked);
    EXPECT_TRUE(
        std::all_of(unpacked.begin(), unpacked.begin() + 200, [](std::uint8_t b) { return b == 0x5a; }));
    EXPECT_TRUE(std::all_of(unpacked.begin() + 200, unpacked.end(), [](std::uint8_t b) { return b == 0; }));
    // Text that cannot be unpacked must clear the block as well; the 0x5a bytes from the previous
    // step may not survive.
    UnpackJov1Jov3ImagesFromText(QStringLiteral("not an image"), unpacked);
    EXPECT_EQ(unpacked, TJovImageBlock{});
}

// The result code is set whatever the switches say; only the trace line depends on the third one.
TEST(JovMemoryImages, ResultSettersTraceOnlyUnderTheCommandSwitch)
{
    DebugLogRecorder log;
    TKV6Jov1Jov3LoggerMemoryImages images;
    images.SetResultWithName(QStringLiteral("quiet"), 22);
    EXPECT_EQ(images.ResultCode(), 22);
    EXPECT_TRUE(JovLines(log).isEmpty());

    images.SetDebugOptions({{0, 0, 1, 0}, 0});
    TKV6LoggerInterfaceCOMPort port;
    port.SetCOMNumber(3);
    // The object keeps this pointer and later trace lines take their COM3 prefix from it. The port
    // is declared after images and so destroyed first, which is why it has to be detached before
    // the end.
    images.SetPort(&port);
    images.SetResultWithName(QStringLiteral("ReadKernel"), 143);
    images.SetResultWithText(QStringLiteral("Write"), 84, QStringLiteral("too long"));
    images.ResetResult();
    // A reset goes back to UnknownError, not to OK, so a forgotten result cannot pass for success.
    EXPECT_EQ(images.ResultCode(), KV6Result::UnknownError);
    // The last of the three lines still belongs to Write, so the reset itself adds none.
    ASSERT_EQ(JovLines(log).size(), 3);
    EXPECT_TRUE(
        JovLines(log)[0].endsWith(QStringLiteral("Jov3   : (COM3 ) Set Jov1Jov3 interface result \"") +
                                  ResultCodeText(143) + QStringLiteral("\" (ReadKernel)")));
    EXPECT_TRUE(JovLines(log)[2].contains(QStringLiteral(" *** ERROR (Write) *** LI Error: ")));
    // Without a port the prefix changes from the COM number to KV File.
    images.SetPort(nullptr);
    images.JovDebugFormat(QStringLiteral("%d of %s"), {3, QStringLiteral("four")});
    EXPECT_TRUE(JovLines(log).last().endsWith(QStringLiteral("Jov3   : (KV File) 3 of four")));
    images.JovTimeoutLine(QStringLiteral("x"));
    EXPECT_TRUE(JovLines(log).last().endsWith(QStringLiteral("Jov3   : (KV File) Timeout: x")));
}

} // namespace
} // namespace kvw
