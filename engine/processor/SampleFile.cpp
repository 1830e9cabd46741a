#include "SampleFile.h"

#include "cabir/ReadIrFromMemory.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace kestruneamp
{
std::optional<SampleFile> readSampleFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->numChannels == 0)
        return std::nullopt;

    // A lying width or channel count would otherwise stall the reader's read loop for good.
    const auto bits = reader->bitsPerSample;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return std::nullopt;
    const auto bytesPerFrame = static_cast<juce::int64> (reader->numChannels) * (bits / 8);
    if (bytesPerFrame > widestIrFrameBytes)
        return std::nullopt;
    const auto frames = std::min ({ reader->lengthInSamples, file.getSize() / bytesPerFrame,
                                    static_cast<juce::int64> (std::numeric_limits<int>::max()) });
    if (frames <= 0)
        return std::nullopt;

    SampleFile read;
    read.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (frames));
    reader->read (&read.samples, 0, read.samples.getNumSamples(), 0, true, true);
    read.rate = reader->sampleRate > 0.0 ? reader->sampleRate : 0.0;
    return read;
}
} // namespace kestruneamp
