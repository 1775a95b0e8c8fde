#pragma once

// The limits and invariants of loading a KVX file's JSON form, in one place. Each is held by a
// static assertion below, a run-time assertion where it is used, or a test (KVXLoadLimitsTest).
//
// 1. Cap. No file is read, and no text parsed, past kMaxKVXTextBytes: the open refuses a larger
//    file, ReadKVXFileText stops one byte past the cap however the file grows while it is read and
//    refuses it then, and TKVXJSONDocument::Parse refuses a longer text.
// 2. Offsets. The parser keeps byte offsets in 32 bits (NoNode, 2^32 - 1, marks none), and the
//    eight- and four-lane readings of samples hold each element's offsets from the text's start in
//    32 bits and read bytes at and past them. Any text within the cap fits both; those readings
//    still leave an array past kLaneOffsetReach to the one-by-one one, so that neither a larger cap
//    nor a caller without one can make them read elsewhere.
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
//    allow them and the array lies within kLaneOffsetReach; all readings give the same bits,
//    element for element (tested on each), and each counts the samples it gave
//    (kvxsamples::SamplesReadAtOnce), so that a test sees which one a parse took.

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
// How far into a text the end of an array read by the eight- or four-lane reading may lie: those
// readings keep each element's offsets in 32 bits and widen them lane by lane, read eight bytes at
// each, and their comma scan may look 64 bytes past one. Kept within signed 32 bits, so that no
// offset or byte read past it wraps, however a lane widens it.
inline constexpr qint64 kLaneOffsetReach = std::numeric_limits<std::int32_t>::max() - 64;

static_assert(kMaxKVXTextBytes < std::numeric_limits<std::uint32_t>::max(), "parser offsets hold every text");
static_assert(kMaxKVXTextBytes <= kLaneOffsetReach, "the lane readings serve every text within the cap");

// The whole of an open file of `size` bytes at its open, in one buffer of that size; nullopt, with
// `failure` saying why, when it cannot be read or holds (or has grown to) more than `cap` bytes.
std::optional<QByteArray> ReadKVXFileText(QFile& file, qint64 size, qint64 cap, QString* failure);

}  // namespace kvw
