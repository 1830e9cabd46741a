#include "platform/MakerFolders.h"

#include "platform/FilePaths.h"
#include "platform/Folders.h"

namespace wendmark::platform
{
juce::Array<juce::File> factoryFolderCandidates()
{
    return { fileOf (machineApplicationSupport (makerFolder) / makerFolder / "Factory") };
}

juce::File factoryFolder()
{
    const auto candidates = factoryFolderCandidates();
    for (const auto& folder : candidates)
        if (folder.isDirectory())
            return folder;
    return candidates.isEmpty() ? juce::File() : candidates.getFirst();
}

juce::StringArray readSets (const juce::File& factory, const juce::String& productName)
{
    const auto file = factory.getChildFile ("sets").getChildFile (juce::File::createLegalFileName (productName) + ".txt");

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());

    juce::StringArray entries;
    for (const auto& line : lines)
    {
        const auto entry = line.trim();
        if (entry.isNotEmpty() && ! entry.startsWithChar ('#'))
            entries.add (entry);
    }
    return entries;
}

juce::File makerDataFolder()
{
    return fileOf (userApplicationSupport() / makerFolder);
}
} // namespace wendmark::platform
