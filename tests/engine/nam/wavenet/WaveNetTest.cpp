#include "nam/wavenet/WaveNet.h"

#include "nam/wavenet/StructureSize.h"
#include "nam/wavenet/WaveNetConfig.h"

#include "FailureMessage.h"
#include "ModelFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using nam::activations::ActivationConfig;
using nam::activations::ActivationType;
using nam::testing::failureMessage;
using namespace nam::wavenet;

namespace
{
LayerArrayParams array (int input, int condition, int channels, int head, std::vector<int> dilations = { 1, 2 }, int headKernel = 1)
{
    const size_t n = dilations.size();
    return { input, condition, head, headKernel, channels, channels, std::vector<int> (n, 3), dilations, std::vector<ActivationConfig> (n), std::vector (n, GatingMode::NONE), false, 1, 1, {}, { false, channels, 1 }, std::vector<ActivationConfig> (n), {}, {}, {}, {}, {}, {}, {}, {} };
}

// Enough weights for every structure these tests build: the wiring is refused before they are read.
std::vector<float> plenty() { return std::vector<float> (100000, 0.0f); }

std::string construct (int inChannels, std::vector<LayerArrayParams> arrays, bool withHead = false,
                       std::optional<HeadParams> head = std::nullopt, std::unique_ptr<nam::DSP> condition = nullptr,
                       std::vector<float> weights = plenty())
{
    return failureMessage ([&] {
        WaveNet (inChannels, arrays, 1.0f, withHead, head, std::move (weights), std::move (condition), 48000.0);
    });
}

// A condition network that passes its input through and asks for a prewarm of its own.
class PassThrough : public nam::DSP
{
public:
    PassThrough (int in, int out, int prewarm_ = 0) : DSP (in, out, 48000.0), prewarm (prewarm_) {}
    int GetPrewarmSamples() override { return prewarm; }
    int prewarm;
};

// The structure and the weights of a fixture, for building the network by hand.
struct Parsed
{
    WaveNetConfig config;
    std::vector<float> weights;

    explicit Parsed (const nam::testing::ModelFixture& fixture)
        : config (parse_config_json (fixture.model.at ("config"), 48000.0)), weights (fixture.weights())
    {
    }

    std::unique_ptr<WaveNet> build (std::vector<float> w, float headScaleArgument = 1.0f)
    {
        return std::make_unique<WaveNet> (config.in_channels, config.layers, headScaleArgument, config.with_head, config.head,
                                          std::move (w), nullptr, 48000.0);
    }
};

std::vector<float> run (nam::DSP& dsp, int frames)
{
    dsp.SetPrewarmOnReset (false);
    dsp.Reset (48000.0, frames);
    std::vector<float> in (static_cast<size_t> (frames)), out (static_cast<size_t> (frames));
    for (int t = 0; t < frames; ++t)
        in[static_cast<size_t> (t)] = 0.3f * static_cast<float> ((t * 7) % 11) - 1.2f;
    float* i[] = { in.data() };
    float* o[] = { out.data() };
    dsp.process (i, o, frames);
    return out;
}
} // namespace

TEST (WaveNet, aWeightListOfTheWrongLengthIsRefusedBeforeAnyValueIsRead)
{
    Parsed parsed (nam::testing::makeWaveNet (nam::testing::standardWaveNetSpec(), 3));
    const auto n = parsed.weights.size();

    auto shorter = parsed.weights;
    shorter.pop_back();
    EXPECT_EQ (failureMessage ([&] { parsed.build (shorter); }),
               "Weight mismatch: provided " + std::to_string (n - 1) + " weights, but the model expects more.");
    EXPECT_EQ (failureMessage ([&] { parsed.build ({}); }), "Weight mismatch: provided 0 weights, but the model expects more.");

    auto longer = parsed.weights;
    longer.push_back (0.5f);
    EXPECT_EQ (failureMessage ([&] { parsed.build (longer); }),
               "Weight mismatch: assigned " + std::to_string (n) + " weights, but " + std::to_string (n + 1) + " were provided.");
    EXPECT_EQ (failureMessage ([&] { parsed.build (parsed.weights); }), "accepted");
}

TEST (WaveNet, theLastWeightIsTheHeadScaleWhateverTheConstructorIsGiven)
{
    Parsed parsed (nam::testing::makeWaveNet (nam::testing::standardWaveNetSpec(), 4));
    ASSERT_EQ (parsed.weights.back(), 0.02f);
    auto unscaled = parsed.weights;
    unscaled.back() = 1.0f;

    const auto scaled = run (*parsed.build (parsed.weights, 5.0f), 300);
    const auto other = run (*parsed.build (parsed.weights, -1.0f), 300);
    const auto plain = run (*parsed.build (unscaled), 300);
    EXPECT_EQ (scaled, other);
    EXPECT_EQ (parsed.build (parsed.weights, 5.0f)->GetHeadScale(), 0.02f);
    for (size_t t = 0; t < plain.size(); ++t)
        ASSERT_EQ (scaled[t], 0.02f * plain[t]) << t;
    EXPECT_NE (plain[299], 0.0f);
}

TEST (WaveNet, consecutiveArraysMustBeWiredToEachOther)
{
    struct Case
    {
        const char* what;
        int inChannels;
        std::vector<LayerArrayParams> arrays;
        const char* message;
    };
    auto head1x1 = array (4, 1, 8, 1);
    head1x1.head1x1 = { true, 3, 1 };
    const Case cases[] = {
        { "wired", 1, { array (1, 1, 16, 8), array (16, 1, 8, 1) }, "Weight mismatch: assigned" },
        { "channels against the previous head size", 1, { array (1, 1, 16, 16), array (16, 1, 8, 1) }, "channels of layer 1 (8) doesn't match head_size of preceding layer (16!\n" },
        { "input size against the previous channels", 1, { array (1, 1, 4, 8), array (16, 1, 8, 1) }, "input_size of layer 1 (16) doesn't match channels of preceding layer (4!\n" },
        { "head sum against the previous head size", 1, { array (1, 1, 4, 8), head1x1 }, "head input size of layer 1 (3) doesn't match head_size of preceding layer (8!\n" },
        { "first input size against the input channels", 2, { array (1, 2, 4, 1) }, "input_size of layer 0 (1) doesn't match input channels of WaveNet (2!\n" },
        { "condition size against the input channels", 1, { array (1, 2, 4, 1) }, "condition_size of layer 0 (2) doesn't match input channels of WaveNet (1!\n" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (construct (c.inChannels, c.arrays).substr (0, std::string (c.message).size()), c.message) << c.what;
}

TEST (WaveNet, refusesStructuresThatContradictThemselvesOrExceedItsLimits)
{
    HeadParams head { 1, 4, 1, { 3, 1 }, ActivationConfig::simple (ActivationType::ReLU) };
    auto wrongHead = head;
    wrongHead.in_channels = 2;
    auto noKernels = head;
    noKernels.kernel_sizes = {};
    auto zeroKernel = head;
    zeroKernel.kernel_sizes = { 3, 0 };
    auto unknownActivation = head;
    unknownActivation.activation.type = static_cast<ActivationType> (99);
    auto wide = array (1, 1, 9000, 1);
    auto longHistory = array (1, 1, 64, 1, { 1 << 20 });

    EXPECT_EQ (construct (1, {}), "WaveNet requires at least one layer array");
    EXPECT_EQ (construct (1, { array (1, 1, 4, 1) }, false, std::nullopt, std::make_unique<PassThrough> (2, 1)),
               "input channels of WaveNet (1) don't match input channels of condition DSP (2!\n");
    EXPECT_EQ (construct (1, { array (1, 1, 4, 1) }, false, std::nullopt, std::make_unique<PassThrough> (1, 2)),
               "condition_size of layer 0 (1) doesn't match output channels of condition DSP (2!\n");
    EXPECT_EQ (construct (1, { array (1, 1, 4, 1) }, true), "WaveNet: with_head is true but head configuration is missing");
    EXPECT_EQ (construct (1, { array (1, 1, 4, 1) }, true, wrongHead), "WaveNet head in_channels (2) must match last layer array head_size (1)");
    EXPECT_EQ (construct (1, { array (1, 1, 4, 1) }, false, head), "WaveNet: head configuration provided but with_head is false");
    EXPECT_EQ (construct (1, { array (1, 1, 4, 1) }, true, noKernels), "WaveNet Head: kernel_sizes must be non-empty");
    EXPECT_EQ (construct (1, { array (1, 1, 4, 1) }, true, zeroKernel), "WaveNet Head: kernel_sizes entries must be >= 1");
    EXPECT_EQ (construct (1, { array (1, 1, 4, 1) }, true, unknownActivation), "WaveNet Head: unsupported activation for post-stack head");

    // A model file is outside input: sizes it cannot pay for with weights, and histories beyond
    // any capture, are refused before anything is allocated for them.
    EXPECT_EQ (construct (1, { wide }), "WaveNet: layer array 0 has 9000 channels, more than the limit of 8192");
    EXPECT_EQ (construct (1, { longHistory }), "WaveNet: the dilated convolutions would keep more than 67108864 history values");
    EXPECT_EQ (construct (1, { array (1, 1, 2000, 1) }, false, std::nullopt, nullptr, { 1.0f }),
               "Weight mismatch: provided 1 weights, but the model expects more.");
}

TEST (WaveNet, reportsAStructureErrorWhateverTheNumberOfWeights)
{
    struct Case
    {
        const char* what;
        std::vector<LayerArrayParams> arrays;
        bool withHead;
        std::optional<HeadParams> head;
        std::function<std::unique_ptr<nam::DSP>()> condition;
        const char* message;
    };
    const HeadParams head { 1, 4, 1, { 3, 1 }, ActivationConfig::simple (ActivationType::ReLU) };
    auto wrongHead = head;
    wrongHead.in_channels = 2;
    auto head1x1 = array (4, 1, 8, 1);
    head1x1.head1x1 = { true, 3, 1 };
    const auto none = [] { return std::unique_ptr<nam::DSP>(); };
    const Case cases[] = {
        { "condition network inputs", { array (1, 1, 4, 1) }, false, std::nullopt, [] { return std::make_unique<PassThrough> (2, 1); }, "input channels of WaveNet (1) don't match input channels of condition DSP (2!\n" },
        { "head missing", { array (1, 1, 4, 1) }, true, std::nullopt, none, "WaveNet: with_head is true but head configuration is missing" },
        { "head inputs", { array (1, 1, 4, 1) }, true, wrongHead, none, "WaveNet head in_channels (2) must match last layer array head_size (1)" },
        { "head without with_head", { array (1, 1, 4, 1) }, false, head, none, "WaveNet: head configuration provided but with_head is false" },
        { "condition network outputs", { array (1, 1, 4, 1) }, false, std::nullopt, [] { return std::make_unique<PassThrough> (1, 2); }, "condition_size of layer 0 (1) doesn't match output channels of condition DSP (2!\n" },
        { "channels against the previous head size", { array (1, 1, 16, 16), array (16, 1, 8, 1) }, false, std::nullopt, none, "channels of layer 1 (8) doesn't match head_size of preceding layer (16!\n" },
        { "input size against the previous channels", { array (1, 1, 4, 8), array (16, 1, 8, 1) }, false, std::nullopt, none, "input_size of layer 1 (16) doesn't match channels of preceding layer (4!\n" },
        { "head sum against the previous head size", { array (1, 1, 4, 8), head1x1 }, false, std::nullopt, none, "head input size of layer 1 (3) doesn't match head_size of preceding layer (8!\n" },
        { "condition size against the input channels", { array (1, 2, 4, 1) }, false, std::nullopt, none, "condition_size of layer 0 (2) doesn't match input channels of WaveNet (1!\n" },
        { "a later array beyond the channel limit", { array (1, 1, 4, 4), array (4, 1, 4, 9000) }, false, std::nullopt, none, "WaveNet: layer array 1 has 9000 channels, more than the limit of 8192" },
        { "history beyond the limit", { array (1, 1, 64, 1, { 1 << 20 }) }, false, std::nullopt, none, "WaveNet: the dilated convolutions would keep more than 67108864 history values" },
    };

    for (const auto& c : cases)
        for (const auto& weights : { plenty(), std::vector<float>() })
            EXPECT_EQ (construct (1, c.arrays, c.withHead, c.head, c.condition(), weights), c.message)
                << c.what << " with " << weights.size() << " weights";
}

TEST (WaveNet, prewarmCoversTheReceptiveFieldsAndTheConditionNetworksOwnPrewarm)
{
    const auto prewarmOf = [] (const LayerArrayParams& a, bool withHead, std::unique_ptr<nam::DSP> condition) {
        std::optional<HeadParams> head;
        if (withHead)
            head = HeadParams { a.head_size, 4, 1, { 3, 1 }, ActivationConfig::simple (ActivationType::ReLU) };
        std::int64_t count = 1;
        count += detail::weight_count (a);
        if (head)
            count += detail::weight_count (*head);
        WaveNet network (1, { a }, 1.0f, withHead, head, std::vector<float> (static_cast<size_t> (count)), std::move (condition), 48000.0);
        return network.GetPrewarmSamples();
    };

    const auto example = array (1, 1, 4, 1, { 1, 2, 4, 8 });
    EXPECT_EQ (prewarmOf (example, false, nullptr), 31);
    EXPECT_EQ (prewarmOf (example, true, nullptr), 33); // a head of kernels 3 and 1 adds 2
    EXPECT_EQ (prewarmOf (example, false, std::make_unique<PassThrough> (1, 1, 100)), 130);
}

TEST (WaveNet, theConditionNetworkFollowsThePrewarmSwitch)
{
    auto condition = std::make_unique<PassThrough> (1, 1);
    auto* conditionNetwork = condition.get();
    const auto a = array (1, 1, 4, 1);
    WaveNet network (1, { a }, 1.0f, false, std::nullopt, std::vector<float> (static_cast<size_t> (detail::weight_count (a) + 1)),
                     std::move (condition), 48000.0);
    network.SetPrewarmOnReset (false);
    EXPECT_FALSE (conditionNetwork->GetPrewarmOnReset());
    network.SetPrewarmOnReset (true);
    EXPECT_TRUE (conditionNetwork->GetPrewarmOnReset());
}
