#include "windscreen/GlProgram.h"
#include "windscreen/SceneHash.h"
#include "windscreen/ShaderSource.h"

#include "GlHost.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kestruneamp::tallowby;
using namespace juce::gl;
using kestrune::testing::GlHost;

namespace
{
const std::string fullScreenVertex = "#version 150\n"
                                     "in float aZero;\n"
                                     "void main() {\n"
                                     "    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);\n"
                                     "    gl_Position = vec4(p + aZero, 0.0, 1.0);\n"
                                     "}\n";
const std::string plainFragment = "#version 150\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";

// A fragment stage with more errors than a 2048-byte log holds.
std::string brokenFragment()
{
    std::string text = "#version 150\nout vec4 colour;\nvoid main() {\n";
    for (int i = 0; i < 200; ++i)
        text += "    colour += undeclaredValueNumber" + std::to_string (i) + ";\n";
    return text + "}\n";
}
} // namespace

TEST (GlProgram, aFailedStageOrLinkGivesNoProgramAndTheDriversLogCutTo2047Characters)
{
    GlHost host;
    const struct
    {
        std::string vertex, fragment;
        const char* prefix;
    } cases[] = {
        { fullScreenVertex, brokenFragment(), "fragment: " },
        { "#version 150\nvoid main() { gl_Position = nothing; }\n", plainFragment, "vertex: " },
        // Both stages compile, but the vertex stage has no main.
        { "#version 150\nvoid helper() {}\n", plainFragment, "link: " },
    };
    for (const auto& c : cases)
    {
        GLuint program = 99;
        std::string error;
        ASSERT_TRUE (host.runOnGlThread ([&] { program = buildProgram (c.vertex, c.fragment, error); }));
        EXPECT_EQ (program, 0u) << c.prefix;
        ASSERT_EQ (error.rfind (c.prefix, 0), 0u) << error;
        EXPECT_GT (error.size(), std::strlen (c.prefix)) << c.prefix;
        EXPECT_LE (error.size(), std::strlen (c.prefix) + 2047) << c.prefix;
    }
    std::string error;
    ASSERT_TRUE (host.runOnGlThread ([&] { buildProgram (fullScreenVertex, brokenFragment(), error); }));
    EXPECT_EQ (error.size(), std::strlen ("fragment: ") + 2047);
}

TEST (GlProgram, bindsAPosAndAZeroToLocationZeroBeforeTheCallersAttributes)
{
    GlHost host;
    GLint position = -1, zero = -1, normal = -1;
    std::string error;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        const auto withPosition = buildProgram ("#version 150\nin vec4 aPos;\nin vec3 aNrm;\nvoid main() { gl_Position = aPos + vec4(aNrm, 0.0); }\n",
                                                plainFragment, error, { { "aNrm", 1 } });
        const auto withZero = buildProgram (fullScreenVertex, plainFragment, error);
        position = glGetAttribLocation (withPosition, "aPos");
        normal = glGetAttribLocation (withPosition, "aNrm");
        zero = glGetAttribLocation (withZero, "aZero");
        glDeleteProgram (withPosition);
        glDeleteProgram (withZero);
    }));
    EXPECT_EQ (error, "");
    EXPECT_EQ (position, 0);
    EXPECT_EQ (zero, 0);
    EXPECT_EQ (normal, 1);
}

TEST (GlProgram, theZeroVertexArrayReads65536ZeroFloatsAtAttributeZero)
{
    GlHost host;
    GLint enabled = 0, size = 0, components = 0, unbound = -1;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        GLuint buffer = 0;
        const auto vertexArray = zeroVertexArray (buffer);
        glGetIntegerv (GL_VERTEX_ARRAY_BINDING, &unbound);
        glBindVertexArray (vertexArray);
        glGetVertexAttribiv (0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv (0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &components);
        glBindBuffer (GL_ARRAY_BUFFER, buffer);
        glGetBufferParameteriv (GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        glBindBuffer (GL_ARRAY_BUFFER, 0);
        glBindVertexArray (0);
        glDeleteVertexArrays (1, &vertexArray);
        glDeleteBuffers (1, &buffer);
    }));
    EXPECT_EQ (unbound, 0);
    EXPECT_EQ (enabled, GL_TRUE);
    EXPECT_EQ (components, 1);
    EXPECT_EQ (size, 262144);
}

TEST (SceneHashOnTheGpu, theSharedShadersEqualTheCpuBitForBitOver65536Indices)
{
    constexpr int side = 256;
    const std::string fragment = "#version 150\n" + loadShader ("common/hcell.glsl") + loadShader ("common/hs.glsl")
                                 + "out uvec4 hashes;\n"
                                   "out vec4 cells;\n"
                                   "void main() {\n"
                                   "    int x = int(gl_FragCoord.x), y = int(gl_FragCoord.y), i = y * 256 + x;\n"
                                   "    uint u = uint(i);\n"
                                   "    hashes = uvec4(ih(u), ih(~u), ih(u * 65537u + 0x9E3779B9u), 0u);\n"
                                   "    cells = vec4(hcell(ivec2(x - 128, y - 128), i), hcell(ivec2(i, -i), 71), hs(u, 5u), hs(i, i / 7));\n"
                                   "}\n";
    std::vector<GLuint> hashes (side * side * 4);
    std::vector<float> cells (side * side * 4);
    std::string error;
    GlHost host;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        const auto program = buildProgram (fullScreenVertex, fragment, error);
        if (program == 0)
            return;
        glBindFragDataLocation (program, 0, "hashes");
        glBindFragDataLocation (program, 1, "cells");
        glLinkProgram (program);

        GLuint textures[2] = {}, framebuffer = 0, buffer = 0;
        glGenTextures (2, textures);
        glBindTexture (GL_TEXTURE_2D, textures[0]);
        glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA32UI, side, side, 0, GL_RGBA_INTEGER, GL_UNSIGNED_INT, nullptr);
        glBindTexture (GL_TEXTURE_2D, textures[1]);
        glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA32F, side, side, 0, GL_RGBA, GL_FLOAT, nullptr);
        glGenFramebuffers (1, &framebuffer);
        glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[0], 0);
        glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, textures[1], 0);
        const GLenum targets[] = { GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1 };
        glDrawBuffers (2, targets);

        const auto vertexArray = zeroVertexArray (buffer);
        glViewport (0, 0, side, side);
        glUseProgram (program);
        glBindVertexArray (vertexArray);
        glDrawArrays (GL_TRIANGLES, 0, 3);

        glReadBuffer (GL_COLOR_ATTACHMENT0);
        glReadPixels (0, 0, side, side, GL_RGBA_INTEGER, GL_UNSIGNED_INT, hashes.data());
        glReadBuffer (GL_COLOR_ATTACHMENT1);
        glReadPixels (0, 0, side, side, GL_RGBA, GL_FLOAT, cells.data());

        resetGlState();
        glDeleteVertexArrays (1, &vertexArray);
        glDeleteBuffers (1, &buffer);
        glDeleteFramebuffers (1, &framebuffer);
        glDeleteTextures (2, textures);
        glDeleteProgram (program);
    }));
    ASSERT_EQ (error, "");

    int mismatches = 0;
    for (int i = 0; i < side * side && mismatches < 10; ++i)
    {
        const int x = i % side, y = i / side;
        const auto u = static_cast<std::uint32_t> (i);
        const std::uint32_t cpuHashes[] = { ih (u), ih (~u), ih (u * 65537u + 0x9E3779B9u) };
        const float cpuCells[] = { hcell (x - 128, y - 128, u), hcell (i, -i, 71), hs (u, 5), hs (u, static_cast<std::uint32_t> (i / 7)) };
        const auto at = static_cast<std::size_t> (i) * 4;
        const bool same = std::memcmp (cpuHashes, &hashes[at], sizeof (cpuHashes)) == 0 && std::memcmp (cpuCells, &cells[at], sizeof (cpuCells)) == 0;
        if (! same)
            ADD_FAILURE() << "index " << i << ": GPU " << hashes[at] << " " << cells[at] << " " << cells[at + 1] << " " << cells[at + 2] << " "
                          << cells[at + 3] << ", CPU " << cpuHashes[0] << " " << cpuCells[0] << " " << cpuCells[1] << " " << cpuCells[2] << " "
                          << cpuCells[3];
        mismatches += same ? 0 : 1;
    }
    EXPECT_EQ (mismatches, 0);
}
