#pragma once

#include "nam/ModelConfig.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace nam::container
{
// The "config" of a "SlimmableContainer" model file: "submodels", a non-empty array of
// { "max_value": number, "model": a complete model object }.
class ContainerConfig : public ModelConfig
{
public:
    explicit ContainerConfig (nlohmann::json config);

    // Loads every submodel through the ordinary loading path (so a submodel may be of any
    // registered architecture, a container included); the container's own weights are ignored.
    // Throws std::runtime_error "SlimmableContainer: 'submodels' must be a non-empty array"; the
    // submodels' loading errors and the container's pass through.
    std::unique_ptr<DSP> create (std::vector<float> weights, double expected_sample_rate) override;

    nlohmann::json config;
};

std::unique_ptr<ModelConfig> create_config (const nlohmann::json& config, double sample_rate);
} // namespace nam::container
