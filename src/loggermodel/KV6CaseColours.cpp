/*
 * Matches arbitrary colours to a fixed ten-colour palette and looks up the names, colours and
 * other properties of case IDs. One search serves two measures, RGB distance and hue difference;
 * MatchedCaseColour combines them, and the name and comparison routines build on the resulting
 * palette index. Case IDs go through CaseIDEntry, which handles the range check for the routines
 * that read a row. The tables are constant and nothing else is shared, so calls may come in any
 * order.
 */
#include "loggermodel/KV6CaseColours.h"

#include "foundation/Rounding.h"
#include "loggermodel/KV6ColourIdentifiers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kvw {

namespace {

struct TCaseColour {
    TColor Colour;
    const char* Name;
};

// Index 1..10 is position + 1.
constexpr std::array<TCaseColour, kCaseColourCount> kCasePalette = {{
    {0x000000, "Black"},
    {0x808080, "Gray"},
    {0x0000FF, "Red"},
    {0xFF0000, "Blue"},
    {0x008000, "Green"},
    {0x00FFFF, "Yellow"},
    {0xFFFFFF, "White"},
    {0x800080, "Purple"},
    {0x00A5FF, "Orange"},
    {0xDCF5F5, "Beige"},
}};

// The position of a row is its case ID, so inserting or reordering rows changes what stored IDs
// mean.
constexpr std::array<TCaseIDEntry, kCaseIDCount> kCaseIDs = {{
    {"Unknown", "Unknown", 0, kNoColour, 0, 1, 1, 1, {2, 12, 12, 0}},
    {"None", "None", 0, kNoColour, 1, 1, 1, 1, {2, 12, 12, 0}},
    {"Yolt", "Yolt", 0, 0x00FFFF, 2, 1, 1, 1, {1, 6, 12, 0}},
    {"Inland", "Inland", 0, 0x00FFFF, 3, 1, 1, 1, {2, 0, 12, 0}},
    {"Export", "Export", 0, 0x00A5FF, 4, 1, 1, 1, {2, 0, 12, 0}},
    {"Quorvane", "Quorvane", 0, 0x0000FF, 5, 2, 1, 1, {2, 6, 12, 0}},
    {"Belmarith", "Belmarith", 0, 0x0000FF, 3, 0, 1, 1, {2, 0, 12, 0}},
    {"Humidity", "RH", 0, 0xDCF5F5, 11, 4, 1, 1, {2, 0, 12, 1}},
    {"Humidity Probe AT203", "RHPA", 0, 0xDCF5F5, 11, 4, 1, 2, {3, 0, 12, 1}},
    {"Ostrel Green", "OzlGrn", 0, 0x008000, 6, 5, 1, 1, {2, 6, 12, 0}},
    {"Ostrel Green Probe AT203", "OzlGrnPA", 0, 0x008000, 6, 5, 1, 2, {3, 0, 12, 0}},
    {"Nivaro Blue Probe YSI", "Nivr", 0, 0xFF0000, 7, 6, 1, 2, {3, 2, 12, 0}},
    {"Scientific Beige", "ScBge", 1, 0xDCF5F5, 10, 8, 2, 1, {2, 0, 12, 0}},
    {"Medical Red", "MedRed", 1, 0x0000FF, 5, 9, 2, 1, {2, 0, 12, 0}},
    {"Medical Green", "MedGrn", 1, 0x008000, 6, 9, 2, 1, {2, 0, 12, 0}},
    {"Medical Yellow", "MedYel", 1, 0x00FFFF, 8, 9, 2, 1, {2, 0, 12, 0}},
    {"Medical Blue", "MedBlu", 1, 0xFF0000, 7, 9, 2, 1, {2, 0, 12, 0}},
    {"Scientific Blue", "ScBlu", 0, 0xFF0000, 7, 8, 1, 1, {2, 0, 12, 0}},
    {"Medical General", "Med", 0, 0xDCF5F5, 10, 9, 1, 1, {2, 0, 12, 0}},
    {"Lo-Temp Blue YSI", "LTBluY", 0, 0xFF0000, 7, 8, 1, 1, {2, 2, 12, 0}},
    {"Ostrel Red", "OzlRed", 0, 0x0000FF, 5, 5, 1, 1, {2, 0, 12, 0}},
    {"Ostrel Yellow", "OzlYel", 0, 0x00FFFF, 8, 5, 1, 1, {2, 0, 12, 0}},
}};

int RGBDistance(TColor a, TColor b)
{
    // Sum of the three component differences, 0 to 765. The top byte plays no part, so kNoColour
    // measures the same as white.
    return std::abs(RedOf(a) - RedOf(b)) + std::abs(GreenOf(a) - GreenOf(b)) + std::abs(BlueOf(a) - BlueOf(b));
}

// Index 1..10 of the palette entry with the smallest distance; the first wins a tie.
template <typename Distance>
int NearestIndex(Distance distance)
{
    int best = 1;
    int bestDistance = distance(kCasePalette[0].Colour);
    for (int index = 2; index <= kCaseColourCount; ++index) {
        const int d = distance(kCasePalette[static_cast<std::size_t>(index - 1)].Colour);
        // The strict comparison is what lets the lower index win a tie; the hue matching relies on
        // it.
        if (d < bestDistance) {
            best = index;
            bestDistance = d;
        }
    }
    return best;
}

// "clWebOrange" -> "Web Orange".
QString IdentToDisplayName(const QString& ident)
{
    if (!ident.startsWith(QLatin1String("cl")))
        return ident;
    QString name;
    const QString rest = ident.mid(2);
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (i > 0 && rest[i].isUpper())
            name += QLatin1Char(' ');
        name += rest[i];
    }
    return name;
}

}  // namespace

THSL ColourToHSL(TColor colour)
{
    const double r = RedOf(colour) / 255.0;
    const double g = GreenOf(colour) / 255.0;
    const double b = BlueOf(colour) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double l = (max + min) / 2.0;
    double h = 0.0;
    double s = 0.0;
    // Greys, black and white skip this block and keep hue 0 and saturation 0, which also avoids
    // dividing by a zero spread.
    if (max != min) {
        const double d = max - min;
        s = l >= 0.5 ? d / (2.0 - max - min) : d / (max + min);
        if (r == max)
            h = (g - b) / d;
        else if (g == max)
            h = 2.0 + (b - r) / d;
        else
            h = 4.0 + (r - g) / d;
        // Turns sixths of the colour circle into a fraction of it. Purple, with red and blue
        // equal, starts at -1, becomes -1/6 and wraps to 5/6, which scales to hue 199.
        h /= 6.0;
        if (h < 0.0)
            h += 1.0;
    }
    return THSL{static_cast<int>(Round(h * 239.0)), static_cast<int>(Round(s * 240.0)),
                static_cast<int>(Round(l * 240.0))};
}

int ColourHue(TColor colour)
{
    return ColourToHSL(colour).Hue;
}

QString ColourDisplayName(TColor colour)
{
    const QString ident = ColourToIdent(colour);
    if (!ident.isEmpty())
        return IdentToDisplayName(ident);
    // Written in the order red, green, blue, the reverse of the bytes in TColor: 00A5FEh would
    // read #FEA500.
    return QStringLiteral("#%1%2%3")
        .arg(RedOf(colour), 2, 16, QLatin1Char('0'))
        .arg(GreenOf(colour), 2, 16, QLatin1Char('0'))
        .arg(BlueOf(colour), 2, 16, QLatin1Char('0'))
        .toUpper();
}

TColor BlackOrWhiteForBackground(TColor colour)
{
    const double luminance = 0.299 * RedOf(colour) + 0.587 * GreenOf(colour) + 0.114 * BlueOf(colour);
    // Gives white on dark backgrounds and black on light ones, switching at half luminance. Pure
    // red has 0.299 of full luminance and gets white; yellow has 0.886 and gets black.
    return 1.0 - luminance / 255.0 >= 0.5 ? 0xFFFFFF : 0x000000;
}

TColor TintColour(TColor colour, double percent, int level)
{
    const auto tint = [percent, level](int component) {
        // Moves a component the given percentage of the way to level: 55 at 50 percent towards 255
        // becomes 155. The clamp is needed because RGBColour keeps only the low 8 bits, so 256
        // would turn into 0.
        return std::clamp<int>(component + static_cast<int>(Round(percent * (level - component) / 100.0)), 0, 255);
    };
    return RGBColour(tint(RedOf(colour)), tint(GreenOf(colour)), tint(BlueOf(colour)));
}

bool PointInRealRect(const TRealRect& rect, double x, double y)
{
    // The edges count as inside. A rectangle with Left above Right or Top above Bottom contains no
    // point.
    return x >= rect.Left && x <= rect.Right && y >= rect.Top && y <= rect.Bottom;
}

bool SegmentInRealRect(const TRealRect& rect, double x1, double y1, double x2, double y2)
{
    // A rectangle is convex, so two ends inside mean the whole segment is inside. A segment that
    // merely crosses the rectangle gives false.
    return PointInRealRect(rect, x1, y1) && PointInRealRect(rect, x2, y2);
}

int NearestCaseColourIndex(TColor colour)
{
    return NearestIndex([colour](TColor entry) { return RGBDistance(colour, entry); });
}

TColor NearestCaseColour(TColor colour)
{
    return CaseColourByIndex(NearestCaseColourIndex(colour));
}

QString NearestCaseColourName(TColor colour)
{
    return CaseColourNameByIndex(NearestCaseColourIndex(colour));
}

bool SameNearestCaseColour(TColor a, TColor b)
{
    return NearestCaseColourIndex(a) == NearestCaseColourIndex(b);
}

int NearestCaseColourIndexByHue(TColor colour)
{
    const int hue = ColourHue(colour);
    // Black, gray, red and white all have hue 0, so black takes their ties; beige has the hue of
    // yellow and loses to it. Gray, red, white and beige are therefore never the answer here.
    return NearestIndex([hue](TColor entry) { return std::abs(hue - ColourHue(entry)); });
}

TColor NearestCaseColourByHue(TColor colour)
{
    return CaseColourByIndex(NearestCaseColourIndexByHue(colour));
}

QString NearestCaseColourNameByHue(TColor colour)
{
    return CaseColourNameByIndex(NearestCaseColourIndexByHue(colour));
}

bool SameNearestCaseColourByHue(TColor a, TColor b)
{
    // Compares hue matches only, so red, gray and white count as the same colour, all of them
    // matching black.
    return NearestCaseColourIndexByHue(a) == NearestCaseColourIndexByHue(b);
}

TColor MatchedCaseColour(TColor colour)
{
    const TColor nearest = NearestCaseColour(colour);
    // An exact palette colour must return before the hue step, which would turn beige into yellow.
    if (nearest == colour)
        return colour;
    const TColor byHue = NearestCaseColourByHue(colour);
    // Hue is preferred because a dark shade can lie nearest to black in RGB: 640000h is 100 from
    // black and 155 from blue, yet its hue gives blue. A hue match of black also stands for red
    // and the greys, so the RGB match decides then.
    return byHue != 0 ? byHue : nearest;
}

QString MatchedCaseColourName(TColor colour)
{
    // The name comes from ColourDisplayName and not from the palette's own Name, so its wording
    // can differ from NearestCaseColourName.
    return ColourDisplayName(MatchedCaseColour(colour));
}

TColor CaseColourByIndex(int index)
{
    // The 0 returned here equals the palette's black, so a caller cannot tell a bad index from
    // index 1 by the colour; CaseColourNameByIndex gives an empty name instead.
    if (index < 1 || index > kCaseColourCount)
        return 0;
    return kCasePalette[static_cast<std::size_t>(index - 1)].Colour;
}

QString CaseColourNameByIndex(int index)
{
    if (index < 1 || index > kCaseColourCount)
        return {};
    return QLatin1String(kCasePalette[static_cast<std::size_t>(index - 1)].Name);
}

const TCaseIDEntry& CaseIDEntry(int id)
{
    // Negative IDs fall back to row 0 as well. The reference is to constant static data and stays
    // valid.
    if (id < 0 || id >= kCaseIDCount)
        return kCaseIDs[0];
    return kCaseIDs[static_cast<std::size_t>(id)];
}

QString CaseIDName(int id)
{
    return QLatin1String(CaseIDEntry(id).Name);
}

QString GetCaseIDName(int id)
{
    return CaseIDName(id);
}

bool CaseIDIsDesignatedUse(int id)
{
    return CaseIDEntry(id).DesignatedUse != 0;
}

TColor CaseIDColour(int id)
{
    return CaseIDEntry(id).CaseColour;
}

TColor CaseIDCaseColour(int id)
{
    return CaseIDColour(id);
}

QString CaseIDColourName(int id)
{
    // The name goes through the RGB match. Rows 0 and 1 hold kNoColour, whose low three bytes are
    // all FFh, so they are named White.
    return NearestCaseColourName(CaseIDColour(id));
}

QString CaseIDShortName(int id)
{
    return QLatin1String(CaseIDEntry(id).ShortName);
}

}  // namespace kvw
