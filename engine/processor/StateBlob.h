#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kestruneamp::stateblob
{
// The host's blob of the saved state: the framework's XML blob form, the four bytes "VC2!", a
// 32-bit little-endian length (the blob's size minus 9), the tree as one line of XML text and a
// zero byte.
//
// A blob comes from outside: a host project, a preset of the host, a file that may be damaged or
// made up. Before the framework's XML reader sees the text, the reader here refuses what that
// reader would handle unsafely and what the framework's writer never writes: text that is not
// well-formed UTF-8, entity references other than the five named ones and character numbers,
// elements nested deeper than maxNesting, text that reader would read for ever (text in an
// element that begins with a processing instruction), a property given twice on one element, and
// base-64 values that declare more bytes than their text holds. Every blob this system ever wrote
// passes.

// Deeper than any state tree (a stored slot's parameter lies five levels down).
inline constexpr int maxNesting = 256;

// The tree the blob holds, or an invalid tree when the blob is refused: fewer than 9 bytes, not
// "VC2!", a length that is not above 0, text the screen above refuses, or XML that does not parse.
// The text is read up to min(length, size - 8) bytes and not past the first zero byte.
juce::ValueTree read (const void* data, int size);

// The blob of a tree, as the framework writes it.
juce::MemoryBlock write (const juce::ValueTree& tree);

// How deep the framework's XML reader would nest elements reading this text: at least as deep
// as it goes, or maxNesting + 1 once that is passed; where that reader would go round for ever,
// as deep as it went until then. The text must be well-formed UTF-8 whose entity references have
// passed the screen.
int nestingDepth (const juce::String& text);
} // namespace kestruneamp::stateblob
