#include "cabir/IrWave.h"

#include "AllocationCounter.h"
#include "IrFileBytes.h"

#include <gtest/gtest.h>

using kestruneamp::decodeIrWave;
using namespace kestrune::testing;

TEST (IrWave, peaksTakeTheLargestChannelOfEachFrame)
{
    IrFormat stereo { 24, false, 2, 48000.0 };
    const auto samples = decay (480);
    const auto bytes = wavBytes (samples, stereo); // channel 1 carries -samples

    const auto wave = decodeIrWave (bytes.getData(), bytes.getSize());
    ASSERT_TRUE (wave);
    EXPECT_EQ (wave->rate, 48000.0);
    EXPECT_EQ (wave->channels, 2);
    EXPECT_EQ (wave->bitsPerSample, 24);
    ASSERT_EQ (wave->peaks.size(), samples.size());
    for (size_t k = 0; k < samples.size(); k += 37)
        EXPECT_NEAR (wave->peaks[k], std::abs (samples[k]), 1.0e-6f) << k;

    const auto aiff = aiffBytes (samples, { 16, false, 1, 44100.0 });
    const auto fromAiff = decodeIrWave (aiff.getData(), aiff.getSize());
    ASSERT_TRUE (fromAiff);
    EXPECT_EQ (fromAiff->bitsPerSample, 16);
    EXPECT_EQ (fromAiff->peaks.size(), samples.size());
}

TEST (IrWave, readsAtMostTwentySecondsAndNeverPastTheData)
{
    // 30 s at 8 kHz, 8-bit mono: longer than the cabinet takes, shown as its first 20 s.
    const IrFormat small { 8, false, 1, 8000.0 };
    const auto thirty = wavBytes (std::vector<float> (240000, 0.25f), small);
    const auto wave = decodeIrWave (thirty.getData(), thirty.getSize());
    ASSERT_TRUE (wave);
    EXPECT_EQ (wave->peaks.size(), 160000u);

    // An AIFF whose common chunk claims more frames than its sound data holds.
    const auto cut = aiffBytes (decay (100), { 16, false, 1, 48000.0 }, false, 5000);
    if (const auto shortened = decodeIrWave (cut.getData(), cut.getSize()))
    {
        EXPECT_LE (shortened->peaks.size(), 100u);
    }
}

TEST (IrWave, headersThatLieAreRefusedWithoutLargeAllocations)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    const Case cases[] = {
        { "4 GB of data claimed", wavBytes (decay (64), { 16, false, 1, 48000.0 }, nullptr, {}, 0xfffffff0LL) },
        { "65,535 channels", wavBytes (std::vector<float> (4, 0.1f), { 16, false, 65535, 48000.0 }) },
        { "no frames", wavBytes ({}, { 16, false, 1, 48000.0 }) },
        { "not audio", juce::MemoryBlock ("RIFF....WAVEfmt ", 16) },
        { "empty", juce::MemoryBlock() },
    };
    for (const auto& c : cases)
    {
        ScopedAllocationCounter counter;
        EXPECT_FALSE (decodeIrWave (c.bytes.getData(), c.bytes.getSize())) << c.what;
        EXPECT_LT (counter.count(), 64) << c.what;
    }
}
