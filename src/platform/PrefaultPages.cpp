#include "platform/PrefaultPages.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace kvw {

void PrefaultPagesForWriting(void* data, std::size_t bytes)
{
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (data == nullptr || page == 0)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    if (end <= first)
        return;
    // The result is not looked at: a kernel without the request (before 5.14) or short of memory
    // leaves the pages to come one by one at their first write, which is all a failure can mean.
    (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

}  // namespace kvw
