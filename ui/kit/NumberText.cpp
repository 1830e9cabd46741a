#include "NumberText.h"

#include <charconv>
#include <cmath>

namespace kestruneamp
{
juce::String fixedText (double value, int decimals)
{
    const auto scale = std::pow (10.0, decimals);
    auto rounded = std::round (value * scale) / scale; // halves away from zero
    if (rounded == 0.0)
        rounded = 0.0;
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), rounded, std::chars_format::fixed, decimals);
    return juce::String (buffer, static_cast<size_t> (result.ptr - buffer));
}

juce::String generalText (double value, int significant)
{
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value == 0.0 ? 0.0 : value,
                                       std::chars_format::general, significant);
    return juce::String (buffer, static_cast<size_t> (result.ptr - buffer));
}

std::optional<double> leadingNumber (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    auto begin = utf8.data();
    const auto end = begin + utf8.size();
    auto negative = false;
    if (begin != end && (*begin == '+' || *begin == '-'))
        negative = *begin++ == '-';

    // One sign only: "+-3" reads nothing, as a C reader would.
    if (begin != end && (*begin == '+' || *begin == '-'))
        return std::nullopt;
    auto value = 0.0;
    const auto result = std::from_chars (begin, end, value, std::chars_format::fixed);
    if (result.ec != std::errc {} || result.ptr == begin)
        return std::nullopt;
    return negative ? -value : value;
}
} // namespace kestruneamp
