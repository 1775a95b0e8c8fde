#pragma once

#include "foundation/VersionUtilities.h"

#include <QString>

namespace kvw {

// Values of the version list on the options page.
QString WindowsVersionText();  // the operating system's own description
QString OperatingSystemText();
// libcurl's version; asking loads the library (and the TLS libraries it brings).
QString IndyVersionText();
QString CPUNameText();
int CPUCount();
QString MemoryStatusText();
// The compiler that built this program ("GCC 12.2.0") and the C library it runs on ("glibc 2.36").
QString CompilerVersionText();
QString RunTimeLibraryVersionText();

}  // namespace kvw
