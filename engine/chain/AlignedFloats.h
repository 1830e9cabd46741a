#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace kestruneamp
{
// Allocates on 64-byte boundaries: the FFT's vector loads need aligned spectra, and a cache line
// per buffer start keeps two threads' buffers from sharing a line.
template <typename T>
struct CacheLineAllocator
{
    using value_type = T;
    static constexpr std::align_val_t alignment { 64 };

    CacheLineAllocator() noexcept = default;
    template <typename U>
    CacheLineAllocator (const CacheLineAllocator<U>&) noexcept
    {}

    T* allocate (std::size_t n) { return static_cast<T*> (::operator new (n * sizeof (T), alignment)); }
    void deallocate (T* p, std::size_t) noexcept { ::operator delete (p, alignment); }

    template <typename U>
    bool operator== (const CacheLineAllocator<U>&) const noexcept
    {
        return true;
    }
};

// A float vector whose data starts on a 64-byte boundary.
using AlignedFloats = std::vector<float, CacheLineAllocator<float>>;

// Releases a vector's memory, not only its contents.
template <typename Vector>
void releaseMemory (Vector& v) noexcept
{
    Vector().swap (v);
}
} // namespace kestruneamp
