#include "GuardBlock.h"

#include "kit/FaceplateTypeface.h"
#include "tables/Palette.h"
#include "kit/NumberText.h"
#include "kit/PopupClick.h"
#include "kit/TrackedText.h"

#include <cmath>
#include <functional>
#include <limits>

namespace kestruneamp
{
namespace
{
const juce::Colour lampGround { 0xff1b1b22u };
} // namespace

//==============================================================================
GuardLamp::GuardLamp (juce::RangedAudioParameter& onParameter, std::function<float()> levelGetter,
                      std::atomic<bool>& latchedFlag)
    : onParam (&onParameter), level (std::move (levelGetter)), lampFlag (&latchedFlag)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    startTimerHz (20);
}

GuardLamp::~GuardLamp() { stopTimer(); }

juce::Rectangle<int> GuardLamp::valueArea() const
{
    const auto font = setFaceplateFont (loadFaceplateTypeface(), 13.0f);
    const auto tw = std::min (getWidth(), 10 + juce::roundToInt (trackedTextWidth (shownText, font, 0.02f)));
    return { (getWidth() - tw) / 2, 0, tw, getHeight() };
}

void GuardLamp::timerCallback()
{
    const bool on = onParam->getValue() > 0.5f;
    // The level is not asked for while the block is off.
    const float lvl = on ? juce::jlimit (0.0f, 1.0f, level()) : 0.0f;
    const bool lit = lampFlag->load();
    const auto text = valueTextFn ? valueTextFn() : juce::String();

    if (std::abs (lvl - shownLevel) > 0.02f || lit != shownLamp || on != shownOn || text != shownText)
    {
        shownLevel = lvl;
        shownLamp = lit;
        shownOn = on;
        shownText = text;
        repaint();
    }
}

void GuardLamp::mouseMove (const juce::MouseEvent& event)
{
    const bool overText = onClick && valueTextFn && valueArea().contains (event.getPosition());
    setMouseCursor (overText ? juce::MouseCursor::IBeamCursor : juce::MouseCursor::PointingHandCursor);
}

void GuardLamp::mouseDown (const juce::MouseEvent& event)
{
    // Every click takes the latched flag; the dot goes out at the next tick.
    lampFlag->exchange (false);

    if (! isPopupClick (event) && onClick && valueTextFn && valueArea().contains (event.getPosition()))
        onClick();
    else if (onMenu)
        onMenu (event.getScreenPosition());
}

void GuardLamp::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> r (0.75f, 0.75f, std::max (static_cast<float> (getWidth()) - 1.5f, 0.0f),
                                    std::max (static_cast<float> (getHeight()) - 1.5f, 0.0f));
    const float a = shownOn ? 1.0f : 0.33f;

    g.setColour (lampGround.interpolatedWith (theme::violet, shownLevel));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (theme::violet.withAlpha (0.8f * a));
    g.drawRoundedRectangle (r, 3.0f, 1.5f);

    if (valueTextFn)
    {
        g.setColour ((shownOn ? theme::tx : theme::txDim).interpolatedWith (juce::Colours::white, shownLevel));
        drawTrackedText (g, shownText, setFaceplateFont (loadFaceplateTypeface(), 13.0f), juce::Justification::centred,
                         r, 0.02f);
    }

    if (shownLamp)
    {
        const float x = r.getWidth() < 30.0f ? r.getWidth() / 2.0f + 0.75f - 2.25f : r.getWidth() + 0.75f - 8.0f;
        g.setColour (theme::orange);
        g.fillEllipse (x, 3.75f, 4.5f, 4.5f);
    }
}

//==============================================================================
GuardBlock::GuardBlock (juce::String blockName, juce::RangedAudioParameter& valueParameter,
                        juce::RangedAudioParameter& onParameter, float minimum, float maximum, bool offAtBottom,
                        std::function<float()> levelGetter, std::atomic<bool>& latchedFlag)
    : BlockFrame (blockName, 1),
      rail (valueParameter, &onParameter, minimum, maximum, offAtBottom),
      lamp (onParameter, std::move (levelGetter), latchedFlag),
      name (std::move (blockName))
{
    showTitle = false;
    shieldWhenOff = false;

    addAndMakeVisible (rail);
    addAndMakeVisible (lamp);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    rail.onMenu = [this] (juce::Point<int> at) {
        if (onMenu)
            onMenu (at);
    };
    lamp.onMenu = rail.onMenu;

    rail.faderStyle = true;
    rail.caption = {};
    rail.valueStrip = false;
    rail.faderColour = theme::lilac;
    rail.preferredWidth = 30;
    rail.repaint();

    // The text is formatted again only when what it shows changed, so the lamp's ticks allocate
    // nothing while the value stands still.
    lamp.valueTextFn = [this, shownOff = false, shownValue = std::numeric_limits<float>::quiet_NaN(),
                        text = juce::String()]() mutable {
        const bool off = rail.offAtBottom && rail.switchParameter != nullptr && rail.switchParameter->getValue() <= 0.5f;
        const auto v = rail.value();
        if (off != shownOff || (! off && ! std::equal_to<float>() (v, shownValue)))
        {
            text = off ? juce::String ("OFF") : GuardRail::formatValue (rail.valueText, v);
            shownOff = off;
            shownValue = off ? std::numeric_limits<float>::quiet_NaN() : v;
        }
        return text;
    };
    lamp.onClick = [this] {
        if (rail.decimals >= 0)
            rail.openTypingIn (lamp, { 6, 4, std::max (lamp.getWidth() - 12, 0), std::max (lamp.getHeight() - 8, 0) });
    };

    attachPower (onParameter);
}

GuardBlock::~GuardBlock()
{
    sideRail.reset();
    extraView.reset();
}

void GuardBlock::setNumberDecimals (int n)
{
    markDecimals = n;
    rail.decimals = n;
    if (n > 0)
        rail.valueText = [n] (float v) { return fixedText (v, n); };
    else
        rail.valueText = [] (float v) { return juce::String (static_cast<long long> (std::lround (v))); };
}

void GuardBlock::addSideRail (juce::RangedAudioParameter& parameter, float minimum, float maximum)
{
    sideRail = std::make_unique<GuardRail> (parameter, nullptr, minimum, maximum, false);
    sideRail->onMenu = [this] (juce::Point<int> at) {
        if (onMenu)
            onMenu (at);
    };
    addAndMakeVisible (*sideRail);
    resized();
}

void GuardBlock::hideLamp()
{
    lampShown = false;
    lamp.setVisible (false);
    resized();
}

void GuardBlock::setExtraView (std::unique_ptr<juce::Component> view)
{
    extraView = std::move (view);
    if (extraView != nullptr)
        addAndMakeVisible (*extraView);
    resized();
}

void GuardBlock::mouseDown (const juce::MouseEvent& event)
{
    if (onMenu)
        onMenu (event.getScreenPosition());
}

void GuardBlock::layoutBody (juce::Rectangle<int> body)
{
    const auto font = setFaceplateFont (loadFaceplateTypeface(), titleHeight);
    const auto tw = juce::roundToInt (trackedTextWidth (name, font, 0.15f));
    const auto d = static_cast<int> (titleHeight) + 6;
    titleRect = { getWidth() / 2 - (tw + 1) / 2, barHeight / 2 - d / 2 + 1, tw + 1, d };
    // The border line breaks under the title, as it does under every frame's own title.
    borderGap = titleRect;

    auto x = body.getX(), y = body.getY(), w = body.getWidth(), h = body.getHeight();

    if (lampShown)
    {
        const auto lh = std::min (h, 30);
        lamp.setBounds (x, y + h - lh, w, lh);
        h -= lh;
        h -= std::min (h, 8);
    }

    const auto rw = std::min (w, rail.preferredWidth);
    rail.setBounds (railOnLeft ? x : x + w - rw, y, rw, h);
    auto t = w - rw;
    auto u = railOnLeft ? x + rw : x;

    if (sideRail != nullptr)
    {
        const auto sw = std::min (t, sideRail->preferredWidth);
        t -= sw;
        sideRail->setBounds (railOnLeft ? u + t : u, y, sw, h);
        const auto g = std::min (t, 8);
        t -= g;
        if (! railOnLeft)
            u += sw + g;
    }

    if (extraView != nullptr)
    {
        const auto g10 = std::min (t, 10);
        scaleRect = { railOnLeft ? u : u + t - g10, y, g10, h };
        extraView->setBounds (railOnLeft ? u + g10 : u, y, t - g10, h);
    }
    else
        scaleRect = { u, y, t, h };
}

void GuardBlock::paintBody (juce::Graphics& g)
{
    g.setColour (theme::lilac);
    drawTrackedText (g, name, setFaceplateFont (loadFaceplateTypeface(), titleHeight), juce::Justification::centred,
                     titleRect.toFloat(), 0.15f);

    const auto track = rail.valueTrack();
    for (const auto& tick : ticks)
    {
        const auto c = juce::jlimit (rail.minimum, rail.maximum, tick.position);
        const auto n = rail.logarithmic ? std::log (c / rail.minimum) / std::log (rail.maximum / rail.minimum)
                                        : (c - rail.minimum) / (rail.maximum - rail.minimum);
        const auto y = static_cast<float> (rail.getY()) + track.getBottom() - n * track.getHeight();
        const auto length = tick.major ? 5.0f : 3.0f;
        const auto x = railOnLeft ? static_cast<float> (scaleRect.getX() + 1)
                                  : static_cast<float> (scaleRect.getRight() - 1) - length;
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (tick.major ? 0x73 : 0x47)));
        g.fillRect (juce::Rectangle<float> (x, y - 0.5f, length, 1.0f));
    }
}
} // namespace kestruneamp
