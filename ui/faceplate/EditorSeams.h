#pragma once

// The children of edition A's editor window that later work builds, standing in at their places
// until then. Each carries the name and the members the editor window uses, so that the editor's
// own code (AmpEditor) does not change when the real one replaces it; each is painted plainly as a
// captioned card at its rectangle. Replaced by:
//   - the effect block issues: DelayBlock, ReverbBlock, FilterBlock, ChorusBlock, DriveBlock
//     (block frames with their title and on switch here);
//   - the instruments issue: LayoutStrip, GateConsole, HumLearner, VolumeColumn, TunerStrip,
//     LearnOverlay, DragRuler, DisclaimerPanel (the devices and trademarks panel), and the
//     strip bindings, learn hand-offs and editor menus of the editor window;
//   - the chrome issue: Chrome (the top bar: a fixed brand-mark height and setup-button
//     rectangle here), Footer, DemoStrip, SetupPanel;
//   - the standalone application: installStandaloneInputPicker (nothing here).
// Message thread only.

#include "BlockFrame.h"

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

// The top bar. Stand-in: the brand mark is 40 high and the setup button a 30 × 30 square 74 px
// from the bar's right edge, beside the full-screen button.
class Chrome : public PlaceholderPanel
{
public:
    explicit Chrome (AmpProcessor& processor);

    int brandMarkHeight() const noexcept { return 40; }
    // The setup button's rectangle inside the top bar.
    juce::Rectangle<int> setupButtonBounds() const noexcept { return { getWidth() - 74, 4, 30, 30 }; }
    juce::Rectangle<int> fullScreenButtonBounds() const noexcept { return { getWidth() - 38, 4, 30, 30 }; }
    // Lights the register buttons from the workspace; the buttons call Workspace::selectSlot.
    void refreshRegisters() {}

    std::function<void (juce::Point<int> screenPoint)> onSetup;
    std::function<void()> onFullScreen;

    void paint (juce::Graphics& g) override;

private:
    void clicked (juce::Point<int> at) override;
};

// A stand-in effect block: the block frame with its title, on the block's on parameter.
class PlaceholderBlock : public BlockFrame
{
public:
    PlaceholderBlock (AmpProcessor& processor, juce::String title, const char* onParameter);
};

class DelayBlock : public PlaceholderBlock
{
public:
    explicit DelayBlock (AmpProcessor& p) : PlaceholderBlock (p, "DELAY", "delay_on") {}
};

class ReverbBlock : public PlaceholderBlock
{
public:
    explicit ReverbBlock (AmpProcessor& p) : PlaceholderBlock (p, "Reverb", "reverb_on") {}
};

class FilterBlock : public PlaceholderBlock
{
public:
    explicit FilterBlock (AmpProcessor& p) : PlaceholderBlock (p, "ENVELOPE", "filter_on") {}
};

class ChorusBlock : public PlaceholderBlock
{
public:
    explicit ChorusBlock (AmpProcessor& p) : PlaceholderBlock (p, "CHORUS", "chorus_on") {}
};

class DriveBlock : public PlaceholderBlock
{
public:
    explicit DriveBlock (AmpProcessor& p) : PlaceholderBlock (p, "DRIVE", "drive_on") {}
};

// The chain across the top: one segment per block in `order`.
class LayoutStrip : public PlaceholderPanel
{
public:
    LayoutStrip();

    // Stores the display order; true when it differs from the stored one.
    bool setOrder (std::vector<int> next);
    const std::vector<int>& displayOrder() const noexcept { return order; }
    bool hasChecklistButton() const noexcept { return false; }
    // The card spans the run of segments only.
    void paint (juce::Graphics& g) override;

    int leftInset = 14;
    int runEnd = -1;
    int checklistCentreX = -1;

private:
    std::vector<int> order;
};

// The gate menu and gate learn, and the hum learner: nothing to show until the instruments issue.
class GateConsole
{
};
class HumLearner
{
};

// The IN or OUT volume column.
class VolumeColumn : public PlaceholderPanel
{
public:
    explicit VolumeColumn (bool inSide);

    std::function<void (bool dragging)> onDragging;
    std::function<void (juce::Point<int> screenPoint)> onMenu;
};

class TunerStrip : public PlaceholderPanel
{
public:
    TunerStrip();
};

// The footer; a click stands for its devices link.
class Footer : public PlaceholderPanel
{
public:
    Footer();
    std::function<void()> onDevicesLink;

private:
    void clicked (juce::Point<int>) override;
};

class DemoStrip : public PlaceholderPanel
{
public:
    DemoStrip();
};

class LearnOverlay : public PlaceholderPanel
{
public:
    LearnOverlay();
};

class DragRuler : public PlaceholderPanel
{
public:
    explicit DragRuler (bool leftSide);
};

// The setup panel; a click closes it.
class SetupPanel : public PlaceholderPanel
{
public:
    SetupPanel();
    // Refreshes the page shown before the panel opens.
    void refreshCurrentPage() {}

    std::function<void()> onViewSettingsChanged;
    std::function<void()> onDeviceChanged;

private:
    void clicked (juce::Point<int>) override { setVisible (false); }
};

// The devices and trademarks panel; a click closes it.
class DisclaimerPanel : public PlaceholderPanel
{
public:
    DisclaimerPanel();

private:
    void clicked (juce::Point<int>) override { setVisible (false); }
};

// The standalone application's input picker: nothing is installed.
inline void installStandaloneInputPicker() {}
} // namespace kestruneamp
