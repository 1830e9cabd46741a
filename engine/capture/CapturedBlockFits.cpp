#include "capture/CapturedBlock.h"

#include <juce_events/juce_events.h>

#include <algorithm>

// Fits: the captures whose alignment the unit does not declare are measured in the background,
// one job at a time, and merged into the player's alignment as they arrive; finished results are
// kept per device file, so selecting the same file again measures nothing.
namespace kestruneamp::core
{
void CapturedBlock::armFits()
{
    if (fitState.armed)
        return;
    fitState.armed = true;
    planFits();
}

void CapturedBlock::planFits()
{
    auto& plan = fitState.plan;
    plan.clear();
    fitState.results.clear();
    fitState.declared.clear();
    const auto& rig = player();
    if (! fitState.armed || chosen == nullptr || ! rig.appliedUnit().active)
        return;

    const auto& unit = rig.appliedUnit().unit;
    const auto& captures = unit.captures;
    fitState.declared = wendmark::rigplayer::alignmentOf (captures).cleanMatches;
    const auto declared = [this] (const std::string& name) { return fitState.declared.count (name) != 0; };
    if (std::all_of (captures.files.begin(), captures.files.end(),
                     [&] (const auto& f) { return f.file.empty() || declared (f.file); }))
        return;

    fitState.key = chosen->file.getFullPathName() + "|" + juce::String (chosen->modified);
    if (const auto cached = fitState.cache.find (fitState.key); cached != fitState.cache.end())
    {
        if (! cached->second.empty())
            applyFits (cached->second);
        return;
    }

    for (const auto& file : captures.files)
    {
        const auto planned = [&] (const FitAsk& ask) { return ask.captures.files.front().file == file.file; };
        if (file.file.empty() || declared (file.file) || std::any_of (plan.begin(), plan.end(), planned))
            continue;
        FitAsk ask;
        ask.device = chosen;
        ask.captures = captures;
        ask.captures.files = { file };
        ask.unitInputDb = unit.input_db;
        ask.alignment = rig.alignment();
        plan.push_back (std::move (ask));
    }
}

void CapturedBlock::serveFit (juce::ThreadPool* pool)
{
    auto& plan = fitState.plan;
    if (pool == nullptr || fitState.busy || plan.empty())
        return;

    auto ask = std::make_shared<const FitAsk> (std::move (plan.front()));
    plan.erase (plan.begin());
    fitState.busy = true;
    pool->addJob ([ask, alive = lifetime, block = this, generation = fitState.generation] {
        auto result = std::make_shared<const Matches> (fitOne (*ask));
        juce::MessageManager::callAsync ([result, alive, block, generation] {
            const auto token = alive.lock();
            if (token == nullptr)
                return;
            block->fitState.busy = false;
            block->takeFits (generation, *result);
        });
    });
}

void CapturedBlock::takeFits (int generation, const Matches& result)
{
    if (generation != fitState.generation)
        return;
    for (const auto& [name, match] : result)
        fitState.results[name] = match;
    if (! result.empty())
        applyFits (fitState.results);
    if (fitState.plan.empty() && ! fitState.busy)
        fitState.cache[fitState.key] = fitState.results;
}

void CapturedBlock::applyFits (const Matches& result)
{
    auto& rig = player();
    auto next = rig.alignment();
    next.cleanMatches = fitState.declared;
    for (const auto& entry : result)
        next.cleanMatches.insert (entry); // a declared match always wins
    rig.replaceAlignment (std::move (next));
}
} // namespace kestruneamp::core
