// Orvo and Pavo values read from a simulated logger equal what its memory holds, through the
// facade, copied into a data set, and saved to a KVX file and read back.

#include "facade/SimLineFixture.h"

#include "datafiles/KV6LoadDataSetFromJSONKVXFile.h"
#include "datafiles/KV6SaveDatasetToJSONKVXFileEx.h"
#include "loggermodel/KV6SerialNumbers.h"
#include "loggersim/OrvoSimLoggerModel.h"
#include "loggersim/PavoSimLoggerModel.h"
#include "loggersim/SimEncodings.h"

#include <QTemporaryDir>

#include <algorithm>
#include <numeric>

namespace kvw::test {
namespace {

// Checks facade getters against two independent sources: bytes fetched straight from the simulated
// logger's memory, and the trip the simulator says it recorded. Each test fills a setup, attaches
// it and calls ReadLogger before using any getter, since the getters report what that read brought
// in. Two of the tests then copy the facade's values into a data set, pass it through a KVX file
// and run the same checks on both copies. The third looks at the Orvo engine's sensor tables and
// writes a setting back. Dates are day numbers, so a count of seconds is divided by 86400 and a
// count of minutes by 1440.
constexpr TDateTime k2000 = 36526.0;
// 40179 - 36526 = 3653 days: ten years with the leap days of 2000, 2004 and 2008.
constexpr TDateTime k2010 = 40179.0;
// The half second is about 5.8e-6 of a day, so this tolerance of about 1.16e-5 covers it with room
// for rounding.
constexpr TDateTime kOneSecond = 1.0 / 86400;  // minute counts are read half a second into their minute
const QByteArray kKey(32, 'k');

// Returns a value, so it uses EXPECT rather than ASSERT, which needs a void function; after a
// failure the caller still gets a data set and its own checks run on it. The directory and file
// are removed on return, when the loaded data is already in memory.
TKV6LoggerDataSet ThroughKVXFile(TKV6LoggerDataSet dataSet) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("trip.kvx"));
    TKV6InterfaceResult result = 0;
    SaveDatasetToJSONKVXFile(dataSet, kKey, file, result, false);
    EXPECT_EQ(result, 0);
    TKV6LoggerDataSet loaded;
    QString text;
    LoadDataSetFromJSONKVXFile(file, kKey, false, text, result, loaded, {});
    EXPECT_EQ(result, 0) << text.toStdString();
    return loaded;
}

double Mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

void ExpectPoints(const TKV6CalibrationPoints& points, const std::vector<std::pair<double, double>>& expected) {
    // The sizes must match before the loop, which indexes both lists by the length of the first.
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].Value, expected[i].first, 1e-9);
        EXPECT_NEAR(points[i].Correction, expected[i].second, 1e-9);
    }
}

using OrvoPavoValuesTest = SimLineTest;

TEST_F(OrvoPavoValuesTest, OrvoValuesComeFromItsImageTablesAndTrip) {
    sim::TSimLoggerSetup setup;
    setup.model = sim::TSimModel::Orvo;
    setup.serialNumber = 2345678;
    setup.humiditySensor = true;
    setup.trip = sim::SimWaveTrip(200, true, setup.serialNumber);
    std::fill_n(setup.trip.humidities.begin() + 50, 10, 104);  // beyond the sensor: held at its maximum
    setup.trip.markersAfter = {10};
    setup.trip.stopped = true;
    setup.batteryPercent = 8;
    setup.recalibration = sim::TSimRecal::Expired;
    Attach({setup});
    ASSERT_EQ(ReadLogger(KV6LoggerClass::Orvo), 0) << facade->LastResultText().toStdString();

    std::vector<std::uint8_t> code;
    // Copies the memory so that the lambda below can read fields without going back to the
    // simulator.
    line->WithPacket(0, [&](sim::TPacketSimFirmware& f) { code = f.Area(0); });
    const auto config = [&](int offset, int width) {
        // Offsets count from the start of the configuration block, 16 bytes past the address
        // constant; fields are low byte first.
        return sim::GetLE(code, sim::kOrvoSimAddressB + 16 + std::size_t(offset), width);
    };
    const sim::TSimRecorded& recorded = line->Recorded(0);
    TKV6LoggerInterface& f = *facade;
    EXPECT_EQ(f.GetSerialNumberText(), LoggerSerialNumberText(2345678));
    EXPECT_DOUBLE_EQ(f.GetUTCDateOfBuild(), k2000 + config(4, 4) / 86400.0);
    // This date is a three-byte count of minutes from 2010, unlike the build date's four-byte
    // count of seconds from 2000. A count of 1440 would mean 2 January 2010.
    EXPECT_NEAR(f.GetManufactureUTCDate(), k2010 + config(439, 3) / 1440.0, kOneSecond);
    EXPECT_NEAR(f.GetBatteryCapacityAH(), 0.7, 0.001);
    EXPECT_NEAR(f.GetBatteryRemainingPercent(), 8, 0.1);
    EXPECT_TRUE(f.GetRecalExpiryEnable());
    EXPECT_EQ(f.GetRecalExpiryStatus(), 4);  // "Expired"
    EXPECT_NEAR(f.GetRecalExpiryDate(), k2010 + config(442, 3) / 1440.0, kOneSecond);
    EXPECT_NEAR(f.GetRecalExpiryPeriod(), 365, 1e-9);
    EXPECT_NEAR(f.GetGracePeriod(), 30, 1e-9);
    EXPECT_EQ(f.GetGracePeriodExpiryDate(), 0);
    EXPECT_EQ(f.GetTemperatureSensor(1), 6);
    EXPECT_EQ(f.GetHumiditySensor(2), 1);
    EXPECT_EQ(f.GetHumiditySensor(1), 4);  // not a humidity channel
    EXPECT_EQ(f.GetSensorLocation(1), 1);
    EXPECT_DOUBLE_EQ(f.GetChannelResolution(1), 0.01);
    EXPECT_DOUBLE_EQ(f.GetChannelResolution(2), 0.01);
    EXPECT_DOUBLE_EQ(f.GetSensorRangeMinimum(1), -40);
    EXPECT_DOUBLE_EQ(f.GetSensorRangeMaximum(1), 85);
    EXPECT_DOUBLE_EQ(f.GetMinLoggedValue(1), -40);
    EXPECT_DOUBLE_EQ(f.GetMaxLoggedValue(2), 100);
    EXPECT_EQ(f.GetSafeRangeStatus(1), 1);
    // The setup gives the logger a temperature and a humidity channel only, so channel 3 reports
    // 0.
    EXPECT_EQ(f.GetSafeRangeStatus(3), 0);
    TKV6CalibrationPoints points;
    f.GetCalibrationPoints(1, points);
    ExpectPoints(points, {{0, -0.03}, {25, 0.04}});
    // The list is reused: the call has to replace the two temperature points, or ExpectPoints
    // would count five instead of three.
    f.GetCalibrationPoints(2, points);
    ExpectPoints(points, {{20, 1.5}, {35, -1.2}, {50, 0.4}});
    // The conversion value is the last recorded sample, within half a resolution step of 0.01.
    EXPECT_NEAR(f.GetConversionValue(1), recorded.temperatures.back(), 0.005);
    EXPECT_NEAR(f.GetConversionValue(2), recorded.humidities.back(), 0.005);
    for (const auto& [kind, values] : {std::pair{1, recorded.temperatures}, std::pair{2, recorded.humidities}}) {
        EXPECT_NEAR(f.GetLoggedSamplesMinimum(kind), *std::min_element(values.begin(), values.end()), 1e-9);
        EXPECT_NEAR(f.GetLoggedSamplesMaximum(kind), *std::max_element(values.begin(), values.end()), 1e-9);
        EXPECT_NEAR(f.GetLoggedSamplesMean(kind), Mean(values), 0.005);
        EXPECT_FALSE(f.GetInternalError(kind));
        EXPECT_FALSE(f.GetMinimumSaturation(kind));
    }
    // Only humidity was driven past its limit, by the ten samples of 104 against a maximum of 100,
    // so only channel 2 is flagged.
    EXPECT_TRUE(f.GetMaximumSaturation(2));
    EXPECT_FALSE(f.GetMaximumSaturation(1));
    ExpectSamples(f.GetSamples(1), recorded.temperatures, 1e-9);
    ExpectSamples(f.GetSamples(2), recorded.humidities, 1e-9);

    TKV6LoggerDataSet copied;
    ASSERT_TRUE(f.CopyLoggerInformationToDataSet(QStringLiteral("test"), copied));
    const TKV6LoggerDataSet loaded = ThroughKVXFile(copied);
    // The copy is checked beside the reloaded set, which tells a fault in copying from one in the
    // file. For dates, 1e-8 of a day is under a millisecond.
    for (const TKV6LoggerDataSet* d : std::array<const TKV6LoggerDataSet*, 2>{&copied, &loaded}) {
        EXPECT_EQ(d->FormattedSerialNumber, LoggerSerialNumberText(2345678));
        EXPECT_NEAR(d->UTCDateOfBuild, f.GetUTCDateOfBuild(), 1e-8);
        EXPECT_NEAR(d->ManufactureUTCDate, f.GetManufactureUTCDate(), 1e-8);
        EXPECT_EQ(d->RecalExpiryStatus, 4);
        EXPECT_NEAR(d->DisplayedRecalExpiryUTCDate, f.GetRecalExpiryDate(), 1e-8);
        EXPECT_NEAR(d->BatteryRemainingPercent, f.GetBatteryRemainingPercent(), 1e-8);
        const TKV6LoggerChannel& humidity = d->Channel(2);
        EXPECT_EQ(humidity.HumiditySensor, 1);
        EXPECT_NEAR(humidity.Resolution, 0.01, 1e-12);
        EXPECT_TRUE(humidity.MaximumSaturation);
        EXPECT_EQ(humidity.SafeRangeStatus, 1);
        EXPECT_EQ(humidity.CalibrationPoints.size(), 3u);
        EXPECT_NEAR(humidity.LoggedSamplesMean, f.GetLoggedSamplesMean(2), 1e-8);
        EXPECT_EQ(humidity.Samples.size(), recorded.humidities.size());
        EXPECT_EQ(d->Channel(1).MinLoggedValue, -40);
    }
    EXPECT_EQ(loaded.MetaData, copied.MetaData);
    EXPECT_EQ(copied.MetaDataDump, FormatOrvoImagesHexDump(UnpackOrvoImagesFromText(copied.MetaData)))
        << "the copy from the logger holds the dump as a file read back does";
    EXPECT_EQ(loaded.MetaDataDump, FormatOrvoImagesHexDump(UnpackOrvoImagesFromText(copied.MetaData)));
    // 2345678 is 23CACEh, stored as ce ca 23 00. The dump starts a new row at 30E0h, which splits
    // the number after its second byte.
    EXPECT_TRUE(loaded.MetaDataDump.contains(QStringLiteral("ce ca \r\n30e0  23 00 ")));  // serial number at 30DEh
}

TEST_F(OrvoPavoValuesTest, OrvoSoftwareSensorTablesOfAHumidityLogger) {
    sim::TSimLoggerSetup setup;
    setup.model = sim::TSimModel::Orvo;
    setup.humiditySensor = true;
    setup.trip = sim::SimWaveTrip(40, true, setup.serialNumber);
    Attach({setup});
    ASSERT_EQ(ReadLogger(KV6LoggerClass::Orvo), 0) << facade->LastResultText().toStdString();
    const TOrvoSWSensorTables& tables = facade->OrvoEngine().Engine().SWSensorTables();
    // Asserted before tables[1] is touched. The list counts from 0 and channels from 1, so index 1
    // holds channel 2.
    ASSERT_EQ(tables.size(), 2u);
    const sim::TOrvoSimSensor humidity = sim::OrvoSimHumiditySensor();
    const TOrvoSWSensorTable& table = tables[1];
    EXPECT_EQ(table.channel, 2);
    EXPECT_EQ(table.channelType, 2);
    EXPECT_EQ(table.sensorDescription, HumiditySensorName(1));
    EXPECT_EQ(table.divisor, humidity.divisor);
    EXPECT_EQ(table.rawToValue.size(), std::size_t(humidity.entries));
    EXPECT_EQ(table.corrections, humidity.corrections);
    EXPECT_DOUBLE_EQ(table.minSaturation, 0);
    EXPECT_DOUBLE_EQ(table.maxSaturation, 100);
    EXPECT_EQ(table.calibrationPoints.size(), humidity.calibrationPoints.size());
    EXPECT_EQ(tables[0].sensorDescription, SensorTypeName(6));
    ExpectSamples(facade->GetSamples(2), line->Recorded(0).humidities, 1e-9);
    ExpectSamples(facade->GetSamples(1), line->Recorded(0).temperatures, 1e-9);

    // A pending sample period goes back to the logger.
    TKV6OrvoLoggerInterface& orvo = facade->OrvoEngine();
    ASSERT_TRUE(orvo.SetSamplePeriod(30.0 / 86400));
    orvo.InitialiseMemoryWriteInterface();
    ASSERT_EQ(orvo.ResultCode(), 0);
    orvo.WriteSamplePeriod();
    ASSERT_EQ(orvo.ResultCode(), 0) << orvo.ResultText().toStdString();
    // Reads the simulator's own memory, so the check proves that the write reached the logger and
    // not just the engine's copy.
    line->WithPacket(0, [](sim::TPacketSimFirmware& f) {
        EXPECT_EQ(sim::GetLE(f.Area(0), sim::kOrvoSimAddressB + 16 + 34, 2), 0x011Eu);  // -30, each byte negated
    });

    // SRE off for humidity: the logging mode holds the channel, so its delay goes to 0.
    ASSERT_NE(orvo.GetSREDelay(2), 0);
    orvo.SetSREEnable(1, true);
    orvo.SetSREEnable(2, false);
    orvo.SetSREEnable(3, false);
    EXPECT_NE(orvo.GetSREDelay(1), 0);
    EXPECT_EQ(orvo.GetSREDelay(2), 0);
}

TEST_F(OrvoPavoValuesTest, PavoValuesComeFromItsCopyAndKeepThePassPhraseOutOfFiles) {
    sim::TSimLoggerSetup setup;
    setup.model = sim::TSimModel::Pavo;
    setup.trip = sim::SimWaveTrip(100, false, setup.serialNumber);
    setup.trip.stopped = true;
    setup.passPhrase = QStringLiteral("Cold chain 42");
    setup.batteryPercent = 12;
    Attach({setup});
    ASSERT_EQ(ReadLogger(KV6LoggerClass::Pavo), 0) << facade->LastResultText().toStdString();
    std::vector<std::uint8_t> code;
    line->WithPacket(0, [&](sim::TPacketSimFirmware& p) { code = p.Area(0); });
    const auto param = [&](int offset, int width) {
        return sim::GetLE(code, sim::kPavoSimParameters + std::size_t(offset), width);
    };
    TKV6LoggerInterface& f = *facade;
    // The simulated Pavo takes its serial number and sensor limits from this default identity, so
    // the expected values come from here and not from the setup.
    const sim::TPavoSimIdentity identity;
    EXPECT_EQ(f.GetSerialNumberText(), LoggerSerialNumberText(identity.serialNumber));
    EXPECT_DOUBLE_EQ(f.GetUTCDateOfBuild(), k2000 + param(20, 4) / 86400.0);
    // Both Pavo dates count seconds from 2000, so they compare exactly, without the tolerance the
    // Orvo minute counts need.
    EXPECT_DOUBLE_EQ(f.GetManufactureUTCDate(), k2000 + param(24, 4) / 86400.0);
    EXPECT_DOUBLE_EQ(f.GetBatteryCapacityAH(), 0.7);
    EXPECT_NEAR(f.GetBatteryRemainingPercent(), 12, 0.1);
    // 0.7 * 0.75 * 0.12 = 0.063 Ah: the percentage applies to three quarters of the capacity.
    EXPECT_NEAR(f.GetBatteryRemainingAH(), 0.7 * 0.75 * 0.12, 0.001);
    EXPECT_DOUBLE_EQ(f.GetMinLoggedValue(1), (identity.sensorMinimum + identity.minimumOffset) / 100.0);
    // The range spans 253 steps of the resolution, which is in hundredths; a resolution of 10
    // would put the maximum 25.3 above the minimum.
    EXPECT_DOUBLE_EQ(f.GetMaxLoggedValue(1), f.GetMinLoggedValue(1) + 253 * identity.resolution / 100.0);
    EXPECT_EQ(f.GetMaxLoggedValue(2), 0);
    EXPECT_EQ(f.GetRecalExpiryStatus(), 1);  // "Not supported"
    // False even though 100 samples were read, so this getter does not tell whether GetSamples has
    // data.
    EXPECT_FALSE(f.LoggerHoldsRecordedData());
    ExpectSamples(f.GetSamples(1), line->Recorded(0).temperatures, 1e-9);

    TKV6LoggerDataSet copied;
    ASSERT_TRUE(f.CopyLoggerInformationToDataSet(QStringLiteral("test"), copied));
    const TKV6LoggerDataSet loaded = ThroughKVXFile(copied);
    for (const TKV6LoggerDataSet* d : std::array<const TKV6LoggerDataSet*, 2>{&copied, &loaded}) {
        EXPECT_EQ(d->FormattedSerialNumber, LoggerSerialNumberText(identity.serialNumber));
        EXPECT_NEAR(d->UTCDateOfBuild, f.GetUTCDateOfBuild(), 1e-8);
        EXPECT_NEAR(d->BatteryCapacityAH, 0.7, 1e-8);
        EXPECT_NEAR(d->BatteryRemainingPercent, f.GetBatteryRemainingPercent(), 0.01);
        EXPECT_EQ(d->RecalExpiryStatus, 1);
        EXPECT_NEAR(d->Channel(1).MaxLoggedValue, f.GetMaxLoggedValue(1), 1e-8);
        EXPECT_EQ(d->Channel(1).Samples.size(), 100u);
    }
    // The logger holds its phrase in the clear; the file and the dump hold zeros instead.
    ASSERT_NE(param(0, 4), 0u);
    const TPavoImageBlock stored = UnpackPavoImagesFromText(loaded.MetaData);
    // The block holds the RAM image first and the parameters after it, so these 16 bytes are
    // parameter offsets 0 to 15, where the phrase lies.
    EXPECT_TRUE(std::all_of(stored.begin() + kPavoRAMSize, stored.begin() + kPavoRAMSize + 16,
                            [](std::uint8_t b) { return b == 0; }));
    // The low byte of the serial number survives, so the phrase was blanked without wiping the
    // parameters around it.
    EXPECT_EQ(stored[kPavoRAMSize + PavoParam::SerialNumber], std::uint8_t(identity.serialNumber));
    EXPECT_EQ(loaded.MetaDataDump, FormatPavoImagesHexDump(stored));
    EXPECT_EQ(copied.MetaDataDump, FormatPavoImagesHexDump(UnpackPavoImagesFromText(copied.MetaData)))
        << "the copy from the logger holds the dump as a file read back does";
}

}  // namespace
}  // namespace kvw::test
