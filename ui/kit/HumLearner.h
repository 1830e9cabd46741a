#pragma once

#include "analysis/HumAnalysis.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace kestruneamp
{
struct Product;

// The hum learn: asks the processor to measure the mains hum through the hum record's hand-over
// (command 1 start, 2 finish and report, 3 abort), waits for a quiet stretch long enough for the
// measurement and then for the answer, and reports a Take. Nothing answers in this processor, so
// a learn ends on its 31st tick as cancelled. Edition A's editor and the consoles each own one.
// Message thread only; reads the audio thread's input level.
class HumLearner : private juce::Timer
{
public:
    struct Take
    {
        std::int32_t code = 1;  // 0 normal, 1 cancelled
        std::int32_t type = -1; // 0 measured, 1 disturbed, 2 no hum, 3 too short, -1 none
        bool found = false;
        std::int32_t frequencyHz = 0;
        float depthDb = -200.0f;
        float extra1 = -1.0f;
        float extra2 = -200.0f;
        std::int32_t heardMainsHz = 0; // 50 or 60 from "hum_mains", else 0
    };

    HumLearner (const Product& product, HumAnalysis& hum, const std::atomic<float>& inputLevel);
    ~HumLearner() override;

    std::function<void()> onStart;
    std::function<void (const Take&)> onTake;

    // Starts a learn, aborting a running one first without a report.
    void start();
    // Ends a running learn and reports it cancelled; nothing when idle.
    void cancel();
    // One 30 Hz tick; public so tests drive the clock.
    void tick();

    bool isActive() const noexcept { return active; }
    bool isListening() const noexcept { return active && waitTicks == 0; }
    float analysisWidthHz() const noexcept { return widthHz; }
    const std::vector<float>& levelHistory() const noexcept { return levels; }
    // The ticks the learn overlay's graph spans for this learn.
    int extentTicks() const noexcept;

private:
    struct Result
    {
        std::int32_t type = -1;
        bool found = false;
        std::int32_t frequencyHz = 0;
        float depthDb = -200.0f, extra1 = -1.0f, extra2 = -200.0f;
    };

    void timerCallback() override { tick(); }
    void requestAnswer();
    void finish();

    const Product& settings;
    HumAnalysis::Learn& record;
    bool active = false;
    std::int32_t ticks = 0;
    std::int32_t waitTicks = 0; // 0 while listening, from 1 while waiting for the answer
    std::int32_t noMeasureTicks = 0;
    float widthHz = 3.0f;
    std::int32_t savedGeneration = 0;
    Result result;
    std::vector<float> levels;
    const std::atomic<float>& inputLevel; // any thread (atomic), written by the audio thread
    const float& widthSource;
};

// The quiet time in ms a hum measurement needs for the width and the settle time (the measuring
// side's own rule): at least 2.5 s.
double humQuietNeededMs (double widthHz, double settleMs) noexcept;

// The ticks of a hum learn's graph: 91 while the settle time is negative, else the quiet time
// needed in 30 Hz ticks plus one; never fewer than the levels recorded.
int humExtentTicks (double settleMs, double widthHz, int recorded) noexcept;

// The status text of a hum learn ("HUM 60 Hz -47 dB", "no hum", "CANCELLED", ...).
juce::String humTakeText (const HumLearner::Take& take);
} // namespace kestruneamp
