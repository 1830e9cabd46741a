#pragma once

#include <cstdint>

namespace kestruneamp
{
// The processor's hum record: the hum settings taken at each preparation, and the hand-over
// record the hum learner shares with a measuring side. Nothing in the processor measures hum for
// the learner, so apart from the learner's command the learn fields keep the values set here and
// a learn ends by the learner's own timeout. Message thread only (a preparation on another thread
// posts its writes there).
struct HumAnalysis
{
    struct Learn
    {
        std::int32_t command = 0; // written by the learner: 1 start, 2 finish and report, 3 abort
        bool flagA = false, flagB = false;
        float quietMs = -1.0f; // negative while there is no measurement
        float settleMs = -1.0f;
        std::int32_t resultType = -1; // 0 measured, 1 disturbed, 2 no hum, 3 too short; -1 none
        bool found = false;
        std::int32_t frequencyHz = 0;
        float depthDb = -200.0f;
        float extra1 = -1.0f;
        float extra2 = -200.0f;
        std::int32_t generation = 0;
    };

    std::int32_t reserved0 = 0;
    std::int32_t detectedMains = 0; // the input menu shows it in the automatic mode
    std::int32_t reserved1 = 0;
    bool reservedFlag = false;
    float reservedLevelDb = -200.0f;
    float widthPlayingHz = 0.0f;
    float widthQuietHz = 0.0f; // the hum learner reads it when a learn starts
    float upperHz = 0.0f;
    std::int32_t harmonicCount = 0;
    Learn learn;
    std::int32_t mode = -1; // the input menu reads it; no stage sets it

    // A preparation: the reserved fields and the learn record's flags and quiet time are cleared,
    // the mode is -1, and the three settings are copied unless all of them read -1 (never set).
    void prepare (float widthPlaying, float widthQuiet, float upTo) noexcept;
};
} // namespace kestruneamp
