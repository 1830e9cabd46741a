// The saved state: the cached blob the host gets, the restore of a blob the host hands back and
// the tree steps both use.
#include "SavedStateKeeper.h"

#include "AmpProcessor.h"
#include "CabinetChoice.h"
#include "MessageThreadCall.h"
#include "SavedState.h"
#include "StateBlob.h"
#include "StateMigration.h"
#include "cabir/IrLibrary.h"
#include "tables/FactoryIrs.h"

#include <algorithm>
#include <utility>

namespace kestruneamp
{
namespace
{
// Whether a plug-in wrapper (VST3, LV2) hosts the processor, with a message thread of its own.
bool inPluginWrapper (const juce::AudioProcessor& processor)
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_VST3 || processor.wrapperType == juce::AudioProcessor::wrapperType_LV2;
}

constexpr int blobBuildTicks = 10; // a third of a second of timer ticks between two builds
} // namespace

SavedStateKeeper::SavedStateKeeper (AmpProcessor& processor, CabinetChoice& cabinetChoice)
    : owner (processor), cabinet (cabinetChoice)
{
}

//==============================================================================
// Save.

void SavedStateKeeper::save (juce::MemoryBlock& destination)
{
    if (juce::MessageManager::existsAndIsCurrentThread() && waiting.load() <= 0)
    {
        owner.syncSelections();
        owner.storeDeviceSelection();
        refreshStateBlob (true);
    }

    const juce::ScopedLock guard (blobMutex);
    destination = blob;
}

void SavedStateKeeper::refreshStateBlob (bool force)
{
    if (waiting.load() > 0)
        return; // the blob is the host's own until its restore has run

    blobTicks = std::min (blobTicks, blobBuildTicks - 1) + 1;

    auto& slots = owner.workspace();
    bool slotsChanged = slots.activeSlot() != blobActiveSlot
                        || blobSlotTrees.size() != static_cast<size_t> (Workspace::slotCount);
    for (int i = 0; i < Workspace::slotCount && ! slotsChanged; ++i)
        slotsChanged = slots.slot (i).value_or (juce::ValueTree()) != blobSlotTrees[static_cast<size_t> (i)];
    const bool bypassed = carriesBypass() && owner.bypass().get();

    if (! force && ! ((slotsChanged || bypassed != blobBypass || dirty.load()) && blobTicks >= blobBuildTicks))
        return;

    auto tree = slots.toTree();
    embedCabIrs (tree);
    tagProduct (tree);
    tree.setProperty ("input", savedstate::inputTag (owner.inputMode()), nullptr);
    if (bypassed)
        tree.setProperty (savedstate::bypassKey, 1, nullptr);
    auto built = stateblob::write (tree);

    // Copying the live state wrote the parameters' values into it, which marked it dirty again.
    dirty.store (false);
    blobTicks = 0;
    blobActiveSlot = slots.activeSlot();
    blobBypass = bypassed;
    blobSlotTrees.clear();
    for (int i = 0; i < Workspace::slotCount; ++i)
        blobSlotTrees.push_back (slots.slot (i).value_or (juce::ValueTree()));

    {
        const juce::ScopedLock guard (blobMutex);
        std::swap (blob, built);
    }
}

void SavedStateKeeper::embedCabIrs (juce::ValueTree& tree) const
{
    savedstate::embedIrs (tree, cabinet.embeddedIrs());
}

void SavedStateKeeper::tagProduct (juce::ValueTree& tree) const
{
    savedstate::tagProduct (tree, owner.getProduct());
}

juce::ValueTree SavedStateKeeper::presetState()
{
    owner.syncSelections();
    owner.storeDeviceSelection();

    auto state = owner.parameters().copyState();
    savedstate::stripMachineProperties (state);
    return state;
}

//==============================================================================
// Restore.

void SavedStateKeeper::restore (const void* data, int sizeInBytes)
{
    auto tree = stateblob::read (data, sizeInBytes);
    if (! tree.isValid() || ! savedstate::isRestorable (tree) || ! chainMatches (tree))
        return;

    if (const auto mode = savedstate::inputModeOf (tree))
        owner.setInputMode (*mode);

    ++waiting;
    {
        const juce::ScopedLock guard (blobMutex);
        blob.replaceAll (data, static_cast<size_t> (sizeInBytes));
    }

    queue.push (std::move (tree));

    // In a plug-in, off the message thread, the restore is handed to the plug-in's message thread
    // and waited for, so that what it tells the wrapper's listeners is told before the host's next
    // call into the wrapper (which a restore that came later would meet). Elsewhere the message
    // thread is the host's own, which may be waiting for the thread that restores: the restore is
    // posted. A held restore waits for resumeRestores instead.
    if (held)
        return;
    if (! inPluginWrapper (owner))
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            applyPendingRestores();
        else
            postPendingRestores();
        return;
    }
    callOnMessageThreadAndWait ([this, token = std::weak_ptr<int> (alive)] {
        if (token.lock() != nullptr)
            applyPendingRestores();
    },
                                messageThreadWaitMs);
}

void SavedStateKeeper::postPendingRestores()
{
    // The posted call holds the processor only weakly: a processor destroyed before it runs
    // drops its restores.
    juce::MessageManager::callAsync ([this, token = std::weak_ptr<int> (alive)] {
        if (token.lock() != nullptr)
            applyPendingRestores();
    });
}

// Applies the waiting trees in the order they came. While a workspace operation runs (or a
// restore, whose listeners called back in), the trees wait for a later turn of the message loop
// instead of being dropped: a dropped restore would lose the host's state, and the next save
// would hand the old one back.
void SavedStateKeeper::applyPendingRestores()
{
    if (held)
        return; // they wait in the queue for resumeRestores

    if (applying || owner.workspace().isBusy())
    {
        postPendingRestores();
        return;
    }

    const std::lock_guard<std::mutex> guard (applyingMutex);
    if (held)
        return;

    applying = true;
    while (auto tree = queue.pop())
    {
        if (carriesBypass() && tree->hasType (savedstate::workspaceType))
            owner.bypass().setValueNotifyingHost (savedstate::wholeNumber (tree->getProperty (savedstate::bypassKey)) != 0 ? 1.0f : 0.0f);
        applyState (std::move (*tree));
        --waiting;
        refreshStateBlob (true); // builds once the last waiting restore has run
    }
    // The restored values reach the wrapper now, while a host thread that handed the restore over
    // still waits.
    owner.flushValueReports();
    applying = false;
}

void SavedStateKeeper::holdRestores()
{
    held = true;
    if (! juce::MessageManager::existsAndIsCurrentThread())
        const std::lock_guard<std::mutex> waitForApplying (applyingMutex);
}

void SavedStateKeeper::resumeRestores()
{
    if (! held.exchange (false) || waiting.load() <= 0)
        return;
    if (juce::MessageManager::existsAndIsCurrentThread())
        applyPendingRestores();
    else
        postPendingRestores();
}

void SavedStateKeeper::applyState (juce::ValueTree tree)
{
    restoreEmbeddedIrs (tree);
    savedstate::stripProductTags (tree);
    migrateLegacyState (tree);
    applyCabDefaults (tree);
    cabinet.restoreCabinetChoices (tree);

    if (tree.hasType (savedstate::workspaceType))
    {
        // Drops open gestures, loads the slots and the live state, clears every history; does
        // nothing while another workspace operation runs.
        owner.workspace().restore (tree);
    }
    else if (tree.hasType (savedstate::stateType))
    {
        owner.parameters().replaceState (tree.createCopy());
        owner.workspace().reset();
        owner.armDeviceRestore();
    }

    // The state as restored counts as clean.
    if (! owner.workspace().isBusy())
        owner.workspace().markSaved();
}

bool SavedStateKeeper::carriesBypass() const noexcept
{
    return owner.wrapperType == juce::AudioProcessor::wrapperType_LV2;
}

bool SavedStateKeeper::chainMatches (const juce::ValueTree& tree) const
{
    return savedstate::chainMatches (tree, owner.getProduct());
}

void SavedStateKeeper::restoreEmbeddedIrs (juce::ValueTree& tree)
{
    savedstate::restoreEmbeddedIrs (tree, cabinet.embeddedIrs());
}

void SavedStateKeeper::migrateLegacyState (juce::ValueTree& tree) const
{
    migration::migrateLegacyState (tree, owner.getProduct().legacyProperty);
}

void SavedStateKeeper::applyCabDefaults (juce::ValueTree& tree)
{
    const auto& product = owner.getProduct();
    migration::applyCabDefaults (tree, { product.createEngine != nullptr,
                                         [&product] {
                                             const auto& record = device::IrLibrary::factoryIr (
                                                 juce::String::fromUTF8 (product.name), product.chainKind, choices::defaultFactoryIr);
                                             return record.block != nullptr ? *record.block : juce::MemoryBlock();
                                         },
                                         &cabinet.embeddedIrs() });
}
} // namespace kestruneamp
