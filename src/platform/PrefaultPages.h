#pragma once

#include <cstddef>

namespace kvw {

// Makes the pages that lie wholly inside [data, data + bytes) present and writable in one call,
// for a buffer about to be written from end to end: a fresh page costs a fault at its first write,
// and taking them all at once costs about half as much. Only a hint: where the system cannot, the
// pages come at their first write as they would have.
void PrefaultPagesForWriting(void* data, std::size_t bytes);

// Gives back the pages that lie wholly inside [data, data + bytes) of private memory (a heap
// block), for a part of a buffer that will not be read again; they read as zeros afterwards.
// Only a hint as well: where the system cannot, the pages stay as they are.
void DiscardPages(const void* data, std::size_t bytes);

}  // namespace kvw
