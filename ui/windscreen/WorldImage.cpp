#include "windscreen/WorldImage.h"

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
    glGenRenderbuffers (1, &colour);
    glBindRenderbuffer (GL_RENDERBUFFER, colour);
    glRenderbufferStorage (GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer (GL_RENDERBUFFER, 0);
    glGenFramebuffers (1, &frame);
    glBindFramebuffer (GL_FRAMEBUFFER, frame);
    glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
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

void WorldImage::showIn (juce::Rectangle<int> area) const
{
    if (! drawn() || area.isEmpty())
        return;
    glDisable (GL_SCISSOR_TEST);
    glBindFramebuffer (GL_READ_FRAMEBUFFER, frame);
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, 0);
    const bool sameSize = area.getWidth() == width && area.getHeight() == height;
    glBlitFramebuffer (0, 0, width, height, area.getX(), area.getY(), area.getRight(), area.getBottom(), GL_COLOR_BUFFER_BIT,
                       sameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
}

void WorldImage::release()
{
    if (frame != 0)
        glDeleteFramebuffers (1, &frame);
    if (colour != 0)
        glDeleteRenderbuffers (1, &colour);
    frame = colour = 0;
    width = height = 0;
    holdsFrame = false;
}
} // namespace kestruneamp::tallowby
