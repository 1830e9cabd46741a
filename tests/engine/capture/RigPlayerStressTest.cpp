// The rig player's message-side operations against its audio thread, for the thread sanitizer:
// the audio thread processes random block sizes and channel counts while the message thread
// walks the dial, switches the crossfade between smooth and hard, serves and fails load requests,
// changes sections' bands, turns the clean blend on and off, rebuilds the delay table, collects
// garbage and unloads and reloads the unit.
#include "RigHarness.h"

#include "capture/EqBandDesign.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace capture::testing;

TEST (RigPlayerStress, messageSideOperationsRaceTheAudioThreadWithoutHarm)
{
    auto unit = dialUnit ({ 0, 10, 20 }, 20);
    unit.high_pass = { .hz = 40.0, .db_per_oct = 24, .placement = "pre" };
    RigHarness h (unit, { 1.0f, 2.0f, 4.0f }, 44100.0, 128, 2, 8);
    auto& player = h.player;

    std::atomic<bool> stop { false };
    std::atomic<int> calls { 0 };
    std::int64_t audioAllocations = 0;
    bool finite = true;
    std::thread audio ([&] {
        std::mt19937 random (3);
        std::vector<float> left (600), right (600);
        float* pointers[] = { left.data(), right.data() };
        while (! stop.load())
        {
            const int n = static_cast<int> (random() % 600);
            const int channels = 1 + static_cast<int> (random() % 2);
            for (int k = 0; k < n; ++k)
                left[static_cast<std::size_t> (k)] = right[static_cast<std::size_t> (k)] = 0.1f * static_cast<float> (k % 50);
            kestrune::testing::ScopedAllocationCounter counter;
            player.process (pointers, channels, n);
            audioAllocations += counter.count();
            for (int k = 0; k < n; ++k)
                finite = finite && std::isfinite (left[static_cast<std::size_t> (k)]);
            calls.fetch_add (1);
        }
    });

    std::mt19937 random (5);
    for (int i = 0; i < 400; ++i)
    {
        switch (random() % 8)
        {
            case 0: player.setControlValue ("gain", static_cast<double> (random() % 21)); break;
            case 1:
            case 2:
                if (random() % 4 == 0)
                    h.failing = { 1 + random() % 3 };
                else
                    h.failing.clear();
                h.serve();
                break;
            case 3:
            {
                wendmark::rigplayer::BandSet set;
                set.count = static_cast<int> (random() % 25);
                for (int b = 0; b < set.count; ++b)
                    set.bands[static_cast<std::size_t> (b)] = wendmark::rigplayer::designEqBand (1, 100.0 + 50 * b, 2.0, static_cast<double> (random() % 13) - 6.0, 0.0, 44100.0);
                player.bandMailbox (static_cast<int> (random() % 2)).post (set);
                break;
            }
            case 4:
                player.setCleanShare (random() % 2 == 0 ? 0.0f : 0.5f);
                player.setCleanSplitHz (random() % 3 == 0 ? 20000.0f : 150.0f);
                break;
            case 5:
                player.rebuildDelayTable();
                player.collectGarbage();
                break;
            case 6:
                if (random() % 8 == 0)
                {
                    player.unload();
                    player.loadUnit (unit, {}, {});
                }
                break;
            default: player.setSmoothing (random() % 2 == 0); break;
        }
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    stop.store (true);
    audio.join();

    EXPECT_GT (calls.load(), 100);
    EXPECT_TRUE (finite);
    if (kestrune::testing::allocationCountingWorks())
    {
        EXPECT_EQ (audioAllocations, 0);
    }
}
