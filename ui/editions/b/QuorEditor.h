#pragma once

#include "editions/b/world/QuorDrive.h"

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

namespace kestruneamp
{
class AmpProcessor;
}

namespace kestruneamp::quor
{
class Cabin;

// The window of the editor placed over the design face: the face fitted into the window and
// centred, the glass scaled with it (whole pixels, halves to even).
juce::Rectangle<int> glassViewportFor (int width, int height);

// The world drive the editor hands its windscreen, built over the edition's shipped art.
std::unique_ptr<tallowby::Drive> newWorldDrive();

// Edition B's editor: the console with the edition's dashboard picture, lit lettering, column
// faders, speed lever, filter switches and cabinet screen, laid over a live world (a windscreen
// hosting the world drive) that fills the whole face behind every control. It draws the world
// through its own GL context, attached to the whole editor, and feeds the world the drive, blend
// and presence knobs and the bass's level; the dashboard lettering follows the world's glow at
// display rate. Created and destroyed on the message thread; the renderer operations run on the
// context's GL thread.
class QuorEditor : public face::Console, public juce::OpenGLRenderer
{
public:
    // An invisible named place over the painted panel: it shows its name while hovered, runs its
    // action on a plain click released inside it and hands a popup click to its menu, or without
    // one on to the face beneath.
    class Spot : public juce::Component
    {
    public:
        ~Spot() override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        juce::String name;
        std::function<void()> action;
        std::function<void()> onPopup;
        std::function<void (bool)> onHover;
    };

    // Reports the mouse entering (true) and leaving (false) a control and its children.
    class Hover : public juce::MouseListener
    {
    public:
        ~Hover() override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;

        std::function<void (bool)> onHover;
        juce::Component::SafePointer<juce::Component> target; // listened to; left again when the hover goes
    };

    // Runs its function on a popup-menu press on the glass; other presses are the glass's own.
    class GlassClicks : public juce::MouseListener
    {
    public:
        void mouseDown (const juce::MouseEvent&) override;

        std::function<void()> onPopup;
    };

    explicit QuorEditor (AmpProcessor& processor);
    ~QuorEditor() override;

    //==============================================================================
    // The console's hooks.
    void channelShown (int channel) override;
    bool keyHook (const juce::KeyPress& key) override;
    void addWindowSections (juce::PopupMenu& menu) override;
    void placeWindscreen() override;
    bool glassPopup (juce::Point<int> point) override;
    void webExtras (const juce::File& folder, juce::DynamicObject& root, juce::DynamicObject& world) override;
    void showMarkings (const face::Markings& markings) override;

    // GL thread.
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    //==============================================================================
    // The dashboard lettering follows the world's glow (the vertical blank's step).
    void glow();
    // Binds the four tone knobs to the channel's presence, bass, middle and treble tones.
    void bindTones (int channel);
    // Copies the drive, blend and presence values into a world drive.
    void feedDrive (QuorDrive& target);

    // The lever's place for the window stills, at rest, without telling the place listener.
    void restLever (int place);
    // The window stills' callables: pose the lever at a place, shoot a fresh world's first frame,
    // keep the first valid frame as the still ("still.webp"), and the kept still. A place is posed
    // as the lever's place listener would set it (PARK: the amp bypassed on the channel the export
    // found; a gear: its channel, not bypassed), but as a pose of the console's: the bypass written
    // without a gesture, no undo step, the steps to redo kept.
    void poseStillPlace (int place);
    void shootStill (int place, const juce::File& folder, std::function<void (juce::Image)> done);
    void keepStill (const juce::Image& image, const juce::File& folder);
    juce::Image stillOf (int place) const;

    // The cabinet screen's caption.
    juce::String cabinetCaption() const;
    juce::String slotName (int slot) const;

    Cabin& cabin() const noexcept;

    //==============================================================================
    // Members, in the order they are built and the reverse of the order they go.

    std::unique_ptr<tallowby::Windscreen> windscreen;
    QuorDrive* drive = nullptr; // the windscreen's drive as the edition's; null for another drive
    juce::OpenGLContext glContext;
    std::array<std::atomic<int>, 4> glassViewport {};       // x, y, width, height in window pixels; read on the GL thread
    std::atomic<int> editorWidth { 0 }, editorHeight { 0 }; // the window's size for the GL thread
    juce::RangedAudioParameter* presenceParameter = nullptr;
    GlassClicks glassClicks;
    float glowLevel = 0.0f;
    juce::VBlankAttachment vblank;
    std::vector<std::unique_ptr<Spot>> spots;
    std::vector<std::unique_ptr<Hover>> hovers;
    face::ColumnFader blendFader, compFader, octaveFader, chorusFader, reverbFader;
    cindral::GrColumn gainReductionColumn;
    std::vector<std::unique_ptr<face::KnobRing>> rings;  // 0 the drive knob's, i + 1 tone knob i's
    std::array<std::unique_ptr<face::ArtKnob>, 4> tones; // PRESENCE, BASS, MIDDLE, TREBLE
    std::array<std::unique_ptr<juce::ParameterAttachment>, 4> toneBindings;
    std::array<juce::String, 4> toneBoundIds;
    bool presenceOnly = false;
    cindral::ChannelLever lever;
    cindral::SlideSwitch lowCut, highCut;
    cindral::CabinetScreen cabinetScreen;
    std::unique_ptr<cindral::Readout> cabinetReadout;
    juce::ParameterAttachment bypassAttachment;
    bool parked = false;
    int parkedPoseChannel = -1; // the channel PARK is posed on: the one the web export found (-1: the current one)
    int pendingCabinet = -1;
    juce::Image still;

private:
    struct Setup;
    QuorEditor (AmpProcessor& processor, const Setup& setup);

    void buildKeys();
    void buildKnobs();
    void buildFaders();
    void buildLever();
    void buildSwitches();
    void buildCabinetScreen();
    void buildSpots();
    void startWorld();

    void nameOnHover (juce::Component& component, const juce::String& name);
    void showName (juce::Component& component, const juce::String& name, bool entered);
    Spot& spot (juce::Rectangle<float> area, const juce::String& name, std::function<void()> action);
    void ringKnob (face::ArtKnob& knob, juce::Point<float> centre, float diameter, float width);
    void placeSwitch (cindral::SlideSwitch& slideSwitch, juce::Rectangle<float> area);
    void paintKey (juce::Graphics& g, int index, juce::Rectangle<float> area);
    void unbindTone (size_t index);

    // The lever's three callbacks and its snap.
    void leverPlaced (int place);
    void bypassChanged (float value);
    void snapLever (int place);
    void setBypass (bool on);

    void toneMoved (size_t index, float real);
    void feedOwnDrive();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorEditor)
};

// The world's glow as the dashboard shows it: in 64ths, within 0..1.
float dashboardGlow (float worldGlow);

// A cabinet caption without its number: "7: 8x10 STACK" reads "8x10 STACK"; a prefix that is not
// all digits stays.
juce::String withoutSlotNumber (const juce::String& caption);

// A rectangle as a web-export object with "x", "y", "w" and "h".
juce::var rectObject (juce::Rectangle<float> area);

// The cabin picture with the dial's hole cut out: clear within 75.1 pixels of (238.4, 1129.8) of
// the 3344 × 1882 snapshot, fading to the picture over one pixel. Nothing for a smaller image.
void dialHole (juce::Image& image);

// The edition's nodes of the web export (everything but the stills), written into the root and
// world objects.
void writeWebNodes (const QuorEditor& editor, juce::DynamicObject& root, juce::DynamicObject& world);
} // namespace kestruneamp::quor
