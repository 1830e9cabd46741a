#pragma once

#include "cabir/State.h"
#include "cabir/Vocabulary.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The catalog of ready-made cabinets: the factory presets embedded in the program (the bass set in
// the main resources, the guitar set in the guitar-cabinet resources), read per amp kind into a
// full list and a list of twelve featured cabinets, and the user's presets of the maker's
// cabinet-builder application. Kind 2 is the guitar chain; every other kind reads the bass lists.
namespace kestruneamp::device::Cabinets
{
struct Cabinet
{
    juce::String name; // as shown
    cabir::State state;
    juce::String file;  // full path of a user preset; empty for factory entries
    juce::String style; // the preset's style in the full list; empty otherwise
};

// The kind's featured list ("1: 8x10 STACK", ...), twelve entries when every preset reads, and its
// full list in catalog order. Each is built on its first call (any thread) and never changes.
const std::vector<Cabinet>& featured (std::int32_t kind);
const std::vector<Cabinet>& all (std::int32_t kind);

// The name the editors show for a drawn cabinet of the kind: the first featured cabinet equal to
// the description, else the first of the full list, else its drawn label ("4x10 · MD421").
juce::String shownName (const cabir::State& description, std::int32_t kind);

// The featured list read anew, as featured builds it once.
std::vector<Cabinet> readFeatured (std::int32_t kind);

// The resource stems of the kind's featured cabinets, in their order ("rock-03-8x10-stack", ...).
std::span<const char* const> featuredStems (std::int32_t kind);

// The text of the preset resource stem + ".toml" of the kind's resource set; empty when there is
// none, it is empty or it starts with a zero byte.
juce::String presetText (std::int32_t kind, const juce::String& stem);

// The bytes of the resource with that file name in the kind's resource set, empty when absent.
// The test seam below may replace this lookup.
using PresetBytes = std::string_view (*) (std::int32_t kind, std::string_view fileName);

// Test seam: makes presetText look its resources up with the given function (null: the resource
// index again) and gives the lookup it replaces. Set it on one thread while nothing reads presets;
// lists already built keep their entries.
PresetBytes replacePresetBytesForTesting (PresetBytes lookup);

// What follows the first key = " in the text up to the next double quote (or to the end of the
// text); empty when the key pattern is absent. A plain text search, not a parse.
juce::String quotedValue (const juce::String& text, const juce::String& key);

// The kind's presets among the .toml files directly in the folder, by name in natural order
// without case. A file that is larger than maxUserPresetBytes, unreadable, not a valid description
// or of the other kind is left out. Message thread.
std::vector<Cabinet> userPresets (std::int32_t kind, const juce::File& folder);

// userPresets of the kind's builder preset folder: documents, "Vashtrel", "Kestrune Bass Cab
// Builder" (or "Kestrune Guitar Cab Builder" for kind 2), "Presets". Creates nothing.
std::vector<Cabinet> builderPresetFolder (std::int32_t kind);

// The largest user preset file that is read; a larger one is skipped unread.
inline constexpr std::int64_t maxUserPresetBytes = 1048576;
} // namespace kestruneamp::device::Cabinets
