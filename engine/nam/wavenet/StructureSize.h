#pragma once

#include "nam/wavenet/Params.h"

#include <cstdint>

// What a WaveNet's structure costs before it is built: the weights it reads from the model file
// and the history its dilated convolutions keep. A model file is outside input, so the network
// refuses a structure it cannot afford before allocating anything for it.
namespace nam::wavenet::detail
{
// The largest channel count a network may have anywhere. Far beyond any capture, it keeps
// structures that cost no weights (a count multiplied by a zero) from sizing huge buffers.
constexpr int maxChannels = 8192;
// The most history values a network's dilated convolutions may keep (256 MiB).
constexpr std::int64_t maxHistoryValues = std::int64_t (1) << 26;

// Counts saturate at this value instead of overflowing.
constexpr std::int64_t countLimit = std::int64_t (1) << 62;

// The weights one layer array reads, in the order it reads them (rechannel, layers, head
// rechannel). Sizes that a layer would refuse (negative, or not divisible by their group count)
// count as 0 or without their remainder: the refusal comes when the layer is built.
std::int64_t weight_count (const LayerArrayParams& params);
// The post-stack head's weights.
std::int64_t weight_count (const HeadParams& params);

// The largest channel count the array or the head names.
int largest_channel_count (const LayerArrayParams& params);
int largest_channel_count (const HeadParams& params);

// Past frames × rows kept by the array's dilated convolutions (and its head rechannel).
std::int64_t history_values (const LayerArrayParams& params);
std::int64_t history_values (const HeadParams& params);
} // namespace nam::wavenet::detail
