#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace kestrune::testing
{
// Reproducible white noise, uniform in -1..1.
inline std::vector<float> noise (std::size_t length, std::uint32_t seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> samples (length);
    for (auto& s : samples)
        s = uniform (generator);
    return samples;
}
} // namespace kestrune::testing
