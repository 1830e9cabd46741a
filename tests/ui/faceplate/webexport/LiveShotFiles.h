#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

namespace kestrune::testing
{
// A 16-bit WAV riff: a sine in the first channel and silence in the others.
inline juce::File writeRiff (const juce::File& file, int channels, double rate, int frames)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::AudioBuffer<float> audio (channels, frames);
    audio.clear();
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, 0.5f * std::sin (static_cast<float> (i) * 0.0628f));
    juce::WavAudioFormat wav;
    const std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, static_cast<unsigned int> (channels), 16, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, frames);
    return file;
}
} // namespace kestrune::testing
