#include "capture/FactoryFolders.h"

#include "capture/PackFiles.h"
#include "platform/Folders.h"

namespace kestruneamp::device
{
namespace
{
constexpr const char* makerFolder = "Vashtrel";
} // namespace

juce::File FactoryFolders::factoryFolder()
{
    return fileOf (wendmark::platform::machineApplicationSupport (makerFolder) / makerFolder / "Factory");
}

juce::StringArray FactoryFolders::readSets (const juce::File& factoryFolder, const juce::String& productName)
{
    const auto file = factoryFolder.getChildFile ("sets").getChildFile (juce::File::createLegalFileName (productName) + ".txt");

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

juce::File FactoryFolders::makerDataFolder()
{
    return fileOf (wendmark::platform::userApplicationSupport() / makerFolder);
}
} // namespace kestruneamp::device
