#include "nam/wavenet/WaveNet.h"

#include "nam/WeightIterator.h"
#include "nam/wavenet/StructureSize.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>

namespace nam::wavenet
{
namespace
{
int outputChannels (const std::vector<LayerArrayParams>& arrays, bool with_head, const std::optional<HeadParams>& head)
{
    if (arrays.empty())
        throw std::runtime_error ("WaveNet requires at least one layer array");
    return with_head && head ? head->out_channels : arrays.back().head_size;
}

std::string number (std::int64_t value) { return std::to_string (value); }

// "<what> of layer i (value) doesn't match <other> (value!" and a line feed.
[[noreturn]] void mismatch (const std::string& what, size_t i, std::int64_t value, const std::string& other, std::int64_t expected)
{
    throw std::runtime_error (what + " of layer " + std::to_string (i) + " (" + number (value) + ") doesn't match " + other
                              + " (" + number (expected) + "!\n");
}

[[noreturn]] void tooFewWeights (size_t provided)
{
    throw std::runtime_error ("Weight mismatch: provided " + std::to_string (provided)
                              + " weights, but the model expects more.");
}

void checkChannelCount (int count, const std::string& where)
{
    if (count > detail::maxChannels)
        throw std::runtime_error ("WaveNet: " + where + " has " + std::to_string (count)
                                  + " channels, more than the limit of " + std::to_string (detail::maxChannels));
}
} // namespace

WaveNet::WaveNet (int in_channels_, const std::vector<LayerArrayParams>& arrays, float head_scale_, bool with_head,
                  std::optional<HeadParams> head_params, std::vector<float> weights, std::unique_ptr<DSP> condition_dsp_,
                  double expected_sample_rate_)
    : DSP (in_channels_, outputChannels (arrays, with_head, head_params), expected_sample_rate_),
      condition_dsp (std::move (condition_dsp_)),
      head_scale (head_scale_)
{
    // The parameters are checked first, in the order the network is built, so that the first
    // failure reported never depends on how many weights the file holds.
    if (condition_dsp != nullptr && condition_dsp->NumInputChannels() != in_channels)
        throw std::runtime_error ("input channels of WaveNet (" + number (in_channels)
                                  + ") don't match input channels of condition DSP ("
                                  + number (condition_dsp->NumInputChannels()) + "!\n");

    if (with_head)
    {
        if (! head_params)
            throw std::runtime_error ("WaveNet: with_head is true but head configuration is missing");
        if (head_params->in_channels != arrays.back().head_size)
            throw std::runtime_error ("WaveNet head in_channels (" + number (head_params->in_channels)
                                      + ") must match last layer array head_size (" + number (arrays.back().head_size) + ")");
    }
    else if (head_params)
        throw std::runtime_error ("WaveNet: head configuration provided but with_head is false");

    const int conditionChannels = condition_dsp != nullptr ? condition_dsp->NumOutputChannels() : in_channels;
    for (size_t i = 0; i < arrays.size(); ++i)
    {
        const auto& params = arrays[i];
        if (condition_dsp != nullptr && params.condition_size != conditionChannels)
            mismatch ("condition_size", i, params.condition_size, "output channels of condition DSP", conditionChannels);
        if (i >= 1 && params.channels != arrays[i - 1].head_size)
            mismatch ("channels", i, params.channels, "head_size of preceding layer", arrays[i - 1].head_size);

        // Each array reads the previous array's residual output and head output, and every layer
        // reads the condition signal: rows that do not match would be read out of bounds.
        const int headInputSize = params.head1x1.active ? params.head1x1.out_channels : params.bottleneck;
        if (i == 0 && params.input_size != in_channels)
            mismatch ("input_size", i, params.input_size, "input channels of WaveNet", in_channels);
        if (i >= 1 && params.input_size != arrays[i - 1].channels)
            mismatch ("input_size", i, params.input_size, "channels of preceding layer", arrays[i - 1].channels);
        if (i >= 1 && headInputSize != arrays[i - 1].head_size)
            mismatch ("head input size", i, headInputSize, "head_size of preceding layer", arrays[i - 1].head_size);
        if (condition_dsp == nullptr && params.condition_size != conditionChannels)
            mismatch ("condition_size", i, params.condition_size, "input channels of WaveNet", conditionChannels);
    }

    // A model file is outside input: what the structure costs is checked before anything is
    // allocated for it. The weights it needs can only be fewer than the file holds, and the
    // history its dilations ask for is bounded.
    checkChannelCount (in_channels, "the input");
    std::int64_t needed = 1; // the head scale
    std::int64_t history = 0;
    if (with_head)
    {
        checkChannelCount (detail::largest_channel_count (*head_params), "the post-stack head");
        needed += detail::weight_count (*head_params);
        history += detail::history_values (*head_params);
    }
    for (size_t i = 0; i < arrays.size(); ++i)
    {
        checkChannelCount (detail::largest_channel_count (arrays[i]), "layer array " + std::to_string (i));
        needed = std::min (detail::countLimit, needed + detail::weight_count (arrays[i]));
        history = std::min (detail::countLimit, history + detail::history_values (arrays[i]));
        if (history > detail::maxHistoryValues)
            throw std::runtime_error ("WaveNet: the dilated convolutions would keep more than "
                                      + number (detail::maxHistoryValues) + " history values");
    }
    if (needed > static_cast<std::int64_t> (weights.size()))
        tooFewWeights (weights.size());

    if (with_head)
        head = std::make_unique<detail::Head> (*head_params);
    layer_arrays.reserve (arrays.size());
    for (const auto& params : arrays)
        layer_arrays.emplace_back (params);

    weights_needed = needed;
    set_weights_ (weights);

    std::int64_t prewarm = condition_dsp != nullptr ? condition_dsp->GetPrewarmSamples() : 1;
    for (const auto& array : layer_arrays)
        prewarm += array.get_receptive_field();
    if (head != nullptr)
        prewarm += head->receptive_field() - 1;
    prewarm_samples = static_cast<int> (std::clamp<std::int64_t> (prewarm, INT_MIN, INT_MAX));
}

void WaveNet::set_weights_ (std::vector<float>& weights)
{
    const auto provided = static_cast<std::int64_t> (weights.size());
    if (provided < weights_needed)
        tooFewWeights (weights.size());
    if (provided > weights_needed)
        throw std::runtime_error ("Weight mismatch: assigned " + number (weights_needed) + " weights, but "
                                  + number (provided) + " were provided.");

    WeightIterator it (weights);
    for (auto& array : layer_arrays)
        array.set_weights_ (it);
    if (head != nullptr)
        head->set_weights_ (it);
    head_scale = it.next();
}

void WaveNet::SetPrewarmOnReset (bool prewarm)
{
    DSP::SetPrewarmOnReset (prewarm);
    if (condition_dsp != nullptr)
        condition_dsp->SetPrewarmOnReset (prewarm);
}

void WaveNet::SetMaxBufferSize (int max_buffer_size_)
{
    DSP::SetMaxBufferSize (max_buffer_size_);
    const int n = max_buffer_size_;
    condition_input.resize (_condition_input_channels(), n);

    if (condition_dsp != nullptr)
    {
        condition_dsp->SetMaxBufferSize (n);
        const int outputs = condition_dsp->NumOutputChannels();
        condition_output.resize (outputs, n);
        condition_dsp_input_buffers.assign (static_cast<size_t> (_condition_input_channels()), std::vector<float> (static_cast<size_t> (n)));
        condition_dsp_output_buffers.assign (static_cast<size_t> (outputs), std::vector<float> (static_cast<size_t> (n)));
        condition_dsp_input_pointers.clear();
        condition_dsp_output_pointers.clear();
        for (auto& buffer : condition_dsp_input_buffers)
            condition_dsp_input_pointers.push_back (buffer.data());
        for (auto& buffer : condition_dsp_output_buffers)
            condition_dsp_output_pointers.push_back (buffer.data());
    }
    else
        condition_output.resize (_condition_input_channels(), n);

    for (auto& array : layer_arrays)
        array.SetMaxBufferSize (n);
    if (head != nullptr)
    {
        head->SetMaxBufferSize (n);
        head_input.resize (layer_arrays.back().GetHeadOutputs().rows(), n);
    }
}

void WaveNet::_set_condition_array (float** input, int num_frames)
{
    for (int c = 0; c < in_channels; ++c)
        condition_input.row (c).head (num_frames) = Eigen::Map<const Eigen::RowVectorXf> (input[c], num_frames);
}

void WaveNet::_process_condition (int num_frames)
{
    if (condition_dsp == nullptr)
    {
        condition_output.leftCols (num_frames) = condition_input.leftCols (num_frames);
        return;
    }

    for (int c = 0; c < _condition_input_channels(); ++c)
        Eigen::Map<Eigen::RowVectorXf> (condition_dsp_input_buffers[static_cast<size_t> (c)].data(), num_frames) =
            condition_input.row (c).head (num_frames);
    condition_dsp->process (condition_dsp_input_pointers.data(), condition_dsp_output_pointers.data(), num_frames);
    for (Eigen::Index c = 0; c < condition_output.rows(); ++c)
        condition_output.row (c).head (num_frames) =
            Eigen::Map<const Eigen::RowVectorXf> (condition_dsp_output_buffers[static_cast<size_t> (c)].data(), num_frames);
}

void WaveNet::process (float** input, float** output, int num_frames)
{
    if (num_frames < 1)
        return;
    const int n = num_frames;

    _set_condition_array (input, n);
    _process_condition (n);

    // The layer stack always starts from the input samples; the condition network only feeds the
    // layers' condition mix.
    for (size_t i = 0; i < layer_arrays.size(); ++i)
    {
        auto& array = layer_arrays[i];
        if (i == 0)
        {
            array.head_inputs.leftCols (n).setZero();
            array.ProcessInner (condition_input, condition_output, n);
        }
        else
        {
            auto& previous = layer_arrays[i - 1];
            array.head_inputs.leftCols (n) = previous.GetHeadOutputs (n);
            array.ProcessInner (previous.layer_outputs, condition_output, n);
        }
    }

    const auto last = layer_arrays.back().GetHeadOutputs (n);
    if (head != nullptr)
    {
        head_input.leftCols (n) = head_scale * last;
        head->process (head_input, n);
        const auto& result = head->GetOutput();
        for (int c = 0; c < out_channels; ++c)
            Eigen::Map<Eigen::RowVectorXf> (output[c], n) = result.row (c).head (n);
    }
    else
        for (int c = 0; c < out_channels; ++c)
            Eigen::Map<Eigen::RowVectorXf> (output[c], n) = head_scale * last.row (c);
}
} // namespace nam::wavenet
