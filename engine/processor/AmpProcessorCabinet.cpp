// The cabinet's impulse response on the processor's side: which response the state chooses, the
// user's file brought back when its embedded copy is missing, the selection sync's cabinet steps
// and the publication of the response for the editors.
#include "AmpProcessor.h"

#include "SavedState.h"
#include "cabir/EmbedIrFile.h"
#include "cabir/IrLibrary.h"
#include "chain/Rounding.h"
#include "tables/FactoryIrs.h"

#include <algorithm>
#include <cmath>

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
} // namespace

juce::String AmpProcessor::userIrFolderName() const
{
    return product->chainKind == 1 ? "Bass IRs" : "IRs";
}

void AmpProcessor::restoreCabIrSelection (juce::ValueTree& tree)
{
    if (! tree.isValid() || product->chainKind != 1)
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

std::int32_t AmpProcessor::factoryCabIrIndex() const
{
    const auto* row = parameterState.getRawParameterValue ("cab_ir");
    if (row == nullptr || ! std::isfinite (row->load()))
        return choices::defaultFactoryIr;
    return std::clamp (roundHalfEven (row->load()), 0, static_cast<int> (choices::factoryIrs.size()) - 1);
}

CabIrChoice AmpProcessor::currentCabIr() const
{
    CabIrChoice choice;
    choice.factoryIndex = factoryCabIrIndex();

    const auto key = parameterState.state.getProperty (savedstate::userIrKey).toString();
    if (key.isEmpty())
        return choice;

    if (const auto* bytes = embedded.find (key))
    {
        choice.embedded = bytes;
        choice.userKey = key;
        choice.name = parameterState.state.getProperty (savedstate::irNameKey).toString();
        choice.from = parameterState.state.getProperty (savedstate::irFromKey).toString();
    }
    return choice;
}

void AmpProcessor::publishCabIr (std::shared_ptr<const juce::MemoryBlock> bytes, const juce::String& name,
                                 std::shared_ptr<const CabParts> parts)
{
    if (publishedCabIrFromSelection && name == publishedCabIrName())
        return;

    publishedCabIrBytes = std::move (bytes);
    ++publishedCabIrCount;
    publishedCabIrFromSelection = true;
    publishedCabPartsShared = std::move (parts);

    juce::String old = name;
    {
        const juce::SpinLock::ScopedLockType guard (publishedCabIrNameLock);
        std::swap (publishedCabIrNameText, old);
    }
}

juce::String AmpProcessor::publishedCabIrName() const
{
    const juce::SpinLock::ScopedLockType guard (publishedCabIrNameLock);
    return publishedCabIrNameText;
}

bool AmpProcessor::loadUserIrFile (const juce::File& file)
{
    const auto key = embedIrFile (embedded, file);
    if (key.isEmpty())
        return false;

    setCabIrProperties (parameterState.state, file, device::IrLibrary::userFolder (userIrFolderName()), key);
    updateHostDisplay (juce::AudioProcessor::ChangeDetails {}.withNonParameterStateChanged (true));
    return true;
}

//==============================================================================
// The selection sync's cabinet steps.

void AmpProcessor::syncCabinet (bool onMessageThread)
{
    syncCabShaping();

    if (onMessageThread)
    {
        // A changed "cab_ir" row is the user's pick of a factory response, unless the state was
        // just built or restored: then the restored choice stands.
        if (auto* row = parameterState.getRawParameterValue ("cab_ir"))
        {
            const auto index = roundHalfEven (row->load());
            if (index != lastCabIrIndex && ! restoreSelections)
            {
                if (parameterState.state.hasProperty (savedstate::userIrKey))
                {
                    parameterState.state.removeProperty (savedstate::userIrKey, nullptr);
                    parameterState.state.removeProperty (savedstate::irNameKey, nullptr);
                    parameterState.state.removeProperty (savedstate::irFromKey, nullptr);
                }
                restoreCabIrSelection (parameterState.state);
            }
            lastCabIrIndex = index;
        }
        restoreSelections = false;
        applyCabIrChoice();
        return;
    }

    // Prepared off the message thread: stage the remembered choice again at the new rate, without
    // publishing; the message thread's next sync finds the choice applied.
    if (! cabReloadRequest.exchange (false))
        return;
    if (const auto* bytes = cabIrBytes.load())
    {
        chain.cabinet().setIrData (bytes->getData(), bytes->getSize());
    }
    else
    {
        // Only the parameter is read here: the state tree belongs to the message thread.
        const auto& record = device::IrLibrary::factoryIr (juce::String::fromUTF8 (product->name), product->chainKind,
                                                           factoryCabIrIndex());
        if (record.data != nullptr)
            chain.cabinet().setIrData (record.data, static_cast<std::size_t> (record.size));
    }
}

void AmpProcessor::syncCabShaping()
{
    const auto on = [] (const std::atomic<float>* p) { return p != nullptr && p->load() > 0.5f; };
    const auto value = [] (const std::atomic<float>* p, float fallback) { return p != nullptr ? p->load() : fallback; };
    const auto slope = [] (const std::atomic<float>* p)
    {
        const int index = p != nullptr && std::isfinite (p->load()) ? roundHalfEven (p->load()) : 1;
        return slopes[std::clamp (index, 0, 4)];
    };

    const bool bass = product->chainKind == 1;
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

    const std::lock_guard<std::mutex> guard (chain.cabinet().lock);
    if (wanted.sameAs (chain.cabinet().irShaping()))
        return;
    chain.cabinet().setIrShaping (wanted);
    if (chain.cabinet().hasStoredIr())
        chain.cabinet().prepareIr();
}

void AmpProcessor::applyCabIrChoice()
{
    const auto choice = currentCabIr();
    cabIrBytes.store (choice.embedded);

    const auto key = choice.embedded != nullptr ? "user:" + choice.userKey : "factory:" + juce::String (choice.factoryIndex);
    if (! cabReloadRequest.exchange (false) && key == lastCabIrKey)
        return;
    lastCabIrKey = key;

    if (choice.embedded != nullptr)
    {
        chain.cabinet().setIrData (choice.embedded->getData(), choice.embedded->getSize());
        // Seam (cabinet synthesis issue): the shares of the last synthesised cabinet travel with
        // its response when its key is this one.
        publishCabIr (std::make_shared<const juce::MemoryBlock> (*choice.embedded), key, nullptr);
        return;
    }

    const auto& record = device::IrLibrary::factoryIr (juce::String::fromUTF8 (product->name), product->chainKind,
                                                       choice.factoryIndex);
    if (record.data != nullptr)
    {
        chain.cabinet().setIrData (record.data, static_cast<std::size_t> (record.size));
        publishCabIr (record.block, key, nullptr);
    }
    else if (product->chainKind == 1)
    {
        // The bass chain has no factory responses: without a file of the user's the cabinet
        // plays a silent one-sample response.
        {
            const std::lock_guard<std::mutex> guard (chain.cabinet().lock);
            chain.cabinet().setStoredIr ({ 0.0f }, 48000.0);
        }
        publishCabIr (nullptr, key, nullptr);
    }
}
} // namespace kestruneamp
