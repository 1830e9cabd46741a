#pragma once

namespace nam
{
// The base of every neural network: a fixed number of input and output channels of 32-bit float
// samples, the model's metadata (loudness, input and output level in dBu, the rate it was trained
// at), the largest block the host will pass, and the prewarm that runs a network with memory over
// silence after a reset so that its first real output carries no start-up transient.
//
// A network is used by one thread at a time: built and reset on a loader thread, then played only
// on the audio thread.
class DSP
{
public:
    // Throws std::runtime_error "Channel counts must be positive" when either count is below 1.
    DSP (int in_channels, int out_channels, double expected_sample_rate);
    virtual ~DSP() = default;

    DSP (const DSP&) = delete;
    DSP& operator= (const DSP&) = delete;

    // Runs GetPrewarmSamples() of silence through process in whole blocks of the maximum size.
    // Allocates its scratch: preparation, not the audio callback.
    virtual void prewarm();

    // input holds one pointer per input channel, output one per output channel, each num_frames
    // long. The base copies the shared channels through and silences the rest.
    virtual void process (float** input, float** output, int num_frames);

    virtual int GetPrewarmSamples() { return 0; }

    // Stores the rate, sizes for max_buffer_size and prewarms when prewarm-on-reset is set.
    virtual void Reset (double sample_rate, int max_buffer_size);
    virtual void SetPrewarmOnReset (bool prewarm);
    virtual void SetMaxBufferSize (int max_buffer_size);

    // Reset with prewarming forced on; the flag is restored afterwards, also when Reset throws.
    void ResetAndPrewarm (double sample_rate, int max_buffer_size);
    bool GetPrewarmOnReset() const { return prewarm_on_reset; }

    void SetLoudness (double value);
    bool HasLoudness() const { return has_loudness; }
    // Throws when the model file gave no loudness; test HasLoudness first.
    double GetLoudness() const;

    // Levels are kept at float precision: 0.1 reads back as 0.10000000149011612.
    void SetInputLevel (double value);
    void SetOutputLevel (double value);
    bool HasInputLevel() const { return input_level.have; }
    bool HasOutputLevel() const { return output_level.have; }
    double GetInputLevel() const { return input_level.level; }
    double GetOutputLevel() const { return output_level.level; }

    double GetExpectedSampleRate() const { return expected_sample_rate; }
    int NumInputChannels() const { return in_channels; }
    int NumOutputChannels() const { return out_channels; }

protected:
    struct Level
    {
        bool have = false;
        float level = 0.0f;
    };

    bool has_loudness = false;
    double loudness = 0.0;
    double expected_sample_rate;
    bool has_reset_sample_rate = false;
    double reset_sample_rate = -1.0;
    int max_buffer_size = 0;
    bool prewarm_on_reset;
    const int in_channels;
    const int out_channels;
    Level input_level;
    Level output_level;
};

// For the life of the scope, networks constructed on the calling thread start with the given
// prewarm-on-reset flag. Each thread's default starts as true; scopes nest and each restores what
// it found, so a loader thread can build under a scope without touching other threads.
class ScopedPrewarmOnResetDefault
{
public:
    explicit ScopedPrewarmOnResetDefault (bool value);
    ~ScopedPrewarmOnResetDefault();

    ScopedPrewarmOnResetDefault (const ScopedPrewarmOnResetDefault&) = delete;
    ScopedPrewarmOnResetDefault& operator= (const ScopedPrewarmOnResetDefault&) = delete;

    // The calling thread's current default.
    static bool current();

private:
    bool saved;
};
} // namespace nam
