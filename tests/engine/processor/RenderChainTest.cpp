#include "AllocationCounter.h"
#include "ChainFixture.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using namespace kestrune::testing;

TEST (RenderChain, aTransparentChainIsTheInputDelayedByExactlyTheReportedLatency)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto processor = preparedProcessor (rate, 256, false, true);
        const int latency = processor->getLatencySamples();
        EXPECT_EQ (latency, rate == 48000.0 ? 63 : (rate == 44100.0 ? 59 : 111));

        const auto input = bassSignal (4000, rate);
        const auto out = runThrough (*processor, input, 256);
        for (std::size_t c = 0; c < out.size(); ++c)
            for (std::size_t i = 0; i < input.size(); ++i)
                ASSERT_EQ (out[c][i], i < static_cast<std::size_t> (latency) ? 0.0f : input[i - static_cast<std::size_t> (latency)])
                    << "rate " << rate << " channel " << c << " sample " << i;
    }
}

