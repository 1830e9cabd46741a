#pragma once

#include <cstdint>

namespace kestruneamp
{
// A second-order Butterworth high-pass followed by a second-order Butterworth low-pass, run in
// place over up to two channels. Each section fades in and out over 15 ms when switched and
// glides geometrically to a new corner, so a knob can move while the bass plays. The render
// chain keeps several of them (sub-sonic filters, the post-cabinet bass filter, the guitar
// input filter). Audio thread only; prepare while no audio runs.
class HpLpFilter
{
public:
    struct Spec
    {
        bool hpOn = false;
        double hpHz = 22.0;
        bool lpOn = false;
        double lpHz = 4500.0;
    };

    struct Channel
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double z1 = 0.0, z2 = 0.0;
    };

    struct Section
    {
        std::uint8_t kind = 1;     // 1 high-pass, 0 low-pass
        float mix = 0.0f;          // wet share: output = x + (y - x) * mix
        double designedHz = 100.0; // the corner the coefficients were made for (unclamped)
        Channel channels[2];
        std::int32_t framePosition = 0; // samples done in the current 32-sample frame
    };

    static constexpr int frameLength = 32;

    HpLpFilter() noexcept { lp.kind = 0; }

    // Sets the rate (48 kHz when not above 0), the 15 ms crossfade step and the glide
    // coefficient; the next process designs both sections afresh.
    void prepare (double sampleRate) noexcept;

    // Filters channels 0 .. min(count, 2) - 1 over n samples in place.
    void process (float* const* channels, int count, int n, const Spec& spec) noexcept;

    // Runs one section over a block in place (see the class comment); count is 0 .. 2.
    static void run (Section& section, float* const* channels, int count, int n, bool on, double wantedHz,
                     double rate, float crossfadeStep, double glideCoefficient) noexcept;

    // Writes the design rule's coefficients for the wanted frequency into both channel records.
    static void design (Section& section, double wantedHz, double rate) noexcept;

    const Section& highPass() const noexcept { return hp; }
    const Section& lowPass() const noexcept { return lp; }
    double sampleRate() const noexcept { return rate; }
    double glideCoefficient() const noexcept { return glide; }
    float crossfadeStep() const noexcept { return step; }

private:
    Section hp;
    Section lp;
    double rate = 48000.0;
    double glide = 0.9;
    float step = 0.001f;
    bool designed = false;
};
} // namespace kestruneamp
