#pragma once

#include "windscreen/GlProgram.h"
#include "windscreen/ShaderSource.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace kestrune::testing
{
// One scene program drawn alone into a small RGBA32F target, so a shader's rules can be probed pixel
// by pixel with chosen uniforms, textures and instances. GL thread only, with a 3.2 core context
// current (GlHost::runOnGlThread); the probe deletes what it made when it goes.
class ShaderProbe
{
public:
    // Builds "#version 150" and the expanded texts of the two embedded sources, binding the
    // attributes as the scene does. `error()` says why when it did not build.
    ShaderProbe (const std::string& vertexPath, const std::string& fragmentPath, const kestruneamp::tallowby::AttributeBindings& attributes,
                 const kestruneamp::tallowby::ShaderSnippets& snippets = {});
    ~ShaderProbe();
    ShaderProbe (const ShaderProbe&) = delete;
    ShaderProbe& operator= (const ShaderProbe&) = delete;

    bool built() const noexcept { return program != 0; }
    const std::string& error() const noexcept { return buildError; }

    // A float uniform of 1 to 4 components, a 4 × 4 matrix (16 values, column-major) or an array
    // of vec4s / vec3s (the values of all elements, `components` each; the name without "[0]").
    void set (const char* name, std::initializer_list<float> values);
    void set (const char* name, const std::vector<float>& values, int components);
    void setInt (const char* name, int value);
    void setMatrix (const char* name, const std::array<float, 16>& columnMajor);

    // A texture bound to a unit and named to its sampler: RGBA8 (`channels` 4) or R8 (1) bytes,
    // rows bottom first, nearest or linear filtering, repeating.
    void texture (const char* sampler, int unit, int width, int height, int channels, const std::vector<std::uint8_t>& bytes, bool linear);
    // The same from RGBA floats (RGBA32F), for scene colours above 1.
    void texture (const char* sampler, int unit, int width, int height, const std::vector<float>& rgba, bool linear);

    // A stream of float attributes: (location, components, offset in floats) within records of
    // `strideFloats`, advancing per vertex (divisor 0) or per instance (divisor 1).
    struct Attribute
    {
        GLuint location;
        int components;
        int offset;
    };
    void stream (const std::vector<float>& data, int strideFloats, std::initializer_list<Attribute> attributes, GLuint divisor);

    struct Options
    {
        std::array<float, 4> clear { 0.0f, 0.0f, 0.0f, 0.0f };
        bool premultipliedBlend = false; // (one, one − source alpha) over the clear colour
        GLenum cull = juce::gl::GL_NONE; // GL_FRONT or GL_BACK to cull those faces
        int first = 0;                   // the first vertex index drawn (gl_VertexID counts from it)
    };

    // Draws `vertices` triangle vertices (`instances` times when above 0, else not instanced) into a
    // new width × height target and reads it back: RGBA floats, rows bottom first.
    std::vector<float> draw (int width, int height, int vertices, int instances, const Options& options);
    std::vector<float> draw (int width, int height, int vertices, int instances = 0);

    // The GPU time of the last draw in nanoseconds (0 when timer queries are not offered).
    std::uint64_t lastGpuNanoseconds() const noexcept { return gpuNanoseconds; }

private:
    void newTexture (const char* sampler, int unit, bool linear);
    GLint location (const char* name) const;

    GLuint program = 0;
    std::string buildError;
    GLuint vertexArray = 0;
    GLuint zeroBuffer = 0;
    std::vector<GLuint> buffers;
    std::vector<GLuint> textures;
    std::vector<int> textureUnits;
    std::uint64_t gpuNanoseconds = 0;
};

// One pixel of a read-back: red, green, blue, alpha.
std::array<float, 4> pixelAt (const std::vector<float>& rgba, int width, int x, int y);

// Draws a fragment program (its whole text) with one full-screen triangle into a new width ×
// height RGBA32F target and reads the target back, rows bottom first; `prepare` binds the
// program's textures and uniforms while it is in use. GL thread. Empty, with the reason in
// `error`, when the program does not build.
std::vector<float> drawFragments (const std::string& fragment, int width, int height, std::string& error,
                                  const std::function<void (GLuint program)>& prepare);
} // namespace kestrune::testing
