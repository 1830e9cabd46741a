#include "BlockFrame.h"

#include "kit/FaceplateTypeface.h"
#include "kit/ShowMenuAsync.h"
#include "kit/TrackedText.h"
#include "tables/Palette.h"

namespace kestruneamp
{
namespace
{
// The power switch's own colours.
const juce::Colour switchTrack { 0xff26262fu };
const juce::Colour thumbOn { 0xffffffffu };
const juce::Colour thumbOff { 0xff8a8a96u };

constexpr float titleTracking = 0.15f;

// Sets the alpha only when it differs, so that only a changed child is told.
void setAlphaIfChanged (juce::Component& child, float alpha)
{
    if (child.getAlpha() != juce::jlimit (0.0f, 1.0f, alpha))
        child.setAlpha (alpha);
}
} // namespace

BlockFrame::BlockFrame (juce::String blockTitle, int accent)
    : title (std::move (blockTitle)), accentIndex (accent)
{
    addChildComponent (offShield);
}

BlockFrame::~BlockFrame()
{
    // Taking the shield out first keeps childrenChanged away from members already destroyed.
    removeMouseListener (&rightClicks);
    raisingShield = true;
    removeChildComponent (&offShield);
}

juce::Colour BlockFrame::accent() const
{
    if (accentOverride)
        return *accentOverride;
    return accentIndex == 0 ? theme::orange : theme::violet;
}

juce::Colour BlockFrame::borderColour() const
{
    const auto strength = (accentIndex == 0 ? 0.85f : 0.8f) * accentStrength;
    return accent().withMultipliedAlpha (strength);
}

void BlockFrame::attachPower (juce::RangedAudioParameter& parameter)
{
    powerParam = &parameter;
    powerAttachment = std::make_unique<juce::ParameterAttachment> (
        parameter, [this] (float value) { setPowered (value > 0.5f, false); }, nullptr);
    powerAttachment->sendInitialUpdate();
}

void BlockFrame::setPowered (bool on, bool notify)
{
    if (on == powered)
        return;

    powered = on;
    applyChildAlphas();
    applyIdleRule();
    powerChanged (on);
    offShield.setVisible (! on && shieldWhenOff);
    raiseShield();
    repaint();

    if (notify)
    {
        if (powerAttachment != nullptr)
            powerAttachment->setValueAsCompleteGesture (on ? 1.0f : 0.0f);
        if (onPower)
            onPower (on);
    }
}

void BlockFrame::applyChildAlphas()
{
    for (auto* child : getChildren())
    {
        if (child == &offShield)
            continue;
        const auto lit = std::any_of (keptLit.begin(), keptLit.end(), [child] (const auto& kept) { return kept.getComponent() == child; });
        if (! lit)
            setAlphaIfChanged (*child, powered ? 1.0f : theme::offAlpha);
    }
}

void BlockFrame::applyIdleRule()
{
    auto* target = idleTarget.getComponent();
    if (target == nullptr)
        return;

    if (powered)
        setAlphaIfChanged (*target, idle ? theme::offAlpha : 1.0f);
    else
        setAlphaIfChanged (*target, target->getParentComponent() == this ? theme::offAlpha : 1.0f);
}

void BlockFrame::raiseShield()
{
    if (raisingShield || offShield.getParentComponent() != this || getChildren().getLast() == &offShield)
        return;

    raisingShield = true;
    offShield.toFront (false);
    raisingShield = false;
}

void BlockFrame::childrenChanged()
{
    if (raisingShield)
        return;

    applyChildAlphas();
    applyIdleRule();
    raiseShield();
}

void BlockFrame::keepLit (juce::Component& child)
{
    keptLit.emplace_back (&child);
    child.setAlpha (1.0f);
}

void BlockFrame::dimWhenIdle (juce::Component& child, juce::RangedAudioParameter& parameter)
{
    idleTarget = &child;
    idleAttachment = std::make_unique<juce::ParameterAttachment> (
        parameter,
        [this] (float value) {
            idle = ! (value > 0.0f);
            applyChildAlphas();
            applyIdleRule();
        },
        nullptr);
    idleAttachment->sendInitialUpdate();
}

juce::Rectangle<int> BlockFrame::measureTitle() const
{
    const auto font = setFaceplateFont (loadFaceplateTypeface(), titleHeight);
    const auto width = juce::roundToInt (trackedTextWidth (shownTitle(), font, titleTracking)) + 1;
    const auto height = std::max (static_cast<int> (titleHeight) + 6, barHeight);
    return { 18, barHeight / 2 - height / 2 + 1, width, height };
}

juce::String BlockFrame::shownTitle() const { return title.toUpperCase(); }

juce::Rectangle<int> BlockFrame::titleBounds() const
{
    return showTitle ? measureTitle() : juce::Rectangle<int>();
}

void BlockFrame::setPowerSwitchShown (bool shown)
{
    if (shown == showPowerSwitch)
        return;
    showPowerSwitch = shown;
    resized();
    repaint();
}

void BlockFrame::setAccentOverride (juce::Colour colour)
{
    accentOverride = colour;
    repaint();
}

void BlockFrame::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto halfBar = barHeight / 2;

    offShield.setBounds (0, 0, w, h);

    const auto extra = headerExtra();
    const auto below = std::max (h - halfBar - 1, 22) - 22;
    layoutHeader ({ 12, halfBar + 12, std::max (w - 24, 0), std::min (below, extra) });

    auto y = halfBar + 12;
    auto height = below;
    if (headerExtra() > 0)
    {
        y += extra + 12;
        height = std::max (height - (extra + 12), 0);
    }
    layoutBody ({ 12, y, std::max (w - 24, 0), height });
}

bool BlockFrame::hitsPowerSwitch (juce::Point<int> point) const
{
    const auto left = getWidth() - 2 * (switchWidth / 2) - 18;
    return point.x >= left && point.x < left + switchWidth && point.y >= 1 && point.y < barHeight + 1;
}

void BlockFrame::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto halfBar = barHeight / 2;
    const auto top = accentIndex == 0 ? theme::capTop : theme::capTopViolet;
    const auto bottom = accentIndex == 0 ? theme::capBottom : theme::capBottomViolet;

    if (! powered)
        g.beginTransparencyLayer (theme::offAlpha);

    const juce::Rectangle<float> plate (0.75f, static_cast<float> (halfBar) + 1.75f, std::max (w - 1.5f, 0.0f),
                                        std::max (static_cast<float> (std::max (getHeight() - halfBar - 1, 0)) - 1.5f, 0.0f));
    g.setGradientFill (juce::ColourGradient (top, 0.0f, plate.getY(), bottom, 0.0f, plate.getBottom(), false));
    g.fillRoundedRectangle (plate, 9.0f);
    g.setColour (borderColour());
    g.drawRoundedRectangle (plate, 9.0f, 1.5f);

    if (showTitle)
    {
        const auto titleArea = measureTitle();
        g.setColour (top);
        g.fillRect (juce::Rectangle<float> (static_cast<float> (titleArea.getX() - 6), static_cast<float> (halfBar),
                                            static_cast<float> (titleArea.getWidth() + 12), 3.5f));
        g.setColour (accentOverride ? *accentOverride : (accentIndex == 0 ? theme::orange : theme::lilac));
        drawTrackedText (g, shownTitle(), setFaceplateFont (loadFaceplateTypeface(), titleHeight), juce::Justification::centredLeft,
                         titleArea.toFloat(), titleTracking);
    }

    if (borderGap.getWidth() > 0 && borderGap.getHeight() > 0)
    {
        g.setColour (top);
        g.fillRect (juce::Rectangle<float> (static_cast<float> (borderGap.getX() - 6), static_cast<float> (halfBar),
                                            static_cast<float> (borderGap.getWidth() + 12), 3.5f));
    }

    paintBody (g);

    if (! powered)
        g.endTransparencyLayer();

    if (showPowerSwitch)
    {
        const auto x = static_cast<float> (getWidth() - 2 * (switchWidth / 2) - 18);
        const auto sw = static_cast<float> (switchWidth);
        const auto bar = static_cast<float> (barHeight);
        g.setColour (switchTrack);
        g.fillRoundedRectangle ({ x, 1.0f, sw, bar }, bar / 2.0f);
        g.setColour (borderColour());
        g.drawRoundedRectangle ({ x + 0.5f, 1.5f, std::max (sw - 1.0f, 0.0f), std::max (bar - 1.0f, 0.0f) }, bar / 2.0f, 1.5f);
        const auto d = bar - 5.0f;
        g.setColour (powered ? thumbOn : thumbOff);
        g.fillEllipse (powered ? x + sw - d - 2.0f : x + 2.0f, bar / 2.0f + 1.0f - d / 2.0f, d, d);
    }
}

void BlockFrame::toggle()
{
    if (powerAttachment != nullptr)
        powerAttachment->setValueAsCompleteGesture (powerParam != nullptr && powerParam->getValue() > 0.5f ? 0.0f : 1.0f);
    else
        setPowered (! powered, true);
}

void BlockFrame::mouseDown (const juce::MouseEvent& event)
{
    if (isPopupClick (event))
    {
        if (onMenu)
            onMenu();
        else if (showPowerSwitch)
            showPowerMenu (event.getScreenPosition());
        return;
    }

    if (showPowerSwitch && hitsPowerSwitch (event.getPosition()))
        toggle();
}

void BlockFrame::showPowerMenu (juce::Point<int> screenPosition)
{
    juce::PopupMenu menu;
    const auto options = juce::PopupMenu::Options().withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 });

    if (powerParam != nullptr)
    {
        menu.addSectionHeader (title);
        onfirst::show (menu, this, options, nullptr);
        return;
    }

    menu.addSectionHeader (title);
    menu.addItem (1, "ON", true, powered && powerAttachment == nullptr);
    showMenuAsync (menu, options,
                   [block = juce::Component::SafePointer<BlockFrame> (this)] (int result) {
                       if (result == 1 && block != nullptr)
                           block->toggle();
                   });
}

void BlockFrame::RightClicks::mouseDown (const juce::MouseEvent& event)
{
    if (isPopupClick (event) && event.eventComponent != &block && block.onMenu)
        block.onMenu();
}

void BlockFrame::OffShield::mouseDown (const juce::MouseEvent& event)
{
    block.mouseDown (event.getEventRelativeTo (&block));
}

bool BlockFrame::OffShield::hitTest (int x, int y)
{
    const auto point = block.getLocalPoint (this, juce::Point<int> (x, y));
    for (const auto& kept : block.keptLit)
    {
        auto* child = kept.getComponent();
        if (child != nullptr && child->isVisible()
            && block.getLocalArea (child->getParentComponent(), child->getBoundsInParent()).contains (point))
            return false;
    }
    return true;
}
} // namespace kestruneamp
