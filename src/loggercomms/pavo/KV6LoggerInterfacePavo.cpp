/*
 * Builds the firmware version from the first four status bytes, byte 0 being major and byte 3
 * build.
 */
#include "loggercomms/pavo/KV6LoggerInterfacePavo.h"

namespace kvw {

TVersionNumber TKV6PavoLoggerInterface::GetFirmwareVersion() const {
    TVersionNumber version;
    version.major = engine_.StatusByte(0);
    version.minor = engine_.StatusByte(1);
    version.release = engine_.StatusByte(2);
    version.build = engine_.StatusByte(3);
    return version;
}

}  // namespace kvw
