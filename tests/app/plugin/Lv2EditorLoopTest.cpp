// The LV2 editor as jalv and Ardour run it: the host drives the plug-in's message loop with its
// idle calls while the editor is open, and the plug-in's own message thread takes over again once
// it closes.
#include "Lv2Instance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// While the editor is open the host's idle call runs the plug-in's messages and returns (one that
// never returned would freeze the host's interface); after it closes, a restore's reports still
// reach the host, through the plug-in's own message thread. Twice, as a musician opens and closes
// an editor.
TEST (Lv2EditorLoop, theHostsIdleCallsReturnWhileTheEditorIsOpenAndTheMessagesFlowOnceItCloses)
{
    const kestrune::testing::Lv2World world ({ kestrune::testing::lv2Bundle (KESTRUNE_PLUGIN_DIR, "KestruneBass") });
    kestrune::testing::UridMap urids;
    const auto* plugin = world.plugin (kestrune::testing::lv2Uri ("KestruneBass"));
    ASSERT_NE (plugin, nullptr);
    kestrune::testing::Lv2Instance instance (plugin, urids);
    ASSERT_TRUE (instance.isValid());

    // Every value comes in one burst: at least this many reports.
    constexpr int values = 100;
    const auto reportsAgain = [&] {
        const auto before = instance.reportCount;
        return instance.runUntil ([&] { return instance.reportCount - before >= values; });
    };
    ASSERT_TRUE (reportsAgain()) << "the instantiation's reports";
    const auto state = instance.save();

    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening);
        ASSERT_TRUE (instance.openEditor());
        for (int i = 0; i < 30; ++i)
        {
            instance.run();
            instance.idle();
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        instance.restore (state);
        for (int i = 0; i < 10; ++i)
            instance.idle();
        instance.closeEditor();

        instance.restore (state);
        EXPECT_TRUE (reportsAgain()) << "a restore after the editor closed";
    }
}
