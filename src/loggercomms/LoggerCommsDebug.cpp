/*
 * Passes debug lines to one shared sink, built on first use, and drops them while it is empty.
 */
#include "loggercomms/LoggerCommsDebug.h"

namespace kvw {

namespace {
TCommsDebugSink& Sink() {
    static TCommsDebugSink sink;
    return sink;
}
}  // namespace

void SetCommsDebugSink(TCommsDebugSink sink) { Sink() = std::move(sink); }

void CommsDebugLine(const QString& line) {
    if (Sink())
        Sink()(line);
}

}  // namespace kvw
