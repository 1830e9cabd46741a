#pragma once

#include "EqSectionDesign.h"
#include "EqSpec.h"

#include <array>
#include <cstdint>

namespace kestruneamp
{
// The amp EQ: a bank of 13 second-order sections for up to two channels, designed from an
// EqSpec. Slots 0-3 are the high-pass cascade, 4-7 the low-pass cascade, 8 the low shelf, 9-11
// the bells and 12 the high shelf, run in that order. The processor's bank lives on the audio
// thread (prepare, design and process run there in sequence); the editor's EQ section owns its
// own one-channel bank on the message thread, only to draw the curve.
class AmpEq
{
public:
    using Coeffs = Biquad;

    struct Section
    {
        Coeffs coeffs;
        float s1 = 0.0f;
        float s2 = 0.0f;
    };

    static constexpr int numSlots = 13;
    static constexpr int highPassSlot = 0;
    static constexpr int lowPassSlot = 4;
    static constexpr int lowShelfSlot = 8;
    static constexpr int firstBellSlot = 9;
    static constexpr int highShelfSlot = 12;

    // Rate (48 kHz when not above 0) and channel count (1 or 2); design afterwards.
    void setRate (double sampleRate) noexcept { rate = sampleRate > 0.0 ? sampleRate : 48000.0; }
    void setChannelCount (int count) noexcept { channels = count >= 2 ? 2 : 1; }

    // Designs all 13 slots from the EQ description at the bank's rate and keeps it; with clearStates
    // the state of every section of both channels is zeroed.
    void design (const EqSpec& spec, bool clearStates) noexcept;

    // Fills four slots from `firstSlot` with a cut cascade; stages the slope lacks are identity
    // and disabled.
    void designCutoff (int firstSlot, bool on, bool highPass, int slopeDbPerOctave, double hz) noexcept;

    static Coeffs designBell (double hz, double rate, double q, double linearGain) noexcept
    {
        return eqdesign::bell (hz, rate, q, linearGain);
    }

    // Runs the enabled slots over min(channel count, numChannels) channels in place.
    void process (float* const* channelData, int numChannels, int n) noexcept;

    // The curve the editor draws: the sum of the enabled slots' responses (0-12, or the cut
    // filters 0-7 only), with f clamped to [1 Hz, 0.499 * rate].
    double responseDb (double hz) const noexcept;
    double nativeResponseDb (double hz) const noexcept;

    // |H(e^jw)| of one section at the normalised angle w; NaN for an infinite or NaN angle.
    static double sectionMagnitude (const Coeffs& c, double omega) noexcept;

    bool isEnabled (int slot) const noexcept { return enabled[static_cast<std::size_t> (slot)] == 1; }
    const Coeffs& designed (int slot) const noexcept { return designedCoeffs[static_cast<std::size_t> (slot)]; }
    const Section& section (int slot, int channel) const noexcept { return sections[index (slot, channel)]; }
    const EqSpec& spec() const noexcept { return storedSpec; }
    double sampleRate() const noexcept { return rate; }
    int channelCount() const noexcept { return channels; }

private:
    static std::size_t index (int slot, int channel) noexcept { return static_cast<std::size_t> (slot * 2 + channel); }
    void setSlot (int slot, bool on, const Coeffs& c) noexcept;
    double sumResponse (double hz, int lastSlot) const noexcept;

    std::array<std::uint8_t, numSlots> enabled {};
    std::array<Coeffs, numSlots> designedCoeffs {};
    std::array<Section, numSlots * 2> sections {}; // slot-major: slot 0 ch 0, slot 0 ch 1, ...
    EqSpec storedSpec;
    double rate = 48000.0;
    std::int32_t channels = 2;
};
} // namespace kestruneamp
