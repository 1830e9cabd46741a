#include "TuningLabels.h"

#include "analysis/Tunings.h"

namespace kestruneamp
{
std::pair<juce::String, juce::String> lookupTuningLabels (const juce::String& id, const juce::String& fallback)
{
    for (const auto& labels : tuningLabels)
        if (id == labels.id)
            return { labels.menuLabel, labels.capitalLabel };
    return { fallback, fallback };
}
} // namespace kestruneamp
