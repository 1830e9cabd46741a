#include "nam/slimmable/ChannelSlicing.h"
#include "nam/slimmable/SlimmableWavenet.h"

#include "nam/ModelFile.h"
#include "nam/wavenet/WaveNetConfig.h"

#include "AllocationCounter.h"
#include "FailureMessage.h"
#include "ModelFixtures.h"
#include "wavenet/NaiveWaveNet.h"
#include "ReferenceRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace nam::testing;
using nam::slimmable_wavenet::SlimmableWavenet;
using nlohmann::json;

namespace
{
// A narrowed model file, cut from the full fixture's named weight blocks by the slimming rule:
// each array keeps its leading channels, a bottleneck scaled alike (at least 1), and of every
// block the top rows and left columns of what it keeps. Covers arrays without modulation stages
// or head 1x1s, with one kernel size each.
json narrowedModel (const WaveNetSpec& spec, const ModelFixture& full, const std::vector<int>& counts)
{
    const auto all = full.weights();
    std::vector<float> kept;
    const auto cut = [&] (const std::string& name, long rows, long columns, long taps, long keptRows, long keptColumns) {
        const auto& block = full.block (name);
        if (static_cast<long> (block.count) != rows * columns * taps)
            throw std::runtime_error ("narrowedModel: unexpected size of " + name);
        for (long r = 0; r < rows; ++r)
            for (long c = 0; c < columns; ++c)
                for (long t = 0; t < taps; ++t)
                    if (r < keptRows && c < keptColumns)
                        kept.push_back (all[block.offset + static_cast<size_t> ((r * columns + c) * taps + t)]);
    };

    auto narrow = spec;
    for (size_t a = 0; a < spec.layers.size(); ++a)
    {
        const auto& array = spec.layers[a];
        const long C = array.channels, B = array.bottleneck.value_or (array.channels), Kc = array.conditionSize;
        const long c = counts[a], b = array.layer1x1Active ? std::max (1L, c * B / C) : c;
        const long in = a == 0 ? array.inputSize : counts[a - 1];
        const long head = a + 1 < spec.layers.size() ? counts[a + 1] : array.headSize;
        const std::string prefix = "layers[" + std::to_string (a) + "]";

        cut (prefix + ".rechannel.weight", C, array.inputSize, 1, c, in);
        for (size_t i = 0; i < array.dilations.size(); ++i)
        {
            const std::string layer = prefix + ".layer[" + std::to_string (i) + "]";
            const long G = array.gatingMode.is_null() || array.gatingMode == "none" ? 1 : 2;
            cut (layer + ".conv.weight", G * B, C, array.kernelSizes[0], G * b, c);
            cut (layer + ".conv.bias", G * B, 1, 1, G * b, 1);
            cut (layer + ".input_mixin.weight", G * B, Kc, 1, G * b, Kc);
            if (array.layer1x1Active)
            {
                cut (layer + ".layer1x1.weight", C, B, 1, c, b);
                cut (layer + ".layer1x1.bias", C, 1, 1, c, 1);
            }
        }
        cut (prefix + ".head_rechannel.weight", array.headSize, B, 1, head, b);
        if (array.headBias)
            cut (prefix + ".head_rechannel.bias", array.headSize, 1, 1, head, 1);

        auto& narrowed = narrow.layers[a];
        narrowed.channels = static_cast<int> (c);
        narrowed.bottleneck = static_cast<int> (b);
        narrowed.inputSize = static_cast<int> (in);
        narrowed.headSize = static_cast<int> (head);
        narrowed.slimmableChannels.clear();
    }
    kept.push_back (spec.headScale);

    auto model = makeWaveNet (narrow, 0).model;
    model["weights"] = kept;
    return model;
}

// Two arrays: 8 channels with a bottleneck of 4 and gating, then 4 channels.
WaveNetSpec gatedSpec()
{
    LayerArraySpec first { .channels = 8, .bottleneck = 4, .headSize = 4, .dilations = { 1, 3, 9 } };
    first.gatingMode = "gated";
    first.slimmableChannels = { 2, 4, 8 };
    LayerArraySpec second { .inputSize = 8, .channels = 4, .headSize = 1, .headBias = true, .dilations = { 1, 2, 4, 8 } };
    second.slimmableChannels = { 1, 2, 4 };
    return { .layers = { first, second }, .headScale = 1.0f };
}

WaveNetSpec standardSlimmableSpec()
{
    auto spec = standardWaveNetSpec();
    spec.headScale = 1.0f;
    spec.layers[0].slimmableChannels = { 1, 2, 4 };
    spec.layers[1].slimmableChannels = { 1, 2 };
    return spec;
}

std::unique_ptr<nam::DSP> load (const ModelFixture& fixture)
{
    auto dsp = nam::get_dsp (fixture.model, nam::DspLoadOptions { false });
    dsp->SetPrewarmOnReset (false);
    return dsp;
}

SlimmableWavenet& slimmable (nam::DSP& dsp) { return dynamic_cast<SlimmableWavenet&> (dsp); }

void playBlock (nam::DSP& dsp, int frames = 64)
{
    std::vector<float> input (static_cast<size_t> (frames), 0.25f), output (static_cast<size_t> (frames));
    float* in[] = { input.data() };
    float* out[] = { output.data() };
    kestrune::testing::ScopedAllocationCounter counter;
    dsp.process (in, out, frames);
    EXPECT_EQ (counter.count(), 0);
}

std::vector<nam::wavenet::LayerArrayParams> parsedLayers (const ModelFixture& fixture)
{
    return nam::wavenet::parse_config_json (fixture.model["config"], 48000.0).layers;
}
} // namespace

TEST (SlimmableWavenet, everyWidthPlaysAsTheNaiveForwardPassOfItsCutModel)
{
    for (const auto& spec : { gatedSpec(), standardSlimmableSpec() })
    {
        const auto fixture = makeWaveNet (spec, 41);
        auto dsp = load (fixture);
        for (const double size : { 0.0, 0.34, 0.5, 0.7, 1.0 })
        {
            slimmable (*dsp).SetSlimmableSize (size);
            const auto counts = slimmable (*dsp)._get_channels_for_slimmable_size (size);
            SCOPED_TRACE ("size " + std::to_string (size) + ": " + std::to_string (counts[0]) + ", " + std::to_string (counts[1]));

            const NaiveWaveNet naive (narrowedModel (spec, fixture, counts));
            const auto input = referenceSignal (1, 3000);
            const auto expected = naive.run (input);
            for (const auto& partition : referencePartitions())
            {
                std::int64_t allocations = 0;
                const auto actual = runInBlocks (*dsp, input, partition, allocations);
                EXPECT_EQ (slimmable (*dsp).GetActiveChannels(), counts);
                EXPECT_EQ (allocations, 0) << partition.name;
                EXPECT_LE (deviation (actual, expected).worst, 1e-5) << partition.name;
            }
        }
    }
}

TEST (SlimmableWavenet, sizesMapToTheAllowedWidthsOfEachArray)
{
    auto spec = standardSlimmableSpec();
    spec.layers[0].slimmableChannels = { 1, 2, 3, 4 };
    spec.layers[1].slimmableChannels = { 1, 2 };
    auto dsp = load (makeWaveNet (spec, 1));
    auto& network = slimmable (*dsp);
    const struct
    {
        double size;
        std::vector<int> counts;
    } cases[] = { { 0.0, { 1, 1 } }, { 0.24, { 1, 1 } }, { 0.25, { 2, 1 } }, { 0.5, { 3, 2 } }, { 0.74, { 3, 2 } }, { 0.75, { 4, 2 } }, { 1.0, { 4, 2 } }, { 7.5, { 4, 2 } }, { -0.5, { 1, 1 } } };
    for (const auto& c : cases)
        EXPECT_EQ (network._get_channels_for_slimmable_size (c.size), c.counts) << c.size;
    EXPECT_EQ (network.GetSlimmableSizeBreakpoints(), (std::vector<double> { 0.25, 0.5, 0.75 }));

    // 4, 8 and 16, 32: 0.5 from each, merged.
    spec = standardSlimmableSpec();
    spec.layers[0].channels = 8;
    spec.layers[0].headSize = 32;
    spec.layers[0].slimmableChannels = { 4, 8 };
    spec.layers[1].inputSize = 8;
    spec.layers[1].channels = 32;
    spec.layers[1].slimmableChannels = { 16, 32 };
    auto merged = load (makeWaveNet (spec, 1));
    EXPECT_EQ (slimmable (*merged).GetSlimmableSizeBreakpoints(), std::vector<double> { 0.5 });

    // With 2, 4, 6: 0.34 × 3 = 1.02 picks 4 and 0.33 × 3 = 0.99 picks 2.
    spec = standardSlimmableSpec();
    spec.layers[0].channels = 6;
    spec.layers[0].slimmableChannels = { 2, 4, 6 };
    spec.layers[1].inputSize = 6;
    auto thirds = load (makeWaveNet (spec, 1));
    EXPECT_EQ (slimmable (*thirds)._get_channels_for_slimmable_size (0.34)[0], 4);
    EXPECT_EQ (slimmable (*thirds)._get_channels_for_slimmable_size (0.33)[0], 2);
}

TEST (SlimmableWavenet, aStagedWidthIsTakenOverReplacedOrCancelled)
{
    auto dsp = load (makeWaveNet (standardSlimmableSpec(), 2));
    auto& network = slimmable (*dsp);
    network.Reset (48000.0, 64);
    const std::vector<int> full { 4, 2 };
    EXPECT_EQ (network.GetActiveChannels(), full);

    // Two sizes before the next block: only the second is taken over.
    network.SetSlimmableSize (0.0);
    network.SetSlimmableSize (0.4);
    playBlock (*dsp);
    EXPECT_EQ (network.GetActiveChannels(), (std::vector<int> { 2, 1 }));

    // A size that maps to the active widths cancels what is staged.
    network.SetSlimmableSize (1.0);
    network.SetSlimmableSize (0.45);
    playBlock (*dsp);
    EXPECT_EQ (network.GetActiveChannels(), (std::vector<int> { 2, 1 }));

    network.SetSlimmableSize (1.0);
    playBlock (*dsp);
    EXPECT_EQ (network.GetActiveChannels(), full);
    EXPECT_GT (network.GetPrewarmSamples(), 1000) << "the active network's own count";
}

// The second array's head rechannel has a kernel of 3: the model plays at full width, and any
// size that narrows an array (that one, or only the other) is refused.
TEST (SlimmableWavenet, aWidthThatCannotBeCutLeavesTheNetworksAsTheyWere)
{
    for (const auto& lists : { std::pair { std::vector<int> { 4 }, std::vector<int> { 1, 2 } },
                               std::pair { std::vector<int> { 2, 4 }, std::vector<int> {} } })
    {
        auto spec = standardSlimmableSpec();
        spec.layers[0].slimmableChannels = lists.first;
        spec.layers[1].slimmableChannels = lists.second;
        spec.layers[1].headKernelSize = 3;
        spec.layers[1].legacyHead = false;
        auto dsp = load (makeWaveNet (spec, 3));
        auto& network = slimmable (*dsp);
        network.Reset (48000.0, 16);
        EXPECT_EQ (failureMessage ([&] { network.SetSlimmableSize (0.0); }),
                   "SlimmableWavenet: head rechannel kernel_size must be 1 (slimming with head kernel_size > 1 is not implemented)");
        playBlock (*dsp, 16);
        EXPECT_EQ (network.GetActiveChannels(), (std::vector<int> { 4, 2 }));
    }
}

// Grouped stages store each group's rows and columns apart, so their blocks cannot be cut from
// the top: such a model plays at full width, and narrowing the array that holds them is refused.
// Two input channels give the condition two channels, so the condition mix and the modulation
// stages can be grouped too.
TEST (SlimmableWavenet, groupedStagesAreRefusedOnlyWhenNarrowed)
{
    struct Case
    {
        const char* message;
        void (*group) (LayerArraySpec&);
    };
    const Case cases[] = {
        { "groups_input > 1 not supported", [] (LayerArraySpec& a) { a.groupsInput = 2; } },
        { "groups_input_mixin > 1 not supported", [] (LayerArraySpec& a) { a.groupsInputMixin = 2; } },
        { "layer1x1 groups > 1 not supported", [] (LayerArraySpec& a) { a.layer1x1Groups = 2; } },
        { "head1x1 groups > 1 not supported",
          [] (LayerArraySpec& a) {
              a.head1x1Active = true;
              a.head1x1OutChannels = 2;
              a.head1x1Groups = 2;
          } },
        { "FiLM groups > 1 not supported", [] (LayerArraySpec& a) { a.films["activation_post_film"] = { .shift = true, .groups = 2 }; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        auto spec = standardSlimmableSpec();
        spec.inChannels = 2;
        spec.layers[0].inputSize = 2;
        for (auto& array : spec.layers)
        {
            array.conditionSize = 2;
            array.dilations = { 1, 2 };
        }
        spec.layers[0].slimmableChannels.clear();
        c.group (spec.layers[1]);
        auto dsp = load (makeWaveNet (spec, 6));
        auto& network = slimmable (*dsp);
        network.Reset (48000.0, 16);
        EXPECT_EQ (failureMessage ([&] { network.SetSlimmableSize (0.0); }), std::string ("SlimmableWavenet: ") + c.message);

        std::vector<float> left (16, 0.25f), right (16, -0.5f), output (16);
        float* in[] = { left.data(), right.data() };
        float* out[] = { output.data() };
        kestrune::testing::ScopedAllocationCounter counter;
        dsp->process (in, out, 16);
        EXPECT_EQ (counter.count(), 0);
        EXPECT_EQ (network.GetActiveChannels(), (std::vector<int> { 4, 2 }));
    }
}

// The width list of every array of the running network keeps its length, so a configuring
// thread may stage widths while the audio thread plays without the audio thread allocating.
TEST (SlimmableWavenet, widthsChangeWhileAudioRuns)
{
    auto dsp = load (makeWaveNet (gatedSpec(), 4));
    auto& network = slimmable (*dsp);
    network.Reset (48000.0, 32);
    std::atomic<bool> done { false };
    std::thread configuring ([&] {
        for (int i = 0; i < 60; ++i)
            network.SetSlimmableSize ((i % 3) / 2.5);
        done = true;
    });
    while (! done)
        playBlock (*dsp, 32);
    configuring.join();
    playBlock (*dsp, 32);
    EXPECT_EQ (network.GetActiveChannels(), network._get_channels_for_slimmable_size (0.8));
}

TEST (SlimmableWavenet, refusesListsThatDoNotFitTheArrays)
{
    const auto fixture = makeWaveNet (standardSlimmableSpec(), 1);
    const auto failure = [&] (std::vector<std::vector<int>> lists, bool withHead = false) {
        return failureMessage ([&] {
            SlimmableWavenet (parsedLayers (fixture), lists, 1, 1.0f, withHead, json(), fixture.weights(), 48000.0);
        });
    };
    EXPECT_EQ (failure ({ { 2, 4 } }), "SlimmableWavenet: per_array_allowed_channels size must match number of layer arrays");
    EXPECT_EQ (failure ({ {}, {} }), "SlimmableWavenet: at least one layer array must have allowed_channels");
    EXPECT_EQ (failure ({ { 2, 2, 4 }, {} }), "SlimmableWavenet: allowed_channels must be sorted ascending");
    EXPECT_EQ (failure ({ { 2, 4 }, { 1 } }), "SlimmableWavenet: last allowed_channels entry must equal the full channel count for that array");
    EXPECT_EQ (failure ({ { 0, 4 }, {} }), "SlimmableWavenet: allowed_channels entries must be at least 1");
    EXPECT_EQ (failure ({ { 2, 4 }, {} }, true), "SlimmableWavenet: post-stack head is not supported");
    EXPECT_EQ (failure ({ {}, { 2 } }), "accepted");
    EXPECT_EQ (failureMessage ([&] { SlimmableWavenet ({}, {}, 1, 1.0f, false, json(), {}, 48000.0); }),
               "SlimmableWavenet: at least one layer array must have allowed_channels");
}

TEST (SlimmableWavenet, configsNameTheirMethodAndMayLeaveTheWidthsOut)
{
    auto spec = standardSlimmableSpec();
    auto fixture = makeWaveNet (spec, 5);
    auto& layers = fixture.model["config"]["layers"];

    // Without "kwargs" every width from 1 to the array's channels.
    layers[0]["slimmable"] = { { "method", "slice_channels_uniform" } };
    layers[1].erase ("slimmable");
    EXPECT_EQ (slimmable (*load (fixture)).GetSlimmableSizeBreakpoints(), (std::vector<double> { 0.25, 0.5, 0.75 }));

    layers[1]["slimmable"] = { { "method", "slice_channels_uniform" }, { "kwargs", { { "allowed_channels", nullptr } } } };
    EXPECT_EQ (slimmable (*load (fixture))._get_channels_for_slimmable_size (0.0), (std::vector<int> { 1, 2 }));

    for (const json& method : { json ("prune"), json() })
    {
        layers[1]["slimmable"] = json::object();
        if (! method.is_null())
            layers[1]["slimmable"]["method"] = method;
        EXPECT_EQ (failureMessage ([&] { load (fixture); }),
                   "SlimmableWavenet: unsupported slimmable method '" + (method.is_null() ? std::string() : method.get<std::string>()) + "'");
    }
    layers[1]["slimmable"] = { { "method", "slice_channels_uniform" }, { "kwargs", { { "allowed_channels", { "two", 2 } } } } };
    EXPECT_NE (failureMessage ([&] { load (fixture); }).find ("type_error"), std::string::npos);
}

// C = B = 4, kernel 3, cut to 2: of the dilated convolution's 4 rows the first 2, of each row's
// 4 inputs the first 2 with their 3 taps each, then bias values 0 and 1; of the layer 1x1 the
// top-left 2 × 2 and bias values 0 and 1. Weights numbered by position show what is kept.
TEST (SlimmableWavenet, theCutKeepsTheLeadingRowsAndColumnsOfEveryBlock)
{
    const LayerArraySpec array { .channels = 4, .dilations = { 1 }, .kernelSizes = { 3 } };
    const auto fixture = makeWaveNet ({ .layers = { array } }, 1);
    ASSERT_EQ (fixture.weightCount(), 85u);
    std::vector<float> numbered (85);
    for (size_t i = 0; i < numbered.size(); ++i)
        numbered[i] = static_cast<float> (i);

    const auto sliced = nam::slimmable_wavenet::slice_channels_uniform (parsedLayers (fixture), { 2 }, numbered);
    std::vector<float> expected { 0, 1 }; // rechannel rows 0 and 1
    for (int row = 0; row < 2; ++row)
        for (int input = 0; input < 2; ++input)
            for (int tap = 0; tap < 3; ++tap)
                expected.push_back (static_cast<float> (4 + (row * 4 + input) * 3 + tap));
    for (const float value : { 52, 53, 56, 57, 60, 61, 64, 65, 76, 77, 80, 81, 84 })
        expected.push_back (value); // conv bias, mix, layer 1x1 and its bias, head rechannel, head scale
    EXPECT_EQ (sliced.weights, expected);
    EXPECT_EQ (sliced.layers[0].channels, 2);
    EXPECT_EQ (sliced.layers[0].bottleneck, 2);

    // A bottleneck of 8 in 16 channels scales to 2 for 4 channels, and to 1 (not 0) for 1.
    const auto wide = makeWaveNet ({ .layers = { { .channels = 16, .bottleneck = 8, .dilations = { 1 } } } }, 1);
    for (const auto& [channels, bottleneck] : { std::pair { 4, 2 }, std::pair { 1, 1 } })
        EXPECT_EQ (nam::slimmable_wavenet::slice_channels_uniform (parsedLayers (wide), { channels }, wide.weights()).layers[0].bottleneck,
                   bottleneck);
}
