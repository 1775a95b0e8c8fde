#pragma once

// Waiting for a run of another program that works on its own: it has hung only once it showed
// nothing of its work for the quiet limit, however long a busy machine makes it take.

#include "support/Deadline.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

#include <cstdint>
#include <functional>

namespace kvw::test {

// A mark of the files under `folder` that changes whenever one is written, grown or replaced.
inline std::int64_t FilesMark(const QString& folder)
{
    std::int64_t mark = 0;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        const QFileInfo info = files.fileInfo();
        mark += info.size() + info.lastModified().toMSecsSinceEpoch();
    }
    return mark;
}

// Waits for `process` to end by itself while `progress` (what the run has done so far) moves; false
// once the run stood still for the quiet limit.
inline bool EndsWhileProgressing(QProcess& process, const std::function<std::int64_t()>& progress)
{
    return HoldsWhileProgressing([&process] { return process.state() == QProcess::NotRunning; }, progress, kQuietLimit,
                                 [&process] { process.waitForFinished(50); });
}

}  // namespace kvw::test
