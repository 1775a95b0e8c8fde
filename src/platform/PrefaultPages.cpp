#include "platform/PrefaultPages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace kvw {

namespace {

// The whole pages inside [data, data + bytes) as [first, end), both 0 when there are none.
std::pair<std::uintptr_t, std::uintptr_t> WholePages(const void* data, std::size_t bytes, std::uintptr_t page)
{
    if (data == nullptr || page == 0)
        return {0, 0};
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    return end > first ? std::pair{first, end} : std::pair<std::uintptr_t, std::uintptr_t>{0, 0};
}

std::uintptr_t PageSize()
{
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

// Asks `advice` of [first, end). The result is not looked at: a request the kernel does not know
// (populating came with 5.14) or cannot meet leaves the pages as they were, which is all a failure
// can mean.
void Advise(std::uintptr_t first, std::uintptr_t end, int advice)
{
    if (end > first)
        (void)::madvise(reinterpret_cast<void*>(first), end - first, advice);
}

}  // namespace

void PrefaultPagesForWriting(void* data, std::size_t bytes)
{
    const std::uintptr_t page = PageSize();
    const auto [first, end] = WholePages(data, bytes, page);
    // Only the runs of pages not yet present are asked for: a buffer the heap hands out again is
    // mostly present, and the request would visit each of its pages for nothing. Where residency
    // cannot be told, the whole range is asked for.
    constexpr std::size_t kPagesAtOnce = 4096;
    std::array<unsigned char, kPagesAtOnce> present{};
    for (std::uintptr_t at = first; at < end;) {
        const std::uintptr_t stop = std::min(end, at + kPagesAtOnce * page);
        if (::mincore(reinterpret_cast<void*>(at), stop - at, present.data()) != 0) {
            Advise(at, end, MADV_POPULATE_WRITE);
            return;
        }
        const std::size_t pages = (stop - at) / page;
        for (std::size_t i = 0; i < pages;) {
            if ((present[i] & 1U) != 0) {
                ++i;
                continue;
            }
            std::size_t j = i + 1;
            while (j < pages && (present[j] & 1U) == 0)
                ++j;
            Advise(at + i * page, at + j * page, MADV_POPULATE_WRITE);
            i = j;
        }
        at = stop;
    }
}

void DiscardPages(const void* data, std::size_t bytes)
{
    const auto [first, end] = WholePages(data, bytes, PageSize());
    Advise(first, end, MADV_DONTNEED);
}

}  // namespace kvw
