#pragma once

#include "nam/ModelConfig.h"
#include "nam/linear/Linear.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace nam::linear
{
// The "config" of a "Linear" model file, parsed.
class LinearConfig : public ModelConfig
{
public:
    std::unique_ptr<DSP> create (std::vector<float> weights, double expected_sample_rate) override;

    int receptive_field = 0;
    bool bias = false;
    int in_channels = 1;
    int out_channels = 1;
    LinearImplementation implementation = LinearImplementation::Auto;
};

// "receptive_field" (integer) and "bias" (boolean) are required; "in_channels" and "out_channels"
// default to 1, "implementation" to "auto". A missing key or a value of the wrong kind fails with
// the JSON library's error.
LinearConfig parse_config_json (const nlohmann::json& config);
std::unique_ptr<ModelConfig> create_config (const nlohmann::json& config, double sample_rate);

// "auto"; "direct", "legacy" or "old"; "fft", "partitioned_fft" or "partitioned-fft", in any mix
// of upper and lower case. Anything else throws std::runtime_error "Unsupported Linear
// implementation: " followed by the text as given.
LinearImplementation parse_implementation (const std::string& text);
// "auto", "direct" or "fft"; throws std::runtime_error "Unsupported Linear implementation enum"
// for any other value.
std::string implementation_to_string (LinearImplementation implementation);
} // namespace nam::linear
