#pragma once

#include <cstddef>
#include <vector>

namespace talix::report {

// The memory that the finished pages of one report are copied into: a few large chunks
// instead of two allocations per page. A long report's pages add up to tens of megabytes;
// on Linux the large chunks are offered to the kernel for huge pages, so that memory is
// not first touched 4 KiB at a time (each a page fault, expensive on virtual machines).
// Everything lives until the arena goes; not thread-safe.
class PageArena {
public:
    PageArena() = default;
    ~PageArena();
    PageArena(const PageArena&) = delete;
    PageArena& operator=(const PageArena&) = delete;

    // Uninitialised room for `bytes`, aligned to `alignment` (a power of two up to 64).
    void* allocate(std::size_t bytes, std::size_t alignment);

private:
    void addChunk(std::size_t atLeast);

    std::vector<void*> m_chunks;
    char* m_next = nullptr;
    std::size_t m_left = 0;
};

} // namespace talix::report
