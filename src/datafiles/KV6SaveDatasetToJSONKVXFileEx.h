#pragma once

// The writer of the JSON form of KVX files, plain or formatted, with the keyed digest of its body.

#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QByteArray>
#include <QString>

namespace kvw {

// The whole file text. States 3, 9 and 10 digest the body with the key (10 becomes 9); any other
// state keeps its Digest text, so a file whose digest did not verify never gains a fresh one.
// A compress or encrypt request gives 68 with nothing built.
TKV6InterfaceResult BuildJSONKVXText(TKV6LoggerDataSet& dataSet, const QByteArray& keyText, QByteArray& text,
                                     bool formatted, bool compress = false, bool encrypt = false);

// The key is already trimmed and 32 characters long. The text is built in full before the file is
// touched and replaces it in one step, so a failed save leaves any earlier file as it was.
void SaveDatasetToJSONKVXFile(TKV6LoggerDataSet& dataSet, const QByteArray& keyText, const QString& fileName,
                              TKV6InterfaceResult& result, bool formatted);

}  // namespace kvw
