#pragma once

// Which reader a data file goes to: the KVX forms are told apart by their first bytes, and a
// file is routed by its extension (".kvx" to the KVX readers, any other to the legacy reader).

#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace kvw {

// Encoding codes of data files.
namespace KVXEncoding {
inline constexpr std::uint8_t Unknown = 0;
inline constexpr std::uint8_t Legacy = 1;
inline constexpr std::uint8_t XML = 2;
inline constexpr std::uint8_t JSON = 3;
inline constexpr std::uint8_t FormattedJSON = 4;
}  // namespace KVXEncoding

// A key text without its leading and trailing blanks and control characters.
QByteArray TrimDigestKeyText(const QByteArray& key);

// 2 for a first byte "<", 3 for "{" (the formatted form begins the same way), 1 for the legacy
// magic, 0 for anything else, an empty file or one that cannot be read.
std::uint8_t DetectKVXFileEncoding(const QString& fileName);

// Loads a KVX file of either form. The user key is trimmed and made 32 characters long here; the
// default key (already 32 characters) and the flag reach the reader unchanged.
void LoadKVXDataFile(const QString& fileName, const QByteArray& defaultKey, bool useUserKey, QString& resultText,
                     TKV6InterfaceResult& result, TKV6LoggerDataSet& dataSet, const QByteArray& userKey);

// 56 for a file that does not exist; ".kvx" (any letter case) to LoadKVXDataFile, else the legacy reader.
void LoadDataFileByExtension(const QString& fileName, const QByteArray& defaultKey, bool useUserKey,
                             QString& resultText, TKV6InterfaceResult& result, TKV6LoggerDataSet& dataSet,
                             const QByteArray& userKey);

// The keys of local files: the built-in default key, "LocalFilesUseProvidedKey" and the unwrapped
// "LocalFilesDigestKey".
void LoadLocalDataFile(const QString& fileName, QString& resultText, TKV6InterfaceResult& result,
                       TKV6LoggerDataSet& dataSet);

}  // namespace kvw
