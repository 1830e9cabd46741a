#include "ModelFixtures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace nam::testing
{
namespace
{
// splitmix64: the same stream for a seed on every platform, unlike the standard distributions.
class Random
{
public:
    explicit Random (std::uint64_t seed) : state (seed) {}

    // Uniform in [-1, 1).
    float symmetric()
    {
        const std::uint64_t bits = next() >> 40; // 24 bits
        return static_cast<float> (static_cast<double> (bits) / 8388608.0 - 1.0);
    }

private:
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::uint64_t state;
};

// Appends named runs to the weight list.
class WeightWriter
{
public:
    explicit WeightWriter (std::uint64_t seed) : random (seed) {}

    // Uniform in ±1/√fanIn, which keeps every layer's output in a moderate range.
    void weights (const std::string& name, long count, long fanIn)
    {
        const float scale = 1.0f / std::sqrt (static_cast<float> (std::max (fanIn, 1L)));
        add (name, count, [&] { return scale * random.symmetric(); });
    }

    void biases (const std::string& name, long count)
    {
        add (name, count, [&] { return 0.1f * random.symmetric(); });
    }

    // Uniform in [low, high): variances and other values that must stay positive.
    void within (const std::string& name, long count, float low, float high)
    {
        add (name, count, [&] { return low + (high - low) * 0.5f * (random.symmetric() + 1.0f); });
    }

    void value (const std::string& name, float v)
    {
        add (name, 1, [&] { return v; });
    }

    ModelFixture finish (nlohmann::json model)
    {
        model["weights"] = list;
        return { std::move (model), std::move (blocks) };
    }

private:
    template <typename Next>
    void add (const std::string& name, long count, Next next)
    {
        count = std::max (count, 0L);
        blocks.push_back ({ name, list.size(), static_cast<std::size_t> (count) });
        for (long i = 0; i < count; ++i)
            list.push_back (next());
    }

    Random random;
    std::vector<float> list;
    std::vector<WeightBlock> blocks;
};

nlohmann::json envelope (const char* architecture, nlohmann::json config, const FileSpec& file)
{
    nlohmann::json model = { { "version", file.version }, { "architecture", architecture }, { "config", std::move (config) } };
    if (file.sampleRate)
        model["sample_rate"] = *file.sampleRate;
    if (! file.metadata.is_null())
        model["metadata"] = file.metadata;
    return model;
}

// Deliberately invalid specs may carry a group count below 1; the counts then use 1.
long positive (int groups) { return std::max (groups, 1); }

std::string indexed (const std::string& prefix, size_t index) { return prefix + "[" + std::to_string (index) + "]"; }

// A convolution's weights (kernel × out × in / groups, named .weight) and its bias (.bias).
void convolution (WeightWriter& writer, const std::string& name, long in, long out, long kernel, int groups, bool bias)
{
    writer.weights (name + ".weight", kernel * out * in / positive (groups), kernel * in / positive (groups));
    if (bias)
        writer.biases (name + ".bias", out);
}

// The FiLM stages in the order a layer reads their weights.
const char* const filmKeys[] = { "conv_pre_film", "conv_post_film", "input_mixin_pre_film",
                                 "input_mixin_post_film", "activation_pre_film", "activation_post_film",
                                 "layer1x1_post_film", "head1x1_post_film" };

// 2 for a "gated" or "blended" layer, whose inner convolution doubles its rows; 1 otherwise.
long gatingFactor (const LayerArraySpec& spec, size_t layer)
{
    if (spec.gatingMode.is_null())
        return spec.gated.value_or (false) ? 2 : 1;
    const auto& mode = spec.gatingMode.is_array() ? spec.gatingMode.at (layer) : spec.gatingMode;
    return mode.get<std::string>() == "none" ? 1 : 2;
}

nlohmann::json layerArrayConfig (const LayerArraySpec& spec)
{
    nlohmann::json config = { { "input_size", spec.inputSize },
                              { "condition_size", spec.conditionSize },
                              { "channels", spec.channels },
                              { "dilations", spec.dilations },
                              { "activation", spec.activation } };
    if (spec.bottleneck)
        config["bottleneck"] = *spec.bottleneck;
    if (spec.legacyHead && spec.headKernelSize == 1)
    {
        config["head_size"] = spec.headSize;
        config["head_bias"] = spec.headBias;
    }
    else
        config["head"] = { { "out_channels", spec.headSize }, { "kernel_size", spec.headKernelSize }, { "bias", spec.headBias } };

    if (spec.kernelSizes.size() == 1)
        config["kernel_size"] = spec.kernelSizes[0];
    else
        config["kernel_sizes"] = spec.kernelSizes;

    if (! spec.gatingMode.is_null())
        config["gating_mode"] = spec.gatingMode;
    if (spec.gated)
        config["gated"] = *spec.gated;
    if (! spec.secondaryActivation.is_null())
        config["secondary_activation"] = spec.secondaryActivation;
    if (spec.groupsInput != 1)
        config["groups_input"] = spec.groupsInput;
    if (spec.groupsInputMixin != 1)
        config["groups_input_mixin"] = spec.groupsInputMixin;
    if (! spec.layer1x1Active || spec.layer1x1Groups != 1)
        config["layer1x1"] = { { "active", spec.layer1x1Active }, { "groups", spec.layer1x1Groups } };
    if (spec.head1x1Active)
        config["head1x1"] = { { "active", true }, { "out_channels", spec.head1x1OutChannels }, { "groups", spec.head1x1Groups } };
    for (const auto& [key, film] : spec.films)
        config[key] = { { "active", true }, { "shift", film.shift }, { "groups", film.groups } };
    if (! spec.slimmableChannels.empty())
        config["slimmable"] = { { "method", "slice_channels_uniform" },
                                { "kwargs", { { "allowed_channels", spec.slimmableChannels } } } };
    return config;
}

// The weights of one layer array in the order the WaveNet reads them: the rechannel, then per
// layer the dilated convolution, the condition mix, the layer and head 1x1s and the active FiLM
// stages, then the head rechannel.
void layerArrayWeights (WeightWriter& writer, const LayerArraySpec& spec, const std::string& prefix)
{
    const long c = spec.channels;
    const long b = spec.bottleneck.value_or (spec.channels);
    const long kc = spec.conditionSize;
    const long headOut = spec.head1x1OutChannels;

    writer.weights (prefix + ".rechannel.weight", c * spec.inputSize, spec.inputSize);

    for (size_t i = 0; i < spec.dilations.size(); ++i)
    {
        const std::string layer = indexed (prefix + ".layer", i);
        const long g = gatingFactor (spec, i);
        const long kernel = spec.kernelSizes.size() == 1 ? spec.kernelSizes[0] : spec.kernelSizes.at (i);

        convolution (writer, layer + ".conv", c, g * b, kernel, spec.groupsInput, true);
        convolution (writer, layer + ".input_mixin", kc, g * b, 1, spec.groupsInputMixin, false);
        if (spec.layer1x1Active)
            convolution (writer, layer + ".layer1x1", b, c, 1, spec.layer1x1Groups, true);
        if (spec.head1x1Active)
            convolution (writer, layer + ".head1x1", b, headOut, 1, spec.head1x1Groups, true);

        // The width each stage modulates.
        const std::map<std::string, long> filmWidths = {
            { "conv_pre_film", c },
            { "conv_post_film", g * b },
            { "input_mixin_pre_film", kc },
            { "input_mixin_post_film", g * b },
            { "activation_pre_film", g * b },
            { "activation_post_film", b },
            { "layer1x1_post_film", c },
            { "head1x1_post_film", headOut },
        };
        for (const std::string key : filmKeys)
        {
            const auto film = spec.films.find (key);
            if (film == spec.films.end())
                continue;
            // These two stages exist only behind their 1x1.
            if ((key == "layer1x1_post_film" && ! spec.layer1x1Active) || (key == "head1x1_post_film" && ! spec.head1x1Active))
                continue;
            const long rows = (film->second.shift ? 2 : 1) * filmWidths.at (key);
            convolution (writer, layer + "." + key, kc, rows, 1, film->second.groups, true);
        }
    }

    const long headInput = spec.head1x1Active ? headOut : b;
    convolution (writer, prefix + ".head_rechannel", headInput, spec.headSize, spec.headKernelSize, 1, spec.headBias);
}
} // namespace

// ---------------------------------------------------------------------------------------------

const WeightBlock& ModelFixture::block (const std::string& name) const
{
    for (const auto& b : blocks)
        if (b.name == name)
            return b;
    throw std::out_of_range ("No weight block named " + name);
}

std::vector<float> ModelFixture::weights() const { return model.at ("weights").get<std::vector<float>>(); }

std::size_t ModelFixture::weightCount() const { return model.at ("weights").size(); }

std::vector<float> ModelFixture::values (const std::string& name) const
{
    const auto& b = block (name);
    const auto all = weights();
    return { all.begin() + static_cast<long> (b.offset), all.begin() + static_cast<long> (b.offset + b.count) };
}

std::string ModelFixture::text() const { return model.dump(); }

std::filesystem::path ModelFixture::write (const std::filesystem::path& folder, const std::string& name) const
{
    std::filesystem::create_directories (folder);
    const auto path = folder / (name + ".nam");
    std::ofstream (path, std::ios::binary) << text();
    return path;
}

ModelFixture makeLinear (const LinearSpec& spec, std::uint64_t seed, const FileSpec& file)
{
    nlohmann::json config = { { "receptive_field", spec.receptiveField }, { "bias", spec.bias } };
    if (spec.inChannels != 1)
        config["in_channels"] = spec.inChannels;
    if (spec.outChannels != 1)
        config["out_channels"] = spec.outChannels;
    if (spec.implementation)
        config["implementation"] = *spec.implementation;

    WeightWriter writer (seed);
    writer.weights ("kernel", spec.receptiveField, spec.receptiveField);
    if (spec.bias)
        writer.biases ("bias", 1);
    return writer.finish (envelope ("Linear", std::move (config), file));
}

ModelFixture makeConvNet (const ConvNetSpec& spec, std::uint64_t seed, const FileSpec& file)
{
    nlohmann::json config = { { "channels", spec.channels },
                              { "dilations", spec.dilations },
                              { "batchnorm", spec.batchnorm },
                              { "activation", spec.activation } };
    if (spec.groups != 1)
        config["groups"] = spec.groups;
    if (spec.inChannels != 1)
        config["in_channels"] = spec.inChannels;
    if (spec.outChannels != 1)
        config["out_channels"] = spec.outChannels;

    WeightWriter writer (seed);
    for (size_t i = 0; i < spec.dilations.size(); ++i)
    {
        const std::string block = indexed ("blocks", i);
        const long in = i == 0 ? spec.inChannels : spec.channels;
        // With batch normalisation the convolution has no bias; the normalisation shifts instead.
        convolution (writer, block + ".conv", in, spec.channels, 2, spec.groups, ! spec.batchnorm);
        if (spec.batchnorm)
        {
            writer.biases (block + ".batchnorm.running_mean", spec.channels);
            writer.within (block + ".batchnorm.running_var", spec.channels, 0.5f, 1.5f);
            writer.within (block + ".batchnorm.weight", spec.channels, 0.5f, 1.5f);
            writer.biases (block + ".batchnorm.bias", spec.channels);
            writer.value (block + ".batchnorm.eps", 1.0e-5f);
        }
    }
    writer.weights ("head.weight", static_cast<long> (spec.outChannels) * spec.channels, spec.channels);
    writer.biases ("head.bias", spec.outChannels);
    return writer.finish (envelope ("ConvNet", std::move (config), file));
}

ModelFixture makeLstm (const LstmSpec& spec, std::uint64_t seed, const FileSpec& file)
{
    nlohmann::json config = { { "num_layers", spec.numLayers }, { "input_size", spec.inputSize }, { "hidden_size", spec.hiddenSize } };
    if (spec.inChannels != 1)
        config["in_channels"] = spec.inChannels;
    if (spec.outChannels != 1)
        config["out_channels"] = spec.outChannels;

    const long h = spec.hiddenSize;
    WeightWriter writer (seed);
    for (int layer = 0; layer < spec.numLayers; ++layer)
    {
        const std::string name = indexed ("layers", static_cast<size_t> (layer));
        const long in = layer == 0 ? spec.inputSize : h;
        writer.weights (name + ".weight", 4 * h * (in + h), in + h);
        writer.biases (name + ".bias", 4 * h);
        writer.biases (name + ".hidden", h);
        writer.biases (name + ".cell", h);
    }
    writer.weights ("head.weight", spec.outChannels * h, h);
    writer.biases ("head.bias", spec.outChannels);
    return writer.finish (envelope ("LSTM", std::move (config), file));
}

ModelFixture makeWaveNet (const WaveNetSpec& spec, std::uint64_t seed, const FileSpec& file)
{
    nlohmann::json config = { { "layers", nlohmann::json::array() }, { "head_scale", spec.headScale } };
    if (spec.inChannels != 1)
        config["in_channels"] = spec.inChannels;

    WeightWriter writer (seed);
    for (size_t a = 0; a < spec.layers.size(); ++a)
    {
        config["layers"].push_back (layerArrayConfig (spec.layers[a]));
        layerArrayWeights (writer, spec.layers[a], indexed ("layers", a));
    }

    if (spec.head)
    {
        const auto& head = *spec.head;
        config["head"] = { { "channels", head.channels },
                           { "out_channels", head.outChannels },
                           { "kernel_sizes", head.kernelSizes },
                           { "activation", head.activation } };
        long in = spec.layers.empty() ? 0 : spec.layers.back().headSize;
        for (size_t i = 0; i < head.kernelSizes.size(); ++i)
        {
            const long out = i + 1 == head.kernelSizes.size() ? head.outChannels : head.channels;
            convolution (writer, indexed ("head.conv", i), in, out, head.kernelSizes[i], 1, true);
            in = out;
        }
    }

    if (spec.conditionDsp)
        config["condition_dsp"] = spec.conditionDsp->model;

    writer.value ("head_scale", spec.headScale);
    return writer.finish (envelope ("WaveNet", std::move (config), file));
}

ModelFixture makeContainer (const ContainerSpec& spec, const FileSpec& file)
{
    nlohmann::json submodels = nlohmann::json::array();
    for (const auto& [maxValue, fixture] : spec.submodels)
        submodels.push_back ({ { "max_value", maxValue }, { "model", fixture.model } });

    auto model = envelope ("SlimmableContainer", { { "submodels", std::move (submodels) } }, file);
    model["weights"] = nlohmann::json::array();
    return { std::move (model), {} };
}

WaveNetSpec standardWaveNetSpec()
{
    const LayerArraySpec first { .inputSize = 1,
                                 .conditionSize = 1,
                                 .channels = 4,
                                 .headSize = 2,
                                 .headBias = false,
                                 .dilations = { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 },
                                 .kernelSizes = { 3 } };
    LayerArraySpec second = first;
    second.inputSize = 4;
    second.channels = 2;
    second.headSize = 1;
    second.headBias = true;
    return { .layers = { first, second }, .headScale = 0.02f };
}

WaveNetSpec fullWaveNetSpec()
{
    auto spec = standardWaveNetSpec();
    spec.layers[0].channels = 16;
    spec.layers[0].headSize = 8;
    spec.layers[1].inputSize = 16;
    spec.layers[1].channels = 8;
    return spec;
}

std::vector<std::pair<std::string, ModelFixture>> standardFixtures()
{
    std::vector<std::pair<std::string, ModelFixture>> fixtures;

    const auto linear = makeLinear ({}, 1);
    const auto convnet = makeConvNet ({}, 3);
    fixtures.emplace_back ("linear", linear);
    fixtures.emplace_back ("linear_partitioned", makeLinear ({ .receptiveField = 300, .implementation = "auto" }, 2));
    fixtures.emplace_back ("convnet", convnet);
    fixtures.emplace_back ("convnet_batchnorm", makeConvNet ({ .batchnorm = true, .activation = "ReLU" }, 4));
    fixtures.emplace_back ("lstm", makeLstm ({}, 5));
    fixtures.emplace_back ("lstm_two_layers", makeLstm ({ .numLayers = 2 }, 6));
    fixtures.emplace_back ("wavenet", makeWaveNet (standardWaveNetSpec(), 7));

    // Every layer option at once: per-layer gating and activations, a bottleneck, grouped
    // convolutions and 1x1s, a head 1x1, four FiLM stages and a head rechannel of kernel 2.
    const LayerArraySpec rich {
        .channels = 8,
        .bottleneck = 4,
        .headSize = 2,
        .headKernelSize = 2,
        .headBias = true,
        .legacyHead = false,
        .dilations = { 1, 2, 4 },
        .kernelSizes = { 3, 2, 3 },
        .activation = { "Tanh", { { "type", "LeakyReLU" }, { "negative_slope", 0.1 } }, "SiLU" },
        .gatingMode = { "gated", "blended", "none" },
        .secondaryActivation = { "Sigmoid", { { "type", "LeakyHardtanh" } }, "Tanh" },
        .groupsInput = 2,
        .layer1x1Groups = 2,
        .head1x1Active = true,
        .head1x1OutChannels = 4,
        .head1x1Groups = 2,
        .films = { { "conv_pre_film", { true, 1 } },
                   { "activation_post_film", { false, 1 } },
                   { "layer1x1_post_film", { true, 1 } },
                   { "head1x1_post_film", { true, 1 } } },
    };
    const LayerArraySpec tail { .inputSize = 8, .channels = 2, .headSize = 1, .dilations = { 1, 8 } };
    fixtures.emplace_back ("wavenet_features", makeWaveNet ({ .layers = { rich, tail }, .headScale = 0.5f }, 8));

    auto withHead = standardWaveNetSpec();
    withHead.head = PostStackHeadSpec { .channels = 4, .outChannels = 1, .kernelSizes = { 3, 1 }, .activation = "ReLU" };
    fixtures.emplace_back ("wavenet_post_head", makeWaveNet (withHead, 9));

    auto conditioned = standardWaveNetSpec();
    conditioned.conditionDsp = std::make_shared<ModelFixture> (makeConvNet ({ .channels = 2, .dilations = { 1, 2 }, .outChannels = 2 }, 10));
    for (auto& array : conditioned.layers)
        array.conditionSize = 2;
    fixtures.emplace_back ("wavenet_condition", makeWaveNet (conditioned, 11));

    auto slimmable = standardWaveNetSpec();
    slimmable.layers[0].slimmableChannels = { 2, 4 };
    slimmable.layers[1].slimmableChannels = { 1, 2 };
    fixtures.emplace_back ("slimmable_wavenet", makeWaveNet (slimmable, 12));

    fixtures.emplace_back ("container", makeContainer ({ { { 0.5, linear }, { 1.0, convnet } } }));
    // Built straight from a packed capture's tensors: every submodel is Linear or WaveNet.
    fixtures.emplace_back ("container_of_tensors",
                           makeContainer ({ { { 0.3, linear }, { 0.6, makeWaveNet (slimmable, 13) }, { 1.0, makeWaveNet (standardWaveNetSpec(), 14) } } }));
    return fixtures;
}

void writeStandardFixtures (const std::filesystem::path& folder)
{
    for (const auto& [name, fixture] : standardFixtures())
        fixture.write (folder, name);

    const auto wavenet = makeWaveNet (standardWaveNetSpec(), 7);
    const auto malformed = folder / "malformed";
    std::filesystem::create_directories (malformed);
    for (const auto malformation : allMalformations())
        std::ofstream (malformed / (malformationName (malformation) + ".nam"), std::ios::binary)
            << malformedText (wavenet, malformation);
}

// ---------------------------------------------------------------------------------------------

const std::vector<Malformation>& allMalformations()
{
    static const std::vector<Malformation> all = {
        Malformation::NotJson,
        Malformation::Truncated,
        Malformation::TopLevelArray,
        Malformation::NestedTooDeep,
        Malformation::MissingVersion,
        Malformation::VersionNotText,
        Malformation::UnsupportedVersion,
        Malformation::MissingArchitecture,
        Malformation::ArchitectureNotText,
        Malformation::MissingConfig,
        Malformation::MissingWeights,
        Malformation::WeightsNotArray,
        Malformation::WeightIsText,
        Malformation::WeightsEmpty,
        Malformation::WeightsOneShort,
        Malformation::WeightsOneLong,
        Malformation::SampleRateText,
        Malformation::LoudnessText,
    };
    return all;
}

std::string malformationName (Malformation malformation)
{
    switch (malformation)
    {
        case Malformation::NotJson: return "not_json";
        case Malformation::Truncated: return "truncated";
        case Malformation::TopLevelArray: return "top_level_array";
        case Malformation::NestedTooDeep: return "nested_too_deep";
        case Malformation::MissingVersion: return "missing_version";
        case Malformation::VersionNotText: return "version_not_text";
        case Malformation::UnsupportedVersion: return "unsupported_version";
        case Malformation::MissingArchitecture: return "missing_architecture";
        case Malformation::ArchitectureNotText: return "architecture_not_text";
        case Malformation::MissingConfig: return "missing_config";
        case Malformation::MissingWeights: return "missing_weights";
        case Malformation::WeightsNotArray: return "weights_not_array";
        case Malformation::WeightIsText: return "weight_is_text";
        case Malformation::WeightsEmpty: return "weights_empty";
        case Malformation::WeightsOneShort: return "weights_one_short";
        case Malformation::WeightsOneLong: return "weights_one_long";
        case Malformation::SampleRateText: return "sample_rate_text";
        case Malformation::LoudnessText: return "loudness_text";
    }
    return "unknown";
}

std::string malformedText (const ModelFixture& fixture, Malformation malformation)
{
    auto model = fixture.model;
    // The weights the architecture reads: a container ignores its own list.
    auto* weighted = &model;
    while (weighted->value ("architecture", "") == "SlimmableContainer" && ! (*weighted)["config"]["submodels"].empty())
        weighted = &(*weighted)["config"]["submodels"].back()["model"];
    auto& weights = (*weighted)["weights"];

    switch (malformation)
    {
        case Malformation::NotJson: return "NAM model \x01\x02 not JSON";
        case Malformation::Truncated:
        {
            const auto text = model.dump();
            return text.substr (0, text.size() / 2);
        }
        case Malformation::TopLevelArray: return nlohmann::json::array ({ model }).dump();
        case Malformation::NestedTooDeep:
        {
            // The model object and 128 nested arrays under "metadata": 129 levels in all.
            model.erase ("metadata");
            const auto text = model.dump();
            const std::string deep = std::string (128, '[') + std::string (128, ']');
            return text.substr (0, text.size() - 1) + ",\"metadata\":" + deep + "}";
        }
        case Malformation::MissingVersion: model.erase ("version"); break;
        case Malformation::VersionNotText: model["version"] = 5; break;
        case Malformation::UnsupportedVersion: model["version"] = "0.8.0"; break;
        case Malformation::MissingArchitecture: model.erase ("architecture"); break;
        case Malformation::ArchitectureNotText: model["architecture"] = nlohmann::json::array ({ "WaveNet" }); break;
        case Malformation::MissingConfig: model.erase ("config"); break;
        case Malformation::MissingWeights: weighted->erase ("weights"); break;
        case Malformation::WeightsNotArray: weights = "0.1, 0.2"; break;
        case Malformation::WeightIsText:
            if (weights.empty())
                weights.push_back ("0.5");
            else
                weights.back() = "0.5";
            break;
        case Malformation::WeightsEmpty: weights = nlohmann::json::array(); break;
        case Malformation::WeightsOneShort:
            if (! weights.empty())
                weights.erase (weights.size() - 1);
            break;
        case Malformation::WeightsOneLong: weights.push_back (0.25); break;
        case Malformation::SampleRateText: model["sample_rate"] = "48000"; break;
        case Malformation::LoudnessText: model["metadata"] = { { "loudness", "-18 LUFS" } }; break;
    }
    return model.dump();
}
} // namespace nam::testing
