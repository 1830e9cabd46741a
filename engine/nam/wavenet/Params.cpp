#include "nam/wavenet/Params.h"

#include <stdexcept>
#include <utility>

namespace nam::wavenet
{
GatingMode gating_mode_from_string (const std::string& text)
{
    if (text == "none")
        return GatingMode::NONE;
    if (text == "gated")
        return GatingMode::GATED;
    if (text == "blended")
        return GatingMode::BLENDED;
    throw std::runtime_error ("Invalid gating_mode: " + text);
}

namespace
{
void checkLength (size_t dilations, size_t other, const char* name)
{
    if (other != dilations)
        throw std::invalid_argument ("LayerArrayParams: dilations size (" + std::to_string (dilations) + ") must match "
                                     + name + " size (" + std::to_string (other) + ")");
}
} // namespace

LayerArrayParams::LayerArrayParams (int input_size_, int condition_size_, int head_size_, int head_kernel_size_,
                                    int channels_, int bottleneck_, const std::vector<int>& kernel_sizes_,
                                    const std::vector<int>& dilations_,
                                    const std::vector<activations::ActivationConfig>& activation_configs_,
                                    const std::vector<GatingMode>& gating_modes_, bool head_bias_, int groups_input_,
                                    int groups_input_mixin_, Layer1x1Params layer1x1_, Head1x1Params head1x1_,
                                    const std::vector<activations::ActivationConfig>& secondary_activation_configs_,
                                    FiLMParams conv_pre_film_, FiLMParams conv_post_film_,
                                    FiLMParams input_mixin_pre_film_, FiLMParams input_mixin_post_film_,
                                    FiLMParams activation_pre_film_, FiLMParams activation_post_film_,
                                    FiLMParams layer1x1_post_film_, FiLMParams head1x1_post_film_)
    : input_size (input_size_),
      condition_size (condition_size_),
      head_size (head_size_),
      head_kernel_size (head_kernel_size_),
      channels (channels_),
      bottleneck (bottleneck_),
      kernel_sizes (kernel_sizes_),
      dilations (dilations_),
      activation_configs (activation_configs_),
      gating_modes (gating_modes_),
      head_bias (head_bias_),
      groups_input (groups_input_),
      groups_input_mixin (groups_input_mixin_),
      layer1x1 (layer1x1_),
      head1x1 (head1x1_),
      secondary_activation_configs (secondary_activation_configs_),
      conv_pre_film (conv_pre_film_),
      conv_post_film (conv_post_film_),
      input_mixin_pre_film (input_mixin_pre_film_),
      input_mixin_post_film (input_mixin_post_film_),
      activation_pre_film (activation_pre_film_),
      activation_post_film (activation_post_film_),
      layer1x1_post_film (layer1x1_post_film_),
      head1x1_post_film (head1x1_post_film_)
{
    if (head_kernel_size < 1)
        throw std::invalid_argument ("LayerArrayParams: head_kernel_size must be >= 1");
    if (kernel_sizes.empty())
        throw std::invalid_argument ("LayerArrayParams: kernel_sizes must not be empty");
    const size_t layers = dilations.size();
    checkLength (layers, kernel_sizes.size(), "kernel_sizes");
    checkLength (layers, activation_configs.size(), "activation_configs");
    checkLength (layers, gating_modes.size(), "gating_modes");
    checkLength (layers, secondary_activation_configs.size(), "secondary_activation_configs");
}
} // namespace nam::wavenet
