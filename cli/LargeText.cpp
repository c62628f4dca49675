#include "LargeText.h"

#include <sys/mman.h>

#include <cstdint>

namespace qm::cli {

void reserveLargeText(std::string &text, std::size_t size) {
    text.reserve(size);
    // Only whole large pages inside the room can be advised; the advice is a hint, and a kernel
    // that declines it leaves ordinary pages.
    constexpr std::uintptr_t LargePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t begin = (start + LargePage - 1) & ~(LargePage - 1);
    const std::uintptr_t end = (start + text.capacity()) & ~(LargePage - 1);
    if (end > begin) madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace qm::cli
