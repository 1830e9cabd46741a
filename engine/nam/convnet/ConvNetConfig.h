#pragma once

#include "nam/ActivationConfig.h"
#include "nam/ModelConfig.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace nam::convnet
{
// The "config" of a "ConvNet" model file, parsed.
class ConvNetConfig : public ModelConfig
{
public:
    std::unique_ptr<DSP> create (std::vector<float> weights, double expected_sample_rate) override;

    int channels = 0;
    std::vector<int> dilations;
    bool batchnorm = false;
    activations::ActivationConfig activation;
    int groups = 1;
    int in_channels = 1;
    int out_channels = 1;
};

// "channels", "dilations" (an array of integers), "batchnorm" and "activation" are required;
// "groups", "in_channels" and "out_channels" default to 1. A missing key or a value of the wrong
// kind fails with the JSON library's error, an activation with ActivationConfig's.
ConvNetConfig parse_config_json (const nlohmann::json& config);
std::unique_ptr<ModelConfig> create_config (const nlohmann::json& config, double sample_rate);
} // namespace nam::convnet
