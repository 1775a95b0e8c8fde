#pragma once

#include <QByteArray>
#include <QString>

namespace kvw {

// Who may read a saved file. A shared file keeps the mode of the file it replaces (a new one gets
// the user's default); a private one (settings, logs, reports) is the owner's alone (0600).
enum class TFileAccess
{
    Shared,
    Private,
};

// Writes `bytes` beside `fileName` and renames them over it, so the target is always either the
// whole old file or the whole new one, whenever the process dies. The new text is written
// unnamed and gets a name (".<file name>.<six letters>.kvwtmp") only for the rename; that
// temporary stays locked by the writer until the rename is done, so a stale one is known by
// nobody holding its lock. Stale temporaries of the same file are removed first.
bool ReplaceFileContents(const QString& fileName, const QByteArray& bytes, TFileAccess access, QString* error);

// The same for a file the program alone names and keeps (logs): a link at the name is never
// followed but replaced by the file itself, and anything else that is no plain file is refused.
bool ReplaceFileAtName(const QString& fileName, const QByteArray& bytes, TFileAccess access, QString* error);

// Why the last save of this thread failed ("Cannot save <file>: No space left on device"), as errno
// does for the system: result codes that travel up from a save say that it failed, this says why.
// Empty after a save that worked.
QString LastFileSaveFailure();
// Forgets it, so that a failure before any save is not explained by an older one.
void ClearLastFileSaveFailure();
// For a save refused before any write (a folder as target, a missing folder): the same reason.
void NoteFileSaveFailure(const QString& fileName, const QString& reason);

// True when the plain file `fileName` holds exactly `bytes` and, for a private file, is this user's
// alone: a save of them would change nothing. Settings saved at every exit mostly are unchanged,
// and writing and renaming them then only costs the exit its time.
bool FileHoldsAlready(const QString& fileName, const QByteArray& bytes, TFileAccess access);

// Removes the temporaries that saves of `fileName` left behind when they were cut off; a save
// still running holds its temporary locked and keeps it. The number removed.
int RemoveStaleSaveTemporaries(const QString& fileName);
// The same for every file of `folder` (not its sub-folders).
int RemoveStaleSaveTemporariesIn(const QString& folder);

// The first link that stands in a folder other users can write to on the way to `path` (the
// folders above it, and `path` itself when `pathIsFolder`), or empty. Such a user can point the
// link anywhere, the victim's own folders included, so saves never follow one.
QString SharedFolderLinkOnTheWay(const QString& path, bool pathIsFolder);

// Makes `folder` and the folders above it that are missing, refusing a way through such a link.
bool MakeFolderPath(const QString& folder, QString* failure = nullptr);

// Keeps a copy of the damaged file `fileName` as "<fileName>.damaged" (the owner's alone), before
// the program rewrites it from what it could read. The copy's name, or empty when none was kept.
QString KeepDamagedCopy(const QString& fileName);

// True for a name that a save's temporary has.
bool IsSaveTemporaryName(const QString& name);

} // namespace kvw
