#pragma once

#include <QString>

namespace kvw {

// libzip's version ("1.7.3"); asking loads the library. Empty when it cannot be loaded.
QString ZipLibraryVersionText();

} // namespace kvw
