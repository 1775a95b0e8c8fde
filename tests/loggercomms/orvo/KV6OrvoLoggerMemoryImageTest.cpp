/*
 * Sets bytes in a logger image held in memory and checks what the getters and setters derive from
 * them, with no link or simulated logger involved. RAM() begins at logger address 20h, so the
 * tests write to an address minus 0x20, while PutConfigValue takes an offset into the
 * configuration, a width in bytes and a value. The trip date test uses the engine instead, because
 * those dates also need its clock.
 */
#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "loggercomms/orvo/KV6LoggerInterfaceOrvoEngine.h"
#include "loggercomms/orvo/KV6OrvoLoggerMemoryImage.h"
#include "loggermodel/KV6LoggerNumberEncodings.h"
#include "loggermodel/KV6ValueEncodings.h"

#include <gtest/gtest.h>

namespace kvw::test {
namespace {

// The stored byte is not always the configuration reported: 11 reads back as 10, and then none of
// the three kinds is available.
TEST(OrvoImage, SensorConfigurationDecidesParameters) {
    struct Case {
        std::uint8_t stored;
        std::uint8_t configuration;
        const char* description;
        std::array<bool, 3> kinds;
    };
    const Case cases[] = {
        {0, 0, "Orvo LCD T", {true, false, false}},
        {1, 1, "Orvo LCD TH", {true, true, false}},
        {2, 2, "Orvo LCD TT", {true, false, true}},
        {11, 10, "Orvo LCD U", {false, false, false}},
    };
    for (const Case& c : cases) {
        TKV6OrvoLoggerMemoryImage image;
        image.PutConfigValue(327, 1, c.stored);
        EXPECT_EQ(image.GetSensorConfiguration(), c.configuration);
        EXPECT_EQ(image.GetLoggerDescription(), QLatin1String(c.description));
        for (int kind = 1; kind <= 3; ++kind)
            EXPECT_EQ(image.LoggerHasParameter(kind), c.kinds[std::size_t(kind - 1)]) << int(c.stored) << " " << kind;
    }
}

// Periods and delays are passed in days but kept in whole seconds. A period of 65535 s is accepted
// and 65536 s refused with 84, as is 0.4 s; a start delay of 0 is refused with 83.
TEST(OrvoImage, PeriodsAndDelaysRefuseWhatTheFieldsCannotHold) {
    struct Case {
        bool period;
        double seconds;
        bool accepted;
        TKV6InterfaceResult result;
    };
    const Case cases[] = {
        {true, 65536, false, 84}, {true, 0.4, false, 84}, {true, 65535, true, 0},
        {false, 0, false, 83},    {false, 1, true, 0},
    };
    for (const Case& c : cases) {
        TKV6OrvoLoggerMemoryImage image;
        // Set beforehand so that the last check can show an accepted start delay switching the
        // start by date off.
        image.SetControlFlag(OrvoControl::StartOnDateTimeEnable, true);
        const double days = c.seconds / 86400;
        EXPECT_EQ(c.period ? image.SetSamplePeriod(days) : image.SetStartDelay(days), c.accepted) << c.seconds;
        EXPECT_EQ(image.Result(), c.result);
        if (c.accepted) {
            EXPECT_NEAR((c.period ? image.GetSamplePeriod() : image.GetStartDelay()) * 86400, c.seconds, 1e-6);
        }
        if (!c.period && c.accepted) {
            EXPECT_FALSE(image.GetControlFlag(OrvoControl::StartOnDateTimeEnable));
        }
    }
}

// With the state byte at 3, a count of 100 and both low bits set at offset 293, one sample is
// taken off, giving 99. Once loop overwrite is enabled the count stands as it is.
TEST(OrvoImage, SamplesLoggedAfterAnOverwrittenStop) {
    TKV6OrvoLoggerMemoryImage image;
    image.RAM()[0x34 - 0x20] = 3;  // Stopped
    image.RAM()[0x70 - 0x20] = 100;
    image.PutConfigValue(293, 1, 0x03);
    EXPECT_EQ(image.GetAllSamplesLogged(), 99);
    image.SetControlFlag(OrvoControl::LoopOverwrite, true);
    EXPECT_EQ(image.GetAllSamplesLogged(), 100);
}

// Channel types lie 11 bytes apart from offset 318, and the type decides how a limit is encoded,
// so the types must be in place before the limits are set.
TEST(OrvoImage, LimitsByChannelType) {
    TKV6OrvoLoggerMemoryImage image;
    image.PutConfigValue(318 + 11, 1, 1);       // channel 1 temperature
    image.PutConfigValue(318 + 22, 1, 2);       // channel 2 humidity
    image.SetUpperLimit(1, 25.5);
    image.SetLowerLimit(2, 35.25);
    image.SetUpperLimit(3, 10);                 // no sensor: stored as 0
    EXPECT_NEAR(image.GetUpperLimit(1), 25.5, 1e-9);
    // A temperature limit is held in hundredths of a degree above absolute zero: 25.5 becomes
    // 2550, plus 27315 for 273.15, which makes 29865 in three bytes.
    EXPECT_EQ(image.ConfigValue(472 + 9 + 3, 3), 27315u + 2550u);
    EXPECT_NEAR(image.GetLowerLimit(2), 35.25, 1e-9);
    EXPECT_EQ(image.GetUpperLimit(3), 0.0);
}

TEST(OrvoImage, BlockTravelsAsTextAndDumps) {
    TKV6OrvoLoggerMemoryImage image;
    for (std::size_t i = 0; i < image.Block.size(); ++i)
        image.Block[i] = std::uint8_t(i * 13);
    EXPECT_EQ(UnpackOrvoImagesFromText(image.GetMetaData()), image.Block);
    // Text holding fewer bytes than the block fills its front, here indexes 0 to 99, and leaves
    // the rest zero.
    const TOrvoImageBlock shortBlock = UnpackOrvoImagesFromText(PackMemoryImageToText(QByteArray(100, '\x05')));
    EXPECT_EQ(shortBlock[99], 5);
    EXPECT_EQ(shortBlock[100], 0);
    const QStringList lines = FormatOrvoImagesHexDump(image.Block).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0].left(9), QStringLiteral("0020  00 "));
    // The RAM's 96 bytes take six lines of 16, so block byte 96 opens the next area at 30DEh. Its
    // line is labelled 30d0, and the 14 columns before it stay blank at three characters each.
    EXPECT_EQ(lines[7].left(6 + 14 * 3 + 3), QStringLiteral("30d0  ") + QString(14 * 3, u' ') +
                                                   QStringLiteral("%1 ").arg(image.Block[96], 2, 16, QLatin1Char('0')));
    EXPECT_TRUE(lines[7 + 36 + 1].startsWith(QStringLiteral("      ")));  // the status line
    EXPECT_EQ(lines[7 + 36 + 1].size(), 6 + 21 * 3);
}

// While logging, dates are counted back from the clock, which is held at a fixed time here;
// afterwards they come from the start stored in the configuration.
TEST(OrvoImage, TripDatesByMode) {
    constexpr double kSecond = 1.0 / 86400;
    const TDateTime now = 45500.5;
    // Stores the value low byte first at a logger RAM address.
    auto put32 = [](TKV6OrvoLoggerEngine& e, int address, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            e.RAM()[std::size_t(address - 0x20 + i)] = std::uint8_t(value >> (8 * i));
    };
    TKV6OrvoLoggerEngine engine;
    engine.Clock().Set([now] { return now; });
    engine.SetSamplePeriod(60 * kSecond);
    engine.PutConfigValue(324, 3, 4095);
    // Logging for an hour, last sample 3000 s after the start, 51 samples.
    engine.RAM()[0x34 - 0x20] = 2;
    engine.RAM()[0x28 - 0x20] = 0x01;
    put32(engine, 0x39, NegateBytes32(3600));
    put32(engine, 0x3D, NegateBytes32(3000));
    engine.RAM()[0x70 - 0x20] = 51;
    EXPECT_NEAR(engine.GetLDSDateOfActivation(), now - 3600 * kSecond, 1e-9);
    EXPECT_NEAR(engine.GetLDSDateStarted(), now - 3600 * kSecond, 1e-9);
    // The last sample came 3000 s after a start 3600 s ago, hence 600 s before now.
    EXPECT_NEAR(engine.GetLDSDateOfLastSample(), now - 600 * kSecond, 1e-9);
    EXPECT_NEAR(engine.GetLDSDateOfInitialSample(), now - 3600 * kSecond, 1e-9);
    EXPECT_EQ(engine.GetSamplesLogged(), 51);
    // 51 samples span 50 periods of 60 s, so the first lies 3000 s before the last, which is the
    // start again.
    EXPECT_NEAR(engine.GetLDSDateOfFirstSample(), now - 3600 * kSecond, 1e-9);

    // Ready, not configured, holding a trip started at S with a 120 s delay.
    engine.RAM()[0x34 - 0x20] = 0;
    engine.RAM()[0x28 - 0x20] = 0x00;
    engine.PutConfigValue(293, 1, 0x01);
    const TDateTime start = 45400.25;
    engine.PutConfigValue(294, 4, DateTimeToSeconds2000(start));
    engine.SetStartDelay(120 * kSecond);
    EXPECT_NEAR(engine.GetLDSDateStarted(), start, 1e-6);
    EXPECT_NEAR(engine.GetLDSDateOfInitialSample(), start + 120 * kSecond, 1e-6);
    EXPECT_EQ(engine.GetLDSDateOfLastSample(), 0.0);  // nothing decoded yet
    // With state 7 no start date is given, although the stored start and the data flag are still
    // in place.
    engine.RAM()[0x34 - 0x20] = 7;
    EXPECT_EQ(engine.GetLDSDateStarted(), 0.0);
}

}  // namespace
}  // namespace kvw::test
