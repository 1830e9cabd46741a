#include "HumLearner.h"

#include "EvenRounding.h"
#include "processor/PreferenceCells.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
constexpr int levelCapacity = 180;
constexpr int noMeasureLimit = 30;
constexpr int answerLimit = 15;

std::int32_t heardMains (const Product& product) noexcept
{
    switch (prefs::humMains (product)->load())
    {
        case 1:
            return 50;
        case 2:
            return 60;
        default:
            return 0;
    }
}
} // namespace

double humQuietNeededMs (double widthHz, double settleMs) noexcept
{
    const double window = std::max (7.0 / (juce::MathConstants<double>::pi * widthHz), 0.75) * 1000.0;
    return std::max (std::max (window + settleMs, 1000.0) + 250.0 + 500.0, 2500.0);
}

int humExtentTicks (double settleMs, double widthHz, int recorded) noexcept
{
    const int ticks = settleMs < 0.0 ? 91 : static_cast<int> (humQuietNeededMs (widthHz, settleMs) * 30.0 / 1000.0) + 1;
    return std::max (ticks, recorded);
}

HumLearner::HumLearner (const Product& product, HumAnalysis& hum, const std::atomic<float>& level)
    : settings (product), record (hum.learn), inputLevel (level), widthSource (hum.widthQuietHz)
{
    levels.reserve (levelCapacity);
}

HumLearner::~HumLearner() { stopTimer(); }

int HumLearner::extentTicks() const noexcept
{
    return humExtentTicks (record.settleMs, widthHz, static_cast<int> (levels.size()));
}

void HumLearner::start()
{
    if (active)
    {
        if (waitTicks == 0)
            record.command = 3;
        active = false;
    }
    widthHz = widthSource > 0.0f ? widthSource : 3.0f;
    active = true;
    ticks = 0;
    waitTicks = 0;
    noMeasureTicks = 0;
    result = {};
    levels.clear();
    record.command = 1;
    startTimerHz (30);
    if (onStart)
        onStart();
}

void HumLearner::cancel()
{
    if (! active)
        return;
    if (waitTicks == 0)
        record.command = 3;
    active = false;
    stopTimer();
    if (onTake)
        onTake ({ 1, -1, false, 0, -200.0f, -1.0f, -200.0f, 0 });
}

void HumLearner::tick()
{
    if (! active)
        return;

    if (waitTicks > 0)
    {
        if (record.generation == savedGeneration)
        {
            if (waitTicks++ >= answerLimit)
                finish();
            return;
        }
        result = { record.resultType, record.found, record.frequencyHz, record.depthDb, record.extra1, record.extra2 };
        finish();
        return;
    }

    ++ticks;
    if (levels.size() < levels.capacity())
        levels.push_back (inputLevel.load (std::memory_order_relaxed));

    if (record.quietMs < 0.0f)
    {
        if (noMeasureTicks++ >= noMeasureLimit)
        {
            record.command = 3;
            finish();
        }
        return;
    }
    const double needed = record.settleMs > 0.0f ? 3000.0 : humQuietNeededMs (widthHz, record.settleMs);
    if (record.quietMs >= needed)
        requestAnswer();
}

void HumLearner::requestAnswer()
{
    savedGeneration = record.generation;
    record.command = 2;
    waitTicks = 1;
}

void HumLearner::finish()
{
    active = false;
    stopTimer();
    Take take;
    take.code = result.type == -1 ? 1 : 0;
    take.type = result.type;
    take.found = result.found;
    take.frequencyHz = result.frequencyHz;
    take.depthDb = result.depthDb;
    take.extra1 = result.extra1;
    take.extra2 = result.extra2;
    take.heardMainsHz = heardMains (settings);
    if (onTake)
        onTake (take);
}

juce::String humTakeText (const HumLearner::Take& take)
{
    const auto hz = [] (int frequency) { return juce::String (frequency) + " Hz"; };
    if (take.code == 1)
        return "CANCELLED";
    switch (take.type)
    {
        case 0:
            if (take.found)
                return "HUM " + hz (take.frequencyHz) + " " + juce::String (roundHalfEven (take.depthDb)) + " dB";
            if (take.heardMainsHz != 0 && take.heardMainsHz != take.frequencyHz)
                return "HUM " + hz (take.frequencyHz) + " heard, set to " + hz (take.heardMainsHz);
            return "no hum";
        case 2:
            return "no hum";
        case 1:
            return "DISTURBED";
        case 3:
            return "TOO SHORT";
        default:
            return "CANCELLED";
    }
}
} // namespace kestruneamp
