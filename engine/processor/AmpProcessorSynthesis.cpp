// Cabinet synthesis: the requests that render a cabinet description on the synthesis worker, the
// process-wide cache of drawn cabinets, and the deliveries that bring a render back to the
// message thread, where only the newest request wins.
#include "AmpProcessor.h"

#include "SavedState.h"
#include "platform/KeptUntilUnload.h"

#include <map>
#include <mutex>
#include <utility>

namespace kestruneamp
{
namespace
{
using RenderSeam = AmpProcessor::CabRenderFunction;

std::mutex& renderSeamMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const RenderSeam>& renderSeam() // under renderSeamMutex
{
    static std::shared_ptr<const RenderSeam> seam;
    return seam;
}

std::shared_ptr<const RenderSeam> currentRenderSeam()
{
    const std::lock_guard<std::mutex> guard (renderSeamMutex());
    return renderSeam();
}

// The drawn cabinets rendered in this process, by description text; shared by every processor
// and kept until the binary goes, after its other statics (platform/KeptUntilUnload.h).
struct DrawnCabs
{
    std::mutex mutex;
    std::map<juce::String, CabRender> renders; // under mutex
};

DrawnCabs& drawnCabs()
{
    static auto& cabs = wendmark::platform::keptUntilUnload (std::make_unique<DrawnCabs>());
    return cabs;
}

bool holdsWav (const CabRender& result)
{
    return result.wav != nullptr && result.wav->getSize() > 0;
}

// Posts a delivery to the message thread; a message system that is shutting down drops it.
void post (std::function<void()> delivery)
{
    try
    {
        juce::MessageManager::callAsync (std::move (delivery));
    }
    catch (...)
    {
        // Without the memory to post it, the result is dropped like a stale one.
    }
}
} // namespace

// The render of a job, on the synthesis worker: whatever fails (the model, the second
// microphone's thread, an allocation) gives no result.
CabRender AmpProcessor::renderJob (const std::shared_ptr<const RenderSeam>& seam, const cabir::State& description, bool live)
{
    try
    {
        return seam != nullptr ? (*seam) (description, live) : renderCab (description, live);
    }
    catch (...)
    {
        return {};
    }
}

void AmpProcessor::requestCabSynth (const cabir::State& description, bool live, bool completesChoice)
{
    const auto generation = ++cabSynthGeneration;
    const auto epoch = liveStateEpoch.load();
    // A final result is for the live state it was asked in: once that state has been replaced
    // (a fresh processor's first request meets the state its host or application restores), it
    // would overwrite the cabinet the new state brought.
    const auto stateReplaced = [this, live, epoch] { return ! live && liveStateEpoch.load() != epoch; };
    const bool silently = ! live && (completesChoice || slots.changeDepthNow() > 0);

    cabPool.addJob ([this, token = std::weak_ptr<int> (cabSynthAlive), generation, description, live, stateReplaced,
                     silently,
                     seam = currentRenderSeam()] {
        // A newer request or another live state supersedes this one before it starts: nothing is
        // rendered.
        if (cabSynthGeneration.load() != generation || stateReplaced())
            return;

        auto result = renderJob (seam, description, live);
        if (! holdsWav (result))
            return;

        post ([this, token, generation, description, live, stateReplaced, silently, result = std::move (result)] {
            if (token.lock() != nullptr && ! stateReplaced())
                deliverCabSynth (generation, description, result, live, silently);
        });
    });
}

void AmpProcessor::deliverCabSynth (std::int32_t generation, const cabir::State& description, const CabRender& result, bool live,
                                    bool silently)
{
    if (! holdsWav (result))
        return;

    if (live)
    {
        // A preview newer than the last applied result plays at once, without touching the state.
        if (generation <= lastAppliedGeneration)
            return;

        lastAppliedGeneration = generation;
        chain.cabinet().setIrData (result.wav->getData(), result.wav->getSize());
        cabinet.publishCabIr (result.wav, "live:" + juce::String (generation), result.parts);
        cabinet.previewPublished();
        return;
    }

    // A final result stands only while no newer request of either kind was made.
    if (generation != cabSynthGeneration.load())
        return;

    lastAppliedGeneration = generation;
    if (silently)
        slots.beginChange();
    adoptDrawnCab (parameterState.state, description, *result.wav, result.parts);
    if (silently)
        slots.endPassingChange();
    updateHostDisplay (juce::AudioProcessor::ChangeDetails {}.withNonParameterStateChanged (true));
}

void AmpProcessor::requestDrawnOnce (const cabir::State& description, const juce::String& name)
{
    cabPool.addJob ([this, token = std::weak_ptr<int> (cabSynthAlive), description, name, seam = currentRenderSeam()] {
        auto result = drawnCabCache (name);
        if (! holdsWav (result))
        {
            result = renderJob (seam, description, false);
            if (! holdsWav (result))
                return;
            drawnCabCache (name, result);
        }

        post ([this, token, description, name, result = std::move (result)] {
            if (token.lock() != nullptr)
                deliverDrawnCab (description, name, result);
        });
    });
}

void AmpProcessor::deliverDrawnCab (const cabir::State& description, const juce::String& name, const CabRender& result)
{
    if (! holdsWav (result))
        return;

    auto& state = parameterState.state;

    // The state chose an impulse response of its own meanwhile, or asks for another cabinet now.
    const auto key = state.getProperty (savedstate::userIrKey).toString();
    if (key.isNotEmpty() && embeddedIrs().find (key) != nullptr)
        return;
    if (state.getProperty (savedstate::irFromKey).toString() != name)
        return;

    // A render that only brings back what a clean state already described leaves it clean.
    const bool wasClean = slots.revision() == slots.savedRevision();
    slots.beginChange();
    adoptDrawnCab (state, description, *result.wav, result.parts);
    slots.endChange();
    if (wasClean && ! slots.isBusy())
        slots.markSaved();

    updateHostDisplay (juce::AudioProcessor::ChangeDetails {}.withNonParameterStateChanged (true));
}

CabRender AmpProcessor::drawnCabCache (const juce::String& name, std::optional<CabRender> value)
{
    auto& cabs = drawnCabs();
    const std::lock_guard<std::mutex> guard (cabs.mutex);

    if (value)
    {
        cabs.renders[name] = std::move (*value);
        return cabs.renders[name];
    }

    const auto found = cabs.renders.find (name);
    return found != cabs.renders.end() ? found->second : CabRender {};
}

void AmpProcessor::forgetDrawnCabs()
{
    auto& cabs = drawnCabs();
    const std::lock_guard<std::mutex> guard (cabs.mutex);
    cabs.renders.clear();
}

void AmpProcessor::replaceCabRender (RenderSeam render)
{
    auto seam = render != nullptr ? std::make_shared<const RenderSeam> (std::move (render)) : nullptr;
    const std::lock_guard<std::mutex> guard (renderSeamMutex());
    std::swap (renderSeam(), seam);
}
} // namespace kestruneamp
