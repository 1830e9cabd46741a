#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The scenes' shader texts: found among the embedded shader resources by their path
// ("walker/ground.vert", "common/ih.glsl"), with their include lines expanded. Nothing here
// touches GL state; any thread.
namespace kestruneamp::tallowby
{
// The bytes of one shader text; size 0 when there is none.
struct ShaderBytes
{
    const char* data = nullptr;
    std::size_t size = 0;
};

// One entry of the path table: the path a scene asks for and the resource identifier it was
// embedded under.
struct ShaderPath
{
    const char* path;
    const char* identifier;
};

// The program's table: one entry per file of the shader resource list, in the list's order,
// generated with the list by the build (files not written yet are listed and simply not found).
std::span<const ShaderPath> shaderPaths() noexcept;

// Texts made at run time (defines, tables) that a line "#include <name>" pulls in; names are
// compared byte for byte.
using ShaderSnippets = std::vector<std::pair<std::string, std::string>>;

// Gives the bytes of a quoted include's path (size 0: not found).
using ShaderLoader = std::function<ShaderBytes (std::string_view path)>;

// The resource at a path of the table: the first entry with that path, when the resource set holds
// its identifier and the path's last component is the file name the resource was made from.
ShaderBytes findShaderResource (std::string_view path);
ShaderBytes findShaderResource (std::string_view path, std::span<const ShaderPath> table);

// Appends the text to `output` line by line, replacing each include line: "#include <name>" by the
// snippet of that name and "#include "path"" by the loader's bytes, expanded in turn (an include
// at a depth above 7 fails, so quoted includes nest eight deep from depth 0). The include line's
// own newline is dropped. False on a missing snippet or file, a malformed include line or deeper
// nesting; `output` then holds a partial text.
bool expandIncludes (std::string& output, const char* text, std::size_t size, const ShaderLoader& loader,
                     const ShaderSnippets& snippets, int depth);

// The expanded text of the resource at a path; empty when it is missing or does not expand.
std::string loadShader (std::string_view path, const ShaderSnippets& snippets = {});
} // namespace kestruneamp::tallowby
