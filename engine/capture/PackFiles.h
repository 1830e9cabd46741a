#pragma once

#include "platform/FilePaths.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

// File access inside devices. Rig packs are downloaded by users, so a file name taken from a
// "rig.json" (a capture, a picture) must never reach outside its pack.
namespace kestruneamp::device
{
// A name that stays inside its pack: not empty, not absolute, not starting with "~", without a
// ".." component, a backslash or a NUL. Subfolders ("sub/a.nam") are allowed.
bool isSafePackFileName (std::string_view name);

// The entry of folder named part: the exact name when it exists, else the one entry whose name
// matches ignoring case (none when several do).
std::optional<std::filesystem::path> findPackEntry (const std::filesystem::path& folder, std::string_view part);

// The file a pack-relative name stands for inside a rig folder. Each part of the name is looked
// up exactly first, then as the one entry that matches ignoring case (what the same pack does on
// a case-insensitive disk); the result must lie inside the folder once links are resolved.
std::optional<std::filesystem::path> findInPackFolder (const std::filesystem::path& folder, std::string_view name);

// The whole content of a regular file, or nothing when it is missing, not a regular file,
// larger than maxBytes or cannot be read.
std::optional<juce::MemoryBlock> readWholeFile (const std::filesystem::path& file, std::size_t maxBytes);

// The whole content of the first archive entry whose stored name equals name ignoring case, or
// nothing when there is none, it declares more than maxBytes or it cannot be read whole.
std::optional<juce::MemoryBlock> readZipEntry (const std::filesystem::path& archive, const juce::String& name,
                                               std::size_t maxBytes);

using wendmark::platform::fileOf;
using wendmark::platform::pathOf;
juce::String textOf (std::string_view utf8);
} // namespace kestruneamp::device
