#pragma once

// Test artefacts (pictures for people to look at) go to the build folder, wherever the test runs.

#include "support/TestPaths.h"

#include <QDir>
#include <QString>

namespace kvw::test {

inline QString ArtefactPath(const QString& fileName)
{
    const QString folder = QStringLiteral(KVW_BINARY_DIR "/artefacts");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + fileName;
}

}  // namespace kvw::test
