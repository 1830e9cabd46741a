#include "nam/container/ContainerConfig.h"

#include "nam/ModelFile.h"
#include "nam/container/ContainerModel.h"

#include <stdexcept>

namespace nam::container
{
ContainerConfig::ContainerConfig (nlohmann::json config_) : config (std::move (config_)) {}

std::unique_ptr<DSP> ContainerConfig::create (std::vector<float>, double expected_sample_rate)
{
    const auto found = config.is_object() ? config.find ("submodels") : config.end();
    if (found == config.end() || ! found->is_array() || found->empty())
        throw std::runtime_error ("SlimmableContainer: 'submodels' must be a non-empty array");

    std::vector<Submodel> submodels;
    for (const auto& entry : *found)
    {
        Submodel submodel;
        submodel.max_value = entry.at ("max_value").get<double>();
        submodel.model = get_dsp (entry.at ("model"));
        submodels.push_back (std::move (submodel));
    }
    return std::make_unique<ContainerModel> (std::move (submodels), expected_sample_rate);
}

std::unique_ptr<ModelConfig> create_config (const nlohmann::json& config, double)
{
    return std::make_unique<ContainerConfig> (config);
}
} // namespace nam::container

namespace nam::detail
{
// Registers the "SlimmableContainer" parser while the program loads (see BuiltInArchitectures.cpp).
extern const bool container_registered;
const bool container_registered = [] {
    ConfigParserRegistry::instance().register_parser ("SlimmableContainer", container::create_config);
    return true;
}();
} // namespace nam::detail
