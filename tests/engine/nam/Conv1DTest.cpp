#include "nam/Conv1D.h"

#include "AllocationCounter.h"
#include "ConvolutionReference.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using kestrune::testing::ScopedAllocationCounter;
using nam::testing::ConvolutionReference;

namespace
{
struct Shape
{
    int in, out, kernel, dilation, groups;
    bool bias;
    int maxBlock;
};

std::string describe (const Shape& s)
{
    return std::to_string (s.in) + "→" + std::to_string (s.out) + " k" + std::to_string (s.kernel) + " d"
           + std::to_string (s.dilation) + " g" + std::to_string (s.groups) + (s.bias ? " bias" : "");
}

std::string groupFailure (int in, int out, int groups)
{
    try
    {
        nam::Conv1D conv (in, out, 3, true, 1, groups);
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "accepted";
}
} // namespace

TEST (Conv1D, refusesGroupCountsThatDoNotDivideTheChannels)
{
    EXPECT_EQ (groupFailure (6, 4, 4), "in_channels (6) must be divisible by numGroups (4)");
    EXPECT_EQ (groupFailure (4, 6, 4), "out_channels (6) must be divisible by numGroups (4)");
    EXPECT_EQ (groupFailure (6, 6, 4), "in_channels (6) must be divisible by numGroups (4)");
    EXPECT_NE (groupFailure (4, 4, 0), "accepted");
    EXPECT_NE (groupFailure (4, 4, -2), "accepted");
    EXPECT_NE (groupFailure (-4, 4, 2), "accepted");
    EXPECT_THROW (nam::Conv1D (1, 1, -1, true, 1, 1), std::runtime_error);
    EXPECT_THROW (nam::Conv1D (1, 1, 3, true, -1, 1), std::runtime_error);
}

TEST (Conv1D, equalChannelsAndGroupsTakeTheDepthwiseForm)
{
    nam::Conv1D conv (8, 8, 3, true, 1, 8);
    EXPECT_TRUE (conv.is_depthwise_form());
    EXPECT_EQ (conv.get_in_channels(), 8);
    EXPECT_EQ (conv.get_out_channels(), 8);
    EXPECT_EQ (conv.get_num_weights(), 8 * 3 + 8);

    nam::Conv1D grouped (8, 8, 3, false, 1, 4);
    EXPECT_FALSE (grouped.is_depthwise_form());
    EXPECT_EQ (grouped.get_num_weights(), 3 * 8 * 8 / 4);
}

TEST (Conv1D, anImpulseComesOutAtEachTapsDilatedDelay)
{
    // Taps a, b, c with dilation 2 and bias z: the last tap meets the current frame.
    const std::vector<float> flat { 1.0f, 10.0f, 100.0f, 0.5f };
    nam::WeightIterator weights (flat);
    nam::Conv1D conv;
    conv.set_size_and_weights_ (1, 1, 3, 2, true, 1, weights);
    EXPECT_TRUE (weights.atEnd());
    conv.SetMaxBufferSize (8);

    Eigen::MatrixXf impulse = Eigen::MatrixXf::Zero (1, 8);
    impulse (0, 0) = 1.0f;
    conv.Process (impulse, 8);
    const float expected[] = { 100.5f, 0.5f, 10.5f, 0.5f, 1.5f, 0.5f, 0.5f, 0.5f };
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ (conv.GetOutput (8) (0, t), expected[t]) << "frame " << t;
}

TEST (Conv1D, groupsOnlyMixChannelsWithinTheirGroup)
{
    // 4 in, 4 out, 2 groups, kernel 1: an impulse on input 0 reaches outputs 0 and 1 only.
    const auto flat = nam::testing::randomValues (8, 3);
    nam::WeightIterator weights (flat);
    nam::Conv1D conv;
    conv.set_size_and_weights_ (4, 4, 1, 1, false, 2, weights);
    EXPECT_TRUE (weights.atEnd());
    conv.SetMaxBufferSize (1);

    for (int channel = 0; channel < 4; ++channel)
    {
        Eigen::MatrixXf impulse = Eigen::MatrixXf::Zero (4, 1);
        impulse (channel, 0) = 1.0f;
        conv.Process (impulse, 1);
        for (int o = 0; o < 4; ++o)
        {
            const bool sameGroup = o / 2 == channel / 2;
            EXPECT_EQ (conv.GetOutput (1) (o, 0) != 0.0f, sameGroup) << "input " << channel << " output " << o;
        }
    }
}

TEST (Conv1D, blocksOfAnySizeMatchAOneShotReferenceAcrossRewindsWithoutAllocating)
{
    const Shape shapes[] = {
        { 1, 1, 3, 2, 1, true, 16 },
        { 2, 3, 1, 1, 1, true, 8 },
        { 4, 4, 3, 1, 2, false, 32 },
        { 8, 8, 2, 3, 8, true, 17 },
        { 3, 6, 4, 5, 3, true, 64 },
        { 16, 16, 3, 64, 1, true, 128 },
        { 2, 2, 5, 1, 1, false, 1 },
        { 16, 32, 3, 8, 1, true, 512 },
    };

    for (const auto& s : shapes)
    {
        const auto flat = nam::testing::randomValues (
            static_cast<size_t> (ConvolutionReference::weightCount (s.in, s.out, s.kernel, s.groups, s.bias)), 11);
        const ConvolutionReference reference (s.in, s.out, s.kernel, s.dilation, s.groups, s.bias, flat);
        ASSERT_EQ (reference.consumed, flat.size());

        nam::WeightIterator weights (flat);
        nam::Conv1D conv (s.in, s.out, s.kernel, s.bias, s.dilation, s.groups);
        EXPECT_EQ (conv.get_num_weights(), static_cast<long> (flat.size())) << describe (s);
        conv.set_weights_ (weights);
        EXPECT_TRUE (weights.atEnd()) << describe (s);
        conv.SetMaxBufferSize (s.maxBlock);

        // Enough frames for several rewinds of the history.
        const long frames = 12L * (2L * s.dilation * (s.kernel - 1) + s.maxBlock) + 7;
        const auto signal = nam::testing::randomSignal (s.in, frames, 5);
        const int pattern[] = { s.maxBlock, 1, 0, std::min (7, s.maxBlock), s.maxBlock, std::max (1, s.maxBlock / 2) };

        Eigen::MatrixXf block (s.in, s.maxBlock);
        long t = 0;
        for (int round = 0; t < frames; ++round)
        {
            const int n = static_cast<int> (std::min<long> (pattern[round % 6], frames - t));
            block.leftCols (n) = signal.middleCols (t, n);
            {
                ScopedAllocationCounter counter;
                conv.Process (block, n);
                ASSERT_EQ (counter.count(), 0) << describe (s);
            }
            for (int j = 0; j < n; ++j)
                for (int o = 0; o < s.out; ++o)
                    ASSERT_NEAR (conv.GetOutput (n) (o, j), reference.at (signal, t + j, o), 1e-4f)
                        << describe (s) << " frame " << t + j << " channel " << o;
            t += n;
        }
    }
}

TEST (Conv1D, theHistoryFreeFormReadsTheCallersHistory)
{
    const Shape s { 3, 2, 3, 4, 1, true, 0 };
    const auto flat = nam::testing::randomValues (static_cast<size_t> (ConvolutionReference::weightCount (3, 2, 3, 1, true)), 2);
    const ConvolutionReference reference (s.in, s.out, s.kernel, s.dilation, s.groups, s.bias, flat);
    nam::WeightIterator weights (flat);
    nam::Conv1D conv (s.in, s.out, s.kernel, s.bias, s.dilation, s.groups);
    conv.set_weights_ (weights);

    // The history precedes column 8 (2 × 4 columns of lookback); the result goes to columns 5 … 14.
    const auto signal = nam::testing::randomSignal (3, 18, 9);
    Eigen::MatrixXf output = Eigen::MatrixXf::Constant (2, 20, 99.0f);
    conv.process_ (signal, output, 8, 10, 5);
    for (int j = 0; j < 10; ++j)
        for (int o = 0; o < 2; ++o)
            EXPECT_NEAR (output (o, 5 + j), reference.at (signal, 8 + j, o), 1e-5f);
    EXPECT_EQ (output (0, 4), 99.0f);
    EXPECT_EQ (output (0, 15), 99.0f);
}

TEST (Conv1D, wideLayersAndLongBlocksStillProcessWithoutAllocating)
{
    // Both a product split into column chunks and one too wide for that.
    for (const auto& [in, out] : { std::pair { 64, 128 }, std::pair { 96, 128 }, std::pair { 1, 1 } })
    {
        nam::Conv1D conv (in, out, 3, true, 512, 1);
        const auto flat = nam::testing::randomValues (static_cast<size_t> (conv.get_num_weights()), 4);
        nam::WeightIterator weights (flat);
        conv.set_weights_ (weights);
        conv.SetMaxBufferSize (4096);

        const auto block = nam::testing::randomSignal (in, 4096, 1);
        for (const int n : { 4096, 1, 2047, 4096, 4096 })
        {
            ScopedAllocationCounter counter;
            conv.Process (block, n);
            EXPECT_EQ (counter.count(), 0) << in << "→" << out << ", " << n << " frames";
        }
    }
}

TEST (Conv1D, aWeightListTooShortIsRefusedInsteadOfReadPastItsEnd)
{
    nam::Conv1D conv (2, 2, 3, true, 1, 1);
    const std::vector<float> flat (static_cast<size_t> (conv.get_num_weights() - 1), 0.5f);
    nam::WeightIterator weights (flat);
    try
    {
        conv.set_weights_ (weights);
        ADD_FAILURE() << "a short list was accepted";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "Model weights end before the layout is filled");
    }
}
