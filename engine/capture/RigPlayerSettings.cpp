#include "capture/RigPlayer.h"

#include <algorithm>
#include <cmath>

// The player's setters: the controls choose the captures, the gain dial spreads them over the two
// slots, and sections and blends take their values.
namespace wendmark::rigplayer
{
namespace
{
template <typename Element>
const Element* firstNamed (const std::vector<Element>& list, const std::string& name, bool (*accept) (const Element&))
{
    const auto found = std::find_if (list.begin(), list.end(), [&] (const Element& e) { return e.name == name && accept (e); });
    return found == list.end() ? nullptr : &*found;
}

template <typename Element>
bool anyElement (const Element&)
{
    return true;
}

template <typename Element>
bool swept (const Element& e)
{
    return e.sweep > 0;
}

// A dial value as the position text of a numbered travel: clamped and rounded, halves away from 0.
std::string stepText (double value, int sweep) { return std::to_string (static_cast<int> (std::round (std::clamp (value, 0.0, static_cast<double> (sweep))))); }
} // namespace

bool RigPlayer::setControlValue (const std::string& name, double value)
{
    const MessageSideLock guard (messageSide);
    // A value that is not a number would reach the audio thread as a level that is not one.
    if (! applied.active || ! std::isfinite (value))
        return false;

    if (! values.gainControl.empty() && values.gainControl == name)
    {
        values.gainValue = std::clamp (value, 0.0, static_cast<double> (values.gainSweep));
        applySettings();
        return true;
    }

    const auto& unit = applied.unit;
    if (const auto* control = firstNamed (unit.captures.controls, name, anyElement<Control>))
    {
        const std::string* nearest = nullptr;
        double distance = 0.0;
        for (const auto& text : control->values)
        {
            int number = 0;
            if (positionNumber (text, number) && (nearest == nullptr || std::abs (number - value) < distance))
            {
                nearest = &text;
                distance = std::abs (number - value);
            }
        }
        return nearest != nullptr && setControlText (name, *nearest);
    }

    if (const auto* section = firstNamed (unit.tone, name, swept<Section>))
    {
        values.sectionValues[name] = stepText (value, section->sweep);
        if (host.prepared)
            rebuildSection (*section);
        return true;
    }

    if (const auto* blend = firstNamed (unit.blend, name, swept<Blend>))
    {
        values.blendValues[name] = stepText (value, blend->sweep);
        setBlendGains();
        return true;
    }
    return false;
}

bool RigPlayer::setControlText (const std::string& name, const std::string& text)
{
    const MessageSideLock guard (messageSide);
    if (! applied.active)
        return false;

    const auto& unit = applied.unit;
    if (firstNamed (unit.captures.controls, name, anyElement<Control>) != nullptr)
    {
        if (! values.gainControl.empty() && values.gainControl == name)
        {
            int number = 0;
            return positionNumber (text, number) && setControlValue (name, number);
        }
        if (matchFile (unit, values.settings, name, text) == nullptr)
            return false;
        applySettings();
        return true;
    }

    if (const auto* section = firstNamed (unit.tone, name, anyElement<Section>))
    {
        const auto& positions = section->positions;
        if (section->sweep < 1 && ! positions.empty()
            && std::none_of (positions.begin(), positions.end(), [&] (const Section::Position& p) { return p.value == text; }))
            return false;
        values.sectionValues[name] = text;
        if (host.prepared)
            rebuildSection (*section);
        return true;
    }

    if (firstNamed (unit.blend, name, anyElement<Blend>) != nullptr)
    {
        values.blendValues[name] = text;
        setBlendGains();
        return true;
    }
    return false;
}

void RigPlayer::applySettings()
{
    const MessageSideLock guard (messageSide);
    applyUnitGains();
    values.gainPlan = planGain (applied.unit, values.settings, values.gainControl, values.gainValue, values.crossover,
                                values.crossfadeWidth, values.overshootDbPerStep);
    const auto& plan = values.gainPlan;
    const auto& files = applied.unit.captures.files;
    const auto valid = [] (int index, std::size_t size) { return index >= 0 && static_cast<std::size_t> (index) < size; };

    // Captures at even plan indices play in slot A and odd ones in slot B, so that a capture keeps
    // its slot while the gain moves past it.
    if (plan.loFile == -1)
    {
        pair.fileA = pair.fileB = -1;
        pair.mixToB = pair.positionA = pair.positionB = 0.0;
    }
    else if (plan.loIndex < 0)
    {
        pair.fileA = plan.loFile;
        pair.fileB = plan.hiFile;
        pair.mixToB = plan.fraction;
        pair.positionA = pair.positionB = 0.0;
    }
    else
    {
        const bool odd = plan.loIndex % 2 == 1;
        pair.fileA = odd ? plan.hiFile : plan.loFile;
        pair.fileB = odd ? plan.loFile : plan.hiFile;
        pair.mixToB = odd ? 1.0 - plan.fraction : plan.fraction;
        pair.positionA = plan.entries[static_cast<std::size_t> (odd ? plan.hiIndex : plan.loIndex)].position;
        pair.positionB = plan.entries[static_cast<std::size_t> (odd ? plan.loIndex : plan.hiIndex)].position;
    }
    pair.inputDbA = valid (pair.fileA, files.size()) ? files[static_cast<std::size_t> (pair.fileA)].input_db : 0.0;
    pair.inputDbB = valid (pair.fileB, files.size()) ? files[static_cast<std::size_t> (pair.fileB)].input_db : 0.0;

    auto& wanted = cells.wanted;
    if (pair.fileA == -1)
    {
        wanted.modelA.store (0, std::memory_order_relaxed);
        wanted.modelB.store (0, std::memory_order_relaxed);
        wanted.position.store (0.0f, std::memory_order_relaxed);
        return;
    }

    const auto& modelOfFile = applied.modelOfFile;
    const auto modelOf = [&] (int file) -> std::uint64_t {
        return valid (file, modelOfFile.size()) ? static_cast<std::uint64_t> (modelOfFile[static_cast<std::size_t> (file)] + 1) : 0;
    };
    wanted.modelA.store (modelOf (pair.fileA), std::memory_order_relaxed);
    wanted.modelB.store (modelOf (pair.fileB), std::memory_order_relaxed);
    wanted.position.store (std::clamp (static_cast<float> (pair.mixToB), 0.0f, 1.0f), std::memory_order_relaxed);

    auto& levels = cells.levels;
    levels.captureTrim[0].store (levelGain (pair.inputDbA), std::memory_order_relaxed);
    levels.captureTrim[1].store (levelGain (pair.inputDbB), std::memory_order_relaxed);
    levels.positionTrim.store (levelGain (plan.overshootDb), std::memory_order_relaxed);

    publishSlotDelays();

    // The gain control shows the setting of the capture the dial rests on.
    const auto& gainControl = values.gainControl;
    if (! gainControl.empty() && valid (plan.loFile, files.size()))
    {
        const auto& fileSettings = files[static_cast<std::size_t> (plan.loFile)].settings;
        if (const auto found = fileSettings.find (gainControl); found != fileSettings.end())
            values.settings[gainControl] = found->second;
    }
}

void RigPlayer::setSmoothing (bool smooth)
{
    const MessageSideLock guard (messageSide);
    values.crossover = 0.5;
    values.crossfadeWidth = smooth ? 1.0 : 0.0;
    if (applied.active)
        applySettings();
}
} // namespace wendmark::rigplayer
