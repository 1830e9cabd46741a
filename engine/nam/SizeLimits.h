#pragma once

#include <cstdint>

// What a network built from a model file may cost. A model file is outside input, so every
// architecture refuses a structure beyond these limits before it allocates anything for it.
namespace nam::detail
{
// The largest channel count (or LSTM input and hidden size) a network may have anywhere. Far
// beyond any capture, it keeps structures that cost no weights (a count multiplied by a zero) from
// sizing huge buffers.
constexpr int maxChannels = 8192;
// The most history values a network's dilated convolutions and input histories may keep (256 MiB).
constexpr std::int64_t maxHistoryValues = std::int64_t (1) << 26;
// Counts of weights and history values saturate at this value instead of overflowing.
constexpr std::int64_t countLimit = std::int64_t (1) << 62;

// a × b and a + b for non-negative counts, saturating at countLimit (negative operands count as 0).
std::int64_t saturating_product (std::int64_t a, std::int64_t b);
std::int64_t saturating_sum (std::int64_t a, std::int64_t b);
} // namespace nam::detail
