#include "cabir/synth/WavImage.h"

#include "capture/LittleEndian.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace cabir::synth
{
namespace
{
void appendTag (std::vector<std::uint8_t>& bytes, std::string_view tag)
{
    for (const char c : tag)
        bytes.push_back (static_cast<std::uint8_t> (c));
}

void appendSample (std::vector<std::uint8_t>& bytes, float sample)
{
    constexpr double fullScale = 8388608.0;
    double v = sample < -1.0f ? -fullScale : std::min (double (sample), 8388607.0 / fullScale) * fullScale;
    if (std::isnan (v))
        v = 0.0; // the render never hands one over; a rounded NaN would be undefined
    const auto value = static_cast<std::uint32_t> (static_cast<std::int32_t> (std::round (v)));
    for (int shift = 0; shift < 24; shift += 8)
        bytes.push_back (static_cast<std::uint8_t> (value >> shift));
}
} // namespace

std::vector<std::uint8_t> wavImage24 (const std::vector<float>& samples)
{
    using kestruneamp::appendUint16Le;
    using kestruneamp::appendUint32Le;
    const auto dataSize = static_cast<std::uint32_t> (3 * samples.size());

    std::vector<std::uint8_t> bytes;
    bytes.reserve (44 + dataSize + 1);
    appendTag (bytes, "RIFF");
    appendUint32Le (bytes, 0); // the length, patched below
    appendTag (bytes, "WAVE");
    appendTag (bytes, "fmt ");
    appendUint32Le (bytes, 16);
    appendUint16Le (bytes, 1); // integer PCM
    appendUint16Le (bytes, 1); // mono
    appendUint32Le (bytes, 48000);
    appendUint32Le (bytes, 48000 * 3);
    appendUint16Le (bytes, 3);
    appendUint16Le (bytes, 24);
    appendTag (bytes, "data");
    appendUint32Le (bytes, dataSize);
    for (const float sample : samples)
        appendSample (bytes, sample);
    if (dataSize % 2 != 0)
        bytes.push_back (0);

    const auto riffLength = static_cast<std::uint32_t> (bytes.size() - 8);
    for (int i = 0; i < 4; ++i)
        bytes[std::size_t (4 + i)] = static_cast<std::uint8_t> (riffLength >> (8 * i));
    return bytes;
}
} // namespace cabir::synth
