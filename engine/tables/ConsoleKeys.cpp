#include "ConsoleKeys.h"

namespace kestruneamp::face
{
juce::File chooserFolder (const juce::var& stored)
{
    const auto path = stored.isString() ? stored.toString() : juce::String();

    if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
        return juce::File (path);

    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}
} // namespace kestruneamp::face
