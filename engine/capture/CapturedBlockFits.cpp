#include "capture/CapturedBlock.h"

#include <juce_events/juce_events.h>

#include <algorithm>

// Fits: the captures whose alignment the unit does not declare are measured in the background,
// one job at a time, and merged into the player's alignment as they arrive; finished results are
// kept per device file, so selecting the same file again measures nothing.
namespace kestruneamp::core
{
void CapturedBlock::planFits()
{
    fitPlan.clear();
    fitResults.clear();
    declaredMatches.clear();
    if (! fitsArmed || current == nullptr || ! player.active)
        return;

    const auto& captures = player.unit.captures;
    declaredMatches = wendmark::rigplayer::alignmentOf (captures).cleanMatches;
    const auto declared = [this] (const std::string& name) { return declaredMatches.count (name) != 0; };
    if (std::all_of (captures.files.begin(), captures.files.end(),
                     [&] (const auto& f) { return f.file.empty() || declared (f.file); }))
        return;

    fitKey = current->file.getFullPathName() + "|" + juce::String (current->modified);
    if (const auto cached = fitCache.find (fitKey); cached != fitCache.end())
    {
        if (! cached->second.empty())
            applyFits (cached->second);
        return;
    }

    for (const auto& file : captures.files)
    {
        const auto planned = [&] (const FitAsk& ask) { return ask.captures.files.front().file == file.file; };
        if (file.file.empty() || declared (file.file) || std::any_of (fitPlan.begin(), fitPlan.end(), planned))
            continue;
        FitAsk ask;
        ask.device = current;
        ask.captures = captures;
        ask.captures.files = { file };
        ask.unitInputDb = player.unit.input_db;
        ask.alignment = player.alignment;
        fitPlan.push_back (std::move (ask));
    }
}

void CapturedBlock::serveFit (juce::ThreadPool* pool)
{
    if (pool == nullptr || fitBusy || fitPlan.empty())
        return;

    auto ask = std::make_shared<const FitAsk> (std::move (fitPlan.front()));
    fitPlan.erase (fitPlan.begin());
    fitBusy = true;
    pool->addJob ([ask, alive = lifetime, block = this, generation = fitGeneration] {
        auto result = std::make_shared<const Matches> (fitOne (*ask));
        juce::MessageManager::callAsync ([result, alive, block, generation] {
            const auto token = alive.lock();
            if (token == nullptr)
                return;
            block->fitBusy = false;
            block->takeFits (generation, *result);
        });
    });
}

void CapturedBlock::takeFits (int generation, const Matches& result)
{
    if (generation != fitGeneration)
        return;
    for (const auto& [name, match] : result)
        fitResults[name] = match;
    if (! result.empty())
        applyFits (fitResults);
    if (fitPlan.empty() && ! fitBusy)
        fitCache[fitKey] = fitResults;
}

void CapturedBlock::applyFits (const Matches& result)
{
    auto next = player.alignment;
    next.cleanMatches = declaredMatches;
    for (const auto& entry : result)
        next.cleanMatches.insert (entry); // a declared match always wins
    player.carryAlignment (next, false);
    player.alignment = std::move (next);
    if (player.active)
        player.publishSlotDelays();
    player.rebuildDelayTable();
}
} // namespace kestruneamp::core
