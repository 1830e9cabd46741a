#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace kestruneamp
{
// Numbers as the editors write and read them, independent of the process locale: a dot for the
// decimal point always.

// The value with exactly `decimals` decimals, rounded half away from zero ("-0.0" never appears).
juce::String fixedText (double value, int decimals);

// The value in the shortest general form with at most `significant` digits, no trailing zeros
// (80, 62.5, 0.001, 1e+07).
juce::String generalText (double value, int significant);

// The number at the start of the text: an optional sign, digits and at most one dot; reading stops
// at the first character that cannot continue it. Empty when no digit was read.
std::optional<double> leadingNumber (const juce::String& text);
} // namespace kestruneamp
