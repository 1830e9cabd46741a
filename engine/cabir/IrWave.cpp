#include "cabir/IrWave.h"

#include "cabir/IrChunks.h"
#include "cabir/ReadIrFromMemory.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace kestruneamp
{
namespace
{
std::optional<IrWave> decode (const void* bytes, std::size_t size)
{
    IrChunks chunks;
    const auto reader = openCheckedIrReader (bytes, size, chunks);
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels < 1)
        return std::nullopt;
    // Only the sample widths the framework's readers really step through: a width read from a
    // lying header (a negative 16-bit field taken as unsigned) would make its frame so wide that
    // the reader's read loop never advances.
    const auto bits = reader->bitsPerSample;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return std::nullopt;

    IrWave wave;
    wave.rate = reader->sampleRate > 0.0 && std::isfinite (reader->sampleRate) ? reader->sampleRate : 44100.0;
    const auto frameBytes = static_cast<std::int64_t> (reader->numChannels) * (bits / 8);
    if (frameBytes > widestIrFrameBytes)
        return std::nullopt;
    wave.channels = static_cast<int> (reader->numChannels);
    wave.bitsPerSample = static_cast<int> (bits);

    // The header's length, at most 20 seconds, and never more than the sample data holds.
    auto frames = std::min<std::int64_t> (reader->lengthInSamples, chunks.dataBytes / frameBytes);
    frames = static_cast<std::int64_t> (std::min (static_cast<double> (frames), std::floor (IrWave::longestSeconds * wave.rate)));
    if (frames <= 0)
        return std::nullopt;

    wave.peaks.assign (static_cast<std::size_t> (frames), 0.0f);
    const int block = std::max (1, 65536 / wave.channels);
    juce::AudioBuffer<float> buffer (wave.channels, block);
    for (std::int64_t start = 0; start < frames; start += block)
    {
        const auto n = static_cast<int> (std::min<std::int64_t> (block, frames - start));
        buffer.clear();
        if (! reader->read (buffer.getArrayOfWritePointers(), wave.channels, start, n))
            return std::nullopt;
        for (int c = 0; c < wave.channels; ++c)
        {
            const float* samples = buffer.getReadPointer (c);
            for (int k = 0; k < n; ++k)
            {
                auto& peak = wave.peaks[static_cast<std::size_t> (start + k)];
                peak = std::max (peak, std::abs (samples[k]));
            }
        }
    }
    return wave;
}
} // namespace

std::optional<IrWave> decodeIrWave (const void* bytes, std::size_t size)
{
    try
    {
        return decode (bytes, size);
    }
    catch (const std::bad_alloc&)
    {
        return std::nullopt;
    }
}
} // namespace kestruneamp
