#include "chain/NoiseGate.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::GateDecaySync;
using kestruneamp::NoiseGate;

namespace
{
constexpr double fs = 48000.0;
constexpr int block = 480;

// A gate at 48 kHz for one channel, switched on.
struct Gate : NoiseGate
{
    Gate() { EXPECT_TRUE (prepare (fs, 1, block, true)); }
};

// Runs n samples of a 1 kHz sine at the given level through the kernel and returns the gains.
std::vector<float> runSine (NoiseGate& gate, int n, double levelDb, float thresholdDb, bool on = true)
{
    std::vector<float> gains;
    static int phase = 0;
    const double amplitude = std::pow (10.0, levelDb / 20.0);
    for (int done = 0; done < n; done += block)
    {
        std::vector<float> x (block);
        for (auto& s : x)
            s = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * 1000.0 * (phase++) / fs));
        const float* ch[] = { x.data() };
        ScopedAllocationCounter counter;
        gate.process (ch, 1, block, on, thresholdDb);
        EXPECT_EQ (counter.count(), 0);
        gains.insert (gains.end(), gate.gains(), gate.gains() + block);
    }
    return gains;
}
} // namespace

TEST (NoiseGate, derivesItsCoefficientsAtFortyEightKilohertz)
{
    Gate gate;
    const double floorGain = std::pow (10.0, -4.5);
    EXPECT_EQ (gate.holdLength(), 1920);
    EXPECT_FLOAT_EQ (gate.attackCoefficient(), static_cast<float> (std::exp (-1.0 / 24.0)));
    EXPECT_FLOAT_EQ (gate.releaseCoefficient(), static_cast<float> (std::exp (-1.0 / 960.0)));
    EXPECT_FLOAT_EQ (gate.openingStep(), static_cast<float> ((1.0 - floorGain) / 14.4));
    EXPECT_FLOAT_EQ (gate.closingFactor(), static_cast<float> (std::pow (floorGain, 1.0 / 4800.0)));
    EXPECT_FLOAT_EQ (gate.enableStep(), 1.0f / 1200.0f);
    EXPECT_FLOAT_EQ (gate.floorGain(), static_cast<float> (floorGain));
    EXPECT_FLOAT_EQ (gate.keyCoefficient(), static_cast<float> (std::exp (-2.0 * std::numbers::pi * 75.0 / fs)));
    EXPECT_FLOAT_EQ (gate.shownGain(), gate.floorGain());
    EXPECT_NEAR (gate.appliedGain(), gate.floorGain(), 1e-7);

    auto metal = gate.settings();
    metal.closeTime = 35.0f;
    metal.openTime = 0.01f;    // shorter than one sample: opens in a single step
    metal.keyHighPass = -5.0f; // no high-pass at all
    gate.configure (metal);
    EXPECT_FLOAT_EQ (gate.closingFactor(), static_cast<float> (std::pow (floorGain, 1.0 / 1680.0)));
    EXPECT_FLOAT_EQ (gate.openingStep(), static_cast<float> (1.0 - floorGain));
    EXPECT_EQ (gate.keyCoefficient(), 1.0f);
}

TEST (NoiseGate, opensAboveTheThresholdAndHoldsThroughTheHysteresis)
{
    Gate gate;
    EXPECT_FALSE (gate.isOpen());
    runSine (gate, 4800, -43.0, -40.0); // between the two thresholds: stays closed
    EXPECT_FALSE (gate.isOpen());

    runSine (gate, 4800, -30.0, -40.0);
    EXPECT_TRUE (gate.isOpen());
    runSine (gate, 48000, -43.0, -40.0); // above the close threshold: stays open
    EXPECT_TRUE (gate.isOpen());

    const auto gains = runSine (gate, 14400, -70.0, -40.0);
    EXPECT_EQ (gains[1440], 1.0f); // 30 ms later still held open
    EXPECT_FALSE (gate.isOpen());
    EXPECT_LT (gains.back(), 0.5f);
}

TEST (NoiseGate, opensInFifteenSamplesAndClosesOverTheCloseTime)
{
    for (float closeTime : { 100.0f, 35.0f })
    {
        Gate gate;
        auto settings = gate.settings();
        settings.closeTime = closeTime;
        gate.configure (settings);

        const auto opening = runSine (gate, 4800, -20.0, -40.0);
        const auto first = std::find_if (opening.begin(), opening.end(), [&] (float g) { return g > 2.0f * gate.floorGain(); });
        const auto full = std::find (first, opening.end(), 1.0f);
        EXPECT_EQ (full - first, 14) << "15 samples from the floor to unity";

        const auto closing = runSine (gate, 48000, -120.0, -40.0);
        const auto start = std::find_if (closing.begin(), closing.end(), [] (float g) { return g < 1.0f; });
        const auto floor = std::find (start, closing.end(), closing.back());
        EXPECT_NEAR (static_cast<double> (floor - start), closeTime * 48.0, 2.0);
    }
}

TEST (NoiseGate, switchedOffGlidesToUnityInTwentyFiveMilliseconds)
{
    Gate gate;
    const auto gains = runSine (gate, 2400, -120.0, -40.0, false);
    const auto settled = std::find (gains.begin(), gains.end(), 1.0f) - gains.begin();
    EXPECT_NEAR (static_cast<double> (settled), 1200.0, 2.0);
    EXPECT_EQ (gate.appliedGain(), 1.0f);
}

TEST (NoiseGate, treatsANonFiniteThresholdAsMinusFifty)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        Gate a, b;
        std::vector<float> x (block);
        for (int i = 0; i < block; ++i)
            x[static_cast<std::size_t> (i)] = static_cast<float> (std::pow (10.0, -45.0 / 20.0) * std::sin (0.13 * i));
        const float* ch[] = { x.data() };
        for (int k = 0; k < 10; ++k)
        {
            a.process (ch, 1, block, true, bad);
            b.process (ch, 1, block, true, -50.0f);
            EXPECT_TRUE (std::equal (a.gains(), a.gains() + block, b.gains()));
        }
        EXPECT_TRUE (a.isOpen());
    }
}

TEST (NoiseGate, closesAndReleasesOverASilentAdvance)
{
    Gate gate;
    runSine (gate, 4800, -20.0, -40.0);
    ASSERT_TRUE (gate.isOpen());
    gate.advanceSilent (1000, true, -40.0f);
    EXPECT_TRUE (gate.isOpen()); // still holding
    {
        ScopedAllocationCounter counter;
        gate.advanceSilent (48000, true, -40.0f);
        EXPECT_EQ (counter.count(), 0);
    }
    EXPECT_FALSE (gate.isOpen());
    EXPECT_EQ (gate.shownGain(), gate.floorGain());
    EXPECT_NEAR (gate.appliedGain(), gate.floorGain(), 1e-7);
}

TEST (NoiseGate, keysOnTheLouderChannelOrTheirMeanSquare)
{
    for (int keySum : { 0, 1 })
    {
        NoiseGate gate;
        ASSERT_TRUE (gate.prepare (fs, 2, block, true));
        auto s = gate.settings();
        s.keySum = keySum;
        gate.configure (s);
        // Channel 0 at -38 dB, channel 1 silent: the louder channel opens at -40, the mean square
        // (3 dB lower) does not.
        std::vector<float> a (block), b (block, 0.0f);
        for (int i = 0; i < block; ++i)
            a[static_cast<std::size_t> (i)] = static_cast<float> (std::pow (10.0, -38.0 / 20.0) * std::sin (0.13 * i));
        const float* ch[] = { a.data(), b.data() };
        for (int k = 0; k < 10; ++k)
            gate.process (ch, 2, block, true, -40.0f);
        EXPECT_EQ (gate.isOpen(), keySum == 0);
    }
}

TEST (NoiseGate, appliesItsGainsAndSkipsBlocksThatDoNotFit)
{
    Gate gate;
    std::vector<float> x (block + 1, 0.5f);
    float* ch[] = { x.data() };
    const float* in[] = { x.data() };
    gate.process (in, 1, block + 1, true, -40.0f); // longer than prepared
    EXPECT_EQ (gate.gainCount(), 0);
    for (int n : { 1, 7, block })
    {
        gate.process (in, 1, n, true, -40.0f);
        ScopedAllocationCounter counter;
        gate.applyGain (ch, 1, n);
        EXPECT_EQ (counter.count(), 0);
    }
    NoiseGate refused;
    EXPECT_FALSE (refused.prepare (fs, 17, block, true));
}

TEST (NoiseGate, decayChoiceReconfiguresOnlyWhenItChanges)
{
    Gate gate;
    GateDecaySync sync;
    const std::vector<float> x (block, 0.0f);
    const float* ch[] = { x.data() };
    const double floorGain = std::pow (10.0, -4.5);

    struct Step
    {
        float value;
        bool reconfigures;
        double closeSamples;
    };
    for (const auto& step : { Step { 0.0f, true, 4800 }, Step { 1.0f, true, 1680 }, Step { 1.2f, false, 1680 },
                              Step { 0.0f, true, 4800 }, Step { 0.0f, false, 4800 } })
    {
        EXPECT_EQ (sync.sync (step.value, gate), step.reconfigures);
        gate.process (ch, 1, block, true, -40.0f); // the audio thread takes the settings here
        EXPECT_FLOAT_EQ (gate.closingFactor(), static_cast<float> (std::pow (floorGain, 1.0 / step.closeSamples)));
    }
}

// Run under the thread sanitizer: the selection sync reconfigures the gate while the kernel runs.
TEST (NoiseGate, takesNewSettingsFromTheMessageThreadWhileRunning)
{
    Gate gate;
    std::atomic<bool> done { false };
    std::thread audio ([&] {
        std::vector<float> x (block);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = 0.1f * std::sin (0.05f * static_cast<float> (i));
        const float* ch[] = { x.data() };
        while (! done.load())
        {
            gate.process (ch, 1, block, true, -40.0f);
            gate.advanceSilent (64, true, -40.0f);
        }
    });

    NoiseGate::Settings s;
    for (int k = 0; k < 2000; ++k)
    {
        s.closeTime = k % 2 == 0 ? 35.0f : 100.0f;
        gate.requestSettings (s);
    }
    done = true;
    audio.join();

    const std::vector<float> x (block, 0.0f);
    const float* ch[] = { x.data() };
    gate.process (ch, 1, block, true, -40.0f);
    EXPECT_EQ (gate.settings().closeTime, 100.0f);
    EXPECT_FLOAT_EQ (gate.closingFactor(), static_cast<float> (std::pow (std::pow (10.0, -4.5), 1.0 / 4800.0)));
}

// Run under the thread sanitizer too: the selection sync files settings on the message thread
// while the host prepares the gate on its own thread (no audio runs). Prepare takes a request
// through the hand-off, so every request arrives whole and none is lost: the message thread
// waits for each to be taken before it files the next.
TEST (NoiseGate, preparesWhileTheMessageThreadFilesSettingsAndLosesNone)
{
    // Every field tells which request it came from, so a torn copy shows.
    const auto request = [] (int k) {
        const auto v = static_cast<float> (k);
        return NoiseGate::Settings { v, 1.0f + v, 2.0f + v, 3.0f + v, 4.0f + v, 1000.0f + v, -90.0f - v, 5.0f + v, 6.0f + v, 7.0f + v, k };
    };
    constexpr int requests = 1000;

    NoiseGate gate;
    std::atomic<int> taken { -1 };
    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 };
    std::thread host ([&] {
        while (! done.load())
        {
            gate.prepare (fs, 1, block, true);
            const auto s = gate.settings();
            if (s.keySum >= 0 && s.closeTime >= 1000.0f)
            {
                const auto expected = request (s.keySum);
                torn += std::memcmp (&s, &expected, sizeof (s)) != 0 ? 1 : 0;
                taken.store (s.keySum);
            }
        }
    });

    int lost = -1;
    for (int k = 0; k < requests && lost < 0; ++k)
    {
        gate.requestSettings (request (k));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while (taken.load() < k && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        if (taken.load() < k)
            lost = k;
    }
    done = true;
    host.join();

    EXPECT_EQ (lost, -1) << "request " << lost << " never reached the gate";
    EXPECT_EQ (torn.load(), 0);
}
