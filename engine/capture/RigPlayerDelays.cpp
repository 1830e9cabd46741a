#include "capture/RigPlayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The rig player's model delays: each capture's lag, polarity and all-pass phase against the dry
// signal in host samples (the delay table the audio thread reads), and the delay that lines a
// capture up with the slowest capture of its unit.
namespace wendmark::rigplayer
{
namespace
{
constexpr std::uint64_t smallestTable = 16;

double positiveOr (double value, double fallback) { return value > 0.0 ? value : fallback; }

// The rate a model runs at on this host: its stored rate when one went live, else the default.
double effectiveRate (double hostRate, double storedRate)
{
    return nam::NamStage::rateMatch (hostRate, std::isnan (storedRate) ? -1.0 : storedRate).modelRate;
}

std::int32_t tableDelay (double x, std::int32_t limit)
{
    if (! (x > -2147483648.0))
        return 0;
    if (x >= 2147483647.0)
        return limit;
    return static_cast<std::int32_t> (std::clamp (std::round (x), 0.0, static_cast<double> (limit)));
}

// A first-order all-pass coefficient for a corner; 1 (no all-pass) for a corner that is not
// between 0 and 0.49 of the host rate.
float allpassCoefficient (double hz, double hostRate)
{
    if (! (hz > 0.0 && hostRate > 0.0 && hz < 0.49 * hostRate))
        return 1.0f;
    const double t = std::tan (std::numbers::pi * hz / hostRate);
    return static_cast<float> ((t - 1.0) / (t + 1.0));
}
} // namespace

double RigPlayer::delayFromLags (const std::map<std::string, int>& lags, const std::string& key, const RateOf& rateOf, double rate)
{
    const auto own = lags.find (key);
    if (! (rate > 0.0) || own == lags.end())
        return 0.0;

    const double ownSeconds = own->second / positiveOr (rateOf (key), rate);
    double slowest = ownSeconds;
    for (const auto& [k, lag] : lags)
        slowest = std::max (slowest, lag / positiveOr (rateOf (k), rate));
    return rate * (slowest - ownSeconds);
}

std::uint32_t RigPlayer::delayOfModel (std::uint64_t model, const nam::NamStage& stage) const
{
    const auto& models = applied.models;
    const auto& modelRates = applied.modelRates;
    const auto& alignment = aligned;
    const double hostRate = host.hostRate;
    const std::string key = model >= 1 && model <= models.size() ? models[model - 1].key : std::string {};
    const double stageRate = nam::NamStage::rateMatch (hostRate, stage.modelSampleRate()).modelRate;

    if (alignment.lagsFromInput)
    {
        const auto rateOf = [&] (const std::string& k) {
            if (k == key)
                return stageRate;
            const auto found = std::find_if (models.begin(), models.end(), [&] (const Model& m) { return m.key == k; });
            const auto index = static_cast<std::size_t> (found - models.begin());
            return effectiveRate (hostRate, found != models.end() && index < modelRates.size() ? modelRates[index] : -1.0);
        };
        const double x = delayFromLags (alignment.lags, key, rateOf, hostRate);
        if (x >= maxModelDelay)
            return maxModelDelay;
        return std::isnan (x) ? 0 : static_cast<std::uint32_t> (std::clamp (std::round (x), 0.0, static_cast<double> (maxModelDelay)));
    }

    const auto own = alignment.lags.find (key);
    if (own == alignment.lags.end())
        return 0;
    int largest = own->second;
    for (const auto& entry : alignment.lags)
        largest = std::max (largest, entry.second);
    const double difference = static_cast<double> (largest) - own->second;
    const double d = difference < 1.0 ? 0.0 : difference;
    const double ratio = hostRate > 0.0 && stageRate > 0.0 ? hostRate / stageRate : 1.0;
    return static_cast<std::uint32_t> (std::clamp (std::round (d * ratio), 0.0, static_cast<double> (maxModelDelay)));
}

void RigPlayer::rebuildDelayTable()
{
    const MessageSideLock guard (messageSide);
    const auto& models = applied.models;
    const auto& modelRates = applied.modelRates;
    const auto& alignment = aligned;
    const double hostRate = host.hostRate;
    const int lagOffset = carried.lagOffset;
    auto& delayTable = tables.built;
    const std::uint64_t n = models.size();
    std::unique_ptr<DelayTable> fresh;
    if (delayTable == nullptr || delayTable->size < n)
        fresh = std::make_unique<DelayTable> (std::max (smallestTable, n));
    DelayTable& table = fresh != nullptr ? *fresh : *delayTable;

    for (std::uint64_t i = 0; i < n; ++i)
    {
        const auto& key = models[i].key;
        const double e = effectiveRate (hostRate, i < modelRates.size() ? modelRates[i] : -1.0);
        const auto inputLag = alignment.inputLags.find (key);
        const auto lag = alignment.lags.find (key);
        const double base = inputLag != alignment.inputLags.end() ? inputLag->second
                                                                  : lagOffset + (lag != alignment.lags.end() ? lag->second : 0);
        const double scale = hostRate > 0.0 && e > 0.0 ? hostRate / e : 1.0;

        // A clean match replaces the declared lags entirely.
        const auto match = alignment.cleanMatches.find (key);
        const bool matched = match != alignment.cleanMatches.end();
        double x = base * scale;
        bool invert = false;
        std::array<float, 2> coefficients { 1.0f, 1.0f };
        if (matched)
        {
            const auto& cm = match->second;
            const double matchRate = positiveOr (cm.rate, e);
            x = (hostRate > 0.0 && matchRate > 0.0 ? hostRate / matchRate : 1.0) * cm.lag;
            invert = cm.invert;
            coefficients = { allpassCoefficient (cm.allpassHz[0], hostRate), allpassCoefficient (cm.allpassHz[1], hostRate) };
        }
        else if (const auto flag = alignment.inverted.find (key); flag != alignment.inverted.end())
        {
            invert = flag->second;
        }

        table.delays[i].store (tableDelay (x, maxDelay), std::memory_order_relaxed);
        table.inverted[i].store (invert ? 1 : 0, std::memory_order_relaxed);
        table.allpass[2 * i].store (coefficients[0], std::memory_order_relaxed);
        table.allpass[2 * i + 1].store (coefficients[1], std::memory_order_relaxed);
    }

    if (fresh == nullptr)
        return;
    // Exchange first, then read the counter: a process call that may still hold the old table
    // produced a count no greater than the stamp (the neural stage's retire rule).
    cells.liveDelayTable.exchange (fresh.get());
    if (delayTable != nullptr)
        tables.retired.emplace_back (std::move (delayTable), cells.processCount.load());
    delayTable = std::move (fresh);
}

void RigPlayer::freeRetiredDelayTables()
{
    const auto counter = cells.processCount.load();
    std::erase_if (tables.retired, [counter] (const auto& retired) { return retired.second < counter; });
}

void RigPlayer::publishSlotDelays()
{
    const auto publish = [this] (int slot, std::uint64_t model) {
        publishSlotDelay (slot, model, model == 0 ? 0 : delayOfModel (model, *cells.live[static_cast<std::size_t> (slot)].load()));
    };
    publish (0, cells.wanted.modelA.load (std::memory_order_relaxed));
    publish (1, cells.wanted.modelB.load (std::memory_order_relaxed));
}

void RigPlayer::replaceAlignment (Alignment next)
{
    const MessageSideLock guard (messageSide);
    carried.carry (next, applied.unitKey, false);
    aligned = std::move (next);
    if (applied.active)
        publishSlotDelays();
    rebuildDelayTable();
}
} // namespace wendmark::rigplayer
