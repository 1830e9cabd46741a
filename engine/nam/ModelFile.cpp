#include "nam/ModelFile.h"

#include "nam/JsonText.h"
#include "nam/Version.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace nam
{
namespace
{
// A metadata member that is present and not null, read as a number.
std::optional<double> metadataNumber (const nlohmann::json& metadata, const char* key)
{
    if (! metadata.contains (key) || metadata.at (key).is_null())
        return std::nullopt;
    return metadata.at (key).get<double>();
}

std::string readWholeFile (const std::filesystem::path& path)
{
    std::ifstream file (path, std::ios::binary);
    if (! file)
        throw std::runtime_error ("Could not open the model file " + path.string());
    return std::string (std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>());
}
} // namespace

std::vector<float> GetWeights (const nlohmann::json& model)
{
    if (! model.contains ("weights"))
        throw std::runtime_error ("Corrupted model file is missing weights.");
    return model.at ("weights").get<std::vector<float>>();
}

double get_sample_rate_from_nam_file (const nlohmann::json& model)
{
    if (! model.is_object() || ! model.contains ("sample_rate"))
        return -1.0;
    return model.at ("sample_rate").get<double>();
}

void populate_dsp_data (const nlohmann::json& model, dspData& data)
{
    // Members are looked up with at(): a missing one is refused instead of read past the object.
    verify_config_version (model.at ("version").get<std::string>());
    auto config = model.at ("config");
    auto weights = GetWeights (model);

    data.version = model.at ("version").get<std::string>();
    data.architecture = model.at ("architecture").get<std::string>();
    data.config = std::move (config);
    data.metadata = model.contains ("metadata") ? model.at ("metadata") : nlohmann::json();
    data.weights = std::move (weights);
    data.expected_sample_rate = get_sample_rate_from_nam_file (model);
}

std::unique_ptr<ModelConfig> parse_model_config_json (const std::string& architecture, const nlohmann::json& config,
                                                      double sample_rate)
{
    return ConfigParserRegistry::instance().parse (architecture, config, sample_rate);
}

std::unique_ptr<DSP> create_dsp (std::unique_ptr<ModelConfig> config, std::vector<float> weights,
                                 const ModelMetadata& metadata)
{
    auto network = config->create (std::move (weights), metadata.sample_rate);
    if (metadata.loudness)
        network->SetLoudness (*metadata.loudness);
    if (metadata.input_level)
        network->SetInputLevel (*metadata.input_level);
    if (metadata.output_level)
        network->SetOutputLevel (*metadata.output_level);
    return network;
}

std::unique_ptr<DSP> get_dsp (dspData& data, DspLoadOptions options)
{
    // The scope gives every network built here (sub-networks included) the requested flag; the
    // returned network then gets the default that was in force before this call.
    std::optional<ScopedPrewarmOnResetDefault> scope;
    const bool previousDefault = ScopedPrewarmOnResetDefault::current();
    if (options.prewarm_on_reset)
        scope.emplace (*options.prewarm_on_reset);

    verify_config_version (data.version);

    ModelMetadata metadata;
    metadata.version = data.version;
    metadata.sample_rate = data.expected_sample_rate;
    if (data.metadata.is_object())
    {
        metadata.loudness = metadataNumber (data.metadata, "loudness");
        metadata.input_level = metadataNumber (data.metadata, "input_level_dbu");
        metadata.output_level = metadataNumber (data.metadata, "output_level_dbu");
    }

    auto config = ConfigParserRegistry::instance().parse (data.architecture, data.config, data.expected_sample_rate);
    auto network = create_dsp (std::move (config), std::move (data.weights), metadata);

    if (options.prewarm_on_reset && network != nullptr)
        network->SetPrewarmOnReset (previousDefault);
    return network;
}

std::unique_ptr<DSP> get_dsp (const nlohmann::json& model, dspData& out, DspLoadOptions options)
{
    populate_dsp_data (model, out);
    dspData copy = out;
    return get_dsp (copy, options);
}

std::unique_ptr<DSP> get_dsp (const nlohmann::json& model, DspLoadOptions options)
{
    dspData data;
    return get_dsp (model, data, options);
}

std::unique_ptr<DSP> get_dsp (const std::filesystem::path& path, dspData& out, DspLoadOptions options)
{
    if (! std::filesystem::exists (path))
        throw std::runtime_error ("Config file doesn't exist!\n");
    return get_dsp (parse_model_json_text (readWholeFile (path)), out, options);
}

std::unique_ptr<DSP> get_dsp (const std::filesystem::path& path, DspLoadOptions options)
{
    dspData data;
    return get_dsp (path, data, options);
}
} // namespace nam
