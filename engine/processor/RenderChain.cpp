// The render chain's construction, the rules every section of the chain shares (parameter reads
// and the block table's switches) and the services that are more than one line: the amp bypass
// wire's growth for the processor's latency check and the stage sizes the tests read.
#include "RenderChain.h"

#include "ChainInputs.h"
#include "RawParameters.h"

namespace kestruneamp
{
RenderChain::RenderChain (const ChainInputs& chainInputs)
    : inputs (chainInputs),
      feeds (std::make_unique<Published>())
{
    reverbTaps.chain = this;
}

RenderChain::~RenderChain() = default;

float RenderChain::value (const std::atomic<float>* raw, float fallback) const noexcept
{
    return raw != nullptr ? raw->load (std::memory_order_relaxed) : fallback;
}

bool RenderChain::rowEnabled (int row) const noexcept
{
    const auto& raw = inputs.raw;
    return BlockSwitches::read (raw.rawBlockPresent[static_cast<std::size_t> (row)], raw.rawBlockOn[static_cast<std::size_t> (row)])
        .presentAndOn();
}

bool RenderChain::hasBassFilters() const noexcept
{
    return inputs.raw.rawBassHpf != nullptr;
}

bool RenderChain::fitAmpBypassWire (int latency)
{
    stages.ampBypassWire.stageGrowth (latency);
    return stages.ampBypassWire.takeShortfallReport();
}

RenderChain::StageSizes RenderChain::stageSizes() const noexcept
{
    StageSizes sizes;
    sizes.limiterLookAhead = stages.limiter.lookAheadSamples();
    sizes.limiterLineLength = stages.limiterLine.delayLength();
    sizes.cabinetReady = stages.cab.isReady();
    sizes.cabinetChannels = stages.cab.channelCount();
    sizes.cabinetCrossfade = stages.cab.convolution().crossfadeSamples();
    sizes.cabinetCoveredLength = stages.cab.convolution().coveredLength();
    sizes.delayMainLine = stages.delay.mainLineLength();
    sizes.delayOffsetLine = stages.delay.offsetLineLength();
    sizes.delayReady = stages.tails.delay.ready;
    sizes.reverbReady = stages.tails.reverb.ready;
    sizes.chorusRing = stages.chorus.ringSize();
    sizes.alignmentRing = stages.alignment.ringLength();
    sizes.dryChannels = buffers.dry.getNumChannels();
    sizes.driveFactor = stages.drives[0].factor();
    return sizes;
}
} // namespace kestruneamp
