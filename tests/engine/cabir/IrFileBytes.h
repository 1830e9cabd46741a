#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Impulse-response files written byte by byte, so that tests can make every variant the readers
// meet and every header that lies about its contents.
namespace kestrune::testing
{
struct IrFormat
{
    int bits = 24;
    bool floating = false;
    int channels = 1;
    double rate = 48000.0;
};

class ByteWriter
{
public:
    void tag (const char* t) { bytes.append (t, 4); }
    void little (std::uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            byte (static_cast<std::uint8_t> (v >> (8 * i)));
    }
    void big (std::uint64_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            byte (static_cast<std::uint8_t> (v >> (8 * i)));
    }
    void byte (std::uint8_t b) { bytes.append (&b, 1); }
    void append (const juce::MemoryBlock& other) { bytes.append (other.getData(), other.getSize()); }
    juce::MemoryBlock bytes;
};

// One sample as the file stores it: 8-bit WAV unsigned, everything else signed or float.
inline void writeSample (ByteWriter& w, float x, const IrFormat& f, bool bigEndian, bool unsigned8)
{
    std::uint64_t v = 0;
    if (f.floating)
    {
        std::uint32_t u;
        std::memcpy (&u, &x, 4);
        v = u;
    }
    else
    {
        const double scale = std::ldexp (1.0, f.bits - 1);
        auto q = static_cast<std::int64_t> (std::lround (std::clamp (static_cast<double> (x), -1.0, 1.0 - 1.0 / scale) * scale));
        if (f.bits == 8 && unsigned8)
            q += 128;
        v = static_cast<std::uint64_t> (q);
    }
    if (bigEndian)
        w.big (v, f.bits / 8);
    else
        w.little (v, f.bits / 8);
}

// Frames of channel 0 = samples, the other channels carry -samples.
// Gathered in a vector: a block grown a sample at a time is copied whole at every step under the
// thread sanitizer, which made a file of a million samples take hours.
inline juce::MemoryBlock sampleData (const std::vector<float>& samples, const IrFormat& f, bool bigEndian, bool unsigned8)
{
    std::vector<char> data;
    data.reserve (samples.size() * static_cast<std::size_t> (f.channels * std::max (1, f.bits / 8)));
    for (float x : samples)
        for (int c = 0; c < f.channels; ++c)
        {
            ByteWriter one;
            writeSample (one, c == 0 ? x : -x, f, bigEndian, unsigned8);
            const auto* first = static_cast<const char*> (one.bytes.getData());
            data.insert (data.end(), first, first + one.bytes.getSize());
        }
    return { data.data(), data.size() };
}

// Sample data with the pad byte that keeps the next chunk at an even offset.
inline void appendPadded (ByteWriter& body, const juce::MemoryBlock& data)
{
    body.append (data);
    if (data.getSize() % 2 != 0)
        body.byte (0);
}

// A little-endian (RIFF) chunk; `pad` adds the byte that keeps the next chunk at an even offset
// after an odd-sized body (a file without it breaks the format).
inline void wavChunk (ByteWriter& body, const char* id, const juce::MemoryBlock& data, bool pad = true)
{
    body.tag (id);
    body.little (data.getSize(), 4);
    if (pad)
        appendPadded (body, data);
    else
        body.append (data);
}

// The body of the "fmt " chunk of a plain PCM (or float) WAV.
inline juce::MemoryBlock wavFormat (const IrFormat& f)
{
    ByteWriter format;
    format.little (f.floating ? 3 : 1, 2);
    format.little (static_cast<std::uint64_t> (f.channels), 2);
    format.little (static_cast<std::uint64_t> (f.rate), 4);
    format.little (static_cast<std::uint64_t> (f.rate) * static_cast<std::uint64_t> (f.channels * f.bits / 8), 4);
    format.little (static_cast<std::uint64_t> (f.channels * f.bits / 8), 2);
    format.little (static_cast<std::uint64_t> (f.bits), 2);
    return format.bytes;
}

// The outer chunk around everything else: "RIFF" little-endian, "FORM" big-endian.
inline juce::MemoryBlock container (const char* tag, const ByteWriter& body, bool bigEndian)
{
    ByteWriter file;
    file.tag (tag);
    if (bigEndian)
        file.big (body.bytes.getSize(), 4);
    else
        file.little (body.bytes.getSize(), 4);
    file.append (body.bytes);
    return file.bytes;
}

// A RIFF/WAVE file; extraChunk (id, body) goes before the data chunk when given; dataClaim
// overrides the data chunk's size field.
inline juce::MemoryBlock wavBytes (const std::vector<float>& samples, const IrFormat& f, const char* extraId = nullptr,
                                   const juce::MemoryBlock& extraBody = {}, std::int64_t dataClaim = -1)
{
    const auto data = sampleData (samples, f, false, true);
    ByteWriter body;
    body.tag ("WAVE");
    wavChunk (body, "fmt ", wavFormat (f));
    if (extraId != nullptr)
        wavChunk (body, extraId, extraBody);
    body.tag ("data");
    body.little (dataClaim >= 0 ? static_cast<std::uint64_t> (dataClaim) : data.getSize(), 4);
    appendPadded (body, data);
    return container ("RIFF", body, false);
}

// The 80-bit extended float of an AIFF common chunk, for whole rates.
inline void writeExtended (ByteWriter& w, double rate)
{
    int exponent = 0;
    const double mantissa = std::frexp (rate, &exponent); // rate = mantissa * 2^exponent, 0.5 <= m < 1
    w.big (static_cast<std::uint64_t> (16383 + exponent - 1), 2);
    w.big (static_cast<std::uint64_t> (std::ldexp (mantissa, 64)), 8);
}

// A FORM/AIFF file (AIFC with "fl32" for floats, "sowt" when littleEndian); frameClaim overrides
// the common chunk's frame count.
inline juce::MemoryBlock aiffBytes (const std::vector<float>& samples, const IrFormat& f, bool littleEndian = false,
                                    std::int64_t frameClaim = -1)
{
    const bool aifc = f.floating || littleEndian;
    const auto data = sampleData (samples, f, ! littleEndian, false);
    ByteWriter body;
    body.tag (aifc ? "AIFC" : "AIFF");
    body.tag ("COMM");
    body.big (aifc ? 24 : 18, 4);
    body.big (static_cast<std::uint64_t> (f.channels), 2);
    body.big (frameClaim >= 0 ? static_cast<std::uint64_t> (frameClaim) : samples.size(), 4);
    body.big (static_cast<std::uint64_t> (f.bits), 2);
    writeExtended (body, f.rate);
    if (aifc)
    {
        body.tag (f.floating ? "fl32" : "sowt");
        body.big (0, 2); // an empty compression name
    }
    body.tag ("SSND");
    body.big (data.getSize() + 8, 4);
    body.big (0, 4);
    body.big (0, 4);
    appendPadded (body, data);
    return container ("FORM", body, true);
}

// A short decaying test response.
inline std::vector<float> decay (int n, float peak = 0.5f)
{
    std::vector<float> x (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t> (i)] = peak * std::exp (-static_cast<float> (i) / 40.0f) * (i % 2 == 0 ? 1.0f : -0.6f);
    return x;
}
} // namespace kestrune::testing
