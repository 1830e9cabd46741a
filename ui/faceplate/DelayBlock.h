#pragma once

#include "BlockFrame.h"
#include "Knob.h"
#include "VoicingSelector.h"
#include "kit/AskedPicture.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestruneamp
{
class AmpProcessor;

// The DELAY block: mix, repeats, darkness and stereo offset; the time as a field that is dragged
// or typed, free in milliseconds or a note division of the host's or the block's own tempo,
// picked in the header's division selector and its time menu; TAP for the block's own tempo in
// the standalone application; and the comb picture of the dry bar and the echoes, lit by the
// level that fed each echo. A popup click on the picture opens the placement menu. Message thread.
class DelayBlock : public BlockFrame, private juce::Timer
{
public:
    // The picture; paints through its callback, a popup click runs the menu callback.
    class CombView : public juce::Component
    {
    public:
        std::function<void (juce::Graphics&, juce::Rectangle<float>)> onPaint;
        std::function<void()> onMenu;

        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;
    };

    // TAP: flashes on every tap it passes on; disabled while the time is free.
    class TapButton : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        std::function<void()> onTap;
        float flash = 0.0f;
        bool hovered = false;

        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
    };

    // The time text: dragged up or down, or typed after a double-click; a popup click on it is the
    // block's (its menu).
    class NumberField : public juce::Component
    {
    public:
        NumberField();
        ~NumberField() override;

        std::function<juce::String()> text;
        std::function<void (int phase, float delta)> onDrag; // 0 down, 1 move (pixels up), 2 up
        std::function<void (const juce::String&)> onCommit;

        void beginEdit();
        // Return: the typed text goes to onCommit; Escape and the loss of focus drop it.
        void endEdit (bool commit);
        juce::TextEditor* editor() const noexcept { return typing.get(); }

        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;

    private:
        std::unique_ptr<juce::TextEditor> typing;
        bool hovered = false;
        PopupPress popups;
    };

    explicit DelayBlock (AmpProcessor& processor);
    ~DelayBlock() override;

    void layoutBody (juce::Rectangle<int> body) override;
    void timerCallback() override;

    // The host tempo while the synced time follows it and the host gives one.
    std::optional<float> usesHostTempo() const;
    void refreshTimeControls();
    void showTimeMenu();
    // The time menu as it would be shown (without the block's "ON" item).
    juce::PopupMenu timeMenu() const;
    void takeTimeMenuResult (int result);
    void showPlaceMenu();
    void handleTap();
    juce::String timeText() const;
    void dragTime (int phase, float delta);
    void commitTypedTime (const juce::String& text);
    void paintComb (juce::Graphics& g, juce::Rectangle<float> area) const;

    // One bar of the comb picture: the dry bar, an echo, or the other side's echo drawn first.
    struct CombBar
    {
        juce::Rectangle<float> area;
        float corner = 1.0f;
        juce::Colour colour;
        enum Kind
        {
            dry,
            echo,
            otherSide
        } kind = dry;

        bool operator== (const CombBar&) const = default;
    };
    // The comb as a paint of the picture draws it: the bars for its bounds, unused ones left as built.
    struct CombShown
    {
        int count = 0;
        std::array<CombBar, 49> bars {};

        bool operator== (const CombShown&) const = default;
    };
    // The comb's bars in drawing order for the picture's area; returns how many (at most 49).
    int combBars (juce::Rectangle<float> area, std::array<CombBar, 49>& bars) const;
    // Whether the processor runs as the standalone application.
    bool isStandalone() const noexcept;

    // The tap clock in milliseconds; a steady clock unless a test replaces it.
    std::function<double()> clock;

    AmpProcessor& processor;
    VoicingSelector selector;
    Knob mix, reps, dark, offset;
    CombView comb;
    NumberField timeField;
    TapButton tap;

    // The level history the comb lights its bars from: one envelope value per tick, newest at
    // levelIndex.
    std::array<float, 256> levels {};
    int levelIndex = 0;
    float levelEnvelope = 0.0f;
    AskedPicture<CombShown> askedComb; // what the timer's last repaint of the comb was for
    bool tapEditOpen() const noexcept { return tapEdit; }

private:
    float plain (const char* id) const;
    bool synced() const { return plain ("delay_sync") > 0.5f; }
    void closeTapEdit();

    float lastHostTempo = -1.0f;
    std::vector<double> tapIntervals;
    double lastTap = 0.0;
    bool tapping = false;
    bool tapEdit = false;
    float dragStart = 0.0f;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> sliders;
    std::unique_ptr<juce::ParameterAttachment> syncAttachment, divAttachment, bpmAttachment, timeAttachment,
        hostAttachment;
};
} // namespace kestruneamp
