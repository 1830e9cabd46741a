#include "SeededNoise.h"

#include <cmath>

namespace cabir::synth
{
std::uint32_t seedWord (double v)
{
    return static_cast<std::uint32_t> (static_cast<std::uint64_t> (std::llround (v * 1000.0 + 1000000.0)));
}

std::uint32_t hashWords (std::initializer_list<std::uint32_t> words)
{
    std::uint32_t h = 2166136261u;
    for (const std::uint32_t word : words)
        h = (h ^ word) * 16777619u;
    return h;
}
} // namespace cabir::synth
