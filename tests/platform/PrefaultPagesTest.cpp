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

// A fresh private mapping of eight pages, with which of them are present.
class TPages {
public:
    static constexpr std::size_t Count = 8;
    const std::size_t Page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));

    TPages()
        : mapped_(::mmap(nullptr, Count * Page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))
    {
    }
    ~TPages()
    {
        if (Mapped())
            ::munmap(mapped_, Count * Page);
    }
    TPages(const TPages&) = delete;
    TPages& operator=(const TPages&) = delete;

    bool Mapped() const { return mapped_ != MAP_FAILED; }
    unsigned char* Bytes() const { return static_cast<unsigned char*>(mapped_); }
    std::size_t Size() const { return Count * Page; }
    // Asked before the bytes are read: reading a page brings it in.
    std::vector<bool> Present() const
    {
        std::vector<unsigned char> present(Count);
        EXPECT_EQ(::mincore(mapped_, Size(), present.data()), 0);
        std::vector<bool> result;
        for (const unsigned char p : present)
            result.push_back((p & 1U) != 0);
        return result;
    }

private:
    void* mapped_;
};

// Made present, the pages of a fresh mapping read as zero; what a buffer already holds stays, and
// so do the bytes around a range that starts and ends inside pages.
TEST(PrefaultPages, MakesPagesPresentAndKeepsWhatTheyHold)
{
    const TPages pages;
    ASSERT_TRUE(pages.Mapped());
    unsigned char* bytes = pages.Bytes();
    const std::size_t page = pages.Page;
    PrefaultPagesForWriting(bytes, pages.Size());
    EXPECT_EQ(pages.Present(), std::vector<bool>(TPages::Count, true));
    EXPECT_EQ(std::accumulate(bytes, bytes + pages.Size(), 0U), 0U);

    std::iota(bytes, bytes + pages.Size(), static_cast<unsigned char>(1));
    const std::vector<unsigned char> before(bytes, bytes + pages.Size());
    PrefaultPagesForWriting(bytes + 100, 5 * page);
    PrefaultPagesForWriting(bytes + 1, 10);
    PrefaultPagesForWriting(nullptr, page);
    EXPECT_EQ(std::memcmp(bytes, before.data(), before.size()), 0);
}

// Where some pages are present already, the others are made present around them, and the
// present ones keep what they hold.
TEST(PrefaultPages, FillsInAroundPresentPages)
{
    const TPages pages;
    ASSERT_TRUE(pages.Mapped());
    unsigned char* bytes = pages.Bytes();
    const std::size_t page = pages.Page;
    for (const std::size_t i : {0U, 2U, 3U, 7U})
        bytes[i * page + 1] = static_cast<unsigned char>(i + 1);
    PrefaultPagesForWriting(bytes, pages.Size());
    EXPECT_EQ(pages.Present(), std::vector<bool>(TPages::Count, true));
    for (std::size_t i = 0; i < TPages::Count; ++i)
        EXPECT_EQ(bytes[i * page + 1], i == 0 || i == 2 || i == 3 || i == 7 ? i + 1 : 0) << i;
}

// Discarded, the whole pages of a range are no longer present and read as zeros; the bytes of the
// pages it only touches stay.
TEST(PrefaultPages, DiscardedPagesAreGivenBack)
{
    const TPages pages;
    ASSERT_TRUE(pages.Mapped());
    unsigned char* bytes = pages.Bytes();
    const std::size_t page = pages.Page;
    std::memset(bytes, 0xA5, pages.Size());
    DiscardPages(bytes + page - 1, 5 * page + 2);  // pages 1 to 5, and a byte of pages 0 and 6
    const std::vector<bool> present = pages.Present();
    for (std::size_t i = 0; i < TPages::Count; ++i) {
        const bool discarded = i >= 1 && i <= 5;
        EXPECT_EQ(present[i], !discarded) << i;
        EXPECT_EQ(bytes[i * page + page / 2], discarded ? 0 : 0xA5) << i;
    }
    EXPECT_EQ(bytes[page - 1], 0xA5);
    EXPECT_EQ(bytes[6 * page], 0xA5);
    DiscardPages(nullptr, page);
}

}  // namespace
}  // namespace kvw
