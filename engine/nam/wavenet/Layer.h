#pragma once

#include "nam/Activations.h"
#include "nam/Conv1D.h"
#include "nam/Conv1x1.h"
#include "nam/wavenet/Film.h"
#include "nam/wavenet/Gating.h"
#include "nam/wavenet/Params.h"

#include <Eigen/Dense>

#include <array>
#include <memory>

namespace nam::wavenet::detail
{
// Everything one layer is built from; the layer array fills one per layer from its parameters.
struct LayerSettings
{
    int condition_size;
    int channels;
    int bottleneck;
    int kernel_size;
    int dilation;
    activations::ActivationConfig activation;
    GatingMode gating_mode;
    int groups_input;
    int groups_input_mixin;
    Layer1x1Params layer1x1;
    Head1x1Params head1x1;
    activations::ActivationConfig secondary_activation;
    FiLMParams conv_pre_film;
    FiLMParams conv_post_film;
    FiLMParams input_mixin_pre_film;
    FiLMParams input_mixin_post_film;
    FiLMParams activation_pre_film;
    FiLMParams activation_post_film;
    FiLMParams layer1x1_post_film;
    FiLMParams head1x1_post_film;
};

// One residual layer of a WaveNet: a dilated convolution over time plus a 1x1 mix of the condition
// signal, an activation (plain, gated or blended), an optional 1x1 back to the residual width, an
// optional 1x1 towards the head, and up to eight modulation stages driven by the condition.
//
// The layer array reads output_next_layer and the head output after each Process.
class Layer
{
public:
    // Throws std::invalid_argument for contradicting options (a 1x1 that is off with a stage after
    // it, a bottleneck that differs from the channels without the layer 1x1, a gated or blended
    // layer without bottleneck rows); the convolutions' and activations' errors pass through.
    explicit Layer (const LayerSettings& settings);

    // Sizes every matrix for blocks of up to max_buffer_size frames; clears the dilated history.
    void SetMaxBufferSize (int max_buffer_size);
    // Reads conv, input_mixin, layer1x1, head1x1, then each present modulation stage in order.
    void set_weights_ (WeightIterator& weights);

    // audio thread: input has channels rows, condition condition_size rows; allocates nothing.
    // With output (only where WritesOutputTo holds), the residual output goes there (channels ×
    // num_frames floats, one column after the other) instead of GetOutputNextLayer. With
    // head_sum (GetHeadOutputChannels rows), the head output is added into its first num_frames
    // columns too: for a plain tanh layer in the activation's own pass.
    void Process (const Conv1D::InputView& input, const Eigen::MatrixXf& condition, int num_frames,
                  float* output = nullptr, Eigen::MatrixXf* head_sum = nullptr);
    // audio thread: where the dilated convolution's history takes the next block, so that the
    // stage before writes it there and Process copies nothing (see Conv1D::PrepareInput); null
    // when the history holds a modulated input or nothing.
    float* PrepareInput (int num_frames);
    // Whether Process can write the residual output where it is told.
    bool WritesOutputTo() const { return residual_in_layer1x1; }

    // The first num_frames columns hold the residual output and the head output after Process.
    const Eigen::MatrixXf& GetOutputNextLayer() const;
    const Eigen::MatrixXf& GetHeadOutput() const;
    // Rows of the head output.
    int GetHeadOutputChannels() const;
    int GetInputChannels() const { return channels; }

private:
    // The pre-activation sum, then the activated signal: z, or the dilated convolution's own
    // output when the condition mix runs in the convolution's pass.
    Eigen::MatrixXf& sum();
    const Eigen::MatrixXf& sum() const;
    // The activated signal: the top bottleneck rows of the first num_frames columns of the sum.
    StridedView activated (int num_frames);
    // The eight modulation stages in their weight order, present or not.
    std::array<std::unique_ptr<FiLM>*, 8> films();

    Conv1D conv;
    Conv1x1 input_mixin;
    std::unique_ptr<Conv1x1> layer1x1;
    std::unique_ptr<Conv1x1> head1x1;
    Eigen::MatrixXf z;
    Eigen::MatrixXf output_next_layer;
    Eigen::MatrixXf output_head;
    activations::Activation::Ptr activation;
    GatingMode gating_mode;
    int bottleneck;
    bool head_output_is_z = false;
    std::unique_ptr<GatingActivation> gating_activation;
    std::unique_ptr<BlendActivation> blend_activation;
    std::unique_ptr<FiLM> conv_pre_film;
    std::unique_ptr<FiLM> conv_post_film;
    std::unique_ptr<FiLM> input_mixin_pre_film;
    std::unique_ptr<FiLM> input_mixin_post_film;
    std::unique_ptr<FiLM> activation_pre_film;
    std::unique_ptr<FiLM> activation_post_film;
    std::unique_ptr<FiLM> layer1x1_post_film;
    std::unique_ptr<FiLM> head1x1_post_film;
    int channels;
    // The two sums that can run inside a product: the condition mix inside the dilated
    // convolution (unless a modulation stage sits between them), the residual inside the layer
    // 1x1 (unless a stage follows the 1x1). The results are those of the separate steps.
    bool mix_in_convolution = false;
    bool residual_in_layer1x1 = false;
    // A plain tanh whose result is the head output: the head sum is added in the tanh's pass.
    bool head_in_tanh = false;
};
} // namespace nam::wavenet::detail
