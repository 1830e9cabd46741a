#include "nam/wavenet/Params.h"

#include "FailureMessage.h"

#include <gtest/gtest.h>

using nam::activations::ActivationConfig;
using nam::testing::failureMessage;
using namespace nam::wavenet;

namespace
{
struct Lengths
{
    int headKernel;
    size_t kernels, dilations, activations, gating, secondaries;
};

std::string build (const Lengths& l)
{
    return failureMessage ([&] {
        LayerArrayParams (1, 1, 1, l.headKernel, 4, 4, std::vector<int> (l.kernels, 3), std::vector<int> (l.dilations, 1),
                          std::vector<ActivationConfig> (l.activations), std::vector<GatingMode> (l.gating, GatingMode::NONE),
                          false, 1, 1, {}, {}, std::vector<ActivationConfig> (l.secondaries), {}, {}, {}, {}, {}, {}, {}, {});
    });
}
} // namespace

TEST (WaveNetParams, layerArrayParamsRefuseContradictingLengthsInOrder)
{
    struct Case
    {
        Lengths lengths;
        const char* message;
    };
    const Case cases[] = {
        { { 1, 3, 3, 3, 3, 3 }, "accepted" },
        { { 1, 0, 0, 0, 0, 0 }, "LayerArrayParams: kernel_sizes must not be empty" },
        { { 0, 3, 2, 3, 3, 3 }, "LayerArrayParams: head_kernel_size must be >= 1" },
        { { 1, 2, 3, 3, 3, 3 }, "LayerArrayParams: dilations size (3) must match kernel_sizes size (2)" },
        { { 1, 3, 3, 4, 3, 3 }, "LayerArrayParams: dilations size (3) must match activation_configs size (4)" },
        { { 1, 3, 3, 3, 2, 3 }, "LayerArrayParams: dilations size (3) must match gating_modes size (2)" },
        { { 1, 3, 3, 3, 3, 0 }, "LayerArrayParams: dilations size (3) must match secondary_activation_configs size (0)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (build (c.lengths), c.message);

    // Sizes that contradict each other are left to the layers to refuse.
    LayerArrayParams params (1, 1, 1, 1, 16, 8, { 3 }, { 1 }, { ActivationConfig {} }, { GatingMode::NONE }, false, 1, 1,
                             { false, 1 }, { false, 16, 1 }, { ActivationConfig {} }, {}, {}, {}, {}, {}, {}, {}, {});
    EXPECT_EQ (params.bottleneck, 8);
    EXPECT_FALSE (params.layer1x1.active);
}

TEST (WaveNetParams, gatingModesAreReadExactly)
{
    EXPECT_EQ (gating_mode_from_string ("none"), GatingMode::NONE);
    EXPECT_EQ (gating_mode_from_string ("gated"), GatingMode::GATED);
    EXPECT_EQ (gating_mode_from_string ("blended"), GatingMode::BLENDED);
    EXPECT_EQ (failureMessage ([] { gating_mode_from_string ("Gated"); }), "Invalid gating_mode: Gated");
}
