#include "EditorSeams.h"

#include "kit/FaceplateTypeface.h"
#include "kit/TrackedText.h"
#include "processor/AmpProcessor.h"
#include "tables/Palette.h"

namespace kestruneamp
{
PlaceholderPanel::PlaceholderPanel (juce::String caption)
{
    setName (std::move (caption));
}

void PlaceholderPanel::paint (juce::Graphics& g) { paintCard (g, getLocalBounds().toFloat(), getName()); }

void PlaceholderPanel::paintCard (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& caption)
{
    area = area.reduced (0.5f);
    g.setColour (theme::panel);
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (theme::hair2);
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    g.setColour (theme::txFaint);
    drawTrackedText (g, caption, setFaceplateFont (loadFaceplateTypeface(), 10.0f), juce::Justification::centred,
                     area.reduced (4.0f), 0.12f);
}

void PlaceholderPanel::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu() && event.mouseWasClicked())
        clicked (event.getPosition());
}

Chrome::Chrome (AmpProcessor&) : PlaceholderPanel ("TOP BAR") {}

void Chrome::clicked (juce::Point<int> at)
{
    if (setupButtonBounds().contains (at) && onSetup)
        onSetup (localPointToGlobal (setupButtonBounds().getCentre()));
    else if (fullScreenButtonBounds().contains (at) && onFullScreen)
        onFullScreen();
}

void Chrome::paint (juce::Graphics& g)
{
    // The card, the brand mark's place at the left and the two buttons at the right.
    paintCard (g, getLocalBounds().toFloat(), {});
    paintCard (g, juce::Rectangle<int> (8, 4, 80, brandMarkHeight()).toFloat(), "BRAND");
    paintCard (g, setupButtonBounds().toFloat(), "S");
    paintCard (g, fullScreenButtonBounds().toFloat(), "F");
}

PlaceholderBlock::PlaceholderBlock (AmpProcessor& processor, juce::String title, const char* onParameter)
    : BlockFrame (std::move (title), 1)
{
    if (auto* on = processor.parameter (onParameter))
        attachPower (*on);
}

LayoutStrip::LayoutStrip() : PlaceholderPanel ("LAYOUT STRIP") {}

void LayoutStrip::paint (juce::Graphics& g)
{
    const int end = runEnd >= 0 ? std::min (runEnd + 8, getWidth()) : getWidth();
    paintCard (g, juce::Rectangle<int> (leftInset, 6, std::max (end - leftInset, 0), getHeight() - 12).toFloat(),
               getName());
}

bool LayoutStrip::setOrder (std::vector<int> next)
{
    if (next == order)
        return false;
    order = std::move (next);
    return true;
}

VolumeColumn::VolumeColumn (bool inSide) : PlaceholderPanel (inSide ? "IN" : "OUT") {}

TunerStrip::TunerStrip() : PlaceholderPanel ("TUNER") {}

Footer::Footer() : PlaceholderPanel ("FOOTER") {}

void Footer::clicked (juce::Point<int>)
{
    if (onDevicesLink)
        onDevicesLink();
}

DemoStrip::DemoStrip() : PlaceholderPanel ("DEMO LOOPS") {}

LearnOverlay::LearnOverlay() : PlaceholderPanel ("LEARN") {}

DragRuler::DragRuler (bool leftSide) : PlaceholderPanel (leftSide ? "IN RULER" : "OUT RULER") {}

SetupPanel::SetupPanel() : PlaceholderPanel ("SETUP") {}

DisclaimerPanel::DisclaimerPanel() : PlaceholderPanel ("DEVICES AND TRADEMARKS") {}
} // namespace kestruneamp
