#include "chain/PartitionedConvolver.h"

#include "AllocationCounter.h"
#include "NoiseSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

using kestrune::testing::noise;
using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::PartitionedConvolver;

namespace
{
constexpr double rate = 48000.0;
constexpr std::int32_t fiftyMs = 2400;

using Channels = std::vector<std::vector<float>>;

// Runs the convolver over every channel in blocks of `block`, the way the audio thread does, and
// counts what it allocates meanwhile.
std::int64_t run (PartitionedConvolver& convolver, Channels& channels, std::int32_t block,
                  std::size_t from = 0, std::size_t to = std::numeric_limits<std::size_t>::max())
{
    to = std::min (to, channels[0].size());
    std::int64_t allocations = 0;
    for (std::size_t offset = from; offset < to; offset += static_cast<std::size_t> (block))
    {
        const auto n = static_cast<std::int32_t> (std::min<std::size_t> (static_cast<std::size_t> (block), to - offset));
        float* pointers[2] = { channels[0].data() + offset, channels.size() > 1 ? channels[1].data() + offset : nullptr };
        ScopedAllocationCounter counter;
        convolver.process (pointers, static_cast<std::int32_t> (channels.size()), n);
        allocations += counter.count();
    }
    return allocations;
}

// Lets a freshly staged response fade in from silence before the signal under test starts.
void settle (PartitionedConvolver& convolver, std::int32_t channelCount)
{
    Channels silence (static_cast<std::size_t> (channelCount), std::vector<float> (static_cast<std::size_t> (convolver.crossfadeSamples()) + 1));
    EXPECT_EQ (run (convolver, silence, 512), 0);
    ASSERT_FALSE (convolver.isSwitching());
}

// A decaying noise response, so that the tail is quieter than the head as in a real cabinet but
// every tap still matters.
std::vector<float> response (std::size_t length, std::uint32_t seed)
{
    auto h = noise (length, seed);
    for (std::size_t k = 0; k < length; ++k)
        h[k] *= 0.2f + 0.8f * std::exp (-3.0f * static_cast<float> (k) / static_cast<float> (length));
    return h;
}

// A test signal that keeps the direct reference cheap for long responses: dense noise at the
// start, a burst across a 2048-sample boundary, then sparse clicks.
std::vector<float> sparseSignal (std::size_t length, std::uint32_t seed)
{
    std::vector<float> x (length, 0.0f);
    const auto dense = noise (length, seed);
    std::mt19937 generator (seed);
    for (std::size_t t = 0; t < length; ++t)
    {
        const bool burst = t < 1500 || (t >= 2000 && t < 2300);
        if (burst || generator() % 9973 == 0)
            x[t] = dense[t];
    }
    return x;
}

// y[t] = Σ x[m]·h[t - m], summed over the non-zero inputs only.
std::vector<double> directConvolution (const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<double> y (x.size(), 0.0);
    for (std::size_t m = 0; m < x.size(); ++m)
    {
        if (x[m] == 0.0f)
            continue;
        const double xm = x[m];
        const std::size_t taps = std::min (h.size(), x.size() - m);
        for (std::size_t k = 0; k < taps; ++k)
            y[m + k] += xm * h[k];
    }
    return y;
}

// Largest deviation relative to the reference's peak.
double relativeError (const std::vector<float>& actual, const std::vector<double>& expected,
                      std::size_t from = 0, std::size_t to = std::numeric_limits<std::size_t>::max())
{
    to = std::min (to, expected.size());
    double peak = 0.0, worst = 0.0;
    for (std::size_t t = from; t < to; ++t)
    {
        peak = std::max (peak, std::abs (expected[t]));
        worst = std::max (worst, std::abs (actual[t] - expected[t]));
    }
    return peak > 0.0 ? worst / peak : worst;
}

float smoothstep (std::int32_t position, std::int32_t length)
{
    const float t = static_cast<float> (position) / static_cast<float> (std::max (1, length - 1));
    return (3.0f - 2.0f * t) * t * t;
}
} // namespace

TEST (PartitionedConvolver, plansLevelsAndTailByTheLongestResponse)
{
    struct Case
    {
        std::int32_t length;
        std::int32_t channels;
        std::int32_t levels;
        std::int32_t lastCount;
        std::int32_t covered;
        std::int32_t tail;
    };
    const Case cases[] = {
        { 100, 1, 0, 0, 128, -1 },
        { 300, 2, 2, 1, 512, -1 },
        { 2048, 2, 4, 1, 2048, -1 },
        { 2049, 2, 5, 1, 4096, -1 },
        { 4800, 2, 5, 2, 6144, -1 }, // the capture player's 0.1 s
        { 48000, 1, 5, 23, 49152, -1 },
        { 48000, 2, 5, 23, 49152, 4 },
        { 240000, 2, 5, 117, 241664, 4 }, // the cabinet's 5 s
        { 16'777'216, 1, 5, 8191, 16'777'216, 4 },
    };

    for (const auto& c : cases)
    {
        PartitionedConvolver convolver;
        ASSERT_TRUE (convolver.prepare (rate, 512, c.channels, c.length, fiftyMs)) << c.length;
        EXPECT_EQ (convolver.levelCount(), c.levels) << c.length;
        if (c.levels > 0)
        {
            const auto last = convolver.levelPlan (c.levels - 1);
            EXPECT_EQ (last.partitionCount, c.lastCount) << c.length;
            EXPECT_EQ (last.firstTap, last.partitionLength) << c.length;
        }
        EXPECT_EQ (convolver.coveredLength(), c.covered) << c.length;
        EXPECT_EQ (convolver.tailLevelIndex(), c.tail) << c.length << " with " << c.channels << " channels";
    }
}

TEST (PartitionedConvolver, refusesOtherChannelCountsAndOverlongResponsesAndThenLeavesBuffersAlone)
{
    struct Case
    {
        std::int32_t channels;
        std::int32_t length;
    };
    for (const auto& c : { Case { 3, 4800 }, Case { 0, 4800 }, Case { 2, 16'777'217 } })
    {
        PartitionedConvolver convolver;
        EXPECT_FALSE (convolver.prepare (rate, 512, c.channels, c.length, fiftyMs));
        EXPECT_FALSE (convolver.isPrepared());

        const auto input = noise (256, 1);
        Channels channels (2, input);
        EXPECT_EQ (run (convolver, channels, 64), 0);
        EXPECT_EQ (channels[0], input);
    }

    // A failed prepare after a good one leaves the convolver unusable too.
    PartitionedConvolver convolver;
    ASSERT_TRUE (convolver.prepare (rate, 512, 2, 4800, fiftyMs));
    EXPECT_FALSE (convolver.prepare (rate, 512, 3, 4800, fiftyMs));
    EXPECT_FALSE (convolver.isPrepared());
}

TEST (PartitionedConvolver, aCallerWithAnotherChannelCountGetsItsBuffersBackUnchanged)
{
    PartitionedConvolver convolver;
    ASSERT_TRUE (convolver.prepare (rate, 512, 1, 4800, fiftyMs));
    const float half = 0.5f;
    convolver.setImpulseResponse (&half, 1, rate);

    const auto input = noise (512, 2);
    Channels stereo (2, input);
    EXPECT_EQ (run (convolver, stereo, 128), 0);
    EXPECT_EQ (stereo[0], input);
    EXPECT_EQ (stereo[1], input);
}

TEST (PartitionedConvolver, equalsDirectConvolutionForEveryResponseLengthBlockSizeAndChannelCount)
{
    const std::int32_t lengths[] = { 1, 127, 128, 129, 4096, 48000, 240000 };
    const std::int32_t blocks[] = { 1, 32, 64, 100, 512, 4096 };

    for (const auto length : lengths)
    {
        const auto h = response (static_cast<std::size_t> (length), static_cast<std::uint32_t> (length));
        const std::size_t signalLength = static_cast<std::size_t> (length) + 6000;
        Channels inputs;
        std::vector<std::vector<double>> expected;
        for (std::uint32_t c = 0; c < 2; ++c)
        {
            inputs.push_back (sparseSignal (signalLength, 100 + c));
            expected.push_back (directConvolution (inputs.back(), h));
        }

        for (const std::int32_t channelCount : { 1, 2 })
            for (const auto block : blocks)
            {
                PartitionedConvolver convolver;
                ASSERT_TRUE (convolver.prepare (rate, block, channelCount, length, fiftyMs));
                convolver.setImpulseResponse (h.data(), length, rate);
                settle (convolver, channelCount);

                Channels channels (inputs.begin(), inputs.begin() + channelCount);
                EXPECT_EQ (run (convolver, channels, block), 0);
                for (std::int32_t c = 0; c < channelCount; ++c)
                    EXPECT_LT (relativeError (channels[static_cast<std::size_t> (c)], expected[static_cast<std::size_t> (c)]), 1e-5)
                        << "response " << length << ", block " << block << ", channel " << c << " of " << channelCount;
            }
    }
}

TEST (PartitionedConvolver, aUnitImpulseIsTheIdentityWithoutLatencyAtEveryBlockSize)
{
    const float one = 1.0f;
    for (const std::int32_t block : { 1, 7, 64, 100, 2048, 4096 })
    {
        PartitionedConvolver convolver;
        ASSERT_TRUE (convolver.prepare (rate, block, 2, 240000, fiftyMs));
        convolver.setImpulseResponse (&one, 1, rate);
        settle (convolver, 2);

        const Channels input { noise (12000, 3), noise (12000, 4) };
        Channels channels = input;
        EXPECT_EQ (run (convolver, channels, block), 0);
        EXPECT_EQ (channels, input) << "block " << block;
    }
}

TEST (PartitionedConvolver, isSilentUntilTheFirstResponseThenFadesItIn)
{
    PartitionedConvolver convolver;
    ASSERT_TRUE (convolver.prepare (rate, 512, 1, 240000, fiftyMs));

    Channels channels { std::vector<float> (3000, 1.0f) };
    EXPECT_EQ (run (convolver, channels, 512), 0);
    EXPECT_EQ (channels[0], std::vector<float> (3000, 0.0f));

    const float one = 1.0f;
    convolver.setImpulseResponse (&one, 1, rate);
    channels[0].assign (3000, 1.0f);
    EXPECT_EQ (run (convolver, channels, 512), 0);
    for (std::int32_t t = 0; t < fiftyMs; ++t)
        ASSERT_NEAR (channels[0][static_cast<std::size_t> (t)], smoothstep (t, fiftyMs), 1e-6f) << t;
    for (std::size_t t = fiftyMs; t < 3000; ++t)
        ASSERT_EQ (channels[0][t], 1.0f) << t;
}

TEST (PartitionedConvolver, aSwitchCrossfadesWithASmoothstepOverExactlyFiftyMilliseconds)
{
    struct Case
    {
        double rate;
        std::int32_t crossfade;
        std::int32_t block;
    };
    // The crossfade is the owner's 50 ms; lengths 1 and 2 are its degenerate ends.
    const Case cases[] = { { 48000.0, 2400, 64 }, { 44100.0, 2205, 100 }, { 48000.0, 2400, 1 }, { 48000.0, 1, 64 }, { 48000.0, 2, 64 } };

    for (const auto& c : cases)
    {
        PartitionedConvolver convolver;
        ASSERT_TRUE (convolver.prepare (c.rate, c.block, 2, static_cast<std::int32_t> (std::ceil (c.rate * 5.0)), c.crossfade));
        const float quarter = 0.25f, one = 1.0f;
        convolver.setImpulseResponse (&quarter, 1, c.rate);
        settle (convolver, 2);

        convolver.setImpulseResponse (&one, 1, c.rate);
        ASSERT_TRUE (convolver.isSwitching());
        const std::size_t length = static_cast<std::size_t> (c.crossfade) + 500;
        Channels channels (2, std::vector<float> (length, 1.0f));
        EXPECT_EQ (run (convolver, channels, c.block), 0);

        for (std::size_t t = 0; t < length; ++t)
        {
            const auto position = static_cast<std::int32_t> (t);
            const float w = position < c.crossfade ? smoothstep (position, c.crossfade) : 1.0f;
            ASSERT_NEAR (channels[1][t], 0.25f * (1.0f - w) + w, 1e-6f) << "crossfade " << c.crossfade << ", sample " << t;
        }
        EXPECT_FALSE (convolver.isSwitching());
    }
}

TEST (PartitionedConvolver, responsesStagedDuringACrossfadeWaitAndOnlyTheLatestIsSwitchedIn)
{
    PartitionedConvolver convolver;
    ASSERT_TRUE (convolver.prepare (rate, 64, 1, 4800, fiftyMs));
    const float a = 0.25f, b = 0.5f, c = 2.0f, d = 1.0f;
    convolver.setImpulseResponse (&a, 1, rate);
    settle (convolver, 1);

    convolver.setImpulseResponse (&b, 1, rate);
    Channels channels { std::vector<float> (1000, 1.0f) };
    EXPECT_EQ (run (convolver, channels, 64), 0); // into the crossfade to b

    convolver.setImpulseResponse (&c, 1, rate);
    convolver.setImpulseResponse (&d, 1, rate); // replaces c while it waits
    EXPECT_FALSE (convolver.finishPendingIr());

    channels[0].assign (fiftyMs, 1.0f);
    EXPECT_EQ (run (convolver, channels, 64), 0);
    EXPECT_FALSE (convolver.isSwitching());
    EXPECT_TRUE (convolver.finishPendingIr());
    EXPECT_TRUE (convolver.finishPendingIr()); // nothing left

    channels[0].assign (2 * fiftyMs, 1.0f);
    EXPECT_EQ (run (convolver, channels, 64), 0);
    for (std::int32_t t = 0; t < 2 * fiftyMs; ++t)
    {
        const float w = t < fiftyMs ? smoothstep (t, fiftyMs) : 1.0f;
        ASSERT_NEAR (channels[0][static_cast<std::size_t> (t)], 0.5f * (1.0f - w) + 1.0f * w, 1e-6f) << t;
    }
}

TEST (PartitionedConvolver, cutsResponsesToThePlanAndLetsUnreachedLevelsStaySilent)
{
    struct Case
    {
        std::int32_t maximum;
        std::int32_t length;
        std::int32_t used;
    };
    const Case cases[] = {
        { 100, 300, 128 },    // the head alone
        { 3000, 6000, 4096 }, // cut at the covered length
        { 240000, 300, 300 }, // head, 128 and one 256 partition; the other levels silent
        { 240000, 1, 1 },
    };

    for (const auto& c : cases)
    {
        PartitionedConvolver convolver;
        ASSERT_TRUE (convolver.prepare (rate, 256, 1, c.maximum, fiftyMs));
        const auto h = response (static_cast<std::size_t> (c.length), 7);
        convolver.setImpulseResponse (h.data(), c.length, rate);
        settle (convolver, 1);

        Channels channels { sparseSignal (12000, 8) };
        const auto expected = directConvolution (channels[0], std::vector<float> (h.begin(), h.begin() + c.used));
        EXPECT_EQ (run (convolver, channels, 256), 0);
        EXPECT_LT (relativeError (channels[0], expected), 1e-5) << c.maximum << " / " << c.length;
    }
}

TEST (PartitionedConvolver, bringsResponsesOfOtherRatesToItsOwnAndKeepsTheirGain)
{
    // A smooth, slowly decaying response: its DC gain is the sum of its taps, at any rate.
    std::vector<float> h (2000);
    double sum = 0.0;
    for (std::size_t k = 0; k < h.size(); ++k)
        sum += h[k] = 0.01f * std::exp (-static_cast<float> (k) / 300.0f);

    struct Case
    {
        double sourceRate;
        bool resampled;
    };
    const Case cases[] = { { 44100.0, true }, { 96000.0, true }, { 48000.01, false }, { 4000.0, false }, { std::numeric_limits<double>::infinity(), false }, { std::numeric_limits<double>::quiet_NaN(), false } };

    for (const auto& c : cases)
    {
        PartitionedConvolver convolver;
        ASSERT_TRUE (convolver.prepare (rate, 512, 1, 24000, fiftyMs));
        convolver.setImpulseResponse (h.data(), static_cast<std::int32_t> (h.size()), c.sourceRate);
        settle (convolver, 1);

        Channels channels { std::vector<float> (8000, 1.0f) };
        EXPECT_EQ (run (convolver, channels, 512), 0);
        EXPECT_NEAR (channels[0].back(), sum, sum * 2e-3) << c.sourceRate;

        if (! c.resampled)
        {
            // Taken as it is: the output is the convolution with the very samples given.
            Channels noisy { sparseSignal (6000, 9) };
            std::vector<float> history (8000, 1.0f);
            history.insert (history.end(), noisy[0].begin(), noisy[0].end());
            const auto expected = directConvolution (history, h);
            EXPECT_EQ (run (convolver, noisy, 512), 0);
            EXPECT_LT (relativeError (noisy[0], std::vector<double> (expected.begin() + 8000, expected.end())), 1e-5) << c.sourceRate;
        }
    }
}

TEST (PartitionedConvolver, aSpreadTailPrimesOnePeriodThenCrossfadesToTheFullNewResponse)
{
    // Long enough for the spread tail in mono and in stereo; the switch comes long after the
    // first tail block, so the new response's older partitions must be summed first.
    constexpr std::int32_t length = 140000;
    const auto oldResponse = response (length, 21);
    const auto newResponse = response (length, 22);

    // A switch point on a call boundary for every block size below, in the middle of a tail
    // period, so that a tail boundary falls inside the priming.
    const std::size_t switchAt = 200000, primed = switchAt + 2048, faded = primed + fiftyMs, end = faded + 8000;
    Channels inputs;
    std::vector<std::vector<double>> expected;
    for (std::uint32_t c = 0; c < 2; ++c)
    {
        auto x = sparseSignal (end, 30 + c);
        std::fill_n (x.begin(), fiftyMs, 0.0f); // the first fade-in hears silence
        // Clicks every 97 samples keep every history entry busy around the switch.
        for (std::size_t t = switchAt - length; t < end; t += 97)
            x[t] = 0.5f;

        const auto withOld = directConvolution (x, oldResponse);
        const auto withNew = directConvolution (x, newResponse);
        std::vector<double> mixed (end);
        for (std::size_t t = 0; t < end; ++t)
        {
            const float w = t < primed ? 0.0f : t < faded ? smoothstep (static_cast<std::int32_t> (t - primed), fiftyMs)
                                                          : 1.0f;
            mixed[t] = withOld[t] * (1.0 - w) + withNew[t] * w;
        }
        inputs.push_back (std::move (x));
        expected.push_back (std::move (mixed));
    }

    for (const std::int32_t channelCount : { 1, 2 })
        for (const std::int32_t block : { 64, 100, 5000 })
        {
            PartitionedConvolver convolver;
            ASSERT_TRUE (convolver.prepare (rate, block, channelCount, length, fiftyMs));
            ASSERT_EQ (convolver.tailLevelIndex(), 4);
            convolver.setImpulseResponse (oldResponse.data(), length, rate);

            Channels channels (inputs.begin(), inputs.begin() + channelCount);
            EXPECT_EQ (run (convolver, channels, block, 0, switchAt), 0);
            convolver.setImpulseResponse (newResponse.data(), length, rate);
            EXPECT_EQ (run (convolver, channels, block, switchAt), 0);

            for (std::size_t c = 0; c < channels.size(); ++c)
            {
                const auto trace = ::testing::Message() << channelCount << " channels, block " << block;
                EXPECT_LT (relativeError (channels[c], expected[c], fiftyMs, switchAt), 1e-5) << "before the switch, " << trace;
                EXPECT_LT (relativeError (channels[c], expected[c], switchAt, primed), 1e-5) << "while priming, " << trace;
                EXPECT_LT (relativeError (channels[c], expected[c], primed, faded), 1e-5) << "crossfading, " << trace;
                EXPECT_LT (relativeError (channels[c], expected[c], faded, end), 1e-5) << "after the switch, " << trace;
            }
        }
}

TEST (PartitionedConvolver, stagingOnTheMessageThreadWhileAudioRunsKeepsTheLatestResponse)
{
    // The audio thread runs blocks of changing size without pause while the message thread keeps
    // staging responses of every plan shape; run under ThreadSanitizer too.
    PartitionedConvolver convolver;
    ASSERT_TRUE (convolver.prepare (rate, 512, 2, 140000, 64));

    std::atomic<bool> stop { false };
    std::atomic<std::int64_t> audioAllocations { 0 };
    std::atomic<bool> finite { true };
    std::thread audio ([&] {
        const auto source = noise (512, 40);
        std::vector<float> left (512), right (512);
        std::mt19937 sizes (41);
        std::int64_t allocations = 0;
        while (! stop.load())
        {
            const auto n = static_cast<std::int32_t> (sizes() % 512 + 1);
            std::copy_n (source.begin(), n, left.begin());
            std::copy_n (source.begin(), n, right.begin());
            float* pointers[2] = { left.data(), right.data() };
            ScopedAllocationCounter counter;
            convolver.process (pointers, 2, n);
            allocations += counter.count();
            if (! std::isfinite (left[0]) || ! std::isfinite (right[static_cast<std::size_t> (n - 1)]))
                finite = false;
        }
        audioAllocations = allocations;
    });

    // A hand-over that never completes fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    auto waitFor = [&] (auto&& done) {
        while (! done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        return done();
    };

    const std::int32_t lengths[] = { 1, 300, 5000, 140000 };
    bool handedOver = true;
    for (std::uint32_t i = 0; i < 60 && handedOver; ++i)
    {
        const auto length = lengths[i % 4];
        const auto h = response (static_cast<std::size_t> (length), i);
        convolver.setImpulseResponse (h.data(), length, rate);
        handedOver = waitFor ([&] { return convolver.finishPendingIr(); });
    }
    const float half = 0.5f;
    convolver.setImpulseResponse (&half, 1, rate);
    handedOver = handedOver && waitFor ([&] { return convolver.finishPendingIr(); })
                 && waitFor ([&] { return ! convolver.isSwitching(); });

    stop = true;
    audio.join();
    ASSERT_TRUE (handedOver);
    EXPECT_TRUE (finite.load());
    if (kestrune::testing::allocationCountingWorks())
    {
        EXPECT_EQ (audioAllocations.load(), 0);
    }

    const Channels input { noise (5000, 42), noise (5000, 43) };
    Channels channels = input;
    EXPECT_EQ (run (convolver, channels, 256), 0);
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t t = 0; t < 5000; ++t)
            ASSERT_EQ (channels[c][t], 0.5f * input[c][t]) << c << " " << t;
}
