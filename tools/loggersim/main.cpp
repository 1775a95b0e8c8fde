// Plays a logger on a pseudo-terminal until interrupted; prints the device path to point the
// program at.
#include "JovSimFirmware.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: loggersim [--model jov1|jov3|jov3a] [--version N] [--build N] [--no-build] [--pace]\n"
                 "  Opens a pseudo-terminal, prints its device path and answers as the logger until\n"
                 "  interrupted. Defaults: jov3a, version 214, build 3, no pacing.\n");
}

bool ParseByte(const char* text, std::uint8_t& value) {
    bool ok = false;
    const uint parsed = QString::fromLocal8Bit(text).toUInt(&ok);
    if (!ok || parsed > 255)
        return false;
    value = std::uint8_t(parsed);
    return true;
}

bool ParseArguments(int argc, char** argv, kvw::sim::TJovSimConfig& config, bool& pace) {
    using kvw::sim::TJovSimModel;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == QLatin1String("--pace")) {
            pace = true;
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
    if (!ParseArguments(argc, argv, config, pace)) {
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
