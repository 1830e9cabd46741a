#pragma once

#include "capture/RigRecords.h"
#include "processor/Lineup.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <optional>
#include <vector>

namespace kestruneamp
{
class AmpProcessor;
}

namespace kestruneamp::channels
{
// The roles of a device's first sections, as indices into Channels::deviceSections.
struct SectionRoles
{
    std::vector<int> knobs;    // shown as tone knobs, in section order
    std::vector<int> switches; // shown as stepped switches, in section order
    int fixed = -1;            // the frequency selector (positions naming fixed frequencies); -1 for none
};

// The positions of a channel's tone knobs 0 to 5, in each parameter's own range; unset where the
// channel has no such knob.
using ToneValues = std::array<std::optional<float>, 6>;

// The channel view over one processor and its edition's line-up: which device a channel plays,
// which of the device's measured tone controls become the face's tone knobs and switches and under
// which parameter ids, which selector controls the channel fixes, the cabinet of the channel
// (drawn slots or listed impulse-response files), and the channel switch with its memory. It
// keeps no channel of its own: the current channel and cabinet live in the line-up node and the
// parameters, so every answer is computed afresh. One per processor, a member of the channel
// engine; message thread only.
class Channels
{
public:
    // One selector control of a channel's device (at most two per device).
    struct SelectorSetting
    {
        int selector = 0;         // n: the parameter selectorParamId ("preamp", n)
        juce::String control;     // the control's name
        juce::StringArray values; // its values in file order
        int valueIndex = 0;       // the value the channel gives the control
        bool fromChannel = false; // the channel names the value (else it is the control's default)
    };

    using Section = wendmark::rigplayer::Section;

    Channels (AmpProcessor& processor, const Lineup& lineup);

    //==============================================================================
    // The line-up node.

    // The line-up node, created when missing: "active" the default channel, appended to the
    // parameter state without an undo step (the tree's listeners are told).
    juce::ValueTree lineupNode();

    //==============================================================================
    // The device of a channel (a channel out of range is clamped; the device is always the
    // channel's own, with no pair step).

    // Copies of the first six sections of the first neural-capture unit of the channel's device.
    std::vector<Section> deviceSections (int channel) const;
    // Knobs, switches and the frequency selector among sections; outside the bass chain every
    // section is a knob.
    SectionRoles sectionRoles (const std::vector<Section>& sections) const;
    // The parameter id of tone knob k, of the frequency selector and of switch i; empty for none.
    juce::String toneParameter (int channel, int knob) const;
    juce::String fixedControlParameter (int channel) const;
    juce::String switchParameter (int channel, int index) const;
    // The tone knobs' names: the knob sections' names, "Bass", "Middle", "Treble" for a device
    // without measured controls, none for a device with switches only.
    juce::StringArray toneNames (int channel) const;
    // The tone knob serving band 0 (bass), 1 (middle) or 2 (treble) by its name; -1 for none.
    int toneIndex (int channel, int band) const;
    std::vector<Section> knobControls (int channel) const;
    // Copies the frequency selector or switch i into out; false (out untouched) when none.
    bool fixedControl (int channel, Section& out) const;
    bool switchControl (int channel, int index, Section& out) const;
    // The device's first two multi-valued controls that are not the stepped dial, with the value
    // the channel gives each.
    std::vector<SelectorSetting> deviceCaptures (int channel) const;
    // Sets the selectors the channel names, and "amp_blend_wet" when the channel fixes its blend.
    void applySelectors (int channel);
    // Brings the processor's device, selectors, blend and cabinet in step with the current channel.
    void syncProcessor();

    //==============================================================================
    // The cabinet: a slot of the line-up's drawn cabinets, or a listed impulse-response file (the
    // product's factory files first, then the user's folder).

    // Rebuilds irFiles and factoryCount and drops the cached keys (drawn mode: an empty list).
    void reloadIrList();
    // Factory entry i's path relative to the factory "IRs" folder with "/" separators; empty for
    // another entry.
    juce::String irFile (int index) const;
    // "cab_ir_name" while "cab_ir_user" is not empty, else empty.
    juce::String userIrName() const;
    // The entry of the stored user impulse response, by file name, then by content key; -1 for none.
    int irIndex();
    // Entry i's content key, computed once per reload; empty for a file too large or unreadable.
    juce::String irKey (int index);
    // The stored impulse response no longer matches its entry (renamed, or its content changed).
    bool irOutOfStep();
    // "cab_ir_name" and "cab_ir_from" for a file of the user's folder.
    void storeIrNames (const juce::File& file);
    bool isCabOn() const;
    void setCabOn (bool on);
    // The line-up node's "cabinet_slot", else the current channel's slot; clamped to the slots.
    int currentCabinet() const;
    // The cabinet text of a slot; empty for a slot out of range or a featured name not in the catalog.
    juce::String cabinetText (int slot) const;
    // The text of the drawn cabinet requested (while the request is in flight) or in use; empty
    // when the state holds no valid cabinet text.
    juce::String drawnCabinetText();
    // Asks the processor to synthesise the cabinet of a valid text other than the one in use. The
    // render completes the slot or channel already chosen: it arrives without an undo step of its
    // own, so undoing the choice brings back the cabinet that played before it.
    void requestCabinet (const juce::String& text);
    // Lets the processor play a slot's cabinet without changing the state.
    void previewCabinet (int slot);
    // Makes a slot the current cabinet and requests it (its render completes the choice, as above).
    void selectCabinet (int slot);
    // Brings the processor's cabinet in step with the current slot or entry.
    void syncCabinet();

    //==============================================================================
    // The channel switch and the channel memory (ChannelSwitch.cpp, ChannelMemory.cpp).

    // Leaves the current channel (its memory record written) and enters the channel (its record,
    // or the line-up's values for a channel not played before, restored).
    void switchTo (int channel);
    // The value a channel gives a parameter when it remembers none, in the parameter's own range.
    float channelValue (int channel, const juce::String& id) const;
    // The current channel's tone-knob positions, and a channel's tone knobs set to values.
    ToneValues toneValues() const;
    void applyToneValues (int channel, const ToneValues& values);
    // Channel switch 0 "fat", 1 "bright", 2 "depth" or 3 "presence" of the line-up node; false
    // when missing. Never creates the node.
    static bool switchOn (const AmpProcessor& processor, const juce::String& nodeType, int index);
    void setSwitch (int index, bool on);
    // A property of the line-up node; void when the node or the property is missing. Never
    // creates the node.
    static juce::var property (const AmpProcessor& processor, const juce::String& nodeType, const juce::Identifier& name);
    // Sets a property of the line-up node (created when missing) unless it already holds the value.
    void setProperty (const juce::Identifier& name, const juce::var& value);
    // On a first run (no line-up node): creates the channel state; true when it did.
    bool createState();

    //==============================================================================
    AmpProcessor* const processor; // the processor whose parameters, state and devices are read and written
    const Lineup* const lineup;    // the edition's line-up

    juce::StringArray watchedParameters; // ids every channel keeps for itself (filled by the engine)
    juce::StringArray toneParameters;    // the tone parameter ids of every channel (filled by the engine)

    juce::StringArray irFiles;                       // full paths of the listed impulse-response files
    int factoryCount = 0;                            // factory entries at the head of irFiles
    std::vector<std::optional<juce::String>> irKeys; // content keys of irFiles, computed on demand
    juce::String requestedText;                      // the drawn cabinet this model last asked for
    juce::String requestedFrom;                      // "cab_ir_from" when that request was made

private:
    JUCE_DECLARE_NON_COPYABLE (Channels)
};
} // namespace kestruneamp::channels
