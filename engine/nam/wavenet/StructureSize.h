#pragma once

#include "nam/SizeLimits.h"
#include "nam/wavenet/Params.h"

#include <cstdint>

// What a WaveNet's structure costs before it is built: the weights it reads from the model file
// and the history its dilated convolutions keep. A model file is outside input, so the network
// refuses a structure it cannot afford before allocating anything for it.
namespace nam::wavenet::detail
{
using ::nam::detail::countLimit;
using ::nam::detail::maxChannels;
using ::nam::detail::maxHistoryValues;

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
