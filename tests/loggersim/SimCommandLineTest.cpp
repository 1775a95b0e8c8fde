/*
 * Checks how a command line of words becomes loggers, trips and line faults. Each test splits a
 * string with Words, hands the list to ParseSimCommandLine and reads the returned TSimCommandLine:
 * first its error text, which must be empty before the loggers are worth looking at, then the
 * fields. Nothing is started here; no line, port or clock is involved, so the tests depend on the
 * parser and the setups it fills in.
 */
#include "loggersim/SimCommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kvw::sim {
namespace {

// Splits on single spaces and drops empty parts, with no quoting: a value such as the pass phrase
// has to be one word. Where a line is built of adjacent literals, the space that ends each piece
// keeps its last word apart from the next.
QStringList Words(const char* line) { return QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

TEST(SimCommandLine, ReadsEachLoggerOfTheListAndTheLine) {
    // The two --then words part the line into three loggers. Options of a logger count for its own
    // section, while those for faults and swapping, though written in the third, are read back
    // from the line itself.
    const TSimCommandLine line = ParseSimCommandLine(
        Words("--model orvo --serial 2345678 --humidity --trip 20 --period 120 --stopped --marker 5 --memory 1024 "
              "--passphrase Cold --battery 8 --recal expired --then --model none --then --model pavo --trip 5000 "
              "--loop --drop 0.01 --flip 0.02 --stall 0.005 --stall-ms 500 --seed 7 --swap-every 3 --pace "
              "--swap-after 12 --back-after 3 --lose-answer 20 --late-answer 25 --late-ms 900"));
    // An ASSERT, as the checks below index the loggers, which a refused line need not hold.
    ASSERT_TRUE(line.error.isEmpty()) << line.error.toStdString();
    ASSERT_EQ(line.loggers.size(), 3u);
    const TSimLoggerSetup& orvo = line.loggers[0];
    EXPECT_EQ(orvo.model, TSimModel::Orvo);
    EXPECT_EQ(orvo.serialNumber, 2345678u);
    EXPECT_TRUE(orvo.humiditySensor);
    EXPECT_EQ(orvo.trip.temperatures.size(), 20u);
    EXPECT_EQ(orvo.trip.humidities.size(), 20u);
    EXPECT_EQ(orvo.trip.periodSeconds, 120);
    EXPECT_TRUE(orvo.trip.stopped);
    EXPECT_EQ(orvo.trip.markersAfter, std::vector<int>{5});
    EXPECT_EQ(orvo.orvoMemoryBytes, 1024u);
    EXPECT_EQ(orvo.passPhrase, QStringLiteral("Cold"));
    EXPECT_EQ(orvo.batteryPercent, 8);
    EXPECT_EQ(orvo.recalibration, TSimRecal::Expired);
    // An empty place on the line keeps its position in the list, so the Pavo after it is number 2.
    EXPECT_EQ(line.loggers[1].model, TSimModel::None);
    const TSimLoggerSetup& pavo = line.loggers[2];
    EXPECT_EQ(pavo.model, TSimModel::Pavo);
    EXPECT_TRUE(pavo.trip.loopOverwrite);
    EXPECT_FALSE(pavo.trip.stopped);
    EXPECT_EQ(pavo.recalibration, TSimRecal::OK);  // each logger starts from the defaults
    EXPECT_EQ(line.faults.drop, 0.01);
    EXPECT_EQ(line.faults.flip, 0.02);
    EXPECT_EQ(line.faults.stall, 0.005);
    EXPECT_EQ(line.faults.stallMs, 500);
    EXPECT_EQ(line.faults.seed, 7u);
    EXPECT_EQ(line.swapEverySeconds, 3);
    EXPECT_TRUE(line.pace);
    EXPECT_EQ(line.swapAfter, 12);
    EXPECT_EQ(line.backAfter, 3);
    EXPECT_EQ(line.lostAnswer, 20);
    EXPECT_EQ(line.lateAnswer, 25);
    EXPECT_EQ(line.lateMs, 900);

    // No words at all is a valid line: one default logger with an empty trip.
    const TSimCommandLine plain = ParseSimCommandLine({});
    ASSERT_EQ(plain.loggers.size(), 1u);
    EXPECT_EQ(plain.loggers[0].model, TSimModel::Jov3a);
    EXPECT_TRUE(plain.loggers[0].trip.Empty());
    // A person trying the program meets the logger's own timing and settle, each logger of a list
    // alike.
    EXPECT_EQ(plain.loggers[0].jovCommandResetMs, kJovCommandResetMs);
    EXPECT_EQ(plain.loggers[0].pauses, TSimPauses::Settles);
    for (const TSimLoggerSetup& logger : line.loggers) {
        EXPECT_EQ(logger.jovCommandResetMs, kJovCommandResetMs);
        EXPECT_EQ(logger.pauses, TSimPauses::Settles);
    }
    // The first Orvo was given no --version, so it must match a default setup.
    EXPECT_EQ(orvo.orvoFirmware, TSimLoggerSetup{}.orvoFirmware);

    // A dotted version is an Orvo's firmware, a number a Jov's version byte.
    const TSimCommandLine versions =
        ParseSimCommandLine(Words("--model orvo --version 4.6.1.11 --then --model jov3 --version 213"));
    ASSERT_TRUE(versions.error.isEmpty()) << versions.error.toStdString();
    EXPECT_EQ(versions.loggers[0].orvoFirmware, kOrvoLastSettlingFirmware);
    EXPECT_EQ(versions.loggers[1].jovVersion, 213);
}

// Two loggers of a list hold values of their own, by their serial numbers: in every 32 samples
// (less than a block of any family's memory) some differ, so that a trip made of blocks of both does not read as either one's.
TEST(SimCommandLine, EachLoggerOfAListHoldsValuesOfItsOwn) {
    // The two sections differ in the serial number alone, so any difference between the trips
    // comes from it.
    const TSimCommandLine line = ParseSimCommandLine(
        Words("--model orvo --serial 5001 --humidity --trip 300 --then --model orvo --serial 5002 --humidity --trip 300"));
    ASSERT_TRUE(line.error.isEmpty()) << line.error.toStdString();
    ASSERT_EQ(line.loggers.size(), 2u);
    const TSimTrip& first = line.loggers[0].trip;
    const TSimTrip& second = line.loggers[1].trip;
    ASSERT_EQ(first.temperatures.size(), 300u);
    ASSERT_EQ(second.humidities.size(), 300u);
    constexpr std::size_t kSpan = 32;
    // Takes whole windows only: nine of them, the last from 256 to 287, leaving samples 288 to 299
    // uncompared.
    for (std::size_t from = 0; from + kSpan <= 300; from += kSpan) {
        // Starts from zero in each window, so that a wide gap in one cannot hide two equal
        // stretches in another.
        double temperature = 0;
        double humidity = 0;
        for (std::size_t k = from; k < from + kSpan; ++k) {
            // Keeps the largest gap of the window; a single sample far enough apart is enough.
            temperature = std::max(temperature, std::abs(first.temperatures[k] - second.temperatures[k]));
            humidity = std::max(humidity, std::abs(first.humidities[k] - second.humidities[k]));
        }
        EXPECT_GT(temperature, 0.5) << "samples from " << from;
        EXPECT_GT(humidity, 2.0) << "samples from " << from;
    }
}

TEST(SimCommandLine, RefusesWhatItCannotPlay) {
    const char* const lines[] = {
        "--model jov4",         "--trip",           "--trip 0",           "--battery 101",
        "--drop 1.5",           "--serial 0",       "--recal soon",       "--model pavo --humidity",
        "--model pavo --recal expired",             "--colour red",     "--swap-after 0",
        "--lose-answer x",      "--memory 1000",    "--memory 65536",
        "--version 4.6.1",      "--version 4.6.1.256",                  "--version 4..1.11",
    };
    for (const char* words : lines) {
        const TSimCommandLine line = ParseSimCommandLine(Words(words));
        // Asks for some error, not its wording, and goes on after a failure, naming the line that
        // was accepted.
        EXPECT_FALSE(line.error.isEmpty()) << words;
    }
}

}  // namespace
}  // namespace kvw::sim
