#include "LayoutStrip.h"

#include "kit/FaceplateTypeface.h"
#include "kit/TrackedText.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
juce::uint8 alphaByte (float alpha)
{
    return static_cast<juce::uint8> (std::clamp (std::lround (alpha * 255.0f), 0L, 255L));
}
} // namespace

LayoutStrip::ChecklistButton::ChecklistButton() : juce::Button ("chain")
{
    setTitle ("In the strip");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setSize (20, 20);
}

void LayoutStrip::ChecklistButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    if (highlighted || down)
    {
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (highlighted ? 0x1e : 0x14)));
        g.fillRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), 4.0f);
    }
    const float iw = std::max (w - 4.0f, 0.0f);
    const float ih = std::max (h - 4.0f, 0.0f);
    const float s = std::min (iw / 24.0f, ih / 24.0f);

    juce::Path icon;
    icon.startNewSubPath (2.0f, 5.0f);
    icon.lineTo (4.5f, 7.5f);
    icon.lineTo (8.5f, 2.0f);
    icon.startNewSubPath (2.0f, 12.0f);
    icon.lineTo (4.5f, 14.5f);
    icon.lineTo (8.5f, 9.0f);
    for (float y : { 5.0f, 12.0f, 19.0f })
    {
        icon.startNewSubPath (11.5f, y);
        icon.lineTo (22.0f, y);
    }
    icon.applyTransform (juce::AffineTransform::scale (s).translated ((iw - 24.0f * s) / 2.0f + 2.0f, (ih - 24.0f * s) / 2.0f + 2.0f));
    g.setColour (juce::Colour (highlighted || down ? 0xffece9f6u : 0xffa6a2bdu));
    g.strokePath (icon, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

LayoutStrip::LayoutStrip() { setMouseCursor (juce::MouseCursor::PointingHandCursor); }

LayoutStrip::~LayoutStrip() = default;

void LayoutStrip::setChecklist (std::function<void (juce::Component&)> callback)
{
    checklist = std::move (callback);
    if (checklistButton != nullptr)
        return;
    checklistButton = std::make_unique<ChecklistButton>();
    checklistButton->onClick = [this] {
        if (checklist && checklistButton != nullptr)
            checklist (*checklistButton);
    };
    addAndMakeVisible (*checklistButton);
    resized();
}

bool LayoutStrip::setOrder (std::vector<int> next)
{
    if (next == order)
        return false;
    order = std::move (next);
    return true;
}

juce::Rectangle<int> LayoutStrip::segmentBounds (int segment) const
{
    const int count = static_cast<int> (segments.size());
    if (segment < 0 || segment >= count || ! segments[static_cast<size_t> (segment)].shown)
        return {};
    int n = 0;
    for (const auto& s : segments)
        n += s.shown ? 1 : 0;

    const int W = getWidth();
    const int H = getHeight();
    int start = leftInset;
    int usable = 0;
    if (runEnd < 0)
        usable = std::max (W - leftInset, 14) - 14 - 8;
    else
    {
        const int e = runEnd + 2;
        start = e >= leftInset ? leftInset : e;
        usable = std::max (e - leftInset, 0) - 8;
    }

    int k = 0;
    if (order.size() == segments.size() && ! order.empty())
    {
        for (int index : order)
        {
            if (index == segment)
                break;
            if (index >= 0 && index < count && segments[static_cast<size_t> (index)].shown)
                ++k;
        }
    }
    else
        for (int i = 0; i < segment; ++i)
            k += segments[static_cast<size_t> (i)].shown ? 1 : 0;

    const int x = start + usable * k / n;
    const int width = usable * (k + 1) / n - usable * k / n;
    return { x, H / 2 - 11, width, 22 };
}

void LayoutStrip::mouseDown (const juce::MouseEvent& event)
{
    // A popup-menu click (the right button, or the control key) never switches a block.
    if (event.mods.isPopupMenu() || event.mods.isCtrlDown())
        return;
    const auto at = event.getPosition();
    for (int i = 0; i < static_cast<int> (segments.size()); ++i)
    {
        if (! segments[static_cast<size_t> (i)].shown)
            continue;
        const auto r = segmentBounds (i);
        if (at.x >= r.getX() && at.x < r.getRight() && at.y >= r.getY() && at.y < r.getBottom())
        {
            if (onToggle)
                onToggle (i, ! segments[static_cast<size_t> (i)].on);
            return;
        }
    }
}

void LayoutStrip::paint (juce::Graphics& g)
{
    const auto font = setFaceplateFont (loadFaceplateTypeface(), 10.0f);
    for (int i = 0; i < static_cast<int> (segments.size()); ++i)
    {
        const auto& segment = segments[static_cast<size_t> (i)];
        if (! segment.shown)
            continue;
        const auto r = segmentBounds (i).toFloat();
        const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
        juce::Path chevron;
        chevron.startNewSubPath (x + 2.0f, y);
        chevron.lineTo (x + w - 2.0f, y);
        chevron.lineTo (x + w + 6.0f, y + h / 2.0f);
        chevron.lineTo (x + w - 2.0f, y + h);
        chevron.lineTo (x + 2.0f, y + h);
        chevron.lineTo (x + 10.0f, y + h / 2.0f);
        chevron.closeSubPath();

        const float a = segment.on ? 1.0f : 0.33f;
        g.setColour (juce::Colour (0xff1b1b22u));
        g.fillPath (chevron);
        g.setColour (juce::Colour (segment.colour).withAlpha (alphaByte (0.8f * a)));
        g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered));
        g.setColour (segment.on ? juce::Colour (0xffece9f6u) : juce::Colour (0xffa6a2bdu).withAlpha (alphaByte (0.33f)));
        drawTrackedText (g, segment.label, font, juce::Justification::centred, { x + 10.0f, y, w - 12.0f, h }, 0.12f);
    }
}

void LayoutStrip::resized()
{
    if (checklistButton == nullptr)
        return;
    const int m = std::max (getWidth(), 14) - 14;
    const int s = std::min (m, 20);
    const int x = (checklistCentreX >= 0 ? checklistCentreX - 10 : m - s) - (20 - s) / 2;
    checklistButton->setBounds (x, (getHeight() - 20) / 2, 20, 20);
}
} // namespace kestruneamp
