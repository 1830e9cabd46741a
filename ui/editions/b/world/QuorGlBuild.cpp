// The world's GL objects: the sixteen programs, the world's textures, the shadow maps, the ground
// grids, the rock and hardware meshes, the emitter, hull and zero arrays, the dashboard with its
// glass box and needle colours, the finds and the timer-query probe; and their release.
#include "editions/b/world/QuorGl.h"

#include "editions/b/world/QuorFinds.h"
#include "windscreen/GlProgram.h"
#include "windscreen/WorldSteps.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::quor
{
using namespace juce::gl;
using tallowby::textureParameters;

const std::array<QuorGl::ProgramSource, QuorGl::programCount> QuorGl::programSources { {
    { "near ground", "quor/ground.vert", "quor/ground.frag", "" },
    { "ground", "quor/ground.vert", "quor/ground.frag", "#define HOLE 1\n" },
    { "far ground", "quor/ground.vert", "quor/ground.frag", "#define HOLE 1\n#define FARCUT 1\n" },
    { "ground's shadow", "quor/ground.vert", "quor/depthhole.frag", nullptr },
    { "rock", "quor/rock.vert", "quor/rock.frag", nullptr },
    { "rock's shadow", "quor/rock.vert", "quor/depth.frag", nullptr },
    { "hardware", "quor/struct.vert", "quor/struct.frag", nullptr },
    { "hardware's shadow", "quor/struct.vert", "quor/depth.frag", nullptr },
    { "mesh", "quor/mesh.vert", "quor/mesh.frag", nullptr },
    { "mesh's shadow", "quor/mesh.vert", "quor/depth.frag", nullptr },
    { "sky", "quor/sky.vert", "quor/sky.frag", nullptr },
    { "plume", "quor/plume.vert", "quor/plume.frag", nullptr },
    { "plume's body", "quor/pvol.vert", "quor/pvol.frag", nullptr },
    { "snow", "quor/snow.vert", "quor/snow.frag", nullptr },
    { "post", "quor/post.vert", "quor/post.frag", nullptr },
    { "half-size bodies", "quor/post.vert", "quor/half.frag", nullptr },
} };

namespace
{
constexpr auto rockInstanceBytes = static_cast<GLsizeiptr> (rockInstanceCapacity);
constexpr auto hardwareInstanceBytes = static_cast<GLsizeiptr> (hardwareInstanceCapacity);
constexpr auto emitterInstanceBytes = static_cast<GLsizeiptr> (emitterInstanceCapacity);
constexpr int nearShadowSize = 1536;
constexpr int farShadowSize = 1024;

const tallowby::AttributeBindings& worldAttributes()
{
    static const tallowby::AttributeBindings bindings { { "aGrid", 0 }, { "aNrm", 1 }, { "aUV", 2 }, { "aAcross", 2 }, { "aCol", 3 }, { "aMat", 3 }, { "aKind", 4 }, { "aFlag", 4 }, { "aTex", 5 }, { "aI0", 6 }, { "aI1", 7 }, { "aR0", 6 }, { "aR1", 7 }, { "aE0", 1 }, { "aE1", 2 }, { "aE2", 3 }, { "aV0", 1 }, { "aV1", 2 }, { "aV2", 3 } };
    return bindings;
}

GLuint newArray()
{
    GLuint array = 0;
    glGenVertexArrays (1, &array);
    glBindVertexArray (array);
    return array;
}

GLuint newBuffer (GLenum target, GLsizeiptr bytes, const void* data, GLenum usage)
{
    GLuint buffer = 0;
    glGenBuffers (1, &buffer);
    glBindBuffer (target, buffer);
    glBufferData (target, bytes, data, usage);
    return buffer;
}

void attribute (GLuint location, GLint components, GLenum type, GLboolean normalised, GLsizei stride, std::size_t offset, GLuint divisor = 0)
{
    glEnableVertexAttribArray (location);
    glVertexAttribPointer (location, components, type, normalised, stride, reinterpret_cast<const void*> (offset));
    glVertexAttribDivisor (location, divisor);
}

// The two instance attributes of rocks and hardware: four floats each, one record per instance.
void instanceAttributes (GLuint buffer)
{
    glBindBuffer (GL_ARRAY_BUFFER, buffer);
    attribute (6, 4, GL_FLOAT, GL_FALSE, 32, 0, 1);
    attribute (7, 4, GL_FLOAT, GL_FALSE, 32, 16, 1);
}

// A world map's texture; data of the wrong size uploads nothing (the texture is still made).
template <typename Value>
GLuint mapTexture (const std::vector<Value>& data, int width, int height, int channels, GLint internalFormat, GLenum format, GLenum type)
{
    GLuint texture = 0;
    glGenTextures (1, &texture);
    glBindTexture (GL_TEXTURE_2D, texture);
    const bool whole = data.size() == static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * static_cast<std::size_t> (channels);
    glTexImage2D (GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, whole ? data.data() : nullptr);
    return texture;
}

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

bool wellFormed (const tallowby::Picture& picture) noexcept
{
    return picture.width > 0 && picture.height > 0
           && picture.rgba.size() == static_cast<std::size_t> (picture.width) * static_cast<std::size_t> (picture.height) * 4;
}
} // namespace

GLint QuorGl::Program::location (const char* literal)
{
    const auto found = locations.find (literal);
    if (found != locations.end())
        return found->second;
    const GLint at = glGetUniformLocation (name, literal);
    locations.emplace (literal, at);
    return at;
}

QuorGl::QuorGl (QuorWorld& w, const Art& sources) : world (w), art (sources)
{
}

QuorGl::~QuorGl() = default;

bool QuorGl::makeProgram (Program& program, const char* vertexPath, const char* fragmentPath, const char* label, const tallowby::ShaderSnippets& snippets)
{
    program.locations.clear();
    const auto text = [this] (const char* path, const tallowby::ShaderSnippets& with) {
        return "#version 150\n" + (shaderText ? shaderText (path, with) : tallowby::loadShader (path, with));
    };
    std::string reason;
    program.name = tallowby::buildProgram (text (vertexPath, {}), text (fragmentPath, snippets), reason, worldAttributes());
    if (program.name != 0)
    {
        program.locations.reserve (160);
        return true;
    }
    errorText = std::string ("the ") + label + " shader did not build — " + reason;
    return false;
}

const QuorGl::GridMesh& QuorGl::gridMesh (int n)
{
    n = std::clamp (n, 1, 255);
    if (const auto found = grids.find (n); found != grids.end())
        return found->second;
    const int side = n + 1;
    std::vector<float> vertices;
    vertices.reserve (static_cast<std::size_t> (side * side * 2));
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
        {
            vertices.push_back (static_cast<float> (j));
            vertices.push_back (static_cast<float> (i));
        }
    std::vector<std::uint16_t> indices;
    indices.reserve (static_cast<std::size_t> (6 * n * n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            const auto v = static_cast<std::uint16_t> (i * side + j);
            const auto right = static_cast<std::uint16_t> (v + 1), across = static_cast<std::uint16_t> (v + n + 2), below = static_cast<std::uint16_t> (v + n + 1);
            indices.insert (indices.end(), { v, right, across, v, across, below });
        }
    GridMesh grid;
    grid.array = newArray();
    grid.vertices = newBuffer (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (vertices.size() * sizeof (float)), vertices.data(), GL_STATIC_DRAW);
    attribute (0, 2, GL_FLOAT, GL_FALSE, 8, 0);
    grid.indices = newBuffer (GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr> (indices.size() * sizeof (std::uint16_t)), indices.data(), GL_STATIC_DRAW);
    grid.indexCount = static_cast<std::int32_t> (indices.size());
    glBindVertexArray (0);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    return grids.emplace (n, grid).first->second;
}

void premultiplyRgba (std::vector<std::uint8_t>& rgba) noexcept
{
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            rgba[i + c] = static_cast<std::uint8_t> ((rgba[i + c] * rgba[i + 3] + 127) / 255);
}

GLuint QuorGl::pictureTexture (const tallowby::Picture& picture)
{
    if (! wellFormed (picture))
        return 0;
    GLint largest = 0;
    glGetIntegerv (GL_MAX_TEXTURE_SIZE, &largest);
    if (picture.width > largest || picture.height > largest)
        return 0;
    auto pixels = picture.rgba;
    premultiplyRgba (pixels);
    GLuint texture = 0;
    glGenTextures (1, &texture);
    glBindTexture (GL_TEXTURE_2D, texture);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glGenerateMipmap (GL_TEXTURE_2D);
    textureParameters (GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
    glBindTexture (GL_TEXTURE_2D, 0);
    return texture;
}

DialProbe dialProbeOf (int pictureWidth) noexcept
{
    const double s = pictureWidth / 1672.0;
    return { 119.2 * s, 564.9 * s, std::max (0.8 * s, 1.0), static_cast<int> (std::ceil (4.0 * s)) };
}

bool QuorGl::build()
{
    errorText.clear();
    if (! juce::OpenGLHelpers::isContextActive())
    {
        errorText = "no GL context was current to build it in";
        return false;
    }
    if (! world.generated)
    {
        try
        {
            world.generate();
        }
        catch (...)
        {
            errorText = "the world could not be generated: out of memory";
            return false;
        }
    }
    // Fails with what was made released; the reason stays.
    const auto fail = [this] {
        const auto reason = errorText;
        release();
        errorText = reason;
        return false;
    };
    // A world let go ends its build between its long steps (each program, the mipmapped pictures).
    const auto letGo = [this] {
        if (tallowby::worldGoesOn())
            return false;
        errorText = "the world was let go";
        return true;
    };
    for (std::size_t p = 0; p < programSources.size(); ++p)
    {
        const auto& source = programSources[p];
        tallowby::ShaderSnippets snippets;
        if (source.hole != nullptr)
            snippets.emplace_back ("hole", source.hole);
        if (letGo() || ! makeProgram (programs[p], source.vertex, source.fragment, source.label, snippets))
            return fail();
    }
    if (letGo())
        return fail();
    makeTextures();
    makeShadowMap (nearShadow, nearShadowSize);
    makeShadowMap (farShadow, farShadowSize);
    for (int level = 0; level < 3; ++level)
        gridMesh (96);
    gridMesh (112);
    makeMeshes();
    if (letGo())
        return fail();
    makeDashboard();
    if (letGo())
        return fail();
    applyFinds();
    buildSceneFrame (frameRecord, world);
    frameRecord.reset();
    tallowby::drainGlErrors();
    timer.probe (allowTimerQueries);
    tallowby::drainGlErrors();
    return true;
}

bool QuorGl::makeTextures()
{
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    auto& t = worldTextures;
    t[baseTexture] = mapTexture (world.baseMap, mapSize, mapSize, 4, GL_RGBA16F, GL_RGBA, GL_FLOAT);
    textureParameters (GL_LINEAR, GL_LINEAR, GL_REPEAT);
    t[detailTexture] = mapTexture (world.detailMap, mapSize, mapSize, 4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    glGenerateMipmap (GL_TEXTURE_2D);
    textureParameters (GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT);
    t[noiseTexture] = mapTexture (world.noiseMap, mapSize, mapSize, 4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    textureParameters (GL_LINEAR, GL_LINEAR, GL_REPEAT);
    t[cellsTexture] = mapTexture (world.cellsMap, mapSize, mapSize, 4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    textureParameters (GL_NEAREST, GL_NEAREST, GL_REPEAT);
    t[roadTexture] = mapTexture (world.roadMap, mapSize, mapSize, 4, GL_RGBA16F, GL_RGBA, GL_FLOAT);
    textureParameters (GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
    t[featureTexture] = mapTexture (world.featureMap, featureSize, featureSize, 4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    textureParameters (GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
    t[historyTexture] = mapTexture (world.activityHistory, activityTicks, activityRows, 1, GL_R8, GL_RED, GL_UNSIGNED_BYTE);
    textureParameters (GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE);
    glBindTexture (GL_TEXTURE_2D, 0);
    return true;
}

void QuorGl::makeShadowMap (ShadowMap& map, int size)
{
    glGenTextures (1, &map.depth);
    glBindTexture (GL_TEXTURE_2D, map.depth);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    textureParameters (GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture (GL_TEXTURE_2D, 0);
    glGenFramebuffers (1, &map.framebuffer);
    glBindFramebuffer (GL_FRAMEBUFFER, map.framebuffer);
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.depth, 0);
    glDrawBuffer (GL_NONE);
    glReadBuffer (GL_NONE);
    map.complete = glCheckFramebufferStatus (GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    map.size = size;
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
}

void QuorGl::makeMeshes()
{
    std::vector<float> rock;
    for (std::size_t fine = 0; fine < 2; ++fine)
    {
        rock.clear();
        buildRockMesh (rock, fine == 0);
        auto& mesh = rockMeshes[fine];
        mesh.array = newArray();
        mesh.vertices = newBuffer (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (rock.size() * sizeof (float)), rock.data(), GL_STATIC_DRAW);
        attribute (0, 3, GL_FLOAT, GL_FALSE, 24, 0);
        attribute (1, 3, GL_FLOAT, GL_FALSE, 24, 12);
        mesh.instances = newBuffer (GL_ARRAY_BUFFER, rockInstanceBytes, nullptr, GL_DYNAMIC_DRAW);
        instanceAttributes (mesh.instances);
        mesh.vertexCount = static_cast<std::int32_t> (rock.size() / 6);
    }
    const auto models = quor::hardwareMeshes();
    for (std::size_t kind = 0; kind < models.size() && kind < hardwareMeshes.size(); ++kind)
    {
        const auto& model = models[kind];
        auto& mesh = hardwareMeshes[kind];
        mesh.array = newArray();
        mesh.vertices = newBuffer (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (model.size() * sizeof (float)), model.data(), GL_STATIC_DRAW);
        attribute (0, 3, GL_FLOAT, GL_FALSE, 44, 0);
        attribute (1, 3, GL_FLOAT, GL_FALSE, 44, 12);
        attribute (2, 3, GL_FLOAT, GL_FALSE, 44, 24);
        attribute (3, 1, GL_FLOAT, GL_FALSE, 44, 36);
        attribute (4, 1, GL_FLOAT, GL_FALSE, 44, 40);
        mesh.instances = newBuffer (GL_ARRAY_BUFFER, hardwareInstanceBytes, nullptr, GL_DYNAMIC_DRAW);
        instanceAttributes (mesh.instances);
        mesh.vertexCount = static_cast<std::int32_t> (model.size() / static_cast<std::size_t> (hardwareVertexSize));
    }
    auto emitterArray = [] (InstanceArray& a) {
        a.array = newArray();
        a.buffer = newBuffer (GL_ARRAY_BUFFER, emitterInstanceBytes, nullptr, GL_DYNAMIC_DRAW);
        for (GLuint location = 1; location <= 3; ++location)
            attribute (location, 4, GL_FLOAT, GL_FALSE, 48, 16 * (location - 1), 1);
    };
    for (auto& a : emitterArrays)
        emitterArray (a);
    emitterArray (hullArray);
    glBindVertexArray (0);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    zeroArray.array = tallowby::zeroVertexArray (zeroArray.buffer);
    glBindVertexArray (0);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

void QuorGl::makeDashboard()
{
    if (dashboardTextures[0] != 0 || ! art.dashboard)
        return;
    const auto light = art.dashboard();
    const auto dark = art.dashboardDark ? art.dashboardDark() : tallowby::Picture {};
    if (! wellFormed (light))
        return;
    const auto probe = dialProbeOf (light.width);
    glass = findGlass (light.rgba, light.width, light.height, probe.margin);
    if (const auto colour = probeColour (light.rgba, light.width, light.height, probe.x, probe.y, probe.radius); colour.found)
        lightNeedle = colour;
    const bool darkWell = wellFormed (dark);
    if (darkWell)
    {
        const auto darkProbe = dialProbeOf (dark.width);
        const auto darkGlass = findGlass (dark.rgba, dark.width, dark.height, darkProbe.margin);
        if (darkGlass.found && glass.found)
            glass = { std::min (glass.x0, darkGlass.x0), std::min (glass.y0, darkGlass.y0), std::max (glass.x1, darkGlass.x1), std::max (glass.y1, darkGlass.y1), true };
        else if (darkGlass.found)
            glass = darkGlass;
        if (const auto colour = probeColour (dark.rgba, dark.width, dark.height, darkProbe.x, darkProbe.y, darkProbe.radius); colour.found)
            darkNeedle = colour;
    }
    else
        darkNeedle = lightNeedle;
    dashboardTextures[0] = pictureTexture (light);
    const GLuint darkTexture = darkWell && tallowby::worldGoesOn() ? pictureTexture (dark) : 0;
    dashboardTextures[1] = darkTexture != 0 ? darkTexture : dashboardTextures[0];
    if (dashboardTextures[0] == 0)
        glass.found = false;
}

void QuorGl::applyFinds()
{
    if (! art.finds)
        return;
    for (const auto& entry : art.finds())
    {
        const int kind = findKindOf (entry);
        if (kind < 0)
            continue;
        if (kind == 7 && art.findText)
        {
            const auto radius = scanPitRadius (art.findText (entry + ".txt"));
            if (radius && *radius > 2.0 && *radius < 60.0)
            {
                const auto skylight = std::find_if (world.paterae.begin(), world.paterae.end(), [] (const Patera& p) { return p.skylight; });
                if (skylight != world.paterae.end())
                {
                    skylight->floorRadius = *radius - skylight->wallWidth;
                    skylight->outerRadius = *radius + 5.0;
                }
            }
        }
        if (! art.findBytes)
            continue;
        const auto bytes = art.findBytes (entry + ".mesh");
        const auto mesh = parseFindMesh (bytes);
        if (! mesh)
            continue;
        if (const auto earlier = findMeshes.find (kind); earlier != findMeshes.end())
        {
            auto& old = earlier->second;
            deleteNamed (glDeleteBuffers, { &old.vertices, &old.indices });
            deleteNamed (glDeleteVertexArrays, { &old.array });
            findMeshes.erase (earlier);
        }
        FindMesh find;
        find.array = newArray();
        find.vertices = newBuffer (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (mesh->vertices.size()), mesh->vertices.data(), GL_STATIC_DRAW);
        attribute (0, 3, GL_FLOAT, GL_FALSE, 40, 0);
        attribute (1, 3, GL_FLOAT, GL_FALSE, 40, 12);
        attribute (2, 2, GL_FLOAT, GL_FALSE, 40, 24);
        attribute (3, 3, GL_UNSIGNED_BYTE, GL_TRUE, 40, 32);
        attribute (4, 1, GL_UNSIGNED_BYTE, GL_FALSE, 40, 35);
        attribute (5, 1, GL_UNSIGNED_BYTE, GL_FALSE, 40, 36);
        find.indices = newBuffer (GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr> (mesh->indices.size() * sizeof (std::uint32_t)), mesh->indices.data(), GL_STATIC_DRAW);
        find.indexCount = static_cast<std::int32_t> (mesh->indices.size());
        glBindVertexArray (0);
        findMeshes.emplace (kind, find);
    }
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

void QuorGl::release()
{
    for (auto& [cells, grid] : grids)
    {
        deleteNamed (glDeleteBuffers, { &grid.vertices, &grid.indices });
        deleteNamed (glDeleteVertexArrays, { &grid.array });
    }
    grids.clear();
    auto releaseInstanced = [] (InstancedMesh& mesh) {
        deleteNamed (glDeleteBuffers, { &mesh.vertices, &mesh.instances });
        deleteNamed (glDeleteVertexArrays, { &mesh.array });
        mesh.vertexCount = 0;
    };
    for (auto& mesh : rockMeshes)
        releaseInstanced (mesh);
    for (auto& mesh : hardwareMeshes)
        releaseInstanced (mesh);
    for (auto& [kind, find] : findMeshes)
    {
        deleteNamed (glDeleteBuffers, { &find.vertices, &find.indices });
        deleteNamed (glDeleteVertexArrays, { &find.array });
    }
    findMeshes.clear();
    for (auto* a : { &emitterArrays[0], &emitterArrays[1], &emitterArrays[2], &hullArray, &zeroArray })
    {
        deleteNamed (glDeleteBuffers, { &a->buffer });
        deleteNamed (glDeleteVertexArrays, { &a->array });
    }
    for (auto& texture : worldTextures)
        deleteNamed (glDeleteTextures, { &texture });
    if (dashboardTextures[1] == dashboardTextures[0])
        dashboardTextures[1] = 0;
    deleteNamed (glDeleteTextures, { &dashboardTextures[0], &dashboardTextures[1], &sceneTarget.colour, &nearShadow.depth, &farShadow.depth, &halfTarget.colour });
    deleteNamed (glDeleteRenderbuffers, { &halfTarget.depth, &sceneTarget.depth, &outputTarget.colour });
    deleteNamed (glDeleteFramebuffers, { &halfTarget.framebuffer, &sceneTarget.framebuffer, &outputTarget.framebuffer, &nearShadow.framebuffer, &farShadow.framebuffer });
    nearShadow.size = farShadow.size = 0;
    nearShadow.complete = farShadow.complete = false;

    sceneTarget.width = sceneTarget.height = outputTarget.width = outputTarget.height = halfTarget.width = halfTarget.height = 0;
    viewWidth = viewHeight = 0;
    postDrawnWhole = false;
    postMix = -1.0;
    ladderStep = 0;
    thinFactor = 0.0;
    haveLastTime = false;
    lastTime = -1.0;
    cascades.reset();
    glass.found = false;

    timer.release();
    for (auto& program : programs)
    {
        if (program.name != 0)
            glDeleteProgram (program.name);
        program.name = 0;
        program.locations.clear();
    }
}
} // namespace kestruneamp::quor
