// The LV2 editor as jalv and Ardour run it: the host drives the plug-in's message loop with its
// idle calls while the editor is open, and the plug-in's own message thread takes over again once
// it closes.
#include "Lv2Instance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
const std::string editorEdition = "KestruneBass";
constexpr int editorBlock = 256;

std::string editorBundle()
{
    std::string path = KESTRUNE_PLUGIN_DIR;
    path.append ("/LV2/").append (editorEdition).append (".lv2/");
    return path;
}

// Blocks run until the instance reported every value once more, or five seconds passed.
bool reportsAgain (kestrune::testing::Lv2Instance& instance, int values)
{
    const auto before = instance.reports();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (std::chrono::steady_clock::now() < end)
    {
        instance.run();
        if (instance.reports() - before >= values)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return false;
}
} // namespace

// While the editor is open the host's idle call runs the plug-in's messages and returns (one that
// never returned would freeze the host's interface); after it closes, a restore's reports still
// reach the host, through the plug-in's own message thread. Twice, as a musician opens and closes
// an editor.
TEST (Lv2EditorLoop, theHostsIdleCallsReturnWhileTheEditorIsOpenAndTheMessagesFlowOnceItCloses)
{
    const kestrune::testing::Lv2World world (editorBundle());
    kestrune::testing::UridMap urids;
    const auto* plugin = world.plugin ("https://vashtrel.com/plugins/" + editorEdition);
    ASSERT_NE (plugin, nullptr);
    kestrune::testing::Lv2Instance instance (plugin, urids, 48000.0, editorBlock);
    ASSERT_TRUE (instance.isValid());

    constexpr int values = 100; // fewer than the edition's parameters: all of them come in one burst
    ASSERT_TRUE (reportsAgain (instance, values)) << "the instantiation's reports";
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
        EXPECT_TRUE (reportsAgain (instance, values)) << "a restore after the editor closed";
    }
}
