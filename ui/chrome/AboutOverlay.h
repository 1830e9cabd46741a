#pragma once

#include "AboutPanel.h"

namespace wendmark::appkit
{
// The dimming overlay over a whole editor with the about panel centred in it. A click beside the
// panel, Escape or the panel's close cross call onClose, which the badge posts to a later turn of
// the message loop, so the overlay is never deleted inside one of its own callbacks. It follows the
// host's size. Message thread only.
class VersionBadge::AboutOverlay : public juce::Component, private juce::ComponentListener
{
public:
    AboutOverlay (std::unique_ptr<Panel> panel, juce::Component& host);
    ~AboutOverlay() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    Panel& aboutPanel() noexcept { return *panel; }
    std::function<void()> onClose;

private:
    void componentMovedOrResized (juce::Component& component, bool moved, bool resized) override;

    std::unique_ptr<Panel> panel;
    juce::Component& host;
};
} // namespace wendmark::appkit
