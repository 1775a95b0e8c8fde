#pragma once

// Filling a data set from the Jov images a legacy data file rebuilt, and the file's user fields
// as one graph comment.

#include "loggermodel/KV6LoggerDeclarationsDataSet.h"

#include <QString>

#include <array>
#include <cstdint>

namespace kvw {

class TKV6Jov1Jov3LoggerMemoryImages;

struct TLegacyUserField {
    QString Label;
    QString Value;
};
using TLegacyUserFields = std::array<TLegacyUserField, 10>;

// What only the file tells.
struct TLegacyFileFacts {
    QString FileName;  // absolute
    std::uint16_t FileVersion = 0;
    std::uint16_t WriterVersion = 0;  // v: version (v div 100).(v mod 100)
    TDateTime LoggerTime = 0;
};

void FillDataSetFromLegacyImages(const TKV6Jov1Jov3LoggerMemoryImages& images, const TLegacyFileFacts& facts,
                                 TKV6LoggerDataSet& dataSet);

// The comment's lines, in field order: "V" for a value without label, "L: " for a label without
// value (none when the label begins with "Field"), "L: V" for both; nothing for neither.
QStringList LegacyUserFieldLines(const TLegacyUserFields& fields);
// Appends one comment of those lines when there is at least one.
void AppendLegacyUserFieldsComment(const TLegacyUserFields& fields, TKV6LoggerDataSet& dataSet);

}  // namespace kvw
