#include "ToggleSwitch.h"

#include "tables/Palette.h"

#include "kit/FaceplateTypeface.h"
#include "kit/PopupClick.h"

#include <cmath>

namespace kestruneamp
{
namespace
{

juce::Font standardFont()
{
    return setFaceplateFont (loadFaceplateTypeface(), 13.0f);
}

struct StandardGeometry
{
    juce::Rectangle<float> box;
    float sx = 0.0f;
    float sh = 0.0f;
};
} // namespace

ToggleSwitch::ToggleSwitch() = default;

juce::Font ToggleSwitch::captionFont()
{
    return setFaceplateFont (loadFaceplateTypeface(), 12.0f).withExtraKerningFactor (0.04f);
}

bool ToggleSwitch::isOffLabel (const juce::String& name)
{
    const auto t = name.trim().toLowerCase();
    return t == "off" || t == "0";
}

juce::String ToggleSwitch::shownName (int position) const
{
    if (position < 0 || position >= labels.size())
        return {};
    return isOffLabel (labels[position]) ? juce::String ("0") : labels[position];
}

juce::String ToggleSwitch::captionText() const
{
    if (compact && caption.length() > 5)
    {
        juce::StringArray parts;
        parts.addTokens (caption, " ", {});
        if (parts.size() == 2)
            return caption.substring (0, 1) + "-" + parts[1];
    }
    return caption;
}

float ToggleSwitch::preferredWidth() const
{
    const auto font = captionFont();
    const auto text = captionText();
    return (text.isEmpty() ? 0.0f : font.getStringWidthFloat (text) + 4.0f) + font.getStringWidthFloat (shownName (0)) + 3.0f;
}

float ToggleSwitch::lastLabelWidth() const
{
    return captionFont().getStringWidthFloat (shownName (labels.size() - 1)) + 3.0f;
}

float ToggleSwitch::measureLabel (const juce::String& text)
{
    return standardFont().getStringWidthFloat (text);
}

float ToggleSwitch::labelWidth (int position) const
{
    if (position < 0 || position >= labels.size())
        return 0.0f;
    return measureLabel (shownName (position));
}

float ToggleSwitch::knobCentreX() const
{
    const auto positions = labels.size();
    if (compact)
    {
        const auto c = columnWidth >= 0.0f ? columnWidth : preferredWidth();
        return c + 10.0f + static_cast<float> (index) * 20.0f / static_cast<float> (std::max (positions, 2) - 1);
    }
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto bx = captionLeft ? std::min (w, measureLabel (caption) + 6.0f) : 0.0f;
    const auto bw = w - bx;
    const auto bh = captionLeft ? 16.0f : std::min (h, 16.0f);
    const auto l0 = labelWidth (0);
    const auto lN = labelWidth (positions - 1);
    const auto sx = bx + bw / 2.0f - (38.0f + l0 + lN) / 2.0f + l0 + 4.0f;
    if (positions < 2)
        return sx + 15.0f;
    const auto d = std::max (bh - 1.0f, 0.0f) - 4.0f;
    return sx + 0.5f + 2.0f + d / 2.0f + static_cast<float> (index) * (25.0f - d) / static_cast<float> (positions - 1);
}

void ToggleSwitch::moveTo (int newIndex)
{
    const auto clamped = juce::jlimit (0, std::max (labels.size() - 1, 0), newIndex);
    if (clamped == index)
        return;
    index = clamped;
    repaint();
    if (onChange)
        onChange (index);
}

void ToggleSwitch::mouseDown (const juce::MouseEvent& e)
{
    stepped = false;
    popupPress = isPopupClick (e) && onPopup != nullptr;
    if (popupPress)
        onPopup();
}

void ToggleSwitch::mouseDrag (const juce::MouseEvent& e)
{
    if (popupPress || stepped)
        return;
    const auto dx = juce::roundToInt (e.position.x - e.mouseDownPosition.x);
    if (std::abs (dx) < 6)
        return;
    stepped = true;
    moveTo (index + (dx > 0 ? 1 : -1));
}

void ToggleSwitch::mouseUp (const juce::MouseEvent& e)
{
    if (popupPress || stepped || labels.size() < 2)
        return;
    auto step = e.position.x >= knobCentreX() ? 1 : -1;
    if (index + step < 0 || index + step >= labels.size())
        step = -step;
    moveTo (index + step);
}

void ToggleSwitch::paint (juce::Graphics& g)
{
    const auto positions = labels.size();
    if (positions == 0)
        return;
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto last = positions - 1;

    if (compact)
    {
        const auto font = captionFont();
        g.setFont (font);
        const auto c = columnWidth >= 0.0f ? columnWidth : preferredWidth();
        const auto dim = theme::txDim.withMultipliedAlpha (0.7f);
        if (const auto text = captionText(); text.isNotEmpty())
        {
            g.setColour (theme::lilac);
            g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, font.getStringWidthFloat (text) + 2.0f, h),
                        juce::Justification::centredLeft, false);
        }
        g.setColour (index == 0 ? theme::tx : dim);
        g.drawText (shownName (0), juce::Rectangle<float> (0.0f, 0.0f, std::max (c - 3.0f, 0.0f), h),
                    juce::Justification::centredRight, false);
        g.setColour (index == last ? theme::tx : dim);
        g.drawText (shownName (last), juce::Rectangle<float> (c + 43.0f, 0.0f, std::max (w - (c + 40.0f) - 3.0f, 0.0f), h),
                    juce::Justification::centredLeft, false);

        const juce::Rectangle<float> pill { c, h / 2.0f - 10.0f, 40.0f, 20.0f };
        g.setColour (juce::Colour (0xff111117u));
        g.fillRoundedRectangle (pill, 10.0f);
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x24)));
        g.drawRoundedRectangle (pill.translated (0.0f, 0.75f), 10.0f, 1.0f);
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0xb2)));
        g.drawRoundedRectangle (pill, 10.0f, 1.0f);

        const auto kx = knobCentreX() - 7.0f;
        const auto ky = h / 2.0f - 7.0f;
        g.setColour (juce::Colour (0xff22222eu));
        g.fillEllipse (kx, ky, 14.0f, 14.0f);
        g.setColour (juce::Colour (0xff8b6cffu));
        g.drawEllipse (kx + 0.9f, ky + 0.9f, 12.2f, 12.2f, 1.8f);
        g.setColour (juce::Colour (0xffff8a3du));
        g.fillRoundedRectangle (kx + 5.7f, ky + 3.78f, 2.6f, 6.44f, 1.3f);
        return;
    }

    const auto font = standardFont();
    g.setFont (font);
    const auto captionWidth = std::ceil (measureLabel (caption));
    const auto bx = captionLeft ? std::min (w, measureLabel (caption) + 6.0f) : 0.0f;
    const auto by = captionLeft ? (h - 16.0f) / 2.0f : h - std::min (h, 16.0f);
    const auto bw = w - bx;
    const auto bh = captionLeft ? 16.0f : std::min (h, 16.0f);
    g.setColour (theme::txDim);
    if (captionLeft)
        g.drawText (caption, juce::Rectangle<float> (0.0f, 0.0f, captionWidth, h), juce::Justification::centredLeft, false);
    else
        g.drawText (caption, juce::Rectangle<float> (0.0f, 0.0f, w, std::min (h, 14.0f)), juce::Justification::centred, false);

    const auto l0 = labelWidth (0);
    const auto lN = labelWidth (last);
    const auto sx = bx + bw / 2.0f - (38.0f + l0 + lN) / 2.0f + l0 + 4.0f;
    const auto sh = std::max (bh - 1.0f, 0.0f);
    const juce::Rectangle<float> slot { sx + 0.5f, by + 0.5f, 29.0f, sh };
    g.setColour (juce::Colour (0xff26262fu));
    g.fillRoundedRectangle (slot, sh / 2.0f);
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0xd9)));
    g.drawRoundedRectangle (slot, sh / 2.0f, 1.2f);

    const auto d = sh - 4.0f;
    g.setColour (isOffLabel (labels[juce::jlimit (0, last, index)]) ? juce::Colour (0xff8a8a96u) : juce::Colours::white);
    g.fillEllipse (knobCentreX() - d / 2.0f, by + 0.5f + sh / 2.0f - d / 2.0f, d, d);

    g.setColour (index == 0 ? colour : theme::txDim);
    g.drawText (shownName (0), juce::Rectangle<float> (bx, by, std::max (sx - 4.0f - bx, 0.0f), bh),
                juce::Justification::centredRight, false);
    g.setColour (index == last ? colour : theme::txDim);
    g.drawText (shownName (last), juce::Rectangle<float> (sx + 34.0f, by, std::max (bx + bw - sx - 34.0f, 0.0f), bh),
                juce::Justification::centredLeft, false);
}
} // namespace kestruneamp
