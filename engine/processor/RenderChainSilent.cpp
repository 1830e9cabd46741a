// A host call without channels: the stages that keep time on their own move on over silence, so
// that tails, LFOs and followers are where they would be had the host sent audio.
#include "RenderChain.h"

#include "ChainInputs.h"
#include "Product.h"

#include <algorithm>

namespace kestruneamp
{
void RenderChain::advanceSilently (int n) noexcept
{
    refreshDelayTempo();
    refreshReverbType();

    const int piece = std::max (1, std::min ({ prepared.preparedBlockSize, buffers.work.getNumSamples(), buffers.envelopeKey.getNumSamples() }));
    const int bassChannels = std::min ({ 2, buffers.work.getNumChannels(), prepared.workChannels });
    const auto subSonic = subSonicSpec();
    const auto bass = bassSpec();
    const bool filters = hasBassFilters() && buffers.work.getNumChannels() > 0 && buffers.envelopeKey.getNumChannels() > 0;
    const bool bassChain = inputs.product.chainKind == 1;

    for (int done = 0; done < n;)
    {
        const int m = std::min (piece, n - done);
        done += m;

        float* work[2] = { buffers.work.getNumChannels() > 0 ? buffers.work.getWritePointer (0) : nullptr,
                           buffers.work.getNumChannels() > 1 ? buffers.work.getWritePointer (1) : nullptr };
        float* key = buffers.envelopeKey.getNumChannels() > 0 ? buffers.envelopeKey.getWritePointer (0) : nullptr;
        if (filters)
        {
            std::fill_n (work[0], m, 0.0f);
            stages.subSonicFilters[0].process (work, 1, m, subSonic);
            std::copy_n (work[0], m, key);
            for (std::size_t k = 1; k < stages.subSonicFilters.size(); ++k)
            {
                std::fill_n (work[0], m, 0.0f);
                stages.subSonicFilters[k].process (work, 1, m, subSonic);
            }
            for (int c = 0; c < buffers.work.getNumChannels(); ++c)
                std::fill_n (work[c], m, 0.0f);
            stages.bassFilter.process (work, bassChannels, m, bass);
        }

        if (prepared.octaveReady)
        {
            refreshOctave();
            stages.octave.process (nullptr, 0, m);
        }
        if (prepared.envelopeReady && key != nullptr)
        {
            refreshEnvelopeFilter();
            runEnvelopeSlot (nullptr, 0, m, key, true);
        }
        if (prepared.chorusReady)
            runChorusSlot (nullptr, 0, m);

        // Delay before reverb, wherever they are placed; nothing is timed.
        TimeStageCall stage;
        stage.n = m;
        runTimeEffect (stage, bassChain, true);
        runTimeEffect (stage, bassChain, false);
    }
}
} // namespace kestruneamp
