#pragma once

#include <QString>
#include <QStringList>

namespace kvw {

// "ASCII (*.PRN)|*.PRN|All files (*.*)|*.*" as Qt name filters: "ASCII (*.PRN)", "All files (*.*)".
QStringList DialogFilterToNameFilters(const QString& filter);
// The chosen name with the default extension added when it has none.
QString WithDefaultExtension(const QString& fileName, const QString& defaultExtension);

} // namespace kvw
