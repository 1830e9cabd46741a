#pragma once

#include "nam/ActivationConfig.h"

#include <optional>
#include <string>
#include <vector>

// The value records that describe a WaveNet before any weight is loaded. The config parser fills
// them from a model file; the layer arrays, the post-stack head and the model are built from them.
namespace nam::wavenet
{
// How a layer turns its inner convolution into its activated signal.
enum class GatingMode : int
{
    NONE = 0,    // the activation alone
    GATED = 1,   // twice the bottleneck rows: activated top half × secondary activation of the bottom half
    BLENDED = 2, // twice the bottleneck rows: the secondary activation of the bottom half blends the
                 // top half with its activated form
};

// "none", "gated" or "blended", exactly; anything else throws std::runtime_error
// "Invalid gating_mode: " followed by the text.
GatingMode gating_mode_from_string (const std::string& text);

// One feature-wise modulation stage at a fixed point of a layer, driven by the condition signal.
struct FiLMParams
{
    bool active = false;
    bool shift = false; // also adds an offset besides scaling
    int groups = 1;     // group count of the stage's convolution from the condition
};

// The 1x1 convolution after each layer's activation, back to the residual width.
struct Layer1x1Params
{
    bool active = true;
    int groups = 1;
};

// An optional 1x1 convolution that makes each layer's head output from its activated signal.
// out_channels defaults to the layer array's channels (the parser fills it so).
struct Head1x1Params
{
    bool active = false;
    int out_channels = 0;
    int groups = 1;
};

// One layer array; layer i is described by position i of the per-layer vectors.
struct LayerArrayParams
{
    // Throws std::invalid_argument for a head kernel below 1, no kernel sizes, or per-layer vectors
    // whose lengths differ from the number of dilations. Nothing else is checked here: sizes are
    // stored as they come and contradictions are refused when the layers are built.
    LayerArrayParams (int input_size, int condition_size, int head_size, int head_kernel_size, int channels,
                      int bottleneck, const std::vector<int>& kernel_sizes, const std::vector<int>& dilations,
                      const std::vector<activations::ActivationConfig>& activation_configs,
                      const std::vector<GatingMode>& gating_modes, bool head_bias, int groups_input,
                      int groups_input_mixin, Layer1x1Params layer1x1, Head1x1Params head1x1,
                      const std::vector<activations::ActivationConfig>& secondary_activation_configs,
                      FiLMParams conv_pre_film, FiLMParams conv_post_film, FiLMParams input_mixin_pre_film,
                      FiLMParams input_mixin_post_film, FiLMParams activation_pre_film, FiLMParams activation_post_film,
                      FiLMParams layer1x1_post_film, FiLMParams head1x1_post_film);

    int input_size;
    int condition_size;
    int head_size;
    int head_kernel_size;
    int channels;
    int bottleneck; // inner convolution rows per half (doubled for gated and blended layers)
    std::vector<int> kernel_sizes;
    std::vector<int> dilations; // its length is the layer count
    std::vector<activations::ActivationConfig> activation_configs;
    std::vector<GatingMode> gating_modes;
    bool head_bias;
    int groups_input;
    int groups_input_mixin;
    Layer1x1Params layer1x1;
    Head1x1Params head1x1;
    std::vector<activations::ActivationConfig> secondary_activation_configs; // read by gated and blended layers
    FiLMParams conv_pre_film;
    FiLMParams conv_post_film;
    FiLMParams input_mixin_pre_film;
    FiLMParams input_mixin_post_film;
    FiLMParams activation_pre_film;
    FiLMParams activation_post_film;
    FiLMParams layer1x1_post_film;
    FiLMParams head1x1_post_film;
};

// The optional post-stack head after the last layer array: convolutions each preceded by the
// activation.
struct HeadParams
{
    int in_channels = 0; // the last layer array's head_size
    int channels = 0;    // between the head's convolutions
    int out_channels = 0;
    std::vector<int> kernel_sizes; // one convolution per entry
    activations::ActivationConfig activation;
};
} // namespace nam::wavenet
