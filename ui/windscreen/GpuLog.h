#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

// The log of GPU views that would not start: "gpu.log" in the maker's folder of the user's
// "Application Support", one line per failed start, cut back to its newest lines when it grows past
// 256 KiB. Writing never fails the caller: an unwritable folder or file is skipped silently.
namespace kestruneamp::tallowby
{
// A text as one log line: trimmed, line ends and tabs folded, lines joined with " / ", cut to 3000
// characters plus "..." when longer.
juce::String oneLine (const juce::String& text);

// The log file: userApplicationSupport() / "Vashtrel" / "gpu.log".
std::filesystem::path gpuLogFile();

// Appends "<local time>  <oneLine (entry)>" as a line, under one process-wide lock; the time is
// the wall clock's in milliseconds.
void appendGpuLog (const juce::String& entry);
void appendGpuLog (const std::filesystem::path& file, const juce::String& entry, juce::int64 wallClockMillis);
} // namespace kestruneamp::tallowby
