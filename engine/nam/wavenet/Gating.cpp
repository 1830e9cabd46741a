#include "nam/wavenet/Gating.h"

#include <stdexcept>
#include <utility>

namespace nam::wavenet::detail
{
namespace
{
// Copies one half of z's first num_frames columns into scratch and applies the activation to it
// column by column.
void activateHalf (const Eigen::MatrixXf& z, long firstRow, int channels, int num_frames,
                   activations::Activation& activation, Eigen::MatrixXf& scratch)
{
    auto target = scratch.leftCols (num_frames);
    target = z.middleRows (firstRow, channels).leftCols (num_frames);
    activation.apply_per_column (target.data(), channels, num_frames);
}
} // namespace

GatingActivation::GatingActivation (activations::Activation::Ptr primary_, activations::Activation::Ptr secondary_,
                                    int channels_)
    : primary (std::move (primary_)), secondary (std::move (secondary_)), channels (channels_)
{
    if (channels <= 0)
        throw std::invalid_argument ("GatingActivation: number of input channels must be positive");
}

void GatingActivation::SetMaxBufferSize (int max_buffer_size)
{
    activated.setZero (channels, max_buffer_size);
    gate.setZero (channels, max_buffer_size);
}

void GatingActivation::apply (Eigen::MatrixXf& z, int num_frames)
{
    activateHalf (z, 0, channels, num_frames, *primary, activated);
    activateHalf (z, channels, channels, num_frames, *secondary, gate);
    z.topRows (channels).leftCols (num_frames) = activated.leftCols (num_frames).cwiseProduct (gate.leftCols (num_frames));
}

BlendActivation::BlendActivation (activations::Activation::Ptr primary_, activations::Activation::Ptr secondary_,
                                  int channels_)
    : primary (std::move (primary_)), secondary (std::move (secondary_)), channels (channels_)
{
    if (channels <= 0)
        throw std::invalid_argument ("BlendActivation: number of input channels must be positive");
}

void BlendActivation::SetMaxBufferSize (int max_buffer_size)
{
    raw.setZero (channels, max_buffer_size);
    activated.setZero (channels, max_buffer_size);
    blend.setZero (channels, max_buffer_size);
}

void BlendActivation::apply (Eigen::MatrixXf& z, int num_frames)
{
    raw.leftCols (num_frames) = z.topRows (channels).leftCols (num_frames);
    activateHalf (z, 0, channels, num_frames, *primary, activated);
    activateHalf (z, channels, channels, num_frames, *secondary, blend);
    const auto a = raw.leftCols (num_frames).array();
    const auto s = blend.leftCols (num_frames).array();
    z.topRows (channels).leftCols (num_frames).array() = ((1.0f - s) * a) + (s * activated.leftCols (num_frames).array());
}
} // namespace nam::wavenet::detail
