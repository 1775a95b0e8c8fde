#pragma once

// Logger operations against a simulated logger on a pseudo-terminal, through the real serial
// link and the program's logger interface. Dialogs are answered by a scripted presenter.

#include "foundation/ScriptedPresenter.h"
#include "support/QStringPrinter.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggercomms/jov/SENSLIB2.h"
#include "loggerops/KV6LoggerOperations.h"
#include "loggersim/JovSimFirmware.h"
#include "platform/ComPortMapping.h"
#include "settings/ProgramSettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace kvw::test {

class LoggerOpsTest : public ::testing::Test {
protected:
    static constexpr int kCOMNumber = 61;

    void SetUp() override
    {
        SelectSensorTableColumn(2);
        savedSettings = GlobalSettings();
        GlobalSettings().GeneralOptions.COMPortDelayAfterOpening = false;
        TLoggerOperationServices services;
        services.chooseCOMPort = [this] { return comNumber; };
        services.capsLockOn = [this] { return capsLock; };
        SetLoggerOperationServices(services);
        facade = std::make_unique<TKV6LoggerInterface>();
        SetLoggerOperationsInterface(facade.get());
    }

    void TearDown() override
    {
        if (facade)
            facade->CloseLoggerInterfaceIfOpen(QStringLiteral("test"));
        SetLoggerOperationsInterface(nullptr);
        SetLoggerOperationServices({});
        if (jov)
            jov->Stop();
        GlobalComPortMap().Load({});
        GlobalSettings() = savedSettings;
        while (LoggerOperationBusy())
            EndLoggerOperation(QStringLiteral("test"));
    }

    void AttachJov(const sim::TJovSimIdentity& identity = {}, const sim::TJovSimConfig& config = {})
    {
        jov = std::make_unique<sim::TJovLoggerSimulator>(config);
        ASSERT_TRUE(jov->Start());
        GlobalComPortMap().Assign(kCOMNumber, jov->DevicePath());
        jov->With([&](sim::TJovSimFirmware& f) { sim::JovSimProgramIdentity(f, identity); });
    }

    // The texts of the error dialogs shown so far.
    QStringList Errors() const
    {
        QStringList texts;
        for (const TMessageRequest& r : presenter.Requests)
            if (r.Kind == TMsgDlgType::mtError)
                texts << r.Text;
        return texts;
    }

    TScriptedPresenter presenter;
    ProgramSettings savedSettings;
    int comNumber = kCOMNumber;
    bool capsLock = false;
    std::unique_ptr<TKV6LoggerInterface> facade;
    std::unique_ptr<sim::TJovLoggerSimulator> jov;
};

}  // namespace kvw::test
