// The rig player's audio path around its two neural stages, with identity captures (a Linear
// capture of one tap at gain 1), raced in the same iterations against a reference:
//
// minimal  one capture, no filters, no bands, the clean blend off: the player's bookkeeping,
//          against copying the stereo block.
// full     both slots crossfaded, an 8th-order high-pass before and low-pass after the models,
//          24 + 24 EQ bands that glide all the time (a new band set every block), and the clean
//          blend on at 150 Hz, against a plain stereo cascade of as many second-order sections
//          (8 unit-filter sections, 48 bands and the crossover's 4 filter stages).
//
// Counters: ns_per_sample (per host sample and channel) and ratio_to_copy or ratio_to_cascade.
#include "capture/EqBandDesign.h"
#include "capture/RigPlayer.h"

#include "ModelFixtures.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using wendmark::rigplayer::RigPlayer;
using wendmark::rigplayer::RigUnit;

constexpr double rate = 48000.0;
constexpr int cascadeSections = 8 + 48 + 4;

double seconds (Clock::time_point from) { return std::chrono::duration<double> (Clock::now() - from).count(); }

wendmark::rigplayer::CaptureFile captureAt (const char* file, const char* gain)
{
    wendmark::rigplayer::CaptureFile capture;
    capture.file = file;
    capture.settings = { { "gain", gain } };
    return capture;
}

RigUnit unitOf (bool full)
{
    RigUnit unit;
    unit.kind = RigUnit::nam;
    wendmark::rigplayer::Control gain;
    gain.name = "gain";
    gain.role = wendmark::rigplayer::Control::gain;
    gain.sweep = 10;
    gain.values = full ? std::vector<std::string> { "0", "10" } : std::vector<std::string> { "0" };
    unit.captures.controls = { gain };
    unit.captures.files = { captureAt ("a.nam", "0") };
    if (full)
    {
        unit.captures.files.push_back (captureAt ("b.nam", "10"));
        unit.high_pass = { .hz = 40.0, .db_per_oct = 48, .placement = "pre" };
        unit.low_pass = { .hz = 6000.0, .db_per_oct = 48, .placement = "post" };
    }
    return unit;
}

std::vector<std::byte> identityCapture()
{
    auto fixture = nam::testing::makeLinear ({ .receptiveField = 1, .bias = false }, 1);
    fixture.model["weights"] = { 1.0f };
    const auto text = fixture.text();
    const auto* first = reinterpret_cast<const std::byte*> (text.data());
    return { first, first + text.size() };
}

wendmark::rigplayer::BandSet bands (double gainDb)
{
    wendmark::rigplayer::BandSet set;
    set.count = wendmark::rigplayer::BandSet::maxBands;
    for (int i = 0; i < set.count; ++i)
        set.bands[static_cast<std::size_t> (i)] = wendmark::rigplayer::designEqBand (1, 50.0 * std::pow (1.3, i), 1.5, gainDb, 0.0, rate);
    return set;
}

struct Channels
{
    explicit Channels (int samples)
    {
        for (int c = 0; c < 2; ++c)
        {
            data[static_cast<std::size_t> (c)].resize (static_cast<std::size_t> (samples));
            for (int i = 0; i < samples; ++i)
                data[static_cast<std::size_t> (c)][static_cast<std::size_t> (i)] = static_cast<float> (0.4 * std::sin (0.05 * i + c) + 0.1 * std::sin (0.9 * i));
            pointers[static_cast<std::size_t> (c)] = data[static_cast<std::size_t> (c)].data();
        }
    }

    std::array<std::vector<float>, 2> data;
    std::array<float*, 2> pointers {};
};

// The player prepared for the block with the unit loaded, every request served at once and run
// until both captures play (and, for the minimal unit, the unused slot has parked).
void settle (RigPlayer& player, bool full, int block)
{
    player.prepare (rate, block, 2);
    player.loadUnit (unitOf (full), {}, {});
    player.setControlValue ("gain", full ? 5.0 : 0.0);
    if (full)
    {
        player.bandMailbox (0).post (bands (3.0));
        player.bandMailbox (1).post (bands (-3.0));
        player.setCleanShare (0.5f);
    }
    const auto capture = std::make_shared<const std::vector<std::byte>> (identityCapture());
    Channels channels (block);
    for (int i = 0; i < 3 * 48000 / block; ++i)
    {
        // The captured block's load pump, the capture built in place of the pool's worker.
        if (auto job = player.takeLoadJob())
        {
            RigPlayer::Loaded loaded;
            static_cast<RigPlayer::LoadJob&> (loaded) = std::move (*job);
            loaded.prepared = wendmark::nam::NamStage::prepareModel (capture, rate, block, 0.0f, 2, wendmark::nam::NamStage::Warm::Light);
            player.onLoaded (std::move (loaded));
        }
        player.process (channels.pointers.data(), 2, block);
    }
}

struct Cascade
{
    struct Section
    {
        float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        std::array<std::array<float, 2>, 2> state {};
    };

    Cascade()
    {
        const auto set = bands (2.0);
        for (int i = 0; i < cascadeSections; ++i)
        {
            const auto& b = set.bands[static_cast<std::size_t> (i % set.count)];
            sections[static_cast<std::size_t> (i)] = { static_cast<float> (b.b0), static_cast<float> (b.b1), static_cast<float> (b.b2),
                                                       static_cast<float> (b.a1), static_cast<float> (b.a2) };
        }
    }

    void process (float* const* channels, int n)
    {
        for (auto& s : sections)
            for (int c = 0; c < 2; ++c)
            {
                float s1 = s.state[static_cast<std::size_t> (c)][0], s2 = s.state[static_cast<std::size_t> (c)][1];
                float* x = channels[c];
                for (int k = 0; k < n; ++k)
                {
                    const float in = x[k];
                    const float y = s.b0 * in + s1;
                    s1 = s.b1 * in - s.a1 * y + s2;
                    s2 = s.b2 * in - s.a2 * y;
                    x[k] = y;
                }
                s.state[static_cast<std::size_t> (c)] = { s1, s2 };
            }
    }

    std::array<Section, cascadeSections> sections;
};

void minimal (benchmark::State& state)
{
    const int block = static_cast<int> (state.range (0));
    RigPlayer player;
    settle (player, false, block);
    Channels played (block), source (block), copied (block);
    double playerTime = 0.0, copyTime = 0.0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        player.process (played.pointers.data(), 2, block);
        benchmark::DoNotOptimize (played.pointers.data());
        playerTime += seconds (start);

        start = Clock::now();
        for (int c = 0; c < 2; ++c)
            std::memcpy (copied.pointers[static_cast<std::size_t> (c)], source.pointers[static_cast<std::size_t> (c)],
                         static_cast<std::size_t> (block) * sizeof (float));
        benchmark::DoNotOptimize (copied.pointers.data());
        copyTime += seconds (start);
    }
    state.counters["ns_per_sample"] = playerTime * 1e9 / (static_cast<double> (state.iterations()) * block * 2);
    state.counters["ratio_to_copy"] = playerTime / copyTime;
}

void full (benchmark::State& state)
{
    const int block = static_cast<int> (state.range (0));
    RigPlayer player;
    settle (player, true, block);
    if (! player.cleanBlend().isActive() || player.slotStates().mix != 0.5)
    {
        state.SkipWithError ("the full configuration did not settle");
        return;
    }
    Cascade cascade;
    Channels played (block), filtered (block);
    double playerTime = 0.0, cascadeTime = 0.0;
    int turn = 0;
    for (auto _ : state)
    {
        // Keeps the bands gliding: a new set each block (posted outside the timed call).
        player.bandMailbox (turn & 1).post (bands ((turn & 2) != 0 ? 3.0 : 2.5));
        ++turn;

        auto start = Clock::now();
        player.process (played.pointers.data(), 2, block);
        benchmark::DoNotOptimize (played.pointers.data());
        playerTime += seconds (start);

        start = Clock::now();
        cascade.process (filtered.pointers.data(), block);
        benchmark::DoNotOptimize (filtered.pointers.data());
        cascadeTime += seconds (start);
    }
    state.counters["ns_per_sample"] = playerTime * 1e9 / (static_cast<double> (state.iterations()) * block * 2);
    state.counters["ratio_to_cascade"] = playerTime / cascadeTime;
}
} // namespace

BENCHMARK (minimal)->ArgName ("block")->RangeMultiplier (2)->Range (32, 1024)->Unit (benchmark::kMicrosecond);
BENCHMARK (full)->ArgName ("block")->RangeMultiplier (2)->Range (32, 1024)->Unit (benchmark::kMicrosecond);
