#pragma once

#include "cabir/EmbeddedIrs.h"

namespace kestruneamp
{
// Stores a user's impulse-response file in the embedded table when it is usable: an existing
// file (not a folder) of at most 8 MiB, read whole, that opens as a cabinet response. Returns
// its key, or empty text when the file was refused and nothing was stored. Message thread.
juce::String embedIrFile (EmbeddedIrs& table, const juce::File& file);
} // namespace kestruneamp
