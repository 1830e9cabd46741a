#include "nam/lstm/LSTM.h"

#include "nam/Activations.h"
#include "nam/ModelFile.h"

#include "AllocationCounter.h"
#include "FailureMessage.h"
#include "ModelFixtures.h"

#include <gtest/gtest.h>

using nam::testing::failureMessage;
using nam::testing::LstmSpec;
using nam::testing::makeLstm;
using nlohmann::json;

namespace
{
// The first frames of a fresh network's output for a ramp on every input channel.
std::vector<std::vector<float>> firstFrames (nam::DSP& dsp, int frames = 6)
{
    dsp.SetPrewarmOnReset (false);
    dsp.Reset (48000.0, frames);
    std::vector<std::vector<float>> inputs (static_cast<size_t> (dsp.NumInputChannels()), std::vector<float> (static_cast<size_t> (frames)));
    std::vector<std::vector<float>> outputs (static_cast<size_t> (dsp.NumOutputChannels()), std::vector<float> (static_cast<size_t> (frames), 9.0f));
    std::vector<float*> in, out;
    for (auto& channel : inputs)
    {
        for (int t = 0; t < frames; ++t)
            channel[static_cast<size_t> (t)] = 0.1f * static_cast<float> (t + 1);
        in.push_back (channel.data());
    }
    for (auto& channel : outputs)
        out.push_back (channel.data());
    kestrune::testing::ScopedAllocationCounter counter;
    dsp.process (in.data(), out.data(), frames);
    EXPECT_EQ (counter.count(), 0);
    return outputs;
}

std::unique_ptr<nam::DSP> build (const nam::testing::ModelFixture& fixture, std::vector<float> weights)
{
    auto model = fixture.model;
    model["weights"] = weights;
    model["sample_rate"] = 48000.0;
    return nam::get_dsp (model, nam::DspLoadOptions { false });
}
} // namespace

TEST (LSTM, readsItsLayoutAndIgnoresWhatFollowsTheHeadBias)
{
    struct Case
    {
        LstmSpec spec;
        std::size_t count;
    };
    // 2400 + 144 for the layer and 25 for the head; 4·8·9 + 48, 4·8·16 + 48 and 9.
    const Case cases[] = { { { .numLayers = 1, .inputSize = 1, .hiddenSize = 24 }, 2569 },
                           { { .numLayers = 2, .inputSize = 1, .hiddenSize = 8 }, 905 } };
    for (const auto& c : cases)
    {
        const auto fixture = makeLstm (c.spec, 3);
        ASSERT_EQ (fixture.weightCount(), c.count);
        auto weights = fixture.weights();
        const auto exact = firstFrames (*build (fixture, weights));

        weights.push_back (5.0f);
        EXPECT_EQ (firstFrames (*build (fixture, weights)), exact) << "extra values are ignored";

        weights.resize (c.count - 1);
        EXPECT_EQ (failureMessage ([&] { build (fixture, weights); }),
                   "LSTM: " + std::to_string (c.count - 1) + " weights given, but the layout needs " + std::to_string (c.count));
    }
}

TEST (LSTM, withoutLayersTheInputPassesStraightThrough)
{
    const auto twoOut = makeLstm ({ .numLayers = 0, .hiddenSize = 4, .outChannels = 2 }, 1);
    ASSERT_EQ (twoOut.weightCount(), 2u * 4 + 2);
    const auto out = firstFrames (*nam::get_dsp (twoOut.model));
    EXPECT_EQ (out[0], (std::vector<float> { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f }));
    EXPECT_EQ (out[1], std::vector<float> (6, 0.0f));
}

TEST (LSTM, prewarmsHalfASecondAtTheModelsRate)
{
    const auto fixture = makeLstm ({}, 1);
    const struct
    {
        double rate;
        int samples;
    } cases[] = { { 48000.0, 24000 }, { 44100.0, 22050 }, { 4.0, 2 }, { 3.0, 1 }, { -1.0, 1 } };
    for (const auto& c : cases)
    {
        auto model = fixture.model;
        model["sample_rate"] = c.rate;
        EXPECT_EQ (nam::get_dsp (model)->GetPrewarmSamples(), c.samples) << c.rate;
    }
}

TEST (LSTM, theStoredStatesShapeTheFirstOutput)
{
    const auto fixture = makeLstm ({ .hiddenSize = 4 }, 8);
    for (const char* state : { "layers[0].hidden", "layers[0].cell" })
    {
        auto weights = fixture.weights();
        weights[fixture.block (state).offset] += 0.5f;
        EXPECT_NE (firstFrames (*build (fixture, weights))[0][0], firstFrames (*build (fixture, fixture.weights()))[0][0]) << state;
    }
}

// Every gate pre-activation is 0, so each gate is σ(0) = 0.5 exactly; the stored cell state 1
// becomes 0.5 and the output 0.5 × tanh(0.5) through the head's weight 1.
TEST (LSTM, theFastTanhSwitchKeepsTheLogisticAtOneHalfForZero)
{
    std::vector<float> weights (4 * 1 * 2 + 4, 0.0f);
    weights.push_back (0.0f); // hidden state
    weights.push_back (1.0f); // cell state
    weights.push_back (1.0f); // head weight
    weights.push_back (0.0f); // head bias
    const json model = { { "version", "0.5.4" },
                         { "architecture", "LSTM" },
                         { "config", { { "num_layers", 1 }, { "input_size", 1 }, { "hidden_size", 1 } } },
                         { "weights", weights } };

    EXPECT_FLOAT_EQ (firstFrames (*nam::get_dsp (model), 1)[0][0], 0.5f * std::tanh (0.5f));
    nam::activations::Activation::enable_fast_tanh();
    const float fast = firstFrames (*nam::get_dsp (model), 1)[0][0];
    nam::activations::Activation::disable_fast_tanh();
    EXPECT_EQ (fast, 0.5f * nam::activations::fast_tanh (0.5f));
}

TEST (LSTM, malformedSizesAreRefused)
{
    const auto fixture = makeLstm ({}, 1);
    const auto with = [&] (const char* key, json value) {
        auto changed = fixture.model;
        changed["config"][key] = std::move (value);
        return failureMessage ([&] { nam::get_dsp (changed); });
    };
    EXPECT_EQ (with ("in_channels", 2), "LSTM: in_channels (2) must not exceed input_size (1)");
    EXPECT_EQ (with ("input_size", 0), "LSTM: input_size (0) must be at least 1");
    EXPECT_EQ (with ("hidden_size", -3), "LSTM: hidden_size (-3) must be at least 1");
    EXPECT_EQ (with ("out_channels", 0), "Channel counts must be positive");
    EXPECT_EQ (with ("hidden_size", 100000), "LSTM: sizes and channel counts must not exceed 8192");
    EXPECT_NE (with ("num_layers", "two").find ("type_error"), std::string::npos);

    auto missing = fixture.model;
    missing["config"].erase ("hidden_size");
    EXPECT_NE (failureMessage ([&] { nam::get_dsp (missing); }).find ("hidden_size"), std::string::npos);
}
