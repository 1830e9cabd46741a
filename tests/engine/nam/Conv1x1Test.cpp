#include "nam/Conv1x1.h"

#include "AllocationCounter.h"
#include "ConvolutionReference.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using kestrune::testing::ScopedAllocationCounter;
using nam::testing::ConvolutionReference;

TEST (Conv1x1, mixesChannelsPerFrameInEveryForm)
{
    struct Shape
    {
        int in, out, groups;
        bool bias;
    };
    const Shape shapes[] = { { 3, 5, 1, true }, { 4, 4, 2, false }, { 6, 6, 6, true }, { 1, 1, 1, false }, { 6, 9, 3, true }, { 64, 128, 1, true }, { 96, 128, 1, false } };

    for (const auto& s : shapes)
    {
        const std::string name = std::to_string (s.in) + "→" + std::to_string (s.out) + " g" + std::to_string (s.groups);
        const auto flat = nam::testing::randomValues (
            static_cast<size_t> (ConvolutionReference::weightCount (s.in, s.out, 1, s.groups, s.bias)), 21);
        const ConvolutionReference reference (s.in, s.out, 1, 1, s.groups, s.bias, flat);

        nam::Conv1x1 conv (s.in, s.out, s.bias, s.groups);
        EXPECT_EQ (conv.is_depthwise_form(), s.in == s.out && s.in == s.groups) << name;
        EXPECT_EQ (conv.get_in_channels(), s.in);
        EXPECT_EQ (conv.get_out_channels(), s.out);
        nam::WeightIterator weights (flat);
        conv.set_weights_ (weights);
        EXPECT_TRUE (weights.atEnd()) << name;
        conv.SetMaxBufferSize (2048);

        // The input as the top rows of a taller matrix: a strided view, bound without a copy.
        const auto signal = nam::testing::randomSignal (s.in, 2048, 8);
        Eigen::MatrixXf tall = Eigen::MatrixXf::Zero (s.in + 3, 2048);
        tall.topRows (s.in) = signal;

        for (const int n : { 0, 1, 13, 2048 })
        {
            {
                ScopedAllocationCounter counter;
                conv.process_ (tall.topRows (s.in), n);
                EXPECT_EQ (counter.count(), 0) << name << ", " << n << " frames";
            }
            const Eigen::MatrixXf allocated = conv.process (signal, n);
            for (int t = 0; t < n; ++t)
                for (int o = 0; o < s.out; ++o)
                {
                    ASSERT_NEAR (conv.GetOutput (n) (o, t), reference.at (signal, t, o), 1e-4f) << name;
                    ASSERT_EQ (allocated (o, t), conv.GetOutput (n) (o, t)) << name;
                }
        }
    }
}

TEST (Conv1x1, refusesGroupCountsAsTheConvolutionDoes)
{
    const auto failure = [] (int in, int out, int groups) -> std::string {
        try
        {
            nam::Conv1x1 conv (in, out, true, groups);
        }
        catch (const std::runtime_error& e)
        {
            return e.what();
        }
        return "accepted";
    };
    EXPECT_EQ (failure (6, 4, 4), "in_channels (6) must be divisible by numGroups (4)");
    EXPECT_EQ (failure (4, 6, 4), "out_channels (6) must be divisible by numGroups (4)");
    EXPECT_NE (failure (4, 4, 0), "accepted");
    EXPECT_NE (failure (4, -4, 2), "accepted");
}
