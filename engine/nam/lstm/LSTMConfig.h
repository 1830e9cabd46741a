#pragma once

#include "nam/ModelConfig.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace nam::lstm
{
// The "config" of an "LSTM" model file, parsed.
class LSTMConfig : public ModelConfig
{
public:
    std::unique_ptr<DSP> create (std::vector<float> weights, double expected_sample_rate) override;

    int num_layers = 0;
    int input_size = 0;
    int hidden_size = 0;
    int in_channels = 1;
    int out_channels = 1;
};

// "num_layers", "input_size" and "hidden_size" are required integers; "in_channels" and
// "out_channels" default to 1. A missing key or a value of the wrong kind fails with the JSON
// library's error.
LSTMConfig parse_config_json (const nlohmann::json& config);
std::unique_ptr<ModelConfig> create_config (const nlohmann::json& config, double sample_rate);
} // namespace nam::lstm
