#include "kit/LiveSpectrum.h"

#include "processor/Product.h"
#include "processor/SettingsStore.h"
#include "tables/SettingsKeys.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

using namespace kestruneamp;

namespace
{
constexpr double twoPi = 6.283185307179586;

// Hands a frame of 2^order samples to the tap as the audio thread would.
void handOver (LiveSpectrum::Tap& tap, int order, float (*sample) (int, int))
{
    const auto n = 1 << order;
    for (int i = 0; i < n; ++i)
        tap.frame[static_cast<std::size_t> (i)] = sample (i, n);
    tap.frameSize = n;
    tap.order = order;
    tap.ready.store (1, std::memory_order_release);
}

float binSine (int i, int n)
{
    return static_cast<float> (std::sin (twoPi * 64.0 * i / n));
}

float silence (int, int)
{
    return 0.0f;
}
} // namespace

TEST (LiveSpectrum, aFullScaleSineOnABinReadsZeroDecibelsAndSilenceTheFloor)
{
    for (const auto order : { 10, 11, 14 })
    {
        auto spectrum = std::make_unique<LiveSpectrum>();
        auto tap = std::make_unique<LiveSpectrum::Tap>();
        handOver (*tap, order, binSine);
        ASSERT_TRUE (spectrum->tick (*tap, order));
        EXPECT_EQ (tap->ready.load(), 0) << "the frame is given back";
        EXPECT_EQ (spectrum->bins, (1 << order) / 2 + 1);
        if (order != 11) // a fresh start replaces; order 11 is the starting order and blends
        {
            EXPECT_NEAR (spectrum->smoothed[64], 0.0f, 0.02f) << order;
        }

        handOver (*tap, order, silence);
        spectrum->tick (*tap, order);
        if (order != 11)
        {
            EXPECT_LT (spectrum->smoothed[64], -1.0f);
        }
        spectrum->analyse (order + 1 > 14 ? 10 : order + 1); // input is the silent frame: a fresh start
        for (int k = 0; k < spectrum->bins; ++k)
            ASSERT_EQ (spectrum->smoothed[static_cast<std::size_t> (k)], -200.0f) << k;
    }
}

TEST (LiveSpectrum, ordersAreClampedAndAFreshStartReplacesThenBlends)
{
    LiveSpectrum spectrum;
    spectrum.analyse (3);
    EXPECT_EQ (spectrum.order, 10);
    EXPECT_EQ (spectrum.size, 1024);
    spectrum.analyse (20);
    EXPECT_EQ (spectrum.order, 14);
    EXPECT_EQ (spectrum.bins, 8193);

    auto tap = std::make_unique<LiveSpectrum::Tap>();
    handOver (*tap, 12, binSine);
    spectrum.tick (*tap, 12);
    EXPECT_NEAR (spectrum.smoothed[64], 0.0f, 0.02f) << "a new order replaces the curves";
    EXPECT_NEAR (spectrum.peak[64], 0.0f, 0.02f);

    handOver (*tap, 12, silence);
    spectrum.tick (*tap, 12);
    // Blended with weight 0.25 towards -200; the peak falls 0.8 dB but stays above the smoothed.
    EXPECT_NEAR (spectrum.smoothed[64], -50.0f, 0.02f);
    EXPECT_NEAR (spectrum.peak[64], -0.8f, 0.02f);
}

TEST (LiveSpectrum, idleTicksDropThePeakAtOnceAndTheSmoothedCurveFromTheSixteenth)
{
    LiveSpectrum spectrum;
    auto tap = std::make_unique<LiveSpectrum::Tap>();
    handOver (*tap, 10, binSine);
    spectrum.tick (*tap, 10);
    const auto held = spectrum.smoothed[64];

    for (int t = 1; t <= 15; ++t)
    {
        EXPECT_FALSE (spectrum.tick (*tap, 10));
        EXPECT_EQ (spectrum.smoothed[64], held) << t;
    }
    spectrum.tick (*tap, 10); // the 16th idle tick
    EXPECT_LT (spectrum.smoothed[64], held);
    EXPECT_EQ (spectrum.idleTicks, 16);

    for (int t = 17; t <= 250; ++t)
        spectrum.tick (*tap, 10);
    EXPECT_EQ (spectrum.peak[64], -200.0f) << "from 0 dB the peak reaches the floor within 250 idle ticks";
}

TEST (LiveSpectrum, aFrameOfAnotherOrderIsConsumedAsAnIdleTick)
{
    LiveSpectrum spectrum;
    auto tap = std::make_unique<LiveSpectrum::Tap>();
    handOver (*tap, 10, binSine);
    spectrum.tick (*tap, 10);
    const auto peak = spectrum.peak[64];

    handOver (*tap, 12, binSine);
    EXPECT_FALSE (spectrum.tick (*tap, 10));
    EXPECT_EQ (tap->ready.load(), 0);
    EXPECT_EQ (spectrum.order, 10);
    EXPECT_EQ (spectrum.idleTicks, 1);
    EXPECT_FLOAT_EQ (spectrum.peak[64], peak - 0.8f);
}

// The landed tap writer on its own thread against the tick: every frame the tick copies is one
// hand-over, whole. The writer feeds a running count, so a frame holds consecutive numbers unless
// it was torn. The tick expects another order, so it copies and consumes without analysing.
TEST (LiveSpectrum, theTapWriterAndTheTickNeverShareAFrame)
{
    auto tap = std::make_unique<LiveSpectrum::Tap>();
    auto spectrum = std::make_unique<LiveSpectrum>();
    constexpr std::uint32_t wrap = 1000000;
    std::atomic<bool> stop { false };

    std::thread audio ([&] {
        std::vector<float> block (64);
        std::uint32_t n = 0;
        while (! stop.load (std::memory_order_relaxed))
        {
            for (auto& s : block)
            {
                s = static_cast<float> (n);
                n = (n + 1) % wrap;
            }
            tap->feed (block.data(), static_cast<int> (block.size()));
            tap->publish (10, 8000.0);
        }
    });

    auto frames = 0;
    auto torn = 0;
    auto last = 0.0f; // the input before the first frame
    // At least 400 ms of racing, and on a busy machine as long as it takes the writer to hand over a
    // few frames (at most a minute).
    const auto start = std::chrono::steady_clock::now();
    const auto racing = [&] {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return elapsed < std::chrono::milliseconds (400) || (frames < 2 && elapsed < std::chrono::seconds (60));
    };
    while (racing())
    {
        spectrum->tick (*tap, 11);
        const auto& input = spectrum->input;
        if (input[1023] == last)
            continue;
        last = input[1023];
        ++frames;
        for (int i = 0; i < 1023; ++i)
        {
            const auto a = static_cast<std::uint32_t> (input[static_cast<std::size_t> (i)]);
            const auto b = static_cast<std::uint32_t> (input[static_cast<std::size_t> (i + 1)]);
            if (b != (a + 1) % wrap)
            {
                ++torn;
                break;
            }
        }
    }
    stop = true;
    audio.join();
    EXPECT_GT (frames, 1);
    EXPECT_EQ (torn, 0);
}

TEST (LiveSpectrum, aTickAllocatesNothing)
{
    auto spectrum = std::make_unique<LiveSpectrum>();
    auto tap = std::make_unique<LiveSpectrum::Tap>();
    for (const auto order : { 14, 11, 10 })
    {
        handOver (*tap, order, binSine);
        kestrune::testing::ScopedAllocationCounter counter;
        spectrum->tick (*tap, order);
        spectrum->tick (*tap, order);
        EXPECT_EQ (counter.count(), 0) << order;
    }
}

TEST (LiveSpectrum, eachProductHasOneShowSpectraFlagReadFromItsSettings)
{
    static kestruneamp::Product quiet, plain;
    quiet.name = "LiveSpectrumTestQuiet";
    plain.name = "LiveSpectrumTestPlain";
    wendmark::appkit::SettingsStore::forProduct (quiet).set (kestruneamp::prefs::keys::showSpectra, false);

    auto* flag = showSpectraFlag (quiet);
    EXPECT_FALSE (flag->load());
    EXPECT_EQ (showSpectraFlag (quiet), flag) << "the address stays";
    EXPECT_TRUE (showSpectraFlag (plain)->load()) << "true when the setting is missing";
    flag->store (true);
    EXPECT_TRUE (showSpectraFlag (quiet)->load());
}
