#pragma once

#include <QString>
#include <QStringList>

namespace kvw {

// Defaults that depend on the machine, taken when the settings are first constructed.
QString DefaultDocumentsFolder(); // the user's documents folder, ending in "/"
QString DefaultLoginName();       // the user's login name, the default author of new comments

// A font kept in the settings file as the three keys "<name> Name", "<name> Size", "<name> Color".
struct SettingsFont
{
    QString Name = QStringLiteral("Tahoma");
    int Size = 8;
    int Color = 0; // Windows colour value: blue * 65536 + green * 256 + red
};

// Windows colour values used as defaults.
namespace WinColour {
inline constexpr int Black = 0;
inline constexpr int Maroon = 128;
inline constexpr int Red = 255;
inline constexpr int Green = 32768;
inline constexpr int Olive = 32896;
inline constexpr int Orange = 42495;
inline constexpr int Navy = 8388608;
inline constexpr int Purple = 8388736;
inline constexpr int Teal = 8421376;
inline constexpr int Grey = 8421504;
inline constexpr int Blue = 16711680;
inline constexpr int Magenta = 16711935;
} // namespace WinColour

} // namespace kvw
