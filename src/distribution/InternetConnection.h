#pragma once

// How the computer reaches the internet: 0 none, 1 modem, 2 LAN, 3 proxy, 4 modem busy.
// Read on the GUI thread; worker threads get the value copied in.

#include <functional>

namespace kvw {

inline constexpr int kInternetNone = 0;
inline constexpr int kInternetLAN = 2;

int InternetConnectionKind();
bool InternetConnected(int kind);  // kinds 1 to 3

// Tests install their own answer; an empty function restores the system's.
void SetInternetConnectionProvider(std::function<int()> provider);

}  // namespace kvw
