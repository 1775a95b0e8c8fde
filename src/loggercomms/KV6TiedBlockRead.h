#pragma once

// A block of a logger's sample memory tied to the logger identified. The bytes of a block carry
// nothing of the logger they came from, and an identity read before and after its exchanges does
// not tie them either: another logger in the reader for those exchanges alone (a contact that
// bounces) answers between two identity reads of the first one. So a block is read again on the
// far side of an identity read, until two reads either side of one agree: another logger that
// answered some of the exchanges between two identity reads gave bytes that no read of the first
// one repeats, and a block a logger still logging writes into agrees on a later pair. That identity
// read is also the read's only one between blocks: another logger in for longer meets it. Nothing
// cheaper ties a block: no answer carries the logger's identity, and any byte read once can be
// another logger's.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kvw {

// What a sample read ties its blocks to, set by the caller that knows the logger identified.
struct TBlockTie {
    // Reads the logger's identity between two reads of a block; false: the read is to stop (another
    // logger answered, or the identity could not be read).
    std::function<bool()> identityRead;
    // Set when a block's reads never agreed: the read is to stop, not all of that block was the
    // logger's.
    bool untied = false;
};

// Reads of a block before it is given up as not the logger's: the first, one to agree with it, and
// room for a few that met a sample being written (a logger logging on at its shortest period) or
// another logger's answer.
inline constexpr int kTiedBlockReads = 6;

// The line time a tied read of a block spans at most, where it can: a logger logging on at its
// shortest period writes into the block it is writing while that block is read twice, and a block
// read in less agrees on the next pair. A longer block is read in groups of about this much.
inline constexpr double kTiedBlockLineMs = 300;

enum class TTiedBlockRead { Tied, Failed, Untied };

// `read` fills its span from the logger (false: the read failed). `block` ends with the bytes two
// reads agreed on; without a tie (an engine used on its own), with the one read.
inline TTiedBlockRead ReadBlockTiedToLogger(std::span<std::uint8_t> block,
                                            const std::function<bool(std::span<std::uint8_t>)>& read, TBlockTie* tie)
{
    if (!read(block))
        return TTiedBlockRead::Failed;
    if (tie == nullptr)
        return TTiedBlockRead::Tied;
    std::vector<std::uint8_t> again(block.size());
    for (int reads = 1; reads < kTiedBlockReads; ++reads) {
        if (!tie->identityRead() || !read(again))
            return TTiedBlockRead::Failed;
        if (std::equal(again.begin(), again.end(), block.begin()))
            return TTiedBlockRead::Tied;
        std::copy(again.begin(), again.end(), block.begin());
    }
    tie->untied = true;
    return TTiedBlockRead::Untied;
}

}  // namespace kvw
