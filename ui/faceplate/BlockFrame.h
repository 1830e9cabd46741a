#pragma once

#include "OnFirstMenu.h"
#include "kit/PopupClick.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestruneamp
{
// The base of every effect block of the faceplate: a plate with a border, a title that sits on the
// top border line like a legend, an optional power switch on the same line, and a transparent shield
// that dims and covers the whole block while it is switched off. It lays the block out into a header
// strip and a body through slots that each block fills in, routes right clicks to the block's menu
// and binds its power state to a boolean parameter. Built and owned by the faceplate; message thread
// only.
class BlockFrame : public juce::Component, public onfirst::Owner
{
public:
    BlockFrame (juce::String title, int accentIndex);
    ~BlockFrame() override;

    // Called with the new state after a power change that the user made.
    std::function<void (bool)> onPower;
    // A second stretch of the top border line kept clear, like the title's: a block's body layout
    // sets it around a control it places on the border.
    juce::Rectangle<int> borderGap;
    float titleHeight = 14.0f;
    int switchWidth = 42;
    // The height of the title bar and of the power switch; the plate's top edge runs through its middle.
    int barHeight = 22;
    bool showTitle = true;
    // Multiplies the alpha of the border and of the switch outline.
    float accentStrength = 1.0f;
    bool shieldWhenOff = true;
    // The block menu: a right click on the block, and on any of its children once `rightClicks` is
    // registered as their mouse listener.
    std::function<void()> onMenu;

    // Hands a popup click on a nested child to the block's menu. An owner registers it as a mouse
    // listener of the block (with nested children) once, and then sets `rightClicksRegistered`.
    class RightClicks : public juce::MouseListener
    {
    public:
        explicit RightClicks (BlockFrame& owner) : block (owner) {}
        void mouseDown (const juce::MouseEvent& event) override;

    private:
        BlockFrame& block;
    };
    RightClicks rightClicks { *this };
    bool rightClicksRegistered = false;

    // Binds the power state to the (boolean) parameter: the state follows it at once and on every
    // change, and the user's switching writes it as one complete gesture.
    void attachPower (juce::RangedAudioParameter& parameter);
    // Sets the power state: dims or lights the children, shows or hides the shield, and with
    // `notify` writes the parameter and calls onPower.
    void setPowered (bool on, bool notify);
    bool isPowered() const noexcept { return powered; }
    // A child that keeps full alpha, and stays usable, while the block is off.
    void keepLit (juce::Component& child);
    // Dims the child to 0.33 while the parameter is at or below 0 (an amount of nothing).
    void dimWhenIdle (juce::Component& child, juce::RangedAudioParameter& parameter);
    // The title's rectangle: the title's tracked width and the bar height, from x 18.
    juce::Rectangle<int> measureTitle() const;
    // The power menu at the screen position.
    void showPowerMenu (juce::Point<int> screenPosition);
    void setPowerSwitchShown (bool shown);
    bool isPowerSwitchShown() const noexcept { return showPowerSwitch; }
    void setAccentOverride (juce::Colour colour);
    // The title as the block's menus and the web export name it ("Amp"), and as the frame draws
    // it: every block's title in capitals ("AMP").
    const juce::String& getTitle() const noexcept { return title; }
    juce::String shownTitle() const;

    void mouseDown (const juce::MouseEvent& event) override;
    void childrenChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::RangedAudioParameter* powerParameter() const override { return powerParam; }
    virtual juce::Rectangle<int> titleBounds() const;
    // The height of a header strip above the body; 0 for none.
    virtual int headerExtra() const { return 0; }
    virtual void layoutHeader (juce::Rectangle<int>) {}
    virtual void layoutBody (juce::Rectangle<int>) {}
    // Drawn inside the block's dimming layer, after the plate and title.
    virtual void paintBody (juce::Graphics&) {}
    virtual void powerChanged (bool) {}

    // Whether the point, in block coordinates, lies on the power switch's track.
    bool hitsPowerSwitch (juce::Point<int> point) const;

    // The transparent cover of a switched-off block: clicks on it reach the block, except over
    // kept-lit children, which stay usable.
    class OffShield : public juce::Component
    {
    public:
        explicit OffShield (BlockFrame& owner) : block (owner) {}
        void mouseDown (const juce::MouseEvent& event) override;
        bool hitTest (int x, int y) override;

    private:
        BlockFrame& block;
    };

    // The shield, for tests and for blocks that must know what covers them.
    const OffShield& shield() const noexcept { return offShield; }

private:
    juce::Colour accent() const;
    juce::Colour borderColour() const;
    void toggle();
    void applyChildAlphas();
    void applyIdleRule();
    void raiseShield();

    juce::String title;
    int accentIndex;
    std::optional<juce::Colour> accentOverride;
    bool showPowerSwitch = true;
    bool powered = true;
    bool raisingShield = false;
    std::vector<juce::Component::SafePointer<juce::Component>> keptLit;
    OffShield offShield { *this };
    juce::RangedAudioParameter* powerParam = nullptr;
    std::unique_ptr<juce::ParameterAttachment> powerAttachment;
    std::unique_ptr<juce::ParameterAttachment> idleAttachment;
    juce::Component::SafePointer<juce::Component> idleTarget;
    bool idle = false;
};
} // namespace kestruneamp
