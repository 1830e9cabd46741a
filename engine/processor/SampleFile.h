#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace kestruneamp
{
// A plain sample file (WAV or AIFF) read whole: every channel at the file's own rate (0 when it
// gives none). The file is outside input: only 8-, 16-, 24- or 32-bit frames no wider than the
// framework readers' read buffer are taken, and never more frames than the file's bytes hold,
// whatever its header claims, so a lying header neither sizes the buffer nor stalls the read.
// Nothing for a missing, unreadable or empty file. Any thread.
struct SampleFile
{
    juce::AudioBuffer<float> samples;
    double rate = 0.0;
};
std::optional<SampleFile> readSampleFile (const juce::File& file);
} // namespace kestruneamp
