#pragma once

#include <atomic>

namespace kestruneamp
{
class Delay;

// The delay parameters as the processor reads them once per block.
struct DelayParameters
{
    bool sync = false;            // `delay_sync`: the time follows the tempo
    float division = 5.0f;        // `delay_div`: index into the note divisions ("1/4" is 5)
    float bpm = 120.0f;           // `delay_bpm`: the block's own tempo
    bool hostTempo = false;       // `delay_host_tempo`: follow the host's tempo when it has one
    float timeMs = 350.0f;        // `delay_time_ms`
    float repeatsPercent = 35.0f; // `delay_repeats`
    float darkPercent = 45.0f;    // `delay_dark`
    float offsetMs = 0.0f;        // `delay_offset`
    float mixPercent = 25.0f;     // `delay_mix`
};

// The processor's delay refresh (audio thread, at the start of every block): turns the
// parameters and the host tempo into the delay's settings and touches the delay only where a
// value changed. Values that are not finite are ignored.
class DelayRefresh
{
public:
    static constexpr int numDivisions = 13;

    // Beats of each note division: "1/1", "1/2.", "1/2", "1/2T", "1/4.", "1/4", "1/4T", "1/8.",
    // "1/8", "1/8T", "1/16.", "1/16", "1/16T".
    static float beats (int division) noexcept;

    // The delay time in ms that the parameters ask for, before clamping (not finite when the
    // tempo is 0). hostBpm is 0 when the host reports no tempo.
    static float timeFor (const DelayParameters& parameters, float hostBpm) noexcept;

    // hostBpm: the host's tempo when its play head reports one (negative counts as 0), else 0.
    void apply (Delay& delay, const DelayParameters& parameters, float hostBpm) noexcept;

    // The host tempo of the last block, for the delay panels; any thread (atomic).
    float hostTempo() const noexcept { return shownHostBpm.load (std::memory_order_relaxed); }

private:
    std::atomic<float> shownHostBpm { 0.0f }; // written by the audio thread, read by the delay panels
};
} // namespace kestruneamp
