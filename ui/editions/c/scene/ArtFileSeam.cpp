#include "editions/c/scene/ArtFileSeam.h"

#include "platform/MakerFolders.h"

namespace kestruneamp::fathomel::seam
{
juce::File seaArtFile (const juce::String& fileName)
{
    const auto variable = juce::SystemStats::getEnvironmentVariable ("FATHOMEL_ART_DIR", {});
    if (variable.isNotEmpty())
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (variable).getChildFile (fileName);
        if (file.existsAsFile())
            return file;
    }
    return wendmark::platform::factoryFolder().getChildFile ("Faces").getChildFile ("MarluneBass").getChildFile (fileName);
}
} // namespace kestruneamp::fathomel::seam
