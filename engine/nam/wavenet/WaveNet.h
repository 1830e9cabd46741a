#pragma once

#include "nam/Dsp.h"
#include "nam/wavenet/Head.h"
#include "nam/wavenet/LayerArray.h"
#include "nam/wavenet/Params.h"

#include <Eigen/Dense>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nam::wavenet
{
// The network of the "WaveNet" architecture: a chain of layer arrays. The first array takes the
// input samples; each later one takes the previous array's residual output and starts its head sum
// from the previous array's head output; the last array's head output times the head scale is the
// output. An optional condition network turns the input into the condition signal that every
// layer mixes in (without one the condition is the input itself), and an optional post-stack head
// follows the last array.
//
// Built on a loader thread with its complete weight list, then played on the audio thread.
class WaveNet : public DSP
{
public:
    // Builds, reads the weights (the last one is the head scale, which replaces head_scale) and
    // computes the prewarm count. Throws std::runtime_error when the structure contradicts itself,
    // when consecutive arrays are not wired to each other, when the weight count is wrong or when
    // the structure is beyond the network's limits; the errors of the layers, convolutions,
    // activations and the network base pass through.
    WaveNet (int in_channels, const std::vector<LayerArrayParams>& layer_array_params, float head_scale, bool with_head,
             std::optional<HeadParams> head_params, std::vector<float> weights, std::unique_ptr<DSP> condition_dsp,
             double expected_sample_rate);

    // audio thread: allocates nothing once SetMaxBufferSize has run.
    void process (float** input, float** output, int num_frames) override;
    int GetPrewarmSamples() override { return prewarm_samples; }
    void SetPrewarmOnReset (bool prewarm) override;
    void SetMaxBufferSize (int max_buffer_size) override;

    float GetHeadScale() const { return head_scale; }

protected:
    // The condition signal of the current block into condition_output.
    virtual void _process_condition (int num_frames);
    // The block's input samples into condition_input.
    virtual void _set_condition_array (float** input, int num_frames);
    virtual int _condition_input_channels() const { return in_channels; }

private:
    // Reads every array's weights, the head's, then the head scale. Throws when the list holds
    // fewer or more values than the structure needs, before reading any.
    void set_weights_ (std::vector<float>& weights);

    Eigen::MatrixXf condition_input;
    Eigen::MatrixXf condition_output;
    std::unique_ptr<DSP> condition_dsp;
    std::vector<std::vector<float>> condition_dsp_input_buffers;
    std::vector<std::vector<float>> condition_dsp_output_buffers;
    std::vector<float*> condition_dsp_input_pointers;
    std::vector<float*> condition_dsp_output_pointers;
    std::vector<detail::LayerArray> layer_arrays;
    float head_scale;
    std::unique_ptr<detail::Head> head;
    Eigen::MatrixXf head_input;
    int prewarm_samples = 0;
    std::int64_t weights_needed = 0;
};
} // namespace nam::wavenet
