#include "nam/wavenet/WaveNetConfig.h"

#include "nam/JsonNumbers.h"
#include "nam/ModelFile.h"
#include "nam/wavenet/WaveNet.h"

#include <sstream>
#include <stdexcept>
#include <string>

namespace nam::wavenet
{
namespace
{
using activations::ActivationConfig;
using activations::ActivationType;
using nlohmann::json;

// A member of a config object, or null when absent (so that a required number that is missing
// fails as "type must be number, but is null"). A value that is no object fails with the JSON
// library's type error.
const json& member (const json& object, const char* key)
{
    static const json absent;
    if (! object.is_object())
        return object.at (key);
    const auto found = object.find (key);
    return found == object.end() ? absent : *found;
}

bool has (const json& object, const char* key) { return object.is_object() && object.contains (key); }

bool present (const json& object, const char* key) { return has (object, key) && ! object.at (key).is_null(); }

[[noreturn]] void refuse (size_t array, const std::string& what)
{
    throw std::runtime_error ("Layer array " + std::to_string (array) + ": " + what);
}

std::string count (size_t value) { return std::to_string (value); }

FiLMParams filmOf (const json& layer, const char* key)
{
    if (! has (layer, key))
        return {};
    const json& value = layer.at (key);
    if (value == json (false))
        return {};
    if (! value.is_object())
        value.get_ref<const json::object_t&>(); // throws the JSON library's type error
    FiLMParams film;
    film.active = value.value ("active", true);
    film.shift = value.value ("shift", true);
    film.groups = json_int_or (value, "groups", 1);
    return film;
}

const char* const filmKeys[] = { "conv_pre_film", "conv_post_film", "input_mixin_pre_film",
                                 "input_mixin_post_film", "activation_pre_film", "activation_post_film",
                                 "layer1x1_post_film", "head1x1_post_film" };

struct Gating
{
    std::vector<GatingMode> modes;
    std::vector<ActivationConfig> secondaries;
};

Gating gatingOf (const json& layer, size_t i, size_t n)
{
    Gating g;
    const bool hasMode = has (layer, "gating_mode");
    const json& secondary = member (layer, "secondary_activation");
    const bool hasSecondary = has (layer, "secondary_activation");

    if (! hasMode && ! has (layer, "gated"))
    {
        g.modes.assign (n, GatingMode::NONE);
        g.secondaries.assign (n, ActivationConfig {});
    }
    else if (! hasMode)
    {
        const bool gated = layer.at ("gated").get<bool>();
        g.modes.assign (n, gated ? GatingMode::GATED : GatingMode::NONE);
        g.secondaries.assign (n, gated ? ActivationConfig::simple (ActivationType::Sigmoid) : ActivationConfig {});
    }
    else if (layer.at ("gating_mode").is_array())
    {
        for (const auto& element : layer.at ("gating_mode"))
        {
            const auto mode = gating_mode_from_string (element.get<std::string>());
            g.modes.push_back (mode);
            if (mode == GatingMode::NONE)
                g.secondaries.emplace_back();
            else if (hasSecondary && secondary.is_array())
            {
                const size_t position = g.modes.size() - 1;
                if (secondary.size() < g.modes.size())
                    refuse (i, "secondary_activation array size must be at least " + count (position + 1));
                g.secondaries.push_back (ActivationConfig::from_json (secondary.at (position)));
            }
            else if (hasSecondary)
                g.secondaries.push_back (ActivationConfig::from_json (secondary));
            else
                g.secondaries.push_back (ActivationConfig::simple (ActivationType::Sigmoid));
        }
        if (g.modes.size() != n)
            refuse (i, "gating_mode array size (" + count (g.modes.size()) + ") must match dilations size (" + count (n) + ")");
        if (hasSecondary && secondary.is_array() && secondary.size() != n)
            refuse (i, "secondary_activation array size (" + count (secondary.size()) + ") must match dilations size ("
                           + count (n) + ")");
    }
    else
    {
        const auto mode = gating_mode_from_string (layer.at ("gating_mode").get<std::string>());
        g.modes.assign (n, mode);
        if (mode == GatingMode::NONE)
            g.secondaries.assign (n, ActivationConfig {});
        else
            g.secondaries.assign (n, hasSecondary ? ActivationConfig::from_json (secondary)
                                                  : ActivationConfig::simple (ActivationType::Sigmoid));
    }
    return g;
}

LayerArrayParams layerArrayOf (const json& layer, size_t i)
{
    const int groups_input = json_int_or (layer, "groups_input", 1);
    const int groups_input_mixin = json_int_or (layer, "groups_input_mixin", 1);
    const int channels = json_int (member (layer, "channels"), "channels");
    const int bottleneck = json_int_or (layer, "bottleneck", channels);

    Layer1x1Params layer1x1;
    if (has (layer, "layer1x1"))
    {
        const json& value = layer.at ("layer1x1");
        layer1x1.active = value.at ("active").get<bool>();
        layer1x1.groups = json_int (value.at ("groups"), "layer1x1.groups");
    }

    const int input_size = json_int (member (layer, "input_size"), "input_size");
    const int condition_size = json_int (member (layer, "condition_size"), "condition_size");

    int head_size = 0, head_kernel_size = 1;
    bool head_bias = false;
    if (! present (layer, "head"))
    {
        if (! has (layer, "head_size"))
            refuse (i, "expected 'head' object with out_channels, kernel_size, and bias, or legacy 'head_size' and 'head_bias'");
        head_size = json_int (layer.at ("head_size"), "head_size");
        head_bias = layer.at ("head_bias").get<bool>();
    }
    else
    {
        const json& head = layer.at ("head");
        if (! head.is_object())
            refuse (i, "'head' must be a JSON object");
        head_size = json_int (head.at ("out_channels"), "head.out_channels");
        head_kernel_size = json_int (head.at ("kernel_size"), "head.kernel_size");
        head_bias = head.at ("bias").get<bool>();
        if (head_kernel_size < 1)
            refuse (i, "head.kernel_size must be >= 1");
    }

    const json& dilations = member (layer, "dilations");
    const size_t n = dilations.size();

    std::vector<int> kernel_sizes;
    const bool oneKernel = has (layer, "kernel_size"), kernelList = has (layer, "kernel_sizes");
    if (oneKernel && kernelList)
        refuse (i, "only one of kernel_size (int) or kernel_sizes (array) may be provided");
    if (! oneKernel && ! kernelList)
        refuse (i, "either kernel_size (int) or kernel_sizes (array) must be provided");
    if (oneKernel)
        kernel_sizes.assign (n, json_int (layer.at ("kernel_size"), "kernel_size"));
    else
    {
        const json& list = layer.at ("kernel_sizes");
        if (! list.is_array())
            refuse (i, "kernel_sizes must be an array");
        for (const auto& element : list)
            kernel_sizes.push_back (json_int (element, "kernel_sizes"));
        if (kernel_sizes.size() != n)
            refuse (i, "kernel_sizes array size (" + count (kernel_sizes.size()) + ") must match dilations size (" + count (n) + ")");
    }

    std::vector<ActivationConfig> activation_configs;
    const json& activation = member (layer, "activation");
    if (activation.is_array())
    {
        for (const auto& element : activation)
            activation_configs.push_back (ActivationConfig::from_json (element));
        if (activation_configs.size() != n)
            refuse (i, "activation array size (" + count (activation_configs.size()) + ") must match dilations size (" + count (n) + ")");
    }
    else
        activation_configs.assign (n, ActivationConfig::from_json (activation));

    auto gating = gatingOf (layer, i, n);

    Head1x1Params head1x1 { false, channels, 1 };
    if (has (layer, "head1x1"))
    {
        const json& value = layer.at ("head1x1");
        head1x1.active = value.at ("active").get<bool>();
        head1x1.out_channels = json_int (value.at ("out_channels"), "head1x1.out_channels");
        head1x1.groups = json_int (value.at ("groups"), "head1x1.groups");
    }

    FiLMParams films[std::size (filmKeys)];
    for (size_t f = 0; f < std::size (filmKeys); ++f)
        films[f] = filmOf (layer, filmKeys[f]);
    if (films[6].active && ! layer1x1.active)
        refuse (i, "layer1x1_post_film cannot be active when layer1x1.active is false");

    std::vector<int> dilation_values;
    for (const auto& element : dilations.get_ref<const json::array_t&>())
        dilation_values.push_back (json_int (element, "dilations"));

    return LayerArrayParams (input_size, condition_size, head_size, head_kernel_size, channels, bottleneck, kernel_sizes,
                             dilation_values, activation_configs, gating.modes, head_bias, groups_input,
                             groups_input_mixin, layer1x1, head1x1, gating.secondaries, films[0], films[1], films[2],
                             films[3], films[4], films[5], films[6], films[7]);
}

std::string rateText (double rate)
{
    std::ostringstream text;
    text << rate;
    return text.str();
}

HeadParams postStackHeadOf (const json& head, int lastHeadSize)
{
    if (present (head, "in_channels"))
    {
        const int given = json_int (head.at ("in_channels"), "head.in_channels");
        if (given != lastHeadSize)
            throw std::runtime_error ("WaveNet config: head.in_channels (" + std::to_string (given)
                                      + ") must equal last layer's head_size (" + std::to_string (lastHeadSize) + ")");
    }
    HeadParams params;
    params.in_channels = lastHeadSize;
    params.channels = json_int (head.at ("channels"), "head.channels");
    params.out_channels = json_int (head.at ("out_channels"), "head.out_channels");
    for (const auto& element : head.at ("kernel_sizes").get_ref<const json::array_t&>())
        params.kernel_sizes.push_back (json_int (element, "head.kernel_sizes"));
    if (params.kernel_sizes.empty())
        throw std::runtime_error ("WaveNet config: head.kernel_sizes must be non-empty");
    params.activation = ActivationConfig::from_json (head.at ("activation"));
    return params;
}
} // namespace

std::unique_ptr<DSP> WaveNetConfig::create (std::vector<float> weights, double expected_sample_rate)
{
    return std::make_unique<WaveNet> (in_channels, layers, head_scale, with_head, std::move (head), std::move (weights),
                                      std::move (condition_dsp), expected_sample_rate);
}

WaveNetConfig parse_config_json (const json& config, double expected_sample_rate)
{
    WaveNetConfig result;

    if (present (config, "condition_dsp"))
    {
        result.condition_dsp = get_dsp (config.at ("condition_dsp"));
        const double rate = result.condition_dsp->GetExpectedSampleRate();
        if (! (rate == expected_sample_rate))
            throw std::runtime_error ("Condition DSP expected sample rate (" + rateText (rate)
                                      + ") doesn't match WaveNet expected sample rate (" + rateText (expected_sample_rate) + "!\n");
    }

    const json& layers = member (config, "layers");
    if (! layers.is_null())
    {
        const auto& elements = layers.get_ref<const json::array_t&>();
        for (size_t i = 0; i < elements.size(); ++i)
            result.layers.push_back (layerArrayOf (elements[i], i));
    }

    result.with_head = present (config, "head");
    result.head_scale = json_float (config.at ("head_scale"), "head_scale");
    result.in_channels = json_int_or (config, "in_channels", 1);

    if (result.layers.empty())
        throw std::runtime_error ("WaveNet config requires at least one layer array");

    if (result.with_head)
        result.head = postStackHeadOf (config.at ("head"), result.layers.back().head_size);
    return result;
}

std::unique_ptr<ModelConfig> create_config (const json& config, double expected_sample_rate)
{
    if (has (config, "layers") && config.at ("layers").is_array())
        for (const auto& element : config.at ("layers"))
        {
            if (! element.is_object() || ! element.contains ("slimmable") || ! element.at ("slimmable").is_object())
                continue;
            const json& slimmable = element.at ("slimmable");
            const std::string method = slimmable.contains ("method") ? slimmable.at ("method").get<std::string>() : "";
            if (method.empty())
                continue;
            if (method == "slice_channels_uniform")
                return slimmable_wavenet::create_config (config, expected_sample_rate);
            throw std::runtime_error ("SlimmableWavenet: unsupported slimmable method '" + method + "'");
        }

    auto result = std::make_unique<WaveNetConfig>();
    *result = parse_config_json (config, expected_sample_rate);
    return result;
}
} // namespace nam::wavenet

namespace nam::detail
{
// Registers the "WaveNet" parser while the program loads; BuiltInArchitectures.cpp refers to this
// so that the static library keeps the file.
extern const bool wavenet_registered;
const bool wavenet_registered = [] {
    ConfigParserRegistry::instance().register_parser ("WaveNet", wavenet::create_config);
    return true;
}();
} // namespace nam::detail
