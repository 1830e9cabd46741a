#pragma once

#include <juce_core/juce_core.h>

// Seam: where one of edition C's art files lies, until the consoles' shared art lookup takes its
// place. The file in the folder named by FATHOMEL_ART_DIR when that variable is set, not empty and
// the folder holds a regular file of that name; otherwise the file of that name in
// "Faces/MarluneBass" of the factory folder. The location is given whether or not it exists.
namespace kestruneamp::fathomel::seam
{
juce::File seaArtFile (const juce::String& fileName);
} // namespace kestruneamp::fathomel::seam
