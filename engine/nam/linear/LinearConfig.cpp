#include "nam/linear/LinearConfig.h"

#include "nam/JsonNumbers.h"

#include <algorithm>
#include <stdexcept>

namespace nam::linear
{
std::unique_ptr<DSP> LinearConfig::create (std::vector<float> weights, double expected_sample_rate)
{
    return std::make_unique<Linear> (in_channels, out_channels, receptive_field, bias, weights, expected_sample_rate,
                                     implementation);
}

LinearConfig parse_config_json (const nlohmann::json& config)
{
    LinearConfig result;
    result.receptive_field = json_int (config.at ("receptive_field"), "receptive_field");
    result.bias = config.at ("bias").get<bool>();
    result.in_channels = json_int_or (config, "in_channels", 1);
    result.out_channels = json_int_or (config, "out_channels", 1);
    result.implementation =
        parse_implementation (config.contains ("implementation") ? config.at ("implementation").get<std::string>() : "auto");
    return result;
}

std::unique_ptr<ModelConfig> create_config (const nlohmann::json& config, double)
{
    return std::make_unique<LinearConfig> (parse_config_json (config));
}

LinearImplementation parse_implementation (const std::string& text)
{
    std::string lower = text;
    std::transform (lower.begin(), lower.end(), lower.begin(),
                    [] (char c) { return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c; });
    if (lower == "auto")
        return LinearImplementation::Auto;
    if (lower == "direct" || lower == "legacy" || lower == "old")
        return LinearImplementation::Direct;
    if (lower == "fft" || lower == "partitioned_fft" || lower == "partitioned-fft")
        return LinearImplementation::PartitionedFft;
    throw std::runtime_error ("Unsupported Linear implementation: " + text);
}

std::string implementation_to_string (LinearImplementation implementation)
{
    switch (implementation)
    {
        case LinearImplementation::Auto: return "auto";
        case LinearImplementation::Direct: return "direct";
        case LinearImplementation::PartitionedFft: return "fft";
    }
    throw std::runtime_error ("Unsupported Linear implementation enum");
}
} // namespace nam::linear

namespace nam::detail
{
// Registers the "Linear" parser while the program loads (see BuiltInArchitectures.cpp).
extern const bool linear_registered;
const bool linear_registered = [] {
    ConfigParserRegistry::instance().register_parser ("Linear", linear::create_config);
    return true;
}();
} // namespace nam::detail
