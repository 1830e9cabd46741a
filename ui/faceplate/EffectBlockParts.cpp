#include "EffectBlockParts.h"

#include "kit/BlockMenu.h"
#include "kit/PopupClick.h"
#include "tables/Palette.h"

#include <cmath>

namespace kestruneamp
{
void dressEffectKnob (Knob& knob, std::function<juce::String (double)> text, const juce::String& tooltip,
                      float nameHeight, float nameTracking, int nameStrip)
{
    knob.textForValue = std::move (text);
    knob.setTooltip (tooltip);
    knob.valueField.setTooltip (tooltip);
    knob.nameHeight = nameHeight;
    knob.nameTracking = nameTracking;
    knob.nameStrip = nameStrip;
    knob.capShowsValue = false;
    knob.showValueRow = true;
    knob.valueField.setVisible (true);
    knob.resized();
    knob.repaint();
}

void placeHeaderSelector (BlockFrame& block, VoicingSelector& selector)
{
    const auto t = block.showTitle ? block.measureTitle().getRight() : 18;
    const auto r = block.getWidth() - (block.isPowerSwitchShown() ? block.switchWidth / 2 * 2 : 0);
    const auto s = std::max (r - t - 36, 0);
    const auto w = std::max (std::min (s, selector.preferredWidth()), 0);
    selector.setBounds ((t + r - 18) / 2 - s / 2, 1, w, block.barHeight);
    block.borderGap = selector.getBounds();
}

int wholeNumber (double value) { return static_cast<int> (std::nearbyint (value)); }

float plainValue (const juce::RangedAudioParameter* parameter, float missing)
{
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : missing;
}

std::pair<int, int> placeMixFader (Knob& mix, juce::Rectangle<int> body)
{
    const auto w = body.getWidth();
    const auto mixWidth = std::min (w, 46);
    mix.setBounds (body.getX(), body.getY(), mixWidth, body.getHeight());
    const auto r = w - mixWidth;
    const auto g = std::min (r, 10);
    return { body.getX() + mixWidth + g, r - g };
}

void placeRailsAround (juce::Rectangle<int> body, GuardRail& left, juce::Component& picture, GuardRail& right)
{
    const auto x = body.getX(), y = body.getY(), w = body.getWidth(), h = body.getHeight();
    const auto leftWidth = std::min (w, left.preferredWidth);
    left.setBounds (x, y, leftWidth, h);
    const auto r = w - leftWidth;
    const auto g = std::min (r, 10);
    const auto d = std::min (r - g, right.preferredWidth);
    right.setBounds (x + w - d, y, d, h);
    const auto between = r - g - d;
    picture.setBounds (x + leftWidth + g, y, between - std::min (between, 10), h);
}

void asFaderRail (GuardRail& rail, const juce::String& caption, std::function<juce::String (float)> text, int decimals,
                  const GuardRail& like)
{
    rail.faderStyle = true;
    rail.caption = caption;
    rail.faderColour = theme::violet;
    rail.valueStrip = true;
    rail.valueText = std::move (text);
    rail.typingScale = 1.0f;
    rail.decimals = decimals;
    rail.logarithmic = true;
    rail.setTooltip (caption);
    rail.onGesture = like.onGesture;
}

void clickOnRailBlock (BlockFrame& block, const juce::MouseEvent& e, juce::AudioProcessorValueTreeState& state,
                       const juce::String& label)
{
    if (! isPopupClick (e) && block.isPowerSwitchShown() && block.hitsPowerSwitch (e.getPosition()))
        block.BlockFrame::mouseDown (e);
    else
        bass::openBlockMenu (state, block, label);
}
} // namespace kestruneamp
