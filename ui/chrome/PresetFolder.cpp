#include "PresetFolder.h"

#include "platform/Folders.h"
#include "processor/StateBlob.h"

namespace kestruneamp
{
PresetFolder::PresetFolder (juce::String product) : productName (std::move (product)) {}

PresetFolder::PresetFolder (juce::String product, juce::String fileExtension)
    : productName (std::move (product)), extension (std::move (fileExtension))
{
}

juce::File PresetFolder::folder() const
{
    const auto dir = juce::File (juce::String (wendmark::platform::userApplicationSupport().string()))
                         .getChildFile (wendmark::platform::makerFolder)
                         .getChildFile (productName)
                         .getChildFile ("Presets");
    if (! dir.isDirectory())
        dir.createDirectory();
    return dir;
}

juce::StringArray PresetFolder::names() const
{
    juce::StringArray result;
    // The framework's wildcard ignores letter case here; file names on this platform do not.
    for (const auto& file : folder().findChildFiles (juce::File::findFiles, false, "*" + extension))
        if (file.getFileName().endsWith (extension))
            result.add (file.getFileName().dropLastCharacters (extension.length()));
    result.sortNatural();
    return result;
}

juce::File PresetFolder::fileFor (const juce::String& name) const
{
    return folder().getChildFile (juce::File::createLegalFileName (name) + extension);
}

bool PresetFolder::write (const juce::String& name, const juce::ValueTree& tree) const
{
    const auto legal = juce::File::createLegalFileName (name);
    if (legal.isEmpty() || legal.startsWithChar ('.') || ! tree.isValid())
        return false;

    const auto xml = tree.createXml();
    if (xml == nullptr)
        return false;

    const auto target = fileFor (name);
    const auto text = xml->toString();
    const auto temporary = target.getParentDirectory().getChildFile (
        "." + legal + ".part" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));

    if (! temporary.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()))
    {
        temporary.deleteFile();
        return false;
    }

    if (! temporary.moveFileTo (target))
    {
        temporary.deleteFile();
        return false;
    }
    return true;
}

juce::ValueTree PresetFolder::parse (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || size > static_cast<size_t> (maxFileBytes))
        return {};

    // The saved state's reader screens the text (UTF-8, entities, nesting, repeated properties,
    // base-64 claims) before the framework's XML reader sees it; it reads the host's blob form,
    // so the text travels in one.
    juce::MemoryOutputStream blob (size + 9);
    blob.writeInt (0x21324356); // "VC2!"
    blob.writeInt (static_cast<int> (size));
    blob.write (data, size);
    blob.writeByte (0);
    return stateblob::read (blob.getData(), static_cast<int> (blob.getDataSize()));
}

juce::ValueTree PresetFolder::read (const juce::String& name) const
{
    const auto file = fileFor (name);
    if (! file.existsAsFile() || file.getSize() > maxFileBytes)
        return {};

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return {};

    return parse (bytes.getData(), bytes.getSize());
}
} // namespace kestruneamp
