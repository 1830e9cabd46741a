#include "nam/wavenet/Layer.h"

#include "FailureMessage.h"

#include <gtest/gtest.h>

#include <cmath>

using nam::activations::ActivationConfig;
using nam::activations::ActivationType;
using nam::testing::failureMessage;
using namespace nam::wavenet;
using nam::wavenet::detail::Layer;
using nam::wavenet::detail::LayerSettings;

namespace
{
LayerSettings settings (int channels, int bottleneck, GatingMode mode, ActivationType secondary = ActivationType::Sigmoid)
{
    return { .condition_size = 1,
             .channels = channels,
             .bottleneck = bottleneck,
             .kernel_size = 1,
             .dilation = 1,
             .activation = ActivationConfig::simple (ActivationType::Tanh),
             .gating_mode = mode,
             .groups_input = 1,
             .groups_input_mixin = 1,
             .layer1x1 = { true, 1 },
             .head1x1 = { false, channels, 1 },
             .secondary_activation = ActivationConfig::simple (secondary) };
}

// One frame through a layer whose weights are given in file order.
struct OneFrame
{
    Layer layer;

    OneFrame (const LayerSettings& s, const std::vector<float>& weights) : layer (s)
    {
        nam::WeightIterator it (weights);
        layer.set_weights_ (it);
        EXPECT_TRUE (it.atEnd());
        layer.SetMaxBufferSize (1);
    }

    void run (const Eigen::MatrixXf& input, float condition = 0.0f)
    {
        layer.Process (input, Eigen::MatrixXf::Constant (1, 1, condition), 1);
    }

    float head (int row = 0) const { return layer.GetHeadOutput() (row, 0); }
};
} // namespace

TEST (WaveNetLayer, withoutTheLayer1x1ItPassesItsInputOnAndFeedsOnlyTheHead)
{
    auto s = settings (4, 4, GatingMode::NONE);
    s.layer1x1.active = false;
    // conv: 4 × 4 weights then 4 biases; condition mix: 4 weights
    std::vector<float> weights (24);
    for (size_t i = 0; i < weights.size(); ++i)
        weights[i] = 0.1f * static_cast<float> (i % 7) - 0.3f;
    OneFrame f (s, weights);

    Eigen::MatrixXf input (4, 1);
    input << 0.5f, -1.0f, 0.25f, 2.0f;
    f.run (input, 0.75f);

    EXPECT_EQ (f.layer.GetOutputNextLayer().col (0), input.col (0));
    for (int o = 0; o < 4; ++o)
    {
        double sum = weights[static_cast<size_t> (16 + o)] + 0.75 * weights[static_cast<size_t> (20 + o)];
        for (int i = 0; i < 4; ++i)
            sum += weights[static_cast<size_t> (o * 4 + i)] * input (i, 0);
        EXPECT_NEAR (f.head (o), std::tanh (sum), 1e-6) << o;
    }
}

TEST (WaveNetLayer, gatingMultipliesAndBlendingMixesTheTwoHalves)
{
    // One channel: the convolution makes the top half 0.5 and the bottom half from the bias.
    const auto weightsFor = [] (float bottom) {
        // conv 1 → 2 (weights, then biases), condition mix 1 → 2, layer 1x1 1 → 1 and its bias
        return std::vector<float> { 0.5f, 0.0f, 0.0f, bottom, 0.0f, 0.0f, 1.0f, 0.0f };
    };
    const Eigen::MatrixXf one = Eigen::MatrixXf::Ones (1, 1);

    OneFrame gated (settings (1, 1, GatingMode::GATED), weightsFor (0.0f));
    gated.run (one);
    EXPECT_NEAR (gated.head(), std::tanh (0.5) * 0.5, 1e-6); // ≈ 0.2311
    EXPECT_NEAR (gated.layer.GetOutputNextLayer() (0, 0), 1.0 + std::tanh (0.5) * 0.5, 1e-6);

    // A blend weight of 0 passes the raw top half, 1 its activated form.
    OneFrame raw (settings (1, 1, GatingMode::BLENDED, ActivationType::ReLU), weightsFor (-5.0f));
    raw.run (one);
    EXPECT_FLOAT_EQ (raw.head(), 0.5f);
    OneFrame activated (settings (1, 1, GatingMode::BLENDED, ActivationType::Hardtanh), weightsFor (3.0f));
    activated.run (one);
    EXPECT_NEAR (activated.head(), std::tanh (0.5), 1e-6);
}

TEST (WaveNetLayer, refusesOptionsThatContradictEachOther)
{
    auto noLayer1x1 = settings (16, 8, GatingMode::NONE);
    noLayer1x1.layer1x1.active = false;
    auto filmAfterMissingLayer1x1 = settings (4, 4, GatingMode::NONE);
    filmAfterMissingLayer1x1.layer1x1.active = false;
    filmAfterMissingLayer1x1.layer1x1_post_film.active = true;
    auto filmAfterMissingHead1x1 = settings (4, 4, GatingMode::NONE);
    filmAfterMissingHead1x1.head1x1_post_film.active = true;
    auto badGroups = settings (4, 4, GatingMode::NONE);
    badGroups.groups_input = 3;
    auto unknownActivation = settings (4, 4, GatingMode::NONE);
    unknownActivation.activation.type = static_cast<ActivationType> (99);

    const std::pair<LayerSettings, const char*> cases[] = {
        { noLayer1x1, "When layer1x1.active is false, bottleneck (8) must equal channels (16)" },
        { filmAfterMissingLayer1x1, "layer1x1_post_film cannot be active when layer1x1 is not active" },
        { filmAfterMissingHead1x1, "Do not use post-head 1x1 FiLM if there is no head 1x1" },
        { settings (4, 0, GatingMode::GATED), "GatingActivation: number of input channels must be positive" },
        { settings (4, 0, GatingMode::BLENDED), "BlendActivation: number of input channels must be positive" },
        { badGroups, "in_channels (4) must be divisible by numGroups (3)" },
        { unknownActivation, "Unsupported activation type 99" },
    };
    for (const auto& [s, message] : cases)
        EXPECT_EQ (failureMessage ([&] { Layer layer (s); }), message);
}
