#include "ChorusBlock.h"

#include "BlockBinders.h"
#include "EffectBlockParts.h"
#include "kit/BlockMenu.h"
#include "kit/FaceplateTypeface.h"
#include "kit/NumberText.h"
#include "kit/PopupClick.h"
#include "kit/ShowMenuAsync.h"
#include "kit/TrackedText.h"
#include "kit/OnScreen.h"
#include "processor/AmpProcessor.h"
#include "tables/Palette.h"

#include <cmath>

namespace kestruneamp
{
namespace
{
constexpr float crossovers[] { 200.0f, 250.0f, 300.0f, 400.0f, 500.0f };
constexpr float twoPi = juce::MathConstants<float>::twoPi;

ChorusView& ringOf (AmpProcessor& processor) { return processor.renderChain().published().chorusView; }

// A point at a distance and angle (anticlockwise from three o'clock) from the centre.
juce::Point<float> around (juce::Point<float> c, float distance, float angle)
{
    return { c.x + distance * std::cos (angle), c.y - distance * std::sin (angle) };
}
} // namespace

juce::String chorusRateText (float hz)
{
    return (hz < 9.95f ? fixedText (hz, 1) : fixedText (hz, 0)) + " Hz";
}

//==============================================================================
ChorusPicture::ChorusPicture (AmpProcessor& p)
    : processor (p), depth (p.parameter ("chorus")), crossover (p.parameter ("chorus_crossover_hz"))
{
    if (depth != nullptr)
        depthAttachment = std::make_unique<juce::ParameterAttachment> (*depth, [this] (float) { repaint(); });
    if (crossover != nullptr)
        crossoverAttachment = std::make_unique<juce::ParameterAttachment> (*crossover, [this] (float) { repaint(); });
    startTimerHz (50);
}

ChorusPicture::~ChorusPicture()
{
    ringOf (processor).viewOpen.store (false);
    stopTimer();
}

void ChorusPicture::timerCallback()
{
    const bool showing = showsOnScreen (*this);
    auto& ring = ringOf (processor);
    ring.viewOpen.store (showing);
    if (showing)
        readRing (ring.writeCount());
}

void ChorusPicture::readRing (std::int32_t counter)
{
    const auto& ring = ringOf (processor);
    const auto c = std::min (std::max (counter, 0), historySize);
    for (int k = 0; k < c; ++k)
    {
        const auto n = counter - c + k;
        const auto e = ring.entry (n);
        const bool valid = e.sequence == n + 1 && ring.sequenceAfter (n) == n + 1;
        entries[static_cast<std::size_t> (k)] = { e.phase, e.continuing, valid };
    }
    count = c;
    for (int k = c - 1; k >= 0; --k)
        if (entries[static_cast<std::size_t> (k)].valid)
        {
            latest = entries[static_cast<std::size_t> (k)].phase;
            break;
        }
    if (counter != lastCounter)
    {
        lastCounter = counter;
        repaint();
    }
}

bool ChorusPicture::isStereo() const { return processor.renderChain().preparation().workChannels > 1; }

juce::Point<float> ChorusPicture::centre() const
{
    const auto t = static_cast<float> (std::max (getHeight() - 36, 0));
    return { static_cast<float> (getWidth()) / 2.0f, t / 2.0f };
}

float ChorusPicture::ringRadius() const
{
    const auto t = static_cast<float> (std::max (getHeight() - 36, 0));
    return std::max (std::min (t, static_cast<float> (getWidth())) / 2.0f - 17.0f, 4.0f);
}

float ChorusPicture::depthRadius() const
{
    const auto v = plainValue (depth, 0.5f);
    return ringRadius() * (std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.5f);
}

juce::PopupMenu ChorusPicture::crossoverList() const
{
    juce::PopupMenu menu;
    const auto now = plainValue (crossover, 0.0f);
    for (int i = 0; i < 5; ++i)
        menu.addItem (i + 1, juce::String (static_cast<int> (crossovers[i])) + " Hz", true, std::abs (now - crossovers[i]) < 0.5f);
    return menu;
}

void ChorusPicture::takeCrossover (int result)
{
    if (result < 1 || result > 5 || crossoverAttachment == nullptr)
        return;
    auto& workspace = processor.workspace();
    workspace.beginEdit ({});
    crossoverAttachment->setValueAsCompleteGesture (crossovers[result - 1]);
    workspace.endEdit();
}

void ChorusPicture::openCrossoverList (const juce::MouseEvent& e)
{
    if (! isPopupClick (e) && strip().contains (e.getPosition()))
    {
        showMenuAsync (crossoverList(), juce::PopupMenu::Options().withTargetScreenArea (localAreaToGlobal (strip())),
                       [safe = juce::Component::SafePointer<ChorusPicture> (this)] (int result) {
                           if (safe != nullptr)
                               safe->takeCrossover (result);
                       });
        return;
    }
    if (onMenu)
        onMenu (e.getPosition());
}

void ChorusPicture::mouseMove (const juce::MouseEvent& e)
{
    const auto inStrip = e.y >= getHeight() - stripHeight && e.y <= getHeight() && e.x >= 0 && e.x <= getWidth();
    setMouseCursor (inStrip ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (inStrip != stripHovered)
    {
        stripHovered = inStrip;
        repaint();
    }
}

void ChorusPicture::mouseExit (const juce::MouseEvent&)
{
    stripHovered = false;
    repaint();
}

void ChorusPicture::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto c = centre();
    const auto r = ringRadius();
    const auto d = depthRadius();

    g.setColour (theme::lilac.withAlpha (static_cast<juce::uint8> (0x59)));
    g.drawEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r, 1.0f);
    if (d > 0.5f)
    {
        g.setColour (theme::orange);
        g.drawEllipse (c.x - d, c.y - d, 2.0f * d, 2.0f * d, 1.2f);
    }
    g.setColour (theme::hair2);
    g.fillRect (c.x - 3.5f, c.y - 0.5f, 7.0f, 1.0f);
    g.fillRect (c.x - 0.5f, c.y - 3.5f, 1.0f, 7.0f);

    const bool stereo = isStereo();
    if (d > 0.5f && count > 1)
    {
        const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        for (int k = 1; k < count; ++k)
        {
            const auto& before = entries[static_cast<std::size_t> (k - 1)];
            const auto& now = entries[static_cast<std::size_t> (k)];
            if (! before.valid || ! now.valid || ! now.continuous)
                continue;
            const auto step = now.phase - before.phase + (now.phase < before.phase ? 1.0f : 0.0f);
            if (step > 0.25f)
                continue;
            g.setColour (theme::violet.withAlpha (static_cast<float> (k) * 0.7f / static_cast<float> (count - 1)));
            for (int voice = 0; voice < (stereo ? 2 : 1); ++voice)
            {
                const auto start = (voice == 0 ? juce::MathConstants<float>::halfPi : 0.0f) - twoPi * before.phase;
                juce::Path arc;
                arc.addCentredArc (c.x, c.y, d, d, 0.0f, start, start - twoPi * step, true);
                g.strokePath (arc, stroke);
            }
        }
    }

    const auto theta = twoPi * latest;
    const auto font = setFaceplateFont (loadFaceplateTypeface(), 13.0f);
    for (int voice = 0; voice < (stereo ? 2 : 1); ++voice)
    {
        const auto angle = theta + (voice == 0 ? 0.0f : juce::MathConstants<float>::halfPi);
        g.setColour (theme::violet);
        g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (around (c, d, angle)));
        if (stereo)
        {
            g.setColour (theme::tx);
            g.setFont (font);
            g.drawText (voice == 0 ? "L" : "R", juce::Rectangle<float> (16.0f, 15.0f).withCentre (around (c, d + 12.0f, angle)),
                        juce::Justification::centred, false);
        }
    }

    g.setColour (theme::lilac.withAlpha (static_cast<juce::uint8> (0xbf)));
    drawTrackedText (g, "MONO", font, juce::Justification::centred, { 0.0f, h - 34.0f, w, 17.0f }, 0.06f);
    const auto text = juce::String (juce::roundToInt (plainValue (crossover, 0.0f))) + " Hz";
    const auto textWidth = trackedTextWidth (text, font, 0.04f);
    const auto x = w / 2.0f - (12.0f + textWidth) / 2.0f;
    auto colour = theme::lilac;
    if (stripHovered)
    {
        const auto lift = [] (juce::uint8 v) { return static_cast<juce::uint8> (255.0f - (255.0f - v) * 0.7407407f); };
        colour = juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()), colour.getAlpha());
    }
    g.setColour (colour);
    drawTrackedText (g, text, font, juce::Justification::centredLeft, { x, h - 17.0f, textWidth + 1.0f, 17.0f }, 0.04f);
    const auto xr = x + textWidth, yc = h - 17.0f + 8.5f;
    juce::Path chevron;
    chevron.startNewSubPath (xr + 4.0f, yc - 1.0f);
    chevron.lineTo (xr + 7.0f, yc + 2.0f);
    chevron.lineTo (xr + 10.0f, yc - 1.0f);
    g.strokePath (chevron, juce::PathStrokeType (1.2f));
}

//==============================================================================
ChorusBlock::ChorusBlock (AmpProcessor& p)
    : BlockFrame ("CHORUS", 1),
      processor (p),
      mixRail (*p.parameter ("chorus"), p.parameter ("chorus_on"), 0.0f, 1.0f, false),
      rateRail (*p.parameter ("chorus_rate_hz"), nullptr, 0.1f, 5.0f, false),
      picture (p)
{
    shieldWhenOff = false;
    bass::asBassAmount (mixRail, "MIX");
    mixRail.setTooltip ("MIX: WET/DRY");
    mixRail.onGesture = bass::editGestureHook (processor);
    rateRail.preferredWidth = 46;
    asFaderRail (
        rateRail, "RATE", [] (float v) { return chorusRateText (v); }, 1, mixRail);
    for (juce::Component* child : { static_cast<juce::Component*> (&mixRail), static_cast<juce::Component*> (&picture),
                                    static_cast<juce::Component*> (&rateRail) })
        addAndMakeVisible (child);

    const auto menu = bass::blockMenuAtPoint (processor.parameters(), *this, "CHORUS");
    picture.onMenu = menu;
    rateRail.onMenu = menu;
    mixRail.onMenu = menu;
    attachPower (*p.parameter ("chorus_on"));
    dimWhenIdle (picture, *p.parameter ("chorus"));
}

ChorusBlock::~ChorusBlock() = default;

void ChorusBlock::mouseDown (const juce::MouseEvent& e) { clickOnRailBlock (*this, e, processor.parameters(), "CHORUS"); }

void ChorusBlock::layoutBody (juce::Rectangle<int> body) { placeRailsAround (body, mixRail, picture, rateRail); }
} // namespace kestruneamp
