// The selection sync: the amp block, the noise gate and the cabinet brought in line with the
// parameters on every timer tick, one small step at a time, and the amp block's background jobs
// started; and the amp blend handed to the rig player.
#include "SelectionSync.h"

#include "AmpProcessor.h"
#include "CabinetChoice.h"
#include "GainDial.h"
#include "chain/FloatTolerance.h"
#include "chain/Rounding.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kestruneamp
{
namespace
{
// A parameter's raw value, when the layout has it.
std::optional<float> read (const std::atomic<float>* value)
{
    if (value == nullptr)
        return std::nullopt;
    return value->load (std::memory_order_relaxed);
}

bool namedBoost (const core::CapturedBlock::Selector& selector)
{
    return selector.name.trim().equalsIgnoreCase ("boost");
}
} // namespace

SelectionSync::SelectionSync (AmpProcessor& processor, juce::ThreadPool& pool, CabinetChoice& cabinetChoice)
    : owner (processor), capturePool (pool), cabinet (cabinetChoice)
{
}

void SelectionSync::syncSelections()
{
    const auto& raw = owner.rawParameters();
    auto& parameters = owner.parameters();
    auto& chain = owner.renderChain();
    auto& block = owner.capturedBlock();
    auto& last = block.lastApplied();
    const bool bassChain = owner.getProduct().chainKind == 1;
    const bool messageThread = juce::MessageManager::existsAndIsCurrentThread();

    // Device: its unit goes into a player of its own, which everything below then works on.
    if (const auto d = read (parameters.getRawParameterValue ("preamp_device")); d && roundHalfEven (*d) != block.selectedIndex())
        block.select (roundHalfEven (*d));
    auto& player = block.player();

    // Boost selector: a unit with a boost of its own keeps the processor's boost off.
    auto selectors = block.selectors();
    std::int32_t boost = -1;
    if (! selectors.isEmpty() && namedBoost (selectors.getReference (0)))
        boost = 0;
    else if (selectors.size() > 1 && namedBoost (selectors.getReference (1)))
        boost = 1;
    boostSelectorIndex.store (boost, std::memory_order_relaxed);
    const bool boostOn = boost == -1 && read (raw.rawPreampBoost).value_or (0.0f) > 0.5f && ! bassChain;

    // Universal EQ: on the bass chain exactly when the device brings no tone sections of its own.
    const auto eqMode = read (raw.rawPreampEqMode);
    if (bassChain || eqMode)
    {
        const bool universal = bassChain ? ! block.ownTone() : roundHalfEven (*eqMode) == 1;
        if (universal != last.universalEq)
        {
            last.universalEq = universal;
            if (universal)
                block.applyToneSections();
            else
                last.measurements.fill (-1.0f);
        }
    }

    // Selectors.
    selectors = block.selectors();
    const std::array<const std::atomic<float>*, 2> selectorValues { raw.rawPreampSel1, raw.rawPreampSel2 };
    for (int i = 0; i < std::min (2, selectors.size()); ++i)
    {
        const auto value = read (selectorValues[static_cast<std::size_t> (i)]);
        if (! value)
            continue;
        const auto& selector = selectors.getReference (i);
        const int c = std::clamp (roundHalfEven (*value), 0, std::max (0, selector.choices.size() - 1));
        auto& lastChoice = last.selectors[static_cast<std::size_t> (i)];
        if (c != lastChoice)
        {
            lastChoice = c;
            player.setControlText (selector.name.toStdString(), selector.choices[c].toStdString());
        }
    }

    // Smoothing.
    if (const auto smooth = read (raw.rawPreampSmooth))
    {
        const bool s = *smooth > 0.5f;
        if (s != last.smooth)
        {
            last.smooth = s;
            player.setSmoothing (s);
            last.gain = -1.0f;
        }
    }

    // Gain.
    const auto& values = player.controlValues();
    if (! player.appliedUnit().active)
    {
        chain.setBoostDb (0.0f);
    }
    else if (const auto g = read (raw.rawPreampGain))
    {
        if (! values.gainControl.empty())
        {
            chain.setCaptureInputGain (1.0f);
            if (valuesDiffer (*g, last.gain) || boostOn != lastBoost)
            {
                last.gain = *g;
                lastBoost = boostOn;
                std::vector<double> positions;
                for (const auto& entry : values.gainPlan.entries)
                    positions.push_back (entry.position);
                const auto dial = GainDial::of (*g, values.gainSweep, positions, last.smooth, boostOn);
                chain.setBoostDb (dial.extraDb);
                player.setControlValue (values.gainControl, dial.position);
            }
        }
        else
        {
            const float v = (*g - 5.0f) * 4.0f;
            chain.setCaptureInputGain (v > -100.0f ? std::pow (10.0f, v / 20.0f) : 0.0f);
            chain.setBoostDb (boostOn ? 6.0f : 0.0f);
        }
    }

    // Measurements: the tone positions of the unit's first six sections.
    if (! last.universalEq && player.appliedUnit().active)
    {
        const auto sections = player.allSections();
        for (int n = 1; n <= std::min<int> (6, static_cast<int> (sections.size())); ++n)
        {
            const auto m = read (parameters.getRawParameterValue ("preamp_meas" + juce::String (n)));
            auto& lastValue = last.measurements[static_cast<std::size_t> (n - 1)];
            if (! m || ! valuesDiffer (*m, lastValue))
                continue;
            lastValue = *m;
            const auto& section = sections[static_cast<std::size_t> (n - 1)];
            const double v = std::clamp (static_cast<double> (*m), 0.0, 1.0);
            if (section.sweep > 0)
            {
                player.setControlValue (section.name, section.sweep * v);
            }
            else if (! section.positions.empty())
            {
                const auto top = static_cast<double> (section.positions.size() - 1);
                const auto k = static_cast<std::size_t> (std::clamp (roundHalfEven (static_cast<float> (v * top)), 0, static_cast<int> (top)));
                player.setControlText (section.name, section.positions[k].value);
            }
        }
    }

    // Garbage, pending filters, then the background jobs.
    block.collectGarbage();
    block.pump (&capturePool);
    block.serveFit (&capturePool);

    if (raw.rawAmpBlendWet != nullptr && messageThread)
        updateAmpBlend();
    owner.checkBypassWires();

    if (raw.rawGateDecay != nullptr)
        chain.syncGateDecay (raw.rawGateDecay->load (std::memory_order_relaxed));

    // Cabinet: its shaping, then its choice (a factory response the user picks drops the user
    // response; the first pass after a state load keeps what the state restored).
    cabinet.sync (true);

    if (messageThread)
        cabinet.finishStagedResponse();
}

void SelectionSync::updateAmpBlend()
{
    const std::lock_guard<std::mutex> guard (blendMutex);
    const auto& raw = owner.rawParameters();
    auto& block = owner.capturedBlock();
    auto& last = block.lastApplied();

    float wet = read (raw.rawAmpBlendWet).value_or (1.0f);
    if (const auto* engine = owner.productEngine())
        if (const auto override = engine->blendOverride())
            wet = *override;
    const float hz = owner.getProduct().blendAt20kHz ? 20000.0f : read (raw.rawAmpBlendHz).value_or (last.splitHz);

    // The fits plan over the captured block's message-side records: a host's preparation on a
    // thread of its own takes the blend without them, and the message thread's next update arms them.
    if (juce::MessageManager::existsAndIsCurrentThread())
        block.armFits();

    // A change within the float tolerance is no change, and a value that is not a number never is.
    const float share = 1.0f - wet;
    if (! std::isnan (share) && valuesDiffer (share, last.cleanShare))
    {
        last.cleanShare = share;
        if (std::isfinite (share))
            block.setCleanShare (std::clamp (share, 0.0f, 1.0f));
    }
    if (! std::isnan (hz) && valuesDiffer (hz, last.splitHz))
    {
        last.splitHz = hz;
        if (std::isfinite (hz))
            block.setCleanSplitHz (hz >= 20000.0f ? 20000.0f : hz < 20.0f ? 20.0f
                                                                          : std::min (hz, 2000.0f));
    }
}
} // namespace kestruneamp
