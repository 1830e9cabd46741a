#include "GateLearner.h"

#include "EvenRounding.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace kestruneamp
{
namespace
{
constexpr int learnTicks = 90;
constexpr int firstCounted = 16;
constexpr int lastCounted = 75;

// Equal within one float epsilon of the larger magnitude, or within the smallest normal float.
bool nearlyEqual (float a, float b) noexcept
{
    const auto difference = std::abs (a - b);
    return difference <= FLT_MIN || difference <= FLT_EPSILON * std::max (std::abs (a), std::abs (b));
}
} // namespace

GateLearner::GateLearner (juce::AudioProcessorValueTreeState& state, const std::atomic<float>& inputLevel)
    : level (inputLevel),
      onParameter (state.getParameter ("gate_on")),
      thresholdParameter (state.getParameter ("gate_threshold"))
{
    if (onParameter != nullptr)
        onAttachment = std::make_unique<juce::ParameterAttachment> (*onParameter, [] (float) {});
    if (thresholdParameter != nullptr)
        thresholdAttachment = std::make_unique<juce::ParameterAttachment> (*thresholdParameter, [] (float) {});
    levels.reserve (learnTicks);
}

GateLearner::~GateLearner() { stopTimer(); }

void GateLearner::start()
{
    active = true;
    ticks = 0;
    peakDb = -120.0f;
    levels.clear();
    savedOn = onParameter != nullptr ? onParameter->getValue() : 0.0f;
    savedThreshold = thresholdParameter != nullptr ? thresholdParameter->getValue() : 0.0f;
    startTimerHz (30);
    if (onStart)
        onStart();
}

void GateLearner::cancel()
{
    if (active)
        finish ({ 2, -999.0f });
}

float GateLearner::suggestion() const noexcept
{
    if (! active || peakDb <= -119.0f)
        return -999.0f;
    return std::clamp (peakDb + marginDb, minimumDb, maximumDb);
}

void GateLearner::tick()
{
    if (! active)
    {
        stopTimer();
        return;
    }
    const bool moved = (onParameter != nullptr && ! nearlyEqual (onParameter->getValue(), savedOn))
                       || (thresholdParameter != nullptr && ! nearlyEqual (thresholdParameter->getValue(), savedThreshold));
    if (moved)
    {
        finish ({ 2, -999.0f });
        return;
    }

    ++ticks;
    const float now = level.load (std::memory_order_relaxed);
    if (levels.size() < levels.capacity())
        levels.push_back (now);
    if (ticks >= firstCounted && ticks <= lastCounted)
        peakDb = std::max (peakDb, now);
    if (ticks < learnTicks)
        return;

    if (peakDb < -75.0f)
    {
        finish ({ 1, -999.0f });
        return;
    }
    const float threshold = std::clamp (peakDb + marginDb, minimumDb, maximumDb);
    // The learn's own writes must not read as the user's: it is over before they land.
    active = false;
    stopTimer();
    if (thresholdAttachment != nullptr)
        thresholdAttachment->setValueAsCompleteGesture (threshold);
    if (onAttachment != nullptr)
        onAttachment->setValueAsCompleteGesture (1.0f);
    if (onTake)
        onTake ({ 0, threshold });
}

void GateLearner::finish (Take take)
{
    active = false;
    stopTimer();
    if (onTake)
        onTake (take);
}

juce::String gateTakeText (const GateLearner::Take& take)
{
    if (take.code == 0)
        return "SET " + juce::String (roundHalfEven (take.thresholdDb)) + " DB";
    if (take.code == 2)
        return "CANCELLED";
    return "NOTHING HEARD";
}
} // namespace kestruneamp
