#include "editions/b/Art.h"

#include "face/EditionArt.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <new>
#include <optional>

namespace kestruneamp::quor
{
namespace
{
constexpr const char* edition = "QuorvaleBass";
constexpr const char* variable = "QUOR_ART_DIR";

using face::isRegularFile;

// The whole file, or nothing when it is not a regular file, cannot be opened, yields fewer bytes
// than its size or does not fit in memory.
std::optional<std::vector<std::uint8_t>> readWhole (const juce::File& file)
{
    if (! isRegularFile (file))
        return std::nullopt;
    juce::FileInputStream in (file);
    if (! in.openedOk() || in.getTotalLength() < 0)
        return std::nullopt;
    try
    {
        std::vector<std::uint8_t> bytes (static_cast<size_t> (in.getTotalLength()));
        for (size_t done = 0; done < bytes.size();)
        {
            const int chunk = static_cast<int> (std::min<size_t> (bytes.size() - done, 1u << 30));
            if (in.read (bytes.data() + done, chunk) != chunk)
                return std::nullopt;
            done += static_cast<size_t> (chunk);
        }
        return bytes;
    }
    catch (const std::bad_alloc&)
    {
        return std::nullopt;
    }
}

std::function<tallowby::Picture()> picture (const char* fileName)
{
    if (! isRegularFile (face::artFile (edition, fileName, variable)))
        return {};
    return [name = std::string (fileName)] {
        const auto bytes = readWhole (face::artFile (edition, name, variable));
        return bytes ? tallowby::pictureFromWebp (bytes->data(), bytes->size()) : tallowby::Picture {};
    };
}

// Case-insensitive order, code point by code point in upper case; a prefix sorts first.
bool beforeIgnoringCase (const juce::File& a, const juce::File& b)
{
    auto p = a.getFullPathName().getCharPointer();
    auto q = b.getFullPathName().getCharPointer();
    for (;;)
    {
        const auto x = juce::CharacterFunctions::toUpperCase (p.getAndAdvance());
        const auto y = juce::CharacterFunctions::toUpperCase (q.getAndAdvance());
        if (x != y || x == 0)
            return x < y;
    }
}

std::vector<juce::File> childrenMatching (const juce::File& folder, int kind, const juce::String& wildcard)
{
    std::vector<juce::File> found;
    for (const auto& child : folder.findChildFiles (kind, false, "*"))
        if (child.getFileName().matchesWildcard (wildcard, true))
            found.push_back (child);
    std::sort (found.begin(), found.end(), beforeIgnoringCase);
    return found;
}

// The name before its last dot; a name whose only dot leads stays whole.
juce::String withoutExtension (const juce::String& name)
{
    const int dot = name.lastIndexOfChar ('.');
    return dot > 0 ? name.substring (0, dot) : name;
}

std::vector<std::string> findsList()
{
    std::vector<std::string> entries;
    try
    {
        for (const auto& folder : childrenMatching (findsFolder(), juce::File::findDirectories, "*3d"))
        {
            const auto meshes = childrenMatching (folder, juce::File::findFiles, "*.mesh");
            if (! meshes.empty())
                entries.push_back ((folder.getFileName() + "/" + withoutExtension (meshes.front().getFileName())).toStdString());
        }
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
    return entries;
}

std::string findText (const std::string& name)
{
    const auto file = findsFolder().getChildFile (juce::String::fromUTF8 (name.c_str()));
    if (! isRegularFile (file))
        return {};
    try
    {
        return file.loadFileAsString().toStdString();
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

std::vector<std::uint8_t> findBytes (const std::string& name)
{
    auto bytes = readWhole (findsFolder().getChildFile (juce::String::fromUTF8 (name.c_str())));
    return bytes ? std::move (*bytes) : std::vector<std::uint8_t> {};
}
} // namespace

juce::File findsFolder()
{
    if (const auto folder = face::artVariableFolder (variable); folder != juce::File())
        if (const auto finds = folder.getChildFile ("finds"); finds.isDirectory())
            return finds;
    return face::facesFolder (edition).getChildFile ("finds");
}

Art shippedArt()
{
    Art art;
    art.dashboard = picture ("dashboard.webp");
    art.dashboardDark = picture ("dashboard_dark.webp");
    art.finds = findsList;
    art.findText = findText;
    art.findBytes = findBytes;
    return art;
}

const std::array<juce::Image, 5>& artImages()
{
    static const std::array<juce::Image, 5> images {
        face::loadArt (edition, "dashboard.webp", variable),
        face::loadArt (edition, "knob-drive.webp", variable),
        face::loadArt (edition, "knob-tone.webp", variable),
        face::loadArt (edition, "fader-cap.webp", variable),
        juce::Image(),
    };
    return images;
}
} // namespace kestruneamp::quor
