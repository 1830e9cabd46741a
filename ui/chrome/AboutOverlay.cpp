#include "AboutOverlay.h"

namespace wendmark::appkit
{
VersionBadge::AboutOverlay::AboutOverlay (std::unique_ptr<Panel> panelToShow, juce::Component& hostToCover)
    : panel (std::move (panelToShow)),
      host (hostToCover)
{
    addAndMakeVisible (*panel);
    setWantsKeyboardFocus (true);
    setBounds (0, 0, host.getWidth(), host.getHeight());
    host.addComponentListener (this);
}

VersionBadge::AboutOverlay::~AboutOverlay()
{
    host.removeComponentListener (this);
    onClose = nullptr;
    panel.reset();
}

void VersionBadge::AboutOverlay::mouseDown (const juce::MouseEvent&)
{
    if (onClose)
        onClose();
}

void VersionBadge::AboutOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x38000000));
}

bool VersionBadge::AboutOverlay::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown()
        && ! mods.isCommandDown())
    {
        if (onClose)
            onClose();
        return true;
    }
    return false;
}

void VersionBadge::AboutOverlay::resized()
{
    panel->setTopLeftPosition ((getWidth() - panel->getWidth()) / 2, (getHeight() - panel->getHeight()) / 2);
}

void VersionBadge::AboutOverlay::componentMovedOrResized (juce::Component&, bool, bool)
{
    setBounds (0, 0, host.getWidth(), host.getHeight());
}
} // namespace wendmark::appkit
