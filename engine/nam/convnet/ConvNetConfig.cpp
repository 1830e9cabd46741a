#include "nam/convnet/ConvNetConfig.h"

#include "nam/JsonNumbers.h"
#include "nam/convnet/ConvNet.h"

namespace nam::convnet
{
std::unique_ptr<DSP> ConvNetConfig::create (std::vector<float> weights, double expected_sample_rate)
{
    return std::make_unique<ConvNet> (in_channels, out_channels, channels, dilations, batchnorm, activation, weights,
                                      expected_sample_rate, groups);
}

ConvNetConfig parse_config_json (const nlohmann::json& config)
{
    ConvNetConfig result;
    result.channels = json_int (config.at ("channels"), "channels");
    for (const auto& dilation : config.at ("dilations").get_ref<const nlohmann::json::array_t&>())
        result.dilations.push_back (json_int (dilation, "dilations"));
    result.batchnorm = config.at ("batchnorm").get<bool>();
    result.activation = activations::ActivationConfig::from_json (config.at ("activation"));
    result.groups = json_int_or (config, "groups", 1);
    result.in_channels = json_int_or (config, "in_channels", 1);
    result.out_channels = json_int_or (config, "out_channels", 1);
    return result;
}

std::unique_ptr<ModelConfig> create_config (const nlohmann::json& config, double)
{
    return std::make_unique<ConvNetConfig> (parse_config_json (config));
}
} // namespace nam::convnet

namespace nam::detail
{
// Registers the "ConvNet" parser while the program loads (see BuiltInArchitectures.cpp).
extern const bool convnet_registered;
const bool convnet_registered = [] {
    ConfigParserRegistry::instance().register_parser ("ConvNet", convnet::create_config);
    return true;
}();
} // namespace nam::detail
