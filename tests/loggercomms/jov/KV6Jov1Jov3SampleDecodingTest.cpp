/*
 * Checks how stored logger memory becomes temperature and humidity samples, markers and channel
 * flags. Recorded images are loaded into an images object, given a version byte and correction
 * tables, decoded, and compared with the values in the JSON file of the same name. Two narrower
 * tests cover the steps around that: the arithmetic that picks the start and number of sample
 * bytes, and the refusal to decode in certain logger modes.
 */
#include "loggercomms/jov/KV6Jov1Jov3SampleDecoding.h"

#include "loggercomms/jov/KV6Jov1Jov3LoggerMemoryImages.h"
#include "loggercomms/jov/SENSLIB2.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <gtest/gtest.h>

namespace kvw {
namespace {

// Each fixture is a .bin image (internal RAM, then external memory from address 0) and a .json of
// what decoding must give, written by tests/fixtures/jov/make_jov_fixtures.py with its own decoder.
TEST(JovSampleDecoding, FixturesDecodeToTheirRecordedValues)
{
    // Set before any decoding, since the column is shared state outside the images objects and the
    // recorded temperatures assume it.
    SelectSensorTableColumn(2);
    const QDir dir(test::FixturePath(QStringLiteral("jov")));
    const QStringList names = dir.entryList({QStringLiteral("*.bin")}, QDir::Files, QDir::Name);
    // An empty or missing folder would let the loop pass without checking anything.
    ASSERT_GE(names.size(), 10);
    for (const QString& name : names) {
        // Adds the fixture's file name to any failure inside this round of the loop.
        SCOPED_TRACE(name.toStdString());
        QFile bin(dir.filePath(name));
        QFile expectation(
            dir.filePath(QString(name).replace(QStringLiteral(".bin"), QStringLiteral(".json"))));
        ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
        ASSERT_TRUE(expectation.open(QIODevice::ReadOnly));
        const QByteArray bytes = bin.readAll();
        const QJsonObject expected = QJsonDocument::fromJson(expectation.readAll()).object();
        // The two bounds cover the copies below: at least the internal and configuration bytes
        // must be present, and no more than External() can take.
        ASSERT_GE(bytes.size(), kJovInternalSize + kJovConfigurationSize);
        ASSERT_LE(bytes.size(), kJovInternalSize + kJovExternalSize);

        TKV6Jov1Jov3LoggerMemoryImages images;
        std::copy_n(bytes.constData(), kJovInternalSize, images.Internal().begin());
        // A file may stop before the end of external memory; the bytes after it keep the values of
        // a new object.
        std::copy(bytes.constBegin() + kJovInternalSize, bytes.constEnd(), images.External().begin());
        // The version is not part of the binary image, so it comes from the JSON file and is set
        // before the tables are prepared.
        images.SetVersionByte(static_cast<std::uint8_t>(expected[QStringLiteral("version")].toInt()));
        images.PrepareCorrectionTables();

        const TKV6InterfaceResult code = images.DecodeJovSamples();
        ASSERT_EQ(code, expected[QStringLiteral("code")].toInt());
        // Some fixtures are meant to fail. For them the code and the absence of samples are the
        // whole expectation.
        if (code != KV6Result::OK) {
            EXPECT_TRUE(images.TemperatureSamples().empty());
            continue;
        }
        // A failed ASSERT leaves only this lambda, so the remaining checks of the fixture still
        // run.
        const auto compare = [](const TDynamicArrayOfDouble& got, const QJsonValue& want,
                                const QJsonValue& count) {
            ASSERT_EQ(static_cast<int>(got.size()), count.toInt());
            const QJsonArray values = want.toArray();
            // The count covers the whole series, while values are compared only as far as the JSON
            // list goes, which may be shorter.
            for (qsizetype i = 0; i < values.size(); ++i)
                ASSERT_NEAR(got[static_cast<std::size_t>(i)], values[i].toDouble(), 1e-9) << "sample " << i;
        };
        compare(images.TemperatureSamples(), expected[QStringLiteral("temperature")],
                expected[QStringLiteral("temperature_count")]);
        compare(images.HumiditySamples(), expected[QStringLiteral("humidity")],
                expected[QStringLiteral("humidity_count")]);

        TMarkerList markers;
        for (const QJsonValue& pair : expected[QStringLiteral("markers")].toArray())
            markers.push_back({pair.toArray()[0].toInt(), pair.toArray()[1].toInt()});
        EXPECT_EQ(images.GetMarkers(), markers);

        const QJsonObject flags = expected[QStringLiteral("flags")].toObject();
        for (int channel : {1, 2}) {
            // Each list holds internal error, maximum saturation and minimum saturation, in that
            // order.
            const QJsonArray want = flags[channel == 1 ? QStringLiteral("T") : QStringLiteral("H")].toArray();
            EXPECT_EQ(images.GetInternalError(channel), want[0].toBool()) << "channel " << channel;
            EXPECT_EQ(images.GetMaximumSaturation(channel), want[1].toBool()) << "channel " << channel;
            EXPECT_EQ(images.GetMinimumSaturation(channel), want[2].toBool()) << "channel " << channel;
        }
    }
}

// Sample bytes start at 256. When memory is not full, the count is pointer - 256, so 300 gives 44.
// When full, reading starts at the pointer and takes all 2048 - 256 = 1792 bytes.
TEST(JovSampleDecoding, SampleSpanKeepsInsideTheImage)
{
    struct Case
    {
        int size;
        int pointer;
        bool full;
        TJovSampleSpan want;
    };
    // The wanted spans list code, start, count and size. A full memory needs a pointer inside it:
    // 2048 in a memory of 2048 bytes gives code 39. Sizes are cut to the image's 32768 bytes,
    // leaving 32768 - 256 = 32512 for samples.
    const std::vector<Case> cases = {
        {2048, 300, true, {0, 300, 1792, 2048}},
        {2048, 300, false, {0, 256, 44, 2048}},
        {2048, 100, false, {0, 256, 0, 2048}},         // pointer below the samples: nothing
        {2048, 5000, false, {0, 256, 1792, 2048}},     // pointer beyond the memory: the memory
        {65280, 40000, false, {0, 256, 32512, 32768}}, // more memory than the image holds
        {65280, 40000, true, {39, 256, 0, 32768}},
        {2048, 2048, true, {39, 256, 0, 2048}},
        {0, 0, true, {0, 256, 0, 256}}, // no sample memory at all
    };
    for (const Case& c : cases) {
        const TJovSampleSpan got = JovSampleSpan(c.size, c.pointer, c.full, kJovExternalSize);
        EXPECT_EQ(got.code, c.want.code) << c.size << " " << c.pointer;
        // On an error only the code is defined, so the other numbers in the rows with 39 are not
        // compared.
        if (got.code == KV6Result::OK) {
            EXPECT_EQ(got.start, c.want.start) << c.size << " " << c.pointer;
            EXPECT_EQ(got.count, c.want.count) << c.size << " " << c.pointer;
            EXPECT_EQ(got.size, c.want.size) << c.size << " " << c.pointer;
        }
    }
}

// The same image is decoded under different modes, so the mode byte alone decides between refusal
// and samples. Mode 3 is not tried here.
TEST(JovSampleDecoding, OnlyARunningLoggerHasSamples)
{
    TKV6Jov1Jov3LoggerMemoryImages images;
    images.SetFieldValue(JovField::MemoryPages, 8);
    // 260 lies four bytes past the start of the samples at 256; the expected count is one more, 5.
    images.SetFieldValue(JovField::StartDelay, 260);
    for (std::uint32_t mode : {0u, 1u, 4u}) {
        images.SetFieldValue(JovField::LoggerMode, mode);
        EXPECT_EQ(images.DecodeJovSamples(), kJovNoSamplesInThisMode) << mode;
        EXPECT_TRUE(images.TemperatureSamples().empty());
    }
    // Decoding works on the same object after three refusals, so a refusal leaves nothing behind
    // that blocks it.
    images.SetFieldValue(JovField::LoggerMode, 2);
    EXPECT_EQ(images.DecodeJovSamples(), KV6Result::OK);
    EXPECT_EQ(images.TemperatureSamples().size(), 5u);
}

} // namespace
} // namespace kvw
