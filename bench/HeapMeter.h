#pragma once

// Live heap bytes and their peak, counted by wrapping the C allocator of this program (so Qt's
// buffers count as well as C++ objects). The sanitizer build wraps the allocator itself: there
// the meter is not available and reads 0.

#include <cstddef>

namespace kvw::bench {

bool HeapMeterAvailable();
std::size_t HeapLiveBytes();
// The peak from now on starts at the bytes live now.
void ResetHeapPeak();
std::size_t HeapPeakBytes();

}  // namespace kvw::bench
