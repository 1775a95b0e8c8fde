#pragma once

#include <QString>

#include <functional>

namespace kvw {

// Where the serial link and the logger engines send their debug lines. The shell points it at
// the debug log at start-up; until then lines go nowhere. Tests install a collector.
using TCommsDebugSink = std::function<void(const QString& line)>;

void SetCommsDebugSink(TCommsDebugSink sink);
void CommsDebugLine(const QString& line);

}  // namespace kvw
