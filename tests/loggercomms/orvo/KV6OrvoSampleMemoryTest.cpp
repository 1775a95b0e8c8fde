/*
 * Checks the Orvo sample decoder at three levels. Recorded rings, each a .bin file with a .txt of
 * the same base name, go through DecodeOrvoRing and are compared with the result, samples and
 * markers listed in the text. Small rings built in code then pin the exact wording and address of
 * format faults, and a last test pins the values of single log bytes.
 */
#include "loggercomms/orvo/KV6LoggerInterfaceOrvoLogEncodingTable.h"
#include "loggercomms/orvo/KV6OrvoSampleMemory.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <map>

#include <gtest/gtest.h>

namespace kvw::test {
namespace {

// The first three fields are input to the decoder; result, samples and markers are what it must
// give back. Samples are keyed by channel number.
struct RingFixture {
    std::vector<std::uint8_t> ring;
    TOrvoDecodeSettings settings;
    bool overwritten = false;
    int result = 0;
    std::map<int, std::vector<double>> samples;
    std::vector<int> markers;
};

// Empty parts are skipped, so an empty value gives an empty list rather than a single zero.
std::vector<double> Numbers(const QString& text) {
    std::vector<double> values;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        values.push_back(item.toDouble());
    return values;
}

// Keys missing from the text leave the defaults in place, and unknown keys are ignored. The opens
// use EXPECT because gtest's ASSERT macros need a function returning void.
RingFixture LoadFixture(const QString& base) {
    RingFixture fixture;
    QFile bin(base + QStringLiteral(".bin"));
    EXPECT_TRUE(bin.open(QIODevice::ReadOnly));
    const QByteArray bytes = bin.readAll();
    fixture.ring.assign(bytes.begin(), bytes.end());
    QFile txt(base + QStringLiteral(".txt"));
    EXPECT_TRUE(txt.open(QIODevice::ReadOnly | QIODevice::Text));
    for (const QString& line : QString::fromUtf8(txt.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.section(QLatin1Char('='), 1);
        if (key == QLatin1String("last"))
            fixture.settings.lastPosition = value.toInt();
        else if (key == QLatin1String("mode"))
            fixture.settings.loggingMode = std::uint8_t(value.toInt());
        else if (key == QLatin1String("config"))
            fixture.settings.sensorConfiguration = std::uint8_t(value.toInt());
        else if (key == QLatin1String("overwritten"))
            fixture.overwritten = value.toInt() != 0;
        else if (key == QLatin1String("result"))
            fixture.result = value.toInt();
        else if (key.startsWith(QLatin1String("channel"))) {
            // A channel line must carry at least four numbers, since they are indexed without a
            // size check.
            const std::vector<double> v = Numbers(value);
            // Both "channel" and "samples" have seven letters, so mid(7) leaves the number:
            // "channel2" fills entry 2.
            fixture.settings.channels[std::size_t(key.mid(7).toInt())] = {
                v[0], std::int32_t(v[1]), std::uint16_t(v[2]), std::uint16_t(v[3])};
        } else if (key.startsWith(QLatin1String("samples")))
            fixture.samples[key.mid(7).toInt()] = Numbers(value);
        else if (key == QLatin1String("markers"))
            for (double m : Numbers(value))
                fixture.markers.push_back(int(m));
    }
    return fixture;
}

TEST(OrvoSampleMemory, DecodesEveryRingFixture) {
    const QDir dir(FixturePath(QStringLiteral("orvo")));
    const QStringList names = dir.entryList({QStringLiteral("*.bin")}, QDir::Files, QDir::Name);
    // Without this, a missing or empty fixture directory would pass with nothing decoded.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const RingFixture fixture = LoadFixture(dir.filePath(name.chopped(4)));
        TKV6InterfaceResult result = 0;
        QString text;
        const TOrvoDecodedSamples decoded =
            DecodeOrvoRing(fixture.ring, fixture.settings, fixture.overwritten, result, text);
        EXPECT_EQ(result, fixture.result) << text.toStdString();
        // Only channels with a samples line are compared; "samples2=" with nothing after it
        // demands that channel 2 be empty.
        for (const auto& [channel, expected] : fixture.samples) {
            const auto& got = decoded.samples[std::size_t(channel)];
            // Must be ASSERT: the loop below indexes expected by the size of got.
            ASSERT_EQ(got.size(), expected.size()) << "channel " << channel;
            for (std::size_t i = 0; i < got.size(); ++i)
                EXPECT_NEAR(got[i], expected[i], 1e-9) << "channel " << channel << " sample " << i;
        }
        std::vector<int> markers;
        for (const TMarkerEntry& m : decoded.markers)
            markers.push_back(m.SampleNumber);
        EXPECT_EQ(markers, fixture.markers);
    }
}

TEST(OrvoSampleMemory, FormatFaultsNameWhatWasFound) {
    struct Case {
        std::vector<std::uint8_t> tail;
        const char* text;
    };
    // The tail starts at index 7, or at 6 when it begins with 7Fh. So the first case has its
    // second 80h at 0009h, the second its second 7Fh at 0007h, and the third its FFh at 000bh.
    const Case cases[] = {
        {{0x80, 0x7F, 0x80}, "Initial Delta 1 from [0009h]: 80h (Marker) was not the expected value of zero"},
        {{0x7F, 0x7F}, "Invalid QSF byte value: 7fh at 0007h"},
        {{0x80, 0x7F, 0x00, 0x01, 0xFF}, "Overwriting EOSR found at [000bh]: ffh"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> ring{0xE8, 0x03, 0xE8, 0x03, 0xEE, 0xEE, 0xEE};
        if (c.tail[0] == 0x7F)
            ring.pop_back();  // the flag one place early
        ring.insert(ring.end(), c.tail.begin(), c.tail.end());
        // Pads the ring with 01h so that lastPosition, 255, is its final index.
        ring.resize(256, 0x01);
        TOrvoDecodeSettings settings;
        settings.lastPosition = 255;
        TKV6InterfaceResult result = 0;
        QString text;
        DecodeOrvoRing(ring, settings, false, result, text);
        EXPECT_EQ(result, KV6Result::DataFormatError);
        EXPECT_EQ(text.toStdString(), c.text);
    }
}

// 27h gives 39, its own value, but 28h gives 41, so the steps have widened by there. FEh is 7Eh
// with the top bit set and gives the negative; the three control bytes give 0.
TEST(OrvoSampleMemory, StepTable) {
    EXPECT_EQ(DecodeOrvoLogByte(0x00), 0);
    EXPECT_EQ(DecodeOrvoLogByte(0x27), 39);
    EXPECT_EQ(DecodeOrvoLogByte(0x28), 41);
    EXPECT_EQ(DecodeOrvoLogByte(0x7E), 1095);
    EXPECT_EQ(DecodeOrvoLogByte(0xFE), -1095);
    for (std::uint8_t control : {0x7F, 0x80, 0xFF})
        EXPECT_EQ(DecodeOrvoLogByte(control), 0);
}

}  // namespace
}  // namespace kvw::test
