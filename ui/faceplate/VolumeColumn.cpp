#include "VolumeColumn.h"

#include "kit/EvenRounding.h"
#include "kit/FaceplateTypeface.h"
#include "kit/NumberText.h"
#include "kit/TrackedText.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
constexpr juce::uint32 gripColour = 0xffff8a3d;

juce::Colour scaledAlpha (juce::Colour c, float k)
{
    return c.withAlpha (static_cast<juce::uint8> (std::min (255.0f, std::round (static_cast<float> (c.getAlpha()) * k))));
}
} // namespace

VolumeColumn::VolumeColumn (Side s, const std::atomic<float>& levelToRead, std::atomic<bool>& clipLatch,
                            juce::RangedAudioParameter& trimParameter)
    : side (s), level (levelToRead), clip (clipLatch), trim (trimParameter)
{
    trimAttachment = std::make_unique<juce::ParameterAttachment> (trim, [this] (float) { repaint(); });
    startTimerHz (30);
}

VolumeColumn::~VolumeColumn() { stopTimer(); }

void VolumeColumn::showGuard (juce::RangedAudioParameter& levelParameter, juce::RangedAudioParameter& onParameter)
{
    guardLevel = &levelParameter;
    guardOn = &onParameter;
    guardLevelAttachment = std::make_unique<juce::ParameterAttachment> (levelParameter, [this] (float) { repaint(); });
    guardOnAttachment = std::make_unique<juce::ParameterAttachment> (onParameter, [this] (float) { repaint(); });
}

juce::Rectangle<float> VolumeColumn::meterArea() const noexcept
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    return { side == Side::in ? 12.0f : 6.0f, 2.0f, std::max (0.0f, w - 18.0f), std::max (0.0f, h - 4.0f) };
}

float VolumeColumn::levelY (float db) const noexcept
{
    const auto m = meterArea();
    const float clamped = std::max (std::min (db, 0.0f), -80.0f);
    return m.getBottom() - (clamped + 80.0f) / 80.0f * m.getHeight();
}

float VolumeColumn::trimY (float db) const noexcept
{
    const float k = std::max (0.0f, static_cast<float> (getHeight()) - 4.0f) / 2.0f;
    return 2.0f + k - (db / 24.0f) * (k - 6.0f);
}

float VolumeColumn::trimDb() const { return trim.convertFrom0to1 (trim.getValue()); }

juce::String VolumeColumn::gripText (float v)
{
    const int n = roundHalfEven (v);
    const auto number = std::abs (v - static_cast<float> (n)) < 0.05f ? juce::String (n) : fixedText (v, 1);
    return v > 0.05f ? "+" + number : number;
}

void VolumeColumn::timerCallback()
{
    const float now = level.load (std::memory_order_relaxed);
    displayDb = displayDb < now ? now : std::max (displayDb - 1.4f, now);
    if (now >= peakDb)
    {
        peakDb = now;
        holdTicks = 0;
    }
    else
    {
        if (holdTicks >= 60)
            peakDb = std::max (peakDb - 0.8f, -80.0f);
        ++holdTicks;
    }
    if (asked.changesTo (shown()))
        repaint();
}

VolumeColumn::Shown VolumeColumn::shown() const
{
    Shown s;
    s.barTop = levelY (displayDb);
    if (peakDb > -79.5f)
        s.peakY = levelY (peakDb);
    s.clipLit = clip.load (std::memory_order_relaxed);
    if (guardLevel != nullptr && guardOn != nullptr && guardOn->getValue() > 0.5f)
        s.guardY = levelY (guardLevel->convertFrom0to1 (guardLevel->getValue()));
    s.trimDb = trimDb();
    if (dragging && dragStartPeakDb > -79.5f && std::abs (s.trimDb - dragStartDb) > 0.05f)
        s.projectionY = levelY (dragStartPeakDb + (s.trimDb - dragStartDb));
    s.dragging = dragging;
    s.hot = isMouseOverOrDragging (true);
    return s;
}

void VolumeColumn::setTrimAsGesture (float db)
{
    trimAttachment->setValueAsCompleteGesture (db);
}

void VolumeColumn::mouseDown (const juce::MouseEvent& event)
{
    if (gripEditor.prepared && gripEditor.isVisible())
    {
        gripEditor.commit();
        clickConsumed = true;
        return;
    }
    if ((event.mods.isRightButtonDown() || event.mods.isCtrlDown()) && onMenu)
    {
        clickConsumed = true;
        onMenu (event.getScreenPosition());
        return;
    }
    if (clip.load() && event.position.y <= 7.0f)
    {
        clip.exchange (false);
        clickConsumed = true;
        repaint();
        return;
    }
    dragging = false;
    clickConsumed = false;
}

void VolumeColumn::mouseDrag (const juce::MouseEvent& event)
{
    if (clickConsumed)
        return;
    if (! dragging)
    {
        if (juce::roundToInt (event.getDistanceFromDragStart()) < 5)
            return;
        dragging = true;
        trimAttachment->beginGesture();
        dragStartDb = trimDb();
        dragStartPeakDb = peakDb;
        if (onDragging)
            onDragging (true);
    }
    const float k = std::max (0.0f, static_cast<float> (getHeight()) - 4.0f) / 2.0f;
    const float v = std::clamp ((2.0f + k - event.position.y) / std::max (k - 6.0f, 1.0f) * 24.0f, -24.0f, 24.0f);
    const float normalised = trim.convertTo0to1 (v);
    const float current = trim.getValue();
    if (std::abs (normalised - current) > std::ldexp (std::max (std::abs (normalised), std::abs (current)), -23))
        trimAttachment->setValueAsPartOfGesture (v);
}

void VolumeColumn::mouseUp (const juce::MouseEvent&)
{
    if (clickConsumed)
    {
        clickConsumed = false;
        return;
    }
    if (dragging)
    {
        trimAttachment->endGesture();
        if (onDragging)
            onDragging (false);
        dragging = false;
    }
}

void VolumeColumn::mouseDoubleClick (const juce::MouseEvent& event)
{
    clickConsumed = true;
    const float v = trimDb();
    const float c = trimY (v);
    const auto x = event.position.x;
    const auto y = event.position.y;
    if (x >= 0.0f && x < static_cast<float> (getWidth()) && y >= c - 11.0f && y < c + 11.0f)
    {
        gripEditor.open (
            *this, { 0, juce::roundToInt (c - 11.0f), getWidth(), 22 }, v, juce::Colour (gripColour),
            [this] (float typed) { setTrimAsGesture (typed); }, 0, 12.0f);
        return;
    }
    if (v != 0.0f)
        setTrimAsGesture (0.0f);
}

void VolumeColumn::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto m = meterArea();
    const bool in = side == Side::in;

    g.setColour (juce::Colour (0xff050509u));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);

    const auto s = shown();
    const float top = s.barTop;
    meterrail::drawColumn (g, true, m, top);

    if (s.peakY)
    {
        g.setColour (juce::Colour (0xd9ffffffu));
        g.fillRect (m.getX(), *s.peakY - 0.75f, m.getWidth(), 1.5f);
    }
    g.setColour (juce::Colour (s.clipLit ? 0xffff3b30u : 0x0fffffffu));
    g.fillRect (m.getX(), 2.0f, m.getWidth(), 3.0f);

    if (s.guardY)
    {
        g.setColour (juce::Colour (0xffb9a6ffu));
        g.fillRect (m.getX(), *s.guardY - 0.75f, m.getWidth(), 1.5f);
    }

    const float v = s.trimDb;
    if (s.projectionY)
    {
        const float y = *s.projectionY;
        const float dashes[] { 4.0f, 3.0f };
        g.setColour (juce::Colour (0x8cffffffu));
        g.drawDashedLine ({ m.getX(), y, m.getRight(), y }, dashes, 2, 1.4f);
    }

    const auto labelFont = setFaceplateFont (loadFaceplateTypeface(), 10.0f);
    for (int mark = 0; mark >= -78; mark -= 6)
    {
        const float y = levelY (static_cast<float> (mark));
        if (y < 8.0f || y > h - 26.0f)
            continue;
        g.setColour (juce::Colour (0x4cffffffu));
        g.fillRect (in ? w - 4.5f : 0.0f, y - 1.0f, 4.5f, 2.0f);

        const auto text = juce::String (std::abs (mark));
        const juce::Rectangle<float> box { 0.0f, y - 5.5f, w, 11.0f };
        const int clipWidth = static_cast<int> (std::ceil (w)) + 1;
        if (top > y - 5.5f)
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (0, static_cast<int> (std::floor (y - 5.5f)), clipWidth,
                                static_cast<int> (std::ceil (std::min (y + 5.5f, top) - (y - 5.5f))));
            g.setColour (juce::Colour (0x61ffffffu));
            drawTrackedText (g, text, labelFont, juce::Justification::centred, box, 0.04f);
        }
        if (y + 5.5f > top)
        {
            const float from = std::max (y - 5.5f, top);
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (0, static_cast<int> (std::floor (from)), clipWidth,
                                static_cast<int> (std::ceil (y + 5.5f - from)) + 1);
            g.setColour (juce::Colour (0xd9101014u));
            drawTrackedText (g, text, labelFont, juce::Justification::centred, box, 0.04f);
        }
    }

    g.setColour (juce::Colour (0x99ffffffu));
    g.fillRect (in ? w - 7.0f : 0.0f, trimY (0.0f) - 1.0f, 7.0f, 2.0f);

    meterrail::drawGrip (g, gripText (v), scaledAlpha (juce::Colour (gripColour), s.hot ? 1.0f : 0.3f), s.dragging, 0.0f, w,
                         trimY (v), 11.0f);

    g.setColour (juce::Colour (0x8cffffffu));
    drawTrackedText (g, in ? "IN" : "OUT", setFaceplateFont (loadFaceplateTypeface(), 9.0f), juce::Justification::centred,
                     { m.getX(), m.getBottom() - 18.0f, m.getWidth(), 18.0f }, 0.06f);
}
} // namespace kestruneamp
