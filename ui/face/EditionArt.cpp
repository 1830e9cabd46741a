#include "EditionArt.h"

#include "cabir/IrLibrary.h"
#include "kit/ImageFromWebp.h"

#include <cstdlib>
#include <filesystem>

namespace kestruneamp::face
{
bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (std::filesystem::path (file.getFullPathName().toStdString()), error);
}

juce::File artVariableFolder (const char* envVar)
{
    if (envVar == nullptr || *envVar == '\0')
        return {};
    const char* value = std::getenv (envVar);
    if (value == nullptr || *value == '\0')
        return {};
    const auto path = juce::String::fromUTF8 (value);
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::File facesFolder (const juce::String& editionFolder)
{
    return device::IrLibrary::factoryFolder().getChildFile ("Faces").getChildFile (editionFolder);
}

juce::File artFile (const juce::String& editionFolder, const juce::String& fileName, const char* envVar)
{
    if (const auto folder = artVariableFolder (envVar); folder != juce::File())
        if (const auto file = folder.getChildFile (fileName); isRegularFile (file))
            return file;
    return facesFolder (editionFolder).getChildFile (fileName);
}

bool hasArt (const juce::String& editionFolder, const juce::String& fileName, const char* envVar)
{
    return isRegularFile (artFile (editionFolder, fileName, envVar));
}

juce::String artText (const juce::String& editionFolder, const juce::String& fileName, const char* envVar)
{
    const auto file = artFile (editionFolder, fileName, envVar);
    return isRegularFile (file) ? file.loadFileAsString() : juce::String();
}

juce::Image loadArt (const juce::String& editionFolder, const juce::String& fileName, const char* envVar)
{
    const auto file = artFile (editionFolder, fileName, envVar);
    juce::MemoryBlock bytes;
    if (! isRegularFile (file) || ! file.loadFileAsData (bytes))
        return {};
    return decodeArt (bytes.getData(), bytes.getSize(), fileName);
}

juce::Image decodeArt (const void* data, std::size_t size, const juce::String& fileName)
{
    if (data == nullptr || size == 0)
        return {};
    const auto image = fileName.endsWithIgnoreCase (".webp") ? imageFromWebpRounded (data, size)
                                                             : imageFromKnownFormat (data, size);
    return image.isValid() ? image.convertedToFormat (juce::Image::ARGB) : juce::Image();
}
} // namespace kestruneamp::face
