#pragma once

// The reader of the XML form of KVX files. The form is read only; files are saved as JSON.

#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QByteArray>
#include <QString>

namespace kvw {

// Reads the file into the data set (which it does not clear first); the keys as for the JSON
// reader. A document with a DTD is refused, so no entity is ever declared or fetched from outside.
void LoadDataSetFromXMLKVXFile(const QString& fileName, const QByteArray& defaultKey, bool useUserKey,
                               QString& resultText, TKV6InterfaceResult& result, TKV6LoggerDataSet& dataSet,
                               const QByteArray& userKey);

// The digested text of a "Body" element: the element and its descendants with no layout between
// elements, an element without children or text as <Name/>, and &, < and > escaped in texts;
// UTF-8. Exposed for tests and for files made by other tools.
QByteArray CanonicalKVXBodyText(const QByteArray& xmlDocument, bool* ok = nullptr);

}  // namespace kvw
