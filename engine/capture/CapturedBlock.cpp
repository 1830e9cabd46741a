#include "capture/CapturedBlock.h"
#include "chain/Rounding.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
juce::String selectorParamId (const char* prefix, int n)
{
    return juce::String (prefix) + "_sel" + juce::String (n + 1);
}
} // namespace kestruneamp

namespace kestruneamp::core
{
namespace
{
using wendmark::rigplayer::RigPlayer;
using wendmark::rigplayer::RigUnit;
using wendmark::rigplayer::Section;

juce::String idOf (const device::DeviceLibrary::Pack& pack)
{
    return pack.name.isNotEmpty() ? pack.name : pack.alias;
}

bool countsAsOwnTone (const Section& section)
{
    if (section.sweep <= 0)
        return std::any_of (section.positions.begin(), section.positions.end(),
                            [] (const Section::Position& p) { return ! p.sections.empty(); });

    const auto& t = section.trusted;
    const bool noRange = ! (t.lo_hz > 0.0) && ! (t.hi_hz > 0.0) && t.lo_index == 0 && t.hi_index == 0;
    const bool inOrder = t.lo_index <= t.hi_index && (! (t.hi_hz > 0.0) || t.lo_hz < t.hi_hz);
    return ! section.sections.empty() || t.levels < 2 || noRange || inOrder;
}
} // namespace

RigPlayer::ReadFile CapturedBlock::readerOf (std::shared_ptr<const Pack> device)
{
    return [device = std::move (device)] (const std::string& name) {
        const auto block = device::DeviceLibrary::readPackFile (*device, juce::String::fromUTF8 (name.c_str()));
        const auto* data = static_cast<const std::byte*> (block.getData());
        return std::vector<std::byte> (data, data + block.getSize());
    };
}

void CapturedBlock::setDevices (juce::Array<Pack> devices)
{
    list = std::move (devices);
}

void CapturedBlock::select (int index)
{
    chosenIndex = index;
    const bool inList = index >= 0 && index < list.size();
    // The unit goes into a player of its own; the one sounding plays on until it is ready.
    auto& rig = beginSelection();
    if (! inList && list.isEmpty())
    {
        chosenId = {};
        chosen.reset();
        ++fitState.generation;
        fitState.plan.clear();
        rig.unload();
        endSelection();
        ownToneFlag.store (hasOwnTone());
        return;
    }

    const auto& device = list.getReference (inList ? index : 0);
    chosenId = idOf (device);
    auto copy = std::make_shared<const Pack> (device);

    const auto& chain = copy->rig.chain;
    const auto unit = std::find_if (chain.begin(), chain.end(), [] (const RigUnit& u) { return u.kind == RigUnit::nam; });
    if (unit != chain.end() && ! unit->captures.files.empty())
        rig.loadUnit (*unit, readerOf (copy), wendmark::rigplayer::alignmentOf (unit->captures));
    else
        rig.unload();

    rig.setSmoothing (applied.smooth);
    endSelection();

    chosen = std::move (copy);
    ++fitState.generation;
    planFits();
    if (applied.universalEq)
        applyToneSections();

    applied.gain = -1.0f;
    applied.measurements.fill (-1.0f);
    applied.selectors = { -1, -1 };
    ownToneFlag.store (hasOwnTone());
}

juce::Array<CapturedBlock::Selector> CapturedBlock::selectors() const
{
    juce::Array<Selector> result;
    const auto& rig = player();
    if (! rig.appliedUnit().active)
        return result;

    for (const auto& control : rig.appliedUnit().unit.captures.controls)
    {
        if (control.role == wendmark::rigplayer::Control::gain || control.values.size() < 2)
            continue;
        Selector selector;
        selector.name = juce::String::fromUTF8 (control.name.c_str());
        for (const auto& value : control.values)
            selector.choices.add (juce::String::fromUTF8 (value.c_str()));
        const auto found = std::find (control.values.begin(), control.values.end(), control.defaultValue());
        selector.index = found != control.values.end() ? static_cast<int> (found - control.values.begin()) : 0;
        result.add (selector);
    }
    return result;
}

bool CapturedBlock::hasOwnTone() const
{
    const auto sections = player().allSections();
    return std::any_of (sections.begin(), sections.end(), countsAsOwnTone);
}

void CapturedBlock::applyToneSections()
{
    auto& rig = player();
    for (const auto& section : rig.allSections())
        rig.setControlText (section.name, section.reference);
}

juce::String CapturedBlock::measurementPositionName (int section, float value) const
{
    const auto sections = player().allSections();
    if (section < 0 || static_cast<std::size_t> (section) >= sections.size())
        return {};
    const auto& s = sections[static_cast<std::size_t> (section)];
    if (s.sweep > 0 || s.positions.empty() || ! std::isfinite (value))
        return {};
    const auto last = static_cast<double> (s.positions.size() - 1);
    const auto k = static_cast<std::size_t> (std::clamp (roundHalfEven (static_cast<float> (static_cast<double> (value) * last)), 0, static_cast<int> (last)));
    return juce::String::fromUTF8 (s.positions[k].value.c_str());
}

void CapturedBlock::pump (juce::ThreadPool* pool)
{
    // The players the audio thread has left give their captures back; the latency reported then
    // is the unit's that sounds.
    bool released = false;
    const auto current = roles();
    for (int p = 0; p < playerCount; ++p)
        if (auto& left = rigs[static_cast<std::size_t> (p)]; ! current.inPlay (p) && left.appliedUnit().active)
        {
            left.unload();
            released = true;
        }
    if (released && loadedCallback)
        loadedCallback();

    if (pool == nullptr)
        return;
    auto& rig = player();
    auto job = rig.takeLoadJob();
    if (! job)
        return;

    auto shared = std::make_shared<RigPlayer::LoadJob> (std::move (*job));
    pool->addJob ([shared, alive = lifetime, target = &rig, block = this] {
        auto loaded = std::make_shared<RigPlayer::Loaded> (RigPlayer::runLoadJob (std::move (*shared)));
        juce::MessageManager::callAsync ([loaded, alive, target, block] {
            const auto token = alive.lock();
            if (token == nullptr)
                return;
            target->onLoaded (std::move (*loaded));
            if (block->loadedCallback)
                block->loadedCallback();
        });
    });
}
} // namespace kestruneamp::core
