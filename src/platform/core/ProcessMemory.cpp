#include "platform/core/ProcessMemory.h"

#include <malloc.h>

namespace {

// Freed memory at the heap's top goes back to the system only beyond this.
constexpr int KeptFreeBytes = 64 * 1024 * 1024;
// Blocks up to this size come from the heap, so that they are kept too; larger ones are mapped apart and
// go back as soon as they are freed. (Fixing the bound above stops the allocator from raising this one
// itself as it would.)
constexpr int HeapBlockBytes = 4 * 1024 * 1024;

}  // namespace

void KeepFreedMemoryForReuse()
{
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
    mallopt(M_TRIM_THRESHOLD, KeptFreeBytes);
    mallopt(M_MMAP_THRESHOLD, HeapBlockBytes);
#endif
}
