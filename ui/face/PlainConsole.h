#pragma once

#include "Console.h"

// The plain console edition: the console over an edition's generated art, its face constants and
// simple rows for the controls those constants do not place. The console editions open it until
// their own editors come; tests use it as the console of any edition.
namespace kestruneamp::face
{
// The edition's places with simple rows filled in where they leave a control unplaced: the tone
// and switch rows, the filter keys, the plates and their legends, faders, meters, lamps, tuner,
// emblem and the status legends.
Places plainPlaces (Places places);

// The picture of the plain edition: its dashboard drawn over the whole face, and the art the
// console's look points to, kept as long as the console keeps the picture.
class DashboardPicture : public Picture
{
public:
    // The art of an edition's folder (its variable overriding the folder); missing files stay null.
    DashboardPicture (const juce::String& editionFolder, const char* artVariable);

    void paintPicture (juce::Graphics& g, float scale) override;

    // The edition's look with the art of this picture in it.
    Look lookWith (Look look) const;

    juce::Image dashboard, driveArt, toneArt, faderCap;
    juce::String markSvg, midiText;
};

// A plain console of an edition over its art folder, places and look.
std::unique_ptr<Console> openPlainConsole (AmpProcessor& processor, const juce::String& editionFolder, const char* artVariable,
                                           const Places& places, const Look& look);
} // namespace kestruneamp::face
