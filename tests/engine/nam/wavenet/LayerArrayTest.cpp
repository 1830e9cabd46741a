#include "nam/wavenet/LayerArray.h"

#include <gtest/gtest.h>

using nam::activations::ActivationConfig;
using namespace nam::wavenet;

namespace
{
LayerArrayParams params (std::vector<int> dilations, std::vector<int> kernels, int headKernel, Head1x1Params head1x1 = { false, 8, 1 })
{
    const size_t n = dilations.size();
    return { 1, 1, 1, headKernel, 8, 8, kernels, dilations, std::vector<ActivationConfig> (n), std::vector (n, GatingMode::NONE), false, 1, 1, {}, head1x1, std::vector<ActivationConfig> (n), {}, {}, {}, {}, {}, {}, {}, {} };
}
} // namespace

TEST (WaveNetLayerArray, receptiveFieldSumsTheDilatedSpansAndTheHeadKernel)
{
    EXPECT_EQ (detail::LayerArray (params ({ 1, 2 }, { 3, 5 }, 1)).get_receptive_field(), 2 + 8 - 1 + 1);
    EXPECT_EQ (detail::LayerArray (params ({ 1, 2, 4, 8 }, { 3, 3, 3, 3 }, 1)).get_receptive_field(), 30);
    EXPECT_EQ (detail::LayerArray (params ({ 1, 2, 4, 8 }, { 3, 3, 3, 3 }, 4)).get_receptive_field(), 33);
}

TEST (WaveNetLayerArray, aHead1x1SetsTheWidthOfTheHeadSum)
{
    detail::LayerArray withHead1x1 (params ({ 1, 2 }, { 3, 3 }, 1, { true, 2, 1 }));
    withHead1x1.SetMaxBufferSize (16);
    EXPECT_EQ (withHead1x1.head_input_size, 2);
    EXPECT_EQ (withHead1x1.head_inputs.rows(), 2);
    EXPECT_EQ (withHead1x1._get_channels(), 8);

    detail::LayerArray plain (params ({ 1, 2 }, { 3, 3 }, 1));
    EXPECT_EQ (plain.head_input_size, 8);
}
