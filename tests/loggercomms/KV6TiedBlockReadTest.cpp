#include "loggercomms/KV6TiedBlockRead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvw {
namespace {

using TBlock = std::vector<std::uint8_t>;

const TBlock kOwn{1, 2, 3, 4};
const TBlock kOther{1, 2, 9, 4};     // another logger's block, alike but for a byte
const TBlock kLogged{1, 2, 3, 5};    // the logger's own, a sample written into it since

// Each read of a block answered in turn; what the reads come to, the bytes kept and the identity
// reads made between them.
TEST(TiedBlockRead, ABlockIsKeptOnlyWhenTwoReadsEitherSideOfAnIdentityReadAgree)
{
    const struct {
        const char* name;
        std::vector<TBlock> answers;
        TTiedBlockRead outcome;
        TBlock kept;
        int identityReads;
    } kCases[] = {
        {"the logger's own twice", {kOwn, kOwn}, TTiedBlockRead::Tied, kOwn, 1},
        {"another logger's first", {kOther, kOwn, kOwn}, TTiedBlockRead::Tied, kOwn, 2},
        {"another logger's second", {kOwn, kOther, kOwn, kOwn}, TTiedBlockRead::Tied, kOwn, 3},
        {"a sample written between", {kOwn, kLogged, kLogged}, TTiedBlockRead::Tied, kLogged, 2},
        {"alike at the last read", {kOwn, kOther, kLogged, kOther, kOwn, kOwn}, TTiedBlockRead::Tied, kOwn, 5},
        {"never two alike", {kOwn, kOther, kLogged, kOther, kLogged, kOther}, TTiedBlockRead::Untied, kOther, 5},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::size_t next = 0;
        int identityReads = 0;
        TBlockTie tie{.identityRead = [&] {
            ++identityReads;
            return true;
        }};
        TBlock block(kOwn.size());
        const TTiedBlockRead outcome = ReadBlockTiedToLogger(
            block,
            [&](std::span<std::uint8_t> into) {
                const TBlock& answer = c.answers.at(next++);
                std::copy(answer.begin(), answer.end(), into.begin());
                return true;
            },
            &tie);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(tie.untied, outcome == TTiedBlockRead::Untied);
        EXPECT_EQ(block, c.kept);
        EXPECT_EQ(identityReads, c.identityReads);
        EXPECT_EQ(next, c.answers.size());
    }
}

// A read that fails, or an identity read that ends the read (another logger, or the identity not
// read), ends the block's reads at once; an engine used on its own, without a tie, reads once.
TEST(TiedBlockRead, AFailedReadOrIdentityReadEndsTheBlockAndNoTieReadsOnce)
{
    TBlock block(kOwn.size());
    int reads = 0;
    TBlockTie answers{.identityRead = [] { return true; }};
    EXPECT_EQ(ReadBlockTiedToLogger(block, [&](std::span<std::uint8_t>) { return ++reads < 2; }, &answers),
              TTiedBlockRead::Failed);
    EXPECT_EQ(reads, 2);
    reads = 0;
    TBlockTie another{.identityRead = [] { return false; }};
    EXPECT_EQ(ReadBlockTiedToLogger(block, [&](std::span<std::uint8_t>) { return ++reads > 0; }, &another),
              TTiedBlockRead::Failed);
    EXPECT_EQ(reads, 1);
    reads = 0;
    EXPECT_EQ(ReadBlockTiedToLogger(block, [&](std::span<std::uint8_t>) { return ++reads > 0; }, nullptr),
              TTiedBlockRead::Tied);
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(answers.untied || another.untied);
}

}  // namespace
}  // namespace kvw
