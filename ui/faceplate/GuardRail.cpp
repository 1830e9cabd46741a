#include "GuardRail.h"

#include "tables/Palette.h"

#include "Fader.h"

#include "kit/FaceplateTypeface.h"
#include "kit/NumberText.h"
#include "kit/PopupClick.h"
#include "kit/TrackedText.h"

#include <cmath>

namespace kestruneamp
{
namespace
{
constexpr int clickDelayMs = 300;
} // namespace

void drawSpreadText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, float maxTracking)
{
    const auto font = setFaceplateFont (loadFaceplateTypeface(), 13.0f);
    const auto n = text.length();
    const auto natural = trackedTextWidth (text, font, 0.0f);
    const auto tracking = juce::jlimit (0.0f, maxTracking,
                                        (box.getWidth() - natural) / (static_cast<float> (std::max (n, 2) - 1) * 13.0f));
    drawTrackedText (g, text, font, juce::Justification::centred, box, tracking);
}

GuardRail::GuardRail (juce::RangedAudioParameter& p, juce::RangedAudioParameter* s, float lo, float hi, bool offBottom)
    : parameter (p), switchParameter (s), minimum (lo), maximum (hi), offAtBottom (offBottom)
{
    attachment = std::make_unique<juce::ParameterAttachment> (parameter, [this] (float) { repaint(); });
    if (switchParameter != nullptr)
        switchAttachment = std::make_unique<juce::ParameterAttachment> (*switchParameter, [this] (float) { repaint(); });
    setRepaintsOnMouseActivity (true);
}

GuardRail::~GuardRail()
{
    if (listeningToEditor)
        editor.removeMouseListener (this);
}

bool GuardRail::switchOn() const
{
    return switchParameter == nullptr || switchParameter->getValue() > 0.5f;
}

bool GuardRail::showsOff() const
{
    return offAtBottom && switchParameter != nullptr && switchParameter->getValue() <= 0.5f;
}

float GuardRail::value() const
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

int GuardRail::stripHeight() const
{
    return std::min (getHeight(), 16);
}

juce::Rectangle<float> GuardRail::valueTrack() const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    if (! faderStyle)
    {
        const auto innerW = std::max (w - 4.0f, 0.0f);
        auto innerH = std::max (h - 4.0f, 0.0f);
        const auto top = std::min (innerH, 11.0f);
        innerH -= top;
        const auto bottom = std::min (innerH, 11.0f);
        return { 2.0f, 2.0f + top, innerW, innerH - bottom };
    }
    const auto band = caption.isNotEmpty() ? std::min (h, 16.0f) : 0.0f;
    auto body = h - band;
    if (valueStrip)
        body -= std::min (body, 16.0f);
    const auto boxH = std::max (body - 8.0f, 0.0f);
    return { 0.0f, band + 10.0f, w, std::max (boxH - 12.0f, 0.0f) };
}

float GuardRail::positionOf (float v) const
{
    const auto c = juce::jlimit (minimum, maximum, v);
    if (logarithmic)
        return std::log (c / minimum) / std::log (maximum / minimum);
    return (c - minimum) / (maximum - minimum);
}

float GuardRail::valueAtY (float y) const
{
    const auto track = valueTrack();
    auto t = (track.getBottom() - y) / std::max (track.getHeight(), 1.0f);
    float v;
    if (logarithmic)
    {
        t = juce::jlimit (0.0f, 1.0f, t);
        v = minimum * std::pow (maximum / minimum, t);
    }
    else
        v = minimum + t * (maximum - minimum);
    const auto& range = parameter.getNormalisableRange();
    return juce::jlimit (std::max (minimum, range.start), std::min (maximum, range.end), v);
}

float GuardRail::gripCentre() const
{
    const auto track = valueTrack();
    return track.getBottom() - track.getHeight() * (showsOff() ? 0.0f : positionOf (value()));
}

juce::String GuardRail::formatValue (const std::function<juce::String (float)>& text, float v)
{
    if (text)
        return text (v);
    const auto r = std::nearbyint (v);
    auto shown = std::abs (v - r) < 0.05f ? juce::String (static_cast<long long> (r)) : fixedText (v, 1);
    return v > 0.05f ? "+" + shown : shown;
}

void GuardRail::setValueFromUser (float v)
{
    if (onGesture)
        onGesture (true);
    const auto& range = parameter.getNormalisableRange();
    attachment->setValueAsCompleteGesture (juce::jlimit (std::max (minimum, range.start), std::min (maximum, range.end), v));
    if (switchAttachment != nullptr)
        switchAttachment->setValueAsCompleteGesture (1.0f);
    if (onGesture)
        onGesture (false);
}

void GuardRail::openTypingIn (juce::Component& parent, juce::Rectangle<int> box)
{
    if (editor.prepared && editor.getParentComponent() != &parent)
        parent.addChildComponent (editor);
    juce::Component::SafePointer<GuardRail> weak (this);
    editor.open (
        parent, box, value() * typingScale, faderStyle ? faderColour : gripColour,
        [weak] (float typed) {
            if (weak != nullptr)
                weak->setValueFromUser (typed / weak->typingScale);
        },
        decimals, 13.0f);
    if (! listeningToEditor)
    {
        editor.addMouseListener (this, false);
        listeningToEditor = true;
    }
}

void GuardRail::updateHover (juce::Point<float> at)
{
    const auto h = static_cast<float> (getHeight());
    const auto hot = faderStyle && valueStrip && decimals >= 0 && at.x >= 0.0f && at.x < static_cast<float> (getWidth())
                     && at.y >= h - static_cast<float> (stripHeight()) && at.y < h;
    if (hot == stripHovered)
        return;
    stripHovered = hot;
    setMouseCursor (hot ? juce::MouseCursor::IBeamCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void GuardRail::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.getEventRelativeTo (this).position);
}

void GuardRail::mouseExit (const juce::MouseEvent&)
{
    updateHover ({ -1.0f, -1.0f });
}

void GuardRail::mouseDown (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);
    fromEditor = event.eventComponent != this;
    popupClick = isPopupClick (e);
    if (popupClick)
    {
        if (! fromEditor && onMenu)
            onMenu (localPointToGlobal (e.position).roundToInt());
        return;
    }
    if (! fromEditor)
        editor.setVisible (false);
    dragging = false;
    grabOffset = faderStyle ? gripCentre() - e.position.y : 0.0f;
}

void GuardRail::mouseDrag (const juce::MouseEvent& event)
{
    if (popupClick)
        return;
    const auto e = event.getEventRelativeTo (this);
    if (! dragging)
    {
        if (juce::roundToInt (e.position.getDistanceFrom (e.mouseDownPosition)) < 4)
            return;
        editor.setVisible (false);
        dragging = true;
        attachment->beginGesture();
        if (switchAttachment != nullptr)
            switchAttachment->beginGesture();
        if (onGesture)
            onGesture (true);
    }

    const auto y = e.position.y + grabOffset;
    if (offAtBottom && y >= valueTrack().getBottom())
    {
        if (switchAttachment != nullptr)
            switchAttachment->setValueAsPartOfGesture (0.0f);
        return;
    }
    attachment->setValueAsPartOfGesture (valueAtY (y));
    if (switchAttachment != nullptr)
        switchAttachment->setValueAsPartOfGesture (1.0f);
}

void GuardRail::mouseUp (const juce::MouseEvent& event)
{
    if (popupClick)
    {
        popupClick = false;
        return;
    }
    if (dragging)
    {
        attachment->endGesture();
        if (switchAttachment != nullptr)
            switchAttachment->endGesture();
        if (onGesture)
            onGesture (false);
        dragging = false;
        repaint();
        return;
    }
    if (fromEditor || event.getNumberOfClicks() > 1)
        return;

    const auto e = event.getEventRelativeTo (this);
    const auto h = static_cast<float> (getHeight());
    auto hit = false;
    if (decimals >= 0)
    {
        if (faderStyle)
            hit = valueStrip && e.position.x >= 0.0f && e.position.x < static_cast<float> (getWidth())
                  && e.position.y >= h - static_cast<float> (stripHeight()) && e.position.y < h;
        else
            hit = std::abs (e.position.y - gripCentre()) <= 11.0f;
    }
    const auto serial = ++clickSerial;
    const auto screenPoint = localPointToGlobal (e.position).roundToInt();
    clickWaits.after (clickDelayMs, [this, serial, hit, screenPoint] { deferredClick (serial, hit, screenPoint); });
}

void GuardRail::deferredClick (int serial, bool hitValue, juce::Point<int> screenPoint)
{
    if (serial != clickSerial)
        return;
    if (hitValue)
    {
        const auto w = getWidth();
        const auto h = getHeight();
        if (faderStyle)
            openTypingIn (*this, { 0, h - stripHeight(), w, stripHeight() });
        else
            openTypingIn (*this, { 1, juce::roundToInt (gripCentre() - 11.0f), w - 2, 22 });
        return;
    }
    if (onMenu)
        onMenu (screenPoint);
}

void GuardRail::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isPopupClick (e) || e.eventComponent != this)
        return;
    ++clickSerial;
    setValueFromUser (parameter.convertFrom0to1 (parameter.getDefaultValue()));
}

void GuardRail::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto off = showsOff();
    const auto over = isMouseOver (true) || isMouseButtonDown (true);

    if (faderStyle)
    {
        const auto band = caption.isNotEmpty() ? std::min (h, 16.0f) : 0.0f;
        if (caption.isNotEmpty())
        {
            g.setColour (theme::txDim);
            drawSpreadText (g, caption, { 0.0f, 0.0f, w, band }, 0.06f);
        }
        auto body = h - band;
        if (valueStrip)
            body -= std::min (body, 16.0f);
        drawFader (g, faderColour, dragging || over, { 0.0f, band + 4.0f, w, std::max (body - 8.0f, 0.0f) },
                   off ? 0.0f : positionOf (value()));
        if (valueStrip && ! editor.isVisible())
        {
            g.setColour (stripHovered ? theme::tx : theme::txDim);
            const auto strip = std::min (h, 16.0f);
            drawSpreadText (g, off ? juce::String ("OFF") : formatValue (valueText, value()), { 0.0f, h - strip, w, strip },
                            0.04f);
        }
        return;
    }

    g.setColour (theme::bezel);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
    const auto innerW = std::max (w - 4.0f, 0.0f);
    const auto innerH = std::max (h - 4.0f, 0.0f);
    g.setColour (theme::lilac.withAlpha (static_cast<juce::uint8> (0x2e)));
    g.fillRect (1.0f + innerW / 2.0f, 2.0f, 2.0f, innerH);

    const auto factor = (over || dragging ? 1.0f : 0.55f) * (switchOn() || offAtBottom ? 1.0f : 0.33f);
    const auto alpha = std::min (255.0f, std::round (static_cast<float> (gripColour.getAlpha()) * factor));
    meterrail::drawGrip (g, off ? juce::String ("OFF") : formatValue (valueText, value()),
                         gripColour.withAlpha (static_cast<juce::uint8> (alpha)), dragging, 0.0f, w, gripCentre(),
                         gripFontHeight);
}
} // namespace kestruneamp
