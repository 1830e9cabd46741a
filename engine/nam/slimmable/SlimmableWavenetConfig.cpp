#include "nam/JsonNumbers.h"
#include "nam/SizeLimits.h"
#include "nam/slimmable/SlimmableWavenet.h"
#include "nam/wavenet/WaveNetConfig.h"

#include <stdexcept>
#include <string>

namespace nam::slimmable_wavenet
{
namespace
{
using nlohmann::json;

// The widths one layer array may take: "allowed_channels" from the array's "slimmable" object, or
// every width from 1 to the array's channels; none for an array that does not slim.
std::vector<int> allowedChannelsOf (const json& layer)
{
    if (! layer.is_object() || ! layer.contains ("slimmable") || ! layer.at ("slimmable").is_object())
        return {};
    const json& slimmable = layer.at ("slimmable");
    const std::string method = slimmable.contains ("method") ? slimmable.at ("method").get<std::string>() : "";
    if (method != "slice_channels_uniform")
        throw std::runtime_error ("SlimmableWavenet: unsupported slimmable method '" + method + "'");

    std::vector<int> allowed;
    const auto kwargs = slimmable.find ("kwargs");
    if (kwargs != slimmable.end() && kwargs->is_object() && kwargs->contains ("allowed_channels"))
    {
        for (const auto& entry : kwargs->at ("allowed_channels"))
            allowed.push_back (json_int (entry, "allowed_channels"));
        return allowed;
    }

    const int channels = json_int (layer.at ("channels"), "channels");
    // The list is as long as the width; a width the network would refuse is refused here first.
    if (channels > detail::maxChannels)
        throw std::runtime_error ("SlimmableWavenet: channels (" + std::to_string (channels) + ") must not exceed "
                                  + std::to_string (detail::maxChannels));
    for (int width = 1; width <= channels; ++width)
        allowed.push_back (width);
    return allowed;
}
} // namespace

SlimmableWavenetConfig::SlimmableWavenetConfig (json config_) : config (std::move (config_)) {}

std::unique_ptr<DSP> SlimmableWavenetConfig::create (std::vector<float> weights, double expected_sample_rate)
{
    const json& cfg = config.is_object() && config.contains ("model") ? config.at ("model") : config;
    auto parsed = wavenet::parse_config_json (cfg, expected_sample_rate);

    std::vector<std::vector<int>> allowed;
    for (const auto& layer : cfg.at ("layers"))
        allowed.push_back (allowedChannelsOf (layer));

    const auto found = cfg.find ("condition_dsp");
    json condition = found != cfg.end() && ! found->is_null() ? *found : json();
    return std::make_unique<SlimmableWavenet> (std::move (parsed.layers), std::move (allowed), parsed.in_channels,
                                               parsed.head_scale, parsed.with_head, std::move (condition),
                                               std::move (weights), expected_sample_rate);
}

std::unique_ptr<ModelConfig> create_config (const json& config, double)
{
    return std::make_unique<SlimmableWavenetConfig> (config);
}
} // namespace nam::slimmable_wavenet
