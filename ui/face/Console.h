#pragma once

#include "ArtKnob.h"
#include "ColumnFader.h"
#include "Emblem.h"
#include "FaceLayout.h"
#include "Gestures.h"
#include "Lamp.h"
#include "LearnGlass.h"
#include "Legend.h"
#include "Markings.h"
#include "Picture.h"
#include "PlateSlider.h"
#include "Presets.h"
#include "PushButton.h"
#include "SegmentMeter.h"
#include "Sheet.h"
#include "TapTempo.h"
#include "TunerFace.h"
#include "channels/MidiControl.h"
#include "chrome/VersionBadge.h"
#include "kit/DelayedCalls.h"
#include "kit/FaceFocus.h"
#include "kit/GateLearner.h"
#include "kit/HumLearner.h"
#include "kit/SettingsNotice.h"
#include "kit/WindowHold.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace kestruneamp
{
class AmpProcessor;
}
namespace kestruneamp::cindral
{
class CabinetScreen;
class SlideSwitch;
} // namespace kestruneamp::cindral
namespace kestruneamp::channels
{
class Channels;
class Engine;
} // namespace kestruneamp::channels

namespace kestruneamp::face
{
// A name with a rectangle: a written sprite's opaque box in its own pixels, or a face place.
struct NamedBox
{
    juce::String name;
    juce::Rectangle<float> box;
};

// A poster's entry in the document: the live files when it was live (else the still's), then its
// "still" and "hole" notes.
juce::var posterEntry (const juce::String& name, bool live);

// A fader column as the web export describes it: its id and name, its parameter, how the travel
// maps to the parameter's value and, when it has a reading, how that is written.
struct ColumnWords
{
    const char* id;
    const char* name;
    const char* param;
    const char* travel;
    const char* reading;
};

// The columns more than one console edition carries.
inline constexpr const char* valueTravel = "the value, 0..1, bottom to top";
inline constexpr ColumnWords compColumn { "comp", "COMP", "comp_threshold", "travel = threshold / -48 dB: 0 dB at the foot, -48 dB at the head",
                                          "whole dB" };
inline constexpr ColumnWords blendColumn { "blend", "BLEND", "amp_blend_wet", valueTravel, "percent" };
inline constexpr ColumnWords octaveColumn { "octave", "OCTAVE", "octave", valueTravel, "percent" };
inline constexpr ColumnWords chorusColumn { "chorus", "CHORUS", "chorus", valueTravel, "percent" };
inline constexpr ColumnWords reverbColumn { "reverb", "REVERB", "reverb_mix", "the value / 100, bottom to top", "percent" };

// A fader column's node in the web export's world: its id, name and box, the slot it runs in when
// there is one, the fader cap it wears ("fader-cap", 16 long), its parameter, its travel's words
// and its reading's, when it has one.
juce::var columnNode (const ColumnWords& words, const juce::var& box, const juce::Rectangle<float>* slot = nullptr);

// The editor of editions B, C and D: one face of 1672 × 941 design units scaled to the window, with
// the same controls in every edition (drive and tone knobs, filter and switch keys, undo, redo and
// register keys, plates, faders, meters, lamps, tuner, legends, emblem). Each edition derives from
// it, hands it its picture (owned from then on), its Places (copied) and its Look (whose images
// must outlive the console) and fills the hooks below. The console ties every control to the
// processor's parameters, follows the channel engine and the workspace through their change
// callbacks, polls the processor's MIDI records at 100 Hz and keeps its legends current at 4 Hz.
// Message thread only; audio-thread values are read through atomics.
class Console : public juce::AudioProcessorEditor, public juce::FileDragAndDropTarget, public juce::Timer, public PopupBeneath
{
public:
    using Places = face::Places;
    using Look = face::Look;
    using Row = face::Row;
    using KeyAssignment = face::KeyAssignment;

    // A timer that calls its function at every tick (the MIDI poll).
    class Pulse : public juce::Timer
    {
    public:
        ~Pulse() override;
        void timerCallback() override;
        std::function<void()> function;
    };

    // A timer that stops itself, then calls its function: one call per start (the end of a tap run).
    class After : public juce::Timer
    {
    public:
        ~After() override;
        void timerCallback() override;
        std::function<void()> function;
    };

    // An invisible area that reports the mouse entering (true) and leaving (false); a popup click
    // on it goes on to the face beneath.
    class HoverSpot : public juce::Component
    {
    public:
        ~HoverSpot() override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        std::function<void (bool)> onHover;
    };

    Console (AmpProcessor& processor, std::unique_ptr<Picture> picture, const Places& places, const Look& look);
    ~Console() override;

    //==============================================================================
    // Events.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==============================================================================
    // Hooks of the editions.

    // Called first by refreshChannel with the current channel.
    virtual void channelShown (int channel);
    // Asked by keyPressed for keys without modifiers before the console's letter keys; true: handled.
    virtual bool keyHook (const juce::KeyPress& key);
    // Switches to a channel of the line-up (others are ignored), ending a tap run first.
    virtual void selectChannel (int channel);
    // MIDI controller 20 (on from 64), inside the poll's workspace change.
    virtual void midiSwitch (bool on);
    // The settings menu's window sections: "WINDOW" with "Full screen" in the standalone wrapper.
    virtual void addWindowSections (juce::PopupMenu& menu);
    // A plain click on the face outside the tuner (face coordinates); the result is not used.
    virtual bool faceClicked (juce::Point<int> point);
    // A popup click on the face itself, asked first; true: handled.
    virtual bool facePopup (juce::Point<int> point);
    // A popup click that a control passed on, at a point of the face: true when the point lies on
    // the edition's glass and the glass answered it (its window menu). The base has no glass.
    virtual bool glassPopup (juce::Point<int> point);
    // After the face was scaled: the edition places its scene view.
    virtual void placeWindscreen();
    // The web export's nodes of the edition.
    virtual void webExtras (const juce::File& folder, juce::DynamicObject& root, juce::DynamicObject& nodes);
    // The status refresh at 4 Hz.
    void timerCallback() override;
    // The markings of the channel just shown.
    virtual void showMarkings (const Markings& markings);

    //==============================================================================
    // Bindings.

    // A plain attachment with a callback, kept in attachments; the id must be one of the layout's.
    juce::ParameterAttachment* attachParameter (const char* id, std::function<void (float)> onChange);
    // Ties a knob, fader or plate to a parameter (nothing without one): the widget follows the
    // parameter, its gestures set it, its double click restores the reset value.
    template <typename Widget>
    std::unique_ptr<juce::ParameterAttachment> attach (Widget& widget, const juce::String& id);
    // Ties a fader or knob to a parameter through travel maps (nothing without the parameter):
    // toTravel takes the parameter's value to the widget's travel (0 to 1), fromTravel a travel to
    // the value its gestures set; onChange, when given, hears every value the parameter takes. Its
    // double click restores the parameter's default.
    template <typename Widget>
    void bindTravel (Widget& widget, const char* id, std::function<float (float)> toTravel, std::function<float (float)> fromTravel,
                     std::function<void (float)> onChange = nullptr);
    // Ties a slide switch to a stepped parameter, a position a step; nothing without the parameter.
    void bindSwitch (cindral::SlideSwitch& slideSwitch, const char* id);
    // The two filter switches tied to bass_hpf and bass_lpf, each opening its filter's menu on a
    // popup click.
    void bindFilterSwitches (cindral::SlideSwitch& lowCut, cindral::SlideSwitch& highCut);
    // The name tag over a slide switch says the text while the mouse is on the switch.
    void hoverHint (cindral::SlideSwitch& slideSwitch, const juce::String& text);
    // Ties a toggle key to a switch parameter; nothing without one.
    void bindButton (PushButton& key, const char* id);
    // A moving caption over a fader while it is dragged: the caption and the value in dB, or the
    // caption and a text of its own.
    void sayLever (ColumnFader& fader, const juce::String& caption, std::function<float()> value);
    void sayLeverAs (ColumnFader& fader, const juce::String& caption, std::function<juce::String()> text);
    // The text sayLever shows for a value: "+" for positive values, one decimal, " dB".
    static juce::String leverText (float value);
    // The drive knob's value in steps of the current capture positions while driveSteps is set.
    float snapDrive (float value) const;
    // The tuner face follows tuner_on and tuner_mute.
    void refreshTuner();
    // The undo, redo and register keys and the picture's history area follow the workspace.
    void refreshHistory();

    //==============================================================================
    // Channel controls.
    void refreshChannel();
    void bindToneKnobs();
    void refreshKeysAndMarkings();
    void refreshCabinetCaption();
    std::vector<KeyAssignment> deviceKnobs (int channel) const;
    Markings markingsFor (int channel) const;

    //==============================================================================
    // Events' operations.
    // What a popup click at a point of the face does (onFace: the press landed on the face itself):
    // the edition's answer for the face, else the menu of the meter, tuner or cabinet caption under
    // it, else the settings menu.
    void popupAt (juce::Point<int> point, bool onFace);
    // A popup click on a control without a menu of its own: on the glass the glass's answer, else
    // the face's at the same place.
    void popupBeneath (juce::Point<float> screenPosition) override;
    void setFullScreen (bool on);
    void importCabs (const juce::StringArray& paths);
    // The CPU legend's number colour at a load in percent, and the MEM legend's value text.
    static juce::Colour loadColourOf (float load, const Places& places, const Ink& ink);
    static juce::String memoryText (double megabytes);
    // The MIDI poll that pulse runs 100 times a second.
    void pollMidi();

    //==============================================================================
    // The menus, the sheet, the momentary caption and the delay readout (ConsoleMenus.cpp); the
    // cabinet choice and cabinet files (ConsoleCabinets.cpp); the preset and drive menus with the
    // capture export (ConsolePresetMenu.cpp); the tap tempo, delay and reverb (ConsoleTempo.cpp).
    void addChoice (juce::PopupMenu& menu, const juce::String& text, bool ticked, std::function<void (Console&)> action,
                    bool enabled = true);
    void showSheet (std::unique_ptr<juce::Component> content);
    void sayForAMoment (juce::Point<float> at, const juce::String& text);
    void refreshDelayReadout();
    void showTunerMenu();
    void showInputMenu();
    void showOutputMenu();
    bool addInputLines (juce::PopupMenu& menu, bool withHeader);
    void toggleGate();
    void startGateLearn();
    void showGateMenu();
    void showRegisterMenu (int from);
    bool smoothOutOfStep() const;
    void resyncHistory();
    void showSettingsMenu();
    void setDriveSteps (bool steps);
    void applyDriveSteps();
    void showDrawnCabs();
    void showCabs();
    // The cabinet menu of the line-up: the drawn cabinets when it has cabinet slots, else the panel.
    void showCabinetMenu();
    // Whether a point of the face lies on the cabinet's caption: the console's own, or the caption
    // and number of the edition's cabinet chooser.
    bool onCabinetCaption (juce::Point<int> point) const;
    void cabinetsChanged();
    // A console edition's cabinet chooser over the line-up's cabinets: the count, the channel's
    // cabinet, a preview while the list is dragged and the choice on release (`pending` holds the
    // previewed slot in between); a popup click on it opens the cabinet menu.
    void bindCabinetChooser (cindral::CabinetScreen& screen, int& pending);
    void showPresetMenu();
    void showDriveMenu();
    void saveCapture();
    void tap();
    void tapHover (bool entered);
    void showDelayMenu();
    void showReverbMenu();
    void refreshReverbCaption();
    void endTap();
    void chooseCabsToAdd();
    void saveCab();
    void renameCab();
    void removeCab();

    // The menus as they are shown, built anew at every opening (tests walk them), and what the
    // menus that answer with an id do with the answer.
    juce::PopupMenu buildTunerMenu();
    juce::PopupMenu buildOutputMenu();
    juce::PopupMenu buildGateMenu();
    juce::PopupMenu buildRegisterMenu (int from);
    juce::PopupMenu buildSettingsMenu();
    juce::PopupMenu buildDrawnCabsMenu();
    juce::PopupMenu buildPresetMenu();
    juce::PopupMenu buildDriveMenu();
    juce::PopupMenu buildDelayMenu();
    juce::PopupMenu buildReverbMenu();
    void presetChosen (int chosen, const juce::StringArray& names, const juce::String& current, bool exists);
    void delayChosen (int chosen);
    void reverbChosen (int chosen);
    // Loads a preset by name; a file that is no preset of this chain says "Not loaded".
    void loadPreset (const juce::String& name);
    // Saves the sound under the name; a write that fails says "Not saved" with the file's path.
    void savePresetAs (const juce::String& name);
    // Loads list entry i as the cabinet unless it is the current one (an index outside the list
    // loads nothing).
    void pickCab (int index);
    // The cabinet plate's steps, step callback and dimming for the number of cabinets.
    void fitCabinetPlate();
    // Destroys the sheet shown, its panel first.
    void closeSheet();

    //==============================================================================
    // The web export of the face (ConsoleWebExport.cpp, ConsoleWebLineup.cpp, ConsolePosterRun.cpp):
    // the web face document with its stills and sprites, then the poster run, which photographs the
    // face once for the lead poster and once per pose of the edition, and finally writes
    // "places.json" and "done.txt". Message thread; the run's delays end with the console and its
    // frame callbacks hold it only weakly, so closing the editor ends the run without either file.

    // Builds the document into exportRoot and starts the poster run; returns before the posters.
    void exportForWeb (const juce::File& folder);
    // Step i of the run: pose i and shoot its poster after the pose delay; past the last pose, the
    // lead channel posed again, "places.json" and "done.txt".
    void poseNext (const juce::File& folder, int pose);
    // Asks frameFor for a frame of the pose (the frame time-out ends the wait), writes the poster's
    // variants and runs the continuation.
    void shootPoster (const juce::File& folder, int pose, const juce::String& name, std::function<void()> continuation);
    // {"param", "value"[, "min", "max"]}: the range of the processor's parameter of that id, when
    // there is one.
    juce::var paramJson (const juce::String& id, float value) const;
    // Records the component's bounds in its parent under the name when it is visible and not empty.
    void notePatch (const juce::String& name, const juce::Component* component);
    // saveSprite, and for a written sprite its opaque box in spriteBoxes.
    juce::var saveSpriteBoxed (const juce::File& folder, const juce::String& name, const juce::Image& picture);
    // Makes a change as a pose of the export: an open tap-tempo edit is committed first, then the
    // change runs as one of the system's own and the face follows the channel. A pose records no
    // undo step and keeps the steps to redo, since the run ends on the pose it found.
    void pose (const std::function<void()>& change);
    // The pose of a channel: the channel selected.
    void poseChannel (int channel);

    //==============================================================================
    // Members, in the order they are built and the reverse of the order they go.

    AmpProcessor& processor;
    channels::Engine& engine;
    channels::Channels& channels;
    channels::Presets presetSide;
    const Places places;

    // The web export's look of the face: its art, knob geometry, glow colour and ink.
    struct WebLook
    {
        std::vector<std::pair<juce::String, juce::Image>> art;
        KnobPointer drivePointer, tonePointer;
        juce::Colour handLight;
        Ink ink;
        juce::StringArray list;
        std::set<juce::String> set;
        juce::var extra;
    } webLook;

    juce::Component face;
    std::unique_ptr<Picture> picture;
    NameTag nameTag;

    // The web export's records and the poster hooks an edition's webExtras fills (the document
    // empties them before it asks the edition). webLook.art is the sprite list the document writes
    // first ("knob-drive", "knob-tone", "slider-cap", "fader-cap", then the lamps with art).
    std::vector<NamedBox> spriteBoxes;                     // every sprite written, with its opaque box
    std::vector<NamedBox> patchBoxes;                      // face places the page patches over a poster
    std::vector<std::pair<juce::String, bool>> posterLive; // poster name, whether a live frame was had, in shooting order
    juce::var exportRoot;                                  // the document, kept until "places.json" is written
    int posterCount = 0;                                   // poses after the lead poster
    int leadPosterIndex = 0;                               // the pose whose still and frame the lead poster takes
    std::function<void (int pose)> posePoster;             // puts face and scene into a pose
    std::function<juce::Image (int pose)> stillFor;        // the still the edition ships for a pose (may be null)
    // Asks the scene for one frame of a pose; the callback runs later on the message thread, with a
    // null image when the scene cannot render. May stay empty.
    std::function<void (int pose, std::function<void (const juce::Image&)> done)> frameFor;
    juce::String liveWords;                                                      // what a live frame shows, for "posterWindow"
    juce::Rectangle<float> sceneWindow;                                          // where the scene shows through the face
    std::vector<juce::Component::SafePointer<juce::Component>> hiddenForPosters; // hidden while the face is photographed
    // The run's waits (the pose delay and the frame time-out) are multiplied by this; tests shorten them.
    double posterDelayScale = 1.0;

    bool fullScreen = false;
    bool historyPosted = false;
    // The window's title-bar height and position saved on entering full screen.
    struct FullScreenState
    {
        int titleBarHeight = 0;
        juce::Point<int> position;
    } fullScreenState;
    // Keeps the window where entering or leaving full screen sent it until the X server has it there.
    WindowHold windowHold;
    bool closing = false; // set by the destructor
    juce::String midiText;
    Ink ink;

    ArtKnob driveKnob;
    std::array<std::unique_ptr<ArtKnob>, 6> toneKnobs;
    std::array<std::unique_ptr<HoverSpot>, 6> toneSpots;
    std::array<std::unique_ptr<PushButton>, 8> keys;
    std::unique_ptr<PushButton> undoKey, redoKey;
    std::array<std::unique_ptr<PushButton>, 4> registerKeys;
    std::array<std::unique_ptr<PlateSlider>, 3> plates;
    Legend reverbLegend;
    Legend cabLegend;
    juce::ParameterAttachment* reverbTypeAttachment = nullptr;
    Legend tapLegend, divisionLegend, bpmLegend;
    juce::ParameterAttachment* delayDivAttachment = nullptr;
    juce::ParameterAttachment* delayBpmAttachment = nullptr;
    float bpmRemainder = 0.0f;
    bool tapEnabled = true;
    After after;
    Pulse pulse;
    // The name tag's end and the web export's poster steps, dropped with the console.
    DelayedCalls later;
    // What the MIDI poll does through the console: its channel choice and its edition switch.
    channels::MidiActions midiActions;
    // Held from the end of the start-up on, while the pulse polls: the engine's tick leaves the
    // MIDI to the console until the console has gone.
    channels::MidiPollClaim midiPollClaim;
    // The tap tempo's run: its gaps, the time of its last tap and its open workspace edit.
    TapTempo tapTempo;
    ColumnFader inFader, outFader;
    bool driveSteps = false;
    int sayCount = 0;
    std::unique_ptr<juce::FileChooser> captureChooser;
    std::unique_ptr<juce::FileChooser> cabChooser;
    SegmentMeter inMeter, outMeter;
    std::array<std::unique_ptr<Lamp>, 4> lamps;
    Legend gateLegend, outputLegend;
    TunerFace tunerFace;
    GateLearner gateLearner;
    HumLearner humLearner;
    LearnGlass learnGlass;
    Emblem emblem;
    Legend versionLegend;
    wendmark::appkit::VersionBadge badge;
    Legend loadLegend, memoryLegend;
    std::unique_ptr<Sheet> sheet;
    cindral::CabinetScreen* cabinetChooser = nullptr; // the edition's, once bound
    Legend presetLegend;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> attachments;
    std::array<std::unique_ptr<juce::ParameterAttachment>, 6> toneAttachments;
    std::array<juce::String, 6> toneIds;
    std::vector<KeyAssignment> keyAssignments;
    std::array<juce::String, 8> keyCaptions;
    std::array<bool, 6> ownKeys {};
    Markings markings;

    // The status timer's caches: the update mark, the preset change mark, the tick count.
    struct StatusCache
    {
        bool updateAvailable = false;
        bool presetChanged = false;
        int ticks = 0;
    } status;

    // The processor's memory footprint in bytes for the MEM legend; 0 hides it. The plug-in reads
    // none; tests replace it.
    std::function<std::uint64_t()> footprint;

    // The keys reach the console, or the sheet while one is shown.
    FaceFocus faceFocus { *this, [this] { return static_cast<juce::Component*> (sheet.get()); } };
    // A settings file that could not be written is said in a warning over the console.
    SettingsNotice settingsNotice;

private:
    struct PosterJob;
    void writePosters (const PosterJob& job, const juce::Image& frame);
    void armPosterDelay (int milliseconds, std::function<void (Console&)> step);
    void addFacePlaces (juce::DynamicObject& document, const juce::File& folder);
    void addLineup (juce::DynamicObject& document, const juce::File& folder);
    juce::var channelFace (int channel, const juce::File& folder);
    void addLook (juce::DynamicObject& document) const;

    void buildControls (const Look& look);
    void startUp (const Look& look);
    void hoverTone (int index, bool entered);
    void hoverKey (int index, bool entered);
    void toggleSwitchKey (int index, bool on);
    void bindTempoDrag();
    void refreshStatus();
    juce::Point<int> facePoint (const juce::MouseEvent& event);
    bool isStandalone() const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Console)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Console)
};
} // namespace kestruneamp::face
