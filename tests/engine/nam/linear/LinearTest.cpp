#include "nam/linear/Linear.h"
#include "nam/linear/LinearConfig.h"

#include "nam/ModelFile.h"

#include "AllocationCounter.h"
#include "FailureMessage.h"
#include "ModelFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using nam::Linear;
using nam::LinearImplementation;
using nam::testing::failureMessage;
using nam::testing::makeLinear;

namespace
{
std::unique_ptr<nam::DSP> build (int receptiveField, const char* implementation, std::uint64_t seed = 5, int outChannels = 1)
{
    auto fixture = makeLinear ({ .receptiveField = receptiveField, .bias = true, .outChannels = outChannels, .implementation = implementation },
                               seed);
    return nam::get_dsp (fixture.model);
}

Linear& linear (nam::DSP& dsp) { return dynamic_cast<Linear&> (dsp); }

// The network's output for a noise signal fed in blocks of the given size, each under an
// allocation guard.
std::vector<float> render (nam::DSP& dsp, size_t length, int block, std::int64_t& allocations)
{
    dsp.Reset (48000.0, block);
    std::vector<float> input (length), output (length);
    std::uint32_t state = 99;
    for (auto& sample : input)
    {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<float> (state >> 8) / 8388608.0f - 1.0f;
    }
    for (size_t done = 0; done < length; done += static_cast<size_t> (block))
    {
        const int n = static_cast<int> (std::min<size_t> (static_cast<size_t> (block), length - done));
        float* in[] = { input.data() + done };
        float* out[] = { output.data() + done };
        kestrune::testing::ScopedAllocationCounter counter;
        dsp.process (in, out, n);
        allocations += counter.count();
    }
    return output;
}
} // namespace

TEST (Linear, theKernelLengthChoosesTheImplementationAndThePartitions)
{
    struct Case
    {
        int receptiveField;
        const char* implementation;
        LinearImplementation active;
        int block, head, partitions;
    };
    const Case cases[] = {
        { 256, "auto", LinearImplementation::Direct, 0, 0, 0 },
        { 257, "auto", LinearImplementation::PartitionedFft, 256, 256, 1 },
        { 2048, "auto", LinearImplementation::PartitionedFft, 256, 256, 7 },
        { 2049, "auto", LinearImplementation::PartitionedFft, 512, 512, 4 },
        { 8192, "auto", LinearImplementation::PartitionedFft, 512, 512, 15 },
        { 8193, "auto", LinearImplementation::PartitionedFft, 1024, 1024, 8 },
        { 100, "fft", LinearImplementation::PartitionedFft, 256, 100, 0 },
        { 3000, "Legacy", LinearImplementation::Direct, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        auto dsp = build (c.receptiveField, c.implementation);
        auto& network = linear (*dsp);
        EXPECT_EQ (network.GetActiveImplementation(), c.active) << c.receptiveField;
        EXPECT_EQ (network.GetPrewarmSamples(), 0);
        const auto* state = network.GetFftState();
        ASSERT_EQ (state != nullptr, c.active == LinearImplementation::PartitionedFft) << c.receptiveField;
        if (state == nullptr)
            continue;
        EXPECT_EQ (state->block_size, c.block) << c.receptiveField;
        EXPECT_EQ (state->fft_size, 2 * c.block);
        EXPECT_EQ (state->head_taps, c.head) << c.receptiveField;
        EXPECT_EQ (state->num_partitions, c.partitions) << c.receptiveField;
        EXPECT_EQ (state->ring_size, 4 * c.block);
    }
}

// Around the switch point, across partition boundaries (513: the last partition holds one tap)
// and for long kernels, with block sizes that do not divide the FFT block.
TEST (Linear, thePartitionedFftGivesTheDirectOutputForAnyBlockSize)
{
    for (const int taps : { 255, 256, 257, 513, 2049, 3000, 8193 })
    {
        auto direct = build (taps, "direct", 11);
        const size_t length = static_cast<size_t> (2 * taps + 3000);
        std::int64_t allocations = 0;
        const auto expected = render (*direct, length, 64, allocations);

        for (const int block : { 1, 37, 255, 1021 })
        {
            auto fft = build (taps, "fft", 11);
            const auto actual = render (*fft, length, block, allocations);
            double worst = 0.0;
            for (size_t t = 0; t < length; ++t)
                worst = std::max (worst, static_cast<double> (std::fabs (actual[t] - expected[t])));
            EXPECT_LT (worst, 1e-5) << taps << " taps in blocks of " << block;
        }
        EXPECT_EQ (allocations, 0) << taps << " taps";
    }
}

TEST (Linear, anImpulseGivesEachTapPlusTheBiasThenTheBiasForEver)
{
    for (const char* implementation : { "direct", "fft" })
    {
        const nlohmann::json model = { { "version", "0.5.4" },
                                       { "architecture", "Linear" },
                                       { "config", { { "receptive_field", 3 }, { "bias", true }, { "implementation", implementation } } },
                                       { "weights", { 0.25, -0.5, 2.0, 0.5 } } };
        auto dsp = nam::get_dsp (model);
        dsp->Reset (48000.0, 8);
        float input[8] = { 1.0f }, output[8] = {};
        float* in[] = { input };
        float* out[] = { output };
        dsp->process (in, out, 8);
        const float expected[8] = { 0.75f, 0.0f, 2.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
        for (int t = 0; t < 8; ++t)
            EXPECT_FLOAT_EQ (output[t], expected[t]) << implementation << " frame " << t;
    }
}

TEST (Linear, channelsBeyondTheInputsAreSilent)
{
    for (const char* implementation : { "direct", "fft" })
    {
        auto dsp = build (300, implementation, 3, 2);
        dsp->Reset (48000.0, 16);
        float input[16], first[16], second[16];
        std::fill (std::begin (input), std::end (input), 0.5f);
        std::fill (std::begin (second), std::end (second), 7.0f);
        float* in[] = { input };
        float* out[] = { first, second };
        dsp->process (in, out, 16);
        for (const float sample : second)
            EXPECT_EQ (sample, 0.0f) << implementation;
        EXPECT_NE (first[15], 0.0f);
    }
}

TEST (Linear, implementationTextsAreReadInAnyCase)
{
    using nam::linear::parse_implementation;
    EXPECT_EQ (parse_implementation ("AUTO"), LinearImplementation::Auto);
    for (const char* text : { "direct", "Legacy", "oLD" })
        EXPECT_EQ (parse_implementation (text), LinearImplementation::Direct) << text;
    for (const char* text : { "FFT", "partitioned_fft", "Partitioned-FFT" })
        EXPECT_EQ (parse_implementation (text), LinearImplementation::PartitionedFft) << text;
    EXPECT_EQ (failureMessage ([] { parse_implementation ("partitioned fft"); }), "Unsupported Linear implementation: partitioned fft");

    EXPECT_EQ (nam::linear::implementation_to_string (LinearImplementation::PartitionedFft), "fft");
    EXPECT_EQ (failureMessage ([] { nam::linear::implementation_to_string (static_cast<LinearImplementation> (3)); }),
               "Unsupported Linear implementation enum");
}

TEST (Linear, malformedConfigsAndWeightListsAreRefused)
{
    const auto failure = [] (nlohmann::json config, std::vector<float> weights) {
        return failureMessage ([&] { nam::linear::create_config (config, 48000.0)->create (weights, 48000.0); });
    };
    const std::string mismatch = "Params vector does not match expected size based on architecture parameters";
    EXPECT_EQ (failure ({ { "receptive_field", 4 }, { "bias", false } }, std::vector<float> (5)), mismatch);
    EXPECT_EQ (failure ({ { "receptive_field", 4 }, { "bias", true } }, std::vector<float> (4)), mismatch);
    EXPECT_EQ (failure ({ { "receptive_field", 0 }, { "bias", false } }, {}), "Linear: receptive_field (0) must be at least 1");
    EXPECT_EQ (failure ({ { "receptive_field", -1 }, { "bias", true } }, {}), "Linear: receptive_field (-1) must be at least 1");
    EXPECT_EQ (failure ({ { "receptive_field", 2 }, { "bias", false }, { "in_channels", 0 } }, std::vector<float> (2)),
               "Channel counts must be positive");
    EXPECT_EQ (failure ({ { "receptive_field", 2 }, { "bias", false }, { "implementation", "fast" } }, std::vector<float> (2)),
               "Unsupported Linear implementation: fast");
    EXPECT_NE (failure ({ { "bias", false } }, {}).find ("receptive_field"), std::string::npos);
    EXPECT_NE (failure ({ { "receptive_field", 2 }, { "bias", "yes" } }, {}).find ("type_error"), std::string::npos);
    EXPECT_NE (failure (nlohmann::json::array(), {}).find ("type_error"), std::string::npos);
}
