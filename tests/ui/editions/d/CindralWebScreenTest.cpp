#include "CindralWebRig.h"

#include "kit/ImageFromWebp.h"
#include "kit/WebpWriters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <iostream>
#include <memory>

using namespace kestruneamp;
using kestrune::testing::runMessagesUntil;
using kestrune::testing::cindralweb::WebRig;

// The export with the editor in a window whose OpenGL context renders the walker's first frame
// for each poster, at the run's real delays: the posters are live. The export's wall
// time, its processor time (all threads, the renderer's too) and the share spent encoding are
// reported, not checked.
TEST (CindralWebScreen, theWholeExportTakesALiveFrameOfTheWalkerForEveryPoster)
{
    WebRig rig;
    auto& editor = *rig.editor;
    editor.setSize (418, 236);
    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_TRUE (runMessagesUntil ([&editor] { return editor.glContext.isAttached(); }, 30000));
    // The native context is made on the GL thread, and only read there: a job that ran there shows it is.
    const auto made = std::make_shared<std::atomic<bool>> (false);
    editor.glContext.executeOnGLThread ([made] (juce::OpenGLContext&) { *made = true; }, false);
    ASSERT_TRUE (runMessagesUntil ([made] { return made->load(); }, 30000));

    const auto start = std::chrono::steady_clock::now();
    const auto cpuStart = std::clock();
    ASSERT_TRUE (rig.run (600000));
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const double cpuSeconds = static_cast<double> (std::clock() - cpuStart) / CLOCKS_PER_SEC;

    // On a loaded machine a frame may come after its 10 s time-out (its poster is then a still):
    // it still comes, at the size asked for.
    runMessagesUntil ([&editor] { return editor.frames.size() >= 3; }, 60000);
    ASSERT_EQ (editor.frames.size(), 3u);
    for (const auto& frame : editor.frames)
    {
        ASSERT_TRUE (frame.isValid());
        EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (0, 0, 3344, 1050));
    }
    const auto lead = channels::currentChannel (*rig.processor, cindral::lineup());
    EXPECT_EQ (editor.requests, (std::vector<std::pair<int, int>> { { lead, lead + 1 }, { 0, 1 }, { 1, 2 } }));

    const auto folder = rig.folder.getFile();
    const auto document = juce::JSON::parse (folder.getChildFile ("places.json"));
    EXPECT_TRUE (document["posterWindow"].toString().startsWith ("live: the dome's first frame for the channel"));

    // The share of the run spent encoding: one full-size still in three sizes timed again, times
    // the ten written (three variants of three posters, and the cabin).
    juce::MemoryBlock bytes;
    folder.getChildFile ("poster-0.webp").loadFileAsData (bytes);
    const auto poster = imageFromWebp (bytes.getData(), bytes.getSize());
    const juce::TemporaryFile again;
    const auto encodeStart = std::chrono::steady_clock::now();
    face::saveStillSizes (again.getFile(), "poster", poster, "poster", 70.0f);
    const double encode = std::chrono::duration<double> (std::chrono::steady_clock::now() - encodeStart).count();
    std::cout << "whole export at libwebp method " << face::webpMethod << ": " << seconds << " s (processor time " << cpuSeconds
              << " s), one poster still in three sizes " << encode << " s, encoding about "
              << juce::roundToInt (100.0 * 10.0 * encode / seconds) << " % of the run\n";
    RecordProperty ("exportSeconds", juce::String (seconds, 1).toStdString());
}
