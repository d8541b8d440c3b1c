#include "PageArena_p.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace talix::report {

namespace {
// A short report stays in the first, small chunk; the ones after it are huge-page sized.
constexpr std::size_t kFirstChunk = 256 * 1024;
constexpr std::size_t kHugePage = 2 * 1024 * 1024;
} // namespace

PageArena::~PageArena()
{
    for (void* chunk : m_chunks)
        std::free(chunk);
}

void PageArena::addChunk(std::size_t atLeast)
{
    const std::size_t unit = m_chunks.empty() ? kFirstChunk : kHugePage;
    const std::size_t size = std::max<std::size_t>(1, (atLeast + unit - 1) / unit) * unit;
    void* chunk = std::aligned_alloc(unit == kHugePage ? kHugePage : 64, size);
    if (!chunk)
        throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Advice only: where huge pages are off this changes nothing.
    if (unit == kHugePage)
        madvise(chunk, size, MADV_HUGEPAGE);
#endif
    m_chunks.push_back(chunk);
    m_next = static_cast<char*>(chunk);
    m_left = size;
}

void* PageArena::allocate(std::size_t bytes, std::size_t alignment)
{
    std::size_t pad = m_next ? (alignment - reinterpret_cast<std::uintptr_t>(m_next) % alignment) % alignment : 0;
    if (!m_next || pad + bytes > m_left) {
        addChunk(bytes);
        pad = 0;
    }
    void* out = m_next + pad;
    m_next += pad + bytes;
    m_left -= pad + bytes;
    return out;
}

} // namespace talix::report
