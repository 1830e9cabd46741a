// Each edition's LV2 bundle in a small lilv host, run as Linux hosts (Ardour, jalv, Carla) run
// it: the description a host files it by, the values the plug-in reports on its atom output
// (every one after its instantiation and after a state restore, none while they rest), and its
// bypass through the host's enable port, through its own "bypass" property and through a state.
#include "Lv2Instance.h"

#include <gtest/gtest.h>
#include <lv2/core/lv2.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{
using kestrune::testing::Lv2Instance;
using kestrune::testing::lv2Uri;

const char* const editions[] { "KestruneBass", "QuorvaleBass", "MarluneBass", "CindralBass" };
constexpr double rate = 48000.0;
constexpr int block = 256;

// One lilv world over the build's four bundles.
std::vector<std::string> allBundles()
{
    std::vector<std::string> bundles;
    for (const char* edition : editions)
        bundles.push_back (kestrune::testing::lv2Bundle (KESTRUNE_PLUGIN_DIR, edition));
    return bundles;
}

class LilvHosting : public ::testing::Test
{
protected:
    const LilvPlugin* pluginOf (const std::string& edition) const { return world.plugin (lv2Uri (edition)); }

    kestrune::testing::Lv2World world { allBundles() };
    kestrune::testing::UridMap urids;
};
} // namespace

TEST_F (LilvHosting, eachEditionIsFiledAsAnAmplifierWithoutAFileAddressForItsMaker)
{
    for (const char* edition : editions)
    {
        SCOPED_TRACE (edition);
        const auto* plugin = pluginOf (edition);
        ASSERT_NE (plugin, nullptr);
        EXPECT_TRUE (world.isA (plugin, LV2_CORE__AmplifierPlugin));
        auto* email = lilv_plugin_get_author_email (plugin);
        EXPECT_EQ (email, nullptr) << lilv_node_as_string (email);
        lilv_node_free (email);
    }
}

TEST_F (LilvHosting, eachEditionReportsEveryValueAfterItsInstantiationAndAfterARestoreAndNoneAtRest)
{
    for (const char* edition : editions)
    {
        SCOPED_TRACE (edition);
        const auto* plugin = pluginOf (edition);
        ASSERT_NE (plugin, nullptr);
        const auto properties = world.properties (plugin);
        ASSERT_GT (properties.size(), 100u);
        Lv2Instance instance (plugin, urids, rate, block);
        ASSERT_TRUE (instance.isValid());

        // After the instantiation every property reports its value: its default.
        EXPECT_TRUE (instance.runUntil ([&] { return instance.reports.size() == properties.size(); }))
            << instance.reports.size() << " of " << properties.size() << " reported";
        for (const auto& [uri, value] : properties)
        {
            const auto reported = instance.reports.find (urids.map (uri.c_str()));
            ASSERT_NE (reported, instance.reports.end()) << uri;
            EXPECT_NEAR (reported->second, value, 1e-4f * std::max (1.0f, std::abs (value))) << uri;
        }

        // At rest nothing is reported, also not the bypass the host's enable port keeps.
        instance.reportCount = 0;
        instance.runBlocks (100);
        EXPECT_EQ (instance.reportCount, 0);

        // A state with the output trim at 6 dB, taken once the plug-in holds it.
        const auto trim = lv2Uri (edition) + ":out_trim";
        const auto saved = instance.stateWith (trim, 6.0f);
        ASSERT_FALSE (saved.empty()) << "the state never took the trim";
        instance.set (trim, -6.0f);
        instance.runBlocks (4);

        // The restore reports every value again, the trim as restored.
        instance.reports.clear();
        instance.restore (saved);
        EXPECT_TRUE (instance.runUntil ([&] { return instance.reports.size() == properties.size(); }))
            << instance.reports.size() << " of " << properties.size() << " reported after the restore";
        EXPECT_NEAR (instance.reports[urids.map (trim.c_str())], 6.0f, 1e-4f);
    }
}

TEST_F (LilvHosting, theHostsEnablePortTheBypassPropertyAndAStateWithItEachBypassEveryEdition)
{
    for (const char* edition : editions)
    {
        SCOPED_TRACE (edition);
        const auto* plugin = pluginOf (edition);
        ASSERT_NE (plugin, nullptr);
        Lv2Instance instance (plugin, urids, rate, block);
        ASSERT_TRUE (instance.isValid());

        // A 110 Hz tone; a block is bypassed when it is the input delayed by the latency the
        // plug-in reports.
        std::vector<float> input;
        auto bypassedAfter = [&] (int blocks) {
            bool bypassed = false;
            for (int b = 0; b < blocks; ++b)
            {
                const auto start = input.size();
                for (int i = 0; i < block; ++i)
                    input.push_back (0.25f * std::sin (2.0f * 3.14159265f * 110.0f * static_cast<float> (start + i) / static_cast<float> (rate)));
                const auto& out = instance.run (input.data() + start);
                const auto latency = static_cast<std::size_t> (instance.latency);
                bypassed = true;
                for (std::size_t i = 0; i < block; ++i)
                    if (start + i >= latency)
                        bypassed = bypassed && std::abs (out[i] - input[start + i - latency]) < 1e-6f;
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
            return bypassed;
        };

        const std::string bypass = lv2Uri (edition) + ":bypass";
        EXPECT_FALSE (bypassedAfter (60));
        instance.setEnabled (false);
        EXPECT_TRUE (bypassedAfter (10)) << "the host's enable port";
        instance.setEnabled (true);
        EXPECT_FALSE (bypassedAfter (10));
        instance.set (bypass, 1.0f);
        EXPECT_TRUE (bypassedAfter (10)) << "the bypass property";
        instance.set (bypass, 0.0f);
        EXPECT_FALSE (bypassedAfter (10));

        // A state the host took while the property bypassed brings the bypass back.
        instance.runBlocks (200); // the plug-in's own state settles
        const auto bypassing = instance.stateWith (bypass, 1.0f);
        ASSERT_FALSE (bypassing.empty()) << "the state never took the bypass";
        instance.set (bypass, 0.0f);
        EXPECT_FALSE (bypassedAfter (10));
        instance.restore (bypassing);
        bool restored = false;
        for (int i = 0; i < 50 && ! restored; ++i)
            restored = bypassedAfter (4);
        EXPECT_TRUE (restored) << "a state";
    }
}
