#pragma once

// What identifies one version of a file on disk: a save by anyone replaces or rewrites it and so
// changes its stamp. A window keeps the stamp of the file as it read or wrote it, to tell before
// a save whether someone else wrote the file since.

#include <QString>

#include <cstdint>

namespace kvw {

struct TFileStamp {
    bool Exists = false;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedSeconds = 0;
    std::int64_t ModifiedNanoseconds = 0;

    bool operator==(const TFileStamp&) const = default;
};

// The stamp of the plain file at `fileName` now (links followed); not Exists when there is none.
TFileStamp FileStampOf(const QString& fileName);

}  // namespace kvw
