#include "VersionText.h"

namespace wendmark::appkit
{
namespace
{
juce::String withoutLeadingV (const juce::String& text)
{
    return text.startsWithIgnoreCase ("v") ? text.substring (1) : text;
}
} // namespace

bool isVersionText (const juce::String& text)
{
    const auto runs = juce::StringArray::fromTokens (withoutLeadingV (text), ".", "");

    if (runs.size() != 3)
        return false;

    for (const auto& run : runs)
        if (run.isEmpty() || run.length() > 6 || ! run.containsOnly ("0123456789"))
            return false;

    return true;
}

std::array<std::uint32_t, 3> parseVersion (const juce::String& text)
{
    if (! isVersionText (text))
        return { 0, 0, 0 };

    const auto runs = juce::StringArray::fromTokens (withoutLeadingV (text), ".", "");
    return { static_cast<std::uint32_t> (runs[0].getLargeIntValue()),
             static_cast<std::uint32_t> (runs[1].getLargeIntValue()),
             static_cast<std::uint32_t> (runs[2].getLargeIntValue()) };
}

bool isNewerVersion (const juce::String& current, const juce::String& candidate)
{
    if (! isVersionText (candidate))
        return false;

    const auto next = parseVersion (candidate);
    if (next == std::array<std::uint32_t, 3> { 0, 0, 0 })
        return false;

    if (! isVersionText (current))
        return true;

    return next > parseVersion (current);
}
} // namespace wendmark::appkit
