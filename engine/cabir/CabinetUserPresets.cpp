// The user's cabinet presets: the .toml files of a folder, and the cabinet-builder application's
// preset folder in the user's documents.
#include "cabir/Cabinets.h"

#include "platform/FilePaths.h"
#include "platform/Folders.h"

#include <algorithm>
#include <optional>

namespace kestruneamp::device::Cabinets
{
namespace
{
// The file's bytes when it holds at most maxUserPresetBytes; a larger file is not read, and one
// that grows while it is read is dropped at the limit.
std::optional<juce::MemoryBlock> readPresetFile (const juce::File& file)
{
    if (file.getSize() > maxUserPresetBytes)
        return std::nullopt;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;

    juce::MemoryBlock bytes;
    const auto read = in.readIntoMemoryBlock (bytes, maxUserPresetBytes + 1);
    if (read > static_cast<std::size_t> (maxUserPresetBytes))
        return std::nullopt;
    return bytes;
}

// The amp kind whose vocabulary holds the description's box: 1 bass, 2 guitar, 0 none.
std::int32_t kindOf (const cabir::State& state)
{
    if (hasBox (bassVocabulary().boxes, state))
        return 1;
    if (hasBox (guitarVocabulary().boxes, state))
        return 2;
    return 0;
}
} // namespace

std::vector<Cabinet> userPresets (std::int32_t kind, const juce::File& folder)
{
    const std::int32_t wanted = kind == 2 ? 2 : 1;
    std::vector<Cabinet> list;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.toml"))
    {
        const auto bytes = readPresetFile (file);
        if (! bytes)
            continue;

        const std::string_view utf8 (static_cast<const char*> (bytes->getData()), bytes->getSize());
        const auto state = cabir::State::parseValidated (utf8);
        if (! state || kindOf (*state) != wanted)
            continue;

        auto name = quotedValue (juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size())), "name");
        if (name.isEmpty())
            name = file.getFileNameWithoutExtension();
        list.push_back ({ name, *state, file.getFullPathName(), {} });
    }

    std::sort (list.begin(), list.end(), [] (const Cabinet& a, const Cabinet& b) { return a.name.compareNatural (b.name, false) < 0; });
    return list;
}

std::vector<Cabinet> builderPresetFolder (std::int32_t kind)
{
    const auto folder = wendmark::platform::documents() / wendmark::platform::makerFolder
                        / (kind == 2 ? "Kestrune Guitar Cab Builder" : "Kestrune Bass Cab Builder") / "Presets";
    return userPresets (kind, wendmark::platform::fileOf (folder));
}
} // namespace kestruneamp::device::Cabinets
