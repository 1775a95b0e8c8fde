#pragma once

#include <QByteArray>

namespace kvw {

// The program's built-in secrets. Each is the default of a setting: the settings layer installs
// the configured values at start-up with SetBuiltInKeys, tests install their own. Packed memory
// images, default-key digests, wrapped setting texts and logger pass-phrase digests only agree
// between installations that use the same values, so the defaults never change.
// None of these is ever logged, shown or put in a report.
struct TBuiltInKeys
{
    QByteArray ScrambledSettingTextKey;   // 16 bytes; descrambled, it wraps secret setting texts
    QByteArray ScrambledDefaultDigestKey; // 32 bytes; descrambled, the default data-file key
    QByteArray ScramblingKey;             // 40 bytes
    QByteArray PassPhraseDigestSalt;      // 32 bytes, appended to every pass phrase before hashing
};

inline constexpr int SettingTextKeyLength = 16;
inline constexpr int DefaultDigestKeyLength = 32;
inline constexpr int ScramblingKeyLength = 40;
inline constexpr int PassPhraseDigestSaltLength = 32;

// The values built into the program.
const TBuiltInKeys& DefaultBuiltInKeys();

// The values in force (the defaults until SetBuiltInKeys). Set once at start-up, before any
// worker thread runs; read from any thread afterwards.
const TBuiltInKeys& CurrentBuiltInKeys();

// Installs configured values. A value of the wrong length is refused and keeps its default;
// returns false when any was refused.
bool SetBuiltInKeys(const TBuiltInKeys& keys);

} // namespace kvw
