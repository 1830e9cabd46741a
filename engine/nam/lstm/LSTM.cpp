#include "nam/lstm/LSTM.h"

#include "nam/Activations.h"
#include "nam/SizeLimits.h"
#include "nam/VectorTanh.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>

namespace nam::lstm
{
namespace
{
void requireAtLeastOne (int value, const char* name)
{
    if (value < 1)
        throw std::runtime_error (std::string ("LSTM: ") + name + " (" + std::to_string (value) + ") must be at least 1");
}

// The weights the layout reads, saturating instead of overflowing.
std::int64_t layoutSize (int out_channels, int num_layers, std::int64_t input_size, std::int64_t hidden_size)
{
    using detail::saturating_product;
    using detail::saturating_sum;
    std::int64_t total = saturating_sum (saturating_product (out_channels, hidden_size), out_channels);
    for (int layer = 0; layer < num_layers && total < detail::countLimit; ++layer)
    {
        const std::int64_t in = layer == 0 ? input_size : hidden_size;
        total = saturating_sum (total, saturating_product (4 * hidden_size, in + hidden_size));
        total = saturating_sum (total, 6 * hidden_size);
    }
    return total;
}

// σ(x) = 0.5 · (fast tanh(0.5 · x) + 1): exactly 0.5 at 0, as the exact logistic function.
float fastSigmoid (float x) { return 0.5f * (activations::fast_tanh (0.5f * x) + 1.0f); }
} // namespace

LSTMCell::LSTMCell (int input_size_, int hidden_size_, WeightIterator& weights)
    : weight (4 * hidden_size_, input_size_ + hidden_size_),
      bias (4 * hidden_size_),
      input_and_hidden (Eigen::VectorXf::Zero (input_size_ + hidden_size_)),
      gates (Eigen::VectorXf::Zero (4 * hidden_size_)),
      cell_state (hidden_size_),
      input_size (input_size_),
      hidden_size (hidden_size_)
{
    for (Eigen::Index r = 0; r < weight.rows(); ++r)
        for (Eigen::Index c = 0; c < weight.cols(); ++c)
            weight (r, c) = weights.next();
    for (Eigen::Index r = 0; r < bias.size(); ++r)
        bias (r) = weights.next();
    for (int k = 0; k < hidden_size; ++k)
        input_and_hidden (input_size + k) = weights.next();
    for (int k = 0; k < hidden_size; ++k)
        cell_state (k) = weights.next();
}

void LSTMCell::process_ (const float* x)
{
    const int h = hidden_size;
    std::copy_n (x, input_size, input_and_hidden.data());
    // The hidden part still holds the previous sample's hidden state.
    gates.noalias() = weight * input_and_hidden;
    gates += bias;

    float* g = gates.data();
    float* cell = cell_state.data();
    float* hidden = input_and_hidden.data() + input_size;
    if (activations::Activation::using_fast_tanh)
    {
        for (int k = 0; k < h; ++k)
            cell[k] = fastSigmoid (g[h + k]) * cell[k] + fastSigmoid (g[k]) * activations::fast_tanh (g[2 * h + k]);
        for (int k = 0; k < h; ++k)
            hidden[k] = fastSigmoid (g[3 * h + k]) * activations::fast_tanh (cell[k]);
        return;
    }

    // One vectorised tanh over all four gates: σ(x) = 0.5 · tanh(0.5 · x) + 0.5 for the input,
    // forget and output gates (exactly 0.5 at 0), the plain tanh for the cell candidate.
    for (int k = 0; k < h; ++k)
    {
        g[k] *= 0.5f;
        g[h + k] *= 0.5f;
        g[3 * h + k] *= 0.5f;
    }
    activations::tanh_in_place (g, 4 * h);
    const auto sigmoid = [] (float t) { return 0.5f * t + 0.5f; };
    for (int k = 0; k < h; ++k)
        cell[k] = sigmoid (g[h + k]) * cell[k] + sigmoid (g[k]) * g[2 * h + k];
    std::copy_n (cell, h, hidden);
    activations::tanh_in_place (hidden, h);
    for (int k = 0; k < h; ++k)
        hidden[k] *= sigmoid (g[3 * h + k]);
}

LSTM::LSTM (int in_channels_, int out_channels_, int num_layers, int input_size, int hidden_size,
            const std::vector<float>& weights, double expected_sample_rate_)
    : DSP (in_channels_, out_channels_, expected_sample_rate_)
{
    requireAtLeastOne (input_size, "input_size");
    requireAtLeastOne (hidden_size, "hidden_size");
    if (in_channels > input_size)
        throw std::runtime_error ("LSTM: in_channels (" + std::to_string (in_channels) + ") must not exceed input_size ("
                                  + std::to_string (input_size) + ")");
    if (std::max ({ input_size, hidden_size, out_channels }) > detail::maxChannels)
        throw std::runtime_error ("LSTM: sizes and channel counts must not exceed " + std::to_string (detail::maxChannels));
    const std::int64_t needed = layoutSize (out_channels, num_layers, input_size, hidden_size);
    if (static_cast<std::int64_t> (weights.size()) < needed)
        throw std::runtime_error ("LSTM: " + std::to_string (weights.size()) + " weights given, but the layout needs "
                                  + std::to_string (needed));

    input = Eigen::VectorXf::Zero (input_size);
    output = Eigen::VectorXf::Zero (out_channels);

    WeightIterator it (weights);
    if (num_layers >= 1)
    {
        layers.reserve (static_cast<size_t> (num_layers));
        layers.emplace_back (input_size, hidden_size, it);
        for (int layer = 1; layer < num_layers; ++layer)
            layers.emplace_back (hidden_size, hidden_size, it);
    }

    head_weight.resize (out_channels, hidden_size);
    for (int r = 0; r < out_channels; ++r)
        for (int c = 0; c < hidden_size; ++c)
            head_weight (r, c) = it.next();
    head_bias.resize (out_channels);
    for (int r = 0; r < out_channels; ++r)
        head_bias (r) = it.next();
}

int LSTM::GetPrewarmSamples()
{
    const double samples = std::trunc (0.5 * expected_sample_rate);
    if (! (samples >= 2.0))
        return 1;
    return static_cast<int> (std::min (samples, static_cast<double> (INT_MAX)));
}

void LSTM::_process_sample()
{
    if (layers.empty())
    {
        const int shared = std::min (in_channels, out_channels);
        output.head (shared) = input.head (shared);
        output.tail (out_channels - shared).setZero();
        return;
    }

    layers[0].process_ (input.data());
    for (size_t i = 1; i < layers.size(); ++i)
        layers[i].process_ (layers[i - 1].hidden_state());

    const Eigen::Map<const Eigen::VectorXf> top (layers.back().hidden_state(), head_weight.cols());
    output.noalias() = head_weight * top;
    output += head_bias;
}

void LSTM::process (float** in, float** out, int num_frames)
{
    for (int t = 0; t < num_frames; ++t)
    {
        for (int j = 0; j < in_channels; ++j)
            input (j) = in[j][t];
        _process_sample();
        for (int k = 0; k < out_channels; ++k)
            out[k][t] = output (k);
    }
}
} // namespace nam::lstm
