#pragma once

#include "foundation/VersionUtilities.h"

#include <QString>

namespace kvw {

// Values of the version list on the options page.
QString WindowsVersionText();  // the operating system's own description
QString OperatingSystemText();
QString WindowsHelpVersionText();
QString HTMLViewerVersionText();
QString Graphics32VersionText();
QString IndyVersionText();  // the version of the internet transfer library in use
QString SensorLibraryVersionText();
QString AsyncFreeVersionText();
QString MadExceptVersionText();
QString Toolbar2000VersionText();
QString PNGComponentsVersionText();
QString PNGDelphiVersionText();
QString CPUNameText();
int CPUCount();
QString MemoryStatusText();
double CompilerVersionNumber();
double RTLVersionNumber();

}  // namespace kvw
