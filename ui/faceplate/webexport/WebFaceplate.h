#pragma once

#include "cabir/IrLibrary.h"
#include "capture/DeviceLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kestruneamp
{
class AmpEditor;
class AmpProcessor;
class CapturedBlockPanel;
class Knob;
class VolumeColumn;

// One run of edition A's web export: the editor photographed in a fixed state, its pictures and
// records written into the export folder, and the editor put back as it was. Built on the stack
// for one run and destroyed after it. The live shot uses one too, kept until its editor goes, and
// does not put the editor back. Message thread only (the riff player is a thread of its own).
class WebFaceplate
{
public:
    WebFaceplate (AmpEditor& editor, const juce::File& folder);
    ~WebFaceplate();

    // Arms the export of the editor into the folder, 3000 ms from now (the editor's hook).
    static void exportAfterOpening (AmpEditor& editor, const juce::String& folder);
    // Makes the editor's hooks run the export; the products that link the tools call it once.
    static void installRunner();
    // The whole run: the fixed state, every section, the pictures, the restore, "places.json"
    // and last "done.txt". Nothing is reported; what cannot be written is skipped.
    void writeAll();

    // ---- Record forms and pictures -----------------------------------------------------------
    static juce::var rectJson (juce::Rectangle<float> box);
    static juce::var colourJson (std::uint32_t argb);
    static juce::String slug (const juce::String& text);

    // The stage (content width + 4 by the logical height, demo strip included when shown) at s
    // image pixels per layout unit, whatever the window's zoom; what lies outside the stage is cut
    // off.
    static juce::Image shootFace (WebFaceplate& run, float s);
    // The component alone (children drawn, parents and siblings not) at 2 pixels per unit.
    static juce::Image shootComponent (juce::Component& component);
    // The image as a PNG at the folder's child at the relative path, replacing an older file;
    // nothing when the file cannot be opened.
    static void savePng (WebFaceplate& run, const juce::String& relativePath, const juce::Image& image);
    // "sprites/" + the name written with savePng, and the box of its pixels with alpha above 128
    // recorded under that path (recorded also when the file could not be written). Returns the path.
    static juce::String writeSprite (WebFaceplate& run, const juce::String& fileName, const juce::Image& image);
    // The area (layout units) cut from a picture at 2, rounded to whole pixels, as a copy.
    static juce::Image cut (const juce::Image& image, juce::Rectangle<float> area);
    // The box of an image's pixels whose alpha exceeds 128, in image pixels; {0, 0, 0, 0} for none.
    static juce::Rectangle<int> visibleBox (const juce::Image& image);

    // ---- Control records -----------------------------------------------------------------------
    // A component's position in the editor's layout units: its own and every ancestor's below the
    // editor (transforms take no part), and its rectangle there.
    juce::Point<float> rootPosition (const juce::Component& component) const;
    juce::Rectangle<float> rootRect (const juce::Component& component) const;
    // Grown by dx left and right and dy above and below; a size below 0 becomes 0.
    static juce::Rectangle<float> widened (juce::Rectangle<float> box, float dx, float dy);
    // Snapped outward to the half-unit grid: floor of 2x, 2y and ceiling of the right and bottom
    // edges times 2, halved again.
    static juce::Rectangle<float> snapOutward (juce::Rectangle<float> box);
    // The bounds in the parent after the component's own transform (its box when transformed).
    static juce::Rectangle<float> boundsInParent (const juce::Component& component);

    // The knob's record with its dial, range, texts and "open-" picture; the knob goes live.
    juce::var knobPlace (Knob& knob, const juce::String& id, const juce::String& spriteName);
    // The IN or OUT column's record with its fader, grip and meter; the column goes live.
    juce::var columnPlace (VolumeColumn& column, const juce::String& spriteName);
    // A named rectangle of a visible component (an area without size: the whole component).
    void notePatch (const juce::String& name, juce::Component& component, juce::Rectangle<float> area = {});
    // A selector pictured in each state, cut from the face over the union of its state extents;
    // each state's text is added to texts. Null for an absent parameter.
    juce::var statesPlace (juce::Component& frame, juce::Component& control, const juce::String& id,
                           const juce::String& spriteName, const std::vector<int>& values, juce::StringArray& texts);
    // An on/off switch pictured off and on.
    juce::var switchPlace (juce::Component& control, const juce::String& id, const juce::String& spriteName);

    // ---- Block places --------------------------------------------------------------------------
    // The "places" object: the amp, delay, reverb and cabinet blocks, the columns, the tuner, the
    // emblem, the top bar, the layout strip and the footer; the live parts join the live list.
    juce::var places();
    juce::var ampPlace();
    // The cabinet's record with its impulse-response pictures for the given choice values.
    juce::var cabPlace (const std::vector<int>& irValues);
    // The impulse-response choices the cabinet pictures: 21 up to 30 while below the title count.
    static std::vector<int> irStateValues (int titleCount);
    // The box snapped outward, or the fallback's whole area when it has none, in editor units.
    juce::Rectangle<float> liveArea (juce::Rectangle<float> box, juce::Component& fallback) const;
    // The loudness badge's rectangle in the amp block: right of the device selector, up to the
    // end of the header's free width; the whole block when there is no room.
    static juce::Rectangle<float> loudnessTag (CapturedBlockPanel& amp);
    // The view pictured alone with the parameter at a plain value, then put back; void when absent.
    juce::var pictureAt (const juce::String& id, float plain, juce::Component& view, const juce::String& fileName);

    // ---- Lineup and references ---------------------------------------------------------------
    // The current device's channels with their openings, the channel memory's rules and the
    // settings every channel shares.
    juce::var lineup();
    // The catalog of the impulse responses the cabinet pictures, with their factory files.
    static juce::var irCatalog (const juce::StringArray& titles, const std::vector<device::IrLibrary::FactoryIr>& entries);
    // A tone type clamped to 0..4 and named.
    static juce::String toneTypeName (int toneType);
    // The knobs at min, default and max, the columns at three levels and the EQ curve with every
    // band at three values, each pictured alone; every value is put back.
    juce::var references();

    // ---- Look ----------------------------------------------------------------------------------
    // The colours, fonts and drawing proportions of the live parts, from the faceplate's constants.
    static juce::var look();
    // A stroke alpha as a byte: 0 at or below 0, 255 at or above 1, else alpha x 255 rounded.
    static juce::Colour withStrokeAlpha (juce::Colour c, float alpha);

    // ---- Live shot -----------------------------------------------------------------------------
    // Arms the live shot of the editor into the folder with the riff, 3000 ms from now (the
    // editor's hook).
    static void liveShotAfterOpening (AmpEditor& editor, const juce::File& folder, const juce::File& riff);
    // Starts a live shot on a new run tied to the editor: the run, its riff player and its shot end
    // with the editor.
    static void startLiveShot (AmpEditor& editor, const juce::File& folder, const juce::File& riff);
    // The start of the shot: the riff read (a missing or unreadable one: "done.txt" says so and a
    // standalone application's loop stops), the fixed state with the shot's channel, view and
    // settings from the environment, the processor prepared for the riff and the riff playing;
    // 9000 ms later, while the editor lives, the shot.
    void playAndShoot (const juce::File& riff);
    // The shot: "live.png" and "live-16x9.png", the riff stopped, "done.txt", and in a standalone
    // application the processor's state put back as the shot found it (the application saves it
    // as it quits: the shot's pose must not become the user's sound) and the message loop stopped.
    void shootLive();
    // Stops the riff player, waiting at most the time-out (-1: until it has ended).
    void stopRiff (int timeoutMs);
    // Pixels per layout unit of the shot: the text as a decimal number, 2 when empty, clamped to
    // 1..8 (1 for what is not a number).
    static float liveShotScale (const juce::String& text);
    // The face centred on a 16:9 canvas of the ground colour, 196 pixels taller than the face.
    static juce::Image onWideCanvas (const juce::Image& face);
    // The amp block picture mode a word names ("SHAPE" 0 ... "EQ" 7), trimmed, any letter case;
    // -1 for none.
    static int pictureWord (const juce::String& text);
    // The device the shot plays for the PACK text: the device whose menu label (item name, a
    // space, key label) equals it, else the remembered channel of an item of that name; for an
    // empty text the current item's last "Crunch" channel. -1 when nothing matches.
    static int liveChannel (const AmpProcessor& processor, const device::DeviceLibrary::Tree& tree, const juce::String& pack);

    // ---- Fixed state -------------------------------------------------------------------------
    // Every block on but the gate, the amp EQ at its defaults in device-tone mode, fixed delay,
    // reverb and cabinet settings, neutral trims and a plain view; every change remembered.
    void freeze();
    // Puts back what freeze and the run changed: the remembered parameter values, the view
    // settings (last changed first), the "AmpChannels" child, then the editor's size and layout.
    void restore();
    // Keeps the first value per parameter ID.
    void remember (const juce::String& id, float normalised);
    // Sets a parameter by ID through the notifying setter, remembering its value first; nothing
    // for an unknown ID.
    void setValue (const juce::String& id, float normalised);
    void setPlainValue (const juce::String& id, float plain);
    // The first choice whose display text equals the text; no match: nothing changes.
    void setChoiceText (const juce::String& id, const juce::String& text);

    // The stage in layout units: {0, 0, content width + 4, logical height}.
    juce::Rectangle<float> stage() const;

    AmpEditor& editor;
    AmpProcessor& processor;
    const juce::File folder;
    // Parameter ID to its normalised value before the run first changed it, ordered byte-wise.
    std::map<juce::String, float> savedValues;
    // Each undoes one view change of freeze; run last pushed first.
    std::vector<std::function<void()>> restoreActions;
    // The controls exported as live layers, hidden for the cabin picture.
    std::vector<juce::Component*> liveList;
    // Sprite path to the box of its visible pixels, in the order written.
    juce::DynamicObject::Ptr sprites { new juce::DynamicObject() };
    juce::Array<juce::var> posterPatches;
    // A deep copy of the state's "AmpChannels" child before the run; invalid when it had none.
    juce::ValueTree savedChannels;
    // The live shot's riff thread while the run plays (null otherwise).
    std::unique_ptr<juce::Thread> riffPlayer;
    // The processor's state as the live shot found it; empty before the shot starts.
    juce::MemoryBlock stateAsFound;

private:
    JUCE_DECLARE_NON_COPYABLE (WebFaceplate)
};
} // namespace kestruneamp
