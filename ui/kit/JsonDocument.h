#pragma once

#include <juce_core/juce_core.h>

namespace kestruneamp::face
{
// Writes an export document (places.json, walker.json): the framework's multi-line JSON layout (two
// spaces per level, at most 15 decimal places), CR LF after every line, UTF-8 without a byte-order
// mark. The target is replaced through a temporary file beside it, so a failed write leaves an
// older file whole. Returns whether the file was replaced.
bool writeJsonDocument (const juce::File& target, const juce::var& document);
} // namespace kestruneamp::face
