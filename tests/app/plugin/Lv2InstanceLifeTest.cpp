// An LV2 instance's life as hosts live it, around the plug-in's own message thread: an instance
// that the host destroys while that thread reports its values to the wrapper, over and over.
#include "Lv2Instance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

namespace
{
const std::string lifeEdition = "KestruneBass";

std::string lifeBundle()
{
    std::string path = KESTRUNE_PLUGIN_DIR;
    path.append ("/LV2/").append (lifeEdition).append (".lv2/");
    return path;
}
} // namespace

// The wrapper's listener on the processor goes first when a host destroys an instance; a burst of
// value reports (after every instantiation and every restore) running on the plug-in's message
// thread at that moment must neither reach it nor meet the rest of the instance going. Each round
// destroys its instance a random moment after the bursts were asked for, mostly while one runs;
// the sanitizers' builds check every round.
TEST (Lv2InstanceLife, anInstanceDestroyedDuringABurstOfValueReportsTakesNothingDownWithIt)
{
    const kestrune::testing::Lv2World world (lifeBundle());
    kestrune::testing::UridMap urids;
    const auto* plugin = world.plugin ("https://vashtrel.com/plugins/" + lifeEdition);
    ASSERT_NE (plugin, nullptr);

    kestrune::testing::Lv2Instance::State state;
    {
        kestrune::testing::Lv2Instance first (plugin, urids, 48000.0, 256);
        ASSERT_TRUE (first.isValid());
        state = first.save();
        ASSERT_FALSE (state.empty());
    }

    std::mt19937 random (56);
    for (int round = 0; round < 200; ++round)
    {
        kestrune::testing::Lv2Instance instance (plugin, urids, 48000.0, 256);
        ASSERT_TRUE (instance.isValid()) << "round " << round;
        if (round % 2 == 1)
            instance.restore (state);
        for (auto blocks = random() % 3; blocks > 0; --blocks)
            instance.run();
        std::this_thread::sleep_for (std::chrono::microseconds (random() % 2000));
    }
}
