#include "windscreen/GlProgram.h"

#include "windscreen/WorldSteps.h"

namespace kestruneamp::tallowby
{
using namespace juce::gl;

namespace
{
constexpr GLsizei logCapacity = 2048;
constexpr GLsizeiptr zeroBytes = 262144;
} // namespace

bool compileShader (std::string& error, GLuint program, GLenum stage, const std::string& source)
{
    const GLuint shader = glCreateShader (stage);
    const GLchar* text = source.c_str();
    const auto length = static_cast<GLint> (source.size());
    glShaderSource (shader, 1, &text, &length);
    glCompileShader (shader);

    GLint compiled = GL_FALSE;
    glGetShaderiv (shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_FALSE)
    {
        glAttachShader (program, shader);
    }
    else
    {
        GLchar log[logCapacity] = {};
        GLsizei written = 0;
        glGetShaderInfoLog (shader, logCapacity, &written, log);
        error = (stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + std::string (log, static_cast<std::size_t> (juce::jmax (0, written)));
    }
    glDeleteShader (shader);
    return compiled != GL_FALSE;
}

GLuint buildProgram (const std::string& vertexSource, const std::string& fragmentSource, std::string& error,
                     const AttributeBindings& attributes)
{
    // Each stage is a compile of its own on a software GL: a world let go stops before the next.
    const auto goesOn = [&error] {
        if (worldGoesOn())
            return true;
        error = "the world was let go";
        return false;
    };
    if (! goesOn())
        return 0;
    const GLuint program = glCreateProgram();
    if (! compileShader (error, program, GL_VERTEX_SHADER, vertexSource) || ! goesOn()
        || ! compileShader (error, program, GL_FRAGMENT_SHADER, fragmentSource) || ! goesOn())
    {
        glDeleteProgram (program);
        return 0;
    }

    glBindAttribLocation (program, 0, "aPos");
    glBindAttribLocation (program, 0, "aZero");
    for (const auto& [name, location] : attributes)
        glBindAttribLocation (program, location, name.c_str());

    glLinkProgram (program);
    GLint linked = GL_FALSE;
    glGetProgramiv (program, GL_LINK_STATUS, &linked);
    if (linked != GL_FALSE)
        return program;

    GLchar log[logCapacity] = {};
    GLsizei written = 0;
    glGetProgramInfoLog (program, logCapacity, &written, log);
    error = "link: " + std::string (log, static_cast<std::size_t> (juce::jmax (0, written)));
    glDeleteProgram (program);
    return 0;
}

GLuint zeroVertexArray (GLuint& buffer)
{
    GLuint vertexArray = 0;
    glGenVertexArrays (1, &vertexArray);
    glBindVertexArray (vertexArray);

    glGenBuffers (1, &buffer);
    glBindBuffer (GL_ARRAY_BUFFER, buffer);
    const std::vector<char> zeros (static_cast<std::size_t> (zeroBytes), 0);
    glBufferData (GL_ARRAY_BUFFER, zeroBytes, zeros.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray (0);
    glVertexAttribPointer (0, 1, GL_FLOAT, GL_FALSE, 0, nullptr);

    glBindVertexArray (0);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    return vertexArray;
}

void resetGlState()
{
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_CULL_FACE);
    glDisable (GL_SCISSOR_TEST);
    glDisable (GL_BLEND);
    glBindVertexArray (0);
    glUseProgram (0);
}

void textureParameters (GLint minFilter, GLint magFilter, GLint wrap)
{
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void drainGlErrors()
{
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
}
} // namespace kestruneamp::tallowby
