#include "analysis/TunerReadout.h"
#include "analysis/Tunings.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using kestruneamp::TunerReadout;
using kestruneamp::TunerRing;

namespace
{
// A readout fed on a 30 Hz tick with a tone of partials 1, 2 and 4 (the strobe's bands).
struct Strobe
{
    double rate;
    std::unique_ptr<TunerRing> ring = std::make_unique<TunerRing>();
    std::unique_ptr<TunerReadout> readout = std::make_unique<TunerReadout>();
    double time = 0.0;

    explicit Strobe (double sampleRate)
        : rate (sampleRate)
    {
        readout->setUp (rate, *ring);
        readout->floorPower = 1e-6; // -60 dB
    }

    void write (double hz, double amplitude, int count)
    {
        std::vector<float> block (static_cast<std::size_t> (count));
        for (auto& x : block)
        {
            double sum = 0.0;
            for (const int k : { 1, 2, 4 })
                sum += std::sin (2.0 * std::numbers::pi * k * hz * time) / k;
            x = static_cast<float> (amplitude * sum);
            time += 1.0 / rate;
        }
        ring->write (block.data(), count);
    }

    void ticks (int count, double hz, float pitchHz, double amplitude = 0.3)
    {
        for (int k = 0; k < count; ++k)
        {
            write (hz, amplitude, static_cast<int> (rate / 30.0));
            kestrune::testing::ScopedAllocationCounter counter;
            readout->tick (*ring, pitchHz, 440.0f);
            ASSERT_EQ (counter.count(), 0);
        }
    }

    int lockedBands() const
    {
        int n = 0;
        for (const auto& band : readout->bands)
            n += band.locked ? 1 : 0;
        return n;
    }
};

const double e1 = kestruneamp::stringTargetHz (28, 440.0);
} // namespace

TEST (TunerReadout, aNoteOneCentSharpDriftsAQuarterCycleASecondInEveryBand)
{
    const double sharp = e1 * std::pow (2.0, 1.0 / 1200.0);
    for (const auto& [hz, expectedRate, tolerance] : { std::tuple { sharp, 0.254, 0.02 }, std::tuple { e1, 0.0, 0.005 } })
    {
        Strobe s (48000.0);
        s.ticks (60, hz, static_cast<float> (hz));
        EXPECT_TRUE (s.readout->showing);
        EXPECT_EQ (s.readout->note, 28);
        EXPECT_EQ (s.lockedBands(), 3) << hz;
        for (const auto& band : s.readout->bands)
        {
            EXPECT_NEAR (band.rate, expectedRate, tolerance) << hz;
            EXPECT_GT (band.level, 0.0f);
        }
        EXPECT_FLOAT_EQ (std::max ({ s.readout->bands[0].level, s.readout->bands[1].level, s.readout->bands[2].level }), 1.0f);
    }
}

TEST (TunerReadout, bandsAboveNearlyHalfTheRateStayOff)
{
    const std::pair<int, std::array<bool, 3>> cases[] = { { 83, { true, true, false } }, { 96, { true, false, false } } };
    for (const auto& [note, active] : cases)
    {
        Strobe s (8000.0);
        const double hz = kestruneamp::stringTargetHz (note, 440.0);
        s.ticks (30, hz, static_cast<float> (hz));
        for (std::size_t k = 0; k < 3; ++k)
        {
            EXPECT_EQ (s.readout->bands[k].active, active[k]) << note << " band " << k;
            if (! active[k])
            {
                EXPECT_EQ (s.readout->bands[k].level, 0.0f);
                EXPECT_EQ (s.readout->bands[k].rate, 0.0);
            }
        }
        EXPECT_GE (s.lockedBands(), 1);
    }
}

TEST (TunerReadout, mutingTheStringsClearsTheBandsAndHoldsThemOffForATenthOfASecond)
{
    Strobe s (48000.0);
    s.ticks (40, e1, static_cast<float> (e1));
    ASSERT_EQ (s.lockedBands(), 3);

    // 40 dB quieter, still above the floor.
    s.ticks (1, e1, static_cast<float> (e1), 0.003);
    EXPECT_EQ (s.lockedBands(), 0);
    EXPECT_TRUE (s.readout->attacking);
    EXPECT_FALSE (s.readout->gateOpen);
    for (const auto& band : s.readout->bands)
        EXPECT_EQ (band.level, 0.0f);

    // The quieter level settles within 50 ms, then holds for 100 ms.
    s.ticks (6, e1, static_cast<float> (e1), 0.003);
    EXPECT_FALSE (s.readout->attacking);
    EXPECT_TRUE (s.readout->gateOpen);
}

TEST (TunerReadout, aHeldNoteSurvivesSixtyCentsAndSeventyPicksTheNearest)
{
    Strobe s (48000.0);
    s.readout->retune (static_cast<float> (e1), 440.0f);
    ASSERT_EQ (s.readout->note, 28);
    s.readout->retune (static_cast<float> (e1 * std::pow (2.0, 60.0 / 1200.0)), 440.0f);
    EXPECT_EQ (s.readout->note, 28);
    s.readout->retune (static_cast<float> (e1 * std::pow (2.0, 70.0 / 1200.0)), 440.0f);
    EXPECT_EQ (s.readout->note, 29);
    // A new reference retunes the same note.
    s.readout->retune (static_cast<float> (e1 * std::pow (2.0, 70.0 / 1200.0)), 442.0f);
    EXPECT_EQ (s.readout->note, 29);
    EXPECT_NEAR (s.readout->targetHz, kestruneamp::stringTargetHz (29, 442.0), 1e-9);
    // No pitch lets go of the note.
    s.readout->retune (0.0f, 442.0f);
    EXPECT_FALSE (s.readout->hasNote);
}

TEST (TunerReadout, processesOnlySamplesWrittenAfterItWasSwitchedOn)
{
    Strobe s (48000.0);
    s.write (e1, 0.3, 30000);
    s.readout->needsReset = true; // another display ran meanwhile
    s.readout->tick (*s.ring, static_cast<float> (e1), 440.0f);
    EXPECT_EQ (s.readout->sampleCount, 0u);
    s.ticks (1, e1, static_cast<float> (e1));
    EXPECT_EQ (s.readout->sampleCount, 1600u);
}

TEST (TunerReadout, samplesLostToAnOverrunStillMoveTheOscillators)
{
    Strobe s (48000.0);
    s.ticks (5, e1, static_cast<float> (e1));
    const double phase = s.readout->bands[1].phase, increment = s.readout->bands[1].phaseIncrement;
    const std::uint32_t count = s.readout->sampleCount;

    s.write (e1, 0.3, 30000);
    s.readout->tick (*s.ring, static_cast<float> (e1), 440.0f);
    EXPECT_EQ (s.readout->sampleCount, count + 30000u);
    const double expected = std::fmod (phase + increment * 30000.0, 1.0);
    EXPECT_NEAR (s.readout->bands[1].phase, expected, 1e-6);

    // Without a note every new sample is skipped over.
    s.write (e1, 0.3, 1000);
    s.readout->tick (*s.ring, 0.0f, 440.0f);
    EXPECT_FALSE (s.readout->showing);
    EXPECT_EQ (s.readout->sampleCount, count + 31000u);
    EXPECT_EQ (s.lockedBands(), 0);
}
