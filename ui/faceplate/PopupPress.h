#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace kestruneamp
{
// A popup click on a block's control or value field (a knob, its value, a readout, the delay's
// time): the control has no menu of its own, so the press opens the enclosing block's menu, and
// the rest of that press (its drags and its release) moves nothing and starts no typed entry; the
// framework's label would otherwise open its editor on the release of a control-click, which its
// own popup test (the right button alone on Linux) lets through. A control keeps one and asks it
// first in its press, drag and release. Message thread.
class PopupPress
{
public:
    // True when the press is a popup click; it has then gone to the enclosing block, unless the
    // block hears the popup clicks of all its children by itself.
    bool press (juce::Component& control, const juce::MouseEvent& e);
    // True while the press held is a popup click.
    bool held() const noexcept { return popup; }
    // True when this release ends a popup click; either way the press is over.
    bool release() noexcept { return std::exchange (popup, false); }

private:
    bool popup = false;
};

// A value field of the faceplate that takes typed entry after a click: the framework's label,
// whose popup clicks are the block's.
class ValueLabel : public juce::Label
{
public:
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    PopupPress popups;
};
} // namespace kestruneamp
