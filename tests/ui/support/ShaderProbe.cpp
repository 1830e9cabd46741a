#include "ShaderProbe.h"

using namespace juce::gl;
namespace ts = kestruneamp::tallowby;

namespace kestrune::testing
{
ShaderProbe::ShaderProbe (const std::string& vertexPath, const std::string& fragmentPath, const ts::AttributeBindings& attributes,
                          const ts::ShaderSnippets& snippets)
{
    program = ts::buildProgram ("#version 150\n" + ts::loadShader (vertexPath), "#version 150\n" + ts::loadShader (fragmentPath, snippets),
                                buildError, attributes);
    // Attribute 0 reads zeros for the index-driven draws; streams add their own attributes.
    vertexArray = ts::zeroVertexArray (zeroBuffer);
}

ShaderProbe::~ShaderProbe()
{
    glBindVertexArray (0);
    glDeleteVertexArrays (1, &vertexArray);
    glDeleteBuffers (1, &zeroBuffer);
    if (! buffers.empty())
        glDeleteBuffers (static_cast<GLsizei> (buffers.size()), buffers.data());
    if (! textures.empty())
        glDeleteTextures (static_cast<GLsizei> (textures.size()), textures.data());
    if (program != 0)
        glDeleteProgram (program);
}

GLint ShaderProbe::location (const char* name) const
{
    glUseProgram (program);
    return glGetUniformLocation (program, name);
}

void ShaderProbe::set (const char* name, std::initializer_list<float> values)
{
    const GLint at = location (name);
    const float* v = values.begin();
    switch (values.size())
    {
        case 1: glUniform1f (at, v[0]); break;
        case 2: glUniform2f (at, v[0], v[1]); break;
        case 3: glUniform3f (at, v[0], v[1], v[2]); break;
        case 4: glUniform4f (at, v[0], v[1], v[2], v[3]); break;
        case 9: glUniformMatrix3fv (at, 1, GL_FALSE, v); break;
        case 16: glUniformMatrix4fv (at, 1, GL_FALSE, v); break;
        default: break;
    }
}

void ShaderProbe::set (const char* name, const std::vector<float>& values, int components)
{
    const GLint at = location ((std::string (name) + "[0]").c_str());
    const auto count = static_cast<GLsizei> (values.size()) / components;
    if (components == 4)
        glUniform4fv (at, count, values.data());
    else if (components == 3)
        glUniform3fv (at, count, values.data());
}

void ShaderProbe::setMatrix (const char* name, const std::array<float, 16>& columnMajor)
{
    glUniformMatrix4fv (location (name), 1, GL_FALSE, columnMajor.data());
}

void ShaderProbe::setInt (const char* name, int value)
{
    glUniform1i (location (name), value);
}

void ShaderProbe::newTexture (const char* sampler, int unit, bool linear)
{
    GLuint name = 0;
    glGenTextures (1, &name);
    textures.push_back (name);
    textureUnits.push_back (unit);
    glActiveTexture (static_cast<GLenum> (GL_TEXTURE0 + unit));
    glBindTexture (GL_TEXTURE_2D, name);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    const auto filter = static_cast<GLint> (linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    setInt (sampler, unit);
}

void ShaderProbe::texture (const char* sampler, int unit, int width, int height, int channels, const std::vector<std::uint8_t>& bytes, bool linear)
{
    newTexture (sampler, unit, linear);
    const bool red = channels == 1;
    glTexImage2D (GL_TEXTURE_2D, 0, red ? static_cast<GLint> (GL_R8) : static_cast<GLint> (GL_RGBA8), width, height, 0, red ? static_cast<GLenum> (GL_RED) : static_cast<GLenum> (GL_RGBA), GL_UNSIGNED_BYTE, bytes.data());
    glActiveTexture (GL_TEXTURE0);
}

void ShaderProbe::texture (const char* sampler, int unit, int width, int height, const std::vector<float>& rgba, bool linear)
{
    newTexture (sampler, unit, linear);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, rgba.data());
    glActiveTexture (GL_TEXTURE0);
}

void ShaderProbe::stream (const std::vector<float>& data, int strideFloats, std::initializer_list<Attribute> attributes, GLuint divisor)
{
    GLuint buffer = 0;
    glGenBuffers (1, &buffer);
    buffers.push_back (buffer);
    glBindVertexArray (vertexArray);
    glBindBuffer (GL_ARRAY_BUFFER, buffer);
    glBufferData (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (data.size() * sizeof (float)), data.data(), GL_STATIC_DRAW);
    for (const auto& a : attributes)
    {
        glEnableVertexAttribArray (a.location);
        glVertexAttribPointer (a.location, a.components, GL_FLOAT, GL_FALSE, strideFloats * static_cast<GLsizei> (sizeof (float)),
                               reinterpret_cast<const void*> (static_cast<std::size_t> (a.offset) * sizeof (float)));
        glVertexAttribDivisor (a.location, divisor);
    }
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glBindVertexArray (0);
}

std::vector<float> ShaderProbe::draw (int width, int height, int vertices, int instances, const Options& options)
{
    std::vector<float> pixels (static_cast<std::size_t> (width * height * 4), -999.0f);
    if (program == 0)
        return pixels;
    GLuint target = 0, framebuffer = 0;
    glGenTextures (1, &target);
    glBindTexture (GL_TEXTURE_2D, target);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture (GL_TEXTURE_2D, 0);
    glGenFramebuffers (1, &framebuffer);
    glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glViewport (0, 0, width, height);
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_SCISSOR_TEST);
    glClearColor (options.clear[0], options.clear[1], options.clear[2], options.clear[3]);
    glClear (GL_COLOR_BUFFER_BIT);
    if (options.premultipliedBlend)
    {
        glEnable (GL_BLEND);
        glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (options.cull != GL_NONE)
    {
        glEnable (GL_CULL_FACE);
        glCullFace (options.cull);
    }
    GLuint query = 0;
    glGenQueries (1, &query);
    glUseProgram (program);
    for (std::size_t t = 0; t < textures.size(); ++t)
    {
        glActiveTexture (static_cast<GLenum> (GL_TEXTURE0 + textureUnits[t]));
        glBindTexture (GL_TEXTURE_2D, textures[t]);
    }
    glActiveTexture (GL_TEXTURE0);
    glBindVertexArray (vertexArray);
    glBeginQuery (GL_TIME_ELAPSED, query);
    if (instances > 0)
        glDrawArraysInstanced (GL_TRIANGLES, options.first, vertices, instances);
    else
        glDrawArrays (GL_TRIANGLES, options.first, vertices);
    glEndQuery (GL_TIME_ELAPSED);
    GLuint64 elapsed = 0;
    glGetQueryObjectui64v (query, GL_QUERY_RESULT, &elapsed);
    gpuNanoseconds = elapsed;
    glDeleteQueries (1, &query);
    glReadPixels (0, 0, width, height, GL_RGBA, GL_FLOAT, pixels.data());
    glBindVertexArray (0);
    glDisable (GL_BLEND);
    glDisable (GL_CULL_FACE);
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers (1, &framebuffer);
    glDeleteTextures (1, &target);
    return pixels;
}

std::vector<float> ShaderProbe::draw (int width, int height, int vertices, int instances)
{
    return draw (width, height, vertices, instances, Options {});
}

std::array<float, 4> pixelAt (const std::vector<float>& rgba, int width, int x, int y)
{
    const auto i = static_cast<std::size_t> ((y * width + x) * 4);
    return { rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3] };
}

std::vector<float> drawFragments (const std::string& fragment, int width, int height, std::string& error,
                                  const std::function<void (GLuint program)>& prepare)
{
    const std::string vertex = "#version 150\nin float aZero;\nvoid main() {\n"
                               "    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);\n"
                               "    gl_Position = vec4(p + aZero, 0.0, 1.0);\n}\n";
    const auto program = ts::buildProgram (vertex, fragment, error);
    if (program == 0)
        return {};
    std::vector<float> pixels (static_cast<std::size_t> (width * height * 4), -999.0f);
    GLuint target = 0, framebuffer = 0, buffer = 0;
    glGenTextures (1, &target);
    glBindTexture (GL_TEXTURE_2D, target);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glGenFramebuffers (1, &framebuffer);
    glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    const auto vertexArray = ts::zeroVertexArray (buffer);
    glViewport (0, 0, width, height);
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_SCISSOR_TEST);
    glDisable (GL_BLEND);
    glUseProgram (program);
    prepare (program);
    glBindVertexArray (vertexArray);
    glDrawArrays (GL_TRIANGLES, 0, 3);
    glReadPixels (0, 0, width, height, GL_RGBA, GL_FLOAT, pixels.data());
    glBindVertexArray (0);
    glUseProgram (0);
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
    glDeleteVertexArrays (1, &vertexArray);
    glDeleteBuffers (1, &buffer);
    glDeleteFramebuffers (1, &framebuffer);
    glDeleteTextures (1, &target);
    glDeleteProgram (program);
    return pixels;
}
} // namespace kestrune::testing
