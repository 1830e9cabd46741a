#include "chain/TunerRing.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using kestruneamp::TunerRing;

TEST (TunerRing, aWriteIsBracketedByTheChangeCountAndCommittedAfterItsSamples)
{
    auto ring = std::make_unique<TunerRing>();
    EXPECT_EQ (ring->changes(), 0);

    std::vector<float> block (100);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<float> (i);
    for (int k = 0; k < 400; ++k)
    {
        kestrune::testing::ScopedAllocationCounter counter;
        ring->write (block.data(), 100);
        EXPECT_EQ (counter.count(), 0);
    }
    EXPECT_EQ (ring->changes(), 800);
    EXPECT_EQ (ring->committedTotal(), 40000u);
    EXPECT_EQ (ring->pendingTotal(), 40000u);
    EXPECT_EQ (ring->nextIndex(), 40000 % TunerRing::size);
    EXPECT_EQ (ring->sample (40000 - 1), 99.0f);
}

TEST (TunerRing, aReaderTakesWhatIsNewSkipsWhatItMissedAndSurvivesTheTotalsWrapping)
{
    auto ring = std::make_unique<TunerRing>();
    std::vector<float> samples (30000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float> (i + 1);
    ring->write (samples.data(), 30000);

    std::vector<float> copy (TunerRing::readLimit);
    std::uint32_t readTotal = 0;
    auto read = ring->readNew (readTotal, copy.data());
    EXPECT_EQ (read.copied, TunerRing::readLimit);           // the newest 24,576 ...
    EXPECT_EQ (read.skipped, 30000u - TunerRing::readLimit); // ... and the oldest ones missed
    EXPECT_EQ (copy.front(), static_cast<float> (30000 - TunerRing::readLimit + 1));
    EXPECT_EQ (readTotal, 30000u);

    read = ring->readNew (readTotal, copy.data());
    EXPECT_EQ (read.copied, 0u);

    // A reader whose total sits just below the wrap still counts 50 + 30,000 new samples.
    std::uint32_t nearWrap = 0xffffffffu - 49u;
    read = ring->readNew (nearWrap, copy.data());
    EXPECT_EQ (read.copied + read.skipped, 30050u);
    EXPECT_EQ (nearWrap, 30000u);
}
