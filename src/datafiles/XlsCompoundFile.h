#pragma once

// The OLE2 compound file that carries a workbook stream. Kept apart so that the glib headers of
// the container library meet no Qt header.

#include <QByteArray>
#include <QString>

namespace kvw {

// A compound file holding the one stream; throws std::runtime_error when the container fails.
QByteArray CompoundFileWithStream(const QString& streamName, const QByteArray& stream);

} // namespace kvw
