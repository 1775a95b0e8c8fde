/*
 * Counts the heap bytes in use and their peak by replacing the C allocation functions with
 * wrappers round glibc's own. Each wrapper passes its block to Taken or Given, which adjust the
 * shared atomic counters. To measure a piece of work, reset the peak, run the work and read the
 * peak: from 100 live bytes, taking and freeing a 64-byte block leaves 100 live and a peak of 164.
 * Under AddressSanitizer the wrappers are left out and the counters stay 0.
 */
#include "HeapMeter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <malloc.h>

namespace kvw::bench {
namespace {

std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

#if !defined(__SANITIZE_ADDRESS__)
void Taken(void* block)
{
    if (block == nullptr)
        return;
    // Counts the usable size, not the size requested, because Given has only the pointer to
    // measure by.
    const std::size_t now = live.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) +
                            malloc_usable_size(block);
    std::size_t seen = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads `seen`, so a higher peak from another thread is kept.
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void Given(void* block)
{
    if (block != nullptr)
        live.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
}
#endif

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
bool HeapMeterAvailable() { return false; }
#else
bool HeapMeterAvailable() { return true; }
#endif

std::size_t HeapLiveBytes() { return live.load(); }
void ResetHeapPeak() { peak.store(live.load()); }
std::size_t HeapPeakBytes() { return peak.load(); }

}  // namespace kvw::bench

#if !defined(__SANITIZE_ADDRESS__)
// glibc's own entry points, which the wrappers below forward to.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size)
{
    void* block = __libc_malloc(size);
    kvw::bench::Taken(block);
    return block;
}

void* calloc(std::size_t count, std::size_t size)
{
    void* block = __libc_calloc(count, size);
    kvw::bench::Taken(block);
    return block;
}

void* realloc(void* old, std::size_t size)
{
    // Read first, since the call below may release the old block.
    const std::size_t before = old != nullptr ? malloc_usable_size(old) : 0;
    void* block = __libc_realloc(old, size);
    // A null result for size 0 goes on, so that the old bytes are subtracted.
    if (block == nullptr && size != 0)
        return nullptr;  // the old block stays
    kvw::bench::live.fetch_sub(before, std::memory_order_relaxed);
    kvw::bench::Taken(block);
    return block;
}

void free(void* block)
{
    // The size must be read before the block is released.
    kvw::bench::Given(block);
    __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    void* block = __libc_memalign(alignment, size);
    kvw::bench::Taken(block);
    return block;
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size)
{
    // Goes through the wrapper above, which does the counting.
    void* block = memalign(alignment, size);
    if (block == nullptr)
        return ENOMEM;
    *result = block;
    return 0;
}
}
#endif
