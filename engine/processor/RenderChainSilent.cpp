// A host call without channels: the stages that keep time on their own move on over silence, so
// that tails, LFOs and followers are where they would be had the host sent audio.
#include "RenderChain.h"

#include "AmpProcessor.h"

#include <algorithm>

namespace kestruneamp
{
void RenderChain::advanceSilently (int n) noexcept
{
    refreshDelayTempo();
    refreshReverbType();

    const int piece = std::max (1, std::min ({ preparedBlockSize, workBuffer.getNumSamples(), envelopeKeyBuffer.getNumSamples() }));
    const int bassChannels = std::min ({ 2, workBuffer.getNumChannels(), workChannels });
    const auto subSonic = subSonicSpec();
    const auto bass = bassSpec();
    const bool filters = hasBassFilters() && workBuffer.getNumChannels() > 0 && envelopeKeyBuffer.getNumChannels() > 0;
    const auto& raw = processor.raw;
    const bool bassChain = processor.getProduct().chainKind == 1;

    for (int done = 0; done < n;)
    {
        const int m = std::min (piece, n - done);
        done += m;

        float* work[2] = { workBuffer.getNumChannels() > 0 ? workBuffer.getWritePointer (0) : nullptr,
                           workBuffer.getNumChannels() > 1 ? workBuffer.getWritePointer (1) : nullptr };
        float* key = envelopeKeyBuffer.getNumChannels() > 0 ? envelopeKeyBuffer.getWritePointer (0) : nullptr;
        if (filters)
        {
            std::fill_n (work[0], m, 0.0f);
            subSonicFilters[0].process (work, 1, m, subSonic);
            std::copy_n (work[0], m, key);
            for (std::size_t k = 1; k < subSonicFilters.size(); ++k)
            {
                std::fill_n (work[0], m, 0.0f);
                subSonicFilters[k].process (work, 1, m, subSonic);
            }
            for (int c = 0; c < workBuffer.getNumChannels(); ++c)
                std::fill_n (work[c], m, 0.0f);
            bassFilter.process (work, bassChannels, m, bass);
        }

        if (octaveReady)
        {
            refreshOctave();
            octave.process (nullptr, 0, m);
        }
        if (envelopeReady && key != nullptr)
        {
            refreshEnvelopeFilter();
            runEnvelopeSlot (nullptr, 0, m, key, true);
        }
        if (chorusReady)
        {
            refreshChorus();
            const bool idle = chorus.isIdle();
            const bool ok = chorus.process (nullptr, 0, m);
            chorusView.advance (idle, ok ? m : 0, chorusView.viewOpen.load (std::memory_order_relaxed) && chorusAudible,
                                chorus.settings().mix, chorus.settings().rateHz);
            chorusRunning.store (! chorus.isIdle(), std::memory_order_relaxed);
        }

        // Delay before reverb, wherever they are placed; nothing is timed.
        TimeStageCall stage;
        stage.n = m;
        stage.switches = BlockSwitches::read (raw.rawBlockPresent[BlockRow::delay], raw.rawBlockOn[BlockRow::delay]);
        stage.mixAboveZero = value (raw.rawDelayMix, 0.0f) > 0.0f;
        stage.blockActive = stage.switches.presentAndOn();
        runDelayStage (bassChain, tails, delay, stage);
        stage.switches = BlockSwitches::read (raw.rawBlockPresent[BlockRow::reverb], raw.rawBlockOn[BlockRow::reverb]);
        stage.mixAboveZero = value (raw.rawReverbMix, 0.0f) > 0.0f;
        stage.blockActive = stage.switches.presentAndOn();
        runReverbStage (bassChain, tails, reverb, stage, nullptr);
    }
}
} // namespace kestruneamp
