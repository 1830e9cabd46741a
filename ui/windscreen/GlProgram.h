#pragma once

#include <juce_opengl/juce_opengl.h>

#include <string>
#include <utility>
#include <vector>

// How every scene builds its GL programs and the vertex array of its index-driven draws. GL thread,
// with the scene's context current. Failures return 0 or false with the reason in the caller's
// error text; nothing throws.
namespace kestruneamp::tallowby
{
// (attribute name, location) pairs bound before linking, after "aPos" and "aZero" at location 0.
using AttributeBindings = std::vector<std::pair<std::string, GLuint>>;

// Compiles the vertex stage, then the fragment stage, binds the attributes and links. Returns the
// program, or 0 with the error text "vertex: ", "fragment: " or "link: " and the driver's log
// (at most 2047 characters of it). On a world's thread that was let go (worldGoesOn) it stops
// before its next stage and returns 0 with the error "the world was let go".
GLuint buildProgram (const std::string& vertexSource, const std::string& fragmentSource, std::string& error,
                     const AttributeBindings& attributes = {});

// Compiles one stage (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER) and attaches it to the program; on
// failure the error text is the stage's name and the compiler's log. The shader object is deleted
// either way (an attached one lives on with the program).
bool compileShader (std::string& error, GLuint program, GLenum stage, const std::string& source);

// A vertex array whose attribute 0 reads 65536 zero floats from a new buffer (its name goes to
// `buffer`), for shaders that make their geometry from the vertex index. The caller deletes both.
GLuint zeroVertexArray (GLuint& buffer);

// Leaves the context as a host expects it after a scene drew: framebuffer 0 bound; depth test,
// face culling, scissor test and blending off; no vertex array and no program bound.
void resetGlState();

// The bound 2D texture's filters and its wrap on both axes.
void textureParameters (GLint minFilter, GLint magFilter, GLint wrap);

// Reads the GL's error flags until none is left (at most 64), so that a later check sees only its
// own calls' errors.
void drainGlErrors();
} // namespace kestruneamp::tallowby
