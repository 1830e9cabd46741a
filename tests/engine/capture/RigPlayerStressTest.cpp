// The rig player's message-side operations against its audio thread, for the thread sanitizer:
// the audio thread processes random block sizes and channel counts while the message thread
// walks the dial, switches the crossfade between smooth and hard, serves and fails load requests,
// changes sections' bands, turns the clean blend on and off, rebuilds the delay table, collects
// garbage and unloads and reloads the unit. And a preparation on a host's thread against the
// message side, as a plug-in host activates the player while the message thread's timer runs.
#include "RigHarness.h"

#include "capture/EqBandDesign.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>

using namespace capture::testing;
using wendmark::rigplayer::RigPlayer;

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

    // At least 400 message-side operations, and on until the audio thread ran 100 calls alongside
    // them: a loaded machine may give it fewer in the first 400 (20 s at most).
    std::mt19937 random (5);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    for (int i = 0; i < 400 || (calls.load() <= 100 && std::chrono::steady_clock::now() < deadline); ++i)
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

// The host's thread prepares at changing rates and block sizes while the message thread installs
// captures (filling the stages' retire lists), moves a measured tone section (staging responses on
// the filter convolvers) and collects garbage. Under the thread sanitizer a preparation that
// touched the retire lists or the staged responses alongside the message thread is reported.
TEST (RigPlayerStress, aPreparationOnAHostThreadAndTheMessageSideNeverOverlap)
{
    auto unit = dialUnit ({ 0, 10, 20 }, 20);
    wendmark::rigplayer::Section body;
    body.name = "body";
    body.sweep = 8;
    body.placement = "pre";
    body.grid = { 20.0, 20000.0, 4 };
    body.positions = { { .value = "", .norm = 0.25, .db = { 2, 2, 2, 2 } }, { .value = "", .norm = 0.75, .db = { 6, 0, 6, 0 } } };
    body.default_ = "4";
    unit.tone = { body };

    RigPlayer player;
    player.prepare (48000.0, 128, 2);
    player.loadUnit (unit, [] (const std::string&) { return linearCapture (1.0f, 8); }, {});

    std::atomic<bool> stop { false };
    std::thread host ([&] {
        for (int i = 0; ! stop.load() && i < 24; ++i)
            player.prepare (i % 2 == 0 ? 44100.0 : 48000.0, i % 3 == 0 ? 64 : 128, 2);
    });

    std::mt19937 random (7);
    for (int i = 0; i < 200; ++i)
    {
        player.postLoadRequest (1 + random() % 3, static_cast<int> (random() % 2));
        if (auto job = player.takeLoadJob())
            player.onLoaded (RigPlayer::runLoadJob (std::move (*job)));
        player.setControlValue ("body", static_cast<double> (random() % 9));
        player.collectGarbage();
    }
    stop.store (true);
    host.join();

    // The last preparation holds: audio plays through everything it sized.
    player.prepare (48000.0, 128, 2);
    std::vector<float> left (128, 0.25f), right (128, 0.25f);
    float* pointers[] = { left.data(), right.data() };
    for (int i = 0; i < 20; ++i)
        player.process (pointers, 2, 128);
    EXPECT_TRUE (std::all_of (left.begin(), left.end(), [] (float x) { return std::isfinite (x); }));
}
