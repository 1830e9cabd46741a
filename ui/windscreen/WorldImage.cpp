#include "windscreen/WorldImage.h"

#include "windscreen/GlProgram.h"

namespace kestruneamp::tallowby
{
using namespace juce::gl;

bool WorldImage::ensure (int w, int h)
{
    if (w < 1 || h < 1)
        return false;
    if (frame != 0 && w == width && h == height)
        return true;
    release();
    glGenTextures (1, &colour);
    glBindTexture (GL_TEXTURE_2D, colour);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    textureParameters (GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE);
    glBindTexture (GL_TEXTURE_2D, 0);
    glGenFramebuffers (1, &frame);
    glBindFramebuffer (GL_FRAMEBUFFER, frame);
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    const bool complete = glCheckFramebufferStatus (GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
    if (! complete)
    {
        release();
        return false;
    }
    width = w;
    height = h;
    return true;
}

void WorldImage::markDrawn() noexcept
{
    if (frame != 0)
        holds = Holds::worldFrame;
}

bool WorldImage::upload (const std::uint32_t* pixels, int w, int h)
{
    if (! ensure (w, h))
        return false;
    glBindTexture (GL_TEXTURE_2D, colour);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D (GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    glBindTexture (GL_TEXTURE_2D, 0);
    holds = Holds::softwareFrame;
    return true;
}

void WorldImage::showIn (juce::Rectangle<int> area) const
{
    if (! drawn() || area.isEmpty())
        return;
    glDisable (GL_SCISSOR_TEST);
    glBindFramebuffer (GL_READ_FRAMEBUFFER, frame);
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, 0);
    if (holds == Holds::softwareFrame)
    {
        // Its top row was uploaded first, at the texture's bottom: the copy turns it upright.
        glBlitFramebuffer (0, 0, width, height, area.getX(), area.getBottom(), area.getRight(), area.getY(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    else
    {
        const bool sameSize = area.getWidth() == width && area.getHeight() == height;
        glBlitFramebuffer (0, 0, width, height, area.getX(), area.getY(), area.getRight(), area.getBottom(), GL_COLOR_BUFFER_BIT,
                           sameSize ? GL_NEAREST : GL_LINEAR);
    }
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
}

void WorldImage::release()
{
    if (frame != 0)
        glDeleteFramebuffers (1, &frame);
    if (colour != 0)
        glDeleteTextures (1, &colour);
    frame = colour = 0;
    width = height = 0;
    holds = Holds::nothing;
}
} // namespace kestruneamp::tallowby
