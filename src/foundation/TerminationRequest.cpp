/*
 * Keeps one process-wide atomic flag that is raised, polled and lowered here.
 */
#include "foundation/TerminationRequest.h"

#include <atomic>

namespace kvw {

namespace {
// Relaxed order is enough because the flag publishes no other data.
std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
}  // namespace

void NoteTerminationRequest() noexcept
{
    requested.store(true, std::memory_order_relaxed);
}

bool TerminationRequested() noexcept
{
    return requested.load(std::memory_order_relaxed);
}

void ClearTerminationRequest() noexcept
{
    requested.store(false, std::memory_order_relaxed);
}

}  // namespace kvw
