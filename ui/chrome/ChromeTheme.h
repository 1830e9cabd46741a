#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace wendmark::appkit::chrome
{
// The seven colours of the chrome's widgets (ARGB), with the kit's class defaults.
struct ChromeColours
{
    juce::Colour background { 0xff0e1014 };
    juce::Colour fill { 0x12ffffff };
    juce::Colour accent { 0xff9778ff };
    juce::Colour mark { 0xffff8a3d };
    juce::Colour text { 0xffd8d8d8 };
    juce::Colour dimText { 0x99ffffff };
    juce::Colour strongText { 0xffffffff };
};

// The colours, typeface and letter spacing of the top bar's widgets; a plain record each widget
// copies. The class defaults are the kit's own; the edition-A top bar gives its own theme.
struct ChromeTheme : ChromeColours
{
    juce::Typeface::Ptr typeface; // may be null: the widgets then fall back to the default font
    float tracking = 0.0f;        // extra letter spacing as a fraction of the font height
};

// Whether a component or any of its parents is disabled.
inline bool disabledHere (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return true;
    return false;
}
} // namespace wendmark::appkit::chrome
