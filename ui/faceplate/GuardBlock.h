#pragma once

#include "BlockFrame.h"
#include "GuardRail.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace kestruneamp
{
// The activity lamp under a guard block's rail: a rounded box that glows with the block's activity
// level, shows the rail's value (or "OFF"), lights an orange dot while a latched activity flag is
// set, and takes clicks (typed entry on the value text, the block's menu elsewhere; every click
// clears the flag). Message thread only; reads what the audio thread publishes.
class GuardLamp : public juce::Component, private juce::Timer
{
public:
    GuardLamp (juce::RangedAudioParameter& onParameter, std::function<float()> levelGetter,
               std::atomic<bool>& latchedFlag);
    ~GuardLamp() override;

    std::function<void (juce::Point<int>)> onMenu;
    std::function<juce::String()> valueTextFn;
    std::function<void()> onClick;

    // The value text's span, centred across the lamp.
    juce::Rectangle<int> valueArea() const;

    // One 20 Hz step: reads the level, the flag and the text, and repaints when what shows changed.
    void timerCallback() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    float shownLevelNow() const noexcept { return shownLevel; }
    bool shownLampNow() const noexcept { return shownLamp; }
    const juce::String& shownTextNow() const noexcept { return shownText; }

private:
    juce::RangedAudioParameter* onParam;
    std::function<float()> level;
    std::atomic<bool>* lampFlag; // set by the audio thread, cleared here by exchange

    float shownLevel = 0.0f;
    bool shownLamp = false;
    bool shownOn = true;
    juce::String shownText;
};

// A narrow faceplate block around one parameter rail: GATE (threshold), LIMIT (ceiling) and OCTAVE
// (amount, with a tone side rail and the octave scope). Its title is centred in the header; the
// rail, an optional side rail, an optional extra view with a scale strip and the lamp share the
// body. Message thread only.
class GuardBlock : public BlockFrame
{
public:
    struct Tick
    {
        float position; // a rail value
        bool major;
    };

    GuardBlock (juce::String name, juce::RangedAudioParameter& valueParameter, juce::RangedAudioParameter& onParameter,
                float minimum, float maximum, bool offAtBottom, std::function<float()> levelGetter,
                std::atomic<bool>& latchedFlag);
    ~GuardBlock() override;

    // A click on the rail, the side rail, the lamp or the block passes its screen point here.
    std::function<void (juce::Point<int>)> onMenu;
    std::vector<Tick> ticks;
    int markDecimals = 0;
    bool markLabelsShown = true;
    bool railOnLeft = true;

    GuardRail rail;
    GuardLamp lamp;
    std::unique_ptr<juce::Component> extraView;
    std::unique_ptr<GuardRail> sideRail;
    bool lampShown = true;

    // The rail's and the marks' decimals; the rail's text: n decimals, or a whole number for 0.
    void setNumberDecimals (int n);
    // A second rail on the parameter, at the side opposite the main rail; the caller configures it.
    void addSideRail (juce::RangedAudioParameter& parameter, float minimum, float maximum);
    // Hides the lamp and gives its room to the rail.
    void hideLamp();
    // Takes over the view shown beside the rail, and lays the block out again.
    void setExtraView (std::unique_ptr<juce::Component> view);

    juce::Rectangle<int> scaleBounds() const noexcept { return scaleRect; }

    void mouseDown (const juce::MouseEvent& event) override;
    juce::Rectangle<int> titleBounds() const override { return titleRect; }
    void layoutBody (juce::Rectangle<int> body) override;
    void paintBody (juce::Graphics& g) override;

private:
    juce::String name;
    juce::Rectangle<int> titleRect, scaleRect;
};
} // namespace kestruneamp
