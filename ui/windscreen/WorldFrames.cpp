#include "windscreen/WorldFrames.h"

#include "windscreen/GlProgram.h"

namespace kestruneamp::tallowby
{
using namespace juce::gl;

GLuint WorldFrames::next (int width, int height)
{
    if (width < 1 || height < 1)
        return 0;
    auto& slot = slots[static_cast<std::size_t> (handOver.writing())];
    if (slot.framebuffer != 0 && slot.width == width && slot.height == height)
        return slot.framebuffer;
    glDeleteFramebuffers (1, &slot.framebuffer);
    glDeleteTextures (1, &slot.texture);
    slot = {};
    glGenTextures (1, &slot.texture);
    glBindTexture (GL_TEXTURE_2D, slot.texture);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    textureParameters (GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE);
    glBindTexture (GL_TEXTURE_2D, 0);
    glGenFramebuffers (1, &slot.framebuffer);
    glBindFramebuffer (GL_FRAMEBUFFER, slot.framebuffer);
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, slot.texture, 0);
    const bool complete = glCheckFramebufferStatus (GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
    if (! complete)
    {
        glDeleteFramebuffers (1, &slot.framebuffer);
        glDeleteTextures (1, &slot.texture);
        slot = {};
        return 0;
    }
    slot.width = width;
    slot.height = height;
    return slot.framebuffer;
}

void WorldFrames::publish (bool finish)
{
    if (finish)
        glFinish();
    handOver.publish();
    published.fetch_add (1, std::memory_order_acq_rel);
}

std::optional<WorldFrames::Frame> WorldFrames::takeNewest() noexcept
{
    if (! handOver.take())
        return std::nullopt;
    const auto& slot = slots[static_cast<std::size_t> (handOver.reading())];
    return Frame { slot.texture, slot.width, slot.height };
}

void WorldFrames::release()
{
    for (auto& slot : slots)
    {
        glDeleteFramebuffers (1, &slot.framebuffer);
        glDeleteTextures (1, &slot.texture);
        slot = {};
    }
    handOver.reset();
}
} // namespace kestruneamp::tallowby
