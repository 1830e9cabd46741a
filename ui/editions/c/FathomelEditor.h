#pragma once

#include "editions/c/Cabin.h"
#include "face/CabinetScreen.h"
#include "face/ChannelLever.h"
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
#include <vector>

namespace kestruneamp::fathomel
{
// Edition C's editor: the console face over the sea-floor scene, which a windscreen renders
// through the editor's own OpenGL context behind the whole face. The face carries the drive and
// tone knobs of the console, five columns (compressor threshold, blend, octave, chorus, reverb),
// the compressor's squeeze, a four-place lever (PARK and the three channels), two slide switches
// for the bass filters and the cabinet chooser. Opening it records no undo step.
//
// Threads: everything runs on the message thread but the three renderer callbacks and the scene
// inputs, which run on the context's GL thread and read only atomics (the glass viewport, the
// processor's published values and the view-lit cell).
class FathomelEditor : public face::Console, public juce::OpenGLRenderer
{
public:
    explicit FathomelEditor (AmpProcessor& processor);
    ~FathomelEditor() override;

    //==============================================================================
    // The console's hooks.
    void channelShown (int channel) override;
    // Digit keys 1 to the channel count choose channels; other keys go to the console.
    bool keyHook (const juce::KeyPress& key) override;
    void addWindowSections (juce::PopupMenu& menu) override;
    void placeWindscreen() override;
    bool glassPopup (juce::Point<int> point) override;
    void webExtras (const juce::File& folder, juce::DynamicObject& root, juce::DynamicObject& nodes) override;
    // The console placed the current channel's tone knobs: the rings follow them and the three tone
    // slots take their parameters.
    void showMarkings (const face::Markings& markings) override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    //==============================================================================
    // Shared helpers.

    // Shows the blend (the current channel's own when it fixes one) on the blend column and its
    // readout; repaints only what changed.
    void showBlend (float value);
    // The three tone readouts show their knobs' boost or cut in dB.
    void refreshToneReadouts();
    // "+" above 0.04, one decimal, " dB".
    static juce::String decibelText (float db);
    // The centres of the lever's four captions (face units).
    static std::vector<juce::Point<float>> leverCaptionSpots();

    // The window menu at the mouse (the glass's popup click).
    void windowMenu();
    juce::PopupMenu buildWindowMenu();
    // The window menu's choices.
    void chooseLandscape (int index);
    void chooseFrameRate (int fps);
    void toggleLit (bool on);

    // The lever's choice of a place: PARK bypasses the amp, a channel place unparks it and switches.
    void leverPlaced (int place);
    // The park binding: the bypass parameter's value.
    void parkChanged (float value);
    // The cabinet screen's caption, and the caption of a cabinet name: "CAB: " and the name, less a
    // number prefix ("12: ").
    juce::String cabinetCaption();
    static juce::String captionOf (juce::String name);
    // The web export's stills: the channel's pose is the console's poseChannel.
    void shootStill (const juce::File& folder, std::function<void (juce::Image)> done);
    juce::Image cachedStill (int channel) const;
    // A shot's frame (null when the GL path failed): the export's first valid one becomes its still,
    // written once as "still.webp"; then `done` gets the frame.
    void keepStill (const juce::File& folder, const juce::Image& image, const std::function<void (juce::Image)>& done);

    // A mouse listener on the glass: a popup click opens the window menu.
    class GlassClicks : public juce::MouseListener
    {
    public:
        void mouseDown (const juce::MouseEvent& e) override;
        std::function<void()> function;
    };

    // The glass in the editor's pixels (x, y, width, height): written by placeWindscreen, read by
    // renderOpenGL; and the editor's size for the GL thread.
    struct GlassViewport
    {
        std::array<std::atomic<int>, 4> area {};
        std::atomic<int> width { 0 }, height { 0 };
    };

    // The three tone positions on the face (centre x 694, 784, 874): parameter id and control index.
    struct ToneSlot
    {
        juce::String parameter;
        int control = -1;
    };

    //==============================================================================
    // Members, in the order they are built.

    Cabin& cabin; // the console's picture
    std::unique_ptr<tallowby::Windscreen> windscreen;
    juce::OpenGLContext glContext;
    GlassViewport glassViewport;
    GlassClicks glassClicks;
    face::ColumnFader blendFader, octaveFader, chorusFader, reverbFader, compFader;
    cindral::GrColumn grColumn;
    std::vector<std::unique_ptr<face::KnobRing>> rings;
    std::vector<std::unique_ptr<cindral::Readout>> readouts;
    cindral::Readout* blendReadout = nullptr;
    std::array<ToneSlot, 3> toneSlots;
    std::array<cindral::Readout*, 3> toneReadouts {};
    face::ArtKnob middleKnob;
    std::unique_ptr<face::KnobRing> middleKnobRing;
    cindral::ChannelLever channelLever;
    cindral::SlideSwitch lowCutSwitch, highCutSwitch;
    cindral::CabinetScreen cabinetScreen;
    juce::ParameterAttachment parkAttachment;
    bool parked = false;
    int pendingCabinet = -1;
    juce::Image firstStill;

private:
    size_t ownAttachmentsFrom = 0; // the console's attachments from here on are this editor's
    void addKnobRing (face::ArtKnob& knob, juce::Point<float> centre, float diameter, float width);
    cindral::Readout* addReadout (bool small, juce::Point<float> topLeft, juce::Point<float> size);
    void placeSwitch (cindral::SlideSwitch& slideSwitch, juce::Rectangle<float> slot);
    void buildFace();
    void bindControls();
    void startScene();
    void paintButton (int index, juce::Graphics& g, juce::Rectangle<float> area, bool pressed);
    float parameterValue (const juce::String& id) const;
    juce::String slotCaption (int slot) const;
    worlds::Ear::Heard hearInput();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FathomelEditor)
};

// Edition C's editor over the processor when its art folder holds the dashboard, else the page that
// says where the factory data belongs.
juce::AudioProcessorEditor* openEditor (AmpProcessor& processor);
} // namespace kestruneamp::fathomel
