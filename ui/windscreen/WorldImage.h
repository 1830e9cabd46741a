#pragma once

#include <juce_opengl/juce_opengl.h>

namespace kestruneamp::tallowby
{
// The world's last frame behind a hosted glass, kept in a frame buffer of its own: the world draws
// into it in GL jobs of its own, while the framework does not hold the message thread, and each
// frame of the host's shows it again with one copy, without drawing the world. GL thread, with
// the host's context current; the owner releases it before the context goes.
class WorldImage
{
public:
    WorldImage() = default;
    WorldImage (const WorldImage&) = delete;
    WorldImage& operator= (const WorldImage&) = delete;

    // Makes the frame buffer at the size (anew when the size changed, which forgets the image);
    // false when the GL cannot make it.
    bool ensure (int width, int height);
    GLuint framebuffer() const noexcept { return frame; }
    // Whether a frame of the world is in it.
    bool drawn() const noexcept { return frame != 0 && holdsFrame; }
    void markDrawn() noexcept { holdsFrame = frame != 0; }

    // Copies the image into the area (GL's pixels, bottom-left origin) of framebuffer 0, stretched
    // when the sizes differ; leaves framebuffer 0 bound.
    void showIn (juce::Rectangle<int> area) const;
    void release();

private:
    GLuint frame = 0, colour = 0;
    int width = 0, height = 0;
    bool holdsFrame = false;
};
} // namespace kestruneamp::tallowby
