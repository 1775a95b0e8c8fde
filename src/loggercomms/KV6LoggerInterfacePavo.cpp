/*
 * Leaves the Pavo sample read empty; progress is never called.
 */
#include "loggercomms/KV6LoggerInterfacePavo.h"

namespace kvw {

void TKV6PavoLoggerInterface::ReadLoggerSamples(const TLoggerReadProgressProc&, void*) {}

} // namespace kvw
