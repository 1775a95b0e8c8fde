/*
 * Turns a colour value into its identifier by looking it up in two constant tables, and hands out
 * the same tables as read-only spans. The tables hold bare names: the prefix is added only when
 * ColourToIdent builds its result, so it depends on which table the match came from. Nothing here
 * changes at run time, so the functions can be called in any order.
 */
#include "loggermodel/KV6ColourIdentifiers.h"

#include <array>

namespace kvw {

namespace {

// The sixteen basic colour names, then "no colour" and the default colour. Values as 00BBGGRRh.
constexpr TColourIdentifier kBasic[] = {
    {0x000000, "Black"},
    {0x000080, "Maroon"},
    {0x008000, "Green"},
    {0x008080, "Olive"},
    {0x800000, "Navy"},
    {0x800080, "Purple"},
    {0x808000, "Teal"},
    {0x808080, "Gray"},
    {0xC0C0C0, "Silver"},
    {0x0000FF, "Red"},
    {0x00FF00, "Lime"},
    {0x00FFFF, "Yellow"},
    {0xFF0000, "Blue"},
    {0xFF00FF, "Fuchsia"},
    {0xFFFF00, "Aqua"},
    {0xFFFFFF, "White"},
    {kNoColour, "None"},
    {0x20000000, "Default"},
};

// Every web colour whose value is not already a basic colour, one spelling each.
constexpr TColourIdentifier kWeb[] = {
    {0xFFF8F0, "AliceBlue"},
    {0xD7EBFA, "AntiqueWhite"},
    {0xD4FF7F, "Aquamarine"},
    {0xFFFFF0, "Azure"},
    {0xDCF5F5, "Beige"},
    {0xC4E4FF, "Bisque"},
    {0xCDEBFF, "BlanchedAlmond"},
    {0xE22B8A, "BlueViolet"},
    {0x2A2AA5, "Brown"},
    {0x87B8DE, "BurlyWood"},
    {0xA09E5F, "CadetBlue"},
    {0x00FF7F, "Chartreuse"},
    {0x1E69D2, "Chocolate"},
    {0x507FFF, "Coral"},
    {0xED9564, "CornflowerBlue"},
    {0xDCF8FF, "Cornsilk"},
    {0x3C14DC, "Crimson"},
    {0x8B0000, "DarkBlue"},
    {0x8B8B00, "DarkCyan"},
    {0x0B86B8, "DarkGoldenrod"},
    {0xA9A9A9, "DarkGray"},
    {0x006400, "DarkGreen"},
    {0x6BB7BD, "DarkKhaki"},
    {0x8B008B, "DarkMagenta"},
    {0x2F6B55, "DarkOliveGreen"},
    {0x008CFF, "DarkOrange"},
    {0xCC3299, "DarkOrchid"},
    {0x00008B, "DarkRed"},
    {0x7A96E9, "DarkSalmon"},
    {0x8FBC8F, "DarkSeaGreen"},
    {0x8B3D48, "DarkSlateBlue"},
    {0x4F4F2F, "DarkSlateGray"},
    {0xD1CE00, "DarkTurquoise"},
    {0xD30094, "DarkViolet"},
    {0x9314FF, "DeepPink"},
    {0xFFBF00, "DeepSkyBlue"},
    {0x696969, "DimGray"},
    {0xFF901E, "DodgerBlue"},
    {0x2222B2, "Firebrick"},
    {0xF0FAFF, "FloralWhite"},
    {0x228B22, "ForestGreen"},
    {0xDCDCDC, "Gainsboro"},
    {0xFFF8F8, "GhostWhite"},
    {0x00D7FF, "Gold"},
    {0x20A5DA, "Goldenrod"},
    {0x2FFFAD, "GreenYellow"},
    {0xF0FFF0, "Honeydew"},
    {0xB469FF, "HotPink"},
    {0x5C5CCD, "IndianRed"},
    {0x82004B, "Indigo"},
    {0xF0FFFF, "Ivory"},
    {0x8CE6F0, "Khaki"},
    {0xFAE6E6, "Lavender"},
    {0xF5F0FF, "LavenderBlush"},
    {0x00FC7C, "LawnGreen"},
    {0xCDFAFF, "LemonChiffon"},
    {0xE6D8AD, "LightBlue"},
    {0x8080F0, "LightCoral"},
    {0xFFFFE0, "LightCyan"},
    {0xD2FAFA, "LightGoldenrodYellow"},
    {0xD3D3D3, "LightGray"},
    {0x90EE90, "LightGreen"},
    {0xC1B6FF, "LightPink"},
    {0x7AA0FF, "LightSalmon"},
    {0xAAB220, "LightSeaGreen"},
    {0xFACE87, "LightSkyBlue"},
    {0x998877, "LightSlateGray"},
    {0xDEC4B0, "LightSteelBlue"},
    {0xE0FFFF, "LightYellow"},
    {0x32CD32, "LimeGreen"},
    {0xE6F0FA, "Linen"},
    {0xAACD66, "MediumAquamarine"},
    {0xCD0000, "MediumBlue"},
    {0xD355BA, "MediumOrchid"},
    {0xDB7093, "MediumPurple"},
    {0x71B33C, "MediumSeaGreen"},
    {0xEE687B, "MediumSlateBlue"},
    {0x9AFA00, "MediumSpringGreen"},
    {0xCCD148, "MediumTurquoise"},
    {0x8515C7, "MediumVioletRed"},
    {0x701919, "MidnightBlue"},
    {0xFAFFF5, "MintCream"},
    {0xE1E4FF, "MistyRose"},
    {0xB5E4FF, "Moccasin"},
    {0xADDEFF, "NavajoWhite"},
    {0xE6F5FD, "OldLace"},
    {0x238E6B, "OliveDrab"},
    {0x00A5FF, "Orange"},
    {0x0045FF, "OrangeRed"},
    {0xD670DA, "Orchid"},
    {0xAAE8EE, "PaleGoldenrod"},
    {0x98FB98, "PaleGreen"},
    {0xEEEEAF, "PaleTurquoise"},
    {0x9370DB, "PaleVioletRed"},
    {0xD5EFFF, "PapayaWhip"},
    {0xB9DAFF, "PeachPuff"},
    {0x3F85CD, "Peru"},
    {0xCBC0FF, "Pink"},
    {0xDDA0DD, "Plum"},
    {0xE6E0B0, "PowderBlue"},
    {0x8F8FBC, "RosyBrown"},
    {0xE16941, "RoyalBlue"},
    {0x13458B, "SaddleBrown"},
    {0x7280FA, "Salmon"},
    {0x60A4F4, "SandyBrown"},
    {0x578B2E, "SeaGreen"},
    {0xEEF5FF, "Seashell"},
    {0x2D52A0, "Sienna"},
    {0xEBCE87, "SkyBlue"},
    {0xCD5A6A, "SlateBlue"},
    {0x908070, "SlateGray"},
    {0xFAFAFF, "Snow"},
    {0x7FFF00, "SpringGreen"},
    {0xB48246, "SteelBlue"},
    {0x8CB4D2, "Tan"},
    {0xD8BFD8, "Thistle"},
    {0x4763FF, "Tomato"},
    {0xD0E040, "Turquoise"},
    {0xEE82EE, "Violet"},
    {0xB3DEF5, "Wheat"},
    {0xF5F5F5, "WhiteSmoke"},
    {0x32CD9A, "YellowGreen"},
};

}  // namespace

// The span covers the whole table, including the "None" and "Default" rows after the sixteen
// colours, so a caller that wants only real colours has to skip those two itself.
std::span<const TColourIdentifier> BasicColourIdentifiers()
{
    // The span takes its length from the array, so a row added to the table reaches callers with
    // no count to update. The array has static storage, so the view stays valid after the return.
    return kBasic;
}

// Colours that also have a basic name are absent here: 0x0000FF is found only as "Red" in the
// basic table. A full list of named colours therefore needs both spans.
std::span<const TColourIdentifier> WebColourIdentifiers()
{
    return kWeb;
}

// Compares the whole value for equality, with no nearest match: 0x00A5FF passes through the basic
// table unmatched, meets "Orange" in the web table and gives "clWebOrange", while 0x00A5FE gives
// an empty string.
QString ColourToIdent(TColor colour)
{
    // Searched first so that a basic name wins should a value ever stand in both tables: 0x808080
    // returns "clGray" here and the web table is not read.
    for (const TColourIdentifier& entry : kBasic)
        if (entry.Colour == colour)
            return QStringLiteral("cl") + QLatin1String(entry.Name);
    // These names need the longer prefix, as the table stores them without it: 0xA9A9A9 is stored
    // as "DarkGray" and becomes "clWebDarkGray".
    for (const TColourIdentifier& entry : kWeb)
        if (entry.Colour == colour)
            return QStringLiteral("clWeb") + QLatin1String(entry.Name);
    // An unnamed colour is an ordinary outcome, not an error, so callers must test for the empty
    // string before using the result as an identifier.
    return {};
}

}  // namespace kvw
