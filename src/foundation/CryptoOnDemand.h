#pragma once

// The program's libcrypto routines (CryptoOnDemand.cpp) load the library on the first of them.

namespace kvw {

// The name the dynamic linker finds the library by ("libcrypto.so.3").
const char* CryptoLibraryName();
// The library's own version text ("OpenSSL 3.0.15 3 Sep 2024"); asking loads it. Empty when it
// cannot be loaded.
const char* CryptoLibraryVersion();

} // namespace kvw
