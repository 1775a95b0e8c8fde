#pragma once

// How the computer reaches the internet: 0 none, 1 modem, 2 LAN, 3 proxy, 4 modem busy.
// Read on the GUI thread; worker threads get the value copied in.

#include <cstdint>
#include <functional>
#include <optional>

namespace kvw {

inline constexpr int kInternetNone = 0;
inline constexpr int kInternetLAN = 2;

int InternetConnectionKind();
bool InternetConnected(int kind);  // kinds 1 to 3

// The kind for a NetworkManager state: asleep (10), disconnected (20) and disconnecting (30) are
// no connection; any other state, or none known, is taken for a LAN.
int InternetConnectionKindOf(std::optional<std::uint32_t> networkManagerState);

// Tests install their own answer; an empty function restores the system's.
void SetInternetConnectionProvider(std::function<int()> provider);

}  // namespace kvw
