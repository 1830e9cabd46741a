#pragma once

#include "face/ArtKnob.h"
#include "face/CabinetScreen.h"
#include "face/ChannelLever.h"
#include "face/ColumnFader.h"
#include "face/Console.h"
#include "face/GrColumn.h"
#include "face/KnobRing.h"
#include "face/Readout.h"
#include "face/SlideSwitch.h"
#include "windscreen/Windscreen.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestruneamp::cindral
{
// The text forms of edition D's readouts and captions.
// A frequency: "1.2 kHz" from 1000 Hz up, else whole hertz ("850 Hz").
juce::String hzText (double hz);
// Decibels with one decimal, "+" above 0.04 ("+3.0 dB", "-1.5 dB", "0.0 dB").
juce::String signedDbText (double db);
// A share as whole percent ("75%").
juce::String percentText (double share);
// Whole decibels ("-24 dB").
juce::String wholeDbText (double db);

// The mid-frequency fader over the amp EQ's first band: 200 Hz and below at travel 0, 3000 Hz at
// travel 1, geometric between; and back.
float midTravelOf (float hz);
float midHzAt (float travel);

// The landscapes of the glass in the window menu's order, by the "landscape" setting's stored id;
// the index is the windscreen's mode.
inline constexpr std::array<const char*, 3> landscapeKeys { "forest", "1993", "still" };
inline constexpr std::array<const char*, 3> landscapeTitles { "The forest", "1993", "Still" };

// The windscreen mode a stored "landscape" names (0 for anything that is none of the keys).
int landscapeModeOf (const juce::var& stored);

// The start channel CINDRAL_CHANNEL names: an optional sign and leading decimal digits, saturated
// to the int range (0 without digits); nothing when the text is empty.
std::optional<int> channelFromText (const juce::String& text);

// Edition D's editor: the console face over the walker's forest. The walker scene runs in a
// windscreen behind the glass (the upper 1672 × 525 units of the face) and is drawn by the
// editor's own OpenGL context, whose renderer the editor is; the console's components are painted
// over it by the same context. The editor adds the compressor knob, the effect and mix faders, the
// channel lever, the slide switches, the cabinet chooser and the readouts, binds them to the
// processor's parameters, and keeps the lever, the rings and the glass in step with the console.
// Opening records no undo step. Message thread, but for the renderer callbacks (GL thread), which
// read only atomics.
class CindralEditor : public face::Console, public juce::OpenGLRenderer
{
public:
    explicit CindralEditor (AmpProcessor& processor);
    ~CindralEditor() override;

    //==============================================================================
    // The console's hooks.
    void channelShown (int channel) override;
    bool keyHook (const juce::KeyPress& key) override;
    void addWindowSections (juce::PopupMenu& menu) override;
    void placeWindscreen() override;
    bool glassPopup (juce::Point<int> point) override;
    void showMarkings (const face::Markings& markings) override;
    // The edition's part of the web export: the walker description, "still.webp", "walker.json",
    // the scene window and the poster hooks (CindralWebExport.cpp).
    void webExtras (const juce::File& folder, juce::DynamicObject& document, juce::DynamicObject& world) override;

    // The context's renderer: the windscreen's scene through the glass viewport.
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    //==============================================================================
    // The glass in face units, and its viewport in editor pixels for an editor of that size.
    static inline const juce::Rectangle<float> glassArea { 0.0f, 0.0f, 1672.0f, 525.0f };
    static juce::Rectangle<int> glassViewportFor (int width, int height);

    // The glass viewport as last stored (x, y, width, height).
    juce::Rectangle<int> glass() const;

    // The accent's glow.
    static juce::Colour accentGlow() { return juce::Colour (0xCCFF8A3Du); }
    // A slide switch's track: the dashboard under the face rectangle (1389, 788.5, 52, 28), cut at
    // the art's scale (null without a dashboard).
    static juce::Image trackArt();

    // Called right after the constructor opened its workspace change (tests make it throw).
    static std::function<void()> afterChangeOpened;

    // A mouse listener on the windscreen that calls its function on a popup click.
    class GlassClicks : public juce::MouseListener
    {
    public:
        void mouseDown (const juce::MouseEvent& event) override;
        std::function<void()> onPopup;
    };

    //==============================================================================
    // Members, in the order they are built.
    std::unique_ptr<tallowby::Windscreen> windscreen;
    juce::OpenGLContext glContext;
    std::array<std::atomic<int>, 4> glassViewport {};
    std::array<std::atomic<int>, 2> editorSize {}; // the editor's width and height as the glass was placed
    GlassClicks glassClicks;
    face::ArtKnob compKnob;
    face::ColumnFader octaveFader, envelopeFader, chorusFader, midFreqFader, diCabFader, blendFader;
    GrColumn grColumn;
    std::vector<std::unique_ptr<face::KnobRing>> rings;
    std::vector<std::unique_ptr<Readout>> readouts;
    ChannelLever channelLever;
    SlideSwitch lowCutSwitch, highCutSwitch, ultraLoSwitch, ultraHiSwitch;
    CabinetScreen cabinetScreen;
    SlideSwitch cabinetSwitch;
    int pendingCabinet = -1;

    //==============================================================================
    // Bindings and their callbacks.

    void bindUltraSwitch (SlideSwitch& slide, int index);
    // The caption of cabinet slot i (its featured title, else its drawn label), and the cabinet
    // screen's caption.
    juce::String slotCaption (int slot) const;
    juce::String cabinetCaption() const;
    // The window menu at the mouse.
    void showWindowMenu();
    // The push-button painter of key index 0 (undo) to 5 (register D).
    void paintKey (int index, juce::Graphics& g, juce::Rectangle<float> area);
    // The scene's level reading from the processor's published values.
    worlds::Ear::Heard hear() const;

private:
    void addKnobRing (face::ArtKnob& knob, juce::Point<float> centre, float diameter, float width);
    Readout& addReadout (juce::Point<float> topLeft, juce::Point<float> size);
    void placeSwitch (SlideSwitch& slide, float y);
    void fitToneRings (const face::Markings& markings);
    void addToFace (juce::Component& component);
    void bindAll();
    void storeGlass (juce::Rectangle<int> viewport);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CindralEditor)
};
} // namespace kestruneamp::cindral
