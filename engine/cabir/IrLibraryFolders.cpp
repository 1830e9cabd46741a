#include "cabir/IrLibrary.h"

#include "platform/MakerFolders.h"

namespace kestruneamp::device
{
// The folder services belong to the maker's folders; the library keeps its names for its callers.
juce::Array<juce::File> IrLibrary::factoryFolderCandidates()
{
    return wendmark::platform::factoryFolderCandidates();
}

juce::File IrLibrary::factoryFolder()
{
    return wendmark::platform::factoryFolder();
}

juce::StringArray IrLibrary::readSets (const juce::File& factory, const juce::String& productName)
{
    return wendmark::platform::readSets (factory, productName);
}

juce::File IrLibrary::makerDataFolder()
{
    return wendmark::platform::makerDataFolder();
}

juce::File IrLibrary::userFolder (const juce::String& name)
{
    auto folder = makerDataFolder().getChildFile (name);
    if (! folder.isDirectory())
        folder.createDirectory(); // when this fails the folder simply holds no files
    return folder;
}
} // namespace kestruneamp::device
