#pragma once

#include <QString>

namespace kvw {

// The program's temporary files live in a folder only this user can reach: a shared /tmp lets
// another account pre-create the name or plant a link and have us delete or overwrite through it.
//
// The folder is "kelvanorix-<uid>" under $XDG_RUNTIME_DIR when that is the user's own folder, else
// under /run/user/<uid> when that is, else under the user's cache folder (~/.cache), and under the
// system temporary folder only when none can be had. It is created with mode 0700; an existing one is accepted only when it is a
// real directory (links are not followed) owned by this user, and its mode is tightened to 0700.
// When the name is taken by anything else a fresh folder with a random suffix is made instead.
// The result has no trailing slash; it is empty only when no private folder can be made at all.
QString PrivateTempFolder();

// The parent folder chosen as above, read afresh from the environment.
QString PrivateTempParentFolder();

// The same choice below a given parent folder (the cached process-wide folder uses the default parent).
QString PrivateTempFolderIn(const QString& parent);

// "<parent>/kelvanorix-<uid>", the name the choice above tries first.
QString PrivateFolderNameIn(const QString& parent);

// Makes `folder` (its parent must exist) with mode 0700, or adopts it when it is a real directory
// of this user's, tightened to 0700. False when the name is taken by anything else: a link, a file
// or another user's folder.
bool MakeOwnPrivateFolder(const QString& folder);

}  // namespace kvw
