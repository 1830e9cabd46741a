#include "DemoStrip.h"

#include "kit/FaceplateTypeface.h"
#include "kit/TrackedText.h"
#include "processor/AmpProcessor.h"
#include "processor/DemoLoops.h"

namespace kestruneamp
{
namespace
{
const juce::Colour lightAccent (0xffb9a6ff);
const juce::Colour mutedAccent (0x3d9778ff);
const juce::Colour softText (0xffa6a2bd);
} // namespace

DemoStrip::DemoStrip (AmpProcessor& processorToUse)
    : processor (processorToUse)
{
    const auto& table = demoLoops (processor.getProduct().chainKind == 1);
    selector.hoverOutline = lightAccent;
    selector.arrows = true;
    selector.names = table.names;
    selector.index = 0;
    selector.onChange = [this] (int index) { processor.loadDemoLoop (index); };
    addAndMakeVisible (selector);
    processor.loadDemoLoop (0);
}

juce::Rectangle<int> DemoStrip::buttonBounds() const
{
    return { 0, 2, juce::jmin (juce::jmax (getWidth(), 0), 46), juce::jmax (getHeight() - 4, 0) };
}

void DemoStrip::resized()
{
    const int W = getWidth();
    selector.setBounds (56, 0, juce::jmin (W >= 57 ? W - 56 : 0, 190), getHeight());
}

void DemoStrip::paint (juce::Graphics& g)
{
    const bool playing = processor.demoLoop().isPlaying();
    const auto button = buttonBounds();
    const auto bw = static_cast<float> (button.getWidth()), bh = static_cast<float> (button.getHeight());

    g.setColour (juce::Colour (0xff0d0d14));
    g.fillRoundedRectangle (button.toFloat(), 5.0f);
    g.setColour (playing ? lightAccent : mutedAccent);
    g.drawRoundedRectangle (0.5f, 2.5f, juce::jmax (bw - 1.0f, 0.0f), juce::jmax (bh - 1.0f, 0.0f), 5.0f, 1.0f);

    const float cx = bw / 2.0f, cy = bh / 2.0f + 2.0f, s = 0.34f * bh;
    g.setColour (playing ? lightAccent : softText);
    if (playing)
    {
        g.fillRect (juce::Rectangle<float> (1.6f * s, 1.6f * s).withCentre ({ cx, cy }));
    }
    else
    {
        juce::Path triangle;
        triangle.addTriangle (cx - 0.7f * s, cy - s, cx + s, cy, cx - 0.7f * s, cy + s);
        g.fillPath (triangle);
    }

    const int W = getWidth(), H = getHeight();
    g.setColour (juce::Colour (0xff6f6b86));
    drawTrackedText (g, "Demo", setFaceplateFont (loadFaceplateTypeface(), 7.5f), juce::Justification::centredLeft,
                     juce::Rectangle<int> (256, 0, juce::jmax (juce::jmax (W - 256, 0) - 4, 0), H).toFloat(), 0.12f);
}

void DemoStrip::mouseDown (const juce::MouseEvent& event)
{
    if (! buttonBounds().contains (event.getPosition()))
        return;
    // The same helper as the editor's Space key: a stop rewinds under the loop's lock.
    processor.demoLoop().togglePlaying();
    repaint();
}
} // namespace kestruneamp
