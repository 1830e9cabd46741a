// The sea floor's GL objects: the fifteen programs, the world's and the art's textures, the
// dashboard's mask and cover, the meshes and instance buffers, the floor's height bounds and the
// timer-query probe; and their release.
#include "editions/c/scene/FathomelGl.h"

#include "windscreen/GlProgram.h"
#include "windscreen/WorldSteps.h"

#include <algorithm>

namespace kestruneamp::fathomel
{
using namespace juce::gl;

namespace
{
constexpr GLsizeiptr cellBufferBytes = cellCapacity * 8;
constexpr GLsizeiptr jellyBufferBytes = jellyCount * FathomelGl::jellyFloats * 4;

struct ProgramFiles
{
    const char* vertex;
    const char* fragment;
    const char* label;
    const char* panel; // the text of `#include <panel>`, or null
};

constexpr std::array<ProgramFiles, FathomelGl::programCount> programFiles { {
    { "fathomel/floor.vert", "fathomel/floor.frag", "floor", nullptr },
    { "fathomel/rock.vert", "fathomel/rock.frag", "rock", nullptr },
    { "fathomel/worm.vert", "fathomel/worm.frag", "worm", nullptr },
    { "fathomel/flora.vert", "fathomel/flora.frag", "flora", nullptr },
    { "fathomel/bell.vert", "fathomel/bell.frag", "bell", nullptr },
    { "fathomel/tendril.vert", "fathomel/tendril.frag", "tendril", nullptr },
    { "fathomel/particle.vert", "fathomel/particle.frag", "particle", nullptr },
    { "fathomel/water.vert", "fathomel/water.frag", "water", nullptr },
    { "fathomel/post.vert", "fathomel/post.frag", "post", nullptr },
    { "fathomel/sprite.vert", "fathomel/sprite.frag", "sprite", nullptr },
    { "fathomel/sprite.vert", "fathomel/glow.frag", "glow", nullptr },
    { "fathomel/post.vert", "fathomel/panel.frag", "panel", "" },
    { "fathomel/post.vert", "fathomel/panel.frag", "panel over the view", "#define OVER 1\n" },
    { "fathomel/post.vert", "fathomel/panel.frag", "flat panel over the view", "#define OVER 1\n#define FLAT 1\n" },
    { "fathomel/cover.vert", "fathomel/cover.frag", "cover", nullptr },
} };

const tallowby::AttributeBindings& seaAttributes()
{
    static const tallowby::AttributeBindings bindings { { "aGrid", 0 }, { "aNrm", 1 }, { "aCol", 2 }, { "aUV", 3 }, { "aFlag", 4 }, { "aTSI", 5 }, { "aScale", 6 }, { "aPhase", 7 }, { "aAxis", 8 }, { "aAlpha", 9 }, { "aGlow", 10 }, { "aTend", 11 }, { "aCell", 12 } };
    return bindings;
}

template <typename Data>
GLuint uploadBuffer (GLenum target, const std::vector<Data>& data, GLenum usage = GL_STATIC_DRAW)
{
    GLuint buffer = 0;
    glGenBuffers (1, &buffer);
    glBindBuffer (target, buffer);
    glBufferData (target, static_cast<GLsizeiptr> (data.size() * sizeof (Data)), data.data(), usage);
    return buffer;
}

GLuint emptyBuffer (GLsizeiptr bytes)
{
    GLuint buffer = 0;
    glGenBuffers (1, &buffer);
    glBindBuffer (GL_ARRAY_BUFFER, buffer);
    glBufferData (GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    return buffer;
}

void floatAttribute (GLuint location, GLint components, GLsizei stride, std::size_t offsetBytes, GLuint divisor = 0)
{
    glEnableVertexAttribArray (location);
    glVertexAttribPointer (location, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*> (offsetBytes));
    glVertexAttribDivisor (location, divisor);
}

// Location 12: the instance's cell, two integers per instance from the cell buffer.
void cellAttribute (GLuint cellBuffer)
{
    glBindBuffer (GL_ARRAY_BUFFER, cellBuffer);
    glEnableVertexAttribArray (12);
    glVertexAttribIPointer (12, 2, GL_INT, 8, nullptr);
    glVertexAttribDivisor (12, 1);
}

GLuint newArray()
{
    GLuint array = 0;
    glGenVertexArrays (1, &array);
    glBindVertexArray (array);
    return array;
}

void worldTexture (GLuint& texture, GLint internalFormat, GLenum type, const void* data, bool mipmaps)
{
    glGenTextures (1, &texture);
    glBindTexture (GL_TEXTURE_2D, texture);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D (GL_TEXTURE_2D, 0, internalFormat, mapSide, mapSide, 0, GL_RGBA, type, data);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
    if (mipmaps)
        glGenerateMipmap (GL_TEXTURE_2D);
    FathomelGl::textureParameters (mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR, GL_LINEAR, GL_REPEAT);
}

// Deletes each named object that exists with the GL's delete call for its kind and zeroes it.
template <typename Remove>
void deleteNamed (Remove&& remove, std::initializer_list<GLuint*> names)
{
    for (auto* name : names)
        if (*name != 0)
        {
            remove (1, name);
            *name = 0;
        }
}
} // namespace

void FathomelGl::textureParameters (GLint minFilter, GLint magFilter, GLint wrap)
{
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

bool FathomelGl::letGo()
{
    if (tallowby::worldGoesOn())
        return false;
    errorText = "the world was let go";
    return true;
}

bool FathomelGl::makeProgram (GLuint& handle, const char* vertexPath, const char* fragmentPath, const char* label,
                              const tallowby::ShaderSnippets& snippets)
{
    const auto text = [this] (const char* path, const tallowby::ShaderSnippets& with) {
        return "#version 150\n" + (shaderText ? shaderText (path, with) : tallowby::loadShader (path, with));
    };
    std::string reason;
    handle = tallowby::buildProgram (text (vertexPath, {}), text (fragmentPath, snippets), reason, seaAttributes());
    if (handle != 0)
        return true;
    errorText = std::string ("the ") + label + " shader did not build — " + reason;
    return false;
}

bool FathomelGl::buildPrograms()
{
    errorText.clear();
    if (! juce::OpenGLHelpers::isContextActive())
    {
        errorText = "no GL context was current to build it in";
        return false;
    }
    for (std::size_t p = 0; p < programFiles.size(); ++p)
    {
        const auto& files = programFiles[p];
        tallowby::ShaderSnippets snippets;
        if (files.panel != nullptr)
            snippets.emplace_back ("panel", files.panel);
        if (letGo() || ! makeProgram (programs[p], files.vertex, files.fragment, files.label, snippets))
        {
            const auto reason = errorText;
            release();
            errorText = reason;
            return false;
        }
    }
    return true;
}

GLuint FathomelGl::makeTexture (const Picture& picture, bool premultiply, bool mipmaps)
{
    const auto w = picture.width, h = picture.height;
    if (w <= 0 || h <= 0 || picture.rgba.size() != static_cast<std::size_t> (w) * static_cast<std::size_t> (h) * 4)
        return 0;
    GLint largest = 0;
    glGetIntegerv (GL_MAX_TEXTURE_SIZE, &largest);
    if (w > largest || h > largest)
        return 0;
    const std::uint8_t* pixels = picture.rgba.data();
    std::vector<std::uint8_t> multiplied;
    if (premultiply)
    {
        multiplied = picture.rgba;
        for (std::size_t i = 0; i < multiplied.size(); i += 4)
            for (std::size_t c = 0; c < 3; ++c)
                multiplied[i + c] = static_cast<std::uint8_t> ((multiplied[i + c] * multiplied[i + 3] + 127) / 255);
        pixels = multiplied.data();
    }
    GLuint texture = 0;
    glGenTextures (1, &texture);
    glBindTexture (GL_TEXTURE_2D, texture);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
    if (mipmaps)
        glGenerateMipmap (GL_TEXTURE_2D);
    textureParameters (mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
    glBindTexture (GL_TEXTURE_2D, 0);
    return texture;
}

void FathomelGl::bindJellyInstances (GLuint buffer)
{
    glBindBuffer (GL_ARRAY_BUFFER, buffer);
    constexpr GLsizei stride = jellyFloats * 4;
    floatAttribute (0, 3, stride, 0, 1);
    floatAttribute (6, 1, stride, 12, 1);
    floatAttribute (2, 3, stride, 16, 1);
    floatAttribute (7, 1, stride, 28, 1);
    floatAttribute (8, 3, stride, 32, 1);
    floatAttribute (9, 1, stride, 44, 1);
    floatAttribute (10, 3, stride, 48, 1);
    floatAttribute (11, 1, stride, 60, 1);
}

bool FathomelGl::build()
{
    errorText.clear();
    if (! juce::OpenGLHelpers::isContextActive())
    {
        errorText = "no GL context was current to build it in";
        return false;
    }
    if (glVertexAttribDivisor == nullptr || glVertexAttribIPointer == nullptr || glMultiDrawElements == nullptr
        || glDrawElementsInstanced == nullptr || glDrawArraysInstanced == nullptr)
    {
        errorText = "the GL context has no instanced or multi-draw calls";
        return false;
    }
    world.generate();
    if (! buildPrograms())
        return false;
    // A world let go ends its build between its long steps (each program, the mipmapped maps).
    const auto fail = [this] {
        release();
        return false;
    };
    if (letGo())
        return fail();
    worldTexture (heightTexture, GL_RGBA32F, GL_FLOAT, world.heightMap.data(), false);
    worldTexture (detailTexture, GL_RGBA8, GL_UNSIGNED_BYTE, world.detailMap.data(), true);
    worldTexture (causticTexture, GL_RGBA8, GL_UNSIGNED_BYTE, world.causticMap.data(), true);
    if (letGo())
        return fail();
    buildArt();
    if (letGo())
        return fail();
    buildMeshes();
    measureFloor();
    tallowby::drainGlErrors();
    probeTimerQueries();
    tallowby::drainGlErrors();
    glBindVertexArray (0);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glBindTexture (GL_TEXTURE_2D, 0);
    return true;
}

void FathomelGl::buildArt()
{
    panelMask = {};
    if (dashboardSource && seaSource)
    {
        auto dashboard = dashboardSource();
        dashboardTexture = makeTexture (dashboard, false, false);
        seaTexture = makeTexture (seaSource(), false, false);
        if (dashboardTexture == 0 || seaTexture == 0)
            deleteNamed (glDeleteTextures, { &dashboardTexture, &seaTexture });
        else
            panelMask = panelMaskOf (dashboard);
    }

    // The mask: R where covered, G where bare, one texel per block (1 x 1 zero without a mask).
    const int columns = std::max (1, panelMask.columns), rows = std::max (1, panelMask.rows);
    std::vector<std::uint8_t> texels (static_cast<std::size_t> (columns * rows * 2), 0);
    for (std::size_t b = 0; b < panelMask.classes.size(); ++b)
    {
        texels[2 * b] = panelMask.classes[b] == 1 ? 255 : 0;
        texels[2 * b + 1] = panelMask.classes[b] == 2 ? 255 : 0;
    }
    glGenTextures (1, &maskTexture);
    glBindTexture (GL_TEXTURE_2D, maskTexture);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RG8, columns, rows, 0, GL_RG, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
    textureParameters (GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE);

    const auto cover = coverRectangles (panelMask);
    coverVertexCount = static_cast<int> (cover.size() / 2);
    if (coverVertexCount > 0)
    {
        coverArray = newArray();
        coverBuffer = uploadBuffer (GL_ARRAY_BUFFER, cover);
        floatAttribute (0, 2, 8, 0);
        glBindVertexArray (0);
    }
    bottomBand = bottomBandOf (panelMask);

    if (atlasSource && sprites.pixelsPerMetre > 0.0 && ! sprites.cells.empty())
        atlasTexture = makeTexture (atlasSource(), true, true);
}

void FathomelGl::buildMeshes()
{
    floorLatticeBuffer = uploadBuffer (GL_ARRAY_BUFFER, floorLattice());
    const auto fine = fineFloorIndices();
    fineIndexCount = static_cast<int> (fine.size());
    fineArray = newArray();
    glBindBuffer (GL_ARRAY_BUFFER, floorLatticeBuffer);
    floatAttribute (0, 2, 8, 0);
    fineIndexBuffer = uploadBuffer (GL_ELEMENT_ARRAY_BUFFER, fine);
    coarseArray = newArray();
    glBindBuffer (GL_ARRAY_BUFFER, floorLatticeBuffer);
    floatAttribute (0, 2, 8, 0);
    coarseIndexBuffer = uploadBuffer (GL_ELEMENT_ARRAY_BUFFER, coarseFloorIndices());
    glBindVertexArray (0);

    cellBuffer = emptyBuffer (cellBufferBytes);
    cellList.reserve (cellCapacity);

    auto rocks = FathomelWorld::rockMesh (77);
    const auto second = FathomelWorld::rockMesh (78);
    rocks.insert (rocks.end(), second.begin(), second.end());
    rockArray = newArray();
    rockBuffer = uploadBuffer (GL_ARRAY_BUFFER, rocks);
    floatAttribute (0, 3, 24, 0);
    floatAttribute (1, 3, 24, 12);
    cellAttribute (cellBuffer);

    const auto wormIndexList = wormIndices();
    wormIndexCount = static_cast<int> (wormIndexList.size());
    wormArray = newArray();
    wormBuffer = uploadBuffer (GL_ARRAY_BUFFER, wormVertices());
    floatAttribute (0, 3, 12, 0);
    cellAttribute (cellBuffer);
    wormIndexBuffer = uploadBuffer (GL_ELEMENT_ARRAY_BUFFER, wormIndexList);

    const auto meshes = FathomelWorld::floraMeshes();
    for (std::size_t k = 0; k < meshes.size(); ++k)
    {
        auto& kind = flora[k];
        kind.array = newArray();
        kind.buffer = uploadBuffer (GL_ARRAY_BUFFER, meshes[k].vertices);
        constexpr GLsizei stride = FloraMesh::stride * 4;
        floatAttribute (0, 3, stride, 0);
        floatAttribute (1, 3, stride, 12);
        floatAttribute (2, 3, stride, 24);
        floatAttribute (3, 2, stride, 36);
        floatAttribute (4, 1, stride, 44);
        cellAttribute (cellBuffer);
        kind.indexBuffer = uploadBuffer (GL_ELEMENT_ARRAY_BUFFER, meshes[k].indices);
        kind.indexCount = static_cast<int> (meshes[k].indices.size());
    }

    jellyInstances.fill (0.0f);
    jellyInstanceBuffer = emptyBuffer (jellyBufferBytes);

    const auto bellIndexList = bellIndices();
    bellIndexCount = static_cast<int> (bellIndexList.size());
    bellArray = newArray();
    bellBuffer = uploadBuffer (GL_ARRAY_BUFFER, bellVertices());
    floatAttribute (3, 2, 8, 0);
    bindJellyInstances (jellyInstanceBuffer);
    bellIndexBuffer = uploadBuffer (GL_ELEMENT_ARRAY_BUFFER, bellIndexList);

    const auto tendrilIndexList = tendrilIndices();
    tendrilIndexCount = static_cast<int> (tendrilIndexList.size());
    tendrilArray = newArray();
    tendrilBuffer = uploadBuffer (GL_ARRAY_BUFFER, tendrilVertices());
    floatAttribute (5, 3, 12, 0);
    bindJellyInstances (jellyInstanceBuffer);
    tendrilIndexBuffer = uploadBuffer (GL_ELEMENT_ARRAY_BUFFER, tendrilIndexList);
    glBindVertexArray (0);

    zeroArray = tallowby::zeroVertexArray (zeroBuffer);
}

void FathomelGl::probeTimerQueries()
{
    timer.probe (allowTimerQueries);
}

void FathomelGl::release()
{
    for (auto& program : programs)
        if (program != 0)
        {
            glDeleteProgram (program);
            program = 0;
        }
    deleteNamed (glDeleteTextures, { &heightTexture, &detailTexture, &causticTexture, &dashboardTexture, &seaTexture, &atlasTexture, &maskTexture,
                                     &sceneTarget.colour, &sceneTarget.depth, &postTarget.colour });
    deleteNamed (glDeleteBuffers, { &coverBuffer, &floorLatticeBuffer, &fineIndexBuffer, &coarseIndexBuffer, &rockBuffer, &wormBuffer, &wormIndexBuffer,
                                    &jellyInstanceBuffer, &bellBuffer, &bellIndexBuffer, &tendrilBuffer, &tendrilIndexBuffer, &zeroBuffer, &cellBuffer });
    deleteNamed (glDeleteVertexArrays, { &coverArray, &fineArray, &coarseArray, &rockArray, &wormArray, &bellArray, &tendrilArray, &zeroArray });
    for (auto& kind : flora)
    {
        deleteNamed (glDeleteBuffers, { &kind.buffer, &kind.indexBuffer });
        deleteNamed (glDeleteVertexArrays, { &kind.array });
        kind.indexCount = 0;
    }
    deleteNamed (glDeleteRenderbuffers, { &outputTarget.colour });
    deleteNamed (glDeleteFramebuffers, { &sceneTarget.framebuffer, &outputTarget.framebuffer, &postTarget.framebuffer });
    for (auto* target : { &sceneTarget, &outputTarget, &postTarget })
        target->width = target->height = 0;
    timer.release();

    for (auto& window : cellWindows)
    {
        window.kind = -1;
        window.occupied.clear();
    }
    cellList.clear();
    kindRanges = {};
    for (auto* list : { &fineFirsts, &fineCounts, &coarseFirsts, &coarseCounts })
        list->clear();
    drawOffsets.clear();
    panelMask = {};
    coverVertexCount = 0;
    fineIndexCount = wormIndexCount = bellIndexCount = tendrilIndexCount = 0;
    upperBlend = lowerBlend = 0.0;
    rung = 0;
    havePreviousFrame = false;
    previousFrameMs = -1.0;
    bottomBand = -1.0;
    frameMs = -1.0;
    frameCounter = 0;
    stampMs = 0.0;
    jelliesPacked = 0;
}
} // namespace kestruneamp::fathomel
