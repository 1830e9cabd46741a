#include "capture/CapturedBlock.h"
#include "capture/MinimumPhaseFir.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The captured block's three rig players: which one a selection loads, how the audio thread
// crossfades from the one sounding to the one selected last once that has settled, and how the
// message thread unloads the one left behind.
namespace kestruneamp::core
{
namespace
{
constexpr std::uint32_t loadingBit = 64u;
constexpr std::uint32_t countStep = 256u;

// A successor plays the live input at least this long before it is heard, so that nothing its
// filters held from an earlier unit reaches the crossfade: the longest of its section and blend
// filters.
constexpr std::int64_t minimumListen = wendmark::rigplayer::minimumPhaseFirLength;
} // namespace

CapturedBlock::Roles CapturedBlock::Roles::with (int frontPlayer, int soundingPlayer, int fadingPlayer, bool isLoading) const noexcept
{
    const auto fadingBits = static_cast<std::uint32_t> (fadingPlayer < 0 ? 3 : fadingPlayer);
    const std::uint32_t count = (word & ~(countStep - 1u)) + countStep;
    return { count | static_cast<std::uint32_t> (frontPlayer) | static_cast<std::uint32_t> (soundingPlayer) << 2 | fadingBits << 4
             | (isLoading ? loadingBit : 0u) };
}

bool CapturedBlock::switching() const noexcept
{
    const auto r = roles();
    return r.front() != r.sounding() || r.fading() >= 0;
}

wendmark::rigplayer::RigPlayer& CapturedBlock::beginSelection()
{
    for (;;)
    {
        auto current = roles();
        // A successor still coming in is replaced in its own player. Otherwise the selection
        // takes a player neither sounding nor fading out, unless the one sounding holds no unit
        // and so plays nothing that must go on.
        int target = current.front();
        const bool silent = current.fading() < 0 && ! rigs[static_cast<std::size_t> (current.sounding())].appliedUnit().active;
        if (target == current.sounding() && ! silent)
            for (int p = 0; p < playerCount; ++p)
                if (p != current.sounding() && p != current.fading())
                {
                    target = p;
                    break;
                }
        const auto next = current.with (target, current.sounding(), current.fading(), true);
        if (! roleWord.compare_exchange_strong (current.word, next.word, std::memory_order_acq_rel))
            continue;
        auto& player = rigs[static_cast<std::size_t> (target)];
        player.takeOverFrom (rigs[static_cast<std::size_t> (current.front())]);
        return player;
    }
}

void CapturedBlock::endSelection()
{
    auto& player = rigs[static_cast<std::size_t> (frontPlayer())];
    if (const float share = cleanShare.load(); share >= 0.0f)
        player.setCleanShare (share);
    if (const float hz = cleanSplitHz.load(); hz >= 0.0f)
        player.setCleanSplitHz (hz);

    for (auto current = roles();;)
    {
        const auto next = current.with (current.front(), current.sounding(), current.fading(), false);
        if (roleWord.compare_exchange_strong (current.word, next.word, std::memory_order_acq_rel))
            return;
    }
}

void CapturedBlock::prepare (double sampleRate, int maxBlockSize, int channelCount)
{
    for (auto& player : rigs)
        player.prepare (sampleRate, maxBlockSize, channelCount);

    const int block = std::max (1, maxBlockSize);
    for (auto* buffers : { &fade.input, &fade.incoming, &fade.outgoing })
        for (auto& buffer : *buffers)
            buffer.assign (static_cast<std::size_t> (block), 0.0f);
    fade.maxBlock = block;
    fade.length = std::clamp<std::int64_t> (player().hostSetup().crossfadeSamples, 1, std::llround (0.05 * player().hostSetup().hostRate));
    fade.listening = -1;
    fade.listened = 0;
    fade.position = 0;

    // With the audio stopped there is nothing to crossfade: a selection done loading sounds at once.
    for (auto current = roles();;)
    {
        const int sounding = current.loading() ? current.sounding() : current.front();
        const auto next = current.with (current.front(), sounding, -1, current.loading());
        if (roleWord.compare_exchange_strong (current.word, next.word, std::memory_order_acq_rel))
            break;
    }
}

void CapturedBlock::setLevelCompensation (bool on) noexcept
{
    for (auto& player : rigs)
        player.setLevelCompensation (on);
}

void CapturedBlock::setCleanShare (float share) noexcept
{
    cleanShare.store (share);
    player().setCleanShare (share);
}

void CapturedBlock::setCleanSplitHz (float hz) noexcept
{
    cleanSplitHz.store (hz);
    player().setCleanSplitHz (hz);
}

void CapturedBlock::collectGarbage()
{
    for (auto& player : rigs)
        player.collectGarbage();
}

int CapturedBlock::liveLatencySamples() const noexcept
{
    const auto current = roles();
    int latency = 0;
    for (int p = 0; p < playerCount; ++p)
        if (current.inPlay (p))
        {
            const auto& player = rigs[static_cast<std::size_t> (p)];
            latency = std::max ({ latency, player.liveStage (0).latencySamples(), player.liveStage (1).latencySamples() });
        }
    return latency;
}

void CapturedBlock::process (float* const* channelData, int numChannels, int numSamples) noexcept
{
    // What the players cannot play (more channels than two, nothing prepared) the one sounding
    // turns down as it always has.
    if (channelData == nullptr || numChannels <= 0 || numChannels > 2 || numSamples <= 0 || fade.maxBlock <= 0)
    {
        rigs[static_cast<std::size_t> (roles().sounding())].process (channelData, numChannels, numSamples);
        return;
    }
    for (int offset = 0; offset < numSamples;)
    {
        const int n = std::min (numSamples - offset, fade.maxBlock);
        processChunk (channelData, numChannels, offset, n);
        offset += n;
    }
}

void CapturedBlock::processChunk (float* const* channelData, int numChannels, int offset, int n) noexcept
{
    auto current = roles();
    const int front = current.front(), sounding = current.sounding(), fading = current.fading();
    for (int p = 0; p < playerCount; ++p)
        if (! current.inPlay (p))
            rigs[static_cast<std::size_t> (p)].idle();

    const int channels = numChannels;
    std::array<float*, 2> out {}, input {}, incoming {}, outgoing {};
    for (int c = 0; c < channels; ++c)
    {
        const auto i = static_cast<std::size_t> (c);
        out[i] = channelData[c] + offset;
        input[i] = fade.input[i].data();
        incoming[i] = fade.incoming[i].data();
        outgoing[i] = fade.outgoing[i].data();
    }
    auto& soundingPlayer = rigs[static_cast<std::size_t> (sounding)];
    if (front == sounding && fading < 0)
    {
        fade.listening = -1;
        soundingPlayer.process (out.data(), channels, n);
        return;
    }

    for (int c = 0; c < channels; ++c)
        std::copy_n (out[static_cast<std::size_t> (c)], n, input[static_cast<std::size_t> (c)]);

    // The successor plays the live input unheard until it has settled.
    bool ready = false;
    if (front != sounding)
    {
        if (fade.listening != front)
        {
            fade.listening = front;
            fade.listened = 0;
        }
        for (int c = 0; c < channels; ++c)
            std::copy_n (input[static_cast<std::size_t> (c)], n, incoming[static_cast<std::size_t> (c)]);
        auto& successor = rigs[static_cast<std::size_t> (front)];
        successor.process (incoming.data(), channels, n);
        fade.listened += n;
        ready = ! current.loading() && fading < 0 && fade.listened >= minimumListen && successor.settled();
    }
    if (fading >= 0)
    {
        for (int c = 0; c < channels; ++c)
            std::copy_n (input[static_cast<std::size_t> (c)], n, outgoing[static_cast<std::size_t> (c)]);
        rigs[static_cast<std::size_t> (fading)].process (outgoing.data(), channels, n);
    }
    soundingPlayer.process (out.data(), channels, n);

    // Equal power: the one leaving at cos, the one coming at sin of the quarter turn.
    const auto crossfade = [&] (const std::array<float*, 2>& from, const std::array<float*, 2>& to) {
        const double step = 0.5 * std::numbers::pi / static_cast<double> (fade.length);
        for (int k = 0; k < n; ++k)
        {
            const double angle = step * static_cast<double> (std::min (fade.position + k + 1, fade.length));
            const auto leaving = static_cast<float> (std::cos (angle)), coming = static_cast<float> (std::sin (angle));
            for (int c = 0; c < channels; ++c)
            {
                const auto i = static_cast<std::size_t> (c);
                out[i][k] = leaving * from[i][k] + coming * to[i][k];
            }
        }
        fade.position += n;
    };

    if (fading >= 0)
    {
        crossfade (outgoing, out);
        if (fade.position >= fade.length)
            endCrossfade();
    }
    else if (ready)
    {
        // The successor takes over from this chunk on; the one sounding until now fades out.
        const auto next = current.with (front, front, sounding, false);
        if (roleWord.compare_exchange_strong (current.word, next.word, std::memory_order_acq_rel))
        {
            fade.position = 0;
            fade.listening = -1;
            for (int c = 0; c < channels; ++c)
                std::copy_n (out[static_cast<std::size_t> (c)], n, outgoing[static_cast<std::size_t> (c)]);
            crossfade (outgoing, incoming);
            if (fade.position >= fade.length)
                endCrossfade();
        }
    }
}

void CapturedBlock::endCrossfade() noexcept
{
    // Only the audio thread changes who sounds and who fades; the message thread's changes of the
    // front player in between only make the exchange go round once more.
    for (auto current = roles();;)
    {
        const auto next = current.with (current.front(), current.sounding(), -1, current.loading());
        if (roleWord.compare_exchange_strong (current.word, next.word, std::memory_order_acq_rel))
            return;
    }
}
} // namespace kestruneamp::core
