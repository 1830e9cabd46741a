#pragma once

#include <juce_graphics/juce_graphics.h>

// Edition D's art: the pictures its editor, amp picture and scene stills draw on, found through the
// consoles' art lookup in the edition's folder "CindralBass" (file by file the folder that
// CINDRAL_ART_DIR names wins where it holds the file).
namespace kestruneamp::cindral
{
// The edition's pictures, loaded once per process on first use and shared (reference-counted) with
// every editor. A missing or undecodable file leaves its picture null.
struct Artwork
{
    juce::Image dashboard; // "dashboard.webp": the amp picture and the track pictures cut from it
    juce::Image knobDrive; // "knob-drive.webp": the big knob
    juce::Image knobTone;  // "knob-tone.webp": the compressor knob
    juce::Image faderCap;  // "fader-cap.webp": the fader caps and the cabinet screen
    juce::Image none;      // never loaded: stands for a missing picture
};

// The process-wide art, read on the first call (from any thread; the first caller loads it) and
// kept until the process ends, so a change of the art folder needs a restart.
const Artwork& artwork();

// "still.jpg" of the art folder, read afresh on every call; null when it is absent or unreadable.
juce::Image stillImage();
} // namespace kestruneamp::cindral
