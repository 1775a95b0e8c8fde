/*
 * Turns the MetaData text of a data set into a hex dump of the logger's memory image.
 * MetaDataDumpRoutine looks the logger class up in a fixed table, and the routine found there
 * unpacks the text into an image and formats it; a class outside the table has no dump.
 */
#include "datafiles/KV6MetaDataImageRegistry.h"

#include "loggercomms/jov/KV6Jov1Jov3LoggerMemoryImages.h"
#include "loggercomms/orvo/KV6OrvoLoggerMemoryImage.h"
#include "loggercomms/pavo/KV6PavoLoggerMemoryImage.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <array>

namespace kvw {

namespace {

QString JovMetaDataDump(const QString& metaData)
{
    TJovImageBlock block{};
    UnpackJov1Jov3ImagesFromText(metaData, block);
    QString dump;
    FormatJov1Jov3ImagesHexDump(block, dump);
    return dump;
}

QString OrvoMetaDataDump(const QString& metaData)
{
    return FormatOrvoImagesHexDump(UnpackOrvoImagesFromText(metaData));
}

QString PavoMetaDataDump(const QString& metaData)
{
    return FormatPavoImagesHexDump(UnpackPavoImagesFromText(metaData));
}

struct TMetaDataImageEntry {
    std::uint8_t LoggerClass;
    TMetaDataDumpRoutine Dump;
};

// Both Jov classes share one routine. The table is searched from the front, so a class listed
// twice would get its first entry; supporting a further class takes an entry here and no change to
// the lookup.
constexpr std::array<TMetaDataImageEntry, 4> MetaDataImageRoutines{{
    {KV6LoggerClass::Jov1Jov3, &JovMetaDataDump},
    {KV6LoggerClass::Jov3a, &JovMetaDataDump},
    {KV6LoggerClass::Pavo, &PavoMetaDataDump},
    {KV6LoggerClass::Orvo, &OrvoMetaDataDump},
}};

}  // namespace

TMetaDataDumpRoutine MetaDataDumpRoutine(std::uint8_t loggerClass)
{
    for (const TMetaDataImageEntry& entry : MetaDataImageRoutines)
        if (entry.LoggerClass == loggerClass)
            return entry.Dump;
    return nullptr;
}

bool DumpMetaDataForClass(std::uint8_t loggerClass, const QString& metaData, QString& dump)
{
    const TMetaDataDumpRoutine routine = MetaDataDumpRoutine(loggerClass);
    if (routine == nullptr)
        return false;
    dump = routine(metaData);
    return true;
}

}  // namespace kvw
