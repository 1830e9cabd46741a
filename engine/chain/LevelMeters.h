#pragma once

#include <atomic>

namespace kestruneamp
{
// What the render chain publishes of the levels it hears: the input, gate, compressor, drive,
// limiter and output readings in dB (or linear peaks), the latched clip and activity lamps, and
// the input peak and onset ratio that drive the animated scenes. Written on the audio thread
// only; read by the editors, the consoles and the scenes without a lock.
//
// Protocols: a level is stored whole every call. A lamp is only ever set here; a reader takes it
// by exchanging false in, and the old value says whether it fired since the last take. The scene
// inputs and drive peaks are only ever raised here; a reader that exchanges -1 in sees a negative
// old value when nothing new arrived.
class LevelMeters
{
public:
    static constexpr float floorDb = -90.0f;

    // Any thread (atomic).
    std::atomic<float> inputLevelDb { floorDb };
    std::atomic<bool> inputClipLamp { false };
    std::atomic<float> sceneInputPeak { -1.0f };
    std::atomic<float> sceneInputOnset { -1.0f };
    std::atomic<float> gateGainDb { 0.0f };
    std::atomic<bool> gateCutLamp { false };
    std::atomic<float> compGainDb { 0.0f };
    std::atomic<float> driveInputPeak { 0.0f };
    std::atomic<float> driveOutputPeak { 0.0f };
    std::atomic<float> limiterGainReduction { 0.0f };
    std::atomic<bool> limiterLamp { false };
    std::atomic<float> outputLevelDb { floorDb };
    std::atomic<bool> outputClipLamp { false };

    // Preparation: the scene analysis's coefficients for the rate (48 kHz when not above 0), its
    // state cleared.
    void prepareScene (double sampleRate) noexcept;

    // Audio thread: the input peak of the front channels, the clip lamp, and (while the view is
    // lit by the instrument) the scene inputs from channel 0.
    void measureInput (const float* const* channels, int count, int n, bool clear, bool viewLit) noexcept;

    // Audio thread: the gate's last output gain and its lamp: the gate cut into a signal above its
    // threshold (thresholdDb is the raw parameter; null when the layout lacks it).
    void measureGate (float gain, const std::atomic<float>* thresholdDb) noexcept;

    // Audio thread: the limiter lamp from the published gain reduction, then the output peak of
    // every channel and its clip lamp.
    void measureOutput (const float* const* channels, int count, int n) noexcept;

    // The largest magnitude over n samples of count channels.
    static float peak (const float* const* channels, int count, int n) noexcept;

    // A level as the meters show it: dBFS with a floor of -90 (and -90 for silence).
    static float toDb (float level) noexcept;

    // Raises a published maximum (compare-and-exchange loop).
    static void raise (std::atomic<float>& maximum, float value) noexcept;

private:
    float analyseOnset (const float* samples, int n) noexcept;

    // Scene analysis, audio thread: a 3 kHz high-pass and the fast (5 ms) and slow (150 ms) mean
    // squares of its output; their ratio marks an attack.
    double pole = 0.0, fastCoefficient = 0.0, slowCoefficient = 0.0;
    double x1 = 0.0, y1 = 0.0, fast = 0.0, slow = 0.0;
};
} // namespace kestruneamp
