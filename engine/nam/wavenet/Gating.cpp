#include "nam/wavenet/Gating.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace nam::wavenet::detail
{
PairedActivation::PairedActivation (activations::Activation::Ptr primary_, activations::Activation::Ptr secondary_,
                                    int channels_, const char* stage)
    : primary (std::move (primary_)), secondary (std::move (secondary_)), channels (channels_)
{
    if (channels <= 0)
        throw std::invalid_argument (std::string (stage) + ": number of input channels must be positive");
}

void PairedActivation::activateHalf (const Eigen::MatrixXf& z, long firstRow, int num_frames,
                                     activations::Activation& activation, Eigen::MatrixXf& scratch) const
{
    auto target = scratch.leftCols (num_frames);
    target = z.middleRows (firstRow, channels).leftCols (num_frames);
    activation.apply_per_column (target.data(), channels, num_frames);
}

GatingActivation::GatingActivation (activations::Activation::Ptr primary_, activations::Activation::Ptr secondary_,
                                    int channels_)
    : PairedActivation (std::move (primary_), std::move (secondary_), channels_, "GatingActivation")
{
}

void GatingActivation::SetMaxBufferSize (int max_buffer_size)
{
    activated.setZero (channels, max_buffer_size);
    gate.setZero (channels, max_buffer_size);
}

void GatingActivation::apply (Eigen::MatrixXf& z, int num_frames)
{
    activateHalf (z, 0, num_frames, *primary, activated);
    activateHalf (z, channels, num_frames, *secondary, gate);
    z.topRows (channels).leftCols (num_frames) = activated.leftCols (num_frames).cwiseProduct (gate.leftCols (num_frames));
}

BlendActivation::BlendActivation (activations::Activation::Ptr primary_, activations::Activation::Ptr secondary_,
                                  int channels_)
    : PairedActivation (std::move (primary_), std::move (secondary_), channels_, "BlendActivation")
{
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
    activateHalf (z, 0, num_frames, *primary, activated);
    activateHalf (z, channels, num_frames, *secondary, blend);
    const auto a = raw.leftCols (num_frames).array();
    const auto s = blend.leftCols (num_frames).array();
    z.topRows (channels).leftCols (num_frames).array() = ((1.0f - s) * a) + (s * activated.leftCols (num_frames).array());
}
} // namespace nam::wavenet::detail
