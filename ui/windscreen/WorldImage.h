#pragma once

#include <juce_opengl/juce_opengl.h>

#include <cstdint>

namespace kestruneamp::tallowby
{
// What shows behind a hosted glass, kept in a frame buffer of its own: the world's last frame,
// which the world draws into it in GL jobs of its own (while the framework does not hold the
// message thread), or the software landscape's last frame, uploaded into it the same way. Each
// frame of the host's shows it again with one copy, without drawing the world or painting the
// glass's component. GL thread, with the host's context current; the owner releases it before
// the context goes.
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
    // A frame of the world is in it now (drawn into the frame buffer, bottom row first).
    void markDrawn() noexcept;
    // Uploads a software frame: rows of 0xAARRGGBB words, top row first; false when the frame
    // buffer cannot be made. It is then shown stretched without smoothing, as the software
    // landscape's pixels are.
    bool upload (const std::uint32_t* pixels, int width, int height);
    // Whether a frame is in it.
    bool drawn() const noexcept { return frame != 0 && holds != Holds::nothing; }

    // Copies the image into the area (GL's pixels, bottom-left origin) of framebuffer 0, stretched
    // when the sizes differ; leaves framebuffer 0 bound.
    void showIn (juce::Rectangle<int> area) const;
    void release();

private:
    enum class Holds
    {
        nothing,
        worldFrame,
        softwareFrame
    };

    GLuint frame = 0, colour = 0;
    int width = 0, height = 0;
    Holds holds = Holds::nothing;
};
} // namespace kestruneamp::tallowby
