#pragma once

// The children of edition A's editor window that later work builds, standing in at their places
// until then. Each carries the name and the members the editor window uses, so that the editor's
// own code (AmpEditor) does not change when the real one replaces it; each is painted plainly as a
// captioned card at its rectangle. Replaced by the amp panel issue: CapturedBlockPanel (the
// theater, closeTheater, applyScopeResolution, refreshDevice).
// Message thread only.

#include "BlockFrame.h"
#include "SetupLibrary.h"
#include "chrome/Chrome.h"
#include "chrome/DemoStrip.h"
#include "chrome/Footer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace kestruneamp
{
class AmpProcessor;

// A stand-in child: a card with its caption, which a click may act on.
class PlaceholderPanel : public juce::Component
{
public:
    explicit PlaceholderPanel (juce::String caption);
    void paint (juce::Graphics& g) override;
    // A card with the caption centred in it.
    static void paintCard (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& caption);
    void mouseUp (const juce::MouseEvent& event) override;

protected:
    // What a click at a point of the card does; nothing by default.
    virtual void clicked (juce::Point<int>) {}
};

// The AMP block with its whole-screen theater.
class CapturedBlockPanel : public PlaceholderPanel
{
public:
    CapturedBlockPanel();

    bool isTheaterOpen() const noexcept { return theaterOpen; }
    // Opens the theater as the panel's own toggle does (both flags).
    void openTheater();
    // Closes the theater: both flags off, the spectrum size picked again, laid out and repainted.
    void closeTheater();
    void applyScopeResolution() {}
    // Rebuilds the panel for the current device.
    void refreshDevice() { ++deviceRefreshes; }
    int deviceRefreshCount() const noexcept { return deviceRefreshes; }

    bool eqRowOnTop = false; // from the machine setting "eq_row_on_top"

private:
    bool theaterOpen = false;
    bool theaterCompanion = false;
    int deviceRefreshes = 0;
};
} // namespace kestruneamp
