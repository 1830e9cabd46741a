#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestruneamp
{
struct IrChunks;

// The framework's readers take a frame at most this wide (bytes) through their read buffer in
// one pass; a wider frame would never advance, so every reader of responses refuses it.
inline constexpr std::int64_t widestIrFrameBytes = 480 * 3 * 4;

// Opens the bytes as WAV, then AIFF, once their chunks have checked out (the chunks found are
// returned through `chunks`); no other limit is applied. Nothing when neither format reads them.
// The caller keeps the bytes alive while the reader lives; the reader may throw std::bad_alloc.
std::unique_ptr<juce::AudioFormatReader> openCheckedIrReader (const void* bytes, std::size_t size, IrChunks& chunks);

// Opens an impulse-response file held in memory: WAV first, then AIFF, without copying the bytes
// (the caller keeps them alive while the reader lives). Nothing for any other format, and for a
// file outside the cabinet's limits: 1 frame to 5 seconds, 8 kHz to 768 kHz, at least one
// channel, 8-, 16-, 24- or 32-bit frames.
//
// The bytes are outside input: their chunks are checked against the file's size before the
// framework's readers parse them, the sample data a header claims must lie inside the file, and
// a decoding that cannot get its memory counts as a file that cannot be read. Any thread; the
// reader belongs to one thread at a time.
std::unique_ptr<juce::AudioFormatReader> readIrFromMemory (const void* bytes, std::size_t size);

// Channel 0 of the file as floats with the file's rate, or nothing when it cannot be read.
struct DecodedIr
{
    std::vector<float> samples;
    double rate = 0.0;
};
std::optional<DecodedIr> decodeIr (const void* bytes, std::size_t size);
} // namespace kestruneamp
