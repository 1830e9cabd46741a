#pragma once

#include "ScopedVariable.h"

#include <juce_core/juce_core.h>

namespace kestrune::testing
{
// The console editions' art folders of the build, named in the environment for as long as the
// case holds it, so that any edition's window finds its pictures.
struct EditionArt
{
    static std::string folder (const char* name) { return juce::File (KESTRUNE_EDITION_ART).getChildFile (name).getFullPathName().toStdString(); }

    const ScopedVariable quor { "QUOR_ART_DIR", folder ("QuorvaleBass") };
    const ScopedVariable fathomel { "FATHOMEL_ART_DIR", folder ("MarluneBass") };
    const ScopedVariable cindral { "CINDRAL_ART_DIR", folder ("CindralBass") };
};
} // namespace kestrune::testing
