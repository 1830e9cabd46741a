#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kestruneamp
{
// What the cabinet's wave view shows of an impulse response: per frame the largest magnitude over
// the channels, and the facts of its info lines. The bytes are outside input (a user's file, a
// saved state): their chunks are checked before a reader parses them, at most 20 seconds and never
// more frames than the sample data holds are read, frames wider than the readers take are refused,
// and a decoding that cannot get its memory counts as unreadable. Unlike the cabinet's own reader,
// a response longer than 5 seconds is shown (its first 20 seconds). Any thread.
struct IrWave
{
    static constexpr double longestSeconds = 20.0;

    std::vector<float> peaks; // one per frame read
    double rate = 0.0;        // the file's rate, 44,100 when it states none
    int channels = 0;
    int bitsPerSample = 0;
};

// Nothing when neither WAV nor AIFF reads the bytes or they hold no frame.
std::optional<IrWave> decodeIrWave (const void* bytes, std::size_t size);
} // namespace kestruneamp
