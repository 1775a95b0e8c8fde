#pragma once

// Orvo engine (class 4). Its packet protocol is not part of this build yet: detection finds no
// logger and sends nothing, so identification moves on to the other families.

#include "loggercomms/KV6LoggerInterfaceDefaults.h"

namespace kvw {

class TKV6OrvoLoggerInterface : public TKV6PendingLoggerEngine
{
public:
    TKV6OrvoLoggerInterface() : TKV6PendingLoggerEngine(QStringLiteral("Orvo")) {}

    TKV6LoggerClass CheckForOrvoLoggerClassEx() { return DetectNothing(); }
    TKV6LoggerClass CheckForOrvoLoggerClass() { return DetectNothing(); }

    void ReadOrvoKernelInformation() {}
    void ReadOrvoLoggedData(const TLoggerReadProgressProc&, void*, const QString&, int& count, int)
    {
        count = 0;
    }
    void ReadFirmwareVersion() {}
    void StartLogger(int timezoneIndex, TDateTime localNow, double utcOffsetDays);
};

} // namespace kvw
