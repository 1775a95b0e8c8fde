#pragma once

#include "settings/SettingsDistribution.h"

#include <QString>
#include <array>

namespace kvw {

using DistributorLines = std::array<QString, kDistributorLineCount>;

// The distributor named when the settings file holds no valid record of its own.
DistributorLines BuiltInDistributorLines();

// A line as the file holds it: an enclosing pair of backslashes removed (a doubled backslash
// inside stands for one) and trailing blanks trimmed.
QString DequoteDistributorLine(const QString& stored);

// The checksum the file's "Key" must equal: a CRC-32 register (reflected polynomial EDB88320,
// initial FFFFFFFF, no final complement) run over each line as a length byte and its
// Windows-1252 bytes (at most 255), taken as a signed 32-bit integer.
qint32 DistributorKey(const DistributorLines& lines);

} // namespace kvw
