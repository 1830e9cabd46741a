#include "capture/NamStageSlot.h"

#include "capture/CaptureLoader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace wendmark::nam
{
namespace
{
constexpr double largestBlock = 1'073'741'815.0;
constexpr double largestDrain = 2'147'483'646.0;

// A resampler pads its history with 64 samples around the read position; a drain converted to the
// host rate covers them on both sides.
constexpr double resamplerPadding = 64.0;

int capacityFor (std::int64_t samples) noexcept { return static_cast<int> (std::min<std::int64_t> (2 * samples + 16, INT_MAX)); }

// Builds lane 1's network from the kept bytes; false leaves the slot unplayable on two channels.
bool buildSecondNetwork (NamStage::Slot& slot) noexcept
{
    if (slot.bytes == nullptr)
        return false;
    try
    {
        detail::NetworkPair pair;
        detail::ModelTraits traits;
        const int built = detail::loadNetworks (slot.bytes->data(), slot.bytes->size(), 1, pair, traits);
        if (built != 1 || pair[0] == nullptr || pair[0]->NumInputChannels() != 1 || pair[0]->NumOutputChannels() != 1)
            return false;
        slot.net[1] = std::move (pair[0]);
        slot.bytes.reset();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

std::int32_t drainFor (const NamStage::Slot& slot, double hostRate, double modelRate)
{
    double x = slot.prewarm;
    if (slot.recurrent)
        x = std::max (x, modelRate * 0.5);
    x += slot.extraDrain;
    if (slot.match.resample)
        x = std::ceil (hostRate / modelRate * (x + resamplerPadding)) + resamplerPadding;
    if (! (x >= 1.0))
        return 0;
    return static_cast<std::int32_t> (std::min (x, largestDrain));
}
} // namespace

void NamStage::Slot::configure (int maxBlockSize, int channels, double rate) noexcept
{
    ready = false;

    if (channels >= 2 && net[1] == nullptr && ! buildSecondNetwork (*this))
        return;

    hostRate = rate;
    maxBlock = std::clamp (maxBlockSize, 1, NamStage::largestChunk);
    match = rateMatch (rate, modelRate);
    const double m = match.modelRate;

    double block = maxBlock;
    if (match.resample)
    {
        if (! (rate > 0.0))
            return;
        block = std::ceil (m / rate * maxBlock);
    }
    if (maxBlockSize > largestBlock || ! (block + 16.0 >= 1.0 && block + 16.0 <= largestBlock))
        return;
    modelBlock = static_cast<std::int32_t> (block) + 16;

    try
    {
        for (auto& l : lane)
        {
            l.up.prepare (capacityFor (maxBlock), rate, m);
            l.down.prepare (capacityFor (modelBlock), m, rate);
            l.modelIn.assign (static_cast<std::size_t> (modelBlock), 0.0f);
            l.modelOut.assign (static_cast<std::size_t> (modelBlock), 0.0f);
        }

        drainTotal = drainFor (*this, rate, m);
        for (std::size_t i = 0; i < 2; ++i)
            drainLeft[i] = dirty[i] ? drainTotal : 0;
        scratch.assign (static_cast<std::size_t> (maxBlock), 0.0f);

        for (auto& network : net)
            if (network != nullptr)
                network->Reset (m, modelBlock);

        // A network that does not prewarm on its own still runs one block of silence here, so
        // that its first block on the audio thread finds everything touched and sized.
        for (auto& network : net)
            if (network != nullptr && (network->GetPrewarmSamples() < 1 || ! network->GetPrewarmOnReset()))
            {
                auto& l = lane[0];
                std::fill (l.modelIn.begin(), l.modelIn.end(), 0.0f);
                float* in = l.modelIn.data();
                float* out = l.modelOut.data();
                network->process (&in, &out, modelBlock);
            }
    }
    catch (...)
    {
        return;
    }

    ready = true;
    flush();
}

void NamStage::Slot::runLane (int i, float* samples, int n, float g) noexcept
{
    auto& l = lane[static_cast<std::size_t> (i)];
    auto& network = *net[static_cast<std::size_t> (i)];
    float* in = l.modelIn.data();
    float* out = l.modelOut.data();

    if (! match.resample)
    {
        std::memcpy (in, samples, static_cast<std::size_t> (n) * sizeof (float));
        network.process (&in, &out, n);
        std::memcpy (samples, out, static_cast<std::size_t> (n) * sizeof (float));
    }
    else
    {
        l.up.push (samples, n);
        const int e = l.up.pull (in, modelBlock);
        if (e > 0)
        {
            network.process (&in, &out, e);
            l.down.push (out, e);
        }
        const int got = l.down.pull (samples, n);
        std::fill (samples + got, samples + n, 0.0f);
    }

    if (g != 1.0f)
        for (int k = 0; k < n; ++k)
            samples[k] *= g;
}

void NamStage::Slot::drainLane (int i, int n) noexcept
{
    const auto index = static_cast<std::size_t> (i);
    if (drainLeft[index] <= 0 || net[index] == nullptr)
        return;

    const int k = std::min (n, drainLeft[index]);
    std::fill (scratch.begin(), scratch.begin() + k, 0.0f);
    runLane (i, scratch.data(), k, 1.0f);
    drainLeft[index] -= k;
    if (drained != nullptr)
        drained->fetch_add (k, std::memory_order_relaxed);
    if (drainLeft[index] == 0 && ! recurrent)
        dirty[index] = false;
}

void NamStage::Slot::playChunk (float* const* channels, int numChannels, int offset, int n, float g) noexcept
{
    if (numChannels == 0)
    {
        drainLane (0, n);
        drainLane (1, n);
        return;
    }

    for (int c = 0; c < numChannels; ++c)
    {
        runLane (c, channels[c] + offset, n, g);
        drainLeft[static_cast<std::size_t> (c)] = drainTotal;
        dirty[static_cast<std::size_t> (c)] = true;
    }
    if (numChannels == 1)
        drainLane (1, n);
}

void NamStage::Slot::flush() noexcept
{
    if (! ready)
        return;

    for (std::size_t i = 0; i < 2; ++i)
    {
        if (net[i] == nullptr)
            continue;

        // A recurrent network's state never provably decays, so a lane that has ever played is
        // drained in full every time.
        std::int64_t owed = recurrent ? (dirty[i] ? drainTotal : 0) : drainLeft[i];
        while (owed > 0)
        {
            const int k = static_cast<int> (std::min<std::int64_t> (owed, maxBlock));
            std::fill (scratch.begin(), scratch.begin() + k, 0.0f);
            runLane (static_cast<int> (i), scratch.data(), k, 1.0f);
            if (cleared != nullptr)
                cleared->fetch_add (k, std::memory_order_relaxed);
            owed -= k;
        }

        lane[i].up.reset();
        lane[i].down.reset();
        drainLeft[i] = 0;
        if (! recurrent)
            dirty[i] = false;
    }
}
} // namespace wendmark::nam
