#include "capture/RigPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wendmark::rigplayer
{
namespace
{
constexpr int curvePoints = 121;

// A high-pass or low-pass description in force: a positive corner, 6 to 48 dB per octave in steps
// of 6, placed exactly "pre" or "post". Anything else leaves the filter off.
void applyFilter (const FilterSpec& spec, std::atomic<double>& hz, std::atomic<std::int32_t>& order, std::atomic<std::int32_t>& place)
{
    const int placement = spec.placement == "pre" ? 1 : spec.placement == "post" ? 2 : 0;
    const bool valid = spec.hz > 0.0 && spec.db_per_oct >= 6 && spec.db_per_oct <= 48 && spec.db_per_oct % 6 == 0 && placement != 0;
    hz.store (valid ? spec.hz : 0.0, std::memory_order_relaxed);
    order.store (valid ? spec.db_per_oct / 6 : 0, std::memory_order_relaxed);
    place.store (valid ? placement : 0, std::memory_order_relaxed);
}
} // namespace

float levelGain (double db)
{
    return std::abs (db) < 0.0005 ? 1.0f : static_cast<float> (std::pow (10.0, db / 20.0));
}

RigPlayer::RigPlayer()
{
    curveFrequencies.resize (curvePoints);
    for (int k = 0; k < curvePoints; ++k)
        curveFrequencies[static_cast<std::size_t> (k)] = 20.0 * std::pow (1000.0, k / static_cast<double> (curvePoints - 1));
    curveFrequencies.back() = 20000.0;

    for (std::size_t s = 0; s < 2; ++s)
    {
        live[s].store (&stages[s]);
        captureTrim[s].store (1.0f, std::memory_order_relaxed);
        slotDelay[s].store (0, std::memory_order_relaxed);
    }
}

RigPlayer::~RigPlayer() = default;

void RigPlayer::loadUnit (const RigUnit& unitToPlay, ReadFile reader, Alignment unitAlignment)
{
    unload();

    unit = unitToPlay;
    applyUnitGains();
    applyUnitFilters();
    readFile = std::move (reader);

    const auto& files = unit.captures.files;
    modelOfFile.assign (files.size(), -1);
    for (std::size_t f = 0; f < files.size(); ++f)
    {
        const auto found = std::find_if (models.begin(), models.end(), [&] (const Model& m) { return m.key == files[f].file; });
        modelOfFile[f] = static_cast<int> (found - models.begin());
        if (found == models.end())
            models.push_back ({ files[f].file, nullptr });
    }

    const auto& controls = unit.captures.controls;
    for (const auto& control : controls)
        settings[control.name] = control.defaultValue();

    for (const auto& control : controls)
    {
        int ignored = 0;
        if (control.role != Control::gain || control.sweep <= 0
            || std::none_of (control.values.begin(), control.values.end(), [&] (const std::string& v) { return positionNumber (v, ignored); }))
            continue;
        gainControl = control.name;
        gainSweep = control.sweep;
        int value = 0;
        gainValue = positionNumber (settings[control.name], value) ? value : 0.0;
        break;
    }

    // Settings no capture was taken at: let the first control that can find a capture choose.
    if (planGain (unit, settings, gainControl, gainValue, crossover, crossfadeWidth, overshootDbPerStep).loFile == -1)
        for (const auto& control : controls)
            if (matchFile (unit, settings, control.name, settings[control.name]) != nullptr)
                break;

    for (const auto& section : unit.tone)
        sectionValues[section.name] = section.default_.empty() ? section.reference : section.default_;
    for (const auto& blend : unit.blend)
        blendValues[blend.name] = blend.default_.empty() ? blend.reference : blend.default_;

    alignment = std::move (unitAlignment);
    modelRates.assign (models.size(), std::numeric_limits<double>::quiet_NaN());
    unitKey = unit.captures.rig_id.empty() ? "load:" + std::to_string (generation) : "rig:" + unit.captures.rig_id;

    carryAlignment (alignment, true);
    rebuildDelayTable();

    active = true;
    if (prepared)
        rebuildFilters();
    applySettings();
}

void RigPlayer::unload()
{
    active = false;
    ++generation;
    modelA.store (0, std::memory_order_relaxed);
    modelB.store (0, std::memory_order_relaxed);
    position.store (0.0f, std::memory_order_relaxed);
    installPending.store (false);
    loadFailed.store (0);
    loadRequest.store (0);
    for (std::size_t s = 0; s < 2; ++s)
    {
        live[s].exchange (&stages[s]);
        stages[s].clearModel();
    }
    // The audio thread drops its slots, so that nothing of the old unit is heard again; what it
    // last played fades to silence over a few milliseconds instead of stopping dead.
    resetRequested.store (true);

    models.clear();
    modelOfFile.clear();
    settings.clear();
    sectionValues.clear();
    blendValues.clear();
    gainControl.clear();
    gainSweep = 0;
    gainValue = 0.0;
    gainPlan = {};
    fileA = fileB = -1;
    mixToB = positionA = positionB = inputDbA = inputDbB = 0.0;
    unit = {};
    readFile = {};
    alignment = {};

    for (int placement : { pre, post })
    {
        sectionCurveDb[static_cast<std::size_t> (placement)].clear();
        curveBypass (placement).store (true, std::memory_order_relaxed);
        bandMailboxes[static_cast<std::size_t> (placement)].post ({});
    }
    blendOn.store (false, std::memory_order_relaxed);
    blendFilterBypass.store (true, std::memory_order_relaxed);
    blendDryGain.store (0.0f, std::memory_order_relaxed);
    blendWetGain.store (1.0f, std::memory_order_relaxed);

    applyUnitGains();
    applyUnitFilters();
    positionTrim.store (1.0f, std::memory_order_relaxed);
    for (std::size_t s = 0; s < 2; ++s)
    {
        captureTrim[s].store (1.0f, std::memory_order_relaxed);
        slotDelay[s].store (0, std::memory_order_relaxed);
    }
    modelRates.clear();
}

void RigPlayer::applyUnitFilters()
{
    const bool nam = unit.kind == RigUnit::nam;
    applyFilter (nam ? unit.high_pass : FilterSpec {}, highPassHz, highPassOrder, highPassPlace);
    applyFilter (nam ? unit.low_pass : FilterSpec {}, lowPassHz, lowPassOrder, lowPassPlace);
    filterVersion.fetch_add (1);
}

void RigPlayer::rebuildFilters()
{
    rebuildSectionCurves (pre);
    rebuildBands (pre);
    rebuildSectionCurves (post);
    rebuildBands (post);
    rebuildBlendFilter();
}

void RigPlayer::applyUnitGains()
{
    const bool nam = unit.kind == RigUnit::nam;
    inputLevel.store (nam ? levelGain (unit.input_db) : 1.0f, std::memory_order_relaxed);
    outputLevel.store (nam ? levelGain (unit.output_db) : 1.0f, std::memory_order_relaxed);
}
} // namespace wendmark::rigplayer
