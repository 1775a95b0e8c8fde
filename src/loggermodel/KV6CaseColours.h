#pragma once

// The ten-colour case palette with its matching rules, colour helpers, and the case identity table
// (which model, colour and label a logger wears). Constant data and pure routines.

#include <QString>

#include <array>
#include <cstdint>

namespace kvw {

// A colour as 00BBGGRRh, red in the low byte.
using TColor = std::uint32_t;
inline constexpr TColor kNoColour = 0x1FFFFFFF;

inline constexpr std::uint8_t RedOf(TColor colour) { return static_cast<std::uint8_t>(colour); }
inline constexpr std::uint8_t GreenOf(TColor colour) { return static_cast<std::uint8_t>(colour >> 8); }
inline constexpr std::uint8_t BlueOf(TColor colour) { return static_cast<std::uint8_t>(colour >> 16); }
inline constexpr TColor RGBColour(int red, int green, int blue)
{
    return TColor(red & 0xFF) | TColor(green & 0xFF) << 8 | TColor(blue & 0xFF) << 16;
}

struct THSL {
    int Hue = 0;         // 0..239
    int Saturation = 0;  // 0..240
    int Lightness = 0;   // 0..240
};

struct TRealRect {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

THSL ColourToHSL(TColor colour);
int ColourHue(TColor colour);
QString ColourDisplayName(TColor colour);  // "Gray", "Web Orange" or "#RRGGBB"
TColor BlackOrWhiteForBackground(TColor colour);
TColor TintColour(TColor colour, double percent, int level);
bool PointInRealRect(const TRealRect& rect, double x, double y);
bool SegmentInRealRect(const TRealRect& rect, double x1, double y1, double x2, double y2);

// Palette matching; indexes 1..10, ties to the lower index.
inline constexpr int kCaseColourCount = 10;
int NearestCaseColourIndex(TColor colour);
TColor NearestCaseColour(TColor colour);
QString NearestCaseColourName(TColor colour);
bool SameNearestCaseColour(TColor a, TColor b);
int NearestCaseColourIndexByHue(TColor colour);
TColor NearestCaseColourByHue(TColor colour);
QString NearestCaseColourNameByHue(TColor colour);
bool SameNearestCaseColourByHue(TColor a, TColor b);
TColor MatchedCaseColour(TColor colour);
QString MatchedCaseColourName(TColor colour);
TColor CaseColourByIndex(int index);       // 1..10; black for any other index
QString CaseColourNameByIndex(int index);  // 1..10; empty for any other index

// One row of the case identity table.
struct TCaseIDEntry {
    const char* Name;
    const char* ShortName;
    std::uint8_t DesignatedUse;
    TColor CaseColour;
    std::uint8_t LoggerPicture;
    std::uint8_t LabelPicture;
    std::uint8_t ThirdPicture;
    std::uint8_t ProbePicture;  // 1: no probe, the sensor is inside the case
    std::array<std::uint8_t, 4> Further;
};

inline constexpr int kCaseIDCount = 22;

// Case IDs come from logger memory and data files: an ID beyond the table reads row 0, "Unknown".
const TCaseIDEntry& CaseIDEntry(int id);
QString CaseIDName(int id);
QString GetCaseIDName(int id);
bool CaseIDIsDesignatedUse(int id);
TColor CaseIDColour(int id);
TColor CaseIDCaseColour(int id);
QString CaseIDColourName(int id);
QString CaseIDShortName(int id);

}  // namespace kvw
