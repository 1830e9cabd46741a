#pragma once

#include "EqCurve.h"
#include "EqSpectrumOverlay.h"
#include "Knob.h"
#include "SwitchWidgets.h"
#include "ToggleSwitch.h"
#include "chain/AmpEq.h"
#include "kit/AskedPicture.h"
#include "kit/BlockMenu.h"
#include "kit/LiveSpectrum.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace kestruneamp
{
class BlockFrame;
class Workspace;

// The amp EQ's editor inside the AMP block: a row of band knobs, the high-pass and low-pass groups
// (on switch, caption, slope selector), the EQ curve with the bands as handles over the live spectra
// of two taps, and in the bass standard the string-count and playing-style switches with the bass
// filter menus. A timer, not a component: its controls are children of the host frame that
// setStandard puts them on; the host places the curve, the filter groups and the standard switches,
// the section lays out its knobs. The curve is drawn from the section's own one-channel bank, designed
// from the same parameters as the processor's amp EQ and redesigned only when they changed.
// Message thread only (the taps hand frames over through their ready byte).
class EqSection : public juce::Timer
{
public:
    using Tap = LiveSpectrum::Tap;

    // One band knob.
    struct Band
    {
        juce::String name;
        std::uint32_t colour = 0xffffffff;
        juce::String paramId;
        int steps = 0;
        bool isGain = true;
        double markerHz = 0.0; // the device band's marker on the curve; 0 for none
        // The value as text; a band that has one (and is not the first) is the second of a pair.
        std::function<juce::String (double)> format;
    };

    // The slope selector of a filter group: the slope in dB, or a text of the owner's, and a
    // chevron; a press opens the slope list unless `onPress` takes it. A text of the owner's that
    // is wider than the selector runs out at its left: placed with `place`, the selector reaches
    // its bounds out over that text, so that whatever repaints there paints the text again (the
    // framework paints a child only where its bounds were repainted), while presses still count
    // only in the place it was given.
    class SlopeCombo : public juce::Component
    {
    public:
        std::function<int()> getIndex;
        std::function<void (int)> setIndex;
        std::function<juce::String()> getText;
        std::function<void (const juce::MouseEvent&)> onPress;

        // Puts the selector in the area, its bounds reaching left over a text too wide for it.
        void place (juce::Rectangle<int> area);
        // After the text may have changed: the reach follows it and the selector repaints.
        void refresh();
        // Pixels of the bounds that lie left of the place the selector was given.
        int reachLeft() const noexcept { return reach; }

        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        bool hitTest (int x, int y) override;

    private:
        int reach = 0;
    };

    // The caption of a knob pair: the first band's name and the second's value.
    class PairName : public juce::Component
    {
    public:
        PairName() { setInterceptsMouseClicks (false, false); }
        juce::String text;
        void paint (juce::Graphics& g) override;
    };

    // Workspace edits (several parameters as one undo step) go to the workspace when given.
    EqSection (juce::AudioProcessorValueTreeState& parameterTree, Workspace* workspace, Tap& firstTap, Tap& secondTap,
               std::function<double()> sampleRateGetter);
    ~EqSection() override;

    // The universal tone bands of the standard: BASS, MIDDLE, TREBLE for the bass standard (1),
    // LO, L MID, H MID, HI otherwise.
    static std::vector<Band> toneBands (int eqStandard);
    // Replaces the band list and its knobs.
    void buildBands (std::vector<Band> list);
    // An attachment of the parameter (which the tree must hold) that refreshes the curve.
    std::unique_ptr<juce::ParameterAttachment> attach (const juce::String& parameterId);
    // Re-reads the parameters into the curve; also what the host calls after changing
    // deviceResponse, since the curve keeps its response between paints until then.
    void refreshCurve();
    // The amp EQ as the parameters describe it; a missing parameter reads 0 (off, 6 dB/oct).
    static EqSpec readSpec (juce::AudioProcessorValueTreeState& tree);
    // Every amp EQ parameter to its default, one gesture each.
    void resetToDefaults();
    // The curve's right-click menu at the screen point: the host's hook, or RESET.
    void showResetMenu (juce::Point<int> screenPoint);
    // Places the band knobs and the pair name in the rectangle.
    void layout (juce::Rectangle<int> area);
    void setControlsVisible (bool visible);
    // Fixes the standard (0 universal, 1 bass) and puts the controls on the frame.
    void setStandard (int eqStandard, BlockFrame& frame);
    // The bass filter menus: "ON", a separator, the standard's frequencies and the reset.
    static bass::Menu hpfMenu (juce::AudioProcessorValueTreeState& tree);
    static bass::Menu lpfMenu (juce::AudioProcessorValueTreeState& tree);

    // Ticks the two spectra and repaints the curve when what its spectra show has changed; the
    // host runs it at 30 Hz while the EQ shows.
    void timerCallback() override;

    // The curve's response at a frequency, as drawn.
    double curveResponse (double hz) const;
    // How often curveEq was designed since construction (it is only when the spec changed).
    int curveDesignCount() const noexcept { return designCount; }
    // The gain text of a tone band ("+3.5", "0.0", "-2.0") and a device control's ("5.5").
    static juce::String gainText (double db);
    static juce::String deviceText (double position);
    static double deviceValueForText (const juce::String& text);

    juce::AudioProcessorValueTreeState& parameters;
    AmpEq curveEq;
    Tap& tapA;
    Tap& tapB;
    LiveSpectrum spectrumA, spectrumB;
    std::function<double()> sampleRate;
    std::function<double (double)> deviceResponse;
    juce::Component* host = nullptr;
    EqCurve curve;
    std::function<void()> afterReset;
    std::function<void (juce::Point<int>)> menuHook;
    std::function<void()> pictureHook;
    const std::atomic<bool>* showSpectrum = nullptr;
    std::vector<Band> bands;
    std::vector<std::unique_ptr<Knob>> knobs;
    PairName pairName;
    ToggleSwitch strSwitch, stylSwitch;
    std::unique_ptr<juce::ParameterAttachment> bassHpfAttachment, bassLpfAttachment;
    bool sideSwitchLayout = false;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> knobAttachments;
    int standard = 0;
    ZoneSwitch hpfSwitch, lpfSwitch;
    juce::Label hpfLabel, lpfLabel;
    SlopeCombo hpfSlope, lpfSlope;

    // Indices 0 to 6 are the frequencies of curve handles 0 to 6.
    enum EditIndex
    {
        loHz,
        b1Hz,
        b2Hz,
        b3Hz,
        hiHz,
        hpfHz,
        lpfHz,
        b1Q,
        b2Q,
        b3Q,
        hpfSlopeIndex,
        lpfSlopeIndex,
        b3On,
        b3Db,
        numEdits
    };
    std::array<std::unique_ptr<juce::ParameterAttachment>, numEdits> editAttachments;
    AskedPicture<ShownSpectra> askedSpectra; // what the timer's last repaint of the curve was for
    std::vector<std::unique_ptr<juce::ParameterAttachment>> refreshAttachments;

private:
    // The six controls of the two filter groups: switches, captions, slope selectors.
    std::array<juce::Component*, 6> filterControls() noexcept;
    // Whether a band after the first has a value text (a pair to name).
    bool hasPair() const;
    void installCurveCallbacks();
    void moveHandle (int handle, double hz, double db);
    void handleGesture (int handle, bool begin);
    void wheelHandle (int handle, float delta);
    void stepSlope (int handle, int steps);
    void addBandOn (double hz);
    void updatePairName();
    void setStandardSwitches();
    void applyBassStandard (EqSpec& spec) const;
    juce::RangedAudioParameter* parameter (const juce::String& id) const;
    // Sets the parameter in its own units, notifying the host, when its normalised value moves.
    void writeNotifying (juce::RangedAudioParameter* p, double value);
    void beginWorkspaceEdit (const juce::String& label);
    void endWorkspaceEdit();

    Workspace* workspace = nullptr;
    std::array<juce::RangedAudioParameter*, numEdits> editParameters {};
    int designCount = 0;
    int openEdits = 0; // workspace edits this section opened and has not closed yet
};
} // namespace kestruneamp
