#include "windscreen/WorldImage.h"

#include "windscreen/GlProgram.h"

namespace kestruneamp::tallowby
{
using namespace juce::gl;

bool WorldImage::attach (Target& target, GLuint texture)
{
    if (target.frame == 0)
        glGenFramebuffers (1, &target.frame);
    glBindFramebuffer (GL_FRAMEBUFFER, target.frame);
    // Attached anew for each frame: another context's drawing into a texture shows in this one once
    // it is bound again.
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = glCheckFramebufferStatus (GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
    return complete;
}

bool WorldImage::show (const WorldFrames::Frame& frame)
{
    if (frame.pixels != nullptr)
    {
        if (! fill (frame.pixels, frame.width, frame.height))
            return false;
        holds = Holds::copiedFrame;
        return true;
    }
    if (frame.texture == 0 || ! attach (world, frame.texture))
        return false;
    world.width = frame.width;
    world.height = frame.height;
    holds = Holds::worldFrame;
    return true;
}

bool WorldImage::upload (const std::uint32_t* pixels, int w, int h)
{
    if (! fill (pixels, w, h))
        return false;
    holds = Holds::softwareFrame;
    return true;
}

bool WorldImage::fill (const std::uint32_t* pixels, int w, int h)
{
    if (w < 1 || h < 1)
        return false;
    if (software.colour == 0 || software.width != w || software.height != h)
    {
        glDeleteTextures (1, &software.colour);
        glGenTextures (1, &software.colour);
        glBindTexture (GL_TEXTURE_2D, software.colour);
        glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        textureParameters (GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE);
        glBindTexture (GL_TEXTURE_2D, 0);
        software.width = software.height = 0;
        if (! attach (software, software.colour))
        {
            if (holds != Holds::worldFrame)
                holds = Holds::nothing;
            return false;
        }
        software.width = w;
        software.height = h;
    }
    glBindTexture (GL_TEXTURE_2D, software.colour);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D (GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    glBindTexture (GL_TEXTURE_2D, 0);
    return true;
}

void WorldImage::showIn (juce::Rectangle<int> area) const
{
    if (! drawn() || area.isEmpty())
        return;
    const auto& source = holds == Holds::worldFrame ? world : software;
    glDisable (GL_SCISSOR_TEST);
    glBindFramebuffer (GL_READ_FRAMEBUFFER, source.frame);
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, 0);
    if (holds == Holds::softwareFrame)
    {
        // Its top row was uploaded first, at the texture's bottom: the copy turns it upright.
        glBlitFramebuffer (0, 0, source.width, source.height, area.getX(), area.getBottom(), area.getRight(), area.getY(),
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    else
    {
        const bool sameSize = area.getWidth() == source.width && area.getHeight() == source.height;
        glBlitFramebuffer (0, 0, source.width, source.height, area.getX(), area.getY(), area.getRight(), area.getBottom(),
                           GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    }
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
}

void WorldImage::release()
{
    glDeleteTextures (1, &software.colour);
    for (auto* target : { &world, &software })
    {
        glDeleteFramebuffers (1, &target->frame);
        *target = {};
    }
    holds = Holds::nothing;
}
} // namespace kestruneamp::tallowby
