// The library's WaveNet against the naive forward pass, on every variant of the model files and
// for every way of cutting the stream into blocks.
#include "nam/ModelFile.h"

#include "ModelFixtures.h"
#include "NaiveWaveNet.h"
#include "ReferenceRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace nam::testing;

namespace
{
struct Variant
{
    std::string name;
    ModelFixture fixture;
};

LayerArraySpec arraySpec (int channels, std::vector<int> dilations)
{
    LayerArraySpec spec;
    spec.channels = channels;
    spec.dilations = std::move (dilations);
    return spec;
}

std::vector<Variant> variants()
{
    std::vector<Variant> v;
    const std::vector<int> tenDilations { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };

    v.push_back ({ "the small example", makeWaveNet ({ .layers = { arraySpec (4, { 1, 2, 4, 8 }) }, .headScale = 1.0f }, 21) });
    auto full = fullWaveNetSpec();
    full.headScale = 1.0f;
    v.push_back ({ "two arrays of ten layers, 16 then 8 channels", makeWaveNet (full, 22) });

    auto gated = arraySpec (6, { 1, 3, 9, 27 });
    gated.gatingMode = "gated";
    gated.headSize = 2;
    v.push_back ({ "gated", makeWaveNet ({ .layers = { gated }, .headScale = 1.0f }, 23) });

    auto blended = arraySpec (5, { 1, 2, 4, 8, 16 });
    blended.gatingMode = "blended";
    blended.secondaryActivation = "Hardtanh";
    blended.activation = "SiLU";
    v.push_back ({ "blended", makeWaveNet ({ .layers = { blended }, .headScale = 1.0f }, 24) });

    // A gated layer whose activations have one slope per channel of the bottleneck.
    auto perChannel = arraySpec (4, { 1, 2, 4 });
    perChannel.gatingMode = nlohmann::json::array ({ "gated", "none", "blended" });
    perChannel.activation = { { "type", "PReLU" }, { "negative_slopes", { 0.1, 0.2, 0.3, 0.4 } } };
    perChannel.secondaryActivation = nlohmann::json::array ({ "Sigmoid", "Tanh", { { "type", "PReLU" }, { "negative_slopes", { 0.5, 0.25 } } } });
    v.push_back ({ "per-channel activations with every gating mode", makeWaveNet ({ .layers = { perChannel }, .headScale = 1.0f }, 25) });

    auto head1x1 = arraySpec (8, { 1, 2, 4, 8, 16 });
    head1x1.bottleneck = 4;
    head1x1.head1x1Active = true;
    head1x1.head1x1OutChannels = 3;
    head1x1.headSize = 2;
    auto after = arraySpec (2, { 1, 2, 4 });
    after.inputSize = 8;
    after.headSize = 1;
    after.headBias = true;
    v.push_back ({ "bottleneck with a head 1x1, then a second array", makeWaveNet ({ .layers = { head1x1, after }, .headScale = 1.0f }, 26) });

    // Two input channels feed both the layers and (as the condition) every modulation stage.
    auto film = arraySpec (4, { 1, 2, 4, 8 });
    film.inputSize = 2;
    film.conditionSize = 2;
    film.bottleneck = 4;
    film.gatingMode = nlohmann::json::array ({ "none", "gated", "blended", "none" });
    film.head1x1Active = true;
    film.head1x1OutChannels = 2;
    film.films = { { "conv_pre_film", { true, 1 } }, { "conv_post_film", { false, 2 } }, { "input_mixin_pre_film", { true, 2 } }, { "input_mixin_post_film", { true, 1 } }, { "activation_pre_film", { false, 1 } }, { "activation_post_film", { true, 2 } }, { "layer1x1_post_film", { true, 1 } }, { "head1x1_post_film", { false, 1 } } };
    v.push_back ({ "every modulation stage, two input channels", makeWaveNet ({ .layers = { film }, .headScale = 1.0f, .inChannels = 2 }, 27) });

    auto conditioned = standardWaveNetSpec();
    conditioned.headScale = 1.0f;
    for (auto& array : conditioned.layers)
        array.conditionSize = 2;
    auto conditionNetwork = arraySpec (3, { 1, 2, 4 });
    conditionNetwork.headSize = 2;
    conditioned.conditionDsp = std::make_shared<ModelFixture> (makeWaveNet ({ .layers = { conditionNetwork } }, 28));
    v.push_back ({ "condition network", makeWaveNet (conditioned, 29) });

    auto activations = arraySpec (4, tenDilations);
    activations.kernelSizes = { 70, 1, 2, 4, 3, 2, 3, 5, 3, 2 }; // 70 taps: longer than the packed product takes
    activations.activation = nlohmann::json::array ({ "ReLU",
                                                      { { "type", "LeakyReLU" }, { "negative_slope", 0.2 } },
                                                      { { "type", "PReLU" }, { "negative_slopes", { 0.1, 0.2, 0.3, 0.4 } } },
                                                      "Softsign",
                                                      "SiLU",
                                                      "Hardswish",
                                                      { { "type", "LeakyHardTanh" }, { "min_val", -0.5 }, { "max_slope", 0.1 } },
                                                      "Hardtanh",
                                                      "Fasttanh",
                                                      "Sigmoid" });
    v.push_back ({ "ten activations and kernel sizes", makeWaveNet ({ .layers = { activations }, .headScale = 1.0f }, 30) });

    auto headed = standardWaveNetSpec();
    headed.headScale = 1.0f;
    headed.layers[1].headKernelSize = 3;
    headed.layers[1].legacyHead = false;
    headed.head = PostStackHeadSpec { .channels = 4, .outChannels = 2, .kernelSizes = { 3, 1, 2 }, .activation = "Softsign" };
    v.push_back ({ "post-stack head and a head kernel of 3", makeWaveNet (headed, 31) });

    auto grouped = arraySpec (8, { 1, 2, 4, 8 });
    grouped.bottleneck = 4;
    grouped.groupsInput = 2;
    grouped.layer1x1Groups = 4;
    grouped.headSize = 2;
    grouped.headKernelSize = 2;
    grouped.legacyHead = false;
    v.push_back ({ "grouped convolutions", makeWaveNet ({ .layers = { grouped }, .headScale = 1.0f }, 32) });

    // Each channel scales itself in the dilated convolution, the condition mix and the layer 1x1.
    auto depthwise = arraySpec (4, { 1, 2, 4, 8 });
    depthwise.inputSize = 4;
    depthwise.conditionSize = 4;
    depthwise.groupsInput = 4;
    depthwise.groupsInputMixin = 4;
    depthwise.layer1x1Groups = 4;
    v.push_back ({ "depthwise convolutions", makeWaveNet ({ .layers = { depthwise }, .headScale = 1.0f, .inChannels = 4 }, 33) });

    auto noLayer1x1 = arraySpec (4, { 1, 2, 4, 8 });
    noLayer1x1.layer1x1Active = false;
    v.push_back ({ "no layer 1x1", makeWaveNet ({ .layers = { noLayer1x1 }, .headScale = 1.0f }, 34) });

    for (const auto& [name, fixture] : standardFixtures())
        if (name == "wavenet" || name == "wavenet_features" || name == "wavenet_post_head")
            v.push_back ({ "standard fixture " + name, fixture });
    return v;
}
} // namespace

TEST (WaveNetReference, matchesTheNaiveForwardPassForEveryVariantAndEveryBlockPartition)
{
    for (const auto& variant : variants())
    {
        SCOPED_TRACE (variant.name);
        const NaiveWaveNet naive (variant.fixture.model);
        const auto input = referenceSignal (naive.inChannels());
        const auto expected = naive.run (input);

        expectMatchesInEveryPartition ([&] { return nam::get_dsp (variant.fixture.model, nam::DspLoadOptions { false }); },
                                       input, expected);
    }
}
