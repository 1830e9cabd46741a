#pragma once

#include "capture/DelayTable.h"
#include "capture/RigGlides.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace wendmark::rigplayer
{
// Mixes the clean bass under the amp models' signal below a crossover. A plain dry signal would
// comb-filter against a capture, so the latency-aligned dry copy is first turned into one aligned
// clean signal per model slot (the capture's measured lag, polarity and all-pass phase), the two
// are crossfaded exactly like the model slots, and the result meets the model signal in a
// 24 dB/octave Linkwitz–Riley crossover: above it the output stays pure amp.
//
// Switching on fades the crossover path in with the filters parked at 1 Hz (where nearly all of
// it is the high-pass branch, pure amp) and only then glides the crossover up; switching off
// glides it down to 1 Hz before fading out and stopping.
//
// A member of the rig player: prepare, configure and reset run on the message thread with the
// audio stopped (or inside process); everything else on the audio thread.
class CleanBlend
{
public:
    // One state-variable filter stage, low-pass or high-pass: two in series make the crossover's
    // fourth-order Linkwitz–Riley branch.
    struct Svf
    {
        static constexpr int maxChannels = 16;

        double sampleRate = 48000.0;
        int channels = 1;
        double a1 = 0.0, a2 = 0.0, a3 = 0.0;
        double m0 = 0.0, m1 = 0.0, m2 = 1.0;
        std::array<std::array<float, 2>, maxChannels> state {};

        void setup (double fs, int channelCount, bool highPass) noexcept;
        void design (double cutoff) noexcept;
        void clear() noexcept { state = {}; }
    };

    // The lag read from the clean ring for one slot, gliding between two read positions.
    struct SlotLag
    {
        std::int32_t current = 0;
        std::int32_t previous = 0;
        std::int32_t target = 0;
        std::int32_t rampPos = 0;
        std::int64_t lastModel = -1;
    };

    // Any thread (atomic): written by the processor's amp-blend update, read once per chunk.
    std::atomic<float> amount { 0.0f };        // weight of the clean signal below the crossover, 0..1
    std::atomic<float> crossoverHz { 150.0f }; // 20000 or more: the whole band

    // Message thread, audio stopped: sizes the rings and buffers and gives the filters the rate.
    void prepare (int maxBlock, int channelCount, double fs);
    // Message thread, audio stopped: settled at the current settings.
    void configure() noexcept;
    void reset() noexcept;

    // ---- Audio thread ---------------------------------------------------------------------------
    bool isActive() const noexcept { return active; }
    // Starts when the amount has become positive; then takes the chunk's dry copy into the rings.
    void startAndWrite (const float* const* dry, int n) noexcept;
    // The aligned clean signal of both slots for this chunk, mixed like the model signal.
    void alignSlots (const DelayTable* table, const std::array<std::uint64_t, 2>& models, const SlotMixStep& mix,
                     int numChannels, int n) noexcept;
    // Blends the aligned clean signal into the channels below the crossover.
    void crossover (float* const* channels, int n) noexcept;
    // A channel the host no longer passes: its history and filter states go.
    void clearChannel (int channel) noexcept;

    float* output (int channel) noexcept { return outputs[static_cast<std::size_t> (channel)].data(); }
    DelayLine& delayLine (int slot) noexcept { return delays[static_cast<std::size_t> (slot)]; }
    const DelayLine& delayLine (int slot) const noexcept { return delays[static_cast<std::size_t> (slot)]; }

    // Audio-thread state, public for the player's tests.
    bool active = false;
    bool snapAll = false;
    float mixFade = 0.0f;
    float dryWeight = 0.0f;
    float wetWeight = 1.0f;
    float smoothedHz = 1.0f;
    float designedHz = 1.0f;
    bool fullBand = false;
    std::array<SlotLag, 2> lags {};
    std::array<float, 2> slotGain { 1.0f, 1.0f };
    std::array<std::array<float, 2>, 2> allpass {}; // per slot, the two coefficients now
    std::int32_t maxLag = 2048;
    std::int32_t lagRamp = 480;

private:
    void designAll (float hz) noexcept;
    void buildSlot (int slot, int channel, float* out, int n, const GainStep& gain, const std::array<GainStep, 2>& coefficients) noexcept;
    void crossoverPiece (float* const* channels, int offset, int length, const GainStep& fade, const GainStep& dry,
                         const GainStep& wet) noexcept;
    void cleanFilters (bool denormalsToo) noexcept;

    double sampleRate = 48000.0;
    int channels = 1;
    int maxBlock = 0;
    std::int32_t ringLength = 1;
    std::uint64_t writePos = 0;
    std::array<std::vector<float>, 2> rings;
    std::array<std::vector<float>, 2> outputs;
    std::vector<float> scratch;
    // Per slot and channel, each all-pass's last input and last output.
    std::array<std::array<std::array<std::array<float, 2>, 2>, 2>, 2> allpassState {};
    std::array<DelayLine, 2> delays;
    std::array<bool, 2> snapSlot {};
    std::array<Svf, 4> filters; // two low-pass stages, then two high-pass
    std::int32_t cycle = 0;
};
} // namespace wendmark::rigplayer
