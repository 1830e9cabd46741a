#include "cabir/CabStage.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::CabStage;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

// Runs n samples of a constant through the stage on one channel; returns the last output.
float run (CabStage& cab, float x, int n)
{
    std::vector<float> buffer (block);
    float last = 0.0f;
    for (int done = 0; done < n; done += block)
    {
        std::fill (buffer.begin(), buffer.end(), x);
        float* channels[] = { buffer.data() };
        ScopedAllocationCounter counter;
        cab.process (channels, 1, block);
        EXPECT_EQ (counter.count(), 0);
        last = buffer.back();
    }
    return last;
}

std::unique_ptr<CabStage> preparedCab()
{
    auto cab = std::make_unique<CabStage>();
    const std::lock_guard<std::mutex> guard (cab->lock);
    EXPECT_TRUE (cab->prepare (rate, block, 1));
    return cab;
}
} // namespace

TEST (CabStage, playsSilenceUntilAResponseArrivesAndThenFadesItIn)
{
    auto cab = preparedCab();
    EXPECT_EQ (run (*cab, 1.0f, block), 0.0f);

    const std::vector<float> halfGain { 0.5f };
    {
        const std::lock_guard<std::mutex> guard (cab->lock);
        cab->setResponse (halfGain.data(), 1, rate);
    }
    EXPECT_TRUE (cab->flushRequest.load());
    EXPECT_FLOAT_EQ (run (*cab, 1.0f, 4096), 0.5f); // after the 50 ms crossfade
    EXPECT_FLOAT_EQ (cab->responseSeconds(), 1.0f / 48000.0f);
}

TEST (CabStage, aNonFiniteResultMutesTheStageUntilTheResponseHasPlayedOut)
{
    auto cab = preparedCab();
    std::vector<float> response (4800, 0.0f); // 0.1 s
    response[0] = 1.0f;
    response[4799] = std::numeric_limits<float>::max();
    {
        const std::lock_guard<std::mutex> guard (cab->lock);
        cab->setResponse (response.data(), static_cast<int> (response.size()), rate);
    }
    run (*cab, 0.0f, 4096);
    EXPECT_EQ (cab->muteSamplesLeft(), 0);
    run (*cab, 1e30f, block); // the response's last tap overflows it to infinity
    int waited = 0;
    while (cab->muteSamplesLeft() == 0 && waited < 40)
    {
        run (*cab, 0.0f, block);
        ++waited;
    }
    EXPECT_LT (waited, 40);
    EXPECT_EQ (cab->muteSamplesLeft(), 4800 + block + 1);
    EXPECT_EQ (run (*cab, 1.0f, block), 0.0f);
    EXPECT_EQ (cab->muteSamplesLeft(), 4800 + 1);
}

TEST (CabStage, switchedOffItDrainsFiveSecondsAndAFewBlocksOfSilence)
{
    auto cab = preparedCab();
    run (*cab, 0.5f, block);
    EXPECT_FALSE (cab->isFlushed());

    cab->flushRequest = false;
    int drained = 0;
    while (! cab->isFlushed() && drained < 10 * 48000)
    {
        cab->drain (block);
        drained += block;
    }
    EXPECT_EQ (drained, (240000 + 4097 + block - 1) / block * block);

    // A response that lands while off wakes the drain for its length.
    cab->flushRequest = true;
    cab->drain (block);
    EXPECT_FALSE (cab->isFlushed());
    cab->drain (block);
    EXPECT_TRUE (cab->isFlushed());
}

TEST (CabStage, convolvesAMonoChainBlockLongerThanItsScratchWithoutOverrunningIt)
{
    // Prepared for two channels and blocks of 64 samples; a mono chain feeds the second path
    // from the stage's 64-sample scratch, so a longer block goes through in scratch-sized parts.
    constexpr int scratch = 64;
    CabStage cab;
    const std::vector<float> halfGain { 0.5f };
    {
        const std::lock_guard<std::mutex> guard (cab.lock);
        ASSERT_TRUE (cab.prepare (rate, scratch, 2));
        cab.setResponse (halfGain.data(), 1, rate);
    }
    std::vector<float> settle (scratch, 0.0f);
    float* settleChannels[] = { settle.data() };
    for (int done = 0; done < 4096; done += scratch)
        cab.process (settleChannels, 1, scratch); // past the 50 ms fade-in

    std::vector<float> x (1000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin (0.01f * static_cast<float> (i));
    auto y = x;
    float* channels[] = { y.data() };
    ScopedAllocationCounter counter;
    cab.process (channels, 1, static_cast<int> (y.size()));
    EXPECT_EQ (counter.count(), 0);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ (y[i], 0.5f * x[i]) << i;
}
