#pragma once

// The limits and invariants of loading a KVX file's JSON form, in one place. Each is held by a
// static assertion below, a run-time assertion where it is used, or a test (KVXLoadLimitsTest).
//
// 1. Cap. No file is read, and no text parsed, past kMaxKVXTextBytes: the open refuses a larger
//    file, ReadKVXFileText stops one byte past the cap however the file grows while it is read and
//    refuses it then, and TKVXJSONDocument::Parse refuses a longer text.
// 2. Offsets. The parser keeps byte offsets in 32 bits (NoNode, 2^32 - 1, marks none), and the wide
//    and four-lane readings of samples take bytes at 32-bit offsets from the text's start. Any text
//    within the cap fits both; those readings still leave an array past kWideGatherReach to the
//    one-by-one one, so that neither a larger cap nor a caller without one can make them read
//    elsewhere.
// 3. Text given back. In a text of kGiveBackKVXTextFrom bytes or more, once the parse has read a
//    samples array into numbers and the digest thread has read past the array's end, the array's
//    pages are given back (DiscardPages); nothing reads them again. A smaller text is kept whole
//    to the load's end. The digest ahead covers the body where the file's two ends place it; should the
//    parse find the body elsewhere, the file is read and parsed again, digested as one.
// 4. Digest hand-over. The digest thread publishes how many body bytes it has read (release); the
//    parse waits (acquire) until that count passes an array's end before giving its pages back.
//    However the digest ends, kDigestEnded is added and waiters are woken, so no wait outlasts it;
//    its result is awaited before the loader's state goes, so no two digests run at once.
// 5. Wide/narrow switch. Arrays of numbers are read eight at once with the 512-bit instructions,
//    or else four at once with the 256-bit ones, only where the processor has them, the test hooks
//    allow them and the array lies within kWideGatherReach; all readings give the same bits,
//    element for element (tested on each).

#include "foundation/SafeFileOpening.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <limits>
#include <optional>

namespace kvw {

inline constexpr qint64 kMaxKVXTextBytes = kMaxDataFileBytes;
// Below this, holding a text to the load's end costs less than giving its pages back as the parse
// goes on and taking them again at the next load (a logger's full read makes some 13 MiB).
inline constexpr qint64 kGiveBackKVXTextFrom = qint64(64) << 20;
// The lane readings' offsets are kept within signed 32 bits (where gathers could take them); eight
// bytes are read from each, and the 64-byte comma scan may look that far past an offset.
inline constexpr qint64 kWideGatherReach = std::numeric_limits<std::int32_t>::max() - 64;

static_assert(kMaxKVXTextBytes < std::numeric_limits<std::uint32_t>::max(), "parser offsets hold every text");
static_assert(kMaxKVXTextBytes <= kWideGatherReach, "the wide reading serves every text within the cap");

// The whole of an open file of `size` bytes at its open, in one buffer of that size; nullopt, with
// `failure` saying why, when it cannot be read or holds (or has grown to) more than `cap` bytes.
std::optional<QByteArray> ReadKVXFileText(QFile& file, qint64 size, qint64 cap, QString* failure);

}  // namespace kvw
