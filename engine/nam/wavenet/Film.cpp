#include "nam/wavenet/Film.h"

namespace nam::wavenet::detail
{
FiLM::FiLM (int condition_size, int input_dim_, bool shift_, int groups)
    : conv (condition_size, shift_ ? 2 * input_dim_ : input_dim_, true, groups), shift (shift_), input_dim (input_dim_)
{
}

void FiLM::SetMaxBufferSize (int max_buffer_size)
{
    conv.SetMaxBufferSize (max_buffer_size);
    output.resize (input_dim, max_buffer_size);
}

void FiLM::set_weights_ (WeightIterator& weights) { conv.set_weights_ (weights); }

void FiLM::process (const ConstView& x, const Eigen::MatrixXf& condition, int num_frames)
{
    conv.process_ (condition, num_frames);
    const auto modulation = conv.GetOutput (num_frames);
    auto result = output.leftCols (num_frames);
    // Two separate passes, so that the product is rounded before the offset is added.
    result.array() = x.leftCols (num_frames).array() * modulation.topRows (input_dim).array();
    if (shift)
        result.array() += modulation.bottomRows (input_dim).array();
}

void FiLM::process_in_place (StridedView x, const Eigen::MatrixXf& condition, int num_frames)
{
    process (x, condition, num_frames);
    x.leftCols (num_frames) = output.leftCols (num_frames);
}
} // namespace nam::wavenet::detail
