#include "capture/DirectBuild.h"

#include "capture/ContainerAssembly.h"

#include "nam/ModelConfig.h"
#include "nam/Version.h"

#include <stdexcept>
#include <string>

namespace wendmark::nam::detail
{
namespace
{
using Json = nlohmann::json;

const char* const missingWeights = "Corrupted model file is missing weights.";

bool containsWeightsMember (const Json& value)
{
    if (value.is_object())
    {
        for (const auto& [name, member] : value.items())
            if (name == "weights" || containsWeightsMember (member))
                return true;
    }
    else if (value.is_array())
    {
        for (const auto& element : value)
            if (containsWeightsMember (element))
                return true;
    }
    return false;
}

bool hasStringMember (const Json& value, const char* name, const char* text)
{
    const auto found = value.find (name);
    return found != value.end() && found->is_string() && found->get_ref<const std::string&>() == text;
}

bool directBuildableContainer (const Json& document)
{
    if (! document.is_object() || ! hasStringMember (document, "architecture", "SlimmableContainer"))
        return false;
    const auto config = document.find ("config");
    if (config == document.end() || ! config->is_object())
        return false;
    const auto submodels = config->find ("submodels");
    if (submodels == config->end() || ! submodels->is_array() || submodels->empty())
        return false;
    for (const auto& entry : *submodels)
    {
        if (! entry.is_object())
            return false;
        const auto model = entry.find ("model");
        if (model == entry.end() || ! directBuildableModel (*model))
            return false;
    }
    return true;
}

void applyMetadata (::nam::DSP& network, const ::nam::ModelMetadata& metadata)
{
    if (metadata.loudness)
        network.SetLoudness (*metadata.loudness);
    if (metadata.input_level)
        network.SetInputLevel (*metadata.input_level);
    if (metadata.output_level)
        network.SetOutputLevel (*metadata.output_level);
}
} // namespace

bool directBuildableModel (const Json& model)
{
    if (! model.is_object())
        return false;
    const auto architecture = model.find ("architecture");
    const auto config = model.find ("config");
    if (architecture == model.end() || ! architecture->is_string() || config == model.end() || ! config->is_object())
        return false;
    const auto& name = architecture->get_ref<const std::string&>();
    return (name == "Linear" || name == "WaveNet") && ! containsWeightsMember (*config);
}

bool directBuildable (const Json& document)
{
    return directBuildableModel (document) || (containerAssemblyAvailable() && directBuildableContainer (document));
}

std::optional<double> optionalNumber (const Json& value, const char* name)
{
    if (! value.is_object())
        return std::nullopt;
    const auto found = value.find (name);
    if (found == value.end() || found->is_null())
        return std::nullopt;
    return found->get<double>();
}

::nam::ModelMetadata readModelMetadata (const Json& model)
{
    ::nam::ModelMetadata metadata;
    metadata.version = model.at ("version").get<std::string>();
    metadata.sample_rate = ::nam::get_sample_rate_from_nam_file (model);
    if (const auto found = model.find ("metadata"); found != model.end() && ! found->is_null())
    {
        metadata.loudness = optionalNumber (*found, "loudness");
        metadata.input_level = optionalNumber (*found, "input_level_dbu");
        metadata.output_level = optionalNumber (*found, "output_level_dbu");
    }
    return metadata;
}

std::unique_ptr<::nam::DSP> buildDirectModel (const Json& model, const vorm::Decoded& decoded)
{
    ::nam::verify_config_version (model.at ("version").get<std::string>());
    const auto metadata = readModelMetadata (model);
    const auto* tensor = decoded.weightsOf (model);
    if (tensor == nullptr)
        throw std::runtime_error (missingWeights);
    auto config = ::nam::parse_model_config_json (model.at ("architecture").get<std::string>(), model.at ("config"),
                                                  metadata.sample_rate);
    return ::nam::create_dsp (std::move (config), *tensor, metadata);
}

std::unique_ptr<::nam::DSP> buildDirect (const vorm::Decoded& decoded)
{
    const auto& document = decoded.document;
    if (document.at ("architecture").get<std::string>() != "SlimmableContainer")
        return buildDirectModel (document, decoded);

    ::nam::verify_config_version (document.at ("version").get<std::string>());
    if (decoded.weightsOf (document) == nullptr)
        throw std::runtime_error (missingWeights);
    const auto metadata = readModelMetadata (document);

    std::vector<DirectSubmodel> submodels;
    for (const auto& entry : document.at ("config").at ("submodels"))
    {
        DirectSubmodel submodel;
        submodel.maxValue = entry.at ("max_value").get<double>();
        submodel.model = buildDirectModel (entry.at ("model"), decoded);
        submodels.push_back (std::move (submodel));
    }

    auto container = assembleContainer (std::move (submodels), metadata.sample_rate);
    applyMetadata (*container, metadata);
    return container;
}
} // namespace wendmark::nam::detail
