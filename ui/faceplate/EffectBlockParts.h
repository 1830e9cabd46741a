#pragma once

#include "BlockFrame.h"
#include "GuardRail.h"
#include "Knob.h"
#include "VoicingSelector.h"

#include <functional>
#include <utility>

namespace kestruneamp
{
// What the delay, reverb and drive blocks set up alike. Message thread.

// A knob of an effect block: its value text, the tooltip on the knob and on its value field, the
// name's height, tracking and strip, no value inside the cap, the value field shown; laid out
// and repainted.
void dressEffectKnob (Knob& knob, std::function<juce::String (double)> text, const juce::String& tooltip,
                      float nameHeight, float nameTracking, int nameStrip);

// Places the selector in the middle of the header between the title's end (or 18 without a
// title) and the power switch, as wide as it likes within that room less 36, and keeps the top
// border line clear under it.
void placeHeaderSelector (BlockFrame& block, VoicingSelector& selector);

// The value rounded to the nearest whole number, halves to even.
int wholeNumber (double value);

// The parameter's value in its own units; `missing` without a parameter.
float plainValue (const juce::RangedAudioParameter* parameter, float missing = 0.0f);

// The Mix fader of the delay and reverb blocks at the body's left, the whole body high and at most
// 46 wide; returns the x where the rest starts after a gap of up to 10, and the rest's width.
std::pair<int, int> placeMixFader (Knob& mix, juce::Rectangle<int> body);

// The chorus and envelope blocks: the amount rail at the left, the rail in fader style at the
// right, each as wide as it prefers, and the picture between them with gaps of up to 10.
void placeRailsAround (juce::Rectangle<int> body, GuardRail& left, juce::Component& picture, GuardRail& right);

// Sets a rail up in fader style in the accent: caption, value strip, its value text, typed entry
// with the decimals, logarithmic, the caption as tooltip, the gesture hook shared with `like`.
void asFaderRail (GuardRail& rail, const juce::String& caption, std::function<juce::String (float)> text, int decimals,
                  const GuardRail& like);

// A click on a chorus or envelope block outside its children: the power switch when it is shown
// and hit, else the block's menu for the label.
void clickOnRailBlock (BlockFrame& block, const juce::MouseEvent& e, juce::AudioProcessorValueTreeState& state,
                       const juce::String& label);
} // namespace kestruneamp
