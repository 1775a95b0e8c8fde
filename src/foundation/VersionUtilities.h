#pragma once

#include "foundation/DateTimeType.h"

#include <QString>

#include <cstdint>

namespace kvw {

// Four parts, all zero meaning "unknown".
struct TVersionNumber {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t release = 0;
    std::uint16_t build = 0;
    friend bool operator==(const TVersionNumber&, const TVersionNumber&) = default;
};

TVersionNumber GetProgramVersion();  // set by the build
TVersionNumber GetProgramVersionRecord();

QString VersionToShortText(const TVersionNumber& version);   // 6.1
QString VersionToText(const TVersionNumber& version);        // 6.1.0.1
QString VersionToPaddedText(const TVersionNumber& version);  // 6.01.0.001

QString ProgramShortVersionText();
QString ProgramVersionText();
QString ProgramFullVersionText();  // the four parts, "-" and the build suffix
QString ProgramVersionPaddedText();
std::uint16_t ProgramBuildNumber();
QString ProgramBuildNumberText();
TDateTime ProgramFileDate();  // local date-time of the program file; 0 when unreadable

// Decimal parts separated by "."; anything else ends the text; a part above 65535 reads as 0.
TVersionNumber TextToVersion(const QString& text);
int CompareVersions(const TVersionNumber& a, const TVersionNumber& b);  // -1, 0 or 1

}  // namespace kvw
