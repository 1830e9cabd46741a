#include "windscreen/WorldFrames.h"

#include "windscreen/GlProgram.h"

namespace kestruneamp::tallowby
{
using namespace juce::gl;

namespace
{
// How long the world's thread waits for its own frame before it hands it over all the same (a GL
// that never signals would otherwise stop the world for good).
constexpr GLuint64 frameWaitNanoseconds = 2'000'000'000;

void deleteSlotObjects (GLuint& texture, GLuint& framebuffer)
{
    glDeleteFramebuffers (1, &framebuffer);
    glDeleteTextures (1, &texture);
    texture = framebuffer = 0;
}
} // namespace

void WorldFrames::waitFor (Slot& slot) noexcept
{
    if (slot.fence == nullptr)
        return;
    glWaitSync (slot.fence, 0, GL_TIMEOUT_IGNORED);
    glDeleteSync (slot.fence);
    slot.fence = nullptr;
}

void WorldFrames::fence (Slot& slot) noexcept
{
    if (slot.fence != nullptr)
        glDeleteSync (slot.fence);
    slot.fence = glFenceSync (GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Another context waits for it: it must reach the GL first.
    glFlush();
}

GLuint WorldFrames::next (int width, int height)
{
    if (width < 1 || height < 1)
        return 0;
    auto& slot = slots[static_cast<std::size_t> (handOver.writing())];
    waitFor (slot);
    if (slot.framebuffer != 0 && slot.width == width && slot.height == height)
        return slot.framebuffer;
    deleteSlotObjects (slot.texture, slot.framebuffer);
    slot.width = slot.height = 0;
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
        deleteSlotObjects (slot.texture, slot.framebuffer);
        return 0;
    }
    slot.width = width;
    slot.height = height;
    if (copied)
        slot.pixels.resize (static_cast<std::size_t> (width) * static_cast<std::size_t> (height));
    return slot.framebuffer;
}

void WorldFrames::publish (bool finished)
{
    auto& slot = slots[static_cast<std::size_t> (handOver.writing())];
    if (copied)
    {
        // Read back at once: the frame goes over finished, and nothing of the world's GL with it.
        glBindFramebuffer (GL_READ_FRAMEBUFFER, slot.framebuffer);
        glPixelStorei (GL_PACK_ALIGNMENT, 4);
        glReadPixels (0, 0, slot.width, slot.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, slot.pixels.data());
        glBindFramebuffer (GL_READ_FRAMEBUFFER, 0);
        handOver.publish();
        return;
    }
    fence (slot);
    if (finished)
        glClientWaitSync (slot.fence, 0, frameWaitNanoseconds);
    handOver.publish();
}

std::optional<WorldFrames::Frame> WorldFrames::takeNewest() noexcept
{
    if (! handOver.hasFresh())
        return std::nullopt;
    if (copied)
    {
        handOver.take();
        const auto& slot = slots[static_cast<std::size_t> (handOver.reading())];
        return Frame { 0, slot.pixels.data(), slot.width, slot.height };
    }
    // The slot given back goes with a fence after the glass's last copy of it.
    fence (slots[static_cast<std::size_t> (handOver.reading())]);
    handOver.take();
    auto& slot = slots[static_cast<std::size_t> (handOver.reading())];
    waitFor (slot);
    return Frame { slot.texture, nullptr, slot.width, slot.height };
}

void WorldFrames::release()
{
    for (auto& slot : slots)
    {
        deleteSlotObjects (slot.texture, slot.framebuffer);
        if (slot.fence != nullptr)
            glDeleteSync (slot.fence);
        slot = {};
    }
    handOver.reset();
}
} // namespace kestruneamp::tallowby
