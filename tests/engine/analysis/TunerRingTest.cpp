#include "analysis/TunerRing.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <memory>
#include <thread>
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

namespace
{
// The value the stress writer stores for the sample of a total: exact in a float.
float rampValue (std::uint32_t total)
{
    return static_cast<float> (total & 0xffffffu);
}

struct LapWhileCopying
{
    TunerRing* ring;
    std::vector<float> block;
};
} // namespace

TEST (TunerRing, aLapDuringTheCopyDropsTheOverwrittenFrontAndKeepsTheRest)
{
    auto ring = std::make_unique<TunerRing>();
    LapWhileCopying lap { ring.get(), std::vector<float> (1000) };
    std::vector<float> written (20000);
    for (std::size_t i = 0; i < written.size(); ++i)
        written[i] = rampValue (static_cast<std::uint32_t> (i));
    ring->write (written.data(), 20000);

    // While the reader copies its 20,000 new samples the writer adds 13,000 more, overwriting the
    // oldest 232 of the copied ones (20,000 + 13,000 - 32,768).
    std::vector<float> copy (TunerRing::readLimit);
    std::uint32_t readTotal = 0;
    const auto read = ring->readNew (
        readTotal, copy.data(), [] (void* context) {
        auto& l = *static_cast<LapWhileCopying*> (context);
        for (int k = 0; k < 13; ++k)
            l.ring->write (l.block.data(), 1000); },
        &lap);
    EXPECT_EQ (read.skipped, 232u);
    EXPECT_EQ (read.copied, 20000u - 232u);
    EXPECT_EQ (copy.front(), rampValue (232));
    EXPECT_EQ (copy[read.copied - 1], rampValue (19999));
    EXPECT_EQ (readTotal, 20000u); // the 13,000 written meanwhile are read next time
}

TEST (TunerRing, aSnapshotHoldsTheWholeRingOldestFirstAndNothingBeforeTheFirstWrite)
{
    auto ring = std::make_unique<TunerRing>();
    std::vector<float> copy (TunerRing::size, -1.0f);
    EXPECT_FALSE (ring->snapshot (copy.data()));
    EXPECT_EQ (copy.front(), -1.0f);

    std::vector<float> written (40000);
    for (std::size_t i = 0; i < written.size(); ++i)
        written[i] = rampValue (static_cast<std::uint32_t> (i));
    ring->write (written.data(), 30000);
    ring->write (written.data() + 30000, 10000);
    kestrune::testing::ScopedAllocationCounter counter;
    ASSERT_TRUE (ring->snapshot (copy.data()));
    EXPECT_EQ (counter.count(), 0);
    for (int i = 0; i < TunerRing::size; ++i)
        ASSERT_EQ (copy[static_cast<std::size_t> (i)], rampValue (static_cast<std::uint32_t> (40000 - TunerRing::size + i))) << i;
}

// Built under ThreadSanitizer too (build/tsan): the writer's bursts, some longer than the ring,
// race an incremental reader; every sample it is handed must be the one written for its total.
TEST (TunerRing, aReaderRacingTheWriterIsHandedOnlySamplesAsWrittenAndAccountsForEveryOther)
{
    auto ring = std::make_unique<TunerRing>();
    constexpr std::uint32_t totalToWrite = 3'000'000;
    std::atomic<bool> writerDone { false };

    std::thread writer ([&] {
        std::vector<float> block (40000);
        const int bursts[] = { 1, 64, 480, 4096, 33000, 40000, 17, 2048, 32769 };
        std::uint32_t total = 0;
        for (std::size_t k = 0; total < totalToWrite; ++k)
        {
            const auto n = static_cast<std::uint32_t> (bursts[k % std::size (bursts)]);
            for (std::uint32_t i = 0; i < n; ++i)
                block[i] = rampValue (total + i);
            ring->write (block.data(), static_cast<int> (n));
            total += n;
            if (k % 7 == 0)
                std::this_thread::yield();
        }
        writerDone.store (true);
    });

    std::vector<float> copy (TunerRing::readLimit);
    std::uint32_t readTotal = 0;
    std::uint64_t delivered = 0, skipped = 0, reads = 0;
    bool allAsWritten = true;
    for (bool last = false; ! last;)
    {
        last = writerDone.load();
        const std::uint32_t before = readTotal;
        const auto read = ring->readNew (readTotal, copy.data());
        ++reads;
        // Every sample between the two totals is either handed over or counted as skipped.
        if (read.copied + read.skipped != readTotal - before)
        {
            ADD_FAILURE() << "read " << reads << " copied " << read.copied << " skipped " << read.skipped
                          << " of " << (readTotal - before);
            break;
        }
        for (std::uint32_t i = 0; i < read.copied && allAsWritten; ++i)
            allAsWritten = copy[i] == rampValue (before + read.skipped + i);
        delivered += read.copied;
        skipped += read.skipped;
    }
    writer.join();
    EXPECT_TRUE (allAsWritten);
    EXPECT_GE (readTotal, totalToWrite);
    EXPECT_EQ (delivered + skipped, readTotal);
    EXPECT_GT (delivered, 0u);
}
