#pragma once

#include "processor/AmpProcessor.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace kestrune::testing
{
// An object's member names in the order they are written.
inline std::vector<juce::String> memberNames (const juce::var& object)
{
    std::vector<juce::String> keys;
    if (auto* o = object.getDynamicObject())
        for (const auto& property : o->getProperties())
            keys.push_back (property.name.toString());
    return keys;
}

// Every file below the folder's parent lies inside the folder, but those named as allowed.
inline bool allInside (const juce::File& folder, const juce::StringArray& allowed = {})
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder.getParentDirectory(), true, "*", juce::File::findFiles))
        if (! entry.getFile().isAChildOf (folder) && ! allowed.contains (entry.getFile().getFileName()))
            return false;
    return true;
}

// Every parameter's normalised value by ID.
inline std::map<juce::String, float> parameterValues (kestruneamp::AmpProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->paramID] = ranged->getValue();
    return values;
}
} // namespace kestrune::testing
