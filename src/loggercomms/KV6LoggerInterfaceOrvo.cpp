#include "loggercomms/KV6LoggerInterfaceOrvo.h"

namespace kvw {

void TKV6OrvoLoggerInterface::StartLogger(int, TDateTime, double) {}

} // namespace kvw
