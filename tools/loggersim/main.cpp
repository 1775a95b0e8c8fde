// Plays a logger on a pseudo-terminal until interrupted; prints the device path to point the
// program at.
#include "JovSimFirmware.h"

#include <QString>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: loggersim [--model jov1|jov3|jov3a] [--version N] [--build N] [--no-build] [--pace]\n"
                 "                 [--trip SAMPLES] [--humidity]\n"
                 "  Opens a pseudo-terminal, prints its device path and answers as the logger until\n"
                 "  interrupted. Defaults: jov3a, version 214, build 3, no pacing, a new logger.\n"
                 "  --trip records a trip of one sample a minute (temperature, with --humidity also\n"
                 "  humidity) so that the logger is found logging.\n");
}

bool ParseByte(const char* text, std::uint8_t& value) {
    bool ok = false;
    const uint parsed = QString::fromLocal8Bit(text).toUInt(&ok);
    if (!ok || parsed > 255)
        return false;
    value = std::uint8_t(parsed);
    return true;
}

struct TTripOptions {
    int samples = 0;
    bool humidity = false;
};

bool ParseArguments(int argc, char** argv, kvw::sim::TJovSimConfig& config, bool& pace, TTripOptions& trip) {
    using kvw::sim::TJovSimModel;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == QLatin1String("--pace")) {
            pace = true;
        } else if (arg == QLatin1String("--humidity")) {
            trip.humidity = true;
        } else if (arg == QLatin1String("--trip") && hasValue) {
            bool ok = false;
            trip.samples = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            if (!ok || trip.samples < 1 || trip.samples > 30000)
                return false;
        } else if (arg == QLatin1String("--no-build")) {
            config.answersBuild = false;
        } else if (arg == QLatin1String("--model") && hasValue) {
            const QString model = QString::fromLocal8Bit(argv[++i]).toLower();
            if (model == QLatin1String("jov1"))
                config.model = TJovSimModel::Jov1;
            else if (model == QLatin1String("jov3"))
                config.model = TJovSimModel::Jov3;
            else if (model == QLatin1String("jov3a"))
                config.model = TJovSimModel::Jov3a;
            else
                return false;
        } else if (arg == QLatin1String("--version") && hasValue) {
            if (!ParseByte(argv[++i], config.version))
                return false;
        } else if (arg == QLatin1String("--build") && hasValue) {
            if (!ParseByte(argv[++i], config.build))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    kvw::sim::TJovSimConfig config;
    bool pace = false;
    TTripOptions tripOptions;
    if (!ParseArguments(argc, argv, config, pace, tripOptions)) {
        Usage();
        return 2;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // the pump thread inherits the mask

    kvw::sim::TJovLoggerSimulator simulator(config);
    simulator.Pump().SetPacing(pace);
    simulator.With([&](kvw::sim::TJovSimFirmware& firmware) {
        kvw::sim::TJovSimIdentity identity;
        identity.version = config.version;
        identity.sensorConfiguration = tripOptions.humidity ? 1 : 0;
        kvw::sim::JovSimProgramIdentity(firmware, identity);
        if (tripOptions.samples == 0)
            return;
        kvw::sim::TJovSimTrip trip;
        trip.loggingMode = tripOptions.humidity ? 3 : 1;
        trip.loopOverwrite = true;
        for (int k = 0; k < tripOptions.samples; ++k) {
            trip.temperatures.push_back(5.0 + 2.0 * std::sin(k / 60.0));
            if (tripOptions.humidity)
                trip.humidities.push_back(55.0 + 10.0 * std::cos(k / 90.0));
        }
        kvw::sim::JovSimRecordTrip(firmware, trip);
    });
    if (!simulator.Start()) {
        std::fprintf(stderr, "loggersim: %s\n", qPrintable(simulator.Pump().LastError()));
        return 1;
    }
    std::printf("%s\n", qPrintable(simulator.DevicePath()));
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    simulator.Stop();
    return 0;
}
