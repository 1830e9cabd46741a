// The cabinet choice: which response the state chooses, the user's file brought back when its
// embedded copy is missing, the edition's default drawn cabinet, the selection sync's cabinet
// steps and the publication of the response for the editors.
#include "CabinetChoice.h"

#include "AmpProcessor.h"
#include "SavedState.h"
#include "cabir/EmbedIrFile.h"
#include "cabir/IrLibrary.h"
#include "chain/Rounding.h"
#include "tables/FactoryIrs.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace kestruneamp
{
namespace
{
constexpr std::int32_t slopes[] = { 6, 12, 18, 24, 48 };

// The file a state's "cab_ir_from" names inside the user folder, or nothing when the text is not
// a plain relative path that stays inside it: an absolute path or a ".." step could make a saved
// state read any file on the machine.
std::optional<juce::File> namedUserFile (const juce::String& from, const juce::File& folder)
{
    if (from.isEmpty() || from.containsChar (0) || from.startsWithChar ('/') || from.startsWithChar ('\\')
        || juce::File::isAbsolutePath (from) || (from.length() >= 2 && from[1] == ':'))
        return std::nullopt;

    const auto steps = juce::StringArray::fromTokens (from.replaceCharacter ('\\', '/'), "/", "");
    if (steps.contains (".."))
        return std::nullopt;

    const auto file = folder.getChildFile (from.replaceCharacter ('\\', '/'));
    if (! file.isAChildOf (folder))
        return std::nullopt;
    return file;
}

// The edition's factory response of a "cab_ir" row; a record without data when it has none.
const device::IrLibrary::FactoryIr& factoryRecord (const Product& product, std::int32_t index)
{
    return device::IrLibrary::factoryIr (juce::String::fromUTF8 (product.name), product.chainKind, index);
}
} // namespace

CabinetChoice::CabinetChoice (AmpProcessor& processor) : owner (processor) {}

juce::String CabinetChoice::userFolderName() const
{
    return owner.getProduct().chainKind == 1 ? "Bass IRs" : "IRs";
}

void CabinetChoice::restoreCabIrSelection (juce::ValueTree& tree)
{
    if (! tree.isValid() || owner.getProduct().chainKind != 1)
        return;

    if (! tree.hasType (savedstate::stateType))
    {
        for (auto child : tree)
            restoreCabIrSelection (child);
        return;
    }

    const auto key = tree.getProperty (savedstate::userIrKey).toString();
    if (key.isNotEmpty() && embedded.find (key) != nullptr)
        return;

    const auto folder = device::IrLibrary::userFolder ("Bass IRs");
    juce::Array<juce::File> candidates;
    if (const auto own = namedUserFile (tree.getProperty (savedstate::irFromKey).toString(), folder))
        candidates.add (*own);
    candidates.addArray (device::IrLibrary::listFiles (folder));

    for (const auto& file : candidates)
    {
        const auto stored = embedIrFile (embedded, file);
        if (stored.isNotEmpty())
        {
            setCabIrProperties (tree, file, folder, stored);
            return;
        }
    }
}

// Edition A renders a drawn cabinet again when its impulse response did not travel with the
// state; the other editions look for the user's file.
void CabinetChoice::restoreCabinetChoices (juce::ValueTree& tree)
{
    if (owner.getProduct().defaultCabinet == nullptr)
    {
        restoreCabIrSelection (tree);
        return;
    }

    savedstate::forEachState (tree, [this] (juce::ValueTree& state) {
        const auto from = state.getProperty (savedstate::irFromKey).toString();
        const auto key = state.getProperty (savedstate::userIrKey).toString();

        if (key.isNotEmpty() && embedded.find (key) != nullptr)
            return;

        // The text came with the state: only a description the parser accepts is rendered.
        const auto parsed = cabir::State::fromText (from.toRawUTF8());
        if (parsed.ok)
            owner.requestDrawnOnce (parsed.state, from);
    });
}

bool CabinetChoice::selectDrawnCab (juce::ValueTree& tree)
{
    const auto& product = owner.getProduct();
    if (product.defaultCabinet == nullptr || ! tree.isValid() || ! tree.hasType (savedstate::stateType))
        return false;

    const auto text = product.defaultCabinet();
    const auto parsed = cabir::State::fromText (text.toRawUTF8());
    if (! parsed.ok)
        return false;

    tree.removeProperty (savedstate::userIrKey, nullptr);
    tree.removeProperty (savedstate::irNameKey, nullptr);
    tree.removeProperty (savedstate::irFromKey, nullptr);
    tree.setProperty (savedstate::irNameKey, juce::String::fromUTF8 (parsed.state.box.c_str()), nullptr);
    tree.setProperty (savedstate::irFromKey, text, nullptr);

    const auto cached = AmpProcessor::drawnCabCache (text);
    if (cached.wav != nullptr)
        adoptDrawnCab (tree, parsed.state, *cached.wav, cached.parts);
    else
        owner.requestDrawnOnce (parsed.state, text);

    return true;
}

void CabinetChoice::adoptDrawnCab (juce::ValueTree& tree, const cabir::State& description, const juce::MemoryBlock& wav,
                                   std::shared_ptr<const CabParts> parts)
{
    selectionChanged.exchange (true);

    const auto key = embedded.add (wav);
    if (key.isEmpty())
        return;

    pendingDrawnKey = key;
    drawnParts = std::move (parts);

    tree.setProperty (savedstate::userIrKey, key, nullptr);
    tree.setProperty (savedstate::irNameKey, juce::String::fromUTF8 (description.box.c_str()), nullptr);
    tree.setProperty (savedstate::irFromKey, cabir::State::toTomlText (description), nullptr);
}

void CabinetChoice::setCabIrProperties (juce::ValueTree& tree, const juce::File& file, const juce::File& folder,
                                        const juce::String& key)
{
    tree.setProperty (savedstate::irNameKey, file.getFileNameWithoutExtension(), nullptr);
    tree.setProperty (savedstate::irFromKey, file.getRelativePathFrom (folder).replaceCharacter ('\\', '/'), nullptr);
    tree.setProperty (savedstate::userIrKey, key, nullptr);
}

std::int32_t CabinetChoice::factoryIndex() const
{
    const auto* row = owner.parameters().getRawParameterValue ("cab_ir");
    if (row == nullptr || ! std::isfinite (row->load()))
        return choices::defaultFactoryIr;
    return std::clamp (roundHalfEven (row->load()), 0, static_cast<int> (choices::factoryIrs.size()) - 1);
}

CabIrChoice CabinetChoice::currentCabIr() const
{
    CabIrChoice choice;
    choice.factoryIndex = factoryIndex();

    const auto& state = owner.parameters().state;
    const auto key = state.getProperty (savedstate::userIrKey).toString();
    if (key.isEmpty())
        return choice;

    if (const auto* bytes = embedded.find (key))
    {
        choice.embedded = bytes;
        choice.userKey = key;
        choice.name = state.getProperty (savedstate::irNameKey).toString();
        choice.from = state.getProperty (savedstate::irFromKey).toString();
    }
    return choice;
}

void CabinetChoice::publishCabIr (std::shared_ptr<const juce::MemoryBlock> bytes, const juce::String& name,
                                  std::shared_ptr<const CabParts> parts)
{
    if (publishedFromSelection && name == publishedCabIrName())
        return;

    publishedBytes = std::move (bytes);
    ++publishedGeneration;
    publishedFromSelection = true;
    publishedParts = std::move (parts);

    juce::String old = name;
    {
        const juce::SpinLock::ScopedLockType guard (publishedNameLock);
        std::swap (publishedName, old);
    }
}

juce::String CabinetChoice::publishedCabIrName() const
{
    const juce::SpinLock::ScopedLockType guard (publishedNameLock);
    return publishedName;
}

bool CabinetChoice::loadUserIrFile (const juce::File& file)
{
    const auto key = embedIrFile (embedded, file);
    if (key.isEmpty())
        return false;

    setCabIrProperties (owner.parameters().state, file, device::IrLibrary::userFolder (userFolderName()), key);
    owner.updateHostDisplay (juce::AudioProcessor::ChangeDetails {}.withNonParameterStateChanged (true));
    return true;
}

//==============================================================================
// The selection sync's cabinet steps.

void CabinetChoice::sync (bool onMessageThread)
{
    syncShaping();

    if (onMessageThread)
    {
        // A changed "cab_ir" row is the user's pick of a factory response, unless the state was
        // just built or restored: then the restored choice stands.
        if (auto* row = owner.parameters().getRawParameterValue ("cab_ir"))
        {
            const auto index = roundHalfEven (row->load());
            if (index != lastIndex && ! holdRestored)
            {
                auto& state = owner.parameters().state;
                if (state.hasProperty (savedstate::userIrKey))
                {
                    state.removeProperty (savedstate::userIrKey, nullptr);
                    state.removeProperty (savedstate::irNameKey, nullptr);
                    state.removeProperty (savedstate::irFromKey, nullptr);
                }
                restoreCabIrSelection (state);
            }
            lastIndex = index;
        }
        holdRestored = false;
        applyChoice (selectionChanged.exchange (false));
        return;
    }

    // Prepared off the message thread: stage the remembered choice again at the new rate, without
    // publishing; the message thread's next sync finds the choice applied.
    if (! reloadRequest.exchange (false))
        return;
    if (const auto* bytes = chosenBytes.load())
    {
        owner.renderChain().cabinet().setIrData (bytes->getData(), bytes->getSize());
    }
    else
    {
        // Only the parameter is read here: the state tree belongs to the message thread.
        const auto& record = factoryRecord (owner.getProduct(), factoryIndex());
        if (record.data != nullptr)
            owner.renderChain().cabinet().setIrData (record.data, static_cast<std::size_t> (record.size));
    }
}

void CabinetChoice::syncShaping()
{
    const auto on = [] (const std::atomic<float>* p) { return p != nullptr && p->load() > 0.5f; };
    const auto value = [] (const std::atomic<float>* p, float fallback) { return p != nullptr ? p->load() : fallback; };
    const auto slope = [] (const std::atomic<float>* p) {
        const int index = p != nullptr && std::isfinite (p->load()) ? roundHalfEven (p->load()) : 1;
        return slopes[std::clamp (index, 0, 4)];
    };

    const auto& raw = owner.rawParameters();
    const bool bass = owner.getProduct().chainKind == 1;
    CabIrShaping wanted;
    wanted.trimOn = ! bass && on (raw.rawCabTrimOn);
    wanted.trim = value (raw.rawCabTrim, 1.0f);
    wanted.highPassOn = ! bass && on (raw.rawCabHpfOn);
    wanted.highPassHz = value (raw.rawCabHpfHz, 80.0f);
    wanted.highPassSlope = slope (raw.rawCabHpfSlope);
    wanted.lowPassOn = ! bass && on (raw.rawCabLpfOn);
    wanted.lowPassHz = value (raw.rawCabLpfHz, 7000.0f);
    wanted.lowPassSlope = slope (raw.rawCabLpfSlope);
    wanted.invert = on (raw.rawCabPhase);

    auto& cabinet = owner.renderChain().cabinet();
    const std::lock_guard<std::mutex> guard (cabinet.lock);
    if (wanted.sameAs (cabinet.irShaping()))
        return;
    cabinet.setIrShaping (wanted);
    if (cabinet.hasStoredIr())
        cabinet.prepareIr();
}

// With reload (a synthesised cabinet was adopted) the choice is staged again even when its key is
// the one staged last: a live preview may be playing in its place.
void CabinetChoice::applyChoice (bool reload)
{
    const auto choice = currentCabIr();
    chosenBytes.store (choice.embedded);

    const auto key = choice.embedded != nullptr ? "user:" + choice.userKey : "factory:" + juce::String (choice.factoryIndex);
    const bool reloadRequested = reloadRequest.exchange (false);
    if (! reloadRequested && ! reload && key == lastKey)
        return;
    lastKey = key;

    if (choice.embedded != nullptr)
    {
        owner.renderChain().cabinet().setIrData (choice.embedded->getData(), choice.embedded->getSize());
        // The shares of the last adopted synthesised cabinet travel with its response.
        publishCabIr (std::make_shared<const juce::MemoryBlock> (*choice.embedded), key,
                      choice.userKey == pendingDrawnKey ? drawnParts : nullptr);
        return;
    }

    const auto& record = factoryRecord (owner.getProduct(), choice.factoryIndex);
    if (record.data != nullptr)
    {
        owner.renderChain().cabinet().setIrData (record.data, static_cast<std::size_t> (record.size));
        publishCabIr (record.block, key, nullptr);
    }
    else if (owner.getProduct().chainKind == 1)
    {
        // The bass chain has no factory responses: without a file of the user's the cabinet
        // plays a silent one-sample response.
        {
            const std::lock_guard<std::mutex> guard (owner.renderChain().cabinet().lock);
            owner.renderChain().cabinet().setStoredIr ({ 0.0f }, 48000.0);
        }
        publishCabIr (nullptr, key, nullptr);
    }
}

void CabinetChoice::finishStagedResponse()
{
    auto& cabinet = owner.renderChain().cabinet();
    const std::lock_guard<std::mutex> guard (cabinet.lock);
    cabinet.finishPending();
}
} // namespace kestruneamp
