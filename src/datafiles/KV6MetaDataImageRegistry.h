#pragma once

// The logger memory image kept in a data set's MetaData text is unpacked and dumped by the image
// routines of the logger's family, chosen by the stored logger class.

#include <QString>

#include <cstdint>

namespace kvw {

using TMetaDataDumpRoutine = QString (*)(const QString& metaData);

// The routine of a logger class; null for a class without one.
TMetaDataDumpRoutine MetaDataDumpRoutine(std::uint8_t loggerClass);

// Sets the dump for a class with a routine and returns true; otherwise leaves it and returns false.
bool DumpMetaDataForClass(std::uint8_t loggerClass, const QString& metaData, QString& dump);

}  // namespace kvw
