#include "nam/Conv1x1.h"

#include "nam/Conv1D.h"
#include "nam/MatrixProduct.h"

namespace nam
{
Conv1x1::Conv1x1 (int in_channels, int out_channels, bool bias_, int groups)
{
    detail::check_groups (in_channels, out_channels, groups);

    num_groups = groups;
    is_depthwise = in_channels == out_channels && in_channels == groups;
    if (is_depthwise)
    {
        channels = in_channels;
        depthwise_weight = Eigen::VectorXf::Zero (in_channels);
    }
    else
        weight = Eigen::MatrixXf::Zero (out_channels, in_channels);

    do_bias = bias_;
    if (do_bias)
        bias = Eigen::VectorXf::Zero (out_channels);
}

void Conv1x1::set_weights_ (WeightIterator& weights)
{
    if (is_depthwise)
    {
        for (int c = 0; c < channels; ++c)
            depthwise_weight (c) = weights.next();
    }
    else
    {
        // Entries outside the diagonal blocks stay zero and are not stored in the file.
        const long outPerGroup = weight.rows() / num_groups;
        const long inPerGroup = weight.cols() / num_groups;
        for (int g = 0; g < num_groups; ++g)
            for (long j = 0; j < outPerGroup; ++j)
                for (long i = 0; i < inPerGroup; ++i)
                    weight (g * outPerGroup + j, g * inPerGroup + i) = weights.next();
    }

    if (do_bias)
        for (Eigen::Index j = 0; j < bias.size(); ++j)
            bias (j) = weights.next();
}

void Conv1x1::SetMaxBufferSize (int max_buffer_size) { output.resize (get_out_channels(), max_buffer_size); }

template <typename Out, typename In>
void Conv1x1::compute (Out&& out, const In& input) const
{
    if (is_depthwise)
        out.array() = input.array().colwise() * depthwise_weight.array();
    else
        detail::multiplyInto<false> (out, weight, input);

    if (do_bias)
        out.colwise() += bias;
}

Eigen::MatrixXf Conv1x1::process (const Eigen::MatrixXf& input, int num_frames) const
{
    Eigen::MatrixXf result (get_out_channels(), num_frames);
    compute (result.leftCols (num_frames), input.leftCols (num_frames));
    return result;
}

void Conv1x1::process_ (const InputView& input, int num_frames)
{
    compute (output.leftCols (num_frames), input.leftCols (num_frames));
}

long Conv1x1::get_in_channels() const { return is_depthwise ? channels : weight.cols(); }

long Conv1x1::get_out_channels() const { return is_depthwise ? channels : weight.rows(); }
} // namespace nam
