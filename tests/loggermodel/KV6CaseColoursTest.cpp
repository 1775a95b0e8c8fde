/*
 * Checks the colour handling for logger cases: conversion to hue, saturation and lightness, the
 * nearest palette colour by RGB and by hue, the match that combines both, names for display, and
 * the table of case IDs. Colours are integers with red in the lowest byte, so 0x0000FF is red and
 * literals read backwards compared with web notation. The named colour tables are held against the
 * values Qt knows for the same names.
 */
#include "loggermodel/KV6CaseColours.h"
#include "loggermodel/KV6ColourIdentifiers.h"

#include <QColor>

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(CaseColours, HslOnTheColourDialogScales)
{
    struct Case { TColor colour; int h, s, l; };
    // Hue runs from 0 to 239, saturation and lightness from 0 to 240. Blue, two thirds round the
    // circle, is 239 * 2 / 3 = 159.3, rounded to 159. Greys have no hue and report 0, the same as
    // red.
    const Case cases[] = {
        {0x0000FF, 0, 240, 120},   {0x00FF00, 80, 240, 120}, {0xFF0000, 159, 240, 120}, {0xFFFFFF, 0, 0, 240},
        {0x000000, 0, 0, 0},       {0x808080, 0, 0, 120},    {0x00FFFF, 40, 240, 120},  {0xDCF5F5, 40, 133, 219},
        {0x004080, 20, 240, 60},   {0xFF00FF, 199, 240, 120},
    };
    for (const Case& c : cases) {
        const THSL hsl = ColourToHSL(c.colour);
        EXPECT_EQ(hsl.Hue, c.h) << std::hex << c.colour;
        EXPECT_EQ(hsl.Saturation, c.s) << std::hex << c.colour;
        EXPECT_EQ(hsl.Lightness, c.l) << std::hex << c.colour;
    }
}

TEST(CaseColours, NearestByRgbAndByHue)
{
    struct Case { TColor colour; const char* byRgb; const char* byHue; TColor matched; };
    // RGB distance is the sum of the channel differences: 0x004080 is red 128, green 64, blue 0,
    // so pure red is 127 + 64 = 191 away and orange 127 + 101 = 228. Red by hue gives Black
    // because both have hue 0 and the lower index wins.
    const Case cases[] = {
        {0x004080, "Red", "Orange", 0x00A5FF},     // distance 191 to red; hue 20 nearer orange's 26
        {0x00C0C0, "Orange", "Yellow", 0x00FFFF},  // distance 90 to orange; hue 40 is yellow's
        {0xDCF5F5, "Beige", "Yellow", 0xDCF5F5},   // beige shares yellow's hue: the lower index wins
        {0x606060, "Gray", "Black", 0x808080},     // a grey by hue is black: falls back to RGB
        {0x0000FF, "Red", "Black", 0x0000FF},      // an exact palette colour matches itself
        {0xF0F0F0, "Beige", "Black", 0xDCF5F5},  // a light grey lies nearer beige than white
        {0xFAFAFA, "White", "Black", 0xFFFFFF},
        {kNoColour, "White", "Black", 0xFFFFFF},   // "no colour" is no palette entry
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NearestCaseColourName(c.colour), QLatin1String(c.byRgb)) << std::hex << c.colour;
        EXPECT_EQ(NearestCaseColourNameByHue(c.colour), QLatin1String(c.byHue)) << std::hex << c.colour;
        // The hue match decides unless the colour is itself in the palette, as beige is, or the
        // hue gives Black; then the RGB match is used.
        EXPECT_EQ(MatchedCaseColour(c.colour), c.matched) << std::hex << c.colour;
    }
    EXPECT_EQ(NearestCaseColourIndex(0x004080), 3);
    EXPECT_EQ(NearestCaseColourIndexByHue(0x004080), 9);
    // The two colours are not compared with each other but by the palette entry each is nearest
    // to: red for both here, at distances 15 and 32.
    EXPECT_TRUE(SameNearestCaseColour(0x0000F0, 0x1010FF));
    EXPECT_FALSE(SameNearestCaseColour(0x004080, 0x00C0C0));
    EXPECT_TRUE(SameNearestCaseColourByHue(0x00C0C0, 0xDCF5F5));
    // The matched name is the display name, "Web Orange", while the palette lookup calls the same
    // entry "Orange".
    EXPECT_EQ(MatchedCaseColourName(0x004080), QStringLiteral("Web Orange"));
}

TEST(CaseColours, DisplayNames)
{
    // Web names get a prefix and are split into words. A colour without a name is written as hex
    // in red, green, blue order with leading zeros kept, so 0x563412 becomes #123456.
    const std::pair<TColor, const char*> cases[] = {
        {0x000000, "Black"},      {0x808080, "Gray"},   {0x0000FF, "Red"},       {0xFF0000, "Blue"},
        {0x008000, "Green"},      {0x00FFFF, "Yellow"}, {0xFFFFFF, "White"},     {0x800080, "Purple"},
        {0x00A5FF, "Web Orange"}, {0xDCF5F5, "Web Beige"}, {0xD2FAFA, "Web Light Goldenrod Yellow"},
        {0xC0DCC0, "#C0DCC0"}, {kNoColour, "None"}, {0x563412, "#123456"}, {0x0A0B0C, "#0C0B0A"},
    };
    for (const auto& [colour, name] : cases)
        EXPECT_EQ(ColourDisplayName(colour), QLatin1String(name)) << std::hex << colour;
}

TEST(CaseColours, WebIdentifiersHoldTheStandardValues)
{
    for (const TColourIdentifier& entry : WebColourIdentifiers()) {
        // A name Qt does not know gives an invalid colour, and the assertion stops there instead
        // of comparing meaningless channels.
        const QColor standard = QColor::fromString(QString::fromLatin1(entry.Name).toLower());
        ASSERT_TRUE(standard.isValid()) << entry.Name;
        EXPECT_EQ(RGBColour(standard.red(), standard.green(), standard.blue()), entry.Colour) << entry.Name;
    }
    // Only the first 16 entries are compared; taking them requires the table to hold at least that
    // many.
    for (const TColourIdentifier& entry : BasicColourIdentifiers().first(16)) {
        const QColor standard = QColor::fromString(QString::fromLatin1(entry.Name).toLower());
        ASSERT_TRUE(standard.isValid()) << entry.Name;
        EXPECT_EQ(RGBColour(standard.red(), standard.green(), standard.blue()), entry.Colour) << entry.Name;
    }
}

TEST(CaseColours, TextColourTintAndRectangles)
{
    EXPECT_EQ(BlackOrWhiteForBackground(0x808080), 0x000000u);
    // The switch from white to black text lies between the greys 0x7F and 0x80.
    EXPECT_EQ(BlackOrWhiteForBackground(0x7F7F7F), 0xFFFFFFu);
    EXPECT_EQ(BlackOrWhiteForBackground(0x00FFFF), 0x000000u);
    EXPECT_EQ(BlackOrWhiteForBackground(0xFF0000), 0xFFFFFFu);

    EXPECT_EQ(TintColour(0x000000, 50, 255), 0x808080u);  // 127.5 to the even 128
    // Each channel moves by the percentage towards the last argument: 255 less 25 percent is
    // 191.25, rounded to 0xBF. At 100 percent the target remains, at 0 the colour is unchanged.
    EXPECT_EQ(TintColour(0xFFFFFF, 25, 0), 0xBFBFBFu);
    EXPECT_EQ(TintColour(0x0000FF, 100, 0), 0x000000u);
    EXPECT_EQ(TintColour(0x102030, 0, 255), 0x102030u);

    const TRealRect rect{0.0, 0.0, 10.0, 5.0};
    // All edges belong to the rectangle, so its corners count as inside.
    EXPECT_TRUE(PointInRealRect(rect, 0.0, 5.0));
    EXPECT_TRUE(PointInRealRect(rect, 10.0, 0.0));
    EXPECT_FALSE(PointInRealRect(rect, 10.000001, 1.0));
    EXPECT_FALSE(PointInRealRect(rect, 1.0, -0.1));
    EXPECT_TRUE(SegmentInRealRect(rect, 0.0, 0.0, 10.0, 5.0));
    // One end outside is enough to reject the segment.
    EXPECT_FALSE(SegmentInRealRect(rect, 0.0, 0.0, 11.0, 5.0));
}

TEST(CaseIdentities, TableRowsAndOutOfRangeIds)
{
    EXPECT_EQ(CaseIDName(18), QStringLiteral("Medical General"));
    EXPECT_EQ(CaseIDColourName(18), QStringLiteral("Beige"));
    EXPECT_EQ(CaseIDShortName(10), QStringLiteral("OzlGrnPA"));
    EXPECT_EQ(CaseIDEntry(8).ProbePicture, 2);
    EXPECT_EQ(CaseIDEntry(7).ProbePicture, 1);
    EXPECT_TRUE(CaseIDIsDesignatedUse(13));
    EXPECT_FALSE(CaseIDIsDesignatedUse(18));
    EXPECT_EQ(CaseIDColour(4), 0x00A5FFu);
    EXPECT_EQ(CaseIDCaseColour(0), kNoColour);
    EXPECT_EQ(CaseIDColour(1), kNoColour);
    // A case without a colour still gets a palette colour, since kNoColour is matched to white.
    EXPECT_NE(MatchedCaseColour(CaseIDColour(1)), kNoColour);
    EXPECT_EQ(GetCaseIDName(21), QStringLiteral("Ostrel Yellow"));

    // IDs come from logger memory and files: anything beyond the table reads as "Unknown".
    for (int id : {22, 100, 255, -1, 100000}) {
        // ID 21 above still has a name, so 22 is the first beyond the table. Negative IDs must be
        // caught as well as large ones.
        EXPECT_EQ(CaseIDName(id), QStringLiteral("Unknown")) << id;
        EXPECT_EQ(CaseIDColour(id), kNoColour) << id;
        EXPECT_FALSE(CaseIDIsDesignatedUse(id)) << id;
        EXPECT_EQ(CaseIDEntry(id).LoggerPicture, 0) << id;
    }
}

}  // namespace
}  // namespace kvw
