// The saved state: the cached blob the host gets, the restore of a blob the host hands back, the
// tree steps both use and the device-selection memory they keep in step.
#include "AmpProcessor.h"

#include "cabir/IrLibrary.h"
#include "SavedState.h"
#include "StateBlob.h"
#include "StateMigration.h"
#include "tables/FactoryIrs.h"

namespace kestruneamp
{
namespace
{
constexpr int blobBuildTicks = 10;   // a third of a second of timer ticks between two builds
} // namespace

//==============================================================================
// Save.

void AmpProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    if (juce::MessageManager::existsAndIsCurrentThread() && restoresWaiting.load() <= 0)
    {
        syncSelections();
        storeDeviceSelection();
        refreshStateBlob (true);
    }

    const juce::ScopedLock guard (blobMutex);
    destination = stateBlob;
}

void AmpProcessor::refreshStateBlob (bool force)
{
    if (restoresWaiting.load() > 0)
        return; // the blob is the host's own until its restore has run

    blobTicks = std::min (blobTicks, blobBuildTicks - 1) + 1;

    bool slotsChanged = slots.activeSlot() != blobActiveSlot
                     || blobSlotTrees.size() != static_cast<size_t> (Workspace::slotCount);
    for (int i = 0; i < Workspace::slotCount && ! slotsChanged; ++i)
        slotsChanged = slots.slot (i).value_or (juce::ValueTree()) != blobSlotTrees[static_cast<size_t> (i)];

    if (! force && ! ((slotsChanged || stateDirty.load()) && blobTicks >= blobBuildTicks))
        return;

    auto tree = slots.toTree();
    embedCabIrs (tree);
    tagProduct (tree);
    tree.setProperty ("input", savedstate::inputTag (chain.inputMode()), nullptr);
    auto blob = stateblob::write (tree);

    // Copying the live state wrote the parameters' values into it, which marked it dirty again.
    stateDirty.store (false);
    blobTicks = 0;
    blobActiveSlot = slots.activeSlot();
    blobSlotTrees.clear();
    for (int i = 0; i < Workspace::slotCount; ++i)
        blobSlotTrees.push_back (slots.slot (i).value_or (juce::ValueTree()));

    {
        const juce::ScopedLock guard (blobMutex);
        std::swap (stateBlob, blob);
    }
}

void AmpProcessor::embedCabIrs (juce::ValueTree& tree) const
{
    savedstate::embedIrs (tree, cabinet.embeddedIrs());
}

void AmpProcessor::tagProduct (juce::ValueTree& tree) const
{
    savedstate::tagProduct (tree, *product);
}

juce::ValueTree AmpProcessor::presetState()
{
    syncSelections();
    storeDeviceSelection();

    auto state = parameterState.copyState();
    savedstate::stripMachineProperties (state);
    return state;
}

//==============================================================================
// Restore.

void AmpProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    stateLoaded = true;

    auto tree = stateblob::read (data, sizeInBytes);
    if (! tree.isValid() || ! savedstate::isRestorable (tree) || ! chainMatches (tree))
        return;

    if (const auto mode = savedstate::inputModeOf (tree))
        chain.setInputMode (*mode);

    ++restoresWaiting;
    {
        const juce::ScopedLock guard (blobMutex);
        stateBlob.replaceAll (data, static_cast<size_t> (sizeInBytes));
    }

    restoreQueue.push (std::move (tree));

    if (juce::MessageManager::existsAndIsCurrentThread())
        applyPendingRestores();
    else
        postPendingRestores();
}

void AmpProcessor::postPendingRestores()
{
    // The posted call holds the processor only weakly: a processor destroyed before it runs
    // drops its restores.
    juce::MessageManager::callAsync ([this, alive = std::weak_ptr<int> (restoresAlive)]
    {
        if (alive.lock() != nullptr)
            applyPendingRestores();
    });
}

// Applies the waiting trees in the order they came. While a workspace operation runs (or a
// restore, whose listeners called back in), the trees wait for a later turn of the message loop
// instead of being dropped: a dropped restore would lose the host's state, and the next save
// would hand the old one back.
void AmpProcessor::applyPendingRestores()
{
    if (applyingRestores || slots.isBusy())
    {
        postPendingRestores();
        return;
    }

    applyingRestores = true;
    while (auto tree = restoreQueue.pop())
    {
        applyState (std::move (*tree));
        --restoresWaiting;
        refreshStateBlob (true); // builds once the last waiting restore has run
    }
    applyingRestores = false;
}

void AmpProcessor::applyState (juce::ValueTree tree)
{
    restoreEmbeddedIrs (tree);
    stripProductTags (tree);
    migrateLegacyState (tree);
    applyCabDefaults (tree);
    cabinet.restoreCabinetChoices (tree);

    if (tree.hasType (savedstate::workspaceType))
    {
        // Drops open gestures, loads the slots and the live state, clears every history; does
        // nothing while another workspace operation runs.
        slots.restore (tree);
    }
    else if (tree.hasType (savedstate::stateType))
    {
        parameterState.replaceState (tree.createCopy());
        slots.reset();
        armDeviceRestore();
    }
}

bool AmpProcessor::chainMatches (const juce::ValueTree& tree) const
{
    return savedstate::chainMatches (tree, *product);
}

void AmpProcessor::restoreEmbeddedIrs (juce::ValueTree& tree)
{
    savedstate::restoreEmbeddedIrs (tree, cabinet.embeddedIrs());
}

void AmpProcessor::stripProductTags (juce::ValueTree& tree)
{
    savedstate::stripProductTags (tree);
}

void AmpProcessor::migrateLegacyState (juce::ValueTree& tree) const
{
    migration::migrateLegacyState (tree, product->legacyProperty);
}

void AmpProcessor::offsetParamValue (juce::ValueTree& node, const juce::String& id, float delta, float low, float high)
{
    migration::offsetParamValue (node, id, delta, low, high);
}

void AmpProcessor::applyCabDefaults (juce::ValueTree& tree)
{
    migration::applyCabDefaults (tree, { product->createEngine != nullptr,
                                         [this]
                                         {
                                             const auto& record = device::IrLibrary::factoryIr (
                                                 juce::String::fromUTF8 (product->name), product->chainKind, choices::defaultFactoryIr);
                                             return record.block != nullptr ? *record.block : juce::MemoryBlock();
                                         },
                                         &cabinet.embeddedIrs() });
}

// After the live state was replaced: for the next five seconds the restored device and its
// positions are re-applied, and the device store leaves them alone.
void AmpProcessor::armDeviceRestore()
{
    devices.openRestoreWindow();
    cabinet.holdRestoredChoice();

    if (engine != nullptr)
        engine->resync();

    devices.recordRestoredValues();
}
} // namespace kestruneamp
