#pragma once

// The key that signs a data file's body is derived from the key text by 10,000 rounds of SHA-256
// over the text and the configured salt: the same for the same text and salt, so every save and
// load of the process after the first takes it from here. Held in memory only, under a digest of
// text and salt rather than the text itself, and wiped when the process ends.

#include <QByteArray>

namespace kvw {

// False (and an empty key) when the derivation failed.
bool GetKVXDigestKey(const QByteArray& keyText, QByteArray& digestKey);

}  // namespace kvw
