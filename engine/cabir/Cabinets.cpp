#include "cabir/Cabinets.h"
#include "cabir/DrawnCabinetLabel.h"

#include "BinaryData.h"
#include "GuitarCabData.h"

#include <array>
#include <span>
#include <atomic>
#include <cstring>

namespace kestruneamp::device::Cabinets
{
namespace
{
// The preset stems of each kind in catalog order: by style, then the typical boxes.
constexpr std::array<const char*, 70> bassStems {
    "blues-01-1x15-fliptop",
    "blues-02-2x15-southside",
    "blues-03-4x10-tweed",
    "blues-04-1x12-tavern",
    "blues-05-2x12-bayou",
    "blues-06-2x10-shuffle",
    "blues-07-1x15-midnight",
    "blues-08-2x15-rambler",
    "blues-09-1x12-porch",
    "blues-10-4x10-maxwell",
    "metal-03-8x10-doom",
    "metal-04-8x10-steel",
    "metal-09-2x10-bite",
    "metal-13-6x10-forge",
    "metal-14-2x12-torque",
    "metal-16-1x15-sludge",
    "metal-18-2x15-titan",
    "modern-02-4x10-sheen",
    "modern-13-4x6-neo",
    "modern-18-1x15-extended",
    "punk-01-4x10-raw",
    "punk-03-4x10-spit",
    "punk-07-2x10-gutter",
    "punk-09-2x12-thrash",
    "punk-14-8x10-slam",
    "punk-16-1x15-pit",
    "punk-17-1x12-squat",
    "punk-18-2x15-dirt",
    "punk-19-4x6-box",
    "punk-20-8x8-rattle",
    "rock-02-8x10-arena",
    "rock-03-8x10-stack",
    "rock-07-4x10-bark",
    "rock-08-4x10-crunch",
    "rock-09-6x10-wall",
    "rock-12-2x12-warm",
    "rock-14-1x15-thump",
    "rock-15-2x10-snarl",
    "rock-17-1x12-club",
    "rock-18-2x15-heavy",
    "1x12-closed-horn",
    "1x12-open",
    "1x12-ported-horn",
    "1x12-ported",
    "1x15-closed-horn",
    "1x15-ported-horn",
    "1x15-ported",
    "2x10-closed-horn",
    "2x10-closed",
    "2x10-ported-horn",
    "2x10-ported",
    "2x12-closed-horn",
    "2x12-closed",
    "2x12-ported-horn",
    "2x12-ported",
    "2x15-ported-horn",
    "2x15-ported",
    "4x10-closed-horn",
    "4x10-closed",
    "4x10-open",
    "4x10-ported-horn",
    "4x10-ported",
    "4x6-ported-horn",
    "6x10-closed-horn",
    "6x10-closed",
    "6x10-ported-horn",
    "8x10-closed-horn",
    "8x10-closed",
    "8x10-ported-horn",
    "8x8-ported-horn",
};

constexpr std::array<const char*, 69> guitarStems {
    "blues-01-2x12-delta",
    "blues-02-1x12-soul",
    "blues-03-4x12-burn",
    "blues-04-2x10-harp",
    "blues-05-2x12-mojo",
    "blues-06-4x10-juke",
    "blues-07-1x12-gravel",
    "blues-08-2x12-slide",
    "blues-09-1x10-shack",
    "blues-10-4x12-texas",
    "metal-01-4x12-forge",
    "metal-02-4x12-venom",
    "metal-03-4x12-anvil",
    "metal-04-4x12-spike",
    "metal-05-4x12-prism",
    "metal-06-4x12-shadow",
    "metal-07-2x12-quake",
    "metal-08-2x12-havoc",
    "metal-09-2x12-fang",
    "metal-10-2x12-helix",
    "punk-01-4x10-pogo",
    "punk-02-4x12-sneer",
    "punk-03-2x12-mosh",
    "punk-04-1x12-basement",
    "punk-05-2x12-spark",
    "punk-06-2x10-diy",
    "punk-07-2x12-squat",
    "punk-08-4x12-riot",
    "punk-09-1x12-fanzine",
    "punk-10-2x12-garage",
    "rock-01-2x12-invasion",
    "rock-02-4x12-grit",
    "rock-03-4x10-haymaker",
    "rock-04-2x12-snarl",
    "rock-05-2x10-bark",
    "rock-06-4x12-shine",
    "rock-07-1x10-giant",
    "rock-08-1x12-kick",
    "rock-09-2x12-tower",
    "rock-10-2x12-blaze",
    "top12-01-4x12-selfish-gene",
    "top12-02-4x12-ancestors-tale",
    "top12-03-4x12-green-mars",
    "top12-04-4x12-moonbow",
    "top12-05-4x12-neptunes-arcs",
    "top12-06-2x12-red-spot",
    "top12-07-1x12-tiktaalik",
    "top12-08-1x10-beagle-2",
    "top12-09-4x12-titan-lakes",
    "top12-10-4x12-kuiper-belt",
    "top12-11-4x12-quantum-leap",
    "top12-12-4x12-superstring",
    "1x10-open",
    "1x12-closed",
    "1x12-half",
    "1x12-open",
    "1x12-ported",
    "2x10-closed",
    "2x10-open",
    "2x12-closed",
    "2x12-half",
    "2x12-open",
    "2x12-vertical-closed",
    "2x12-vertical-half",
    "2x12-vertical-open",
    "4x10-half",
    "4x10-open",
    "4x12-closed",
    "4x12-half",
};

constexpr std::array<const char*, 12> bassFeatured {
    "rock-03-8x10-stack",
    "rock-09-6x10-wall",
    "rock-08-4x10-crunch",
    "modern-02-4x10-sheen",
    "metal-14-2x12-torque",
    "punk-07-2x10-gutter",
    "rock-14-1x15-thump",
    "modern-18-1x15-extended",
    "punk-17-1x12-squat",
    "rock-17-1x12-club",
    "punk-19-4x6-box",
    "modern-13-4x6-neo",
};

// The guitar's featured cabinets are its top twelve group.
constexpr std::size_t guitarFeaturedFirst = 40;

bool isGuitar (std::int32_t kind)
{
    return kind == 2;
}

// The first resource of the set with that file name, compared whole.
std::string_view findIn (int count, const char** fileNames, const char** identifiers, const char* (*bytes) (const char*, int&),
                         std::string_view fileName)
{
    for (int i = 0; i < count; ++i)
    {
        if (fileNames[i] != nullptr && fileName == fileNames[i])
        {
            int size = 0;
            const char* data = bytes (identifiers[i], size);
            return data == nullptr || size <= 0 ? std::string_view() : std::string_view (data, static_cast<std::size_t> (size));
        }
    }
    return {};
}

std::string_view indexedPresetBytes (std::int32_t kind, std::string_view fileName)
{
    if (isGuitar (kind))
        return findIn (GuitarCabData::namedResourceListSize, GuitarCabData::originalFilenames, GuitarCabData::namedResourceList,
                       &GuitarCabData::getNamedResource, fileName);
    return findIn (BinaryData::namedResourceListSize, BinaryData::originalFilenames, BinaryData::namedResourceList,
                   &BinaryData::getNamedResource, fileName);
}

std::atomic<PresetBytes> presetBytes { &indexedPresetBytes }; // any thread; replaced only by tests

// The description of a preset text when it parses and its box and microphones are known.
std::optional<cabir::State> stateOf (const juce::String& text)
{
    const auto utf8 = text.toRawUTF8();
    return cabir::State::parseValidated (std::string_view (utf8, std::strlen (utf8)));
}

// What a featured entry shows after its number: the name after its style ("ROCK · 8x10 STACK",
// "TOP 12: 4x12 MOONBOW"), or the whole name when it has neither separator.
juce::String shortName (const juce::String& raw)
{
    const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7 "));
    auto shortened = raw.fromFirstOccurrenceOf (dot, false, false).trim();
    if (shortened.isEmpty())
        shortened = raw.fromFirstOccurrenceOf (": ", false, false).trim();
    return shortened.isNotEmpty() ? shortened : raw;
}

std::vector<Cabinet> readAll (std::int32_t kind)
{
    const auto stems = isGuitar (kind) ? std::span<const char* const> (guitarStems) : std::span<const char* const> (bassStems);
    std::vector<Cabinet> list;
    for (const auto* stem : stems)
    {
        const auto text = presetText (kind, stem);
        if (const auto state = stateOf (text))
            list.push_back ({ quotedValue (text, "name"), *state, {}, quotedValue (text, "style") });
    }
    return list;
}
} // namespace

std::vector<Cabinet> readFeatured (std::int32_t kind)
{
    std::vector<Cabinet> list;
    for (const auto* stem : featuredStems (kind))
    {
        const auto text = presetText (kind, stem);
        const auto state = stateOf (text);
        if (! state)
            continue; // the numbers stay consecutive: they count the entries taken

        const auto name = juce::String (static_cast<int> (list.size()) + 1) + ": " + shortName (quotedValue (text, "name"));
        list.push_back ({ name, *state, {}, {} });
    }
    return list;
}

std::span<const char* const> featuredStems (std::int32_t kind)
{
    if (isGuitar (kind))
        return std::span<const char* const> (guitarStems).subspan (guitarFeaturedFirst, 12);
    return bassFeatured;
}

const std::vector<Cabinet>& featured (std::int32_t kind)
{
    if (isGuitar (kind))
    {
        static const std::vector<Cabinet> guitar = readFeatured (2);
        return guitar;
    }
    static const std::vector<Cabinet> bass = readFeatured (1);
    return bass;
}

const std::vector<Cabinet>& all (std::int32_t kind)
{
    if (isGuitar (kind))
    {
        static const std::vector<Cabinet> guitar = readAll (2);
        return guitar;
    }
    static const std::vector<Cabinet> bass = readAll (1);
    return bass;
}

juce::String shownName (const cabir::State& description, std::int32_t kind)
{
    for (const auto* list : { &featured (kind), &all (kind) })
        for (const auto& cabinet : *list)
            if (cabinet.state == description)
                return cabinet.name;
    return drawnCabinetLabel (description);
}

juce::String presetText (std::int32_t kind, const juce::String& stem)
{
    const auto fileName = (stem + ".toml").toStdString();
    const auto bytes = presetBytes.load() (kind, fileName);
    if (bytes.empty() || bytes.front() == '\0')
        return {};
    return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
}

PresetBytes replacePresetBytesForTesting (PresetBytes lookup)
{
    return presetBytes.exchange (lookup != nullptr ? lookup : &indexedPresetBytes);
}

juce::String quotedValue (const juce::String& text, const juce::String& key)
{
    const auto pattern = key + " = \"";
    const auto at = text.indexOf (pattern);
    if (at < 0)
        return {};

    const auto start = at + pattern.length();
    const auto end = text.indexOfChar (start, '"');
    return end < 0 ? text.substring (start) : text.substring (start, end);
}
} // namespace kestruneamp::device::Cabinets
