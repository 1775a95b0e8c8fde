#pragma once

// The digest a logger holds once the program has protected it with a pass phrase, computed here
// on its own (SHA-256 of the trimmed phrase and the installation's salt, then 10000 rounds over
// the digest and the phrase as given) so that the simulator checks the program, not itself.

#include <QString>

#include <array>
#include <cstdint>

namespace kvw::sim {

using TSimDigest = std::array<std::uint8_t, 32>;

// All zero for a blank phrase: that is how every family stores "no pass phrase".
TSimDigest SimPassPhraseDigest(const QString& phrase);

// The Pavo form: the first 16 characters, trimmed, padded with zeros.
std::array<std::uint8_t, 16> SimPaddedPassPhrase(const QString& phrase);

}  // namespace kvw::sim
