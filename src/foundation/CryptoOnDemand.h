#pragma once

// The program's libcrypto routines (CryptoOnDemand.cpp) load the library on the first of them.

namespace kvw {

// The name the dynamic linker finds the library by ("libcrypto.so.3").
const char* CryptoLibraryName();

} // namespace kvw
