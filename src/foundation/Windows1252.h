#pragma once

#include <QByteArray>
#include <QString>

namespace kvw {

// Where a text is handled as "one byte per character" (digests, logger images, legacy files) the
// bytes are Windows-1252. Characters outside that code page become '?'. The five bytes that code
// page leaves undefined map to the C1 controls of the same value, so any byte string round-trips.
QByteArray ToWindows1252(const QString& text);
QString FromWindows1252(const QByteArray& bytes);

// True when every character of the text has a Windows-1252 byte.
bool IsWindows1252Text(const QString& text);

// A text file we read: UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252.
QString DecodeUtf8OrWindows1252(const QByteArray& bytes);

}  // namespace kvw
