#pragma once

#include "cabir/CabIrChoice.h"
#include "cabir/EmbeddedIrs.h"
#include "cabir/State.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace kestruneamp
{
class AmpProcessor;

// The two microphone shares of a synthesised cabinet; defined with cabinet synthesis.
struct CabParts;

// The processor's cabinet choice: which impulse response the state chooses (a user's file
// embedded in the state by its content key, or a factory response by the "cab_ir" row), the
// user's file brought back when its embedded copy is missing, the edition's default drawn
// cabinet, the selection sync's cabinet steps that stage the choice in the cabinet stage, and the
// publication of the response for the editors. It owns the table of embedded responses. Owned by
// the processor, whose parameter state, raw values and cabinet stage it works on; message thread
// unless marked.
class CabinetChoice
{
public:
    explicit CabinetChoice (AmpProcessor& owner);

    // The user impulse responses the states refer to, by content key; any thread (its own lock).
    EmbeddedIrs& embeddedIrs() noexcept { return embedded; }
    const EmbeddedIrs& embeddedIrs() const noexcept { return embedded; }

    //==============================================================================
    // The choice in a state tree.

    // A "state" tree whose embedded response is missing gets the user's file back: the file its
    // "cab_ir_from" names inside the user folder first, else the first usable file there; other
    // trees are walked to their "state" children. Only the bass chain restores.
    void restoreCabIrSelection (juce::ValueTree& tree);
    // A restored tree's cabinets: an edition with a default drawn cabinet renders a drawn cabinet
    // again whose response did not travel with the state; the other editions look for the user's
    // file.
    void restoreCabinetChoices (juce::ValueTree& tree);
    // Makes the edition's default drawn cabinet the cabinet of a "state" tree: at once from a
    // render the process already holds, else once a render is done; false when it has none.
    bool selectDrawnCab (juce::ValueTree& tree);
    // Makes a synthesised cabinet the tree's choice: its WAV embedded, "cab_ir_user" its key,
    // "cab_ir_name" its box and "cab_ir_from" its text. The next sync reloads the choice and
    // publishes the shares with the response of that key. Bytes the table refuses change no
    // property.
    void adoptDrawnCab (juce::ValueTree& tree, const cabir::State& description, const juce::MemoryBlock& wav,
                        std::shared_ptr<const CabParts> parts);
    // Writes a user impulse-response file's choice into a "state" tree.
    static void setCabIrProperties (juce::ValueTree& tree, const juce::File& file, const juce::File& folder, const juce::String& key);
    // The choice the live state makes.
    CabIrChoice currentCabIr() const;
    // Makes a user's file the cabinet choice; false, with nothing changed, when it is refused.
    bool loadUserIrFile (const juce::File& file);

    //==============================================================================
    // The published response.

    // Publishes a response for the editors unless the selection already published this name.
    void publishCabIr (std::shared_ptr<const juce::MemoryBlock> bytes, const juce::String& name,
                       std::shared_ptr<const CabParts> parts);
    // Its bytes, a count advanced by every publication, the shares of a synthesised cabinet, and
    // its name ("user:" with the key, "factory:" with the row; any thread).
    const std::shared_ptr<const juce::MemoryBlock>& publishedCabIr() const noexcept { return publishedBytes; }
    std::int32_t publishedCabIrGeneration() const noexcept { return publishedGeneration; }
    const std::shared_ptr<const CabParts>& publishedCabParts() const noexcept { return publishedParts; }
    juce::String publishedCabIrName() const;
    // The cabinet synthesis's live preview published a response of its own: the selection's next
    // publication is not skipped as a repeat.
    void previewPublished() noexcept { publishedFromSelection = false; }

    //==============================================================================
    // The selection sync's cabinet steps.

    // The shaping, a factory row the user picked, the choice staged and published; off the
    // message thread only the restaging a preparation asks for.
    void sync (bool onMessageThread);
    // Finishes a response the cabinet's convolver has staged (under the cabinet lock).
    void finishStagedResponse();
    // The preparation forgot the staged response: the next sync stages the choice again. Any
    // thread (atomic).
    void requestReload() noexcept { reloadRequest.store (true); }
    // After construction and after every state load: the next sync takes the restored choice as
    // it is, not a changed "cab_ir" row for the user's pick.
    void holdRestoredChoice() noexcept { holdRestored = true; }
    bool restoredChoiceHeld() const noexcept { return holdRestored; }

private:
    void syncShaping();
    void applyChoice (bool reload);
    std::int32_t factoryIndex() const; // any thread
    juce::String userFolderName() const;

    AmpProcessor& owner;
    EmbeddedIrs embedded; // any thread (its own lock)

    std::shared_ptr<const juce::MemoryBlock> publishedBytes;
    std::int32_t publishedGeneration = 0;
    bool publishedFromSelection = false;
    std::shared_ptr<const CabParts> publishedParts;
    mutable juce::SpinLock publishedNameLock;
    juce::String publishedName; // under publishedNameLock

    bool holdRestored = true;
    int lastIndex = -1;                                            // the "cab_ir" row the sync saw last
    juce::String lastKey;                                          // the choice staged last
    std::atomic<bool> reloadRequest { true };                      // any thread (atomic): stage the choice again
    std::atomic<const juce::MemoryBlock*> chosenBytes { nullptr }; // any thread (atomic): the chosen embedded bytes

    // What the adoption of a synthesised cabinet leaves for the next sync: reload the choice from
    // the state, and the shares that go with the response of that key.
    std::atomic<bool> selectionChanged { false }; // any thread (atomic): taken by the message thread's sync
    juce::String pendingDrawnKey;                 // message thread
    std::shared_ptr<const CabParts> drawnParts;   // message thread
};
} // namespace kestruneamp
