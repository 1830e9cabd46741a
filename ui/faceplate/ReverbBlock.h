#pragma once

#include "BlockFrame.h"
#include "Knob.h"
#include "EqSpectrumOverlay.h"
#include "VoicingSelector.h"
#include "chain/ReverbImpulse.h"
#include "kit/AskedPicture.h"
#include "kit/LiveSpectrum.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace kestruneamp
{
class AmpProcessor;

// The REVERB block: the type in the header, Mix, Decay, Pre and Low cut, and a picture of the
// tail's level envelope for the current settings (rendered by a reverb of the block's own over an
// impulse), the spectra of the reverb's input and wet output, the low-cut response and its
// draggable marker. A change of the tail's settings marks the tail stale; the block's 30 Hz timer
// renders it at most once per tick. Message thread.
class ReverbBlock : public BlockFrame, private juce::Timer
{
public:
    static constexpr int tailSegments = 240;

    // The picture: everything it does comes from its owner's callbacks.
    class SpectraView : public juce::Component
    {
    public:
        std::function<void (juce::Graphics&, juce::Rectangle<float>)> onPaint;
        std::function<bool (juce::Point<float>)> gripTest;
        std::function<void (float x, int phase)> onDrag; // 0 begin, 1 move, 2 end
        std::function<void()> onMenu;
        bool dragging = false;

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
    };

    explicit ReverbBlock (AmpProcessor& processor);
    ~ReverbBlock() override;

    void layoutBody (juce::Rectangle<int> body) override;
    void timerCallback() override;

    // What the tail is rendered with. A type outside the list and values that are not finite
    // keep the last ones; decay is held to 0.5 .. 2, the pre-delay to 0 .. 100 ms, the mix
    // (the knob's percent) to 0 .. 1.
    struct TailInputs
    {
        int type = 0;
        float mix = 0.0f, decay = 1.0f, preMs = 0.0f;
        bool operator== (const TailInputs& o) const
        {
            return type == o.type && mix == o.mix && decay == o.decay && preMs == o.preMs;
        }
    };
    static TailInputs nextTailInputs (TailInputs last, int type, double mixPercent, double decay, double preMs);

    // Marks the tail stale: the next tick renders it.
    void refreshPicture();
    // Renders the tail now when it is stale.
    void renderTailIfStale();
    const std::vector<float>& tailLevels() const noexcept { return tail; }
    int tailRenderCount() const noexcept { return renders; }
    bool isTailStale() const noexcept { return stale; }

    // The low-cut marker's x in a picture of the width, and whether a point grips it.
    float markerX (float width) const;
    bool gripsMarker (juce::Point<float> position) const;
    void dragLowCut (float x, int phase);
    void showMenu();
    juce::PopupMenu pictureMenu() const;
    void takeMenuResult (int result);
    void paintPicture (juce::Graphics& g, juce::Rectangle<float> area) const;
    // The envelope's outline over the picture's area; empty when fewer than two levels show.
    juce::Path tailOutline (juce::Rectangle<float> area) const;

    AmpProcessor& processor;
    VoicingSelector selector;
    Knob mix, decay, pre, lowCut;
    SpectraView picture;
    LiveSpectrum inputSpectrum, wetSpectrum;

private:
    float plain (const char* id) const;

    ReverbImpulse impulse;
    TailInputs inputs;
    std::vector<float> tail;
    bool stale = true;
    int renders = 0;
    const std::atomic<bool>* showSpectra = nullptr;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> sliders;
    std::unique_ptr<juce::ParameterAttachment> typeAttachment, lowCutAttachment;
    AskedPicture<ShownSpectra> askedSpectra; // what the timer's last repaint of the picture was for
};
} // namespace kestruneamp
