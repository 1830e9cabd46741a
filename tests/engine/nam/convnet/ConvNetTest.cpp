#include "nam/convnet/ConvNet.h"
#include "nam/convnet/ConvNetConfig.h"

#include "nam/ModelFile.h"

#include "AllocationCounter.h"
#include "FailureMessage.h"
#include "ModelFixtures.h"

#include <gtest/gtest.h>

using nam::testing::ConvNetSpec;
using nam::testing::failureMessage;
using nam::testing::makeConvNet;
using nlohmann::json;

namespace
{
json model (json config, std::vector<float> weights)
{
    return { { "version", "0.5.4" }, { "architecture", "ConvNet" }, { "config", std::move (config) }, { "weights", std::move (weights) } };
}

// Runs the input through a fresh reset in one block; one output channel per row.
std::vector<std::vector<float>> run (nam::DSP& dsp, std::vector<float> input)
{
    const int n = static_cast<int> (input.size());
    dsp.Reset (48000.0, n);
    std::vector<std::vector<float>> outputs (static_cast<size_t> (dsp.NumOutputChannels()), std::vector<float> (input.size()));
    std::vector<float*> out;
    for (auto& channel : outputs)
        out.push_back (channel.data());
    float* in[] = { input.data() };
    kestrune::testing::ScopedAllocationCounter counter;
    dsp.process (in, out.data(), n);
    EXPECT_EQ (counter.count(), 0);
    return outputs;
}

std::string buildFailure (const json& m)
{
    return failureMessage ([&] { nam::get_dsp (m); });
}
} // namespace

TEST (ConvNet, takesExactlyTheWeightsItsLayoutNeeds)
{
    struct Case
    {
        const char* name;
        ConvNetSpec spec;
        std::size_t count;
    };
    const Case cases[] = {
        // blocks of 8 + 4, 32 + 4, 32 + 4 and a head of 4 + 1
        { "plain", { .channels = 4, .dilations = { 1, 2, 4 } }, 89 },
        // the convolutions lose their bias; each block normalises with 4 × 4 + 1 values
        { "batch normalisation", { .channels = 4, .dilations = { 1, 2, 4 }, .batchnorm = true }, 128 },
    };
    for (const auto& c : cases)
    {
        auto fixture = makeConvNet (c.spec, 1);
        ASSERT_EQ (fixture.weightCount(), c.count) << c.name;
        EXPECT_NO_THROW (nam::get_dsp (fixture.model)) << c.name;

        fixture.model["weights"].push_back (0.5);
        EXPECT_EQ (buildFailure (fixture.model), "Didn't touch all the weights when initializing ConvNet") << c.name;
        fixture.model["weights"].erase (c.count);
        fixture.model["weights"].erase (c.count - 1);
        EXPECT_EQ (buildFailure (fixture.model),
                   "ConvNet: " + std::to_string (c.count - 1) + " weights given, but the layout needs " + std::to_string (c.count))
            << c.name;
    }
}

TEST (ConvNet, prewarmsOverEveryDilationAndTheCurrentFrame)
{
    EXPECT_EQ (nam::get_dsp (makeConvNet ({}, 1).model)->GetPrewarmSamples(), 8);
    EXPECT_EQ (nam::get_dsp (makeConvNet ({ .dilations = { 3, 5, 5 } }, 1).model)->GetPrewarmSamples(), 14);
}

// Mean 1, variance 3, weight 2, bias 0.5 and epsilon 1 give scale 1 and shift −0.5: an input of 3
// (passed on by a convolution that takes the current frame alone) becomes 2.5.
TEST (ConvNet, foldsTheBatchNormalisationIntoAScaleAndAShift)
{
    const auto dsp = nam::get_dsp (model ({ { "channels", 1 }, { "dilations", { 1 } }, { "batchnorm", true }, { "activation", "ReLU" } },
                                          { 0.0f, 1.0f, 1.0f, 3.0f, 2.0f, 0.5f, 1.0f, 1.0f, 0.0f }));
    EXPECT_FLOAT_EQ (run (*dsp, { 3.0f })[0][0], 2.5f);
}

// The head is read row by row: out0 = a·h0 + b·h1 and out1 = c·h0 + d·h1, here with h = (x, 2x).
TEST (ConvNet, readsTheHeadRowByRow)
{
    const float a = 1.0f, b = 10.0f, c = 100.0f, d = 1000.0f;
    const auto dsp = nam::get_dsp (model ({ { "channels", 2 }, { "dilations", { 1 } }, { "batchnorm", false }, { "activation", "ReLU" }, { "out_channels", 2 } },
                                          { 0.0f, 1.0f, 0.0f, 2.0f, 0.0f, 0.0f, a, b, c, d, 0.0f, 0.0f }));
    const auto out = run (*dsp, { 0.5f });
    EXPECT_FLOAT_EQ (out[0][0], 0.5f * a + 1.0f * b);
    EXPECT_FLOAT_EQ (out[1][0], 0.5f * c + 1.0f * d);
}

TEST (ConvNet, aResetForgetsEverythingThatWentIn)
{
    const auto fixture = makeConvNet ({ .channels = 3, .dilations = { 1, 4, 2 }, .batchnorm = true }, 9);
    auto used = nam::get_dsp (fixture.model);
    std::vector<float> impulse (16, 0.0f);
    impulse[12] = 1.0f;
    run (*used, impulse); // leaves the impulse inside every block's history

    const std::vector<float> silence (16, 0.0f);
    EXPECT_EQ (run (*used, silence), run (*nam::get_dsp (fixture.model), silence));
}

TEST (ConvNet, malformedConfigsAreRefusedBeforeAnythingIsBuilt)
{
    const auto fixture = makeConvNet ({}, 1);
    const auto with = [&] (const char* key, json value) {
        auto changed = fixture.model;
        changed["config"][key] = std::move (value);
        return buildFailure (changed);
    };
    EXPECT_EQ (with ("dilations", json::array()), "ConvNet: dilations must not be empty");
    EXPECT_EQ (with ("dilations", { 1, -2, 4 }), "ConvNet: dilation (-2) must not be negative");
    EXPECT_EQ (with ("channels", 0), "ConvNet: channels (0) must be at least 1");
    EXPECT_EQ (with ("groups", 0), "numGroups (0) must be at least 1");
    EXPECT_EQ (with ("groups", 3), "in_channels (1) must be divisible by numGroups (3)");
    EXPECT_EQ (with ("out_channels", 0), "Channel counts must be positive");
    EXPECT_EQ (with ("dilations", { 1, 1 << 30 }), "ConvNet: the dilations would keep more than 67108864 history values");
    EXPECT_EQ (with ("activation", "Swish"), "Unknown activation type: Swish");
    EXPECT_NE (with ("dilations", 4).find ("type_error"), std::string::npos);

    auto missing = fixture.model;
    missing["config"].erase ("batchnorm");
    EXPECT_NE (buildFailure (missing).find ("batchnorm"), std::string::npos);

    // Optional keys take their defaults: one channel in, one out, no groups.
    const auto config = nam::convnet::parse_config_json (fixture.model["config"]);
    EXPECT_EQ (config.groups, 1);
    EXPECT_EQ (config.in_channels, 1);
    EXPECT_EQ (config.out_channels, 1);
}
