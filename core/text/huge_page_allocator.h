#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace palvero {

// An allocator for the few large arrays a long text lives in. Large blocks
// are mapped on their own and marked for huge pages: a million-line text
// fills hundreds of mebibytes at a time (opening, repairing), and touching
// fresh memory 4 KiB at a time costs more than the work itself on some
// machines. Where huge pages are unavailable the advice is simply ignored.
template <typename T>
class HugePageAllocator {
public:
    using value_type = T;

    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) {}  // NOLINT: rebinding is implicit

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kMappedFrom) return static_cast<T*>(::operator new(bytes));
        void* block =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) throw std::bad_alloc();
        madvise(block, bytes, MADV_HUGEPAGE);
        return static_cast<T*>(block);
    }

    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kMappedFrom) {
            ::operator delete(p);
        } else {
            munmap(p, bytes);
        }
    }

    template <typename U>
    friend bool operator==(const HugePageAllocator&, const HugePageAllocator<U>&) {
        return true;
    }

private:
    static constexpr std::size_t kMappedFrom = std::size_t{4} << 20;
};

}  // namespace palvero
