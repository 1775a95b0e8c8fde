#include "datafiles/KV6MetaDataImageRegistry.h"

#include "loggercomms/jov/KV6Jov1Jov3LoggerMemoryImages.h"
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

struct TMetaDataImageEntry {
    std::uint8_t LoggerClass;
    TMetaDataDumpRoutine Dump;
};

// Orvo and Pavo images join this table with their image routines.
constexpr std::array<TMetaDataImageEntry, 2> MetaDataImageRoutines{{
    {KV6LoggerClass::Jov1Jov3, &JovMetaDataDump},
    {KV6LoggerClass::Jov3a, &JovMetaDataDump},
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
