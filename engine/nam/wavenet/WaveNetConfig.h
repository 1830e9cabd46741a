#pragma once

#include "nam/Dsp.h"
#include "nam/ModelConfig.h"
#include "nam/wavenet/Params.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace nam::wavenet
{
// The "config" of a "WaveNet" model file, parsed; create builds the network from the file's
// weights.
class WaveNetConfig : public ModelConfig
{
public:
    std::unique_ptr<DSP> create (std::vector<float> weights, double expected_sample_rate) override;

    int in_channels = 1;
    std::vector<LayerArrayParams> layers; // never empty after a successful parse
    float head_scale = 0.0f;
    bool with_head = false;
    std::optional<HeadParams> head; // engaged exactly when with_head is true
    std::unique_ptr<DSP> condition_dsp;
};

// Reads the config object: the current form (a "head" object per layer array, "gating_mode",
// "kernel_sizes", modulation stages, a post-stack "head") and the legacy one ("head_size" with
// "head_bias", "gated", one "kernel_size"). expected_sample_rate (the model file's) is only
// compared with a condition network's. Throws std::runtime_error with a message naming the layer
// array, the JSON library's errors for values of the wrong type or missing required keys, and
// std::invalid_argument from the parameter records.
WaveNetConfig parse_config_json (const nlohmann::json& config, double expected_sample_rate);

// The parser registered for "WaveNet": a slimmable config when some layer array asks for
// "slice_channels_uniform" slimming, else a WaveNetConfig. Any other slimming method throws.
std::unique_ptr<ModelConfig> create_config (const nlohmann::json& config, double expected_sample_rate);
} // namespace nam::wavenet

namespace nam::slimmable_wavenet
{
// The slimmable WaveNet's config parser (the "WaveNet" parser hands slimmable configs on to it).
std::unique_ptr<ModelConfig> create_config (const nlohmann::json& config, double sample_rate);
} // namespace nam::slimmable_wavenet
