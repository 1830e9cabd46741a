// The neural stage's hand-over under load, for the thread and address sanitizers: an audio thread
// processes random block sizes and channel counts while the message thread installs, clears and
// collects slots that a worker thread builds.
#include "StageFixtures.h"

#include "capture/NamStage.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

using capture::testing::Block;
using capture::testing::buildSlot;
using capture::testing::TestFir;
using wendmark::nam::NamStage;

TEST (NamStageStress, slotsHandedOverWhileAudioRunsAreFreedOnceEachAndNeverByTheAudioThread)
{
    const int networksBefore = TestFir::alive();
    std::int64_t audioAllocations = 0;
    int destroyedByAudio = 0;
    int processCalls = 0;
    int installs = 0;
    {
        NamStage stage;
        stage.prepare (44100.0, 256, 2);

        std::atomic<bool> stop { false };
        std::mutex queueLock; // between the worker and the message thread only
        std::deque<NamStage::PreparedHandle> built;

        std::thread audio ([&] {
            std::mt19937 random (1);
            const Block source (256);
            Block block (256);
            while (! stop.load())
            {
                const int samples = static_cast<int> (random() % 257);
                const int channels = static_cast<int> (random() % 3);
                for (int c = 0; c < 2; ++c)
                    std::copy (source.data[static_cast<std::size_t> (c)].begin(), source.data[static_cast<std::size_t> (c)].end(),
                               block.channel (c).begin());

                kestrune::testing::ScopedAllocationCounter counter;
                stage.process (block.pointers(), channels, samples, (random() & 1) != 0);
                const auto latency = stage.latencySamples();
                audioAllocations += counter.count();
                ASSERT_TRUE (latency == 0 || latency == NamStage::rateMatch (44100.0, 48000.0).latency);
                ++processCalls;
            }
            destroyedByAudio = TestFir::destroyedOnThisThread();
        });

        std::thread worker ([&] {
            std::mt19937 random (2);
            while (! stop.load())
            {
                const float tap = 0.1f + 0.1f * static_cast<float> (random() % 8);
                const int field = static_cast<int> (random() % 400);
                // Built for another rate, block or channel count, the slot is re-configured at install.
                auto handle = buildSlot ({ .taps = { tap, 0.5f * tap }, .loudness = -18.0, .receptiveField = field },
                                         random() % 2 == 0 ? 44100.0 : 48000.0, random() % 2 == 0 ? 256 : 100,
                                         static_cast<int> (1 + random() % 2));
                ASSERT_NE (handle, nullptr);
                std::lock_guard lock (queueLock);
                if (built.size() < 4)
                    built.push_back (std::move (handle));
            }
        });

        std::mt19937 random (3);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (1500);
        while (installs < 200 && std::chrono::steady_clock::now() < until)
        {
            switch (random() % 6)
            {
                case 0:
                    stage.clearModel();
                    break;
                case 1:
                    stage.collectGarbage();
                    break;
                default:
                {
                    NamStage::PreparedHandle next;
                    {
                        std::lock_guard lock (queueLock);
                        if (! built.empty())
                        {
                            next = std::move (built.front());
                            built.pop_front();
                        }
                    }
                    if (next != nullptr)
                    {
                        EXPECT_TRUE (stage.install (std::move (next)));
                        ++installs;
                    }
                    else
                    {
                        std::this_thread::yield();
                    }
                }
            }
            EXPECT_LE (stage.liveNetworks(), 2);
        }

        stop.store (true);
        audio.join();
        worker.join();
        built.clear();
    }

    RecordProperty ("installs", installs);
    RecordProperty ("process_calls", processCalls);
    EXPECT_GT (installs, 10);
    EXPECT_GT (processCalls, 100);
    EXPECT_EQ (audioAllocations, 0);
    EXPECT_EQ (destroyedByAudio, 0) << "retired slots die on the message thread";
    EXPECT_EQ (TestFir::alive(), networksBefore) << "every network, and with it every slot, was freed";
}
