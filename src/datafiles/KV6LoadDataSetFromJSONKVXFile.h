#pragma once

// The reader of the JSON form of KVX files.

#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QByteArray>
#include <QString>

namespace kvw {

// Reads the file into the data set (which it does not clear first). The digest is checked with the
// user key when useUserKey is set, else with the default key; both are key texts already trimmed
// and 32 characters long. The digest covers exactly the bytes of the "Body" member the parser
// took. Every sample in the file is read; at most eight channels and ten calibration points per
// channel are.
void LoadDataSetFromJSONKVXFile(const QString& fileName, const QByteArray& defaultKey, bool useUserKey,
                                QString& resultText, TKV6InterfaceResult& result, TKV6LoggerDataSet& dataSet,
                                const QByteArray& userKey);

// The text size from which a load lets go of its samples' text as it goes (kGiveBackKVXTextFrom in
// KVXLoadLimits.h); tests lower it to follow that path with small files.
void GiveBackKVXTextFrom(qint64 bytes);

}  // namespace kvw
