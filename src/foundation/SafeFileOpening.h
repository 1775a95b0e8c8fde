#pragma once

#include "foundation/FileDescriptor.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kvw {

// The largest files read whole. Anything bigger is refused before a byte is read: a data file
// grows its structures to several times its size, and settings are a few kilobytes in practice.
constexpr qint64 kMaxDataFileBytes = qint64(512) << 20;
constexpr qint64 kMaxSettingsFileBytes = qint64(8) << 20;

// Opens `fileName` for reading when it is a regular file of at most `maxBytes`. The open never
// waits: a FIFO, device or folder at the name is refused, as is a file past the limit; false with
// `failure` naming the file and the reason.
bool OpenRegularFileForReading(const QString& fileName, qint64 maxBytes, QFile& file, QString* failure);

// The same, reading the whole file into `bytes` (refused when it grows past `maxBytes` meanwhile).
bool ReadRegularFile(const QString& fileName, qint64 maxBytes, QByteArray* bytes, QString* failure);

// True when someone other than this user (or root) can add, remove or rename names in `folder` (it
// belongs to another user, or its group or everybody may write to it): a name there may be a trap.
bool FolderOthersCanWrite(const QString& folder);

// Opens `fileName` for appending, created as the owner's alone. Refused when the name is a link,
// is no regular file, belongs to another user or is marked read-only; an existing file is narrowed
// to 0600.
TDescriptor OpenPrivateFileForAppend(const QString& fileName, QString* failure);
// Why OpenPrivateFileForAppend would refuse the existing `fileName` ("it is read-only"), found
// without opening it; empty when it would take lines or is not there.
QString AppendRefusal(const QString& fileName);

// Takes every right of others from an existing folder of this user's and, with `files`, from its
// plain files (an earlier version made them 0755 and 0644); the owner's rights stay as they are. A
// file marked read-only keeps its mode: the program never writes it. Links and what belongs to
// others are left alone. The temporaries of saves cut off by a kill go too. False when the folder
// is not this user's own.
bool TightenPrivateFolder(const QString& folder, bool files);

// The text for a failed file operation: "<what> <file>: <system's reason>".
QString FileFailureText(const QString& what, const QString& fileName, int error);

} // namespace kvw
