#pragma once

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>

namespace kestrune::testing
{
// A window of its own on the (virtual) screen with an OpenGL 3.2 core context attached, for tests
// that need a real GL thread: jobs run there while the test thread keeps the message loop running
// (the framework's GL thread may wait for it). The renderer callbacks can be forwarded, as an
// editor forwards them to its windscreen; without callbacks the context has no renderer, so the
// framework touches no GL state between jobs. Run the tests that use it under the "xvfb" label and
// keep its frames small: Mesa's llvmpipe draws on the CPU.
class GlHost : public juce::Component, private juce::OpenGLRenderer
{
public:
    struct Callbacks
    {
        std::function<void()> created;        // GL thread, after the context was created
        std::function<void (GlHost&)> render; // GL thread, each render
        std::function<void()> closing;        // GL thread, before the context goes
    };

    explicit GlHost (int width = 96, int height = 64, Callbacks callbacks = {});
    ~GlHost() override;

    juce::OpenGLContext& context() noexcept { return glContext; }

    // Waits (running messages) until the context was created and ran a first job; false after the
    // time-out.
    bool waitUntilCreated (int timeoutMilliseconds = 20000);

    // Runs the job on the GL thread, waiting for it with the message loop running; false when it
    // did not end within the time-out. Even then it returns only once the job has ended (waiting
    // at most ten minutes more), so a late job never outlives what it captured.
    bool runOnGlThread (std::function<void()> job, int timeoutMilliseconds = 120000);

private:
    static constexpr int lateJobLimitMilliseconds = 600000;

    bool runJob (std::function<void()> job, int timeoutMilliseconds);
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    Callbacks callbacks;
    juce::OpenGLContext glContext;
    bool created = false; // message thread
};
} // namespace kestrune::testing
