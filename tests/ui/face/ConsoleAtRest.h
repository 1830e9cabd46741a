#pragma once

#include "ConsolePopupPlay.h"
#include "MessageLoop.h"
#include "ServerInput.h"

#include "face/Console.h"
#include "processor/AmpProcessor.h"
#include "processor/SettingsStore.h"
#include "windscreen/Windscreen.h"

#include <juce_opengl/juce_opengl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

// A console edition's editor at rest on the test's virtual screen with its glass on the still, as
// the standalone application holds it (its OpenGL context drawing it): each frame of that context
// repaints the face's changed components while it holds the message thread, and costs a frame of
// the whole window on a software GL, so a console that nothing changes asks it for none; what
// moves (a control's change, a meter's level) is shown in a frame of its own.
namespace kestrune::testing::console
{
// The edition's editor counting its context's frames, and how many in a row the context drew at
// the size of its last (its viewport), any thread.
template <typename Editor>
class FramesCounted : public Editor
{
public:
    using Editor::Editor;
    // The context stops calling the count before this class is gone.
    ~FramesCounted() override { this->glContext.detach(); }

    void renderOpenGL() override
    {
        GLint viewport[4] {};
        juce::gl::glGetIntegerv (juce::gl::GL_VIEWPORT, viewport);
        const auto size = (static_cast<juce::int64> (viewport[2]) << 32) | static_cast<juce::uint32> (viewport[3]);
        atSize.store (size == lastSize.exchange (size) ? atSize.load() + 1 : 1);
        Editor::renderOpenGL();
        frames.fetch_add (1);
    }

    // How many frames in a row the context has drawn at the size (in its pixels).
    int framesAt (juce::Point<int> size) const
    {
        return lastSize.load() == ((static_cast<juce::int64> (size.x) << 32) | static_cast<juce::uint32> (size.y)) ? atSize.load() : 0;
    }

    std::atomic<int> frames { 0 };

private:
    std::atomic<juce::int64> lastSize { 0 }; // written by the GL thread alone
    std::atomic<int> atSize { 0 };
};

// Opens the edition's editor over the processor with the "Still" landscape, the pointer away from
// it: once its still shows and its first frames are done, a second and a half asks the context for
// no frame; a parameter of
// a face control moved by the host, and then a level on the output meter, each bring a frame.
template <typename Editor>
void restsWithoutFrames (kestruneamp::AmpProcessor& processor)
{
    constexpr int eventWait = 60000; // each wait ends as soon as its event is in
    // The pointer off the window: a control under it glows, as a user's hover makes it.
    ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    input.move ({ 635, 475 });
    wendmark::appkit::SettingsStore::forProduct (processor.getProduct()).set ("landscape", "still");
    auto editor = std::make_unique<FramesCounted<Editor>> (processor);
    editor->setSize (624, 351); // the virtual screen is 640 × 480
    const ConsoleWindow window (*editor);

    auto& glass = *editor->windscreen;
    // The still: the edition's picture, or the scene's frame captured once, after which the glass
    // leaves the GL.
    ASSERT_TRUE (runMessagesUntil (
        [&] { return editor->glContext.isAttached() && glass.status().width > 0 && ! glass.isAttached() && editor->frames.load() > 0; },
        eventWait))
        << "the glass shows no still: " << glass.status().message;
    ASSERT_EQ (glass.mode(), 2);
    pumpMessages (1000); // the face's first frames, its focus and its first status ticks

    const int atRest = editor->frames.load();
    pumpMessages (1500);
    EXPECT_EQ (editor->frames.load() - atRest, 0) << "frames of a console at rest";

    auto* trim = processor.parameter ("out_trim");
    ASSERT_NE (trim, nullptr);
    const int beforeControl = editor->frames.load();
    trim->setValueNotifyingHost (trim->getValue() < 0.5f ? 0.9f : 0.1f);
    EXPECT_TRUE (runMessagesUntil ([&] { return editor->frames.load() > beforeControl; }, eventWait)) << "a control's change showed no frame";

    pumpMessages (500);
    const int beforeLevel = editor->frames.load();
    processor.renderChain().published().meters.outputLevelDb.store (-6.0f);
    EXPECT_TRUE (runMessagesUntil ([&] { return editor->frames.load() > beforeLevel; }, eventWait)) << "the output level showed no frame";

    editor->glContext.detach();
}
} // namespace kestrune::testing::console
