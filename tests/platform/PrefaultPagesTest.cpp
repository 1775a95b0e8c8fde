#include "platform/PrefaultPages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <numeric>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace kvw {
namespace {

// Made present, the pages of a fresh mapping read as zero; what a buffer already holds stays, and
// so do the bytes around a range that starts and ends inside pages.
TEST(PrefaultPages, MakesPagesPresentAndKeepsWhatTheyHold)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t pages = 8;
    void* mapped = ::mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(mapped);
    PrefaultPagesForWriting(bytes, pages * page);
    std::vector<unsigned char> present(pages);
    ASSERT_EQ(::mincore(bytes, pages * page, present.data()), 0);
    for (std::size_t i = 0; i < pages; ++i)
        EXPECT_TRUE(present[i] & 1U) << i;
    EXPECT_EQ(std::accumulate(bytes, bytes + pages * page, 0U), 0U);

    std::iota(bytes, bytes + pages * page, static_cast<unsigned char>(1));
    const std::vector<unsigned char> before(bytes, bytes + pages * page);
    PrefaultPagesForWriting(bytes + 100, 5 * page);
    PrefaultPagesForWriting(bytes + 1, 10);
    PrefaultPagesForWriting(nullptr, page);
    EXPECT_EQ(std::memcmp(bytes, before.data(), before.size()), 0);
    ::munmap(mapped, pages * page);
}

// Discarded, the whole pages of a range are no longer present and read as zeros; the bytes of the
// pages it only touches stay.
TEST(PrefaultPages, DiscardedPagesAreGivenBack)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t pages = 8;
    void* mapped = ::mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(mapped);
    std::memset(bytes, 0xA5, pages * page);
    DiscardPages(bytes + page - 1, 5 * page + 2);  // pages 1 to 5, and a byte of pages 0 and 6
    std::vector<unsigned char> present(pages);
    ASSERT_EQ(::mincore(bytes, pages * page, present.data()), 0);
    for (std::size_t i = 0; i < pages; ++i) {
        const bool discarded = i >= 1 && i <= 5;
        EXPECT_EQ(present[i] & 1U, discarded ? 0U : 1U) << i;
        EXPECT_EQ(bytes[i * page + page / 2], discarded ? 0 : 0xA5) << i;
    }
    EXPECT_EQ(bytes[page - 1], 0xA5);
    EXPECT_EQ(bytes[6 * page], 0xA5);
    DiscardPages(nullptr, page);
    ::munmap(mapped, pages * page);
}

}  // namespace
}  // namespace kvw
