#include "capture/RigGainPlan.h"

#include <algorithm>

namespace wendmark::rigplayer
{
namespace
{
// A setting that is not written reads as empty text on both sides of a comparison.
const std::string& settingOf (const TextMap& settings, const std::string& control)
{
    static const std::string none;
    const auto found = settings.find (control);
    return found == settings.end() ? none : found->second;
}

// The share of the upper capture at a fraction m of the way between two: a linear crossfade of
// width × the gap around the crossover point, or a hard switch at it for width 0.
double crossfadeAt (double m, double crossoverPoint, double width)
{
    const double c = std::clamp (crossoverPoint, 0.01, 0.99);
    const double w = std::clamp (width, 0.0, 1.0);
    const double lower = c * w;
    const double upper = (1.0 - c) * w;

    if (lower == 0.0 && upper == 0.0)
        return m < c ? 0.0 : 1.0;
    if (m < c)
        return lower == 0.0 ? 0.0 : std::clamp ((m - (c - lower)) * 0.5 / lower, 0.0, 0.5);
    return upper == 0.0 ? 1.0 : std::clamp ((m - c) * 0.5 / upper + 0.5, 0.5, 1.0);
}

std::vector<GainPlan::Entry> dialEntries (const RigUnit& unit, const TextMap& settings, const std::string& gainControlName)
{
    std::vector<GainPlan::Entry> entries;
    const auto& files = unit.captures.files;
    for (std::size_t f = 0; f < files.size(); ++f)
    {
        const auto& fileSettings = files[f].settings;
        const auto gain = fileSettings.find (gainControlName);
        int position = 0;
        if (gain == fileSettings.end() || ! positionNumber (gain->second, position))
            continue;

        const auto& controls = unit.captures.controls;
        const bool sameOthers = std::all_of (controls.begin(), controls.end(), [&] (const Control& c) {
            return c.name == gainControlName || settingOf (fileSettings, c.name) == settingOf (settings, c.name);
        });
        // The first capture at a position wins.
        const bool taken = std::any_of (entries.begin(), entries.end(), [&] (const auto& e) { return e.position == position; });
        if (sameOthers && ! taken)
            entries.push_back ({ static_cast<int> (f), static_cast<double> (position) });
    }
    std::stable_sort (entries.begin(), entries.end(), [] (const auto& a, const auto& b) { return a.position < b.position; });
    return entries;
}
} // namespace

GainPlan planGain (const RigUnit& unit, const TextMap& settings, const std::string& gainControlName, double value,
                   double crossoverPoint, double width, double overshootPerStep)
{
    GainPlan plan;
    plan.value = value;
    if (! gainControlName.empty())
        plan.entries = dialEntries (unit, settings, gainControlName);

    if (plan.entries.empty())
    {
        const auto& files = unit.captures.files;
        const auto exact = std::find_if (files.begin(), files.end(), [&] (const CaptureFile& f) { return f.settings == settings; });
        if (exact != files.end())
            plan.loFile = plan.hiFile = static_cast<int> (exact - files.begin());
        return plan;
    }

    const auto& entries = plan.entries;
    const auto last = static_cast<int> (entries.size()) - 1;
    if (! (value > entries.front().position))
    {
        plan.loIndex = plan.hiIndex = 0;
        plan.indexOvershootDb = overshootPerStep * (value - entries.front().position);
    }
    else if (value >= entries.back().position)
    {
        plan.loIndex = plan.hiIndex = last;
        plan.indexOvershootDb = overshootPerStep * (value - entries.back().position);
    }
    else
    {
        int j = 0;
        while (j + 1 < last && ! (value < entries[static_cast<std::size_t> (j + 1)].position))
            ++j;
        const double lo = entries[static_cast<std::size_t> (j)].position;
        const double gap = entries[static_cast<std::size_t> (j + 1)].position - lo;
        plan.loIndex = j;
        plan.hiIndex = j + 1;
        plan.indexFraction = crossfadeAt (gap > 0.0 ? (value - lo) / gap : 0.0, crossoverPoint, width);
    }

    plan.loFile = entries[static_cast<std::size_t> (plan.loIndex)].file;
    plan.hiFile = entries[static_cast<std::size_t> (plan.hiIndex)].file;
    plan.fraction = plan.indexFraction;
    plan.overshootDb = plan.indexOvershootDb;
    return plan;
}

const CaptureFile* matchFile (const RigUnit& unit, TextMap& settings, const std::string& control, const std::string& text)
{
    const auto& files = unit.captures.files;
    if (files.empty())
        return nullptr;

    const auto previous = settings.find (control);
    const bool had = previous != settings.end();
    const std::string oldText = had ? previous->second : std::string {};
    settings[control] = text;

    for (const auto& file : files)
        if (file.settings == settings)
            return &file;

    // Among the captures at that value, the one that keeps most other controls where they are,
    // then the one that has most of them at their defaults.
    const auto& controls = unit.captures.controls;
    std::vector<std::string> defaults;
    for (const auto& c : controls)
        defaults.push_back (c.defaultValue());

    const CaptureFile* best = nullptr;
    int bestScore = -1;
    int bestDefaults = -1;
    for (const auto& file : files)
    {
        const auto value = file.settings.find (control);
        if (value == file.settings.end() || value->second != text)
            continue;

        int score = 0;
        int atDefault = 0;
        for (std::size_t i = 0; i < controls.size(); ++i)
        {
            if (controls[i].name == control)
                continue;
            const auto& own = settingOf (file.settings, controls[i].name);
            if (own == settingOf (settings, controls[i].name))
                score += 4;
            else if (own == defaults[i])
                score += 1;
            atDefault += own == defaults[i] ? 1 : 0;
        }
        if (score > bestScore || (score == bestScore && atDefault > bestDefaults))
        {
            best = &file;
            bestScore = score;
            bestDefaults = atDefault;
        }
    }

    if (best != nullptr)
    {
        settings = best->settings;
        return best;
    }
    if (had)
        settings[control] = oldText;
    else
        settings.erase (control);
    return nullptr;
}
} // namespace wendmark::rigplayer
