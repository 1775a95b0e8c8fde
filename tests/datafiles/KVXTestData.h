#pragma once

#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <QByteArray>
#include <QString>

namespace kvw::test {

// A small data set touching every kind of value: two channels with samples, calibration points,
// comments with characters that need escapes, markers, an unsigned TSN above 2^31, text outside ASCII.
TKV6LoggerDataSet MakeKVXFixtureDataSet();

// Eight channels of `samples` samples each.
TKV6LoggerDataSet MakeLargeKVXDataSet(int samples);

QByteArray ReadWholeFile(const QString& path);
bool WriteWholeFile(const QString& path, const QByteArray& bytes);

// Keys as the load and save dispatchers pass them: trimmed and 32 characters long.
QByteArray DefaultKey();
QByteArray UserKey(const QByteArray& text);

}  // namespace kvw::test
