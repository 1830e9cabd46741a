#pragma once

#include "nam/Dsp.h"
#include "nam/ModelConfig.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nam
{
// A parsed model file ("version", "architecture", "config", "metadata", "weights", "sample_rate").
struct dspData
{
    std::string version;
    std::string architecture;
    nlohmann::json config;
    nlohmann::json metadata; // JSON null when the file has none
    std::vector<float> weights;
    double expected_sample_rate = -1.0; // -1.0 when the file states no rate
};

// What a build applies to a network besides the weights.
struct ModelMetadata
{
    std::string version;
    double sample_rate = -1.0;
    std::optional<double> loudness;
    std::optional<double> input_level;
    std::optional<double> output_level;
};

struct DspLoadOptions
{
    // When set, every network constructed during the build starts with this prewarm-on-reset flag.
    std::optional<bool> prewarm_on_reset;
};

// The "weights" member as floats (a boolean counts as 1 or 0); throws std::runtime_error
// "Corrupted model file is missing weights." when there is none.
std::vector<float> GetWeights (const nlohmann::json& model);

// The "sample_rate" member, or -1.0 when the value is no object or has none.
double get_sample_rate_from_nam_file (const nlohmann::json& model);

// Verifies the version, then fills every field from the model object.
void populate_dsp_data (const nlohmann::json& model, dspData& data);

// The config parser registered for the architecture, applied to config.
std::unique_ptr<ModelConfig> parse_model_config_json (const std::string& architecture, const nlohmann::json& config,
                                                      double sample_rate);

// Builds the network from the config and the weights, then applies the metadata.
std::unique_ptr<DSP> create_dsp (std::unique_ptr<ModelConfig> config, std::vector<float> weights,
                                 const ModelMetadata& metadata);

// Loading runs off the audio thread; several loads may run at once on different threads. Every
// failure is an exception whose message says what is wrong; no partial network survives.

// From a ".nam" file: throws "Config file doesn't exist!\n" when nothing is at the path. out keeps
// every field of the parsed file, the weights included.
std::unique_ptr<DSP> get_dsp (const std::filesystem::path& path, DspLoadOptions options = {});
std::unique_ptr<DSP> get_dsp (const std::filesystem::path& path, dspData& out, DspLoadOptions options = {});

// From a parsed model object.
std::unique_ptr<DSP> get_dsp (const nlohmann::json& model, DspLoadOptions options = {});
std::unique_ptr<DSP> get_dsp (const nlohmann::json& model, dspData& out, DspLoadOptions options = {});

// The build itself; moves the weights out of data.
std::unique_ptr<DSP> get_dsp (dspData& data, DspLoadOptions options = {});
} // namespace nam
