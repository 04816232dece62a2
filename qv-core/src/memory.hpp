#pragma once
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace qv {

// Asks for transparent huge pages on a large buffer before it is first
// touched: images run to tens of megabytes, and faulting them in 4 KiB at a
// time costs more than decompressing them on virtual machines. Only the
// 2 MiB-aligned inside of the range qualifies; failure changes nothing.
inline void advise_huge_pages(void* p, std::size_t n) {
    constexpr std::uintptr_t huge = std::uintptr_t{1} << 21;
    if (n < 2 * huge) return;
    const auto start = (reinterpret_cast<std::uintptr_t>(p) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(p) + n) & ~(huge - 1);
    if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace qv
