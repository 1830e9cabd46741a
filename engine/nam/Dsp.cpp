#include "nam/Dsp.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace nam
{
namespace
{
thread_local bool prewarmOnResetDefault = true;
} // namespace

DSP::DSP (int in_channels_, int out_channels_, double expected_sample_rate_)
    : expected_sample_rate (expected_sample_rate_),
      prewarm_on_reset (prewarmOnResetDefault),
      in_channels (in_channels_),
      out_channels (out_channels_)
{
    if (in_channels <= 0 || out_channels <= 0)
        throw std::runtime_error ("Channel counts must be positive");
}

void DSP::prewarm()
{
    if (max_buffer_size == 0)
        SetMaxBufferSize (4096);

    const int samples = GetPrewarmSamples();
    if (samples <= 0)
        return;

    // Whole blocks of the largest size only: a network never sees a shorter last block here.
    const int block = std::max (max_buffer_size, 1);
    std::vector<std::vector<float>> inputs (static_cast<size_t> (in_channels), std::vector<float> (static_cast<size_t> (block), 0.0f));
    std::vector<std::vector<float>> outputs (static_cast<size_t> (out_channels), std::vector<float> (static_cast<size_t> (block), 0.0f));
    std::vector<float*> inputPointers, outputPointers;
    for (auto& channel : inputs)
        inputPointers.push_back (channel.data());
    for (auto& channel : outputs)
        outputPointers.push_back (channel.data());

    for (long done = 0; done < samples; done += block)
        process (inputPointers.data(), outputPointers.data(), block);
}

void DSP::process (float** input, float** output, int num_frames)
{
    if (num_frames < 1)
        return;

    const int shared = std::min (in_channels, out_channels);
    for (int c = 0; c < shared; ++c)
        std::copy (input[c], input[c] + num_frames, output[c]);
    for (int c = shared; c < out_channels; ++c)
        std::fill (output[c], output[c] + num_frames, 0.0f);
}

void DSP::Reset (double sample_rate, int max_buffer_size_)
{
    reset_sample_rate = sample_rate;
    has_reset_sample_rate = true;
    SetMaxBufferSize (max_buffer_size_);
    if (prewarm_on_reset)
        prewarm();
}

void DSP::ResetAndPrewarm (double sample_rate, int max_buffer_size_)
{
    const bool remembered = prewarm_on_reset;
    SetPrewarmOnReset (true);
    try
    {
        Reset (sample_rate, max_buffer_size_);
    }
    catch (...)
    {
        SetPrewarmOnReset (remembered);
        throw;
    }
    SetPrewarmOnReset (remembered);
}

void DSP::SetPrewarmOnReset (bool prewarm) { prewarm_on_reset = prewarm; }

void DSP::SetMaxBufferSize (int size) { max_buffer_size = size; }

void DSP::SetLoudness (double value)
{
    loudness = value;
    has_loudness = true;
}

double DSP::GetLoudness() const
{
    if (! has_loudness)
        throw std::runtime_error ("Asked for loudness of a model that doesn't know how loud it is!");
    return loudness;
}

void DSP::SetInputLevel (double value) { input_level = { true, static_cast<float> (value) }; }

void DSP::SetOutputLevel (double value) { output_level = { true, static_cast<float> (value) }; }

ScopedPrewarmOnResetDefault::ScopedPrewarmOnResetDefault (bool value) : saved (prewarmOnResetDefault)
{
    prewarmOnResetDefault = value;
}

ScopedPrewarmOnResetDefault::~ScopedPrewarmOnResetDefault() { prewarmOnResetDefault = saved; }

bool ScopedPrewarmOnResetDefault::current() { return prewarmOnResetDefault; }
} // namespace nam
