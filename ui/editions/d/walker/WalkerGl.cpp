// The walker's GL objects: programs, textures, meshes and vertex arrays, the scene frame buffer,
// the frame's timing and the read-back. The frame's drawing is WalkerDraw.cpp.
#include "editions/d/walker/WalkerGl.h"

#include "windscreen/GlProgram.h"
#include "windscreen/SceneClock.h"
#include "windscreen/ShaderSource.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::cindral
{
using namespace juce::gl;

namespace
{
constexpr int lightMapTexels = 512;
constexpr GLsizeiptr emptyInstanceBytes = 32;
constexpr GLsizei instanceStride = instanceFloats * sizeof (float);

const tallowby::AttributeBindings& walkerAttributes()
{
    static const tallowby::AttributeBindings bindings { { "aNrm", 1 }, { "aUv", 2 }, { "aPart", 3 }, { "aI0", 4 }, { "aI1", 5 }, { "aOff", 0 } };
    return bindings;
}

struct ProgramFiles
{
    const char* vertex;
    const char* fragment;
    const char* label;
};

constexpr std::array<ProgramFiles, WalkerGl::programCount> programFiles { {
    { "walker/ground.vert", "walker/ground.frag", "ground" },
    { "walker/mush.vert", "walker/mush.frag", "mushroom" },
    { "walker/splat.vert", "walker/splat.frag", "light map" },
    { "walker/halo.vert", "walker/halo.frag", "halo" },
    { "walker/sky.vert", "walker/sky.frag", "sky" },
    { "walker/leg.vert", "walker/leg.frag", "leg" },
    { "walker/spore.vert", "walker/spore.frag", "spore" },
    { "walker/burst.vert", "walker/burst.frag", "burst" },
} };

template <typename Data>
GLuint uploadBuffer (GLenum target, const std::vector<Data>& data)
{
    GLuint buffer = 0;
    glGenBuffers (1, &buffer);
    glBindBuffer (target, buffer);
    glBufferData (target, static_cast<GLsizeiptr> (data.size() * sizeof (Data)), data.data(), GL_STATIC_DRAW);
    return buffer;
}

void floatAttribute (GLuint location, GLint components, GLsizei stride, std::size_t offsetFloats, GLuint divisor = 0)
{
    glEnableVertexAttribArray (location);
    glVertexAttribPointer (location, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*> (offsetFloats * sizeof (float)));
    glVertexAttribDivisor (location, divisor);
}

void instanceAttributes (GLuint instanceBuffer)
{
    glBindBuffer (GL_ARRAY_BUFFER, instanceBuffer);
    floatAttribute (4, 4, instanceStride, 0, 1);
    floatAttribute (5, 4, instanceStride, 4, 1);
}

void filtering (GLint wrap, GLint minFilter)
{
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// Deletes each named object that exists with the GL's delete call for its kind and zeroes its name.
template <typename Remove, std::size_t n>
void deleteNamed (Remove&& remove, std::array<GLuint*, n> names)
{
    for (auto* name : names)
        if (*name != 0)
        {
            remove (1, name);
            *name = 0;
        }
}
} // namespace

WalkerGl::WalkerGl (WalkerWorld& worldToDraw) : world (&worldToDraw)
{
}

bool WalkerGl::program (GLuint& id, const char* vertexPath, const char* fragmentPath, const char* name)
{
    const auto text = [this] (const char* path) { return "#version 150\n" + (shaderText ? shaderText (path) : tallowby::loadShader (path)); };
    std::string reason;
    id = tallowby::buildProgram (text (vertexPath), text (fragmentPath), reason, walkerAttributes());
    if (id != 0)
        return true;
    error = std::string ("the ") + name + " shader did not build — " + reason;
    return false;
}

bool WalkerGl::buildPrograms()
{
    for (std::size_t p = 0; p < programFiles.size(); ++p)
    {
        if (! program (programs[p], programFiles[p].vertex, programFiles[p].fragment, programFiles[p].label))
            return false;
        uniforms[p].lookUp (programs[p]);
    }
    return true;
}

bool WalkerGl::buildTextures()
{
    glGenTextures (1, &heightTexture);
    glBindTexture (GL_TEXTURE_2D, heightTexture);
    for (int level = 0; level < groundLevelCount; ++level)
    {
        const int size = groundTexels >> level;
        glTexImage2D (GL_TEXTURE_2D, level, GL_RGBA16F, size, size, 0, GL_RGBA, GL_FLOAT, world->groundLevels[static_cast<std::size_t> (level)].data());
    }
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, groundLevelCount - 1);
    filtering (GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR);

    glGenTextures (1, &detailTexture);
    glBindTexture (GL_TEXTURE_2D, detailTexture);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, detailTexels, detailTexels, 0, GL_RGBA, GL_UNSIGNED_BYTE, world->detailMap.data());
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
    glGenerateMipmap (GL_TEXTURE_2D);
    filtering (GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR);

    glGenTextures (1, &lightTexture);
    glBindTexture (GL_TEXTURE_2D, lightTexture);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA16F, lightMapTexels, lightMapTexels, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    filtering (GL_CLAMP_TO_EDGE, GL_LINEAR);
    glBindTexture (GL_TEXTURE_2D, 0);

    glGenFramebuffers (1, &lightFramebuffer);
    glBindFramebuffer (GL_FRAMEBUFFER, lightFramebuffer);
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, lightTexture, 0);
    const bool complete = glCheckFramebufferStatus (GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
    if (! complete)
        error = "the light map (RGBA16F) is not renderable here";
    return complete;
}

void WalkerGl::buildMeshes()
{
    const auto disc = groundDisc();
    groundIndexCount = static_cast<int> (disc.indices.size());
    glGenVertexArrays (1, &groundArray);
    glBindVertexArray (groundArray);
    groundVertexBuffer = uploadBuffer (GL_ARRAY_BUFFER, disc.vertices);
    floatAttribute (0, 2, 2 * sizeof (float), 0);
    groundIndexBuffer = uploadBuffer (GL_ELEMENT_ARRAY_BUFFER, disc.indices);
    glBindVertexArray (0);

    const auto mushrooms = mushroomMeshes();
    meshVertexBuffer = uploadBuffer (GL_ARRAY_BUFFER, mushrooms.mesh.vertices);
    meshIndexBuffer = uploadBuffer (GL_ELEMENT_ARRAY_BUFFER, mushrooms.mesh.indices);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
    const std::array<std::uint8_t, emptyInstanceBytes> zeros {};
    for (std::size_t s = 0; s < slots.size(); ++s)
    {
        auto& slot = slots[s];
        slot.firstIndex = mushrooms.slots[s].firstIndex;
        slot.indexCount = mushrooms.slots[s].indexCount;
        slot.instances = 0;
        glGenBuffers (1, &slot.instanceBuffer);
        glBindBuffer (GL_ARRAY_BUFFER, slot.instanceBuffer);
        glBufferData (GL_ARRAY_BUFFER, emptyInstanceBytes, zeros.data(), GL_DYNAMIC_DRAW);

        glGenVertexArrays (1, &slot.meshArray);
        glBindVertexArray (slot.meshArray);
        glBindBuffer (GL_ARRAY_BUFFER, meshVertexBuffer);
        constexpr GLsizei stride = mushroomVertexFloats * sizeof (float);
        floatAttribute (0, 3, stride, 0);
        floatAttribute (1, 3, stride, 3);
        floatAttribute (2, 2, stride, 6);
        floatAttribute (3, 1, stride, 8);
        instanceAttributes (slot.instanceBuffer);
        glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, meshIndexBuffer);

        glGenVertexArrays (1, &slot.quadArray);
        glBindVertexArray (slot.quadArray);
        instanceAttributes (slot.instanceBuffer);
        glBindVertexArray (0);
    }

    zeroArray = tallowby::zeroVertexArray (zeroBuffer);

    const auto legs = legMeshes();
    legPieces = legs.pieces;
    glGenVertexArrays (1, &legArray);
    glBindVertexArray (legArray);
    legVertexBuffer = uploadBuffer (GL_ARRAY_BUFFER, legs.mesh.vertices);
    constexpr GLsizei legStride = legVertexFloats * sizeof (float);
    floatAttribute (0, 3, legStride, 0);
    floatAttribute (1, 3, legStride, 3);
    floatAttribute (2, 2, legStride, 6);
    legIndexBuffer = uploadBuffer (GL_ELEMENT_ARRAY_BUFFER, legs.mesh.indices);
    glBindVertexArray (0);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

void WalkerGl::setUpTimerQueries()
{
    timer.probe (allowTimerQueries);
}

void WalkerGl::release()
{
    for (auto& id : programs)
        if (id != 0)
        {
            glDeleteProgram (id);
            id = 0;
        }
    for (auto& slot : slots)
    {
        deleteNamed (glDeleteBuffers, std::array { &slot.instanceBuffer });
        deleteNamed (glDeleteVertexArrays, std::array { &slot.meshArray, &slot.quadArray });
        slot.instances = 0;
    }
    deleteNamed (glDeleteBuffers, std::array { &groundVertexBuffer, &groundIndexBuffer, &meshVertexBuffer, &meshIndexBuffer, &zeroBuffer,
                                               &legVertexBuffer, &legIndexBuffer });
    deleteNamed (glDeleteVertexArrays, std::array { &groundArray, &zeroArray, &legArray });
    deleteNamed (glDeleteTextures, std::array { &heightTexture, &detailTexture, &lightTexture });
    deleteNamed (glDeleteFramebuffers, std::array { &lightFramebuffer, &sceneFramebuffer });
    deleteNamed (glDeleteRenderbuffers, std::array { &colourBuffer, &depthBuffer });
    timer.release();
    frameWidth = frameHeight = 0;
    windows.invalidate();
}

void WalkerGl::ensureFramebuffer (int width, int height)
{
    if (sceneFramebuffer != 0 && width == frameWidth && height == frameHeight)
        return;
    if (sceneFramebuffer == 0)
    {
        glGenFramebuffers (1, &sceneFramebuffer);
        glGenRenderbuffers (1, &colourBuffer);
        glGenRenderbuffers (1, &depthBuffer);
    }
    glBindRenderbuffer (GL_RENDERBUFFER, colourBuffer);
    glRenderbufferStorage (GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer (GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage (GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer (GL_RENDERBUFFER, 0);
    glBindFramebuffer (GL_FRAMEBUFFER, sceneFramebuffer);
    glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
    glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    const bool complete = glCheckFramebufferStatus (GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    frameWidth = complete ? width : 0;
    frameHeight = complete ? height : 0;
}

void WalkerGl::noteFrameTime (double ms)
{
    frameMs = frameMs < 0.0f ? static_cast<float> (ms) : frameMs + (static_cast<float> (ms) - frameMs) * 0.1f;
}

void WalkerGl::render (int width, int height, GLuint targetFramebuffer, int x, int y, float renderScale)
{
    if (width < 1 || height < 1 || programs[sky] == 0)
        return;
    const auto scaled = [renderScale] (int side) { return std::max (2, static_cast<int> (std::nearbyint (static_cast<double> (side) * renderScale))); };
    const int w = scaled (width), h = scaled (height);
    ensureFramebuffer (w, h);
    if (frameWidth == 0)
    {
        glBindFramebuffer (GL_FRAMEBUFFER, targetFramebuffer);
        return;
    }
    glBindFramebuffer (GL_FRAMEBUFFER, sceneFramebuffer);
    const bool cpuTimed = ! timer.enabled && frameCounter % 60 == 0;
    ++frameCounter;

    // Timing start: collect finished queries oldest first, then begin one unless all four are out.
    const bool queryBegun = timer.begin ([this] (double ms) { noteFrameTime (ms); });
    if (cpuTimed)
    {
        glFinish();
        cpuStartMs = 1000.0 * tallowby::monotonicSeconds();
    }

    for (int pass = 0; pass < passes; ++pass)
        draw (w, h);

    if (queryBegun)
        glEndQuery (GL_TIME_ELAPSED);
    else if (cpuTimed)
    {
        glFinish();
        noteFrameTime (1000.0 * tallowby::monotonicSeconds() - cpuStartMs);
    }

    glBindFramebuffer (GL_READ_FRAMEBUFFER, sceneFramebuffer);
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, targetFramebuffer);
    glBlitFramebuffer (0, 0, w, h, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer (GL_FRAMEBUFFER, targetFramebuffer);
}

bool WalkerGl::readPixels (std::vector<std::uint8_t>& rgba, int& width, int& height)
{
    if (sceneFramebuffer == 0 || frameWidth == 0)
        return false;
    GLint previous = 0;
    glGetIntegerv (GL_READ_FRAMEBUFFER_BINDING, &previous);
    rgba.resize (static_cast<std::size_t> (frameWidth) * static_cast<std::size_t> (frameHeight) * 4);
    glBindFramebuffer (GL_READ_FRAMEBUFFER, sceneFramebuffer);
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, frameWidth, frameHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei (GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer (GL_READ_FRAMEBUFFER, static_cast<GLuint> (previous));
    width = frameWidth;
    height = frameHeight;
    return true;
}
} // namespace kestruneamp::cindral
