#pragma once

// The facade on the real serial link against the simulator's line: any family, any condition.

#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggercomms/jov/SENSLIB2.h"
#include "loggersim/SimLineClock.h"
#include "loggersim/SimLogger.h"
#include "platform/ComPortMapping.h"
#include "support/VirtualLineClock.h"
#include "support/WireTrace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace kvw::test {

class SimLineTest : public ::testing::Test {
protected:
    static constexpr std::uint16_t kCOMNumber = 81;

    void Attach(const std::vector<sim::TSimLoggerSetup>& loggers) {
        SelectSensorTableColumn(2);
        if (line) {
            ExpectNoPauseMissed();
            line->Stop();
        }
        if (onVirtualClock)
            virtualClock = std::make_shared<sim::TSimLineClock>();
        line = virtualClock ? std::make_unique<sim::TSimLine>(loggers, virtualClock)
                            : std::make_unique<sim::TSimLine>(loggers, [this] { return sim::SteadyMs() + shiftMs.load(); });
        ASSERT_TRUE(line->Start()) << line->Pump().LastError().toStdString();
        GlobalComPortMap().Assign(kCOMNumber, line->DevicePath());
        facade = std::make_unique<TKV6LoggerInterface>();
        // On the line's clock the loggers' own pauses cost no wall time and its loggers check
        // them; a line in real time checks none, and they would cost wall time there.
        if (!virtualClock) {
            facade->SetSettleDelay([](std::uint32_t) {});
            facade->JovEngine().SetExternalWritePace(0);
        }
        facade->SetServices(LineClockServices());
        facade->OpenPort(kCOMNumber);
        ASSERT_EQ(facade->LastResultCode(), 0);
    }

    void TearDown() override {
        if (facade)
            facade->CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        if (line) {
            ExpectNoPauseMissed();
            ShowWireTraceOfFailedTest(line->Pump());
            line->Stop();
        }
        GlobalComPortMap().Load({});
    }

    // The line's loggers heard every byte the program sent them: none came while a logger settled
    // after a mode command, woke or stored the last byte of a write.
    void ExpectNoPauseMissed() {
        EXPECT_EQ(pausesOfUnit < 0 ? line->PausesMissed() : line->PausesMissed(pausesOfUnit), 0)
            << "the program left out a pause a logger needs";
    }

    // Where another model is put in, it hears bytes paced for the one identified: only that
    // one's pauses are the program's to keep.
    int pausesOfUnit = -1;

    // Identification (trying the expected family first), kernel read and sample read as the
    // program does them; the first failing step's result.
    TKV6InterfaceResult ReadLogger(TKV6LoggerClass expected) {
        facade->SetPreferredLoggerClass(expected);
        facade->SetLoggerClass(KV6LoggerClass::NotIdentified);
        facade->IDLoggerClassTypeVersionSerialNumberLocked();
        if (facade->LastResultCode() != 0)
            return facade->LastResultCode();
        facade->ReadKernelInformation();
        if (facade->LastResultCode() != 0)
            return facade->LastResultCode();
        facade->ReadLoggerSamplesNoDump({}, nullptr);
        return facade->LastResultCode();
    }

    // Jov values come back through the program's own sensor curves, within their resolution.
    static void ExpectSamples(const TDynamicArrayOfDouble& got, const std::vector<double>& want, double tolerance) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            ASSERT_NEAR(got[i], want[i], tolerance) << "sample " << i;
    }

    // The line's time for the program: a quiet spell timed by the loggers' clock, which the tests
    // move on; or the whole line and the program's time of day on a virtual clock of each Attach.
    TLoggerInterfaceServices LineClockServices() {
        if (virtualClock)
            return OnLineClock(virtualClock);
        TLoggerInterfaceServices services;
        services.lineMs = [this] { return sim::SteadyMs() + shiftMs.load(); };
        return services;
    }

    std::atomic<std::int64_t> shiftMs{0};  // moves the simulated loggers' clock on
    bool onVirtualClock = false;
    std::shared_ptr<sim::TSimLineClock> virtualClock;
    std::unique_ptr<sim::TSimLine> line;
    std::unique_ptr<TKV6LoggerInterface> facade;
};

}  // namespace kvw::test
