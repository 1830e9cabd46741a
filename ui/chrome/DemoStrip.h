#pragma once

#include "Selector.h"

namespace kestruneamp
{
class AmpProcessor;

// The thin strip under edition A's footer that auditions the amplifier without playing: a
// play/stop button for the processor's demo loop, a selector of the loop and the caption "Demo".
// It holds no state of its own: it shows the processor's playing flag whenever it paints. Building
// it loads the first loop. Message thread only.
class DemoStrip : public juce::Component
{
public:
    explicit DemoStrip (AmpProcessor& processor);
    ~DemoStrip() override = default;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The play button: (0, 2, bw, bh).
    juce::Rectangle<int> buttonBounds() const;
    Selector& loopSelector() noexcept { return selector; }

private:
    AmpProcessor& processor;
    Selector selector;
};
} // namespace kestruneamp
