#include "cabir/ReadIrFromMemory.h"

#include "cabir/IrChunks.h"

#include <new>

namespace kestruneamp
{
namespace
{
constexpr double lowestRate = 8000.0, highestRate = 768000.0, longestSeconds = 5.0;

bool withinLimits (const juce::AudioFormatReader& reader, const IrChunks& chunks)
{
    const auto bits = reader.bitsPerSample;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    if (reader.numChannels < 1 || reader.lengthInSamples < 1)
        return false;
    if (! (reader.sampleRate >= lowestRate && reader.sampleRate <= highestRate))
        return false;
    if (static_cast<double> (reader.lengthInSamples) > longestSeconds * reader.sampleRate)
        return false;

    const auto frameBytes = static_cast<std::int64_t> (reader.numChannels) * (bits / 8);
    if (frameBytes > widestIrFrameBytes)
        return false;
    if (reader.lengthInSamples > chunks.dataBytes / frameBytes)
        return false; // the header claims more frames than the file holds
    if (chunks.commonFrames >= 0
        && (chunks.commonFrameBytes <= 0 || chunks.commonFrames > chunks.dataBytes / chunks.commonFrameBytes))
        return false; // an AIFF whose sound data was cut short
    return true;
}

std::unique_ptr<juce::AudioFormatReader> open (const void* bytes, std::size_t size)
{
    IrChunks chunks;
    auto reader = openCheckedIrReader (bytes, size, chunks);
    if (reader == nullptr || ! withinLimits (*reader, chunks))
        return nullptr;
    return reader;
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> openCheckedIrReader (const void* bytes, std::size_t size, IrChunks& chunks)
{
    const auto found = findIrChunks (bytes, size);
    if (! found)
        return nullptr;
    chunks = *found;

    auto stream = std::make_unique<juce::MemoryInputStream> (bytes, size, false);
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.get(), false));
    if (reader == nullptr)
    {
        stream->setPosition (0);
        reader.reset (juce::AiffAudioFormat().createReaderFor (stream.get(), false));
    }
    if (reader == nullptr)
        return nullptr;
    stream.release(); // the reader owns it now
    return reader;
}

std::unique_ptr<juce::AudioFormatReader> readIrFromMemory (const void* bytes, std::size_t size)
{
    try
    {
        return open (bytes, size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

std::optional<DecodedIr> decodeIr (const void* bytes, std::size_t size)
{
    try
    {
        const auto reader = open (bytes, size);
        if (reader == nullptr)
            return std::nullopt;

        const auto n = static_cast<int> (reader->lengthInSamples);
        DecodedIr decoded;
        decoded.samples.resize (static_cast<std::size_t> (n));
        float* channel0[] = { decoded.samples.data() };
        if (! reader->read (channel0, 1, 0, n))
            return std::nullopt;
        decoded.rate = reader->sampleRate;
        return decoded;
    }
    catch (const std::bad_alloc&)
    {
        return std::nullopt;
    }
}
} // namespace kestruneamp
