#pragma once

#include "FlatItem.h"

#include <functional>

namespace wendmark::appkit::chrome
{
// The preset name cell of the top bar: a flat item showing the current preset's name; a click on
// it calls onOpen (the top bar opens its preset menu there). Paints nothing itself. Message thread.
class PresetCell : public juce::Component
{
public:
    explicit PresetCell (const ChromeTheme& theme);

    // Shows a name; the item repaints only when its text changes.
    void setName (const juce::String& name) override;
    const juce::String& shownName() const noexcept { return name; }

    void resized() override;

    ChromeColours colours;
    juce::Typeface::Ptr typeface;
    float tracking = 0.0f;
    FlatItem item;
    std::function<void()> onOpen;

private:
    juce::String name;
};
} // namespace wendmark::appkit::chrome
