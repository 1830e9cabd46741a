#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Our own art for the console editions, drawn with the framework and encoded with libwebp at build
// time: per edition a dashboard (the edition's panel with its framed glass see-through, a seat for
// every control where the editor stands it), the knob and fader cap pictures, the emblem drawing
// and the MIDI command sheet, and each edition's own extras. The factory folder carries them in
// "Faces/<edition>". Everything is drawn from constants, nothing is fetched: two runs give the same
// bytes.
namespace kestruneamp::editionart
{
// One file of an edition's art: its name in the edition's folder and its bytes.
struct ArtFile
{
    juce::String name;
    juce::MemoryBlock bytes;
};

// One edition's art: its folder name under "Faces" and its files.
struct EditionArt
{
    juce::String folder;
    std::vector<ArtFile> files;
};

// The art of editions D, C and B ("CindralBass", "MarluneBass", "QuorvaleBass"), made in memory.
std::vector<EditionArt> editionArt();

// Writes every edition's files into facesFolder/<edition>/, creating the folders. False when a
// file could not be written.
bool writeEditionArt (const juce::File& facesFolder);

// The lossless WebP file of a picture (taken as premultiplied ARGB); an alpha plane only when a
// pixel is not opaque. Empty when the encoder fails.
juce::MemoryBlock losslessWebp (const juce::Image& picture);
} // namespace kestruneamp::editionart
