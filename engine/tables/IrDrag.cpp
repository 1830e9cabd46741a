#include "IrDrag.h"

namespace kestruneamp
{
juce::String describeIrDrag (const juce::StringArray& paths)
{
    return irDragPrefix + paths.joinIntoString ("\n");
}

juce::StringArray irDragPaths (const juce::String& description)
{
    if (! description.startsWith (irDragPrefix))
        return {};

    auto paths = juce::StringArray::fromLines (description.substring (juce::String (irDragPrefix).length()));
    paths.removeEmptyStrings (false);
    return paths;
}
} // namespace kestruneamp
