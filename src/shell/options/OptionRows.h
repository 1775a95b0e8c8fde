#pragma once

// One row of an options page's record table: a control, the setting it edits (by section and key of
// the settings file) and how the value is shown, limited and stored. The pages list their rows; the
// binder builds the controls from them and copies values both ways.

#include <cstdint>

namespace kvw {

enum class TOptionKind : std::uint8_t {
    Check,     // check box: a Boolean (or a 0/1 number)
    Radios,    // radio buttons in a group: the value of the checked one
    IntSpin,   // whole numbers between Minimum and Maximum
    RealSpin,  // number spin edit
    Edit,      // single-line text
    Secret,    // password edit of a wrapped setting text (keys and passwords, 32 characters)
    Memo,      // lines of a list
    History,   // history combo
    MultiLine, // comma list with its list editor
    Folder,    // folder combo
    Colour,    // colour selector: a colour number
    DropDown,  // fixed list: the item's value
};

namespace OptionFlag {
inline constexpr unsigned Trim = 1;             // stored without leading and trailing blanks
inline constexpr unsigned Temperature = 2;      // Celsius stored, the display unit shown
inline constexpr unsigned TemperatureDelta = 4; // a temperature difference likewise
inline constexpr unsigned Detent = 8;           // steps snap to the increment
inline constexpr unsigned Hidden = 16;          // never shown, still stored
} // namespace OptionFlag

struct TOptionRow
{
    const char* Name = "";    // object name of the control
    const char* Caption = ""; // Radios and DropDown: the items, separated by "|"
    TOptionKind Kind = TOptionKind::Check;
    const char* Section = "";
    const char* Key = "";
    double Minimum = 0;
    double Maximum = 0;
    double Increment = 1; // RealSpin
    int Decimals = 0;     // RealSpin
    unsigned Flags = 0;
    const char* Values = nullptr;  // Radios and DropDown: the value of each item ("1|0"); none: the index
    int DefaultIndex = 0;          // Radios and DropDown: the item a value outside Values shows
    const char* History = nullptr; // "Section/Key" of the most-recent list of a combo
    int MaxLength = 0;             // Edit: the longest text that can be typed
    const char* Title = nullptr;   // Radios: the group's caption
};

// Short forms for the page tables.
constexpr TOptionRow CheckRow(const char* name, const char* caption, const char* section, const char* key,
                              unsigned flags = 0)
{
    return {.Name = name, .Caption = caption, .Kind = TOptionKind::Check, .Section = section, .Key = key,
            .Flags = flags};
}

constexpr TOptionRow RadiosRow(const char* name, const char* title, const char* items, const char* section,
                               const char* key, const char* values = nullptr, int defaultIndex = 0)
{
    return {.Name = name, .Caption = items, .Kind = TOptionKind::Radios, .Section = section, .Key = key,
            .Values = values, .DefaultIndex = defaultIndex, .Title = title};
}

constexpr TOptionRow IntSpinRow(const char* name, const char* caption, const char* section, const char* key,
                                int minimum, int maximum)
{
    return {.Name = name, .Caption = caption, .Kind = TOptionKind::IntSpin, .Section = section, .Key = key,
            .Minimum = double(minimum), .Maximum = double(maximum)};
}

constexpr TOptionRow RealSpinRow(const char* name, const char* caption, const char* section, const char* key,
                                 double minimum, double maximum, double increment, int decimals,
                                 unsigned flags = 0)
{
    return {.Name = name, .Caption = caption, .Kind = TOptionKind::RealSpin, .Section = section, .Key = key,
            .Minimum = minimum, .Maximum = maximum, .Increment = increment, .Decimals = decimals,
            .Flags = flags};
}

constexpr TOptionRow TextRow(TOptionKind kind, const char* name, const char* caption, const char* section,
                             const char* key, unsigned flags = 0, const char* history = nullptr,
                             int maxLength = 0)
{
    return {.Name = name, .Caption = caption, .Kind = kind, .Section = section, .Key = key, .Flags = flags,
            .History = history, .MaxLength = maxLength};
}

constexpr TOptionRow ColourRow(const char* name, const char* caption, const char* section, const char* key)
{
    return {.Name = name, .Caption = caption, .Kind = TOptionKind::Colour, .Section = section, .Key = key};
}

constexpr TOptionRow DropDownRow(const char* name, const char* caption, const char* items, const char* section,
                                 const char* key, const char* values = nullptr)
{
    return {.Name = name, .Caption = items, .Kind = TOptionKind::DropDown, .Section = section, .Key = key,
            .Values = values, .Title = caption};
}

} // namespace kvw
