#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

// The edition art lookup: the pictures, the emblem drawing and the MIDI command text an edition's
// editor reads from its art folder. A file is addressed by the edition's folder name
// ("CindralBass", "MarluneBass", "QuorvaleBass"), its name (a relative path, which may hold a
// subfolder) and the name of the edition's art variable (CINDRAL_ART_DIR, FATHOMEL_ART_DIR,
// QUOR_ART_DIR; may be null). The variable wins file by file: a folder it names serves the files
// it holds, and the rest come from the edition's folder under the factory folder's "Faces".
// Message thread; every call reads the environment and the disk again.
namespace kestruneamp::face
{
// Whether the file is a regular file, or a link to one. Art is read only from such a file: a folder,
// a named pipe or a device of an art file's name is taken for a missing file, since opening a pipe
// nobody writes to, or reading a device, could stall the thread that reads (the GL thread too).
bool isRegularFile (const juce::File& file);

// The factory folder's "Faces", then the edition's folder; it need not exist.
juce::File facesFolder (const juce::String& editionFolder);

// The folder the variable names, read as UTF-8; a null file when it is unset or empty. A relative
// path is taken from the working folder, as a shell would.
juce::File artVariableFolder (const char* envVar);

// The art file: the variable's folder's file when the variable is set, not empty, and that file is
// a regular file; otherwise the faces folder's file, whatever it is.
juce::File artFile (const juce::String& editionFolder, const juce::String& fileName, const char* envVar);

// Whether the art file is a regular file.
bool hasArt (const juce::String& editionFolder, const juce::String& fileName, const char* envVar);

// The art file's whole text; empty when it is not a regular file or is unreadable.
juce::String artText (const juce::String& editionFolder, const juce::String& fileName, const char* envVar);

// The art file decoded as decodeArt does; a null image when it is not a regular file or cannot be
// read.
juce::Image loadArt (const juce::String& editionFolder, const juce::String& fileName, const char* envVar);

// An art file's bytes decoded by its name: a name ending in ".webp" (in any case) through libwebp
// (not animated, sides 1 to 16383, colours premultiplied with rounding), any other name as the
// framework's image reader decodes it (PNG and JPEG through readers that survive a damaged file). The picture in the ARGB format, or a null image (also when the
// pixels cannot be allocated).
juce::Image decodeArt (const void* data, std::size_t size, const juce::String& fileName);
} // namespace kestruneamp::face
