#include "nam/wavenet/WaveNetConfig.h"

#include "nam/ModelFile.h"
#include "nam/slimmable/SlimmableWavenet.h"
#include "nam/wavenet/WaveNet.h"

#include "FailureMessage.h"
#include "ModelFixtures.h"

#include <gtest/gtest.h>

using nam::activations::ActivationType;
using nam::testing::failureMessage;
using namespace nam::wavenet;
using nlohmann::json;

namespace
{
// The legacy layer array of the model-file description.
json legacyArray()
{
    return { { "input_size", 1 }, { "condition_size", 1 }, { "channels", 16 }, { "head_size", 8 }, { "head_bias", false }, { "dilations", { 1, 2, 4 } }, { "kernel_size", 3 }, { "activation", "Tanh" } };
}

json configWith (const json& array) { return { { "layers", json::array ({ array }) }, { "head_scale", 0.02 } }; }

// The first layer array of the parsed config.
LayerArrayParams parsedArray (const json& array) { return parse_config_json (configWith (array), 48000.0).layers.at (0); }

std::string parseFailure (const json& config)
{
    return failureMessage ([&] { parse_config_json (config, 48000.0); });
}

json with (json object, const char* key, json value)
{
    if (value.is_null())
        object.erase (key);
    else
        object[key] = std::move (value);
    return object;
}
} // namespace

TEST (WaveNetConfig, theLegacyFormFillsEveryDefault)
{
    const auto config = parse_config_json (configWith (legacyArray()), 48000.0);
    EXPECT_EQ (config.in_channels, 1);
    EXPECT_FALSE (config.with_head);
    EXPECT_FALSE (config.head.has_value());
    EXPECT_EQ (config.condition_dsp, nullptr);
    EXPECT_FLOAT_EQ (config.head_scale, 0.02f);

    const auto& p = config.layers.at (0);
    EXPECT_EQ (p.bottleneck, 16);
    EXPECT_EQ (p.groups_input, 1);
    EXPECT_EQ (p.groups_input_mixin, 1);
    EXPECT_TRUE (p.layer1x1.active);
    EXPECT_EQ (p.layer1x1.groups, 1);
    EXPECT_FALSE (p.head1x1.active);
    EXPECT_EQ (p.head1x1.out_channels, 16);
    EXPECT_EQ (p.head1x1.groups, 1);
    EXPECT_EQ (p.head_size, 8);
    EXPECT_EQ (p.head_kernel_size, 1);
    EXPECT_FALSE (p.head_bias);
    EXPECT_EQ (p.kernel_sizes, (std::vector<int> { 3, 3, 3 }));
    ASSERT_EQ (p.activation_configs.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (p.activation_configs[i].type, ActivationType::Tanh);
        EXPECT_EQ (p.gating_modes[i], GatingMode::NONE);
        EXPECT_EQ (p.secondary_activation_configs[i].type, ActivationType::Tanh); // default-constructed
    }
    for (const auto* film : { &p.conv_pre_film, &p.conv_post_film, &p.input_mixin_pre_film, &p.input_mixin_post_film,
                              &p.activation_pre_film, &p.activation_post_film, &p.layer1x1_post_film, &p.head1x1_post_film })
    {
        EXPECT_FALSE (film->active);
        EXPECT_FALSE (film->shift);
        EXPECT_EQ (film->groups, 1);
    }
}

TEST (WaveNetConfig, headsGatingAndModulationStagesAreReadInBothForms)
{
    const auto headObject = parsedArray (with (with (with (legacyArray(), "head_size", nullptr), "head_bias", nullptr), "head",
                                               { { "out_channels", 2 }, { "kernel_size", 4 }, { "bias", true } }));
    EXPECT_EQ (headObject.head_size, 2);
    EXPECT_EQ (headObject.head_kernel_size, 4);
    EXPECT_TRUE (headObject.head_bias);
    EXPECT_EQ (parsedArray (with (legacyArray(), "head", json())).head_size, 8); // null: the legacy keys

    // "gated" without a secondary activation gives sigmoids; "gating_mode" wins over "gated".
    for (const auto& array : { with (legacyArray(), "gating_mode", "gated"), with (legacyArray(), "gated", true) })
    {
        const auto p = parsedArray (array);
        EXPECT_EQ (p.gating_modes, std::vector<GatingMode> (3, GatingMode::GATED));
        EXPECT_EQ (p.secondary_activation_configs[2].type, ActivationType::Sigmoid);
    }
    EXPECT_EQ (parsedArray (with (with (legacyArray(), "gated", true), "gating_mode", "none")).gating_modes[0], GatingMode::NONE);
    const auto blended = parsedArray (with (with (legacyArray(), "gating_mode", "blended"), "secondary_activation", "ReLU"));
    EXPECT_EQ (blended.secondary_activation_configs[1].type, ActivationType::ReLU);

    // Per-layer lists: the secondary of a "none" layer is never read, but the list's length counts.
    const auto perLayer = parsedArray (with (with (with (legacyArray(), "dilations", { 1, 2 }), "gating_mode", { "none", "gated" }),
                                             "secondary_activation", { 42, "Softsign" }));
    EXPECT_EQ (perLayer.gating_modes, (std::vector<GatingMode> { GatingMode::NONE, GatingMode::GATED }));
    EXPECT_EQ (perLayer.secondary_activation_configs[1].type, ActivationType::Softsign);

    const auto films = parsedArray (with (with (with (legacyArray(), "conv_pre_film", false), "conv_post_film", json::object()),
                                          "activation_post_film", { { "active", true }, { "shift", false }, { "groups", 1 } }));
    EXPECT_FALSE (films.conv_pre_film.active);
    EXPECT_TRUE (films.conv_post_film.active);
    EXPECT_TRUE (films.conv_post_film.shift);
    EXPECT_TRUE (films.activation_post_film.active);
    EXPECT_FALSE (films.activation_post_film.shift);

    const auto kernels = parsedArray (with (with (legacyArray(), "kernel_size", nullptr), "kernel_sizes", { 2, 3, 1 }));
    EXPECT_EQ (kernels.kernel_sizes, (std::vector<int> { 2, 3, 1 }));
}

TEST (WaveNetConfig, inconsistentLayerArraysAreRefusedWithTheirIndex)
{
    const json twoLayers = with (legacyArray(), "dilations", { 1, 2 });
    struct Case
    {
        json array;
        const char* message; // the start of the message
    };
    const Case cases[] = {
        { with (legacyArray(), "kernel_sizes", { 3, 3, 3 }), "Layer array 0: only one of kernel_size (int) or kernel_sizes (array) may be provided" },
        { with (legacyArray(), "kernel_size", nullptr), "Layer array 0: either kernel_size (int) or kernel_sizes (array) must be provided" },
        { with (with (legacyArray(), "kernel_size", nullptr), "kernel_sizes", 3), "Layer array 0: kernel_sizes must be an array" },
        { with (with (legacyArray(), "kernel_size", nullptr), "kernel_sizes", { 3 }), "Layer array 0: kernel_sizes array size (1) must match dilations size (3)" },
        { with (legacyArray(), "activation", { "Tanh" }), "Layer array 0: activation array size (1) must match dilations size (3)" },
        { with (legacyArray(), "activation", nullptr), "Invalid activation config: expected string or object" },
        { with (legacyArray(), "head_size", nullptr), "Layer array 0: expected 'head' object with out_channels, kernel_size, and bias, or legacy 'head_size' and 'head_bias'" },
        { with (legacyArray(), "head", 3), "Layer array 0: 'head' must be a JSON object" },
        { with (legacyArray(), "head", { { "out_channels", 1 }, { "kernel_size", 0 }, { "bias", true } }), "Layer array 0: head.kernel_size must be >= 1" },
        { with (with (twoLayers, "gating_mode", { "none", "gated" }), "secondary_activation", { "ReLU" }), "Layer array 0: secondary_activation array size must be at least 2" },
        { with (with (twoLayers, "gating_mode", { "none", "none" }), "secondary_activation", { "ReLU" }), "Layer array 0: secondary_activation array size (1) must match dilations size (2)" },
        { with (twoLayers, "gating_mode", { "none" }), "Layer array 0: gating_mode array size (1) must match dilations size (2)" },
        { with (twoLayers, "gating_mode", "Gated"), "Invalid gating_mode: Gated" },
        { with (with (legacyArray(), "layer1x1", { { "active", false }, { "groups", 1 } }), "layer1x1_post_film", json::object()),
          "Layer array 0: layer1x1_post_film cannot be active when layer1x1.active is false" },
        { with (legacyArray(), "conv_pre_film", true), "[json.exception.type_error" },
        { with (legacyArray(), "conv_pre_film", json::array()), "[json.exception.type_error" },
        { with (legacyArray(), "channels", nullptr), "[json.exception.type_error.302] type must be number, but is null" },
        { with (legacyArray(), "channels", 1e12), "channels (1000000000000.0) is out of range" },
        { with (legacyArray(), "dilations", { 1, 5000000000 }), "dilations (5000000000) is out of range" },
        { with (legacyArray(), "dilations", 4), "[json.exception.type_error" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseFailure (configWith (c.array)).substr (0, std::string (c.message).size()), c.message) << c.array.dump();

    // The index names the array at fault.
    const json two = { { "layers", { legacyArray(), with (legacyArray(), "kernel_size", nullptr) } }, { "head_scale", 1.0 } };
    EXPECT_EQ (parseFailure (two), "Layer array 1: either kernel_size (int) or kernel_sizes (array) must be provided");

    // A stage given as null is neither false nor an object.
    json nullStage = legacyArray();
    nullStage["activation_pre_film"] = nullptr;
    EXPECT_NE (parseFailure (configWith (nullStage)).find ("type_error"), std::string::npos);

    // A head 1x1 stage without the head 1x1 passes the parser; the layer refuses it.
    const auto headFilm = configWith (with (legacyArray(), "head1x1_post_film", json::object()));
    EXPECT_EQ (parseFailure (headFilm), "accepted");
    EXPECT_EQ (failureMessage ([&] { parse_config_json (headFilm, 48000.0).create (std::vector<float> (5000), 48000.0); }),
               "Do not use post-head 1x1 FiLM if there is no head 1x1");
}

TEST (WaveNetConfig, theTopLevelGivesTheScaleInputsPostStackHeadAndConditionNetwork)
{
    const json head = { { "channels", 4 }, { "out_channels", 1 }, { "kernel_sizes", { 3, 1 } }, { "activation", "ReLU" } };
    const auto withHead = parse_config_json (with (configWith (legacyArray()), "head", head), 48000.0);
    ASSERT_TRUE (withHead.with_head);
    EXPECT_EQ (withHead.head->in_channels, 8);
    EXPECT_EQ (withHead.head->kernel_sizes, (std::vector<int> { 3, 1 }));
    EXPECT_FALSE (parse_config_json (with (configWith (legacyArray()), "head", json()), 48000.0).with_head);
    json unnamed = head;
    unnamed["in_channels"] = nullptr; // not compared
    EXPECT_TRUE (parse_config_json (with (configWith (legacyArray()), "head", unnamed), 48000.0).with_head);

    EXPECT_EQ (parseFailure (with (configWith (legacyArray()), "head", with (head, "in_channels", 4))),
               "WaveNet config: head.in_channels (4) must equal last layer's head_size (8)");
    EXPECT_EQ (parseFailure (with (configWith (legacyArray()), "head", with (head, "kernel_sizes", json::array()))),
               "WaveNet config: head.kernel_sizes must be non-empty");
    EXPECT_EQ (parseFailure ({ { "layers", json::array() }, { "head_scale", 1.0 } }), "WaveNet config requires at least one layer array");
    EXPECT_NE (parseFailure ({ { "layers", json::array() }, { "head_scale", "loud" } }).find ("type_error"), std::string::npos);
    EXPECT_EQ (parse_config_json (with (configWith (legacyArray()), "in_channels", 2), 48000.0).in_channels, 2);

    // A condition network is a whole model of its own, trained at the same rate.
    const auto condition = nam::testing::makeWaveNet ({}, 5);
    const auto conditioned = with (configWith (legacyArray()), "condition_dsp", condition.model);
    EXPECT_EQ (parse_config_json (conditioned, 48000.0).condition_dsp->NumOutputChannels(), 1);
    EXPECT_EQ (parseFailure (with (configWith (legacyArray()), "condition_dsp", json())), "accepted");
    EXPECT_EQ (failureMessage ([&] { parse_config_json (conditioned, 44100.0); }),
               "Condition DSP expected sample rate (48000) doesn't match WaveNet expected sample rate (44100!\n");
}

TEST (WaveNetConfig, slimmableConfigsAreHandedOnAndUnknownMethodsRefused)
{
    const auto slimmable = [] (json method) {
        json second = legacyArray();
        second["slimmable"] = json::object();
        if (! method.is_null())
            second["slimmable"]["method"] = method;
        return json { { "layers", { legacyArray(), second } }, { "head_scale", 1.0 } };
    };
    EXPECT_NE (dynamic_cast<nam::slimmable_wavenet::SlimmableWavenetConfig*> (
                   create_config (slimmable ("slice_channels_uniform"), 48000.0).get()),
               nullptr);
    EXPECT_EQ (failureMessage ([&] { create_config (slimmable ("prune"), 48000.0); }), "SlimmableWavenet: unsupported slimmable method 'prune'");
    EXPECT_NE (dynamic_cast<WaveNetConfig*> (create_config (slimmable (""), 48000.0).get()), nullptr);
    EXPECT_NE (dynamic_cast<WaveNetConfig*> (create_config (slimmable (json()), 48000.0).get()), nullptr);
}

TEST (WaveNetConfig, modelFilesNamingWaveNetLoadThroughTheRegistry)
{
    const auto fixture = nam::testing::makeWaveNet (nam::testing::standardWaveNetSpec(), 6);
    const auto dsp = nam::get_dsp (fixture.model);
    ASSERT_NE (dynamic_cast<WaveNet*> (dsp.get()), nullptr);
    EXPECT_EQ (dsp->GetExpectedSampleRate(), 48000.0);
    EXPECT_DOUBLE_EQ (dsp->GetLoudness(), -18.0);
    EXPECT_EQ (failureMessage ([] { nam::parse_model_config_json ("wavenet", configWith (legacyArray()), 48000.0); }),
               "No config parser registered for architecture: wavenet");
}
