#pragma once

#include "nam/wavenet/Params.h"

#include <vector>

namespace nam::slimmable_wavenet
{
// A WaveNet structure narrowed to fewer channels per layer array, with its weight list.
struct SlicedWaveNet
{
    std::vector<wavenet::LayerArrayParams> layers;
    std::vector<float> weights;
};

// The "slice_channels_uniform" cut: array m keeps channels[m] residual channels, a bottleneck
// scaled by the same ratio (at least 1; the new width itself without a layer 1x1), and of every
// weight block the leading rows and columns of the kept channels, in their stored order. Inputs
// and head outputs follow the neighbouring arrays' new widths; condition inputs and head 1x1
// outputs keep theirs. The head scale that ends the list follows the last array.
//
// full and weights must describe a WaveNet that builds (its weight list has exactly the length the
// structure reads). Throws std::runtime_error for an array whose head rechannel has a kernel
// above 1, or that uses groups in its input convolution, condition mix, layer or head 1x1, or in
// a modulation stage whose rows are cut.
SlicedWaveNet slice_channels_uniform (const std::vector<wavenet::LayerArrayParams>& full, const std::vector<int>& channels,
                                      const std::vector<float>& weights);
} // namespace nam::slimmable_wavenet
