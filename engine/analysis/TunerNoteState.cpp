// The note state machine over the level history, and the mains-hum test: a tone that starts
// without a pluck, or stops decaying and holds its level, counts as sustained; a sustained tone on
// a low harmonic of 50 or 60 Hz is hum.
#include "TunerTrack.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
const TunerTrack::LevelEntry& TunerTrack::entry (int age) const noexcept
{
    return levelHistory[static_cast<std::size_t> ((historyHead - age + levelHistorySize) % levelHistorySize)];
}

const TunerTrack::LevelEntry* TunerTrack::entryNear (std::int32_t now, std::int32_t ageMs) const noexcept
{
    const LevelEntry* best = nullptr;
    std::int32_t bestDistance = 0;
    for (int k = 0; k < historyCount; ++k)
    {
        const auto& e = entry (k);
        const std::int32_t distance = std::abs (elapsedMs (now, e.ms) - ageMs);
        if (distance <= 30 && (best == nullptr || distance < bestDistance))
        {
            best = &e;
            bestDistance = distance;
        }
    }
    return best;
}

bool TunerTrack::levelSpan (std::int32_t now, std::int32_t minAge, std::int32_t maxAge, float& lowest, float& highest) const noexcept
{
    bool any = false;
    for (int k = 0; k < historyCount; ++k)
    {
        const auto& e = entry (k);
        const std::int32_t age = elapsedMs (now, e.ms);
        if (age < minAge || age > maxAge)
            continue;
        lowest = any ? std::min (lowest, e.levelDb) : e.levelDb;
        highest = any ? std::max (highest, e.levelDb) : e.levelDb;
        any = true;
    }
    return any;
}

bool TunerTrack::flatWithin (std::int32_t now, std::int32_t maxAge, float span) const noexcept
{
    float lowest = 0.0f, highest = 0.0f;
    return levelSpan (now, 0, maxAge, lowest, highest) && highest - lowest <= span;
}

bool TunerTrack::slope (std::int32_t now, std::int32_t window, double& dbPerSecond) const noexcept
{
    int count = 0;
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (int k = 0; k < historyCount; ++k)
    {
        const auto& e = entry (k);
        const std::int32_t age = elapsedMs (now, e.ms);
        if (age >= window)
            continue;
        const double x = -age / 1000.0;
        sx += x;
        sy += e.levelDb;
        sxx += x * x;
        sxy += x * e.levelDb;
        ++count;
    }
    const double denominator = count * sxx - sx * sx;
    if (count < 8 || denominator <= 0.0)
        return false;
    dbPerSecond = (count * sxy - sx * sy) / denominator;
    return true;
}

// A tone held 2.4 s or more may have ended; it stays sustained while it holds its level, rises
// again or swells after a dip.
bool TunerTrack::stillSustained (std::int32_t now) const noexcept
{
    double s = 0.0;
    if ((slope (now, 2500, s) && s > -0.25) || (slope (now, 800, s) && s > -0.25))
        return true;
    float lowest = 0.0f;
    bool seen = false;
    for (int k = historyCount - 1; k >= 0; --k)
    {
        const auto& e = entry (k);
        const std::int32_t age = elapsedMs (now, e.ms);
        if (age >= 2500)
            continue;
        if (seen && e.levelDb > lowest + 0.5f)
            return true;
        for (int j = k + 1; j < historyCount; ++j)
        {
            const auto& older = entry (j);
            if (elapsedMs (e.ms, older.ms) >= 100)
            {
                if (e.levelDb <= older.levelDb - 3.0f)
                    return true;
                break;
            }
        }
        lowest = seen ? std::min (lowest, e.levelDb) : e.levelDb;
        seen = true;
    }
    return false;
}

std::int32_t TunerTrack::mainsOf (float pitchHz) noexcept
{
    if (pitchHz <= 0.0f)
        return 0;
    const auto near = [pitchHz] (double hz) { return std::abs (1200.0 * std::log2 (pitchHz / hz)) <= 3.5; };
    for (const double h : { 50.0, 100.0, 150.0, 200.0 })
        if (near (h))
            return 50;
    for (const double h : { 60.0, 120.0, 180.0, 240.0 })
        if (near (h))
            return 60;
    return 0;
}

void TunerTrack::updateHumOnly() noexcept
{
    humMainsHz = noteState == 2 && pitchHz > 0.0f ? mainsOf (pitchHz) : 0;
}

void TunerTrack::updateNoteState (std::int32_t now, double level, float pitch) noexcept
{
    // A pause (the editor closed, the tuner off) starts the history afresh.
    const bool restart = historyCount == 0 || elapsedMs (now, entry (0).ms) > 1500;
    if (restart)
    {
        historyCount = 0;
        noteState = 0;
        peakLevelDb = -1000.0f;
        idleSinceMs = now;
    }

    const auto levelDb = static_cast<float> (20.0 * std::log10 (std::max (level, 0.00000001)));
    const LevelEntry* e100 = entryNear (now, 100);
    const LevelEntry* e200 = entryNear (now, 200);
    const bool attack = e100 != nullptr && levelDb - e100->levelDb >= 3.0f && (e200 == nullptr || e100->levelDb - e200->levelDb < 1.0f);
    const bool falling = e100 != nullptr && e100->levelDb - levelDb >= 3.0f;

    const LevelEntry* e300 = entryNear (now, 300);
    float lowest = 0.0f, highest = 0.0f;
    const bool olderLevels = levelSpan (now, 300, 1100, lowest, highest);

    bool changed = false;
    if (noteState == 2 && (! olderLevels || highest - lowest <= 0.1f) && e300 != nullptr)
        changed = std::abs (levelDb - e300->levelDb) >= 1.0f
                  || (e300->pitchHz > 0.0f && pitch > 0.0f && std::abs (1200.0 * std::log2 (pitch / e300->pitchHz)) > 1.0);
    bool dipThenRise = false;
    if (noteState != 2 && e100 != nullptr && e200 != nullptr && levelDb - e100->levelDb >= 1.5f)
        dipThenRise = e200->levelDb > e100->levelDb;

    const auto toAttack = [this, now] {
        noteState = 1;
        attackMs = now;
    };
    const auto toIdle = [this, now] {
        noteState = 0;
        idleSinceMs = now;
    };
    if (attack)
    {
        if (noteState == 2 && peakLevelDb > -1000.0f && peakHoldSinceMs == 0)
        {
            if (levelDb >= peakLevelDb + 3.0f || dipThenRise)
                toAttack();
            else
                toIdle();
        }
        else
            toAttack();
    }
    else if (dipThenRise)
        toAttack();
    else if (noteState == 2 && (falling || changed))
        toIdle();

    if (restart || elapsedMs (now, lastEntryMs) > 19)
    {
        historyHead = (historyHead + 1) % levelHistorySize;
        historyCount = std::min (historyCount, levelHistorySize - 1) + 1;
        lastEntryMs = now;
    }
    levelHistory[static_cast<std::size_t> (historyHead)] = { now, levelDb, pitch };

    const bool flat800 = flatWithin (now, 800, 0.1f);
    double s = 0.0;
    if (noteState == 1)
    {
        if ((elapsedMs (now, attackMs) >= 950 && flat800) || (elapsedMs (now, attackMs) >= 2650 && slope (now, 2500, s) && s > -0.1))
            noteState = 2;
    }
    else if (noteState == 0)
    {
        if ((elapsedMs (now, idleSinceMs) >= 800 && flat800) || (elapsedMs (now, idleSinceMs) >= 2500 && slope (now, 2500, s) && s > -0.1))
            noteState = 2;
    }
    else
    {
        // The oldest entry younger than 2.5 s.
        std::int32_t oldestAge = -1;
        for (int k = historyCount - 1; k >= 0 && oldestAge < 0; --k)
            if (const std::int32_t age = elapsedMs (now, entry (k).ms); age < 2500)
                oldestAge = age;
        if (oldestAge >= 2400 && ! stillSustained (now) && (peakLevelDb <= -1000.0f || levelDb < peakLevelDb - 2.5f))
            toIdle();
    }

    humMainsHz = noteState == 2 && pitch > 0.0f ? mainsOf (pitch) : 0;

    if (peakLevelDb > -1000.0f && levelDb < peakLevelDb - 3.0f)
    {
        if (peakHoldSinceMs == 0)
            peakHoldSinceMs = now;
        if (elapsedMs (now, peakHoldSinceMs) >= 2500)
            peakLevelDb = -1000.0f;
    }
    else
    {
        peakHoldSinceMs = 0;
        if (humMainsHz != 0 && flatWithin (now, 800, 1.0f))
            peakLevelDb = std::max (peakLevelDb, levelDb);
    }
}
} // namespace kestruneamp
