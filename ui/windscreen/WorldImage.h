#pragma once

#include "windscreen/WorldFrames.h"

#include <juce_opengl/juce_opengl.h>

#include <cstdint>

namespace kestruneamp::tallowby
{
// What shows behind a hosted glass, in the host's context: the world's newest frame, a texture that
// the world drew (WorldFrames) or a copy of it uploaded, or the software landscape's last frame,
// uploaded into a frame buffer of its own. Each frame of the host's shows it again with one copy, without drawing the world or
// painting the glass's component. GL thread, with the host's context current; the owner releases
// it before the context goes.
class WorldImage
{
public:
    WorldImage() = default;
    WorldImage (const WorldImage&) = delete;
    WorldImage& operator= (const WorldImage&) = delete;

    // Shows this frame of the world from now on (false when the GL cannot read its texture, or
    // cannot make the frame buffer a copied frame is uploaded into).
    bool show (const WorldFrames::Frame& frame);
    // Uploads a software frame: rows of 0xAARRGGBB words, top row first; false when the frame
    // buffer cannot be made. It is then shown stretched without smoothing, as the software
    // landscape's pixels are.
    bool upload (const std::uint32_t* pixels, int width, int height);
    // Whether a frame is in it.
    bool drawn() const noexcept { return holds != Holds::nothing; }

    // Copies the image into the area (GL's pixels, bottom-left origin) of framebuffer 0, stretched
    // when the sizes differ; leaves framebuffer 0 bound.
    void showIn (juce::Rectangle<int> area) const;
    void release();

private:
    enum class Holds
    {
        nothing,
        worldFrame,
        copiedFrame, // the world's, uploaded as the software frames are; bottom row first
        softwareFrame
    };

    struct Target
    {
        GLuint frame = 0, colour = 0; // the colour texture only when the target owns it
        int width = 0, height = 0;
    };

    static bool attach (Target& target, GLuint texture);
    // Uploads rows of 0xAARRGGBB words into the software target.
    bool fill (const std::uint32_t* pixels, int width, int height);

    Target world;    // reads the world's texture, which is not its own
    Target software; // the uploaded frames, in a texture of its own
    Holds holds = Holds::nothing;
};
} // namespace kestruneamp::tallowby
