#include "cabir/IrLibrary.h"

#include "cabir/FilePaths.h"
#include "platform/Folders.h"

namespace kestruneamp::device
{
namespace
{
constexpr const char* makerFolder = "Vashtrel";
} // namespace

juce::Array<juce::File> IrLibrary::factoryFolderCandidates()
{
    return { fileOf (wendmark::platform::machineApplicationSupport (makerFolder) / makerFolder / "Factory") };
}

juce::File IrLibrary::factoryFolder()
{
    const auto candidates = factoryFolderCandidates();
    for (const auto& folder : candidates)
        if (folder.isDirectory())
            return folder;
    return candidates.isEmpty() ? juce::File() : candidates.getFirst();
}

juce::StringArray IrLibrary::readSets (const juce::File& factory, const juce::String& productName)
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

juce::File IrLibrary::makerDataFolder()
{
    return fileOf (wendmark::platform::userApplicationSupport() / makerFolder);
}

juce::File IrLibrary::userFolder (const juce::String& name)
{
    auto folder = makerDataFolder().getChildFile (name);
    if (! folder.isDirectory())
        folder.createDirectory(); // when this fails the folder simply holds no files
    return folder;
}
} // namespace kestruneamp::device
