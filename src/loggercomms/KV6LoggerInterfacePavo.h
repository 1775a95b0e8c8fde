#pragma once

// Pavo engine (class 3). Its packet protocol is not part of this build yet: detection finds no
// logger and sends nothing, so identification moves on to the other families.

#include "loggercomms/KV6LoggerInterfaceDefaults.h"

namespace kvw {

class TKV6PavoLoggerInterface : public TKV6PendingLoggerEngine
{
public:
    TKV6PavoLoggerInterface() : TKV6PendingLoggerEngine(QStringLiteral("Pavo")) {}

    TKV6LoggerClass CheckForPavoLoggerClassEx() { return DetectNothing(); }
    TKV6LoggerClass CheckForPavoLoggerClass() { return DetectNothing(); }

    void ReadKernelInformation() {}
    void ReadLoggerSamples(const TLoggerReadProgressProc&, void*);
    void ReadFirmwareVersion() {}
    void StartLogger() {}
};

} // namespace kvw
