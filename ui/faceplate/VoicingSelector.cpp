#include "VoicingSelector.h"

#include "HeatColours.h"
#include "OnFirstMenu.h"
#include "kit/FaceplateTypeface.h"
#include "kit/TrackedText.h"
#include "tables/Palette.h"

namespace kestruneamp
{
namespace
{
const juce::Colour background { 0xff0d0d14u };
const juce::String noChoice = juce::String::fromUTF8 ("\xe2\x80\x94"); // an em dash
const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");

juce::Font faceplateFont (float height)
{
    return setFaceplateFont (loadFaceplateTypeface(), height);
}
} // namespace

VoicingSelector::~VoicingSelector() = default;

bool VoicingSelector::hasChoice() const
{
    return selected >= 0 && selected < static_cast<int> (items.size());
}

juce::String VoicingSelector::label() const
{
    return hasChoice() ? items[static_cast<size_t> (selected)].label : noChoice;
}

juce::Colour VoicingSelector::entryColour (const Item& item) const
{
    return colourOverride ? *colourOverride : heatColour (item.heat);
}

juce::Colour VoicingSelector::colour() const
{
    return hasChoice() ? entryColour (items[static_cast<size_t> (selected)]) : theme::txDim;
}

void VoicingSelector::setItems (std::vector<Item> newItems)
{
    items = std::move (newItems);
    selected = selected < 0 ? 0 : std::min (selected, std::max (static_cast<int> (items.size()), 1) - 1);
    repaint();
}

int VoicingSelector::preferredWidth() const
{
    return juce::roundToInt (trackedTextWidth (label(), faceplateFont (fontHeight), tracking)) + 20 + (interactive ? 14 : 0);
}

juce::String VoicingSelector::fittedLabel (float& height) const
{
    const auto room = static_cast<float> (std::max (getWidth() - 20 - (interactive ? 14 : 0), 0));
    auto text = label();

    height = fontHeight;
    while (height > 11.0f && trackedTextWidth (text, faceplateFont (height), tracking) > room)
        height -= 1.0f;

    const auto font = faceplateFont (height);
    while (text.length() >= 4 && trackedTextWidth (text, font, tracking) > room)
    {
        if (text.endsWith (ellipsis))
            text = text.dropLastCharacters (1);
        text = text.dropLastCharacters (1) + ellipsis;
    }
    return text;
}

void VoicingSelector::mouseMove (const juce::MouseEvent& event)
{
    const auto over = interactive && getLocalBounds().contains (event.getPosition());
    if (over != hover)
    {
        hover = over;
        repaint();
    }
}

void VoicingSelector::mouseExit (const juce::MouseEvent&)
{
    if (hover)
    {
        hover = false;
        repaint();
    }
}

void VoicingSelector::mouseDown (const juce::MouseEvent& event)
{
    if (! interactive || ! getLocalBounds().contains (event.getPosition()))
        return;

    if (onClick)
    {
        onClick();
        return;
    }
    if (items.empty())
        return;

    juce::PopupMenu list;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        if (i > 0 && item.separatorBefore)
            list.addSeparator();
        juce::PopupMenu::Item entry (item.label);
        entry.itemID = static_cast<int> (i) + 1;
        entry.colour = entryColour (item);
        entry.isTicked = static_cast<int> (i) == selected;
        list.addItem (std::move (entry));
    }

    onfirst::show (list, this, juce::PopupMenu::Options().withTargetComponent (this),
                   [self = juce::Component::SafePointer<VoicingSelector> (this)] (int result) {
                       if (self == nullptr || result <= 0)
                           return;
                       self->selected = result - 1;
                       self->repaint();
                       if (self->onChange)
                           self->onChange (result - 1);
                   });
}

void VoicingSelector::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto c = colour();

    g.setColour (background);
    if (boxed)
    {
        g.fillRoundedRectangle ({ 0.0f, 0.0f, w, h }, 5.0f);
        g.setColour (hover ? c : c.withAlpha (static_cast<juce::uint8> (0x73)));
        g.drawRoundedRectangle ({ 0.5f, 0.5f, w - 1.0f, h - 1.0f }, 5.0f, 1.0f);
    }
    else
    {
        g.fillRoundedRectangle ({ 0.0f, 0.0f, w, h }, h / 2.0f);
    }

    const auto textColour = boxed || hover ? c : c.withAlpha (static_cast<juce::uint8> (0xd9));
    const auto room = std::max (w - 20.0f - (interactive ? 14.0f : 0.0f), 0.0f);
    float height = fontHeight;
    const auto text = fittedLabel (height);
    g.setColour (textColour);
    drawTrackedText (g, text, faceplateFont (height), juce::Justification::centred, { 10.0f, 0.0f, room, h }, tracking);

    if (interactive)
    {
        juce::Path arrow;
        arrow.startNewSubPath (w - 15.0f, h / 2.0f - 1.0f);
        arrow.lineTo (w - 12.0f, h / 2.0f + 2.0f);
        arrow.lineTo (w - 9.0f, h / 2.0f - 1.0f);
        g.strokePath (arrow, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}
} // namespace kestruneamp
