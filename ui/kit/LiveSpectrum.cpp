#include "LiveSpectrum.h"

#include "chain/InPlaceFft.h"
#include "processor/Product.h"
#include "processor/SettingsStore.h"
#include "tables/SettingsKeys.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kestruneamp
{
LiveSpectrum::LiveSpectrum()
    : window (maxSize, 0.0f), input (maxSize, 0.0f), packed (maxSize, 0.0f), smoothed (maxBins, floorDb),
      peak (maxBins, floorDb)
{
    for (int o = minOrder; o <= maxOrder; ++o)
        work[static_cast<size_t> (o - minOrder)].assign (static_cast<size_t> (1) << o, {});
    buildWindow();
}

void LiveSpectrum::buildWindow()
{
    const auto twoPi = 6.28318530717958647692f;
    for (int i = 0; i < size; ++i)
        window[static_cast<size_t> (i)] = 0.5f - 0.5f * std::cos (twoPi * static_cast<float> (i) / static_cast<float> (size - 1));
}

void LiveSpectrum::analyse (int wanted)
{
    idleTicks = 0;
    ++changeCount;
    resting = false;
    const auto o = std::clamp (wanted, minOrder, maxOrder);
    auto fresh = false;
    if (o != order)
    {
        order = o;
        size = 1 << o;
        bins = size / 2 + 1;
        buildWindow();
        fresh = true;
    }

    auto& buffer = work[static_cast<size_t> (order - minOrder)];
    for (int i = 0; i < size; ++i)
    {
        auto& x = input[static_cast<size_t> (i)];
        x *= window[static_cast<size_t> (i)];
        buffer[static_cast<size_t> (i)] = { x, 0.0f };
    }
    fftInPlace (buffer.data(), size, false);

    const auto half = size / 2;
    packed[0] = buffer[0].real();
    packed[1] = buffer[static_cast<size_t> (half)].real();
    for (int k = 1; k < half; ++k)
    {
        packed[static_cast<size_t> (2 * k)] = buffer[static_cast<size_t> (k)].real();
        packed[static_cast<size_t> (2 * k + 1)] = buffer[static_cast<size_t> (k)].imag();
    }

    // A full-scale sine under the Hann window (coherent gain 0.5) reads 0 dB.
    const auto reference = static_cast<float> (size) / 4.0f;
    for (int k = 0; k <= half; ++k)
    {
        const auto& x = buffer[static_cast<size_t> (k)];
        const auto magnitude = (k == 0 || k == half) ? std::abs (x.real()) : std::abs (x);
        const auto level = magnitude > 0.0f ? std::max (floorDb, 20.0f * std::log10 (magnitude / reference)) : floorDb;
        auto& s = smoothed[static_cast<size_t> (k)];
        auto& p = peak[static_cast<size_t> (k)];
        if (fresh)
        {
            s = level;
            p = level;
        }
        else
        {
            s += (level - s) * smoothing;
            p = std::max (s, p - peakFall);
        }
    }
}

bool LiveSpectrum::tick (Tap& tap, int expectedOrder)
{
    // The frame belongs to this side only after the acquire load has seen 1, and goes back to
    // the audio thread with the release store of 0 once it has been copied.
    if (tap.ready.load (std::memory_order_acquire) == 1)
    {
        const auto count = std::clamp (tap.frameSize, 0, maxSize);
        const auto frameOrder = tap.order;
        std::copy_n (tap.frame.begin(), count, input.begin());
        tap.ready.store (0, std::memory_order_release);
        if (frameOrder == expectedOrder)
        {
            analyse (frameOrder);
            return true;
        }
    }

    const auto a = idleTicks;
    if (a <= 15)
        idleTicks = a + 1;
    if (resting)
        return false;
    bool moved = false;
    for (int k = 0; k < bins; ++k)
    {
        auto& p = peak[static_cast<size_t> (k)];
        const auto fallen = std::max (p - peakFall, floorDb);
        moved = moved || fallen != p;
        p = fallen;
        if (a >= 15)
        {
            auto& s = smoothed[static_cast<size_t> (k)];
            const auto decayed = s + (floorDb - s) * 0.05f;
            moved = moved || decayed != s;
            s = decayed;
        }
    }
    if (moved)
        ++changeCount;
    else
        resting = a >= 15;
    return false;
}

float LiveSpectrum::loudestDb() const noexcept
{
    const auto n = static_cast<std::ptrdiff_t> (bins);
    return std::max ({ floorDb, *std::max_element (smoothed.begin(), smoothed.begin() + n),
                       *std::max_element (peak.begin(), peak.begin() + n) });
}

std::atomic<bool>* showSpectraFlag (const Product& product)
{
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<std::atomic<bool>>> flags;

    const std::scoped_lock lock (guard);
    auto& flag = flags[product.name != nullptr ? product.name : ""];
    if (flag == nullptr)
    {
        const auto stored = wendmark::appkit::SettingsStore::forProduct (product).get (prefs::keys::showSpectra, true);
        flag = std::make_unique<std::atomic<bool>> (static_cast<bool> (stored));
    }
    return flag.get();
}
} // namespace kestruneamp
