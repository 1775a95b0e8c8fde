#pragma once

#include <QString>

namespace kvw {

// libgsf's version ("1.14.50"); asking loads the library. Empty when it cannot be loaded.
QString GsfLibraryVersionText();

} // namespace kvw
