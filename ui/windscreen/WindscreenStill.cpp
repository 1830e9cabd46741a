// Stills of another scene, made offscreen on the GL thread of the context that draws the windscreen
// between frames of the live scene, which keeps its own GL objects and framebuffer.
#include "windscreen/GlProgram.h"
#include "windscreen/Windscreen.h"

namespace kestruneamp::tallowby
{
namespace
{
struct StillPixels
{
    std::shared_ptr<std::vector<std::uint8_t>> rgba; // null: no picture
    int width = 0;
    int height = 0;
};

// Builds the scene, poses and renders one frame at render scale 1 and reads it back; always
// releases the scene's GL objects and leaves the GL state clean. GL thread.
StillPixels renderStill (Drive& scene, int width, int height, int gear, bool parked)
{
    StillPixels still;
    try
    {
        if (scene.buildGl())
        {
            scene.setGear (gear);
            scene.setHaste (false);
            scene.setParked (parked);
            scene.setLive (false);
            scene.steer (0.0f);
            scene.setOption (1);
            scene.setSwitches (false, false);
            scene.pose (gear, false);
            scene.render (width, height, 0, 0, 0, 1.0f);
            auto rgba = std::make_shared<std::vector<std::uint8_t>>();
            if (scene.readPixels (*rgba, still.width, still.height))
                still.rgba = std::move (rgba);
        }
    }
    catch (...)
    {
        // A scene that throws gives no picture, like one that fails to build.
        still.rgba.reset();
    }
    try
    {
        scene.releaseGl();
    }
    catch (...)
    {
    }
    resetGlState();
    return still;
}
} // namespace

void Windscreen::firstFrame (std::unique_ptr<Drive> stillScene, int width, int height, std::function<void (juce::Image)> done)
{
    jassert (done != nullptr);
    if (done == nullptr)
        return;
    // The context runs jobs once it is attached, which the message thread does; its native context
    // is made on its GL thread, which alone may read it. A job posted before that runs once it is.
    if (stillScene != nullptr && ! failed && width >= 1 && height >= 1 && drawingContext().isAttached())
    {
        postStill (std::shared_ptr<Drive> (std::move (stillScene)), width, height, gear, parked, std::move (done));
        return;
    }
    juce::MessageManager::callAsync ([done = std::move (done)] { done (juce::Image()); });
}

void Windscreen::postStill (std::shared_ptr<Drive> stillScene, int width, int height, int stillGear, bool stillParked,
                            std::function<void (juce::Image)> done)
{
    const juce::Component::SafePointer<Windscreen> self (this);
    drawingContext().executeOnGLThread (
        [self, shared = std::move (stillScene), width, height, stillGear, stillParked, done] (juce::OpenGLContext&) mutable {
            // Inside the framework's hold on the message thread (a job queued just before it took
            // it) the build would hold every click: the job goes back to the message thread and is
            // queued anew.
            if (juce::MessageManager::existsAndIsLockedByCurrentThread())
            {
                juce::MessageManager::callAsync ([self, shared, width, height, stillGear, stillParked, done]() mutable {
                    if (self != nullptr && self->drawingContext().isAttached())
                        self->postStill (std::move (shared), width, height, stillGear, stillParked, std::move (done));
                });
                return;
            }
            const auto still = renderStill (*shared, width, height, stillGear, stillParked);
            // The scene goes here, on the GL thread, right after its job.
            shared.reset();
            juce::MessageManager::callAsync ([done, still] {
                done (still.rgba != nullptr ? imageFromReadBack (*still.rgba, still.width, still.height) : juce::Image());
            });
        },
        false);
}
} // namespace kestruneamp::tallowby
