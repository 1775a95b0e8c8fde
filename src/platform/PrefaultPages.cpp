#include "platform/PrefaultPages.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace kvw {

namespace {

// Asks `advice` of the whole pages inside [data, data + bytes), if there are any.
void AdviseWholePages(const void* data, std::size_t bytes, int advice)
{
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (data == nullptr || page == 0)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    if (end <= first)
        return;
    // The result is not looked at: a request the kernel does not know (populating came with 5.14)
    // or cannot meet leaves the pages as they were, which is all a failure can mean.
    (void)::madvise(reinterpret_cast<void*>(first), end - first, advice);
}

}  // namespace

void PrefaultPagesForWriting(void* data, std::size_t bytes)
{
    AdviseWholePages(data, bytes, MADV_POPULATE_WRITE);
}

void DiscardPages(const void* data, std::size_t bytes)
{
    AdviseWholePages(data, bytes, MADV_DONTNEED);
}

}  // namespace kvw
