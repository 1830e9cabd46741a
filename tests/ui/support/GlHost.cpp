#include "GlHost.h"

#include "MessageLoop.h"

#include <memory>

namespace kestrune::testing
{
GlHost::GlHost (int width, int height, Callbacks callbacksToUse) : callbacks (std::move (callbacksToUse))
{
    setSize (width, height);
    setOpaque (true);
    addToDesktop (0);
    setVisible (true);

    glContext.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    glContext.setComponentPaintingEnabled (false);
    glContext.setContinuousRepainting (false);
    if (callbacks.created || callbacks.render || callbacks.closing)
        glContext.setRenderer (this);
    glContext.attachTo (*this);
}

GlHost::~GlHost()
{
    glContext.detach();
}

bool GlHost::waitUntilCreated (int timeoutMilliseconds)
{
    // The context's image is attached to the window once it shows, and jobs run once the GL
    // thread has initialised it (the native context is made there, and only read there).
    if (! created)
        created = runMessagesUntil ([this] { return juce::OpenGLContext::getContextAttachedTo (*this) == &glContext; }, timeoutMilliseconds)
                  && runJob ([] {}, timeoutMilliseconds);
    return created;
}

bool GlHost::runOnGlThread (std::function<void()> job, int timeoutMilliseconds)
{
    return waitUntilCreated (timeoutMilliseconds) && runJob (std::move (job), timeoutMilliseconds);
}

bool GlHost::runJob (std::function<void()> job, int timeoutMilliseconds)
{
    auto done = std::make_shared<std::atomic<bool>> (false);
    glContext.executeOnGLThread (
        [job, done] (juce::OpenGLContext&) {
            job();
            *done = true;
        },
        false);
    if (runMessagesUntil ([done] { return done->load(); }, timeoutMilliseconds))
        return true;
    // Late (a loaded machine draws slowly on the CPU): the job still uses what its caller captured,
    // so the caller must not go on before it has ended. The time-out is still reported.
    runMessagesUntil ([done] { return done->load(); }, lateJobLimitMilliseconds);
    return false;
}

void GlHost::newOpenGLContextCreated()
{
    if (callbacks.created)
        callbacks.created();
}

void GlHost::renderOpenGL()
{
    if (callbacks.render)
        callbacks.render (*this);
}

void GlHost::openGLContextClosing()
{
    if (callbacks.closing)
        callbacks.closing();
}
} // namespace kestrune::testing
