#include "Selector.h"

#include "kit/BlockMenu.h"
#include "kit/FaceplateTypeface.h"
#include "kit/TrackedText.h"

namespace kestruneamp
{
namespace
{
const juce::Colour darkFill (0xff0d0d14);
const juce::Colour mutedAccent (0x3d9778ff);
const juce::Colour softText (0xffa6a2bd);
} // namespace

juce::Rectangle<int> Selector::nameBox() const
{
    const int W = getWidth(), H = getHeight();
    if (! arrows)
        return { 0, 0, W, H };
    const int x0 = juce::jmin (W, 24);
    return { x0, 0, (W - x0) - juce::jmin (W - x0, 24), H };
}

void Selector::choose (int next)
{
    if (next == index)
        return;
    index = next;
    repaint();
    if (onChange)
        onChange (next);
}

void Selector::mouseMove (const juce::MouseEvent& event)
{
    const bool over = nameBox().contains (event.getPosition());
    if (over != hovered)
    {
        hovered = over;
        repaint();
    }
}

void Selector::mouseExit (const juce::MouseEvent&)
{
    if (hovered)
    {
        hovered = false;
        repaint();
    }
}

void Selector::mouseDown (const juce::MouseEvent& event)
{
    const int W = getWidth(), H = getHeight(), n = names.size();
    const int x = event.x, y = event.y;
    if (n == 0 || y < 0 || y >= H)
        return;

    if (arrows)
    {
        const int a = juce::jmin (W, 19);
        if (x >= 0 && x < a)
        {
            choose (index < 1 ? 0 : juce::jmin (n, index) - 1);
            return;
        }
        if (x >= W - a && x < W)
        {
            choose (index < -1 ? 0 : juce::jmin (n - 1, index + 1));
            return;
        }
    }

    if (! nameBox().contains (event.getPosition()))
        return;

    // No block encloses a selector, so the menu holds only the names.
    bass::Menu menu;
    for (int i = 0; i < n; ++i)
    {
        const int id = menu.add ([safe = juce::Component::SafePointer<Selector> (this), i] {
            if (safe != nullptr)
                safe->choose (juce::jmin (safe->names.size(), i + 1) - 1);
        });
        menu.menu.addItem (id, names[i], true, i == index);
    }
    bass::show (std::move (menu), this);
}

void Selector::drawArrowBox (juce::Graphics& g, juce::Rectangle<float> box, bool left)
{
    g.setColour (darkFill);
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (mutedAccent);
    g.drawRoundedRectangle (box.reduced (0.5f), 5.0f, 1.0f);

    const auto c = box.getCentre();
    const float d = left ? 1.0f : -1.0f;
    juce::Path chevron;
    chevron.startNewSubPath (c.x + 2.5f * d, c.y - 4.0f);
    chevron.lineTo (c.x - 2.5f * d, c.y);
    chevron.lineTo (c.x + 2.5f * d, c.y + 4.0f);
    g.setColour (softText);
    g.strokePath (chevron, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void Selector::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const auto box = nameBox();
    g.setColour (darkFill);
    g.fillRoundedRectangle (box.toFloat(), 5.0f);
    g.setColour (hovered ? hoverOutline : mutedAccent);
    g.drawRoundedRectangle (static_cast<float> (box.getX()) + 0.5f, 0.5f, static_cast<float> (juce::jmax (box.getWidth() - 1, 0)),
                            static_cast<float> (juce::jmax (H - 1, 0)), 5.0f, 1.0f);

    const bool empty = names.isEmpty();
    g.setColour (empty ? juce::Colour (0xff6f6b86) : juce::Colour (0xffece9f6));
    drawTrackedText (g, empty ? juce::String::fromUTF8 ("\xe2\x80\x94") : names[index], setFaceplateFont (loadFaceplateTypeface(), 8.0f),
                     juce::Justification::centred,
                     juce::Rectangle<int> (box.getX() + 5, 0, juce::jmax (box.getWidth() - 10, 0), H).toFloat(), 0.03f);

    if (arrows)
    {
        const int a = juce::jmin (W, 19);
        drawArrowBox (g, juce::Rectangle<int> (0, 0, a, H).toFloat(), true);
        drawArrowBox (g, juce::Rectangle<int> (W - a, 0, a, H).toFloat(), false);
    }
}
} // namespace kestruneamp
