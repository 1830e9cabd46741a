#include "capture/RigPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Applying a unit and forgetting it again, and the small hand-overs between the two threads.
namespace wendmark::rigplayer
{
namespace
{
constexpr int curvePoints = 121;
} // namespace

float levelGain (double db)
{
    return std::abs (db) < 0.0005 ? 1.0f : static_cast<float> (std::pow (10.0, db / 20.0));
}

RigPlayer::RigPlayer()
{
    auto& frequencies = tone.curveFrequencies;
    frequencies.resize (curvePoints);
    for (int k = 0; k < curvePoints; ++k)
        frequencies[static_cast<std::size_t> (k)] = 20.0 * std::pow (1000.0, k / static_cast<double> (curvePoints - 1));
    frequencies.back() = 20000.0;

    for (std::size_t s = 0; s < 2; ++s)
    {
        cells.live[s].store (&stages[s]);
        cells.levels.captureTrim[s].store (1.0f, std::memory_order_relaxed);
        cells.wanted.slotDelay[s].store (0, std::memory_order_relaxed);
        cells.filters.curveBypass[s].store (true, std::memory_order_relaxed);
    }
}

RigPlayer::~RigPlayer() = default;

void RigPlayer::loadUnit (const RigUnit& unitToPlay, ReadFile reader, Alignment unitAlignment)
{
    const MessageSideLock guard (messageSide);
    unload();

    auto& unit = applied.unit;
    unit = unitToPlay;
    applyUnitGains();
    applyUnitFilters();
    applied.readFile = std::move (reader);

    auto& models = applied.models;
    const auto& files = unit.captures.files;
    applied.modelOfFile.assign (files.size(), -1);
    for (std::size_t f = 0; f < files.size(); ++f)
    {
        const auto found = std::find_if (models.begin(), models.end(), [&] (const Model& m) { return m.key == files[f].file; });
        applied.modelOfFile[f] = static_cast<int> (found - models.begin());
        if (found == models.end())
            models.push_back ({ files[f].file, nullptr });
    }

    auto& settings = values.settings;
    const auto& controls = unit.captures.controls;
    for (const auto& control : controls)
        settings[control.name] = control.defaultValue();

    for (const auto& control : controls)
    {
        int ignored = 0;
        if (control.role != Control::gain || control.sweep <= 0
            || std::none_of (control.values.begin(), control.values.end(), [&] (const std::string& v) { return positionNumber (v, ignored); }))
            continue;
        values.gainControl = control.name;
        values.gainSweep = control.sweep;
        int value = 0;
        values.gainValue = positionNumber (settings[control.name], value) ? value : 0.0;
        break;
    }

    // Settings no capture was taken at: let the first control that can find a capture choose.
    const auto plan = planGain (unit, settings, values.gainControl, values.gainValue, values.crossover, values.crossfadeWidth,
                                values.overshootDbPerStep);
    if (plan.loFile == -1)
        for (const auto& control : controls)
            if (matchFile (unit, settings, control.name, settings[control.name]) != nullptr)
                break;

    for (const auto& section : unit.tone)
        values.sectionValues[section.name] = section.default_.empty() ? section.reference : section.default_;
    for (const auto& blend : unit.blend)
        values.blendValues[blend.name] = blend.default_.empty() ? blend.reference : blend.default_;

    aligned = std::move (unitAlignment);
    applied.modelRates.assign (models.size(), std::numeric_limits<double>::quiet_NaN());
    applied.unitKey = unit.captures.rig_id.empty() ? "load:" + std::to_string (applied.generation) : "rig:" + unit.captures.rig_id;

    carried.carry (aligned, applied.unitKey, true);
    rebuildDelayTable();

    applied.active = true;
    if (host.prepared)
        rebuildFilters();
    applySettings();
}

void RigPlayer::unload()
{
    const MessageSideLock guard (messageSide);
    applied.active = false;
    ++applied.generation;
    cells.wanted.modelA.store (0, std::memory_order_relaxed);
    cells.wanted.modelB.store (0, std::memory_order_relaxed);
    cells.wanted.position.store (0.0f, std::memory_order_relaxed);
    cells.install.pending.store (false);
    cells.load.failed.store (0);
    cells.load.request.store (0);
    for (std::size_t s = 0; s < 2; ++s)
    {
        cells.live[s].exchange (&stages[s]);
        stages[s].clearModel();
    }
    // The audio thread drops its slots, so that nothing of the old unit is heard again; what it
    // last played fades to silence over a few milliseconds instead of stopping dead.
    cells.resetRequested.store (true);

    applied.models.clear();
    applied.modelOfFile.clear();
    values.settings.clear();
    values.sectionValues.clear();
    values.blendValues.clear();
    values.gainControl.clear();
    values.gainSweep = 0;
    values.gainValue = 0.0;
    values.gainPlan = {};
    pair = {};
    applied.unit = {};
    applied.readFile = {};
    aligned = {};

    for (int placement : { pre, post })
    {
        const auto p = static_cast<std::size_t> (placement);
        tone.sectionCurveDb[p].clear();
        cells.filters.curveBypass[p].store (true, std::memory_order_relaxed);
        cells.bandMailboxes[p].post ({});
    }
    cells.filters.blendOn.store (false, std::memory_order_relaxed);
    cells.filters.blendFilterBypass.store (true, std::memory_order_relaxed);
    cells.levels.blendDryGain.store (0.0f, std::memory_order_relaxed);
    cells.levels.blendWetGain.store (1.0f, std::memory_order_relaxed);

    applyUnitGains();
    applyUnitFilters();
    cells.levels.positionTrim.store (1.0f, std::memory_order_relaxed);
    for (std::size_t s = 0; s < 2; ++s)
    {
        cells.levels.captureTrim[s].store (1.0f, std::memory_order_relaxed);
        cells.wanted.slotDelay[s].store (0, std::memory_order_relaxed);
    }
    applied.modelRates.clear();
}

void RigPlayer::takeOverFrom (const RigPlayer& previous)
{
    if (&previous == this)
        return;
    const MessageSideLock guard (messageSide);
    applied.generation = std::max (applied.generation, previous.applied.generation);
    carried = previous.carried;
}

std::vector<Section> RigPlayer::allSections() const
{
    return applied.unit.tone;
}

void RigPlayer::applyUnitGains()
{
    const auto& unit = applied.unit;
    const bool nam = unit.kind == RigUnit::nam;
    cells.levels.inputLevel.store (nam ? levelGain (unit.input_db) : 1.0f, std::memory_order_relaxed);
    cells.levels.outputLevel.store (nam ? levelGain (unit.output_db) : 1.0f, std::memory_order_relaxed);
}

void RigPlayer::setLevelCompensation (bool on) noexcept
{
    cells.levels.captureTrimOn.store (on, std::memory_order_relaxed);
}

void RigPlayer::setCleanShare (float share) noexcept
{
    clean.amount.store (share, std::memory_order_relaxed);
}

void RigPlayer::setCleanSplitHz (float hz) noexcept
{
    clean.crossoverHz.store (hz, std::memory_order_relaxed);
}

void RigPlayer::collectGarbage()
{
    const MessageSideLock guard (messageSide);
    for (auto& stage : stages)
        stage.collectGarbage();
    freeRetiredDelayTables();
    for (auto& convolver : convolvers)
        convolver.finishPendingIr();
}

void RigPlayer::publishSlotDelay (int slot, std::uint64_t model, std::uint32_t delay) noexcept
{
    cells.wanted.slotDelay[static_cast<std::size_t> (slot & 1)].store ((model << 32) | delay, std::memory_order_relaxed);
}
} // namespace wendmark::rigplayer
