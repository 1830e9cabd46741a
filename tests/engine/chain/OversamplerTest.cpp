#include "chain/Oversampler.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::Oversampler;

TEST (Oversampler, acceptsOnlyFactorsAndTapCountsInRange)
{
    struct Case
    {
        int factor, streams, taps;
        bool ok;
        int streamsGot;
    };
    const Case cases[] = {
        { 2, 2, 4, true, 2 },
        { 1, 2, 4, false, 0 },
        { 65, 2, 4, false, 0 },
        { 4, 2, 3, false, 0 },
        { 4, 2, 1025, false, 0 },
        { 4, 20, 16, true, 16 },
        { 64, 1, 1024, true, 1 },
    };
    for (const auto& c : cases)
    {
        Oversampler o;
        EXPECT_EQ (o.prepare (c.factor, c.streams, c.taps), c.ok) << c.factor << " " << c.taps;
        Oversampler::Plan plan;
        EXPECT_EQ (Oversampler::plan (c.factor, c.streams, c.taps, plan), c.ok);
        if (c.ok)
        {
            EXPECT_EQ (o.getStreams(), c.streamsGot);
            const int p = (c.taps + 3) & ~3, n = (c.factor * c.taps + 3) & ~3;
            EXPECT_EQ (plan.prototype, n);
            EXPECT_EQ (plan.phases, p * c.factor);
            EXPECT_EQ (plan.upHistory, 2 * c.streamsGot * p);
            EXPECT_EQ (plan.downHistory, 2 * c.streamsGot * n);
        }
    }
}

TEST (Oversampler, prototypeIsSymmetricAndSumsToOne)
{
    for (auto [factor, taps] : { std::pair { 4, 16 }, std::pair { 8, 64 }, std::pair { 2, 64 } })
    {
        Oversampler o;
        ASSERT_TRUE (o.prepare (factor, 1, taps));
        const auto& h = o.getPrototype();
        const int n = factor * taps;
        EXPECT_NEAR (std::accumulate (h.begin(), h.begin() + n, 0.0), 1.0, 1e-6);
        for (int j = 0; j < n; ++j)
            EXPECT_EQ (h[static_cast<std::size_t> (j)], h[static_cast<std::size_t> (n - 1 - j)]);
    }
}

TEST (Oversampler, passesDirectCurrentOnEveryPhase)
{
    for (auto [factor, taps, tolerance] : { std::tuple { 4, 16, 1.5e-5 }, std::tuple { 8, 64, 4e-6 } })
    {
        Oversampler o;
        ASSERT_TRUE (o.prepare (factor, 1, taps));
        std::vector<float> in (256, 0.5f), out (static_cast<std::size_t> (256 * factor));
        const float* ins[] = { in.data() };
        float* outs[] = { out.data() };
        ScopedAllocationCounter counter;
        o.upsample (ins, 1, 256, outs);
        EXPECT_EQ (counter.count(), 0);
        for (std::size_t k = static_cast<std::size_t> (taps * factor); k < out.size(); ++k)
            EXPECT_NEAR (out[k], 0.5, 0.5 * tolerance) << k;
    }
}

TEST (Oversampler, upAndDownDelayByTapsPerPhaseLessOne)
{
    for (auto [factor, taps] : { std::pair { 4, 16 }, std::pair { 8, 64 }, std::pair { 2, 64 } })
    {
        Oversampler o;
        ASSERT_TRUE (o.prepare (factor, 2, taps));
        const int n = 200;
        std::vector<float> in (n, 0.0f), up (static_cast<std::size_t> (n * factor)), out (n);
        in[10] = 1.0f;
        const float* ins[] = { in.data() };
        float* ups[] = { up.data() };
        const float* upsIn[] = { up.data() };
        float* outs[] = { out.data() };
        o.upsample (ins, 1, n, ups);
        o.downsample (upsIn, 1, n, outs);
        const auto peak = std::max_element (out.begin(), out.end()) - out.begin();
        EXPECT_EQ (peak, 10 + taps - 1);
        EXPECT_EQ (o.latency(), taps - 1);
        for (int k = 1; k < 10; ++k)
            EXPECT_NEAR (out[static_cast<std::size_t> (peak + k)], out[static_cast<std::size_t> (peak - k)], 1e-6);
    }
}
