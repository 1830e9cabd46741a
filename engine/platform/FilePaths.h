#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

namespace wendmark::platform
{
// The framework's file for a platform path and back (UTF-8 both ways).
inline juce::File fileOf (const std::filesystem::path& path)
{
    return juce::File (juce::String::fromUTF8 (path.string().c_str()));
}

inline std::filesystem::path pathOf (const juce::File& file)
{
    return std::filesystem::path (file.getFullPathName().toStdString());
}
} // namespace wendmark::platform
