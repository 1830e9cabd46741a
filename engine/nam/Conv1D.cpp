#include "nam/Conv1D.h"

#include "nam/MatrixProduct.h"

#include <stdexcept>
#include <string>

namespace nam
{
namespace detail
{
void check_groups (int in_channels, int out_channels, int groups)
{
    if (groups < 1)
        throw std::runtime_error ("numGroups (" + std::to_string (groups) + ") must be at least 1");
    if (in_channels < 0 || out_channels < 0)
        throw std::runtime_error ("Channel counts must not be negative (in_channels " + std::to_string (in_channels)
                                  + ", out_channels " + std::to_string (out_channels) + ")");
    if (in_channels % groups != 0)
        throw std::runtime_error ("in_channels (" + std::to_string (in_channels) + ") must be divisible by numGroups ("
                                  + std::to_string (groups) + ")");
    if (out_channels % groups != 0)
        throw std::runtime_error ("out_channels (" + std::to_string (out_channels) + ") must be divisible by numGroups ("
                                  + std::to_string (groups) + ")");
}
} // namespace detail

Conv1D::Conv1D (int in_channels, int out_channels, int kernel_size, bool do_bias, int dilation_, int groups)
{
    set_size_ (in_channels, out_channels, kernel_size, do_bias, dilation_, groups);
}

void Conv1D::set_size_ (int in_channels, int out_channels, int kernel_size, bool do_bias, int dilation_, int groups)
{
    detail::check_groups (in_channels, out_channels, groups);
    if (kernel_size < 0)
        throw std::runtime_error ("Conv1D kernel_size (" + std::to_string (kernel_size) + ") must not be negative");
    if (dilation_ < 0)
        throw std::runtime_error ("Conv1D dilation (" + std::to_string (dilation_) + ") must not be negative");

    num_groups = groups;
    dilation = dilation_;
    is_depthwise = in_channels == out_channels && in_channels == groups;
    out_count = out_channels;

    if (is_depthwise)
    {
        channels = in_channels;
        weight.clear();
        depthwise_weight.assign (static_cast<size_t> (kernel_size), Eigen::VectorXf::Zero (in_channels));
    }
    else
    {
        channels = 0;
        depthwise_weight.clear();
        weight.assign (static_cast<size_t> (kernel_size), Eigen::MatrixXf::Zero (out_channels, in_channels));
    }

    if (do_bias)
        bias = Eigen::VectorXf::Zero (out_channels);
    else
        bias.resize (0);
    has_side = false;
    pack_weights_();
}

void Conv1D::set_weights_ (WeightIterator& weights)
{
    if (is_depthwise)
    {
        // The general order with one channel per group.
        for (int c = 0; c < channels; ++c)
            for (auto& tap : depthwise_weight)
                tap (c) = weights.next();
    }
    else if (! weight.empty())
    {
        const long outPerGroup = weight[0].rows() / num_groups;
        const long inPerGroup = weight[0].cols() / num_groups;
        for (int g = 0; g < num_groups; ++g)
            for (long j = 0; j < outPerGroup; ++j)
                for (long i = 0; i < inPerGroup; ++i)
                    for (auto& tap : weight)
                        tap (g * outPerGroup + j, g * inPerGroup + i) = weights.next();
    }

    for (Eigen::Index j = 0; j < bias.size(); ++j)
        bias (j) = weights.next();
    pack_weights_();
}

void Conv1D::pack_weights_()
{
    std::vector<const Eigen::MatrixXf*> matrices;
    for (const auto& tap : weight)
        matrices.push_back (&tap);
    packed.pack (matrices, bias);
    if (has_side)
    {
        matrices.push_back (&side_weight);
        packed_with_side.pack (matrices, bias);
    }
}

void Conv1D::set_side_weights_ (const Eigen::MatrixXf& side)
{
    if (is_depthwise || side.rows() != out_count)
        throw std::runtime_error ("Conv1D: side weights need the general form and the convolution's output rows");
    side_weight = side;
    has_side = true;
    pack_weights_();
}

void Conv1D::set_size_and_weights_ (int in_channels, int out_channels, int kernel_size, int dilation_, bool do_bias,
                                    int groups, WeightIterator& weights)
{
    set_size_ (in_channels, out_channels, kernel_size, do_bias, dilation_, groups);
    set_weights_ (weights);
}

void Conv1D::SetMaxBufferSize (int max_buffer_size_)
{
    max_buffer_size = max_buffer_size_;
    const long taps = get_kernel_size();
    input_buffer.SetMaxLookback (taps > 0 ? static_cast<std::int64_t> (dilation) * (taps - 1) : 0);
    // With one span a rewind copies the lookback once per lookback + block written, which for the
    // long dilations is almost a second copy of every block; four spans copy a quarter of that. No
    // lookback, no rewind copy: storage is one block, as before.
    const int spans = taps > 1 ? 4 : 1;
    input_buffer.Reset (taps > 0 ? static_cast<int> (get_in_channels()) : 0, max_buffer_size, spans);
    output.setZero (out_count, max_buffer_size);
}

bool Conv1D::process_packed_ (const InputView& input, const InputView* side, int num_frames)
{
    constexpr long maxTaps = 64;
    const long taps = get_kernel_size();
    if (is_depthwise || taps > maxTaps)
        return false;

    if (taps > 0)
        write_input_ (input, num_frames);

    // Every tap reads its own window of the history, one contiguous run of columns each.
    detail::PackedWeights::Input inputs[maxTaps + 1];
    for (long k = 0; k < taps; ++k)
        inputs[k] = { input_buffer.Read (num_frames, static_cast<std::int64_t> (taps - 1 - k) * dilation).data(),
                      static_cast<long> (get_in_channels()) };
    if (side != nullptr)
    {
        inputs[taps] = { side->data(), side->outerStride() };
        packed_with_side.multiply (inputs, output.data(), output.rows(), num_frames);
    }
    else
        packed.multiply (inputs, output.data(), output.rows(), num_frames);

    input_buffer.Advance (num_frames);
    return true;
}

void Conv1D::Process (const InputView& input, int num_frames)
{
    if (process_packed_ (input, nullptr, num_frames))
        return;

    const long taps = get_kernel_size();
    if (taps > 0)
        write_input_ (input, num_frames);

    auto out = output.leftCols (num_frames);
    out.setZero();

    for (long k = 0; k < taps; ++k)
    {
        const auto view = input_buffer.Read (num_frames, static_cast<std::int64_t> (taps - 1 - k) * dilation);
        if (is_depthwise)
            out.array() += view.array().colwise() * depthwise_weight[static_cast<size_t> (k)].array();
        else
            detail::multiplyInto<true> (out, weight[static_cast<size_t> (k)], view);
    }

    if (bias.size() > 0)
        out.colwise() += bias;

    input_buffer.Advance (num_frames);
}

float* Conv1D::PrepareInput (int num_frames) { return get_kernel_size() > 0 ? input_buffer.PrepareWrite (num_frames) : nullptr; }

void Conv1D::write_input_ (const InputView& input, int num_frames)
{
    if (input.data() != input_buffer.PrepareWrite (num_frames))
        input_buffer.Write (input, num_frames);
}

void Conv1D::Process (const InputView& input, const InputView& side, int num_frames)
{
    if (process_packed_ (input, &side, num_frames))
        return;
    Process (input, num_frames);
    detail::multiplyInto<true> (output.leftCols (num_frames), side_weight, side.leftCols (num_frames));
}

void Conv1D::process_ (const Eigen::MatrixXf& input, Eigen::MatrixXf& output_, long i_start, long ncols, long j_start) const
{
    auto out = output_.middleCols (j_start, ncols);
    const long taps = get_kernel_size();
    if (taps == 0)
        out.setZero();

    for (long k = 0; k < taps; ++k)
    {
        const auto in = input.middleCols (i_start + (k - taps + 1) * dilation, ncols);
        if (is_depthwise)
        {
            const auto scaled = in.array().colwise() * depthwise_weight[static_cast<size_t> (k)].array();
            if (k == 0)
                out.array() = scaled;
            else
                out.array() += scaled;
        }
        else if (k == 0)
            detail::multiplyInto<false> (out, weight[0], in);
        else
            detail::multiplyInto<true> (out, weight[static_cast<size_t> (k)], in);
    }

    if (bias.size() > 0)
        out.colwise() += bias;
}

long Conv1D::get_kernel_size() const
{
    return is_depthwise ? static_cast<long> (depthwise_weight.size()) : static_cast<long> (weight.size());
}

long Conv1D::get_in_channels() const
{
    if (is_depthwise)
        return channels;
    return weight.empty() ? 0 : weight[0].cols();
}

long Conv1D::get_out_channels() const
{
    if (is_depthwise)
        return channels;
    return weight.empty() ? 0 : weight[0].rows();
}

long Conv1D::get_num_weights() const
{
    const long taps = get_kernel_size();
    if (is_depthwise)
        return bias.size() + static_cast<long> (channels) * taps;
    return bias.size() + taps * get_out_channels() * get_in_channels() / num_groups;
}
} // namespace nam
