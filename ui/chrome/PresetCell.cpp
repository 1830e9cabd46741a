#include "PresetCell.h"

namespace wendmark::appkit::chrome
{
PresetCell::PresetCell (const ChromeTheme& theme) : colours (theme), typeface (theme.typeface), tracking (theme.tracking)
{
    item.applyTheme (theme);
    item.textHeight = 12.0f;
    item.onClick = [this] {
        if (onOpen)
            onOpen();
    };
    addAndMakeVisible (item);
}

void PresetCell::setName (const juce::String& shown)
{
    name = shown;
    if (item.getButtonText() != shown)
    {
        item.setButtonText (shown);
        item.repaint();
    }
}

void PresetCell::resized()
{
    item.setBounds (0, 4, getWidth(), getHeight() - 8);
}
} // namespace wendmark::appkit::chrome
