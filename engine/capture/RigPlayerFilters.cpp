#include "capture/MinimumPhaseFir.h"
#include "capture/RigBands.h"
#include "capture/RigPlayer.h"
#include "capture/SectionCurves.h"

#include <algorithm>

// The unit's filters, designed on the message thread: the EQ bands and measured curves of its tone
// sections, its blend's dry path and gains, and its high-pass and low-pass, each handed to the
// audio thread through its own cell, mailbox or convolver.
namespace wendmark::rigplayer
{
namespace
{
// A high-pass or low-pass description in force: a positive corner, 6 to 48 dB per octave in steps
// of 6, placed exactly "pre" or "post". Anything else leaves the filter off.
void applyFilter (const FilterSpec& spec, RigPlayer::HandOver::Filters::Unit& cell)
{
    const int placement = spec.placement == "pre" ? 1 : spec.placement == "post" ? 2
                                                                                 : 0;
    const bool valid = spec.hz > 0.0 && spec.db_per_oct >= 6 && spec.db_per_oct <= 48 && spec.db_per_oct % 6 == 0 && placement != 0;
    cell.hz.store (valid ? spec.hz : 0.0, std::memory_order_relaxed);
    cell.order.store (valid ? spec.db_per_oct / 6 : 0, std::memory_order_relaxed);
    cell.place.store (valid ? placement : 0, std::memory_order_relaxed);
}
} // namespace

void RigPlayer::applyUnitFilters()
{
    const MessageSideLock guard (messageSide);
    const auto& unit = applied.unit;
    const bool nam = unit.kind == RigUnit::nam;
    applyFilter (nam ? unit.high_pass : FilterSpec {}, cells.filters.highPass);
    applyFilter (nam ? unit.low_pass : FilterSpec {}, cells.filters.lowPass);
    cells.filters.version.fetch_add (1);
}

void RigPlayer::rebuildFilters()
{
    rebuildSectionCurves (pre);
    rebuildBands (pre);
    rebuildSectionCurves (post);
    rebuildBands (post);
    rebuildBlendFilter();
}

void RigPlayer::rebuildSection (const Section& section)
{
    const auto& positions = section.positions;
    const bool ownBands = ! section.sections.empty();

    // A selector whose frequency other sections' bands follow.
    if (! positions.empty() && ! ownBands && positions.front().hz > 0.0)
    {
        rebuildBands (pre);
        rebuildBands (post);
        return;
    }

    const int placement = section.placement == "pre" ? pre : section.placement == "post" ? post
                                                                                         : -1;
    if (placement < 0)
        return;
    const bool positionBands = std::any_of (positions.begin(), positions.end(), [] (const Section::Position& p) { return ! p.sections.empty(); });
    if (! ownBands && ! positionBands)
        rebuildSectionCurves (placement);
    else
        rebuildBands (placement);
}

void RigPlayer::rebuildBands (int placement)
{
    const MessageSideLock guard (messageSide);
    const auto p = static_cast<std::size_t> (placement);
    auto bands = designBands (applied.unit.tone, values.sectionValues, placement, host.hostRate);
    tone.bandCoefficients[p] = std::move (bands.coefficients);
    tone.droppedBands = bands.dropped;
    cells.bandMailboxes[p].post (bands.set);
}

void RigPlayer::rebuildSectionCurves (int placement)
{
    const MessageSideLock guard (messageSide);
    const auto p = static_cast<std::size_t> (placement);
    auto sum = summedSectionCurve (applied.unit.tone, values.sectionValues, placement, tone.curveFrequencies);
    if (! sum.empty())
    {
        tone.sectionFir[p] = designMinimumPhaseFir (sum, tone.curveFrequencies, host.hostRate);
        tone.sectionCurveDb[p] = std::move (sum);
    }
    else
    {
        tone.sectionCurveDb[p].clear();
        tone.sectionFir[p].clear();
    }
    handOverFir (placement, tone.sectionFir[p], cells.filters.curveBypass[p]);
}

void RigPlayer::rebuildBlendFilter()
{
    const MessageSideLock guard (messageSide);
    const auto& blends = applied.unit.blend;
    tone.blendFir.clear();
    cells.filters.blendOn.store (! blends.empty(), std::memory_order_relaxed);
    if (blends.empty())
    {
        cells.filters.blendFilterBypass.store (true, std::memory_order_relaxed);
        setBlendGains();
        return;
    }

    std::vector<double> curve, frequencies;
    if (blendDryCurve (blends.front(), curve, frequencies))
        tone.blendFir = designMinimumPhaseFir (curve, frequencies, host.hostRate);
    handOverFir (2, tone.blendFir, cells.filters.blendFilterBypass);
    setBlendGains();
}

void RigPlayer::setBlendGains()
{
    const auto& blends = applied.unit.blend;
    auto& levels = cells.levels;
    if (blends.empty())
    {
        levels.blendDryGain.store (0.0f, std::memory_order_relaxed);
        levels.blendWetGain.store (1.0f, std::memory_order_relaxed);
        return;
    }
    const auto& first = blends.front();
    const auto [dry, wet] = first.gainsAt (values.blendValues[first.name]);
    levels.blendDryGain.store (static_cast<float> (std::clamp (dry, -4.0, 4.0)), std::memory_order_relaxed);
    levels.blendWetGain.store (static_cast<float> (std::clamp (wet, 0.0, 4.0)), std::memory_order_relaxed);
}

void RigPlayer::handOverFir (int convolver, const std::vector<float>& taps, std::atomic<bool>& bypass)
{
    // Before the player is prepared the taps are kept; prepare designs and hands them over again.
    if (taps.empty() || ! host.prepared)
    {
        bypass.store (true, std::memory_order_relaxed);
        return;
    }
    convolvers[static_cast<std::size_t> (convolver)].setImpulseResponse (taps.data(), static_cast<std::int32_t> (taps.size()),
                                                                         host.hostRate);
    bypass.store (false, std::memory_order_relaxed);
}
} // namespace wendmark::rigplayer
