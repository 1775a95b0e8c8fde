#pragma once

// The save of a data set in a chosen KVX form: the checks of the save settings, the creation and
// last-saved stamps of the file metadata, and the writer of the form. Files are written to a
// temporary file and renamed over the old one, so a failed save leaves any earlier file intact.

#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace kvw {

inline constexpr std::int32_t kKVXFileFormatRevision = 10;

// Save-setting failures.
namespace KVXSaveResult {
inline constexpr TKV6InterfaceResult PlainTextOff = 68;
inline constexpr TKV6InterfaceResult UnknownEncoding = 69;
inline constexpr TKV6InterfaceResult BlankKey = 70;
}  // namespace KVXSaveResult

// The facts a save stamps into the metadata; taken from the computer and the clock unless a test
// supplies its own.
struct TKVXSaveStamp {
    TVersionNumber SoftwareVersion;
    QString UserName;
    QString Computer;
    QString Workgroup;
    QString Organization;
    TDateTime UTCNow = 0;
    double TimezoneOffset = 0;  // days
    QString TimezoneName;
};
TKVXSaveStamp CurrentKVXSaveStamp();

// Encoding 3 writes JSON, 4 formatted JSON; files are no longer written in the XML form (2), so
// that and any other code give 69. The encrypt flag takes no part.
void SaveDatasetToKVXFileByFormat(TKV6LoggerDataSet& dataSet, const QByteArray& keyText, const QString& fileName,
                                  TKV6InterfaceResult& result, bool encrypt, std::uint8_t encoding, bool plainText);
void SaveDatasetToKVXFileByFormat(TKV6LoggerDataSet& dataSet, const QByteArray& keyText, const QString& fileName,
                                  TKV6InterfaceResult& result, bool encrypt, std::uint8_t encoding, bool plainText,
                                  const TKVXSaveStamp& stamp);

}  // namespace kvw
